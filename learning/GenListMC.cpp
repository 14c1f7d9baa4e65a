// Multiple-choice items made from content-item lists.
#include "GenListMC.h"

#include "CMContentItem.h"
#include "CMContentRecord.h"
#include "CMRecordField.h"
#include "GenEntry.h"
#include "GenMC.h"
#include "GenRandom.h"
#include "GenShuffledOrder.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <algorithm>

// Makes multiple-choice items from lists of content items. MCContentFromListGenerate settles on a
// list, either the row's target list or the next in a shuffled order, and has MakeListAnswers
// write the question and correct answers and then MakeListDistracters add wrong ones to the same
// answer table. The distracter step must come second, since it needs the number of correct answers
// and the next free answer row. Both draw their items through PickListItems, and a result row is
// written once both have succeeded.
static unsigned long U32Of(UtData* record, uint32_t key) {
  unsigned long value = 0;
  CMGetU32Field(record, nullptr, key, 0, &value);
  return value;
}

// The unsigned ids of an array field of row 0, under the keys 0, 1, 2 ...
static UtDict IdsOf(UtData* fromList, uint32_t key) {
  UtDict ids;
  uint32_t size = fromList->GetArraySize(nullptr, key, 0);
  for (uint32_t i = 0; i < size; ++i) {
    UtVariant value;
    fromList->GetArrayElementValue(nullptr, value, key, 0, i);
    // The key is the number of ids kept so far, so a skipped element leaves no gap: a number 5, a
    // text and a number 9 give 0: 5 and 1: 9.
    if (value.GetType() == UT_TYPE_ULONG) ids[uint32_t(ids.size())] = UtVariant(value.GetU32());
  }
  return ids;
}

static std::vector<uint32_t> ListIds(UtData* fromList) {
  std::vector<uint32_t> lists;
  for (auto& [index, id] : IdsOf(fromList, ATOM_tsListID)) lists.push_back(uint32_t(id.GetU32()));
  return lists;
}

static std::vector<uint32_t> ListItems(uint32_t listId) {
  UtDict items;
  std::vector<uint32_t> ids;
  // A list that cannot be read counts as empty, and the callers then find nothing to pick.
  if (!CMGetContentListItems(listId, &items)) return ids;
  for (auto& [index, id] : items) {
    if (id.GetType() == UT_TYPE_ULONG) ids.push_back(uint32_t(id.GetU32()));
  }
  return ids;
}

std::vector<uint32_t> PickListItems(uint32_t listId, long count, UtData* fromList, uint32_t attributeKey,
                                    long excluded) {
  std::vector<uint32_t> items = ListItems(listId), picked;
  long n = long(items.size());
  // The items are mixed by n random swaps before filtering, so the picks vary between calls. An
  // empty list makes no swaps and never asks for a random number below 0.
  for (long i = 0; i < n; ++i) std::swap(items[GenRandBelow(n)], items[GenRandBelow(n)]);
  bool needsImage = U32Of(fromList, ATOM_NeedsImage) != 0;
  UtDict attributes = IdsOf(fromList, attributeKey);
  for (uint32_t item : items) {
    if (long(picked.size()) >= count) break;
    if (excluded >= 0 && item == uint32_t(excluded)) continue;
    // The item check is skipped when the row asks for neither an image nor attributes. Filtering
    // can leave fewer than count items, so callers must check the size.
    if ((needsImage || !attributes.empty()) && !CMCheckContentItem(item, needsImage, &attributes)) continue;
    picked.push_back(item);
  }
  return picked;
}

static void WriteAnswerRow(UtData* answers, long row, uint32_t item, bool correct) {
  CMSetU32Field(answers, nullptr, ATOM_ContentItemID, item, row);
  CMSetU32Field(answers, nullptr, ATOM_CorrectAnswer, correct ? 1 : 0, row);
}

bool MakeListAnswers(UtData* fromList, const CMMCParams& counts, uint32_t listId, bool help, UtData* base,
                     UtData* answers, long* answerRow, uint32_t* correctCount) {
  *correctCount = 0;
  std::vector<uint32_t> source = PickListItems(listId, 1, fromList, ATOM_tsCorAnsAttrID, -1);
  if (source.empty()) return false;
  // Without a base attribute the drawn item is itself the question, so it is excluded from its own
  // answers.
  long question = long(source[0]), excluded = long(source[0]);
  unsigned long baseAttribute = U32Of(fromList, ATOM_BaseAttrID);
  if (baseAttribute) {
    // An item without that link has no question to show.
    question = CMGetLinkedItemById(source[0], uint32_t(baseAttribute));
    if (question < 0) return false;
    // Here the question is a linked item, so the drawn item may stay among the answers. With help
    // on, the question's help item is left out instead; a negative id excludes nothing.
    excluded = help ? CMGetLinkedItemByKey(uint32_t(question), ATOM_Help) : -1;
  }
  CMSetU32Field(base, nullptr, ATOM_ContentItemID, static_cast<unsigned long>(question), 0);
  for (uint32_t item : PickListItems(listId, long(counts.preferredCorrectAns), fromList, ATOM_tsCorAnsAttrID, excluded)) {
    WriteAnswerRow(answers, (*answerRow)++, item, true);
    ++*correctCount;
  }
  // At least one correct answer is required even when minCorrectAns is 0.
  return *correctCount > 0 && *correctCount >= counts.minCorrectAns;
}

