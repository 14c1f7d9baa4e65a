// The device table and the engine's device list.
#include "R0InputDevice.h"

#include "R0Print.h"

static int  noInit(uint32_t) { return 0; }
static void noUpdate(uint32_t) {}
static void noShutdown() {}
static int  printInit(uint32_t) {
  R0PrintInit();
  return 0;
}


static const R0DeviceEntry s_devices[R0_DEVICE_COUNT] = {
  {noInit, noUpdate, noShutdown},
  {R0MouseInit, R0MouseUpdate, R0MouseShutDown},
  {R0KeyboardInit, R0KeyboardUpdate, R0KeyboardShutDown},
  {R0JoyPadInit, R0JoyPadUpdate, R0JoyPadShutDown},
  {printInit, noUpdate, R0PrintShutdown},
};

// The printer has a row but is not in the engine's list: the frame never
// runs it.
const uint32_t g_R0DeviceList[] = {R0_DEVICE_MOUSE, R0_DEVICE_KEYBOARD, R0_DEVICE_JOYPAD};
const uint32_t g_R0DeviceListCount = 3;

static const R0DeviceEntry* entry(uint32_t id) {
  if (id >= R0_DEVICE_COUNT || !s_devices[id].init) return nullptr;
  return &s_devices[id];
}

int R0DeviceInit(uint32_t id, uint32_t word) {
  const R0DeviceEntry* device = entry(id);
  return device ? device->init(word) : 0;
}

void R0DeviceUpdate(uint32_t id, uint32_t word) {
  if (const R0DeviceEntry* device = entry(id)) device->update(word);
}

void R0DeviceShutDown(uint32_t id) {
  if (const R0DeviceEntry* device = entry(id)) device->shutdown();
}
