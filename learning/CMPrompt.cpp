// Prompts: the prompt index, and the assembly of the visual, audio and
// feedback prompts of a skill, first without an item (what every item
// shares), then per item for the positions that name its base, its Help
// item or its correct answer.
#include "CMContentItem.h"
#include "CMContentRecord.h"
#include "CMContentResource.h"
#include "CMRecordField.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Turns a skill's prompt rows into four lists of prompts, in two passes over the same rows.
// CMBuildGenericPrompts assembles without an item and flags each list that has a prompt left
// incomplete; CMBuildItemPrompts then walks the rows again with an item and assembles only the
// flagged lists. Both rely on WalkPromptRows giving a prompt the same list and counter, so the
// second pass writes into the rows the first one made. CMAssemblePrompt finds the prompt through
// s_promptIndex, which CMInitPromptIndex must have loaded, and copies stored items or generated
// texts to their positions.
static constexpr uint32_t kFirstResource = 0x20000000;
static constexpr uint32_t kLastResourceNumber = 0xFFFF;
// Prompt positions come from the archive; a prompt has a few items.
static constexpr unsigned long kLastPosition = 0xFF;

static UtData* s_promptIndex;

int CMInitPromptIndex(ContentManager*) {
  CMFreePromptIndex();
  s_promptIndex = new UtData();
  if (!s_promptIndex) return -4;
  int result = CMLoadContentData(kFirstResource, s_promptIndex);
  // Without the index CMLoadPrompt gives false for every id, instead of searching a store that
  // failed to load.
  if (result < 0) CMFreePromptIndex();
  return result;
}

void CMFreePromptIndex() {
  delete s_promptIndex;
  s_promptIndex = nullptr;
}

bool CMLoadPrompt(uint32_t promptId, UtData* data) {
  unsigned long number;
  if (!s_promptIndex || !CMGetU32Field(s_promptIndex, nullptr, promptId, -1, &number) || number > kLastResourceNumber)
    return false;
  return CMLoadContentData(kFirstResource + uint32_t(number), data) >= 0;
}

// The "Default" part's item of a "PromptPart" prompt item, or -1.
static long DefaultPart(UtData* parts, bool* ok) {
  uint32_t count = parts ? parts->GetRowCount(nullptr) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    unsigned long type = 0, id;
    CMGetU32Field(parts, nullptr, ATOM_PartTypeK, long(i), &type);
    // The first Default part ends the scan; rows after it are not looked at.
    if (type == ATOM_Default) return CMGetU32Field(parts, nullptr, ATOM_ContentItemID, long(i), &id) ? long(id) : -1;
    if (type == ATOM_Leading_Vowel) continue;
    *ok = false;
    R0DebugPrintf("*TALLY: Unsupported Prompt Part Type %d\n", int(type));
  }
  return -1;
}

// A stored item's id, or -1 when the row holds a generated text, which is
// then copied to the target as it is.
static long StoredOrCopy(UtData* rows, long row, UtData* target, long position) {
  unsigned long id;
  if (!CMGetU32Field(rows, nullptr, ATOM_ContentItemID, row, &id)) return -1;
  // A generated id such as 0x80000001 has no resource behind it; its row is copied below, and the
  // -1 returned makes CopyStoredItem do nothing.
  if (id < CM_GENERATED_ID) return long(id);
  rows->CopyRecord(nullptr, row, *target, nullptr, position);
  return -1;
}

// The last correct answer of the item.
static long LastCorrectAnswer(UtData* answers) {
  long found = -1;
  uint32_t count = answers ? answers->GetRowCount(nullptr) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    unsigned long correct;
    // found is overwritten by each match: with rows 1 and 3 correct the result is 3.
    if (CMGetU32Field(answers, nullptr, ATOM_CorrectAnswer, long(i), &correct) && correct) found = long(i);
  }
  return found;
}

static void CopyStoredItem(long id, UtData* target, long position) {
  if (id < 0) return;
  UtData item;
  if (!CMLoadContentItem(uint32_t(id), &item)) return;
  UtDict* record = item.FindContainer(nullptr, UtString("tsContentItem", R0_STRING_ANSI));
  if (record && !item.IsDynamicContainer(record)) item.CopyRecord(record, 0, *target, nullptr, position);
}

