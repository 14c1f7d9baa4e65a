// Calendar time (32-bit seconds since 1970), broken-down local time, and the
// performance-counter clock the engine's frame clock reads.
#pragma once
#include <cstdint>

typedef int32_t R0CalendarTime;

struct R0Time {
  int32_t seconds;
  int32_t minutes;
  int32_t hours;
  int32_t day;        // of the month, 1-31
  int32_t month;      // 1-12
  int32_t year;       // full year
  int32_t daylight;   // daylight-saving flag
  int32_t weekday;    // 0 Sunday
  int32_t yearDay;    // 0 based
};
static_assert(sizeof(R0Time) == 36);

R0CalendarTime R0TimeGetTime();
R0Time*        R0TimeGetLocalTime(R0CalendarTime time, R0Time* out);
R0CalendarTime R0TimeMakeTime(const R0Time* local);

uint64_t R0TimeGetMicroseconds();
uint32_t R0TimeGetMilliseconds();     // performance counter less paused time
void     R0TimeAddPausedTime(uint32_t milliseconds);
void     R0TimeResetPausedTime();
