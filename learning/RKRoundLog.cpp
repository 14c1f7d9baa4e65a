// Round logs and the lesson log. The Performance record is found again at
// every use: it lies in a cell of the packet's table, and a later row of
// that table (another lesson's) may move the cells.
#include "RKRoundLog.h"

#include "BFStoreHeap.h"
#include "BFUser.h"
#include "CMRecordField.h"
#include "DateIndex.h"
#include "LMLesson.h"
#include "LMSkill.h"
#include "R0Debug.h"
#include "TallyAtoms.h"
#include "UtData.h"

static RKClock s_clock = nullptr;

// Passing null returns to the system time.
void RKSetClock(RKClock clock) { s_clock = clock; }
R0CalendarTime RKNow() { return s_clock ? s_clock() : R0TimeGetTime(); }

static UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

RKRoundLog::RKRoundLog(BFUser* user, LMLesson* lesson, const UtString& appName, uint32_t masteryPercentage,
                       R0CalendarTime lookBackDate)
    : m_user(user), m_lesson(lesson), m_appName(appName), m_results(0), m_successes(0), m_failures(0),
      m_exposed(0), m_logged(0), m_countedAttempts(0), m_masteryPercentage(masteryPercentage),
      m_lookBackDate(lookBackDate) {
  Performance();  // makes the record when it is missing
}

UtData* RKRoundLog::Performance() {
  // Lesson numbers start at 1; 0 means no lesson and would give row -1 below.
  if (!m_user || !m_lesson || !m_lesson->GetLessonNumber()) return nullptr;
  BFStoreHeapScope heap;
  UtString lessons = Text("Lessons:"), state = Text("State:");
  // The two parts become "Lessons:" plus the application name and "State:" plus the packet's key,
  // so the lessons of one packet share a record.
  lessons.AppendRecord(m_appName.GetRecord());
  state.AppendRecord(m_lesson->GetPacketKey().GetRecord());
  UtDict* packet = m_user->GetContainer("Curriculum", &lessons, nullptr, &state);
  if (!packet) return nullptr;
  UtData* store = m_user->GetStore();
  // Lesson 1 has row 0, lesson 5 row 4.
  long row = long(m_lesson->GetLessonNumber()) - 1;
  // An existing record is returned in any open mode; only creating one needs the user opened
  // exclusively. Callers must therefore expect null for a lesson without a record.
  if (UtData* performance = store->GetDataRef(packet, ATOM_Performance, row)) return performance;
  if (m_user->GetOpenMode() != BF_OPEN_EXCLUSIVE) return nullptr;
  if (store->SetValue(packet, ATOM_Performance, UtVariant(UtData()), row) < 0) return nullptr;
  m_user->SetDirty();
  // Asked for again because the table passed to SetValue() was a temporary; callers need the one
  // in the cell.
  return store->GetDataRef(packet, ATOM_Performance, row);
}

// Must run before each new round: it also clears m_logged, without which LogRound() would take the
// new round for one already written.
void RKRoundLog::BeginRound() {
  m_results = m_successes = m_failures = m_countedAttempts = 0;
  m_exposed = 0;
  m_logged = 0;
}

void RKRoundLog::CountSuccess(bool counted) {
  // m_results stays the sum of successes and failures. Attempts that count are kept apart, as they
  // go into a field of their own in the log.
  ++m_successes, ++m_results;
  if (counted) ++m_countedAttempts;
}

void RKRoundLog::CountFailure(bool counted) {
  ++m_failures, ++m_results;
  if (counted) ++m_countedAttempts;
}

bool RKRoundLog::RoundPassed() const {
  // The share of failures is rounded down, in the user's favour. At a mastery of 80, 2 failures in
  // 10 pass (20 <= 20) and 3 do not. At 67, 1 failure in 3 passes (33 <= 33), although the success
  // percentage is 66. A round without results does not pass.
  return m_results > 0 && m_failures * 100 / m_results <= 100 - m_masteryPercentage;
}

long RKRoundLog::OpenDayRow() {
  UtData* performance = Performance();
  if (!performance) return -1;
  DateIndex days(performance);
  // The day is that of the user's open time, not of RKNow(), so rounds logged under one open time
  // share a row even past midnight. The row is added when the day has none.
  return days.FindOrAppendDate(m_user->GetOpenTime());
}

