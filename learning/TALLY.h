// TALLY: the learning library's facade. Stands in until the facade itself
// is built: it holds only the state that the lessons, skills and logs read
// of it (its parts, names, mastery percentage, record date and options).
#pragma once
#include "R0Time.h"
#include "UtStrFixed.h"

#include <cstdint>

class BFUser;
class ContentManager;
class LessonManager;

class TALLY {
public:
  TALLY();
  virtual ~TALLY() {}
  TALLY(const TALLY&) = delete;
  TALLY& operator=(const TALLY&) = delete;

  ContentManager* GetContentManager() const { return m_contentManager; }
  void SetContentManager(ContentManager* manager) { m_contentManager = manager; }
  LessonManager* GetLessonManager() const { return m_lessonManager; }
  void SetLessonManager(LessonManager* manager) { m_lessonManager = manager; }
  BFUser* GetCurrentUser() const { return m_currentUser; }
  void SetCurrentUser(BFUser* user) { m_currentUser = user; }

  const UtString& GetAppName() const { return m_appName; }
  void SetAppName(const UtString& name) { m_appName = name; }
  const UtString& GetCurriculumName() const { return m_curriculumName; }
  void SetCurriculumName(const UtString& name) { m_curriculumName = name; }

  uint32_t GetMasteryPercentage() const { return m_masteryPercentage; }
  void SetMasteryPercentage(uint32_t percentage) { m_masteryPercentage = percentage; }
  bool GetMasteryHistory() const { return m_masteryHistory != 0; }

  // The record date (0 = none) as a calendar time; 1 January 2000, the
  // date a cleared record date reads as, clears it.
  int SetRecordDate(int month, int day, int year);
  void GetRecordDate(int* month, int* day, int* year) const;
  R0CalendarTime GetRecordTime() const { return m_recordDate; }

private:
  ContentManager* m_contentManager;
  LessonManager* m_lessonManager;
  BFUser* m_currentUser;
  UtStrFixed<256> m_appName;
  UtStrFixed<256> m_curriculumName;
  uint32_t m_masteryPercentage;
  uint8_t m_masteryHistory;
  R0CalendarTime m_recordDate;
};
