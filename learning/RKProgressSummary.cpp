// Progress summaries. The summary's lesson is made for it and opened
// without a connection: it has its own round log and, when made from the
// packet's lesson table, its own skills, so nothing it frees is used by
// the lesson a connection runs.
#include "RKProgressSummary.h"

#include "CMRecordField.h"
#include "LMLesson.h"
#include "LMSkill.h"
#include "LessonManager.h"
#include "TallyAtoms.h"
#include "TallyFacade.h"
#include "UtData.h"

#include <limits>

// Skill statistics

RKSkillStats::RKSkillStats(LMSkill* skill)
    : m_skill(skill),
      m_numSubLevels(skill->GetEndSubLevel() >= skill->GetStartSubLevel()
                         ? uint32_t(skill->GetEndSubLevel() - skill->GetStartSubLevel()) + 1
                         : 0),
      m_subLevels(nullptr) {}

RKSkillStats::~RKSkillStats() { delete[] m_subLevels; }

// Built at the first query and kept until the destructor. Null comes back when there are no
// sublevels or no reader could be made; in the second case nothing is kept, so the next query
// tries again.
const RKSubLevelStats* RKSkillStats::SubLevels() {
  if (m_subLevels || !m_numSubLevels) return m_subLevels;
  // Keeps the byte size of the array within 32 bits before anything is allocated.
  if (m_numSubLevels > std::numeric_limits<uint32_t>::max() / sizeof(RKSubLevelStats)) return nullptr;
  RKSkillLevel* reader = m_skill->MakeSkillLevel();
  if (!reader) return nullptr;
  m_subLevels = new RKSubLevelStats[m_numSubLevels];
  if (m_subLevels) {
    int32_t subLevel = m_skill->GetStartSubLevel();
    for (uint32_t i = 0; i < m_numSubLevels; ++i, ++subLevel) {
      // Cleared first, so a sublevel without data adds zero to a sum instead of leftover memory.
      m_subLevels[i] = {};
      // Forced: a screen shows every answer, also below a sublevel's minimum.
      if (reader->HasData()) reader->GetStats(subLevel, &m_subLevels[i], true);
    }
  }
  delete reader;
  return m_subLevels;
}

// Sublevels a to b, 1-based, kept within the array; summed in 16 bits as
// the record keeps them.
uint16_t RKSkillStats::Sum(uint32_t a, uint32_t b, int16_t RKSubLevelStats::*value) {
  // The range may reach past the end: with 3 sublevels, 2 to 10 sums 2 and 3. A range that starts
  // at 0, runs backwards or begins beyond the last sublevel gives 0. Cutting b down to the array
  // also keeps n from wrapping in the loop.
  const RKSubLevelStats* subLevels = SubLevels();
  if (!subLevels || a == 0 || a - 1 >= b) return 0;
  if (b > m_numSubLevels) b = m_numSubLevels;
  uint16_t sum = 0;
  // Each value is taken as unsigned and the sum wraps at 65536.
  for (uint32_t n = a; n <= b; ++n) sum = uint16_t(sum + uint16_t(subLevels[n - 1].*value));
  return sum;
}

uint32_t RKSkillStats::GetSuccesses(uint32_t a, uint32_t b) { return Sum(a, b, &RKSubLevelStats::successes); }
uint32_t RKSkillStats::GetFailures(uint32_t a, uint32_t b) { return Sum(a, b, &RKSubLevelStats::failures); }

uint32_t RKSkillStats::GetMasteryPercentage(uint32_t a, uint32_t b) {
  // Rounded down: 7 right and 2 wrong give 700 / 9 = 77. Both sums fit in 16 bits, so the product
  // cannot overflow 32. Without answers the result is 0, not a division by zero.
  uint32_t successes = GetSuccesses(a, b), answers = successes + GetFailures(a, b);
  return answers ? successes * 100 / answers : 0;
}

// A range of one sublevel, so an n of 0 or past the last gives 0.
uint32_t RKSkillStats::GetValue4(uint32_t n) { return Sum(n, n, &RKSubLevelStats::attempts); }
uint32_t RKSkillStats::GetValue5(uint32_t n) { return Sum(n, n, &RKSubLevelStats::minQuestions); }

