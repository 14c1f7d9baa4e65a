// Day rows of record tables. Rows come from users' files, so a stored date
// may name no real day: the day-by-day walks stop once they pass the day
// they walk towards instead of trusting it to be reached.
#include "DateIndex.h"

#include "CMRecordField.h"
#include "TallyAtoms.h"
#include "UtData.h"

static uint32_t PackedDay(R0CalendarTime time) {
  R0Time local;
  R0TimeGetLocalTime(time, &local);
  return DatePack(local.month, local.day, local.year);
}

// Packed dates in calendar order: year, then month and day.
static uint32_t DayOrder(uint32_t packed) { return (packed & 0xFFFF) << 16 | packed >> 16; }

uint32_t DateIndex::PackedDate(long row) {
  if (row < 0 || uint32_t(row) >= m_table->GetRowCount(nullptr)) return 0;
  unsigned long date;
  return CMGetU32Field(m_table, nullptr, ATOM_Date, row, &date) ? uint32_t(date) : 0;
}

long DateIndex::GetLastRow() { return long(m_table->GetRowCount(nullptr)) - 1; }

bool DateIndex::GetDate(long row, R0Time* out) {
  uint32_t packed = PackedDate(row);
  if (!packed) return false;
  *out = {};
  out->month = int32_t(packed >> 24);
  out->day = int32_t(packed >> 16 & 0xFF);
  out->year = int32_t(packed & 0xFFFF);
  return true;
}

void DateIndex::SetDate(const R0Time* day, long row) {
  m_table->SetValue(nullptr, ATOM_Date, UtVariant((unsigned long)DatePack(day->month, day->day, day->year)), row);
}

long DateIndex::FindDate(R0CalendarTime time) {
  uint32_t day = PackedDay(time);
  for (long row = GetLastRow(); row >= 0; --row)
    if (PackedDate(row) == day) return row;
  return -1;
}

long DateIndex::FindOrAppendDate(R0CalendarTime time) {
  long row = FindDate(time);
  if (row >= 0) return row;
  row = GetLastRow() + 1;
  R0Time local;
  SetDate(R0TimeGetLocalTime(time, &local), row);
  return row;
}

// Moves the time a calendar day at a time until its day has a row; -1 once
// it has passed the limit day. Each step lands at noon of the next or the
// previous local day, with the daylight flag left to make-time: adding 24
// hours under the old flag lands two days away when the clocks change in
// between.
long DateIndex::WalkDays(R0CalendarTime time, int32_t step, uint32_t limit) {
  for (;;) {
    R0Time local;
    R0TimeGetLocalTime(time, &local);
    local.day += step;
    local.hours = 12;
    local.minutes = local.seconds = 0;
    local.daylight = -1;
    R0CalendarTime moved = R0TimeMakeTime(&local);
    if (moved == -1 || (step > 0 ? moved <= time : moved >= time)) return -1;
    time = moved;
    uint32_t day = DayOrder(PackedDay(time));
    if (step > 0 ? day > limit : day < limit) return -1;
    long row = FindDate(time);
    if (row >= 0) return row;
  }
}

long DateIndex::FindDateOnOrAfter(R0CalendarTime time) {
  long row = FindDate(time);
  if (row >= 0) return row;
  long last = GetLastRow();
  if (last < 0) return -1;
  uint32_t lastDay = PackedDate(last);
  if (!lastDay) return last;
  if (DayOrder(PackedDay(time)) >= DayOrder(lastDay)) return -1;
  return WalkDays(time, 1, DayOrder(lastDay));
}

long DateIndex::FindDateOnOrBefore(R0CalendarTime time) {
  long row = FindDate(time);
  if (row >= 0) return row;
  if (GetLastRow() < 0) return -1;
  uint32_t firstDay = PackedDate(0);
  if (!firstDay) return 0;
  if (DayOrder(firstDay) >= DayOrder(PackedDay(time))) return -1;
  return WalkDays(time, -1, DayOrder(firstDay));
}

R0CalendarTime MakeRecordDate(int32_t month, int32_t day, int32_t year) {
  // 1, 1, 2000 is what the cleared date reads as, so it clears; every other
  // day of that year is a day like any other.
  if (year == 2000 && month == 1 && day == 1) return 0;
  R0Time local = {};
  local.day = day;
  local.month = month;
  local.year = year;
  return R0TimeMakeTime(&local);
}

void SplitRecordDate(R0CalendarTime time, int32_t* month, int32_t* day, int32_t* year) {
  if (time == 0) {
    *month = 1, *day = 1, *year = 2000;
    return;
  }
  R0Time local;
  R0TimeGetLocalTime(time, &local);
  *month = local.month, *day = local.day, *year = local.year;
}
