// The facade's state that the curriculum records read.
#include "TALLY.h"

#include "DateIndex.h"

// The 80 holds until SetMasteryPercentage is called.
TALLY::TALLY()
    : m_contentManager(nullptr), m_lessonManager(nullptr), m_currentUser(nullptr), m_masteryPercentage(80),
      m_masteryHistory(0), m_recordDate(0) {}

int TALLY::SetRecordDate(int month, int day, int year) {
  m_recordDate = MakeRecordDate(month, day, year);
  return m_recordDate;
}

void TALLY::GetRecordDate(int* month, int* day, int* year) const {
  int32_t m, d, y;
  // The date is split into locals first, so that a caller may pass null for a part it does not
  // need.
  SplitRecordDate(m_recordDate, &m, &d, &y);
  if (month) *month = m;
  if (day) *day = d;
  if (year) *year = y;
}
