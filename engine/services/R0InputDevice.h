// The input devices: a table of 32 rows by device id, each with an init, a
// per-frame update and a shutdown, and the engine's list of the devices it
// runs. Every device is sampled once a frame, so that a query asks about
// stable snapshots of this and the previous frame: the mouse (DirectInput
// in full screen, the render window's messages otherwise), the keyboard
// (the asynchronous state of 101 keys) and up to two joypads (DirectInput).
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

// Mouse: buttons bit 0 left, bit 1 right.
int  R0MouseInit(uint32_t word);
void R0MouseUpdate(uint32_t word);
void R0MouseShutDown();
int  R0MouseGetState();  // 0 or 2
int  R0MouseGetX();
int  R0MouseGetY();
int  R0MouseGetZ();
int  R0MouseGetDeltaX();
int  R0MouseGetDeltaY();
int  R0MouseGetDeltaZ();
int  R0MouseGetButtons();
int  R0MouseGetPreviousButtons();
int  R0MouseButtonsPressed();
int  R0MouseButtonsReleased();
int  R0MouseButtonsHeld();
int  R0MouseSetPosition(int x, int y);  // 0, or -1 when not initialised
void R0MouseHandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Keyboard, by virtual-key code; 0 from every query when not initialised.
enum : uint32_t { R0_KEY_ENTER_COPY = 151 };  // follows the Enter key
typedef void (*R0KeyCallback)(uint32_t key, uint8_t state);
// Where the keys are read: the asynchronous key state unless replaced.
typedef SHORT(WINAPI* R0KeyStateSource)(int key);

int  R0KeyboardInit(uint32_t word);
void R0KeyboardUpdate(uint32_t word);
void R0KeyboardShutDown();  // also removes the task-key hook
int  R0KeyboardGetState();  // 0, 1 inactive or 2 active
int  R0KeyboardKeyDown(uint32_t key);
int  R0KeyboardKeyPressed(uint32_t key);
int  R0KeyboardKeyReleased(uint32_t key);
int  R0KeyboardKeyHeld(uint32_t key);
bool R0KeyboardAnyKeyDown(R0KeyCallback callback);
void R0KeyboardSetKeySource(R0KeyStateSource source);  // null: GetAsyncKeyState
LRESULT CALLBACK R0KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

// Joypads, by pad index; 0 for a pad that does not exist.
int      R0JoyPadInit(uint32_t word);
void     R0JoyPadUpdate(uint32_t word);
void     R0JoyPadShutDown();
int      R0JoyPadGetState();  // 0, 1 inactive or 2 active
int      R0JoyPadGetCount();
int      R0JoyPadGetPadState(int pad);
uint32_t R0JoyPadGetButtons(int pad);
uint32_t R0JoyPadGetPreviousButtons(int pad);
uint32_t R0JoyPadButtonsPressed(int pad);
uint32_t R0JoyPadButtonsReleased(int pad);
uint32_t R0JoyPadButtonsHeld(int pad);
int      R0JoyPadGetStickX(int pad, int stick);
int      R0JoyPadGetStickY(int pad, int stick);
int      R0JoyPadGetStickDeltaX(int pad, int stick);
int      R0JoyPadGetStickDeltaY(int pad, int stick);
