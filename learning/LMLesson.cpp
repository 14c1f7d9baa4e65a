// Lessons: their rows, their skills, and what a round does to the records.
#include "LMLesson.h"

#include "BFUser.h"
#include "CMRecordField.h"
#include "LMSkill.h"
#include "R0Debug.h"
#include "RKRoundLog.h"
#include "RKSkillLevel.h"
#include "TallyFacade.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Plays one lesson and judges its rounds. The constructor copies a table row into fields and makes
// a skill object per row of the nested skill table; OpenRoundLog then creates the round log and
// opens the skills' level records. An answer goes through SetResult to its skill first, which says
// whether it counts, and then to the round log. Mastered, Validate and InterventionNeeded draw on
// those two kinds of records, with temporary ones where none are open. CloseSkillLevels ends the
// connection but keeps the round log.
LMLesson::LMLesson(TALLY* facade, UtData* lessonTable, long row, const UtString& packetKey)
    : m_lessonType(0), m_skipIfMastered(0), m_lessonNumber(0), m_lessonId(0), m_defaultActivityId(0),
      m_masteredSubLevelFrequency(0), m_minQuestionsPerRound(0), m_packetKey(packetKey), m_roundLog(nullptr),
      m_facade(facade), m_lastPassedKnown(0), m_lastPassed(0), m_connected(0) {
  if (UtString* type = lessonTable->GetStringRef(nullptr, ATOM_LessonType, row)) m_lessonType = UtString(*type).GetHash();
  m_skipIfMastered = CMU32FieldOrZero(lessonTable, nullptr, ATOM_SkipIfMastered, row) != 0;
  m_lessonNumber = uint32_t(CMU32FieldOrZero(lessonTable, nullptr, ATOM_LessonNumber, row));
  m_lessonId = uint32_t(CMU32FieldOrZero(lessonTable, nullptr, ATOM_lsLessonID, row));
  m_defaultActivityId = uint32_t(CMU32FieldOrZero(lessonTable, nullptr, ATOM_DefaultActivityID, row));
  m_masteredSubLevelFrequency = uint32_t(CMU32FieldOrZero(lessonTable, nullptr, ATOM_MasteredSubLevelFrequency, row));
  m_minQuestionsPerRound = uint32_t(CMU32FieldOrZero(lessonTable, nullptr, ATOM_MinQuestionsPerRound, row));
  if (UtString* name = lessonTable->GetStringRef(nullptr, ATOM_LessonName, row))
    m_lessonName = *name;
  else
    R0DebugPrintf("*TALLY: Lesson Number %d is missing Lesson Name\n", int(m_lessonNumber));
  if (UtString* name = lessonTable->GetStringRef(nullptr, ATOM_LessonDisplayName, row)) m_lessonDisplayName = *name;
  // Without this nested table the lesson has no skills: a practice lesson is then not mastered,
  // and answers reach the round log uncounted.
  if (UtData* skills = lessonTable->GetDataRef(nullptr, ATOM_tslsSkillInfo, row)) {
    for (uint32_t i = 0; i < skills->GetRowCount(nullptr); ++i) {
      LMSkill* skill = new LMSkill(facade, skills, long(i));
      if (!skill) break;
      m_skills.push_back(skill);
    }
  }
}

// Skills are left out because both destructors would otherwise delete the same objects. FindSkill
// therefore returns null on a copy.
LMLesson::LMLesson(const LMLesson& other)
    : m_lessonType(other.m_lessonType), m_skipIfMastered(other.m_skipIfMastered), m_lessonName(other.m_lessonName),
      m_lessonDisplayName(other.m_lessonDisplayName), m_lessonNumber(other.m_lessonNumber),
      m_lessonId(other.m_lessonId), m_defaultActivityId(other.m_defaultActivityId),
      m_masteredSubLevelFrequency(other.m_masteredSubLevelFrequency),
      m_minQuestionsPerRound(other.m_minQuestionsPerRound), m_packetKey(other.m_packetKey), m_roundLog(nullptr),
      m_facade(other.m_facade), m_lastPassedKnown(0), m_lastPassed(0), m_connected(0) {
  m_activityInfo.CopyFrom(other.m_activityInfo);
}

