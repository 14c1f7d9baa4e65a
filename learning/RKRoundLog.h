// RKRoundLog: the rounds of the running lesson. It counts the answers of
// the current round and, when the round ends, appends the round's Stats
// and Results words to the lesson's "Performance" record in the user's
// curriculum records, one day row per calendar day: the day on which the
// user's record was opened, so that a round played past midnight stays on
// the day it began. Also the per-lesson summary line of the lesson log in
// the user's product data.
#pragma once
#include "R0Time.h"
#include "UtStrFixed.h"

#include <cstdint>
#include <map>

class BFUser;
class BFProductIterator;
class LMLesson;
class UtData;
class UtDict;
class RKRoundLog;

// Round Results bits.
enum : uint32_t {
  RK_RESULT_PERCENT = 0xFF,
  RK_RESULT_LESSON_COMPLETED = 0x100,
  RK_RESULT_EXPOSED = 0x200,
  RK_RESULT_PASSED = 0x400,
  RK_RESULT_ROUND_COMPLETED = 0x800,
  RK_RESULT_ATTEMPTS_SHIFT = 12,
};

// One logged round: a day row and an element of its arrays, read through
// the log that made it.
class RKProgressEntry {
public:
  RKProgressEntry(RKRoundLog* log, long dayRow, uint32_t element) : m_log(log), m_dayRow(dayRow), m_element(element) {}
  virtual ~RKProgressEntry() {}
  RKRoundLog* GetLog() const { return m_log; }
  long GetDayRow() const { return m_dayRow; }
  uint32_t GetElement() const { return m_element; }

  // Each value is 0 (false) when the entry's value is missing.
  uint32_t GetSuccesses() const;
  uint32_t GetFailures() const;
  uint32_t GetAttempts() const;
  uint32_t GetRoundPercent() const;
  bool GetRoundCompleted() const;
  uint32_t GetLevelEventCount() const;
  bool IsMastered() const;
  bool IsCompleted() const;
  bool GetDate(int32_t* month, int32_t* day, int32_t* year) const;
  void GetSkillAddress(UtString* out) const;

private:
  RKRoundLog* m_log;
  long m_dayRow;
  uint32_t m_element;
};

typedef std::map<uint32_t, RKProgressEntry> RKEntryMap;

// Where "now" comes from for what the records stamp with the current day;
// tests put a clock of their own here (null: the system's).
typedef R0CalendarTime (*RKClock)();
void RKSetClock(RKClock clock);
R0CalendarTime RKNow();

class RKRoundLog {
public:
  RKRoundLog(BFUser* user, LMLesson* lesson, const UtString& appName, uint32_t masteryPercentage,
             R0CalendarTime lookBackDate);
  virtual ~RKRoundLog() {}
  RKRoundLog(const RKRoundLog&) = delete;
  RKRoundLog& operator=(const RKRoundLog&) = delete;

  bool HasRecord() { return Performance() != nullptr; }
  LMLesson* GetLesson() const { return m_lesson; }

  void BeginRound();
  void CountSuccess(bool counted);
  void CountFailure(bool counted);
  void MarkExposed() { m_exposed = 1; }
  bool IsExposed() const { return m_exposed != 0; }
  bool RoundPassed() const;
  uint32_t GetResults() const { return m_results; }

  // Writes the round once; ending the same round again writes nothing.
  void LogRound(bool roundCompleted, bool lessonCompleted);

  uint32_t MakeEntries(R0CalendarTime from, R0CalendarTime to, RKEntryMap* out);

  uint32_t GetEntrySuccesses(long dayRow, uint32_t element);
  uint32_t GetEntryFailures(long dayRow, uint32_t element);
  uint32_t GetEntryAttempts(long dayRow, uint32_t element);
  uint32_t GetEntryPercent(long dayRow, uint32_t element);
  bool GetEntryRoundCompleted(long dayRow, uint32_t element);
  uint32_t GetEntryCountedAttempts(long dayRow, uint32_t element);
  bool GetEntryExposed(long dayRow, uint32_t element);
  bool GetEntryPassed(long dayRow, uint32_t element);
  bool GetEntryLessonCompleted(long dayRow, uint32_t element);
  bool GetDayDate(long dayRow, int32_t* month, int32_t* day, int32_t* year);

  bool IsLatestComplete();
  bool IsAnyComplete();

private:
  UtData* Performance();  // looked up at each use: the table it lies in may move
  bool ElementAt(uint32_t keyId, long dayRow, uint32_t element, unsigned long* out);
  long OpenDayRow();

  BFUser* m_user;
  LMLesson* m_lesson;
  UtStrFixed<256> m_appName;
  uint32_t m_results;
  uint32_t m_successes;
  uint32_t m_failures;
  uint8_t m_exposed;
  uint8_t m_logged;  // the round was written; the next BeginRound starts another
  uint32_t m_countedAttempts;
  uint32_t m_masteryPercentage;
  R0CalendarTime m_lookBackDate;
};

// The lesson log: one summary row per lesson in the user's product data at
// "LessonLog:<pack>:<packet>", row lesson number - 1.
bool WriteLessonLogEntry(const UtString& appName, uint32_t pack, uint32_t packet, uint32_t lesson,
                         uint32_t lessonId, uint32_t complete, uint32_t cumulativePct, BFUser* user);
bool RemoveLessonLog(const UtString& appName, BFUser* user);

class LessonLogIterator {
public:
  LessonLogIterator(BFUser* user, const UtString& appName);
  virtual ~LessonLogIterator();
  LessonLogIterator(const LessonLogIterator&) = delete;
  LessonLogIterator& operator=(const LessonLogIterator&) = delete;

  void First();
  void Next();
  bool AtEnd() const { return m_row < 0; }
  bool IsComplete();
  uint32_t GetCumulativePct();
  uint32_t GetLessonID();
  bool GetLastDate(int32_t* month, int32_t* day, int32_t* year);

private:
  bool Settle(long fromRow);  // from fromRow of the current packet on, then the later packets
  bool Value(uint32_t keyId, unsigned long* out);
  void OpenPackets();

  BFUser* m_user;
  UtStrFixed<256> m_appName;
  BFProductIterator* m_packs;
  BFProductIterator* m_packets;
  long m_row;
  UtStrFixed<256> m_path;
};

LessonLogIterator* CreateLessonLogIterator(const UtString& appName, BFUser* user);
