// Content items: the index chunks, loading and resolving items, their
// attributes and the parameter rows that name items. Chunk and item
// numbers come from the archive: each must fit the 16-bit entry index of a
// resource id (higher bits would select another store or a blob step), and
// a chunk chain must move forward, so that a bad archive cannot loop.
#include "CMContentItem.h"

#include "CMContentResource.h"
#include "CMRecordField.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <vector>

// Maps content item ids to "CIFm" resources through the index chunks held in s_chunks, and copies
// the records found into rows of a caller's store. CMLoadContentItem is the one way from an id to
// an item; the resolving, linking and checking functions go through it, so they find nothing until
// CMBuildContentItemIndex has run. An item is loaded into a short-lived local store, and its
// record is copied or read from there. CMResolveParameterRows and ResolveListRow hand each item to
// CMResolveContentItem and carry on with the rest when one fails.
static constexpr uint32_t kFirstResource = 0x20000000;
// Under this key a chunk holds a resource number; the chunk after it is at that number plus one.
static constexpr uint32_t kNextChunkKey = 0xFFFFFFFE;
static constexpr uint32_t kLastResourceNumber = 0xFFFF;

static std::vector<UtData*> s_chunks;  // every chunk loaded, the last one without a successor too

int CMBuildContentItemIndex() {
  CMFreeContentItemIndex();
  unsigned long resource = 0;
  for (;;) {
    UtData* chunk = new UtData();
    if (!chunk) break;
    if (CMLoadContentItemData(kFirstResource + resource, chunk) < 0) {
      delete chunk;
      break;
    }
    s_chunks.push_back(chunk);
    unsigned long last;
    if (!CMGetU32Field(chunk, nullptr, kNextChunkKey, -1, &last)) break;
    // The next chunk sits at last + 1: chunk 0 with last 4 leads to 5. Since last may not be below
    // the current number, each step goes up by at least one; 0xFFFF is refused because adding one
    // would give 0x10000, outside the 16 bits.
    if (last < resource || last >= kLastResourceNumber) {
      R0DebugPrintf("*TALLY: content item index chunk %lu names no later chunk (%lu)\n", resource, last);
      break;
    }
    resource = last + 1;
  }
  // A break after the first chunk keeps what was loaded and still gives 0.
  return s_chunks.empty() ? 1 : 0;
}

void CMFreeContentItemIndex() {
  for (UtData* chunk : s_chunks) delete chunk;
  s_chunks = std::vector<UtData*>();
}

bool CMLoadContentItem(uint32_t contentItemId, UtData* out) {
  // Searched from the newest chunk back, so an id held by two chunks is answered by the later one.
  // Testing k before the decrement lets the unsigned counter stop at 0 and skips an empty index.
  for (size_t k = s_chunks.size(); k-- > 0;) {
    unsigned long number;
    if (!CMGetU32Field(s_chunks[k], nullptr, contentItemId, -1, &number)) continue;
    // A number out of range ends the search; earlier chunks are not tried.
    if (number > kLastResourceNumber) return false;
    return CMLoadContentItemData(kFirstResource + uint32_t(number), out) >= 0;
  }
  return false;
}

// The item's own record: row 0 of its "tsContentItem" container.
static UtDict* ItemRecord(UtData* item) {
  UtDict* record = item->FindContainer(nullptr, UtString("tsContentItem", R0_STRING_ANSI));
  if (!record || item->IsDynamicContainer(record) || item->GetRowCount(record) == 0) return nullptr;
  return record;
}

bool CMResolveContentItem(uint32_t contentItemId, UtData* target, UtDict* record, long row, bool followLinks) {
  UtData item;
  UtDict* source = CMLoadContentItem(contentItemId, &item) ? ItemRecord(&item) : nullptr;
  if (!source || item.CopyRecord(source, 0, *target, record, row) < 0) {
    R0DebugPrintf("*TALLY: ContentItem %d could not be resolved!\n", int(contentItemId));
    return false;
  }
  if (!followLinks) return true;
  // Taken from the target after the copy, so that linked items land in the caller's rows and not
  // in the local item.
  UtData* attributes = target->GetDataRef(record, ATOM_tsCIAttribute, row);
  if (!attributes) return true;
  bool resolved = true;
  uint32_t count = attributes->GetRowCount(nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    unsigned long linked;
    if (!CMGetU32Field(attributes, nullptr, ATOM_LinkedCIID, long(i), &linked) || linked == 0) continue;
    // Passing false stops at one level, so two items that link to each other cannot recurse
    // without end.
    if (!CMResolveContentItem(uint32_t(linked), attributes, nullptr, long(i), false)) resolved = false;
  }
  return resolved;
}

