// LMLesson: one lesson of a lesson packet: its type, settings and skills,
// the activity that plays it, and the bookkeeping of the running round.
// Connected (between OpenRoundLog and CloseSkillLevels) it holds a round
// log and its skills' level records; its packet does not replace it then.
#pragma once
#include "CMActivity.h"
#include "UtStrFixed.h"

#include <cstdint>
#include <vector>

class LMSkill;
class RKRoundLog;
class TALLY;
class UtData;

class LMLesson {
public:
  LMLesson(TALLY* facade, UtData* lessonTable, long row, const UtString& packetKey);
  // A copy without skills and without a round log.
  explicit LMLesson(const LMLesson& other);
  virtual ~LMLesson();
  LMLesson& operator=(const LMLesson&) = delete;

  uint32_t GetLessonType() const { return m_lessonType; }
  bool GetSkipIfMastered() const { return m_skipIfMastered != 0; }
  const UtString& GetLessonName() const { return m_lessonName; }
  const UtString& GetLessonDisplayName() const { return m_lessonDisplayName; }
  uint32_t GetLessonNumber() const { return m_lessonNumber; }
  uint32_t GetLessonID() const { return m_lessonId; }
  uint32_t GetDefaultActivityID() const { return m_defaultActivityId; }
  uint32_t GetMasteredSubLevelFrequency() const { return m_masteredSubLevelFrequency; }
  uint32_t GetMinQuestionsPerRound() const { return m_minQuestionsPerRound; }
  const UtString& GetPacketKey() const { return m_packetKey; }
  const CMActivityInfo& GetActivityInfo() const { return m_activityInfo; }
  RKRoundLog* GetRoundLog() const { return m_roundLog; }
  bool IsConnected() const { return m_connected != 0; }

  uint32_t GetNumSkills() const { return uint32_t(m_skills.size()); }
  LMSkill* GetSkill(uint32_t index) const { return index < m_skills.size() ? m_skills[index] : nullptr; }
  LMSkill* FindSkill(const UtString& address) const;

  void SetActivityInfo(const CMActivityInfo& info) { m_activityInfo.CopyFrom(info); }
  bool OpenRoundLog(bool start);
  void CloseSkillLevels();
  void BeginRound();
  void SetResultSuccess(const UtString& skillAddress, uint32_t subLevelId);
  void SetResultFailure(const UtString& skillAddress, uint32_t subLevelId);
  void SetResultExposure();
  bool RoundAchievedMastery() const;
  bool Mastered(bool roundCompleted);
  void LogRound(bool roundCompleted, bool lessonCompleted);
  bool IsComplete(bool anyRound);
  bool LastRoundPassed();
  bool Validate();
  bool InterventionNeeded(int32_t limit, int32_t count);

private:
  void SetResult(const UtString& skillAddress, uint32_t subLevelId, bool success);
  bool RangeTest(int32_t from, int32_t to, int32_t limit, int32_t count);
  bool ReviewTest(int32_t limit, int32_t count);

  uint32_t m_lessonType;
  uint8_t m_skipIfMastered;
  UtStrFixed<256> m_lessonName;
  UtStrFixed<256> m_lessonDisplayName;
  uint32_t m_lessonNumber;
  uint32_t m_lessonId;
  uint32_t m_defaultActivityId;
  uint32_t m_masteredSubLevelFrequency;
  uint32_t m_minQuestionsPerRound;
  UtStrFixed<256> m_packetKey;
  RKRoundLog* m_roundLog;
  CMActivityInfo m_activityInfo;
  std::vector<LMSkill*> m_skills;  // owned
  TALLY* m_facade;
  uint8_t m_lastPassedKnown;
  uint8_t m_lastPassed;
  uint8_t m_connected;
};
