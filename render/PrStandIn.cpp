// The 3D library's hooks, timer and input state as the system layer needs them.
#include "PrStandIn.h"

#include <cstdint>

static PR_ErrorHandlerFn s_errorHandler = nullptr;
static int64_t s_frequency = 0, s_last = 0;
static int s_ticksPerSecond = 0;
static HWND s_window = nullptr;
static HINSTANCE s_instance = nullptr;
static int s_enumerateOnRequest = 0;
static int s_applicationActive = 0;
static HINSTANCE s_inputInstance = nullptr;

// Stands in until the 3D library exists.
void PR_SetErrorHandler(PR_ErrorHandlerFn handler) { s_errorHandler = handler; }

// Stands in until the 3D library exists.
PR_ErrorHandlerFn PR_GetErrorHandler() { return s_errorHandler; }

// Stands in until the 3D library exists.
void PR_InitializeTimer(int ticksPerSecond) {
  s_ticksPerSecond = ticksPerSecond;
  LARGE_INTEGER value;
  s_frequency = QueryPerformanceFrequency(&value) ? value.QuadPart : 0;
  s_last = QueryPerformanceCounter(&value) ? value.QuadPart : 0;
}

// Stands in until the 3D library exists.
float PR_GetElapsedTicks() {
  LARGE_INTEGER now;
  if (s_ticksPerSecond <= 0 || s_frequency <= 0 || !QueryPerformanceCounter(&now)) return 1.0f;
  int64_t elapsed = now.QuadPart - s_last;
  s_last = now.QuadPart;
  return float(double(elapsed) * s_ticksPerSecond / double(s_frequency));
}

// Stands in until the 3D library exists.
void PR_SetWindow(HWND window, HINSTANCE instance) {
  s_window = window;
  s_instance = instance;
}

// Stands in until the 3D library exists.
void PR_Input_SetEnumerateOnRequest(int flag) { s_enumerateOnRequest = flag; }

// Stands in until the 3D library exists: no DirectInput, which the engine tolerates.
int PR_Input_InitializeDevices() { return -1; }

// Stands in until the 3D library exists: there are no devices to acquire.
void PR_Input_UpdateAcquisition() {}

// Stands in until the 3D library exists.
void PR_Input_ShutdownDevices() {}

// Stands in until the 3D library exists.
void PR_Input_SetApplicationActive(int active) { s_applicationActive = active; }

// Stands in until the 3D library exists.
int PR_Input_IsApplicationActive() { return s_applicationActive; }

// Stands in until the 3D library exists.
void PR_Input_SetModuleInstance(HINSTANCE instance) { s_inputInstance = instance; }

// Stands in until the 3D library exists.
HINSTANCE PR_Input_GetModuleInstance() { return s_inputInstance; }
