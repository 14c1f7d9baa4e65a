// A content request: the n items spread over the lesson's skills, each
// skill's share over its sublevels by the lesson type, each sublevel's
// share drawn from its stored and generated groups. The visiting orders
// live in the content store's records, so that one request continues
// where the last one stopped.
#include "ContentManager.h"

#include "CMActivity.h"
#include "CMContentRecord.h"
#include "CMContentResource.h"
#include "CMRecordField.h"
#include "GenEntry.h"
#include "GenRandom.h"
#include "GenShuffledOrder.h"
#include "LMLesson.h"
#include "LMSkill.h"
#include "R0Debug.h"
#include "R0Time.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <cstdlib>
#include <vector>

// One request's state.
struct CMDraw {
  const CMContentRequest* request;
  LMLesson* lesson;
  // Points at the lesson's own activity info, so the lesson must outlive the draw.
  const CMActivityInfo* activity;
  UtString containerName;
  UtDict* container;  // in the result
  // Runs on through the skills and sublevels of a request and is not reset between them, so later
  // items land behind earlier ones.
  long row;           // the running row counter
  UtData params;      // the sublevel's content parameters
  UtData prompts;     // the skill's prompts
  // Worked out once per sublevel draw from prompts, then read by FinishItem for each item.
  bool promptFlag;
};

// Writes into the result are made in the request's heap.
class CMRequestHeapScope {
public:
  // The old heap is kept in the manager, not in the scope. Scopes must therefore not nest: an
  // inner one would save the request's heap as the old one, and the outer one would then restore
  // the wrong heap.
  explicit CMRequestHeapScope(ContentManager& manager) : m_manager(manager) {
    manager.m_savedHeap = R0MemoryGetHeapID();
    R0MemorySetHeapID(manager.m_requestHeap);
  }
  // Also runs when a continue or return leaves the block, as after a failed copy in
  // DrawStoredGroups.
  ~CMRequestHeapScope() { R0MemorySetHeapID(m_manager.m_savedHeap); }
  CMRequestHeapScope(const CMRequestHeapScope&) = delete;
  CMRequestHeapScope& operator=(const CMRequestHeapScope&) = delete;

private:
  ContentManager& m_manager;
};

int32_t ContentManager::GetContent(const CMContentRequest& request) {
  // Must be set before the first scope opens, since the scope switches to this heap; the
  // generators are handed it directly as well.
  m_requestHeap = request.heap;
  {
    CMRequestHeapScope heap(*this);
    request.result->Reset();
  }
  LMLesson* lesson = request.lesson;
  uint32_t k = lesson ? lesson->GetNumSkills() : 0;
  m_randomMode = 1;
  // The draw takes its numbers from the generators' source: rand() unless a
  // test put its own in place, which this seeding leaves alone.
  srand(R0TimeGetMilliseconds());
  // A null lesson ends here too, with the result already cleared.
  if (!k) {
    R0DebugPrintf("*TALLY: No skills attached to this lesson!\n");
    return 0;
  }
  CMDraw draw{&request, lesson, &lesson->GetActivityInfo(), UtString(), nullptr, 0, UtData(), UtData(), false};
  int32_t n = request.count > 0 ? request.count : 0;
  // A single skill gets the whole count in one call, without the repeats that an assessment makes
  // below.
  if (k == 1) return DrawFromSkill(draw, lesson->GetSkill(0), n);
  int32_t total = 0;
  // Outside an assessment the skill is picked afresh for each item, so one skill may come up
  // several times in a row. An item that its skill cannot give is not asked of another skill, and
  // the total may stay below n.
  if (lesson->GetLessonType() != ATOM_Assessment) {
    for (int32_t i = 0; i < n; ++i) total += DrawFromSkill(draw, lesson->GetSkill(uint32_t(GenRand()) % k), 1);
    return total;
  }
  // With n = 11 and 3 skills the shares start at 3, 3, 3 and two extras are dealt at random. Both
  // may fall on the same skill, giving 5, 3, 3.
  std::vector<int32_t> shares(k, n / int32_t(k));
  for (int32_t i = 0; i < n % int32_t(k); ++i) ++shares[uint32_t(GenRand()) % k];
  for (uint32_t s = 0; s < k; ++s) {
    // A skill is asked again for the rest of its share until a pass brings
    // nothing more: what it cannot give stays undelivered.
    for (int32_t m = shares[s]; m > 0;) {
      int32_t delivered = DrawFromSkill(draw, lesson->GetSkill(s), m);
      if (delivered <= 0) break;
      total += delivered;
      m -= delivered;
    }
  }
  return total;
}

