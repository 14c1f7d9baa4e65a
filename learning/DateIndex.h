// DateIndex: the day rows of a record table. The lesson log and the skill
// records keep one row per calendar day, each with a packed `Date`; the
// index finds a day's row, appends a new day, and finds the nearest
// recorded day on or after, or on or before, a time. Also the facade's
// record dates, whole days as calendar times.
#pragma once
#include "R0Time.h"

#include <cstdint>

class UtData;

// A day as rows store it: (month << 8 | day) << 16 | full year.
constexpr uint32_t DatePack(int32_t month, int32_t day, int32_t year) {
  return (uint32_t(month & 0xFF) << 8 | uint32_t(day & 0xFF)) << 16 | uint32_t(year & 0xFFFF);
}

class DateIndex {
public:
  explicit DateIndex(UtData* table) : m_table(table) {}  // the root's rows; not owned

  long GetLastRow();
  bool GetDate(long row, R0Time* out);
  void SetDate(const R0Time* day, long row);
  long FindDate(R0CalendarTime time);
  long FindOrAppendDate(R0CalendarTime time);
  long FindDateOnOrAfter(R0CalendarTime time);
  long FindDateOnOrBefore(R0CalendarTime time);

private:
  uint32_t PackedDate(long row);  // 0 when the row has none
  long WalkDays(R0CalendarTime time, int32_t step, uint32_t limit);

  UtData* m_table;
};

// 00:00 local time of the day (daylight flag 0); 1 January 2000 is the
// cleared date, 0. Split gives the local day of a time, and 1, 1, 2000 for 0.
R0CalendarTime MakeRecordDate(int32_t month, int32_t day, int32_t year);
void SplitRecordDate(R0CalendarTime time, int32_t* month, int32_t* day, int32_t* year);
