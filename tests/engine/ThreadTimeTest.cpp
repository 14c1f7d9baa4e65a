// Threads, thread-local slots and time.
#include "R0Debug.h"
#include "R0Thread.h"
#include "R0Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <windows.h>

namespace {

// Worker threads write this through an interlocked increment while the test thread reads it. The
// test zeroes it before creating the thread, so a 1 can only come from markRan.
volatile LONG s_ran = 0;

unsigned long __stdcall markRan(void*) {
  InterlockedIncrement(&s_ran);
  return 0;
}

// Ends only once the event is signalled. The test passes an event that is never set, so this
// thread cannot finish by itself.
unsigned long __stdcall waitForEvent(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

// The slot number goes to the thread and the value it read comes back. No lock is needed, because
// the test writes both before creating the thread and reads the result after waiting for it.
uint32_t s_slot;
void* s_seen;
unsigned long __stdcall readSlot(void*) {
  s_seen = R0ThreadTlsGetValue(s_slot);
  return 0;
}

std::string s_trace;
void captureTrace(const char* line) { s_trace += line; }

TEST(ThreadTest, ASuspendedThreadRunsOnlyAfterResume) {
  s_ran = 0;
  R0Thread t = R0ThreadCreate(markRan, nullptr, -2, 1);
  ASSERT_NE(t, nullptr);
  // Gives a thread that wrongly started at once the time to count; without the wait a 0 would
  // prove nothing.
  Sleep(100);
  EXPECT_EQ(s_ran, 0);
  // Suspended still counts as running, since the thread has not ended. The -2 given at creation is
  // the value of THREAD_PRIORITY_LOWEST.
  EXPECT_EQ(R0ThreadIsRunning(t), 1);
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(R0ThreadResume(t), 0);
  WaitForSingleObject(t, 5000);
  EXPECT_EQ(s_ran, 1);
  EXPECT_EQ(R0ThreadIsRunning(t), 0);

  s_trace.clear();
  R0DebugSetSink(captureTrace);
  EXPECT_EQ(R0ThreadDelete(t), 0);  // ended: only the handle is closed
  EXPECT_EQ(s_trace, "");
  R0DebugSetSink(nullptr);
}

TEST(ThreadTest, DeletingARunningThreadTerminatesItWithAWarning) {
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  R0Thread t = R0ThreadCreateNormal(waitForEvent, never);
  ASSERT_NE(t, nullptr);
  Sleep(20);
  // The deletion closes t, so a second handle to the same thread is needed to wait for its end and
  // read its exit code afterwards.
  HANDLE observer;
  DuplicateHandle(GetCurrentProcess(), t, GetCurrentProcess(), &observer, 0, FALSE, DUPLICATE_SAME_ACCESS);

  s_trace.clear();
  R0DebugSetSink(captureTrace);
  EXPECT_EQ(R0ThreadDelete(t), 0);
  R0DebugSetSink(nullptr);
  EXPECT_EQ(s_trace, "WARNING: R0ThreadDelete forcing thread termination!!\n");
  EXPECT_EQ(WaitForSingleObject(observer, 5000), WAIT_OBJECT_0);
  // Starts at a value other than the expected 0, so a failed read of the exit code cannot pass.
  DWORD code = 99;
  GetExitCodeThread(observer, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(R0ThreadIsRunning(nullptr), -1);
  CloseHandle(observer);

  // A handle whose exit code cannot be read gets the warning too (and the
  // deletion closes it).
  s_trace.clear();
  R0DebugSetSink(captureTrace);
  EXPECT_EQ(R0ThreadDelete(never), 0);
  R0DebugSetSink(nullptr);
  EXPECT_EQ(s_trace, "WARNING: R0ThreadDelete forcing thread termination!!\n");
}

TEST(ThreadTest, TlsSlotsArePerThread) {
  uint32_t slot = R0ThreadTlsAlloc();
  ASSERT_NE(slot, 0xFFFFFFFFu);
  int mine = 1;
  EXPECT_EQ(R0ThreadTlsSetValue(slot, &mine), 0);
  s_slot = slot;
  // Starts non-null, so the null expected below shows that readSlot ran and found its own thread's
  // slot empty.
  s_seen = &mine;
  R0Thread t = R0ThreadCreateNormal(readSlot, nullptr);
  WaitForSingleObject(t, 5000);
  R0ThreadDelete(t);
  EXPECT_EQ(s_seen, nullptr);
  EXPECT_EQ(R0ThreadTlsGetValue(slot), &mine);
  EXPECT_EQ(R0ThreadTlsFree(slot), 0);
}

class LocalTimeTest : public ::testing::Test {
protected:
  void setZone(const char* zone) {
    // The C runtime rereads TZ only in _tzset. An empty value removes the variable, which brings
    // back the system's zone.
    _putenv_s("TZ", zone);
    _tzset();
  }
  void TearDown() override {
    _putenv_s("TZ", "");
    _tzset();
  }
};

TEST_F(LocalTimeTest, EpochInUtc) {
  setZone("UTC0");
  R0Time t;
  ASSERT_EQ(R0TimeGetLocalTime(0, &t), &t);
  EXPECT_EQ(t.year, 1970);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hours, 0);
  // 1 January 1970 was a Thursday, so weekdays count from Sunday as 0. The day of the year starts
  // at 0 too, unlike month and day.
  EXPECT_EQ(t.weekday, 4);
  EXPECT_EQ(t.yearDay, 0);
  EXPECT_EQ(R0TimeGetLocalTime(0, nullptr), nullptr);
}

// Every hour of a year in a zone with daylight saving, and each second
// around the two changes, comes back unchanged through local time.
TEST_F(LocalTimeTest, MakeTimeInvertsLocalTimeAcrossDaylightSaving) {
  setZone("");  // the system's zone: ctest runs this program in one with daylight saving
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  ASSERT_NE(zone.DaylightDate.wMonth, 0) << "the time zone has no daylight saving";
  const R0CalendarTime start = 1136073600;  // 2006-01-01 UTC
  int changes = 0;
  R0Time previous;
  R0TimeGetLocalTime(start, &previous);
  for (R0CalendarTime t = start; t < start + 366 * 86400; t += 3600) {
    R0Time local;
    R0TimeGetLocalTime(t, &local);
    ASSERT_EQ(R0TimeMakeTime(&local), t);
    if (local.daylight != previous.daylight) {
      ++changes;
      // The change lies in the hour before t. When clocks go back, one local hour occurs twice and
      // only the daylight field tells the two apart.
      for (R0CalendarTime s = t - 3600 - 5; s <= t + 5; ++s) {
        R0TimeGetLocalTime(s, &local);
        ASSERT_EQ(R0TimeMakeTime(&local), s);
      }
    }
    previous = local;
  }
  EXPECT_EQ(changes, 2);
}

TEST(ClockTest, CountersAdvanceWithRealTime) {
  uint64_t us = R0TimeGetMicroseconds();
  uint32_t ms = R0TimeGetMilliseconds();
  Sleep(50);
  uint64_t usDiff = R0TimeGetMicroseconds() - us;
  uint32_t msDiff = R0TimeGetMilliseconds() - ms;
  EXPECT_GE(usDiff, 45000u);
  EXPECT_LT(usDiff, 2000000u);
  EXPECT_GE(msDiff, 45u);
  EXPECT_LT(msDiff, 2000u);

  uint32_t before = R0TimeGetMilliseconds();
  R0TimeAddPausedTime(10000);
  // Ten paused seconds set the clock back by 10000. Unsigned subtraction wraps, so this holds even
  // when before is below 10000.
  EXPECT_LE(R0TimeGetMilliseconds() - (before - 10000), 100u);
  R0TimeResetPausedTime();
  EXPECT_LE(std::abs(int32_t(R0TimeGetTime()) - int32_t(time(nullptr))), 1);
}

}  // namespace