// The share of each sublevel from start to end, by the lesson type.
static std::vector<int32_t> SpreadOverSubLevels(LMLesson* lesson, LMSkill* skill, int32_t n) {
  // Both ends count: start 2 and end 4 make 3 sublevels, held at indexes 0 to 2. DrawFromSkill has
  // already refused an end below the start, so count is at least 1 and the divisions by it are
  // sound.
  int32_t start = skill->GetStartSubLevel(), count = skill->GetEndSubLevel() - start + 1;
  std::vector<int32_t> shares(size_t(count), 0);
  auto evenly = [&] {
    for (int32_t& share : shares) share = n / count;
    for (int32_t i = 0; i < n % count; ++i) ++shares[size_t(GenRand() % count)];
  };
  uint32_t type = lesson->GetLessonType();
  if (type == ATOM_Practice_in_Order) {
    // Once the skill is mastered there is no current sublevel to favour, so the items go over the
    // whole range.
    if (skill->IsMastered(lesson->LastRoundPassed())) {
      evenly();
      return shares;
    }
    int32_t current = skill->GetCurrentSubLevel();
    // A current sublevel outside the range falls back to the start, which also rules out review
    // items.
    if (current < start || current >= start + count) current = start;
    uint32_t frequency = lesson->GetMasteredSubLevelFrequency();
    for (int32_t i = 0; i < n; ++i) {
      // The frequency is a percentage: 25 sends about a quarter of the items back to earlier
      // sublevels. The test against start also keeps the modulo in the next statement from
      // dividing by zero.
      bool review = frequency && current != start && uint32_t(GenRand() % 100) < frequency;
      // With start 2 and current 4, a review item goes to index 0 or 1 (sublevel 2 or 3), another
      // to index 2.
      ++shares[size_t(review ? GenRand() % (current - start) : current - start)];
    }
  } else if (type == ATOM_Assessment || type == ATOM_Exposure) {
    evenly();
  } else {
    for (int32_t i = 0; i < n; ++i) ++shares[size_t(GenRand() % count)];
  }
  return shares;
}

// A skill without a level, or with an end sublevel of 0, has no sublevels
// to draw from and gives nothing.
int32_t ContentManager::DrawFromSkill(CMDraw& draw, LMSkill* skill, int32_t n) {
  int32_t start = skill ? skill->GetStartSubLevel() : 1;
  if (!skill || n <= 0 || skill->GetEndSubLevel() < start || !skill->GetSubLevelTable()) return 0;
  std::vector<int32_t> shares = SpreadOverSubLevels(draw.lesson, skill, n);
  // Cleared first because GetContainerName leaves its argument alone for an unsupported format,
  // and the name from an earlier skill would pass the length test.
  draw.containerName = UtString();
  GetContainerName(draw.activity->GetContentFormat(), draw.containerName);
  if (!draw.containerName.GetByteLength()) return 0;
  {
    CMRequestHeapScope heap(*this);
    draw.container = draw.request->result->CreateContainer(nullptr, draw.containerName, false);
  }
  if (!draw.container) return 0;
  int32_t total = 0;
  for (size_t i = 0; i < shares.size(); ++i)
    if (shares[i] > 0) total += DrawFromSubLevel(draw, skill, start + int32_t(i), shares[i]);
  return total;
}

int32_t ContentManager::DrawFromSubLevel(CMDraw& draw, LMSkill* skill, int32_t subLevel, int32_t m) {
  // Picks which source is asked first for this sublevel; the choice then holds for all passes of
  // the loop below.
  bool storedFirst = !m_randomMode || (GenRand() & 1);
  // One draw serves many sublevels, so the parameters of the last one must go before this skill's
  // are added. A skill without a table for the format leaves them empty.
  draw.params.Reset();
  if (UtData* table = skill->GetContentParams(draw.activity->GetContentFormat())) {
    for (uint32_t row = 0; row < table->GetRowCount(nullptr); ++row) {
      CMParam param(table, long(row));
      UtString name(param.GetName());
      // The parameter is filed under the hash of its name, as a key of the root record (row -1).
      draw.params.SetValue(nullptr, name.GetHash(), param.GetValue(), -1);
    }
  }
  CMBuildGenericPrompts(m_store, skill->GetContentPrompts(), draw.activity->GetGameType(), &draw.prompts);
  draw.promptFlag = CMHasCustomPrompts(&draw.prompts);

  bool unique = draw.request->unique != 0;
  int32_t rest = m;
  // Goes round both sources until the share is filled or a round brings nothing. If m is 5 and a
  // round brings 2 stored and 1 generated items, rest falls to 2 and the stored source is asked
  // again for those.
  for (int32_t pass = 1; pass > 0 && rest > 0;) {
    int32_t first = 0, second = 0;
    if (storedFirst)
      DrawStoredGroups(draw, skill, subLevel, rest, &first);
    else
      DrawGeneratedGroups(draw, skill, subLevel, rest, &first);
    rest -= first;
    // For a unique request one source that gave anything is enough: the other is not asked, even
    // if items are still wanted.
    if (!rest || (unique && first)) break;
    if (storedFirst)
      DrawGeneratedGroups(draw, skill, subLevel, rest, &second);
    else
      DrawStoredGroups(draw, skill, subLevel, rest, &second);
    rest -= second;
    // A unique request ends after one round; otherwise a round that brought nothing gives 0 and
    // ends the loop.
    pass = unique ? 0 : first + second;
  }
  // Records what was really delivered, not what was asked, under the sublevel's index from 0.
  skill->AddDrawn(m - rest, subLevel - 1);
  return m - rest;
}