LMLesson::~LMLesson() {
  CloseSkillLevels();
  delete m_roundLog;
  for (LMSkill* skill : m_skills) delete skill;
}

LMSkill* LMLesson::FindSkill(const UtString& address) const {
  for (LMSkill* skill : m_skills) {
    UtString own, wanted(address);
    skill->GetAddress(&own);
    if (own.Compare(wanted.GetRecord(), 0) == 0) return skill;
  }
  return nullptr;
}

bool LMLesson::OpenRoundLog(bool start) {
  delete m_roundLog;
  m_roundLog = nullptr;
  BFUser* user = m_facade->GetCurrentUser();
  if (!user) return false;
  UtStrFixed<256> appName;
  m_facade->GetAppName(&appName);
  m_roundLog = new RKRoundLog(user, this, appName, m_facade->GetMasteryPercentage(), m_facade->GetRecordTime());
  if (!m_roundLog) return false;
  // Drop the cached answer, since rounds may have been logged after it was worked out. With start
  // false the past rounds are not consulted and the skills advance without force.
  m_lastPassedKnown = 0;
  bool force = start && LastRoundPassed();
  for (LMSkill* skill : m_skills) skill->StartLevel(force);
  m_connected = 1;
  return true;
}

// The round log stays, so IsComplete and RoundAchievedMastery can still be asked afterwards. The
// skills lose their counts of unanswered items with their records.
void LMLesson::CloseSkillLevels() {
  for (LMSkill* skill : m_skills) skill->EndLevel();
  m_connected = 0;
}

void LMLesson::BeginRound() {
  if (m_roundLog) m_roundLog->BeginRound();
}

void LMLesson::SetResult(const UtString& skillAddress, uint32_t subLevelId, bool success) {
  // An answer counts when the skill had an unanswered item handed out for that sublevel.
  // Assessment lessons bypass the skills, so their answers change no skill record and are logged
  // as uncounted.
  bool counted = false;
  if (m_lessonType != ATOM_Assessment) {
    if (LMSkill* skill = FindSkill(skillAddress))
      counted = success ? skill->RecordSuccess(subLevelId) : skill->RecordFailure(subLevelId);
  }
  if (!m_roundLog) return;
  if (success)
    m_roundLog->CountSuccess(counted);
  else
    m_roundLog->CountFailure(counted);
}

void LMLesson::SetResultSuccess(const UtString& skillAddress, uint32_t subLevelId) {
  SetResult(skillAddress, subLevelId, true);
}

void LMLesson::SetResultFailure(const UtString& skillAddress, uint32_t subLevelId) {
  SetResult(skillAddress, subLevelId, false);
}

void LMLesson::SetResultExposure() {
  if (m_roundLog) m_roundLog->MarkExposed();
}

bool LMLesson::RoundAchievedMastery() const { return m_roundLog && m_roundLog->RoundPassed(); }

bool LMLesson::Mastered(bool roundCompleted) {
  switch (m_lessonType) {
    case ATOM_Exposure:
      return m_roundLog && m_roundLog->IsExposed();
    case ATOM_Assessment:
      return roundCompleted;
    case ATOM_Practice_in_Order:
    case ATOM_Practice_Unordered: {
      if (m_skills.empty()) {
        R0DebugPrintf("*TALLY: No skills attached to this lesson!\n");
        return false;
      }
      // The round being judged can change the cached last-round answer, so it is dropped. The
      // first skill alone decides; it is forced when mastery history is on and this completed
      // round passed.
      m_lastPassedKnown = 0;
      bool force = m_facade->GetMasteryHistory() && roundCompleted && RoundAchievedMastery();
      return m_skills[0]->IsMastered(force);
    }
    case ATOM_Review:
      return roundCompleted && m_roundLog && m_roundLog->RoundPassed();
    default:
      R0DebugPrintf("*TALLY: LMLesson::Mastered() - unsupported lesson type\n");
      return false;
  }
}

