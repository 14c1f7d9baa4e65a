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

class UtEndian;
struct R0String;
struct RsFormRegRow;

// An archive list ("PPFm" entry): a count, then count string records of
// 280 bytes, each an R0String record and its 256-byte text.
struct CMArchiveName {
  R0String* record() { return reinterpret_cast<R0String*>(bytes); }
  uint8_t bytes[280];
};
static_assert(sizeof(CMArchiveName) == 280);

// The byte-order fix-up of an archive list of length bytes: 0, or -3 (and
// nothing changed) when it does not hold together.
int CMArchiveListFixup(void* entry, const UtEndian* converter, uint32_t length);
// The form rows of the three content kinds, which the game's global level
// adds to the form registry: "CIFm" and "CPFm" at the version of "DaFm"
// (set by CMSetFormVersions at start-up), "PPFm" 1.0.
RsFormRegRow* CMGetFormRows(uint32_t* count);
void CMSetFormVersions();

// Loads "CMResource.bfr" and every archive of its list 0: the list's
// lookup result when there is none, else the last archive's status.
int CMLoadResourceFiles();
// Archive list n: 0 and the entry, or -3008.
int CMGetArchiveList(int32_t n, void** outBlock);