static long FindAttributeRow(UtData* attributes, uint32_t column, uint32_t value) {
  if (!attributes) return -1;
  uint32_t count = attributes->GetRowCount(nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    unsigned long held;
    if (CMGetU32Field(attributes, nullptr, column, long(i), &held) && held == value) return long(i);
  }
  return -1;
}

long CMFindAttributeRowById(UtData* attributes, uint32_t attributeId) {
  return FindAttributeRow(attributes, ATOM_AttributeID, attributeId);
}

long CMFindAttributeRowByKey(UtData* attributes, uint32_t keyId) {
  return FindAttributeRow(attributes, ATOM_Attribute, keyId);
}

// The attribute table of a loaded item, or null.
static UtData* AttributesOf(UtData* item) {
  UtDict* record = ItemRecord(item);
  return record ? item->GetDataRef(record, ATOM_tsCIAttribute, 0) : nullptr;
}

static long LinkedItem(uint32_t contentItemId, uint32_t column, uint32_t value) {
  UtData item;
  if (!CMLoadContentItem(contentItemId, &item)) return -1;
  UtData* attributes = AttributesOf(&item);
  long row = FindAttributeRow(attributes, column, value);
  unsigned long linked;
  // A null attribute table has already given row -1, so the test of row keeps the field read from
  // using it.
  if (row < 0 || !CMGetU32Field(attributes, nullptr, ATOM_LinkedCIID, row, &linked) || linked == 0) return -1;
  return long(linked);
}

long CMGetLinkedItemById(uint32_t contentItemId, uint32_t attributeId) {
  return LinkedItem(contentItemId, ATOM_AttributeID, attributeId);
}

long CMGetLinkedItemByKey(uint32_t contentItemId, uint32_t keyId) {
  return LinkedItem(contentItemId, ATOM_Attribute, keyId);
}

bool CMCheckContentItem(uint32_t contentItemId, bool needsImage, const UtDict* attributeIds) {
  UtData item;
  if (!CMLoadContentItem(contentItemId, &item)) return false;
  UtDict* record = ItemRecord(&item);
  if (needsImage) {
    UtData* images = record ? item.GetDataRef(record, ATOM_tsImage, 0) : nullptr;
    if (!images || images->GetRowCount(nullptr) == 0) return false;
  }
  UtData* attributes = AttributesOf(&item);
  if (!attributes || !attributeIds) return true;
  for (uint32_t key = 0;; ++key) {
    auto wanted = attributeIds->find(key);
    if (wanted == attributeIds->end()) return true;
    if (CMFindAttributeRowById(attributes, wanted->second.GetU32()) < 0) return false;
  }
}

// Loads the list's items into a "tsList" store of the row, in list order.
static bool ResolveListRow(UtData* rows, long row, uint32_t listId) {
  // An unknown or empty list leaves items empty, and the row then still gets an empty store.
  UtDict items;
  CMGetContentListItems(listId, &items);
  if (CMSetDataField(rows, nullptr, ATOM_tsList, UtData(), row) < 0) return false;
  UtData* list = rows->GetDataRef(nullptr, ATOM_tsList, row);
  if (!list) return false;
  bool resolved = true;
  long j = 0;
  // j advances even when an item fails, so later items keep their row: if the second of three does
  // not load, the third still goes to row 2.
  for (auto& [index, item] : items)
    if (!CMResolveContentItem(uint32_t(item.GetU32()), list, nullptr, j++, true)) resolved = false;
  return resolved;
}

bool CMResolveParameterRows(UtData* rows) {
  bool resolved = true;
  uint32_t count = rows->GetRowCount(nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    UtString* type = rows->GetStringRef(nullptr, ATOM_ValueType, long(i));
    if (!type) continue;
    uint32_t kind = UtString(*type).GetHash();
    unsigned long id;
    // Rows of another type, or without the value field, stay as they are and do not count as
    // failures.
    if (kind == ATOM_CI && CMGetU32Field(rows, nullptr, ATOM_ValueCI, long(i), &id)) {
      if (!CMResolveContentItem(uint32_t(id), rows, nullptr, long(i), true)) resolved = false;
    } else if (kind == ATOM_CI_List && CMGetU32Field(rows, nullptr, ATOM_ValueCIList, long(i), &id)) {
      if (!ResolveListRow(rows, long(i), uint32_t(id))) resolved = false;
    }
  }
  return resolved;
}