// The same round may be ended twice (an end of round and a disconnect
// that ends it again): it is one round and is written once.
void RKRoundLog::LogRound(bool roundCompleted, bool lessonCompleted) {
  // A round with neither answers nor exposure leaves no trace in the log.
  if (m_logged || (!m_results && !m_exposed)) return;
  BFStoreHeapScope heap;
  // The day's row has to exist before the size of its array is asked for.
  long day = OpenDayRow();
  UtData* performance = Performance();
  if (day < 0 || !performance) return;
  // The size before writing is the index of the new round. The same index is used for Stats,
  // Results and LookBackDate, which keeps the parts of one round together: a day with two rounds
  // gets element 2.
  uint32_t element = performance->GetArraySize(nullptr, ATOM_Stats, day);
  uint32_t results = (lessonCompleted ? uint32_t(RK_RESULT_LESSON_COMPLETED) : 0u) |
                     (roundCompleted ? uint32_t(RK_RESULT_ROUND_COMPLETED) : 0u);
  uint32_t stats = 0;
  // Exposure rounds have no right or wrong answers: their Stats word is 0, and the exposed flag
  // takes the place of percentage, pass and attempts.
  if (m_lesson->GetLessonType() == ATOM_Exposure) {
    if (m_exposed) results |= RK_RESULT_EXPOSED;
  } else {
    // Successes in the high half, failures in the low: 7 right and 3 wrong give 0x00070003.
    // GetEntrySuccesses() and GetEntryFailures() take it apart again.
    stats = (m_successes & 0xFFFF) << 16 | (m_failures & 0xFFFF);
    results |= (m_results ? m_successes * 100 / m_results : 0) & RK_RESULT_PERCENT;
    if (RoundPassed()) results |= RK_RESULT_PASSED;
    results |= m_countedAttempts << RK_RESULT_ATTEMPTS_SHIFT;
    // Written only when a look-back date is set. GetEntryLessonCompleted() treats a round without
    // one as earlier than any date set since.
    if (m_lookBackDate) {
      int32_t month, dayOfMonth, year;
      SplitRecordDate(m_lookBackDate, &month, &dayOfMonth, &year);
      performance->SetArrayElementValue(nullptr, ATOM_LookBackDate,
                                        UtVariant((unsigned long)DatePack(month, dayOfMonth, year)), day, element);
    }
  }
  // On failure m_logged stays 0, so ending the same round again makes another attempt to write it.
  if (performance->SetArrayElementValue(nullptr, ATOM_Stats, UtVariant((unsigned long)stats), day, element) < 0 ||
      performance->SetArrayElementValue(nullptr, ATOM_Results, UtVariant((unsigned long)results), day, element) < 0) {
    R0DebugPrintf("*TALLY: RKRoundLog::LogRound() - the round could not be written\n");
    return;
  }
  m_logged = 1;
  m_user->SetDirty();
}

uint32_t RKRoundLog::MakeEntries(R0CalendarTime from, R0CalendarTime to, RKEntryMap* out) {
  // The map must be empty, since numbering starts at 1 and emplace() would not replace entries
  // already there.
  if (!out->empty()) return 0;
  UtData* performance = Performance();
  if (!performance) return 0;
  DateIndex days(performance);
  // A date of 0 leaves that end open. With days logged on the 1st and 9th (rows 0 and 1), a range
  // from the 3rd to the 5th gives first 1 and last 0, so the loop adds nothing. A negative row
  // means that no day fits.
  long first = from ? days.FindDateOnOrAfter(from) : 0;
  long last = to ? days.FindDateOnOrBefore(to) : days.GetLastRow();
  if (first < 0 || last < 0) return 0;
  uint32_t count = 0;
  for (long row = first; row <= last; ++row) {
    uint32_t elements = performance->GetArraySize(nullptr, ATOM_Results, row);
    // An entry keeps only the log and its position. Its values are read from the record when asked
    // for, so the log must outlive the entries. Numbers run on across days: two rounds on the
    // first day make the next day's first round entry 3.
    for (uint32_t element = 0; element < elements; ++element)
      out->emplace(++count, RKProgressEntry(this, row, element));
  }
  return count;
}

bool RKRoundLog::ElementAt(uint32_t keyId, long dayRow, uint32_t element, unsigned long* out) {
  UtData* performance = Performance();
  if (!performance || dayRow < 0) return false;
  UtVariant value;
  performance->GetArrayElementValue(nullptr, value, keyId, dayRow, element);
  // The type check is the test for presence: a missing element does not yield an unsigned value.
  // The caller's variable is then left as it was.
  if (value.GetType() != UT_TYPE_ULONG) return false;
  *out = value.GetU32();
  return true;
}

