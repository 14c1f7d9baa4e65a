// The learning library's content resources: the content archive
// "CMResource.bfr" and the archives its list names, the content data
// ("CPFm") and content item ("CIFm") resources read into stores, and the
// prompt index with the assembly of prompts.
#pragma once
#include <cstdint>

class UtData;

// Loads "CPFm" or "CIFm" resource id into data (its root emptied first):
// 0, or the resource manager's failure code.
int CMLoadContentData(uint32_t id, UtData* data);
int CMLoadContentItemData(uint32_t id, UtData* data);

class ContentManager;

// The prompt index ("CPFm" 0x20000000), one while the content manager lives.
int  CMInitPromptIndex(ContentManager* manager);
void CMFreePromptIndex();

class UtDict;

bool CMLoadPrompt(uint32_t promptId, UtData* data);
// Fills row promptRow of a prompt list ("tsPromptItem", position Seq - 1 a
// prompt item) from the prompt's items; those that need the content item
// (item, itemRecord, itemRow) are left out without one. False when a
// position stays empty or a type is unknown; helpWanted when the base's
// Help item was asked for without an item.
bool CMAssemblePrompt(uint32_t promptId, UtData* list, long promptRow, bool* helpWanted, UtData* item,
                      UtDict* itemRecord, long itemRow);
// The prompts of a skill's prompt rows (GameTypeK, PromptTypeK, PromptID;
// the rows of its "tsContentPrompt" record in the content store) for one
// game type, without an item: the content-prompts record.
void CMBuildGenericPrompts(UtData* content, UtDict* promptRows, uint32_t gameType, UtData* out);
// Fills the item-dependent positions of a copy of the generic record.
void CMBuildItemPrompts(UtData* content, UtDict* promptRows, uint32_t gameType, UtData* record, UtData* item,
                        UtDict* itemRecord, long itemRow);
bool CMHasCustomPrompts(UtData* record);
bool CMUsesBaseAttrHelp(UtData* record);