void LMLesson::LogRound(bool roundCompleted, bool lessonCompleted) {
  if (m_roundLog) m_roundLog->LogRound(roundCompleted, lessonCompleted);
}

bool LMLesson::IsComplete(bool anyRound) {
  if (!m_roundLog) return false;
  return anyRound ? m_roundLog->IsAnyComplete() : m_roundLog->IsLatestComplete();
}

// Whether the last logged round of this lesson reached the mastery
// percentage; read from a log of this lesson over the current user's
// records, as a summary of the lesson would give it.
bool LMLesson::LastRoundPassed() {
  // The answer is kept until OpenRoundLog or a practice lesson's Mastered clears it. Without a
  // user, or with mastery history off, false is what gets kept.
  if (m_lastPassedKnown) return m_lastPassed != 0;
  bool passed = false;
  BFUser* user = m_facade->GetCurrentUser();
  if (m_facade->GetMasteryHistory() && user) {
    UtStrFixed<256> appName;
    m_facade->GetAppName(&appName);
    RKRoundLog log(user, this, appName, m_facade->GetMasteryPercentage(), 0);
    RKEntryMap entries;
    uint32_t count = log.MakeEntries(0, 0, &entries);
    if (count) {
      const RKProgressEntry& last = entries.at(count);
      passed = log.GetEntryPassed(last.GetDayRow(), last.GetElement());
    }
  }
  m_lastPassed = passed;
  m_lastPassedKnown = 1;
  return passed;
}

// Returns false in one case: a practice-in-order lesson marked for skipping whose single skill is
// already mastered. With several skills the type itself changes, so Mastered and
// InterventionNeeded follow the review rules from then on.
bool LMLesson::Validate() {
  if (m_lessonType != ATOM_Practice_in_Order || !m_skipIfMastered) return true;
  if (m_skills.size() > 1) {
    R0DebugPrintf("*TALLY: LMLesson::Validate() - change lesson to Review Mode because it has more than one skill");
    m_lessonType = ATOM_Review;
    return true;
  }
  if (m_skills.empty()) return true;
  return !m_skills[0]->IsMastered(LastRoundPassed());
}

// The logged rounds, oldest first: completed mark, percentage, counted
// attempts.
namespace {
struct Round {
  bool completed;
  uint32_t percent;
  uint32_t attempts;
};
}  // namespace

static std::vector<Round> RoundsOf(RKRoundLog* log, R0CalendarTime from) {
  std::vector<Round> rounds;
  RKEntryMap entries;
  uint32_t count = log->MakeEntries(from, 0, &entries);
  for (uint32_t n = 1; n <= count; ++n) {
    const RKProgressEntry& entry = entries.at(n);
    rounds.push_back({log->GetEntryRoundCompleted(entry.GetDayRow(), entry.GetElement()),
                      log->GetEntryPercent(entry.GetDayRow(), entry.GetElement()),
                      log->GetEntryCountedAttempts(entry.GetDayRow(), entry.GetElement())});
  }
  return rounds;
}

// The limit itself fails: with limit 50 a completed round at 50 percent is failing, one at 51 is
// not. Unfinished rounds do not qualify.
static bool Failing(const Round& round, int32_t limit) { return round.completed && int32_t(round.percent) <= limit; }