bool CMAssemblePrompt(uint32_t promptId, UtData* list, long promptRow, bool* helpWanted, UtData* item,
                      UtDict* itemRecord, long itemRow) {
  *helpWanted = false;
  bool ok = true;
  // A store left by an earlier pass is reused, since it holds the positions that needed no item.
  UtData* target = list->GetDataRef(nullptr, ATOM_tsPromptItem, promptRow);
  if (!target) {
    CMSetDataField(list, nullptr, ATOM_tsPromptItem, UtData(), promptRow);
    target = list->GetDataRef(nullptr, ATOM_tsPromptItem, promptRow);
    if (!target) return false;
  }
  UtData prompt;
  if (!CMLoadPrompt(promptId, &prompt)) return ok;
  UtDict* record = prompt.FindContainer(nullptr, UtString("tsPrompt", R0_STRING_ANSI));
  UtData* items = record && !prompt.IsDynamicContainer(record) ? prompt.GetDataRef(record, ATOM_tsPromptItem, 0)
                                                                : nullptr;
  uint32_t count = items ? items->GetRowCount(nullptr) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    unsigned long seq = 0, type = 0;
    CMGetU32Field(items, nullptr, ATOM_Seq, long(i), &seq);
    CMGetU32Field(items, nullptr, ATOM_PromptItemTypeK, long(i), &type);
    // Seq 1 goes to position 0 and 256 to 255; 0 and 257 are refused, which bounds the rows an
    // archive can make the target grow to.
    if (seq == 0 || seq - 1 > kLastPosition) {
      ok = false;
      continue;
    }
    long position = long(seq - 1), id = -1;
    UtData* base = item ? item->GetDataRef(itemRecord, ATOM_tsBase, itemRow) : nullptr;
    if (type == ATOM_PromptPart) {
      // Parts do not depend on the item, so the item pass leaves what the generic pass put here.
      if (!item) id = DefaultPart(items->GetDataRef(nullptr, ATOM_tsPromptItemPart, long(i)), &ok);
    } else if (type == ATOM_BaseCI) {
      if (!base) ok = false;
      else id = StoredOrCopy(base, 0, target, position);
    } else if (type == ATOM_BaseAttrHelp) {
      unsigned long baseId;
      // Clearing ok makes CMBuildGenericPrompts flag the list, so that this position is tried
      // again once an item is known.
      if (!item) *helpWanted = true, ok = false;
      else if (base && CMGetU32Field(base, nullptr, ATOM_ContentItemID, 0, &baseId)) {
        // A generated base is not stored and so has no links to follow; it gets -1 and the
        // position stays empty.
        id = baseId < CM_GENERATED_ID ? CMGetLinkedItemByKey(uint32_t(baseId), ATOM_Help) : -1;
        if (id < 0) ok = false;
      }
    } else if (type == ATOM_CrctAnsr) {
      UtData* answers = item ? item->GetDataRef(itemRecord, ATOM_tsAnswers, itemRow) : nullptr;
      long answer = LastCorrectAnswer(answers);
      if (!item) ok = false;
      else if (answer >= 0) id = StoredOrCopy(answers, answer, target, position);
    } else {
      ok = false;
      R0DebugPrintf("*TALLY: Unsupported PromptItemType %d\n", int(type));
    }
    // id is still -1 when nothing was found or StoredOrCopy has already written the row; the call
    // then returns at once.
    CopyStoredItem(id, target, position);
  }
  return ok;
}

// The four prompt lists of a content-prompts record, by prompt type.
static const uint32_t kPromptTypes[4] = {ATOM_Visual, ATOM_Audio, ATOM_Positive_Feedback, ATOM_Negative_Feedback};
// Same order as kPromptTypes: the index from ListOf selects an entry in both, so they must change
// together.
static const uint32_t kListKeys[4] = {ATOM_tsVisualPrompt, ATOM_tsAudioPrompt, ATOM_tsPositiveFeedback,
                                      ATOM_tsNegativeFeedback};

