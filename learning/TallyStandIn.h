// What the facade calls of the lesson manager, its lessons and the
// generators' symbol table, declared as those parts will offer it. Their
// bodies in TallyStandIn.cpp only answer "not available" until the parts
// themselves exist.
#pragma once
#include "CMActivity.h"
#include "UtStrFixed.h"

#include <cstdint>

// Declares the two classes through which the facade picks a lesson and reports its rounds. A
// LessonManager is asked for product packs, lesson packets and lessons by number, and hands out
// the current LMLesson as a plain pointer. Both are constructed with the facade and hold it as a
// plain pointer, so nothing in these members keeps it alive. The classes named here appear only as
// pointers and references, so forward declarations are enough for them.
class TALLY;
class UtData;
class UtString;

class LMLesson {
public:
  LMLesson(TALLY* facade, UtData* lessonTable, long row, const UtString& packetKey);
  virtual ~LMLesson();
  // Copying is deleted, so a lesson can only be passed on by pointer or reference.
  LMLesson(const LMLesson&) = delete;
  LMLesson& operator=(const LMLesson&) = delete;

  void SetActivityInfo(const CMActivityInfo& info);
  const CMActivityInfo& GetActivityInfo() const;
  void OpenRoundLog(bool start);
  void CloseSkillLevels();
  void BeginRound();
  void SetResultSuccess(const UtString& skillAddress, uint32_t subLevelId);
  void SetResultFailure(const UtString& skillAddress, uint32_t subLevelId);
  void SetResultExposure();
  bool RoundAchievedMastery();
  bool Mastered(bool roundCompleted);
  void LogRound(bool roundCompleted, bool lessonCompleted);
  bool IsComplete(bool anyRound);
  bool Validate();
  bool InterventionNeeded(int32_t percentageLimit, int32_t roundCount);
  uint32_t GetMinQuestionsPerRound() const;
  uint32_t GetLessonNumber() const;

private:
  TALLY* m_facade;
  // Held by value, so CMActivityInfo must be a complete type here; a forward declaration could not
  // replace its header.
  CMActivityInfo m_activityInfo;
};

class LessonManager {
public:
  explicit LessonManager(TALLY* facade);
  virtual ~LessonManager();
  LessonManager(const LessonManager&) = delete;
  LessonManager& operator=(const LessonManager&) = delete;

  int Initialize(uint32_t location, const UtString* subPath, const UtString& name, uint32_t* masteryPercentage,
                 UtString* appName);
  uint32_t GetNumProductPacks();
  bool SetCurrentProductPack(long n);
  uint32_t GetCurrentProductPack();
  uint32_t GetNumLessonPackets();
  // Packets are chosen with a signed number while the getter below answers unsigned, so comparing
  // the two needs care with negative values.
  bool SetCurrentLessonPacket(long n, bool force);
  uint32_t GetCurrentLessonPacket();
  uint32_t GetNumLessons();
  bool SetCurrentLesson(long n);
  uint32_t GetLesson();
  LMLesson* GetCurrentLesson();
  bool NextLesson();
  bool IsLessonComplete(bool anyRound);
  bool IsLessonPacketComplete(long n);
  void GetLessonName(long n, UtString* out);
  void GetLessonDisplayName(long n, UtString* out);
  void GetLessonDisplayNameContent(long n, UtData* out);
  void GetLessonPacketDescription(long n, UtString* out);
  void GetLessonPacketDisplayName(long n, UtString* out);
  void GetLessonPacketDisplayNameContent(long n, UtData* out);
  uint32_t GetLessonPacketType(long n);
  void GetPacketInfo(UtData* out);
  bool RestoreState();
  bool SaveState();

private:
  TALLY* m_facade;
};

