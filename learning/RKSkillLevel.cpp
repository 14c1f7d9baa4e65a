// A user's record of one skill level: the table under the user's
// curriculum records, one row per level, with per-sublevel arrays and the
// day rows of answers. The row's Performance is looked up at each use, as
// a later row may move the table's cells.
#include "RKSkillLevel.h"

#include "BFStoreHeap.h"
#include "BFUser.h"
#include "CMRecordField.h"
#include "DateIndex.h"
#include "LMSkill.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "UtData.h"

// The row of the table whose LevelNumber is level, or -1.
static long LevelRow(UtData* store, UtDict* table, int32_t level) {
  // Rows are scanned from the first, so the lowest matching row wins; a row whose LevelNumber
  // cannot be read is passed over.
  for (uint32_t row = 0; row < store->GetRowCount(table); ++row) {
    unsigned long number;
    if (CMGetU32Field(store, table, ATOM_LevelNumber, long(row), &number) && long(number) == level) return long(row);
  }
  return -1;
}

// Copies the built record's row for the level to the end of the user's table.
static long AppendLevelRow(UtData* store, UtDict* table, UtData& built, int32_t level) {
  long from = LevelRow(&built, nullptr, level);
  if (from < 0) return -1;
  // The row count before the copy is the index of the new row: with rows 0 to 2 present, the copy
  // goes to row 3.
  long to = long(store->GetRowCount(table));
  return built.CopyRecord(nullptr, from, *store, table, to) < 0 ? -1 : to;
}

// An early return leaves m_record null and m_row -1, which HasData and the lookups read as no
// data; m_current then stays at the skill's start sublevel.
RKSkillLevel::RKSkillLevel(BFUser* user, LMSkill* skill, const UtString& curriculumName, const UtString& appName,
                           int32_t level, uint32_t masteryPercentage, R0CalendarTime lookBackDate)
    : m_current(skill->GetStartSubLevel()), m_end(skill->GetEndSubLevel()), m_record(nullptr), m_row(-1),
      m_user(user), m_masteryPercentage(masteryPercentage), m_lookBackDate(lookBackDate) {
  BFStoreHeapScope heap;
  UtString first, second;
  skill->GetAddressHalves(&first, &second);
  // The two halves of the skill address go to different parts of the path: curriculum:first to the
  // dynamic one, second:app to the static one.
  UtString dynamicPart(curriculumName), staticPart(second);
  dynamicPart.AppendText(":");
  dynamicPart.AppendRecord(first.GetRecord());
  staticPart.AppendText(":");
  staticPart.AppendRecord(appName.GetRecord());
  UtDict* table = user ? user->GetContainer("Curriculum", &dynamicPart, nullptr, &staticPart) : nullptr;
  if (!table) return;
  UtData* store = user->GetStore();
  long row = LevelRow(store, table, level);
  if (row < 0) {
    UtData built;
    if (!skill->BuildUserRecord(&built)) return;
    row = AppendLevelRow(store, table, built, level);
    if (row < 0) return;
    user->SetDirty();
  }
  // Set only once the row is known to exist, as the lookups below take a non-null m_record to mean
  // that m_row is valid too.
  m_record = table;
  m_row = row;
  // Day rows are appended inside Performance, so a row without it gets an empty one here;
  // otherwise AppendToday would return without recording.
  if (!store->GetDataRef(table, ATOM_Performance, row)) {
    store->SetValue(table, ATOM_Performance, UtVariant(UtData()), row);
    user->SetDirty();
  }
  // Comes last because it reads m_record, m_row and Performance; it moves m_current past sublevels
  // that the answers already on record have mastered.
  AdvanceCurrent(false);
}

UtData* RKSkillLevel::Store() { return m_user ? m_user->GetStore() : nullptr; }

UtData* RKSkillLevel::Performance() {
  if (!m_record || m_row < 0) return nullptr;
  return Store()->GetDataRef(m_record, ATOM_Performance, m_row);
}

