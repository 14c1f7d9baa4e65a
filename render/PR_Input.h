// DirectInput 8 for the engine's input layer: dinput8.dll loaded at run
// time, mice and game controllers enumerated on request into a device
// table, their immediate state read, and acquisition that follows the
// application's focus.
#pragma once
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include <cstdint>

enum {
  PR_INPUT_MAX_DEVICES = 16,
  PR_INPUT_KEYBOARD = 0,
  PR_INPUT_MOUSE = 1,
  PR_INPUT_JOYSTICK = 2,  // 2 to 4 are game controllers
};

// Axis-presence bits recorded when a device's objects are enumerated.
enum : uint32_t {
  PR_INPUT_X = 0x1, PR_INPUT_Y = 0x2, PR_INPUT_Z = 0x4,
  PR_INPUT_RX = 0x8, PR_INPUT_RY = 0x10, PR_INPUT_RZ = 0x20,
  PR_INPUT_SLIDER0 = 0x40, PR_INPUT_SLIDER1 = 0x80,
  PR_INPUT_POV0 = 0x100,  // 0x100 to 0x800: first to fourth hat
};

struct PR_MouseState {
  int     x, y, wheel;  // accumulated position
  uint8_t buttons[8];   // bit 7: down
};
static_assert(sizeof(PR_MouseState) == 20, "the mouse state is 20 bytes");
static_assert(sizeof(DIDEVCAPS) == 44, "DirectInput fixes its capability record at 44 bytes");
static_assert(sizeof(DIJOYSTATE2) == 272, "DirectInput fixes the joystick state at 272 bytes");
static_assert(sizeof(DIMOUSESTATE2) == 20, "DirectInput fixes the mouse state at 20 bytes");

struct PR_InputDevice {
  IDirectInputDevice8A* device;  // null when the row is empty
  DWORD     devType;
  int       kind;
  char      name[128];
  int       active;
  void*     state;  // 256 bytes, PR_MouseState or DIJOYSTATE2 by kind
  uint32_t  objects;
  DIDEVCAPS caps;
  int       forceFeedback;
  int       forceFeedbackAxes;
  int       minX, minY, maxX, maxY;
};

// Asked per device kind whether to enumerate it; null enumerates every kind.
typedef int (*PR_InputDeviceFilter)(int kind);

struct PR_InputState {
  HMODULE         library;
  IDirectInput8A* dinput;
  int             enumerateOnRequest;
  PR_InputDevice  devices[PR_INPUT_MAX_DEVICES];
  int             deviceCount;
  uint8_t*        keyboardState;
  PR_MouseState*  mouseState;
  int             slidersSeen, povsSeen;  // shared by all devices, never reset
  PR_InputDeviceFilter filter;
  int             appActive;  // 1 while the application has the focus
  HINSTANCE       instance;   // the module DirectInput is created for
};

PR_InputState* PR_Input_GetState();
// The application-active flag and the module instance of the input state.
void      PR_Input_SetApplicationActive(int active);
int       PR_Input_IsApplicationActive();
void      PR_Input_SetModuleInstance(HINSTANCE instance);
HINSTANCE PR_Input_GetModuleInstance();

void    PR_Input_SetEnumerateOnRequest(int flag);
void    PR_Input_SetDeviceFilter(PR_InputDeviceFilter filter);
HRESULT PR_Input_InitializeDevices();
void    PR_Input_EnumerateMice();
void    PR_Input_EnumerateKeyboards();
HRESULT PR_Input_EnumerateJoysticks();  // DI_OK when enumerate-on-request is clear
PR_InputDevice* PR_Input_FindDevice(int kind);
void    PR_Input_SetMouseBounds(PR_InputDevice* device, int minX, int minY, int maxX, int maxY);
void    PR_Input_SetMousePosition(PR_InputDevice* device, int x, int y);
HRESULT ReadMouseDevice(PR_InputDevice* device, PR_MouseState* state);
HRESULT ReadJoystickDevice(PR_InputDevice* device, DIJOYSTATE2* state);
void    PR_Input_UpdateAcquisition();
void    PR_Input_ShutdownDevices();
void    PR_Input_FreeLibrary();  // unloads dinput8.dll once no DirectInput object is left