uint32_t RKRoundLog::GetEntrySuccesses(long dayRow, uint32_t element) {
  unsigned long stats = 0;
  return ElementAt(ATOM_Stats, dayRow, element, &stats) ? uint32_t(stats >> 16) : 0;
}

uint32_t RKRoundLog::GetEntryFailures(long dayRow, uint32_t element) {
  unsigned long stats = 0;
  return ElementAt(ATOM_Stats, dayRow, element, &stats) ? uint32_t(stats & 0xFFFF) : 0;
}

uint32_t RKRoundLog::GetEntryAttempts(long dayRow, uint32_t element) {
  return GetEntrySuccesses(dayRow, element) + GetEntryFailures(dayRow, element);
}


uint32_t RKRoundLog::GetEntryPercent(long dayRow, uint32_t element) {
  unsigned long results = 0;
  // The percentage as it was written at the end of the round, not worked out again from Stats; an
  // exposure round gives 0.
  return ElementAt(ATOM_Results, dayRow, element, &results) ? uint32_t(results & RK_RESULT_PERCENT) : 0;
}

bool RKRoundLog::GetEntryRoundCompleted(long dayRow, uint32_t element) {
  unsigned long results = 0;
  return ElementAt(ATOM_Results, dayRow, element, &results) && (results & RK_RESULT_ROUND_COMPLETED);
}

uint32_t RKRoundLog::GetEntryCountedAttempts(long dayRow, uint32_t element) {
  unsigned long results = 0;
  // The shift binds before the mask, so eight bits above the shift are read: 0 to 255.
  return ElementAt(ATOM_Results, dayRow, element, &results) ? uint32_t(results >> RK_RESULT_ATTEMPTS_SHIFT & 0xFF)
                                                            : 0;
}

bool RKRoundLog::GetEntryExposed(long dayRow, uint32_t element) {
  unsigned long results = 0;
  return ElementAt(ATOM_Results, dayRow, element, &results) && (results & RK_RESULT_EXPOSED);
}

bool RKRoundLog::GetEntryPassed(long dayRow, uint32_t element) {
  unsigned long results = 0;
  // Judged when the round was logged; a later change of the mastery percentage does not alter it.
  return ElementAt(ATOM_Results, dayRow, element, &results) && (results & RK_RESULT_PASSED);
}

// A practice round logged before the current look-back date is judged
// again by the lesson's present mastery test.
bool RKRoundLog::GetEntryLessonCompleted(long dayRow, uint32_t element) {
  unsigned long results = 0;
  // An entry without a Results word is not complete, whatever the lesson's mastery says now.
  if (!ElementAt(ATOM_Results, dayRow, element, &results)) return false;
  uint32_t type = m_lesson->GetLessonType();
  if ((type == ATOM_Practice_in_Order || type == ATOM_Practice_Unordered) && m_lookBackDate) {
    unsigned long packed = 0;
    // The date is unpacked as month, day and year: 0x030F07D4 is 3, 15, 2004. A missing date
    // settles the test before the unpacking. A round logged under the same look-back date is not
    // earlier and keeps its stored flag.
    bool earlier = !ElementAt(ATOM_LookBackDate, dayRow, element, &packed) ||
                   MakeRecordDate(int32_t(packed >> 24), int32_t(packed >> 16 & 0xFF), int32_t(packed & 0xFFFF)) <
                       m_lookBackDate;
    // Mastered() is not told which round is meant, so all earlier practice rounds get the same
    // answer.
    if (earlier) return m_lesson->Mastered(true);
  }
  return (results & RK_RESULT_LESSON_COMPLETED) != 0;
}

bool RKRoundLog::GetDayDate(long dayRow, int32_t* month, int32_t* day, int32_t* year) {
  UtData* performance = Performance();
  if (!performance) return false;
  DateIndex days(performance);
  R0Time date;
  // The three outputs are written only on success.
  if (!days.GetDate(dayRow, &date)) return false;
  *month = date.month, *day = date.day, *year = date.year;
  return true;
}