bool MakeListDistracters(UtData* fromList, uint32_t correctCount, uint32_t listId, UtData* answers, long* answerRow,
                         const CMMCParams& counts) {
  long c = long(correctCount);
  // needed is the least that makes a valid item, target the number aimed for. With 2 correct
  // answers, at least 1 distracter, a minimum total of 3 and a preferred total of 5, needed is 1
  // and target is 3. The signed differences may go below 0 when there are many correct answers.
  long needed = std::max(long(counts.minDistractors), long(counts.minTotalAns) - c);
  long target = std::max(needed, long(counts.preferredTotalAns) - c);
  if (target <= 0) return true;
  std::vector<uint32_t> others;
  for (uint32_t list : ListIds(fromList)) {
    if (list != listId) others.push_back(list);
  }
  // A single list has no other list to take distracters from.
  if (others.empty()) return needed <= 0;
  long n = long(others.size());
  // The target is spread evenly and the remainder goes to random lists: 7 over 3 lists gives 2
  // each, and one list gets a third.
  std::vector<long> quota(size_t(n), target / n);
  for (long rest = target % n; rest > 0; --rest) ++quota[size_t(GenRandBelow(n))];
  // An item that is also in the answers' list would be a correct answer.
  std::vector<uint32_t> own = ListItems(listId);
  auto foreign = [&](uint32_t item) { return std::find(own.begin(), own.end(), item) == own.end(); };
  long written = 0;
  std::vector<uint32_t> lastPicked;
  long lastQuota = 0;
  for (long i = 0; i < n; ++i) {
    std::vector<uint32_t> picked;
    // Asks for up to target items, not just the quota, so that spare picks remain for the filling
    // step below.
    for (uint32_t item : PickListItems(others[size_t(i)], target, fromList, ATOM_tsDistracterAttrID, -1)) {
      if (foreign(item)) picked.push_back(item);
    }
    long take = std::min(quota[size_t(i)], long(picked.size()));
    for (long k = 0; k < take; ++k) WriteAnswerRow(answers, (*answerRow)++, picked[size_t(k)], false);
    written += take;
    lastPicked = picked, lastQuota = take;
  }
  // Spare picks of the last list make up for lists that fell short. With a target of 4 and quotas
  // of 2 and 2, a first list with 1 usable item leaves 3 written, and the last list's third pick
  // brings it to 4. lastQuota is the number already taken, so no pick is written twice here.
  for (long k = lastQuota; written < target && k < long(lastPicked.size()); ++k) {
    WriteAnswerRow(answers, (*answerRow)++, lastPicked[size_t(k)], false);
    ++written;
  }
  return written >= needed;
}

long MCContentFromListGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique, uint32_t,
                               const CMMCParams* answerCounts, bool usesBaseAttrHelp, long* rowCounter,
                               UtData* result, UtDict* container, R0HeapID heap) {
  GenHeapScope scope(heap);
  if (!content || !result || !rowCounter) return 0;
  UtData* fromList = content->GetDataRef(genRecord, ATOM_tsGenFromList, row);
  if (!fromList) return 0;
  unique = unique && count > 1;
  unsigned long subLevel = 0, level = 0;
  CMGetU32Field(content, genRecord, ATOM_SubLevelID, row, &subLevel);
  CMGetU32Field(content, genRecord, ATOM_Level, row, &level);
  UtString skill;
  if (const UtString* address = content->GetStringRef(genRecord, ATOM_SkillAddress, row)) skill = *address;
  const uint32_t target = uint32_t(U32Of(fromList, ATOM_TargetListID));
  const long lists = long(ListIds(fromList).size());
  if (!target && lists == 0) return 0;
  // The shuffled order of the lists lives in the record's own fields.
  UtDict* orderRecord = fromList->GetRecord();
  bool freshOrder = !target && ShuffledOrderInit(lists, fromList, orderRecord, unique);
  const CMMCParams counts = GenAnswerCounts(answerCounts);
  long written = 0;
  for (long request = 0; request < count; ++request) {
    // Unique items are limited by the number of lists: a count of 5 with 3 lists makes at most 3.
    if (unique && request > 0 && request >= lists) break;
    long tries = target ? 1 : lists;
    long firstList = -1;
    for (long attempt = 0; attempt < tries; ++attempt) {
      if (!target && !(attempt == 0 && freshOrder)) ShuffledOrderNext(fromList, orderRecord);
      uint32_t listId = target;
      if (!target) {
        long position = ShuffledOrderCurrent(fromList, orderRecord);
        std::vector<uint32_t> ids = ListIds(fromList);
        // A position outside the current lists ends the tries for this request, and the loop goes
        // on to the next request.
        if (position < 0 || position >= long(ids.size())) break;
        if (position == firstList) break;  // come round to the first list tried
        if (firstList < 0) firstList = position;
        listId = ids[size_t(position)];
      }
      // These are new for each try, because a failed try may already have written a question or
      // some answers.
      UtData base, answers;
      long answerRow = 0;
      uint32_t correctCount = 0;
      if (!MakeListAnswers(fromList, counts, listId, usesBaseAttrHelp, &base, &answers, &answerRow, &correctCount) ||
          !MakeListDistracters(fromList, correctCount, listId, &answers, &answerRow, counts)) {
        continue;
      }
      // The counter moves only for a finished item, so failed tries leave no empty rows in result.
      long out = *rowCounter;
      CMSetU32Field(result, container, ATOM_AnswerSequence, 0, out);
      CMSetU32Field(result, container, ATOM_SubLevelID, subLevel, out);
      CMSetU32Field(result, container, ATOM_Level, level, out);
      CMSetStringField(result, container, ATOM_SkillAddress, skill, out);
      CMSetDataField(result, container, ATOM_tsBase, base, out);
      CMSetDataField(result, container, ATOM_tsAnswers, answers, out);
      ++*rowCounter;
      ++written;
      break;
    }
  }
  return written;
}