// A sublevel's table of stored or generated groups and its row count.
static UtData* GroupTable(LMSkill* skill, uint32_t keyId, int32_t subLevel, long* count) {
  UtData* subLevels = skill->GetSubLevelTable();
  UtData* groups = subLevels ? subLevels->GetDataRef(nullptr, keyId, subLevel - 1) : nullptr;
  *count = groups ? long(groups->GetRowCount(nullptr)) : 0;
  return groups;
}

bool ContentManager::DrawStoredGroups(CMDraw& draw, LMSkill* skill, int32_t subLevel, int32_t wanted,
                                      int32_t* delivered) {
  *delivered = 0;
  UtDict* directory = skill->GetGroupsDirectory();
  long count = 0;
  UtData* groups = GroupTable(skill, ATOM_tsGroup, subLevel, &count);
  if (!directory || !count) return false;
  bool unique = draw.request->unique != 0;
  uint32_t format = draw.activity->GetContentFormat();
  // An early return below leaves the order on the last group served. Stepping on here, when the
  // init returns false, keeps the next request from beginning with that same group.
  if (!ShuffledOrderInit(count, groups, nullptr, unique)) ShuffledOrderNext(groups, nullptr);
  // Three groups get up to six visits, a single group just one. Groups that are skipped use up a
  // visit too.
  for (long visit = 0; visit < (count == 1 ? 1 : 2 * count); ++visit) {
    long group = ShuffledOrderCurrent(groups, nullptr);
    unsigned long groupId = 0, groupFormat = 0;
    CMGetU32Field(groups, nullptr, ATOM_GroupID, group, &groupId);
    UtDict* file = FindNamedContainer(directory, CMDecimalName(groupId), false);
    // A group whose format field is missing or of another type is passed over like one that serves
    // another format.
    bool served = CMGetU32Field(groups, nullptr, ATOM_ContentFormatNameK, group, &groupFormat) && groupFormat == format;
    UtDict* items = file && served ? FindChild(file, draw.containerName) : nullptr;
    if (file && served && !items) R0DebugPrintf("*TALLY: GroupID %d is an empty group!\n", int(groupId));
    // A count of 0 stands for a missing file, another format or an empty group, and the item loop
    // then does not run.
    long itemCount = items ? long(m_store->GetRowCount(items)) : 0;
    if (itemCount > 0 && !ShuffledOrderInit(itemCount, m_store, items, unique)) ShuffledOrderNext(m_store, items);
    for (long offered = 0; offered < itemCount; ++offered) {
      // Steps between items and not after the last, so on the early return the order still points
      // at the item just delivered and the next request moves past it.
      if (offered) ShuffledOrderNext(m_store, items);
      long item = ShuffledOrderCurrent(m_store, items);
      if (format == ATOM_BasicContent) {
        // Basic items of several game types may share a group, so the stored type name is hashed
        // and compared with the activity's game type.
        UtString* type = m_store->GetStringRef(items, ATOM_BasicContentTypeName, item);
        if (!type || UtString(*type).GetHash() != draw.activity->GetGameType()) continue;
      }
      {
        CMRequestHeapScope heap(*this);
        // A failed copy leaves draw.row where it was, and the next item is written to the same
        // row.
        if (m_store->CopyRecord(items, item, *draw.request->result, draw.container, draw.row) < 0) continue;
      }
      // Called after the copy's scope has closed, because FinishItem opens its own, and before the
      // counter moves off the new row.
      FinishItem(draw, skill, draw.row);
      ++draw.row;
      if (++*delivered == wanted) return true;
    }
    ShuffledOrderNext(groups, nullptr);
  }
  return *delivered == wanted;
}