static std::vector<Round> LoggedRounds(LMLesson* lesson, TALLY* facade) {
  // An open log is read from time 0, a temporary one from the facade's record time. Without a user
  // the list is empty and both tests below answer false.
  if (lesson->GetRoundLog()) return RoundsOf(lesson->GetRoundLog(), 0);
  BFUser* user = facade->GetCurrentUser();
  if (!user) return {};
  UtStrFixed<256> appName;
  facade->GetAppName(&appName);
  RKRoundLog log(user, lesson, appName, facade->GetMasteryPercentage(), facade->GetRecordTime());
  return RoundsOf(&log, facade->GetRecordTime());
}

// Tells whether failing rounds have piled up on a range of sublevels. It takes the rounds' counted
// attempts off the total, newest first, so that attempts shows how much practice came before a
// round, and compares that with the required minimum.
bool LMLesson::RangeTest(int32_t from, int32_t to, int32_t limit, int32_t count) {
  int32_t attempts = 0, minimum = 0;
  for (int32_t s = from; s <= to; ++s) {
    RKSubLevelStats stats;
    if (!m_skills[0]->GetSubLevelStats(s, &stats)) continue;
    attempts += stats.attempts;
    minimum += stats.minQuestions;
    if (stats.attempts < stats.minQuestions) return false;
  }
  std::vector<Round> rounds = LoggedRounds(this, m_facade);
  long r = long(rounds.size());
  if (r <= count || !Failing(rounds[r - 1], limit)) return false;
  long i = r;
  // Step back over the newest count completed rounds. Unfinished rounds on the way lose their
  // attempts too but are not counted; afterwards i is the number of older rounds left.
  for (int32_t seen = 0; i >= 1 && seen < count; --i) {
    attempts -= int32_t(rounds[i - 1].attempts);
    if (rounds[i - 1].completed) ++seen;
  }
  if (attempts < minimum) return false;
  if (i < 1) return true;
  int32_t failing = 0;
  // Count older failing rounds while the attempts before them still reach the minimum. Take count
  // 2, minimum 10 and five completed failing rounds of 10 attempts: attempts drops from 50 to 30
  // above, then to 20 and 10 here, so failing is 2; the oldest round brings it to 0 and ends the
  // loop. 2 % 2 is 0, hence true. Four such rounds give failing 1 and false.
  for (; i >= 1; --i) {
    attempts -= int32_t(rounds[i - 1].attempts);
    if (!Failing(rounds[i - 1], limit)) continue;
    if (attempts < minimum) break;
    ++failing;
  }
  return failing % count == 0;
}

bool LMLesson::ReviewTest(int32_t limit, int32_t count) {
  std::vector<Round> rounds = LoggedRounds(this, m_facade);
  long r = long(rounds.size());
  if (r <= count || !Failing(rounds[r - 1], limit)) return false;
  long i = r;
  for (int32_t seen = 0; i >= 1 && seen < count + 1; --i)
    if (rounds[i - 1].completed) ++seen;
  if (i < 1) return true;
  int32_t failing = 0;
  // The oldest round is not counted. Six completed failing rounds with count 2: three are stepped
  // over, i is 3, rounds 3 and 2 make failing 2, hence true. Five such rounds give 1 and false.
  for (; i >= 2; --i)
    if (Failing(rounds[i - 1], limit)) ++failing;
  return failing % count == 0;
}

bool LMLesson::InterventionNeeded(int32_t limit, int32_t count) {
  // Both tests take a remainder by count, so 0 has to stop here.
  if (count < 1) return false;
  if (m_lessonType == ATOM_Review) return ReviewTest(limit, count);
  if (m_skills.empty()) return false;
  if (m_lessonType == ATOM_Practice_in_Order) {
    // StartLevel and IsMastered set the current sublevel; before either has done so it is -1.
    int32_t current = m_skills[0]->GetCurrentSubLevel();
    return RangeTest(current, current, limit, count);
  }
  if (m_lessonType == ATOM_Practice_Unordered)
    return RangeTest(m_skills[0]->GetStartSubLevel(), m_skills[0]->GetEndSubLevel(), limit, count);
  return false;
}