// The element index found here is used for the row's other per-sublevel arrays too, so those
// arrays must stay in the same order as SubLevel.
long RKSkillLevel::SubLevelIndex(int32_t subLevel) {
  if (!m_record) return -1;
  UtData* store = Store();
  uint32_t count = store->GetArraySize(m_record, ATOM_SubLevel, m_row);
  for (uint32_t k = 0; k < count; ++k) {
    UtVariant value;
    store->GetArrayElementValue(m_record, value, ATOM_SubLevel, m_row, k);
    if (value.GetType() == UT_TYPE_ULONG && long(value.GetU32()) == subLevel) return long(k);
  }
  return -1;
}

// Ids and numbers are matched by element index: an id found at element 2 of SubLevelID yields the
// number at element 2 of SubLevel.
long RKSkillLevel::SubLevelFromId(uint32_t subLevelId) {
  if (!m_record) return -1;
  UtData* store = Store();
  uint32_t count = store->GetArraySize(m_record, ATOM_SubLevelID, m_row);
  for (uint32_t k = 0; k < count; ++k) {
    UtVariant id, number;
    store->GetArrayElementValue(m_record, id, ATOM_SubLevelID, m_row, k);
    if (id.GetType() != UT_TYPE_ULONG || id.GetU32() != subLevelId) continue;
    store->GetArrayElementValue(m_record, number, ATOM_SubLevel, m_row, k);
    return number.GetType() == UT_TYPE_ULONG ? long(number.GetU32()) : -1;
  }
  return -1;
}

long RKSkillLevel::GetSubLevelValue(int32_t subLevel, uint32_t arrayKey) {
  long index = SubLevelIndex(subLevel);
  if (index < 0) return -1;
  UtVariant value;
  Store()->GetArrayElementValue(m_record, value, arrayKey, m_row, uint32_t(index));
  return value.GetType() == UT_TYPE_ULONG ? long(value.GetU32()) : -1;
}

long RKSkillLevel::SubLevelToId(int32_t subLevel) { return GetSubLevelValue(subLevel, ATOM_SubLevelID); }

bool RKSkillLevel::SetSubLevelU32Value(int32_t subLevel, uint32_t arrayKey, uint32_t value) {
  long index = SubLevelIndex(subLevel);
  if (index < 0) {
    R0DebugPrintf("TALLY - RKSkillLevel::SetSubLevelU32Value() failed; subLevelIndex not found\n");
    return false;
  }
  BFStoreHeapScope heap;
  if (Store()->SetArrayElementValue(m_record, arrayKey, UtVariant((unsigned long)value), m_row, uint32_t(index)) < 0)
    return false;
  m_user->SetDirty();
  return true;
}

void RKSkillLevel::AppendToday(uint32_t arrayKey, uint32_t value) {
  UtData* performance = Performance();
  if (!performance) return;
  BFStoreHeapScope heap;
  DateIndex days(performance);
  long day = days.FindOrAppendDate(m_user->GetOpenTime());
  // Writing at the current size appends. An id answered twice in a day is stored twice, and
  // CountOf relies on those repeats.
  uint32_t element = performance->GetArraySize(nullptr, arrayKey, day);
  performance->SetArrayElementValue(nullptr, arrayKey, UtVariant((unsigned long)value), day, element);
  m_user->SetDirty();
}

void RKSkillLevel::RecordSuccess(uint32_t subLevelId) { AppendToday(ATOM_Success, subLevelId); }
void RKSkillLevel::RecordFailure(uint32_t subLevelId) { AppendToday(ATOM_Failure, subLevelId); }

void RKSkillLevel::RecordAttempt(uint32_t subLevelId) {
  long subLevel = SubLevelFromId(subLevelId);
  long count = GetSubLevelValue(int32_t(subLevel), ATOM_ItemCount);
  // A missing count (-1) is taken as 0, so the first attempt stores 1.
  SetSubLevelU32Value(int32_t(subLevel), ATOM_ItemCount, uint32_t(count < 0 ? 0 : count) + 1);
  AppendToday(ATOM_QuestionAttempt, subLevelId);
}

