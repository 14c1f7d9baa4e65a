// The input devices: a table of 32 rows by device id, each with an init, a
// per-frame update and a shutdown, and the engine's list of the devices it
// runs. So far the mouse follows the render window's messages and the
// keyboard holds the task keys off; polling joins as the input layer grows.
#pragma once
#include <windows.h>

#include <cstdint>

enum : uint32_t {
  R0_DEVICE_NONE = 0,
  R0_DEVICE_MOUSE = 1,
  R0_DEVICE_KEYBOARD = 2,
  R0_DEVICE_JOYPAD = 3,
  R0_DEVICE_PRINTER = 4,
  R0_DEVICE_COUNT = 32,
};

struct R0DeviceEntry {
  int (*init)(uint32_t word);
  void (*update)(uint32_t word);
  void (*shutdown)();
};

// The devices the engine starts, updates and stops, in this order.
extern const uint32_t g_R0DeviceList[];
extern const uint32_t g_R0DeviceListCount;

int  R0DeviceInit(uint32_t id, uint32_t word);  // 0 for an id without a device
void R0DeviceUpdate(uint32_t id, uint32_t word);
void R0DeviceShutDown(uint32_t id);

int  R0MouseInit(uint32_t word);
void R0MouseUpdate(uint32_t word);
void R0MouseShutDown();
int  R0MouseGetState();
int  R0MouseGetX();
int  R0MouseGetY();
int  R0MouseGetButtons();
void R0MouseHandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

int  R0KeyboardInit(uint32_t word);
void R0KeyboardUpdate(uint32_t word);
void R0KeyboardShutDown();
int  R0KeyboardGetState();
LRESULT CALLBACK R0KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

int  R0JoyPadInit(uint32_t word);
void R0JoyPadUpdate(uint32_t word);
void R0JoyPadShutDown();
