// RKProgressSummary: how far the current user has got in one lesson, read
// from a private copy of that lesson over the user's records: the logged
// rounds as numbered entries, the share of right answers over them, when
// the lesson was completed, and per-skill statistics over the sublevels.
// Being private, a summary never shares a lesson, skill or log with a
// running connection, and outlives any change of the current lesson.
#pragma once
#include "R0Time.h"
#include "RKRoundLog.h"
#include "RKSkillLevel.h"

#include <cstdint>
#include <map>

class LessonManager;
class LMLesson;
class LMSkill;
class TALLY;
class UtString;

class RKSkillStats {
public:
  explicit RKSkillStats(LMSkill* skill);
  virtual ~RKSkillStats();
  RKSkillStats(const RKSkillStats&) = delete;
  RKSkillStats& operator=(const RKSkillStats&) = delete;

  uint32_t GetSuccesses(uint32_t a, uint32_t b);
  uint32_t GetFailures(uint32_t a, uint32_t b);
  uint32_t GetMasteryPercentage(uint32_t a, uint32_t b);
  uint32_t GetValue4(uint32_t n);
  uint32_t GetValue5(uint32_t n);
  // The skill's own texts in the content data; empty when absent.
  void GetSubject(UtString* out);
  void GetTopic(UtString* out);
  void GetSubTopic(UtString* out);
  void GetSkill(UtString* out);
  void GetDescription(UtString* out);
  void GetSubLevelDescription(uint32_t n, UtString* out);

private:
  void GetSkillText(uint32_t keyId, UtString* out);
  const RKSubLevelStats* SubLevels();
  uint16_t Sum(uint32_t a, uint32_t b, int16_t RKSubLevelStats::*value);

  LMSkill* m_skill;
  uint32_t m_numSubLevels;
  RKSubLevelStats* m_subLevels;  // made on first query
};

class RKProgressSummary {
public:
  RKProgressSummary(LessonManager* manager, uint32_t pack, uint32_t packet, uint32_t lesson, R0CalendarTime from,
                    R0CalendarTime to);
  RKProgressSummary(const LMLesson& lesson, R0CalendarTime from, R0CalendarTime to);
  virtual ~RKProgressSummary();
  RKProgressSummary(const RKProgressSummary&) = delete;
  RKProgressSummary& operator=(const RKProgressSummary&) = delete;

  uint32_t GetNumEntries();
  RKProgressEntry* GetEntry(uint32_t n);
  uint32_t GetMasteryPercentage();
  bool IsLastEntryCompleted(int32_t* month, int32_t* day, int32_t* year);
  bool IsLastEntryCompleted();
  bool IsAnyEntryCompleted(int32_t* month, int32_t* day, int32_t* year);
  bool IsAnyEntryCompleted();

  uint32_t GetNumSkills();
  RKSkillStats* GetSkillStats(uint32_t n);

  uint32_t GetLessonNumber() const;
  uint32_t GetLessonID() const;
  void GetLessonName(UtString* out) const;
  void GetLessonDisplayName(UtString* out) const;

private:
  void Open(LMLesson* lesson);

  R0CalendarTime m_from;
  R0CalendarTime m_to;
  TALLY* m_facade;
  LMLesson* m_lesson;  // owned; null when the pack or packet does not exist
  std::map<uint32_t, RKSkillStats*> m_skills;
  uint32_t m_numSkills;
  uint8_t m_skillsBuilt;
  RKEntryMap m_entries;
  uint32_t m_numEntries;
  uint8_t m_entriesBuilt;
};