bool ContentManager::DrawGeneratedGroups(CMDraw& draw, LMSkill* skill, int32_t subLevel, int32_t wanted,
                                         int32_t* delivered) {
  *delivered = 0;
  UtDict* directory = skill->GetGeneratedDirectory();
  long count = 0;
  UtData* groups = GroupTable(skill, ATOM_tsGeneratedGroup, subLevel, &count);
  if (!directory || !count) return false;
  bool unique = draw.request->unique != 0;
  uint32_t format = draw.activity->GetContentFormat();
  bool baseHelp = CMUsesBaseAttrHelp(&draw.prompts);
  // Unlike the stored groups, no step is taken here whatever the init returns. The early return
  // below leaves the group current, while the step on its rows comes further down.
  ShuffledOrderInit(count, groups, nullptr, unique);
  // The step sits in the loop header so that the continue statements for unusable groups still
  // move the order on.
  for (long visit = 0; visit < count; ++visit, ShuffledOrderNext(groups, nullptr)) {
    long group = ShuffledOrderCurrent(groups, nullptr);
    unsigned long groupId = 0, groupFormat = 0, generatorType = 0;
    CMGetU32Field(groups, nullptr, ATOM_GroupID, group, &groupId);
    UtDict* file = FindNamedContainer(directory, CMDecimalName(groupId), false);
    UtDict* rows = file ? FindChild(file, UtString("tsGenQuestions", R0_STRING_ANSI)) : nullptr;
    if (!rows || !CMGetU32Field(groups, nullptr, ATOM_ContentFormatNameK, group, &groupFormat) ||
        groupFormat != format)
      continue;
    // The generator type is read from row 0 and serves the whole table.
    CMGetU32Field(m_store, rows, ATOM_GeneratedContentTypeK, 0, &generatorType);
    GenEntry entry = GenFindEntry(uint32_t(generatorType));
    if (!entry) {
      R0DebugPrintf("*TALLY: Unsupported genContentType\n");
      continue;
    }
    long rowCount = long(m_store->GetRowCount(rows));
    if (rowCount > 0 && !ShuffledOrderInit(rowCount, m_store, rows, unique)) ShuffledOrderNext(m_store, rows);
    for (long call = 0; call < rowCount; ++call, ShuffledOrderNext(m_store, rows)) {
      long before = draw.row;
      // The generator writes its items into the result itself, moves draw.row on and returns how
      // many it made. It is asked for no more than what is still missing.
      long made = entry(m_store, rows, ShuffledOrderCurrent(m_store, rows), wanted - *delivered, unique, format,
                        draw.activity->GetMCParams(), baseHelp, &draw.row, draw.request->result, draw.container,
                        m_requestHeap);
      // The rows to finish are counted back from draw.row, so the counter must have moved by at
      // least made; otherwise rows of earlier items would be finished again.
      if (made <= 0 || draw.row - before < made) continue;
      // If the counter went from 4 to 7 with 3 items made, this finishes rows 6, 5 and 4.
      for (long item = draw.row - 1; item >= draw.row - made; --item) FinishItem(draw, skill, item);
      *delivered += int32_t(made);
      if (*delivered >= wanted) return true;
    }
  }
  return *delivered == wanted;
}

// References resolved, the sublevel's parameters and the skill's prompts
// attached, and the item's own prompts filled in when the prompts ask for
// the item.
void ContentManager::FinishItem(CMDraw& draw, LMSkill* skill, long row) {
  // Callers must have no scope of their own open.
  CMRequestHeapScope heap(*this);
  UtData* result = draw.request->result;
  uint32_t format = draw.activity->GetContentFormat();
  if (format == ATOM_MCContent) ResolveMCContent(result, draw.container, row);
  if (format == ATOM_SeqContent) ResolveSeqContent(result, draw.container, row);
  if (format == ATOM_BasicContent) ResolveBasicContent(result, draw.container, row);
  result->SetValue(draw.container, ATOM_tsContentParams, UtVariant(draw.params), row);
  result->SetValue(draw.container, ATOM_tsContentPrompts, UtVariant(draw.prompts), row);
  // Without custom prompts the generic ones just written are all the item gets.
  if (!draw.promptFlag) return;
  // The prompts are read back from the item's own row, so they must have been written there first.
  // The shared draw.prompts is not what gets filled in here.
  if (UtData* prompts = result->GetDataRef(draw.container, ATOM_tsContentPrompts, row))
    CMBuildItemPrompts(m_store, skill->GetContentPrompts(), draw.activity->GetGameType(), prompts, result,
                       draw.container, row);
}