// A text of the content data, or empty when it is absent.
static void CopyText(const UtString* text, UtString* out) {
  if (text)
    *out = *text;
  else
    out->Assign("", R0_STRING_ANSI);
}

void RKSkillStats::GetSkillText(uint32_t keyId, UtString* out) { CopyText(m_skill->GetSkillText(keyId), out); }

void RKSkillStats::GetSubject(UtString* out) { GetSkillText(ATOM_Subject, out); }
void RKSkillStats::GetTopic(UtString* out) { GetSkillText(ATOM_Topic, out); }
void RKSkillStats::GetSubTopic(UtString* out) { GetSkillText(ATOM_SubTopic, out); }
void RKSkillStats::GetSkill(UtString* out) { GetSkillText(ATOM_Skill, out); }
void RKSkillStats::GetDescription(UtString* out) { GetSkillText(ATOM_Description, out); }

void RKSkillStats::GetSubLevelDescription(uint32_t n, UtString* out) {
  UtData* subLevels = m_skill->GetSubLevelTable();
  // n is checked against the table as a 1-based number before it becomes a row; 0 would otherwise
  // turn into row -1.
  bool inRange = subLevels && n >= 1 && n <= subLevels->GetRowCount(nullptr);
  CopyText(inRange ? subLevels->GetStringRef(nullptr, ATOM_Description, long(n) - 1) : nullptr, out);
}

// Summaries

RKProgressSummary::RKProgressSummary(LessonManager* manager, uint32_t pack, uint32_t packet, uint32_t lesson,
                                     R0CalendarTime from, R0CalendarTime to)
    : m_from(from), m_to(to), m_facade(manager->GetFacade()), m_lesson(nullptr), m_numSkills(0), m_skillsBuilt(0),
      m_numEntries(0), m_entriesBuilt(0) {
  TallyHeapScope heap(m_facade);
  // MakeLesson() takes no pack or packet, so the manager has to be moved to the wanted ones. The
  // user's place is noted first and put back below.
  uint32_t oldPack = manager->GetCurrentProductPack(), oldPacket = manager->GetCurrentLessonPacket();
  uint32_t oldLesson = manager->GetLesson();
  // The pack must be set before the packet, which is chosen within it. When either step fails,
  // m_lesson stays null and the summary answers with zeros and empty texts.
  if (manager->SetCurrentProductPack(pack) && manager->SetCurrentLessonPacket(packet, false))
    Open(manager->MakeLesson(lesson));
  // Restored from the outside in: pack, packet, lesson. Each check reads the place anew, since the
  // step before may have changed it.
  if (manager->GetCurrentProductPack() != oldPack) manager->SetCurrentProductPack(oldPack);
  if (manager->GetCurrentLessonPacket() != oldPacket) manager->SetCurrentLessonPacket(oldPacket, false);
  if (manager->GetLesson() != oldLesson) manager->SetCurrentLesson(oldLesson);
}

RKProgressSummary::RKProgressSummary(const LMLesson& lesson, R0CalendarTime from, R0CalendarTime to)
    : m_from(from), m_to(to), m_facade(lesson.GetFacade()), m_lesson(nullptr), m_numSkills(0), m_skillsBuilt(0),
      m_numEntries(0), m_entriesBuilt(0) {
  TallyHeapScope heap(m_facade);
  // Works on a copy and needs no manager, so the user's place is not moved.
  Open(new LMLesson(lesson));
}

void RKProgressSummary::Open(LMLesson* lesson) {
  // Takes ownership; null is allowed and leaves the summary empty.
  m_lesson = lesson;
  if (m_lesson) m_lesson->OpenLog();
}

// Everything the summary made came from the library heap and goes back to it.
RKProgressSummary::~RKProgressSummary() {
  TallyHeapScope heap(m_facade);
  // Statistics and entries go before the lesson, because they point to its skills and its log.
  for (auto it = m_skills.rbegin(); it != m_skills.rend(); ++it) delete it->second;
  m_skills.clear();
  m_entries.clear();
  if (m_lesson) m_lesson->CloseSkillLevels();
  delete m_lesson;
}

