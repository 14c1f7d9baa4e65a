// The event manager's clock, device list and level-change request.
#include "EvEventManager.h"

#include "R0InputDevice.h"
#include "R0Time.h"

// Keeps one time for the whole frame: UpdateClock samples the millisecond timer once, and the
// getters return that sample until the next call. Init stores the caller's device array without
// copying it, so the array must outlive its use by UpdateDevices.
static const uint32_t* s_devices = nullptr;
static uint32_t s_deviceCount = 0;
static uint32_t s_context = 0;
static uint32_t s_current = 0, s_previous = 0;
static float s_frameLength = 0.0f;
static uint16_t s_pendingLevel = 0xFFFF;

int EvEventManager::Init(const uint32_t* devices, uint32_t count, uint32_t context) {
  s_devices = devices;
  s_deviceCount = count;
  s_context = context;
  s_pendingLevel = 0xFFFF;
  return 0;
}

uint32_t EvEventManager::GetContext() { return s_context; }

void EvEventManager::UpdateClock(uint32_t reset) {
  s_previous = s_current;
  uint32_t now = R0TimeGetMilliseconds();
  s_current = now;
  if (reset) {
    // Current and previous end up equal, so a reset gives a frame length of 0. With reset 8 and
    // the timer at 1000 both become 992; an advance at 1003 then yields 11 ms, or 0.011 s.
    if (now > reset) s_current = now - reset;
    s_previous = s_current;
  } else if (s_current <= s_previous) {
    s_current = s_previous + 1;  // every frame lasts at least 1 ms
  }
  s_frameLength = float(s_current - s_previous) / 1000.0f;
}

uint32_t EvEventManager::GetMilliseconds() { return s_current; }
uint32_t EvEventManager::GetPreviousMilliseconds() { return s_previous; }
uint32_t EvEventManager::GetMillisecondsDiff() { return s_current - s_previous; }
float    EvEventManager::GetSecondsDiff() { return s_frameLength; }

void EvEventManager::UpdateDevices() {
  for (uint32_t i = 0; i < s_deviceCount; ++i) R0DeviceUpdate(s_devices[i], 0);
}

int EvEventManager::RequestReinitialize(uint16_t levelId) {
  s_pendingLevel = levelId;
  return 0;
}

uint16_t EvEventManager::GetPendingLevel() { return s_pendingLevel; }