static int ListOf(unsigned long promptType) {
  for (int i = 0; i < 4; ++i)
    if (kPromptTypes[i] == promptType) return i;
  return -1;
}

static bool HasCustom(UtData* list) {
  // Read with row -1, as CMBuildGenericPrompts writes it: the flag is for the list, not for one
  // prompt.
  unsigned long flag;
  return list && CMGetU32Field(list, nullptr, ATOM_HasCustomPrompts, -1, &flag) && flag;
}

// Calls visit(list index, PromptID, counter) for each prompt row of the
// game type, counting per prompt type.
template <typename Visit>
static void WalkPromptRows(UtData* content, UtDict* rows, uint32_t gameType, Visit visit) {
  long counters[4] = {};
  uint32_t count = content && rows ? content->GetRowCount(rows) : 0;
  for (uint32_t row = 0; row < count; ++row) {
    unsigned long game = 0, type = 0, promptId = 0;
    CMGetU32Field(content, rows, ATOM_GameTypeK, long(row), &game);
    if (game != gameType) continue;
    CMGetU32Field(content, rows, ATOM_PromptTypeK, long(row), &type);
    CMGetU32Field(content, rows, ATOM_PromptID, long(row), &promptId);
    int list = ListOf(type);
    if (list < 0) {
      R0DebugPrintf("*TALLY: Unsupported prompt type: %d\n", int(type));
      continue;
    }
    // The counter is the prompt's row in its list. Rows Visual, Audio, Visual give Visual 0, Audio
    // 0, Visual 1; rows of another game type or an unsupported type use up no number.
    visit(list, uint32_t(promptId), counters[list]++);
  }
}

void CMBuildGenericPrompts(UtData* content, UtDict* promptRows, uint32_t gameType, UtData* out) {
  UtData lists[4];
  bool helpWanted = false;
  WalkPromptRows(content, promptRows, gameType, [&](int list, uint32_t promptId, long counter) {
    bool help;
    // One incomplete prompt is enough to flag the whole list.
    if (!CMAssemblePrompt(promptId, &lists[list], counter, &help, nullptr, nullptr, 0))
      CMSetU32Field(&lists[list], nullptr, ATOM_HasCustomPrompts, 1, -1);
    if (help) helpWanted = true;
  });
  out->Reset();
  // A list with neither rows nor the flag is left out, and ListIn later gives null for it.
  for (int i = 0; i < 4; ++i)
    if (lists[i].GetRowCount(nullptr) > 0 || HasCustom(&lists[i]))
      CMSetDataField(out, nullptr, kListKeys[i], lists[i], 0);
  if (helpWanted) CMSetS32Field(out, nullptr, ATOM_UsesBaseAttrHelp, 1, 0);
}

static UtData* ListIn(UtData* record, int list) {
  if (record->GetValueType(nullptr, kListKeys[list]) != UT_TYPE_UTDATA) return nullptr;
  return record->GetDataRef(nullptr, kListKeys[list], 0);
}

void CMBuildItemPrompts(UtData* content, UtDict* promptRows, uint32_t gameType, UtData* record, UtData* item,
                        UtDict* itemRecord, long itemRow) {
  WalkPromptRows(content, promptRows, gameType, [&](int list, uint32_t promptId, long counter) {
    UtData* prompts = ListIn(record, list);
    bool help;
    // A missing list counts as not custom. The result of the assembly is dropped, so the flag
    // stays set whatever the item supplied.
    if (HasCustom(prompts)) CMAssemblePrompt(promptId, prompts, counter, &help, item, itemRecord, itemRow);
  });
}

bool CMHasCustomPrompts(UtData* record) {
  for (int i = 0; i < 4; ++i)
    if (HasCustom(ListIn(record, i))) return true;
  return false;
}

bool CMUsesBaseAttrHelp(UtData* record) {
  // Asking for the type first makes a record without the field give false.
  long* flag = record->GetValueType(nullptr, ATOM_UsesBaseAttrHelp) ? record->GetS32Ref(nullptr, ATOM_UsesBaseAttrHelp, 0)
                                                                     : nullptr;
  return flag && *flag != 0;
}
