// RKSkillLevel: one user's record of one level of a skill: per sublevel
// the answered items that had been handed out (ItemCount) and, per day,
// the sublevel ids of every right answer, wrong answer and counted
// attempt. It decides which sublevels the user has mastered and moves the
// user's current sublevel up past them.
#pragma once
#include "R0Time.h"

#include <cstdint>

class BFUser;
class LMSkill;
class UtData;
class UtDict;
class UtString;

struct RKSubLevelStats {
  int16_t successes;
  int16_t failures;
  int16_t percentage;
  int16_t attempts;
  int16_t minQuestions;
};

class RKSkillLevel {
public:
  RKSkillLevel(BFUser* user, LMSkill* skill, const UtString& curriculumName, const UtString& appName,
               int32_t level, uint32_t masteryPercentage, R0CalendarTime lookBackDate);
  virtual ~RKSkillLevel() {}
  RKSkillLevel(const RKSkillLevel&) = delete;
  RKSkillLevel& operator=(const RKSkillLevel&) = delete;

  bool HasData() { return Performance() != nullptr; }
  int32_t GetCurrentSubLevel() const { return m_current; }

  long SubLevelIndex(int32_t subLevel);
  long SubLevelFromId(uint32_t subLevelId);
  long SubLevelToId(int32_t subLevel);
  long GetSubLevelValue(int32_t subLevel, uint32_t arrayKey);
  bool SetSubLevelU32Value(int32_t subLevel, uint32_t arrayKey, uint32_t value);
  void AppendToday(uint32_t arrayKey, uint32_t value);

  void RecordSuccess(uint32_t subLevelId);
  void RecordFailure(uint32_t subLevelId);
  void RecordAttempt(uint32_t subLevelId);

  void GetStats(int32_t subLevel, RKSubLevelStats* out, bool forced);
  bool IsSubLevelMastered(int32_t subLevel, bool force, RKSubLevelStats* out);
  bool AllMastered(int32_t from, int32_t to, bool force);
  int32_t AdvanceCurrent(bool force);

private:
  UtData* Performance();  // the row's day rows, looked up at each use; null without data
  UtData* Store();

  int32_t m_current;
  int32_t m_end;
  UtDict* m_record;  // the user's skill record (a table, one row per level)
  long m_row;
  BFUser* m_user;
  uint32_t m_masteryPercentage;
  R0CalendarTime m_lookBackDate;
};
