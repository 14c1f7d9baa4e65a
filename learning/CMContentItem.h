// Content items and content-item lists. Items are "CIFm" resources found
// through a chain of index chunks; resolving one copies its record (and,
// one level deep, the items its attributes link to) into a row of a
// caller's store. Lists group item ids under a list id in the content
// store's "Content:Lists", one group container per hundred ids.
#pragma once
#include <cstdint>

class ContentManager;
class UtData;
class UtDict;
class UtString;

// The index of "CIFm" resources, built once by the content manager: 1 when
// not even the first chunk loads (content without items), else 0.
int  CMBuildContentItemIndex();
void CMFreeContentItemIndex();

bool CMLoadContentItem(uint32_t contentItemId, UtData* out);
// Copies the item into (target, record or null for the root, row); with
// followLinks the items its attributes link to land in the copied
// attribute rows. False when the item, or any link, could not be resolved.
bool CMResolveContentItem(uint32_t contentItemId, UtData* target, UtDict* record, long row, bool followLinks);

// Rows of an attribute table (a store of "tsCIAttribute" rows), or -1.
long CMFindAttributeRowById(UtData* attributes, uint32_t attributeId);
long CMFindAttributeRowByKey(UtData* attributes, uint32_t keyId);
// The item that an attribute of the item links to, or -1.
long CMGetLinkedItemById(uint32_t contentItemId, uint32_t attributeId);
long CMGetLinkedItemByKey(uint32_t contentItemId, uint32_t keyId);
// True when the item loads, has an image when one is needed, and carries
// every attribute id that attributeIds holds under the keys 0, 1, 2 ...
bool CMCheckContentItem(uint32_t contentItemId, bool needsImage, const UtDict* attributeIds);
// Resolves the content-item and content-item-list values of parameter rows.
bool CMResolveParameterRows(UtData* rows);

// 0, or -5 when the content store has no "Content:Lists".
int  CMInitContentLists(ContentManager* manager);
void CMFreeContentLists();
UtDict* CMFindContentList(uint32_t listId, long* outRow);
// items gets the list's item ids under the keys 0, 1, 2 ...; true when the
// list has any.
bool CMGetContentListItems(uint32_t listId, UtDict* items);
void CMGetContentListName(uint32_t listId, UtString* name);