bool RKRoundLog::IsLatestComplete() {
  UtData* performance = Performance();
  // Goes back from the open day's row, which may just have been added and be empty, to the nearest
  // day with rounds. That day's last round alone decides: with two rounds, element 1. Older days
  // are not consulted.
  for (long row = OpenDayRow(); row >= 0 && performance; --row) {
    uint32_t elements = performance->GetArraySize(nullptr, ATOM_Stats, row);
    if (elements) return GetEntryLessonCompleted(row, elements - 1);
  }
  return false;
}

bool RKRoundLog::IsAnyComplete() {
  UtData* performance = Performance();
  for (long row = OpenDayRow(); row >= 0 && performance; --row) {
    // Counts down without passing below 0: a size of 3 visits 2, 1, 0, and a size of 0 visits
    // nothing.
    for (uint32_t element = performance->GetArraySize(nullptr, ATOM_Results, row); element-- > 0;)
      if (GetEntryLessonCompleted(row, element)) return true;
  }
  return false;
}

// Entries

uint32_t RKProgressEntry::GetSuccesses() const { return m_log->GetEntrySuccesses(m_dayRow, m_element); }
uint32_t RKProgressEntry::GetFailures() const { return m_log->GetEntryFailures(m_dayRow, m_element); }
uint32_t RKProgressEntry::GetAttempts() const { return m_log->GetEntryAttempts(m_dayRow, m_element); }
uint32_t RKProgressEntry::GetRoundPercent() const { return m_log->GetEntryPercent(m_dayRow, m_element); }
bool RKProgressEntry::GetRoundCompleted() const { return m_log->GetEntryRoundCompleted(m_dayRow, m_element); }
uint32_t RKProgressEntry::GetLevelEventCount() const { return m_log->GetEntryCountedAttempts(m_dayRow, m_element); }
bool RKProgressEntry::IsMastered() const { return m_log->GetEntryPassed(m_dayRow, m_element); }
// Worked out by the log at each call, so for a practice round older than the look-back date the
// answer can change while the entry stays the same.
bool RKProgressEntry::IsCompleted() const { return m_log->GetEntryLessonCompleted(m_dayRow, m_element); }

bool RKProgressEntry::GetDate(int32_t* month, int32_t* day, int32_t* year) const {
  return m_log->GetDayDate(m_dayRow, month, day, year);
}

// Rounds are logged per lesson, not per skill: an entry names the lesson's
// first skill, and nothing when the lesson has none.
void RKProgressEntry::GetSkillAddress(UtString* out) const {
  LMSkill* skill = m_log->GetLesson() ? m_log->GetLesson()->GetSkill(0) : nullptr;
  if (skill)
    skill->GetAddress(out);
  else
    out->Assign("", R0_STRING_ANSI);
}

// Lesson log

static UtString PacketPath(uint32_t pack, uint32_t packet) {
  // Pack 2, packet 5 gives "LessonLog:2:5". LessonLogIterator relies on this nesting, packs under
  // LessonLog and packets under each pack.
  UtString path = Text("LessonLog:");
  path.AppendULong(pack);
  path.AppendText(":");
  path.AppendULong(packet);
  return path;
}

bool WriteLessonLogEntry(const UtString& appName, uint32_t pack, uint32_t packet, uint32_t lesson,
                         uint32_t lessonId, uint32_t complete, uint32_t cumulativePct, BFUser* user) {
  if (!user || !lesson) return false;
  UtString path = PacketPath(pack, packet);
  // One row per lesson, lesson 3 in row 2, so a new entry replaces the lesson's previous one.
  long row = long(lesson) - 1;
  int32_t month, day, year;
  // Dated by RKNow(), so a clock set with RKSetClock() decides the date here, unlike the day rows
  // of the round log.
  SplitRecordDate(RKNow(), &month, &day, &year);
  const std::pair<uint32_t, unsigned long> values[] = {{ATOM_LastDate, DatePack(month, day, year)},
                                                        {ATOM_Complete, complete},
                                                        {ATOM_CumulativePct, cumulativePct},
                                                        {ATOM_LessonID, lessonId}};
  // Written one by one and stopped at the first failure; values already set stay. LastDate comes
  // first, and it is what the iterator takes as the sign of a logged lesson.
  for (const auto& [keyId, value] : values)
    if (!user->SetProductData(appName, path, keyId, UtVariant(value), row)) return false;
  return true;
}

bool RemoveLessonLog(const UtString& appName, BFUser* user) {
  // Removes the log of all packs and packets of this application at once.
  return user && user->RemoveProductRecord(appName, Text("LessonLog"));
}