// The log is searched once. A flag marks this, since a count of 0 is also a valid result; rounds
// logged after the first call do not appear in this summary.
uint32_t RKProgressSummary::GetNumEntries() {
  if (!m_entriesBuilt) {
    m_entriesBuilt = 1;
    TallyHeapScope heap(m_facade);
    RKRoundLog* log = m_lesson ? m_lesson->GetRoundLog() : nullptr;
    if (log) m_numEntries = log->MakeEntries(m_from, m_to, &m_entries);
  }
  return m_numEntries;
}

RKProgressEntry* RKProgressSummary::GetEntry(uint32_t n) {
  // Entries are numbered from 1. GetNumEntries() also fills the map, so the range check has to
  // come before the lookup. The pointer belongs to the summary and lives as long as it does.
  if (n < 1 || n > GetNumEntries()) return nullptr;
  return &m_entries.at(n);
}

// Weighted by answers, not an average of the rounds: 1 of 1 and 3 of 9 give 4 of 10, so 40, where
// the mean of 100 and 33 would be 66.
uint32_t RKProgressSummary::GetMasteryPercentage() {
  uint32_t successes = 0, attempts = 0;
  for (uint32_t n = 1; n <= GetNumEntries(); ++n) {
    successes += GetEntry(n)->GetSuccesses();
    attempts += GetEntry(n)->GetAttempts();
  }
  return attempts ? successes * 100 / attempts : 0;
}

static bool Completed(RKProgressEntry* entry, int32_t* month, int32_t* day, int32_t* year) {
  if (!entry || !entry->IsCompleted()) return false;
  // GetDate() writes all three parts, while the caller may pass null for some, hence the locals.
  // The caller's values change only for a completed entry, and become 0 if its date cannot be
  // read.
  int32_t m = 0, d = 0, y = 0;
  entry->GetDate(&m, &d, &y);
  if (month) *month = m;
  if (day) *day = d;
  if (year) *year = y;
  return true;
}

bool RKProgressSummary::IsLastEntryCompleted(int32_t* month, int32_t* day, int32_t* year) {
  // With no entries this asks for entry 0, which is null and counts as not completed.
  return Completed(GetEntry(GetNumEntries()), month, day, year);
}

bool RKProgressSummary::IsLastEntryCompleted() { return IsLastEntryCompleted(nullptr, nullptr, nullptr); }

bool RKProgressSummary::IsAnyEntryCompleted(int32_t* month, int32_t* day, int32_t* year) {
  // Entries are tried in ascending order, so the date handed out is that of the lowest-numbered
  // completed entry.
  for (uint32_t n = 1; n <= GetNumEntries(); ++n)
    if (Completed(GetEntry(n), month, day, year)) return true;
  return false;
}

bool RKProgressSummary::IsAnyEntryCompleted() { return IsAnyEntryCompleted(nullptr, nullptr, nullptr); }

uint32_t RKProgressSummary::GetNumSkills() {
  if (!m_skillsBuilt && m_lesson) {
    m_skillsBuilt = 1;
    TallyHeapScope heap(m_facade);
    for (uint32_t i = 0; i < m_lesson->GetNumSkills(); ++i) {
      RKSkillStats* stats = new RKSkillStats(m_lesson->GetSkill(i));
      if (!stats) break;
      // The lesson counts skills from 0, the summary from 1: skill 0 is stored under 1. Sublevels
      // are not read here but when a statistic is first asked for.
      m_skills[++m_numSkills] = stats;
    }
  }
  return m_numSkills;
}

RKSkillStats* RKProgressSummary::GetSkillStats(uint32_t n) {
  // The check must come first: indexing the map with an unknown number would insert a null entry.
  if (n < 1 || n > GetNumSkills()) return nullptr;
  return m_skills[n];
}

uint32_t RKProgressSummary::GetLessonNumber() const { return m_lesson ? m_lesson->GetLessonNumber() : 0; }
uint32_t RKProgressSummary::GetLessonID() const { return m_lesson ? m_lesson->GetLessonID() : 0; }

void RKProgressSummary::GetLessonName(UtString* out) const {
  if (m_lesson)
    *out = m_lesson->GetLessonName();
  else
    out->Assign("", R0_STRING_ANSI);
}

void RKProgressSummary::GetLessonDisplayName(UtString* out) const {
  if (m_lesson)
    *out = m_lesson->GetLessonDisplayName();
  else
    out->Assign("", R0_STRING_ANSI);
}
