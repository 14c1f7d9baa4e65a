// Calendar and performance-counter time.
#include "R0Time.h"

#include <ctime>
#include <windows.h>

// Calendar time goes through the C runtime's 32-bit functions, while the running clock comes from
// the performance counter. Only the millisecond reading has the accumulated paused time
// subtracted; microseconds run on through a pause. The pump adds the length of each pause, which
// makes it vanish from the millisecond clock.
static uint32_t s_pausedMilliseconds = 0;

R0CalendarTime R0TimeGetTime() { return R0CalendarTime(_time32(nullptr)); }

R0Time* R0TimeGetLocalTime(R0CalendarTime time, R0Time* out) {
  if (!out) return nullptr;
  __time32_t t = time;
  const tm* local = _localtime32(&t);
  // A time the runtime rejects, such as a negative one, gives a zeroed record; null comes back
  // only for a null out.
  if (!local) {
    *out = {};
    return out;
  }
  out->seconds = local->tm_sec;
  out->minutes = local->tm_min;
  out->hours = local->tm_hour;
  out->day = local->tm_mday;
  out->month = local->tm_mon + 1;
  out->year = local->tm_year + 1900;
  out->daylight = local->tm_isdst;
  out->weekday = local->tm_wday;
  out->yearDay = local->tm_yday;
  return out;
}

// Weekday and yearDay are ignored. The runtime normalises only the local copy, so the caller's
// record stays unchanged, and a time it cannot represent gives -1.
R0CalendarTime R0TimeMakeTime(const R0Time* local) {
  tm t = {};
  t.tm_sec = local->seconds;
  t.tm_min = local->minutes;
  t.tm_hour = local->hours;
  t.tm_mday = local->day;
  t.tm_mon = local->month - 1;
  t.tm_year = local->year - 1900;
  t.tm_isdst = local->daylight;
  return R0CalendarTime(_mktime32(&t));
}

static int64_t counterFrequency() {
  static int64_t frequency = 0;
  if (!frequency) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // The 1 keeps the divisions in counterTo from dividing by zero.
    frequency = f.QuadPart ? f.QuadPart : 1;
  }
  return frequency;
}

// Whole seconds and the remainder apart, so that the product cannot overflow.
static uint64_t counterTo(uint64_t unitsPerSecond) {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  uint64_t count = uint64_t(c.QuadPart), f = uint64_t(counterFrequency());
  // At 10,000,000 counts a second, 25,000,000 counts in milliseconds are 2 * 1000 plus 5,000,000 *
  // 1000 / 10,000,000, so 2500.
  return count / f * unitsPerSecond + count % f * unitsPerSecond / f;
}

uint64_t R0TimeGetMicroseconds() { return counterTo(1000000); }
// Wraps after about 49.7 days; unsigned differences between two readings stay right across the
// wrap.
uint32_t R0TimeGetMilliseconds() { return uint32_t(counterTo(1000)) - s_pausedMilliseconds; }
void     R0TimeAddPausedTime(uint32_t milliseconds) { s_pausedMilliseconds += milliseconds; }
void     R0TimeResetPausedTime() { s_pausedMilliseconds = 0; }