LessonLogIterator* CreateLessonLogIterator(const UtString& appName, BFUser* user) {
  // The caller owns the iterator and must call First() before reading: it starts with no row.
  return user ? new LessonLogIterator(user, appName) : nullptr;
}

LessonLogIterator::LessonLogIterator(BFUser* user, const UtString& appName)
    : m_user(user), m_appName(appName), m_packs(user->CreateProductIterator(appName, Text("LessonLog"))),
      m_packets(nullptr), m_row(-1) {}

LessonLogIterator::~LessonLogIterator() {
  // Both iterators go back to the user that made them, so the user must outlive this object.
  if (m_packets) m_user->DeleteProductIterator(m_packets);
  if (m_packs) m_user->DeleteProductIterator(m_packs);
}

// The packets of the pack the pack iterator stands on.
void LessonLogIterator::OpenPackets() {
  if (m_packets) m_user->DeleteProductIterator(m_packets);
  // Null is what ends the loop in Settle(), so it must be set before the early return for a pack
  // iterator that is done.
  m_packets = nullptr;
  if (!m_packs || m_packs->IsDone()) return;
  UtString pack;
  m_packs->GetName(&pack);
  // The name the pack iterator gives serves unchanged as the path to look under.
  m_packets = m_user->CreateProductIterator(m_appName, pack);
  if (m_packets) m_packets->First();
}

// Moves to the next logged lesson at or after fromRow in the current packet, then through the
// following packets and packs. Leaves m_path and m_row on it, or m_row at -1 when none is left.
bool LessonLogIterator::Settle(long fromRow) {
  while (m_packets) {
    if (!m_packets->IsDone()) {
      m_packets->GetName(&m_path);
      uint32_t rows = m_user->GetNumProductDataRecords(m_appName, m_path);
      for (long row = fromRow; row < long(rows); ++row) {
        UtVariant date;
        // Rows are placed by lesson number, so when lesson 3 is the first one logged, rows 0 and 1
        // hold no date and are passed over.
        if (m_user->GetProductData(m_appName, m_path, ATOM_LastDate, &date, row) && date.GetType() == UT_TYPE_ULONG &&
            date.GetU32()) {
          m_row = row;
          return true;
        }
      }
      m_packets->Next();
      // The start row holds for the first packet only. After row 4 of 6 the search goes on at row
      // 5, but the next packet begins at row 0.
      fromRow = 0;
      continue;
    }
    // The pack's packets are used up, or it had none: go on to the next pack.
    m_packs->Next();
    OpenPackets();
    fromRow = 0;
  }
  m_row = -1;
  return false;
}

// May be called again at any time to start over.
void LessonLogIterator::First() {
  m_row = -1;
  if (!m_packs) return;
  m_packs->First();
  OpenPackets();
  Settle(0);
}

void LessonLogIterator::Next() {
  if (AtEnd()) return;
  // Starts one row further on, or the current lesson would be found again.
  Settle(m_row + 1);
}

bool LessonLogIterator::Value(uint32_t keyId, unsigned long* out) {
  if (AtEnd()) return false;
  UtVariant value;
  // A value that is missing or of another type counts as absent, and the caller's variable is not
  // touched.
  if (!m_user->GetProductData(m_appName, m_path, keyId, &value, m_row) || value.GetType() != UT_TYPE_ULONG) return false;
  *out = value.GetU32();
  return true;
}

bool LessonLogIterator::IsComplete() {
  unsigned long value = 0;
  return Value(ATOM_Complete, &value) && value;
}

uint32_t LessonLogIterator::GetCumulativePct() {
  unsigned long value = 0;
  // An absent percentage and a stored 0 look the same to the caller.
  return Value(ATOM_CumulativePct, &value) ? uint32_t(value) : 0;
}

uint32_t LessonLogIterator::GetLessonID() {
  unsigned long value = 0;
  return Value(ATOM_LessonID, &value) ? uint32_t(value) : 0;
}

bool LessonLogIterator::GetLastDate(int32_t* month, int32_t* day, int32_t* year) {
  unsigned long value = 0;
  // At the end, or without a date, the outputs keep their old values.
  if (!Value(ATOM_LastDate, &value)) return false;
  *month = int32_t(value >> 24), *day = int32_t(value >> 16 & 0xFF), *year = int32_t(value & 0xFFFF);
  return true;
}