// How often id occurs in the day row's array.
static int16_t CountOf(UtData* performance, uint32_t keyId, long day, uint32_t id) {
  int16_t count = 0;
  uint32_t size = performance->GetArraySize(nullptr, keyId, day);
  for (uint32_t k = 0; k < size; ++k) {
    UtVariant value;
    performance->GetArrayElementValue(nullptr, value, keyId, day, k);
    if (value.GetType() == UT_TYPE_ULONG && value.GetU32() == id) ++count;
  }
  return count;
}

// Without a look-back date, attempts is the stored ItemCount and the tallies run from the first
// day row; with one, attempts, successes and failures are counted from the day rows on or after
// that date.
void RKSkillLevel::GetStats(int32_t subLevel, RKSubLevelStats* out, bool forced) {
  *out = {};
  long itemCount = GetSubLevelValue(subLevel, ATOM_ItemCount);
  if (!m_lookBackDate) out->attempts = int16_t(itemCount);
  out->minQuestions = int16_t(GetSubLevelValue(subLevel, ATOM_MinSubLevelQuestions));
  // With a minimum of 10 and 7 items so far, mastery is out of reach, so the day rows are not read
  // and the tallies stay 0; forced reads them regardless.
  if (!m_lookBackDate && uint32_t(itemCount) < uint32_t(int32_t(out->minQuestions)) && !forced) return;
  UtData* performance = Performance();
  if (!performance) return;
  DateIndex days(performance);
  long first = m_lookBackDate ? days.FindDateOnOrAfter(m_lookBackDate) : 0;
  long last = days.GetLastRow();
  if (first < 0) return;
  uint32_t id = uint32_t(SubLevelToId(subLevel));
  for (long day = first; day <= last; ++day) {
    out->successes = int16_t(out->successes + CountOf(performance, ATOM_Success, day, id));
    out->failures = int16_t(out->failures + CountOf(performance, ATOM_Failure, day, id));
    if (m_lookBackDate) out->attempts = int16_t(out->attempts + CountOf(performance, ATOM_QuestionAttempt, day, id));
  }
}

// A non-null out also makes GetStats read the day rows, so a caller that wants the figures gets
// them even before the minimum is met.
bool RKSkillLevel::IsSubLevelMastered(int32_t subLevel, bool force, RKSubLevelStats* out) {
  RKSubLevelStats scratch;
  RKSubLevelStats* stats = out ? out : &scratch;
  GetStats(subLevel, stats, out != nullptr);
  uint32_t successes = uint16_t(stats->successes), failures = uint16_t(stats->failures);
  // No answers means not mastered, even with force; it also keeps the divisor below from being
  // zero.
  if (!successes && !failures) return false;
  // Integer division rounds down: 7 right and 2 wrong give 700 / 9 = 77, which misses a mastery
  // percentage of 80.
  uint32_t percentage = successes * 100 / (successes + failures);
  stats->percentage = int16_t(percentage);
  // force waives the percentage but not the minimum number of questions.
  return stats->attempts >= stats->minQuestions && (percentage >= m_masteryPercentage || force);
}

// Both ends are included; an empty range counts as not mastered.
bool RKSkillLevel::AllMastered(int32_t from, int32_t to, bool force) {
  if (from > to) return false;
  RKSubLevelStats scratch;
  for (int32_t subLevel = from; subLevel <= to; ++subLevel)
    if (!IsSubLevelMastered(subLevel, force, &scratch)) return false;
  return true;
}

// Stops at the first sublevel not mastered, so a mastered one behind it is not reached yet. m_end
// is the ceiling and is not itself tested.
int32_t RKSkillLevel::AdvanceCurrent(bool force) {
  if (!HasData()) return m_current;
  while (m_current < m_end && IsSubLevelMastered(m_current, force, nullptr)) ++m_current;
  return m_current;
}
