// The event manager's clock, frame statistics, device list and level-change
// request. The clock is read once a frame; every getter answers the values
// fixed at the start of the running frame.
#include "EvEventManager.h"

#include "EvEventInternal.h"
#include "R0InputDevice.h"
#include "R0Time.h"
#include "R0Window.h"
#include "RsResourceManager.h"


// UpdateClock multiplies by 0.1f as the reciprocal of this count, so the two must change together.
static const uint32_t FRAMES_PER_RATE = 10;

static struct {
  uint32_t current, previous;  // milliseconds, wrapping at 2^32
  float seconds, previousSeconds, frameLength;
} s_clock;

// The counter starts at 1 and is tested after its increment, so the first rate comes at the tenth
// update; until then the frame rate reads 0.
static struct {
  int32_t objectsLastFrame;
  float accumulated;  // seconds since the last rate update
  float frameRate;
  uint32_t averageCounter;
} s_stats = {0, 0.0f, 0.0f, 1};

int32_t g_EvUpdatesThisFrame = 0;

static const uint32_t* s_devices = nullptr;
static uint32_t s_deviceCount = 0;
static uint32_t s_context = 0;
static EvTimeSource s_timeSource = nullptr;
static uint16_t s_pendingLevel = 0xFFFF;
static bool s_changeRequested = false;
static bool s_levelLoading = false;

int EvEventManager::Init(const uint32_t* devices, uint32_t count, uint32_t context) {
  // Only the pointer is kept, and UpdateDevices reads through it, so the caller's array must
  // outlive its use here.
  s_devices = devices;
  s_deviceCount = count;
  s_context = context;
  return 0;
}

uint32_t EvEventManager::GetContext() { return s_context; }

void EvEventManager::SetTimeSource(EvTimeSource source) { s_timeSource = source; }

// Clock ----------------------------------------------------------------------------

void EvEventManager::UpdateClock(uint32_t reset) {
  s_clock.previous = s_clock.current;
  uint32_t now = s_timeSource ? s_timeSource() : R0TimeGetMilliseconds();
  s_clock.current = now;
  if (reset) {
    // With now = 1000 and a reset of 200 the clock reads 800; when now is not above the reset, it
    // stays at now rather than wrapping below zero.
    if (now > reset) s_clock.current = now - reset;
    // Equal times give the reset a frame length of 0, so the jump never reaches the rate average.
    s_clock.previous = s_clock.current;
  } else if (int32_t(s_clock.current - s_clock.previous) <= 0) {
    // Not later than the previous frame, in wrap-around arithmetic so that
    // the clock runs on across 2^32 ms: every normal frame lasts at least 1 ms.
    s_clock.current = s_clock.previous + 1;
  }
  s_clock.previousSeconds = s_clock.seconds;
  s_clock.seconds = float(s_clock.current) / 1000.0f;
  // Subtracting as unsigned integers keeps the length exact across the wrap: from 0xFFFFFFF0 to
  // 0x10 is 32 ms, or 0.032 s.
  s_clock.frameLength = float(s_clock.current - s_clock.previous) / 1000.0f;

  s_stats.averageCounter += 1;
  s_stats.accumulated += s_clock.frameLength;
  if (s_stats.averageCounter > FRAMES_PER_RATE) {
    s_stats.averageCounter = 1;
    // Ten updates of 20 ms accumulate 0.2 s, a mean of 0.02 s, hence a rate of 50. If nothing
    // accumulated, the old rate stands and no division by zero occurs.
    if (s_stats.accumulated > 0.0f) s_stats.frameRate = 1.0f / (s_stats.accumulated * 0.1f);
    s_stats.accumulated = 0.0f;
  }
}

// UpdateQueue stamps objects with this value and skips those that already carry it, so a second
// walk without a clock update between them updates nothing twice.
uint32_t EvEventManager::GetMilliseconds() { return s_clock.current; }
uint32_t EvEventManager::GetPreviousMilliseconds() { return s_clock.previous; }
uint32_t EvEventManager::GetMillisecondsDiff() { return s_clock.current - s_clock.previous; }
float    EvEventManager::GetSeconds() { return s_clock.seconds; }
float    EvEventManager::GetPreviousSeconds() { return s_clock.previousSeconds; }
float    EvEventManager::GetSecondsDiff() { return s_clock.frameLength; }
float    EvEventManager::GetFrameRate() { return s_stats.frameRate; }
int32_t  EvEventManager::GetObjectCount() { return s_stats.objectsLastFrame; }

int EvEventManager::SetFrameRateLimit(float rate) {
  if (!(rate > 1.0f)) return -6;  // also not a number
  if (rate >= 1000.0f) {
    R0SystemResetMinFrameTime();
    return 0;
  }
  // The division truncates to whole milliseconds: a limit of 60 becomes 16 ms, which allows about
  // 62 frames a second.
  R0SystemSetMinFrameTime(uint32_t(1000.0f / rate));
  return 0;
}

// Frame ------------------------------------------------------------------------------

void EvEventManager::UpdateDevices() {
  for (uint32_t i = 0; i < s_deviceCount; ++i) R0DeviceUpdate(s_devices[i], 0);
}

void EvEventManager::BeginFrameStats() {
  // This has to run once a frame, before the queue walk; a second call before any update would
  // report 0 objects.
  s_stats.objectsLastFrame = g_EvUpdatesThisFrame;
  g_EvUpdatesThisFrame = 0;
}

void EvEventResetObjectCounts() { g_EvUpdatesThisFrame = s_stats.objectsLastFrame = 0; }

int EvEventManager::RequestReinitialize(uint16_t levelId) {
  // The request is only recorded here, so the running level's queue stays intact while the walk
  // may still be using it.
  s_pendingLevel = levelId;
  s_changeRequested = true;
  return 0;
}

uint16_t EvEventManager::GetPendingLevel() { return s_pendingLevel; }
bool     EvEventManager::IsReinitializeRequested() { return s_changeRequested; }

void EvEventManager::ClearReinitializeRequest() {
  s_pendingLevel = 0xFFFF;
  s_changeRequested = false;
}

// The poll result is stored, so IsLevelLoading gives the same answer until the next check.
void EvEventManager::CheckLevelLoading() { s_levelLoading = RsResourceManager::PollLevelLoad() == 3003; }
bool EvEventManager::IsLevelLoading() { return s_levelLoading; }

// Back to the state of a program that has not started.
void EvEventManager::ShutDown() {
  EvEventForgetQueues();
  s_clock = {};
  s_stats = {0, 0.0f, 0.0f, 1};
  g_EvUpdatesThisFrame = 0;
  s_devices = nullptr;
  s_deviceCount = 0;
  s_context = 0;
  s_changeRequested = false;
  s_pendingLevel = 0xFFFF;
  s_levelLoading = false;
}
