// System start-up and shutdown: memory, sound, wide characters, locations,
// configuration, the 3D library's hooks, the main window, the graphics
// device and DirectInput, each step able to stop the program with its box.
#include "R0System.h"

#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Input.h"
#include "R0BoundApplication.h"
#include "R0Debug.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"
#include "R0SystemConfig.h"
#include "R0SystemError.h"
#include "R0Window.h"
#include "SnStandIn.h"

// Brings the platform services up in a fixed order and records progress as bits in the shared
// state record, which the error boxes and input devices read. Start-up ends at the first failing
// step with a debug line, a box where the step has a code, and -1. Shutdown runs through its steps
// without stopping early and clears only the sound and graphics bits.
R0SystemState g_R0SystemState = {};
uint32_t R0AppContext = 0;

uint32_t R0GetOSType() {
  OSVERSIONINFOA version = {};
  // GetVersionExA fails unless the structure size is filled in first.
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return R0_OS_UNKNOWN;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return R0_OS_WINNT;
  if (version.dwPlatformId == VER_PLATFORM_WIN32s) return R0_OS_WIN32S;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    // The Windows 9x family is told apart by minor version alone: 0, 10 or 90.
    if (version.dwMinorVersion == 0) return R0_OS_WIN95;
    if (version.dwMinorVersion == 10) return R0_OS_WIN98;
    if (version.dwMinorVersion == 90) return R0_OS_WINME;
  }
  return R0_OS_UNKNOWN;
}

static R0BeepHook s_beepHook = nullptr;

void R0SystemSetBeepHook(R0BeepHook hook) { s_beepHook = hook; }

void R0SystemBeep() {
  if (s_beepHook) return s_beepHook();
  Beep(750, 300);
}

static int R0SystemSoundInit() { return R0SoundSystemInit() == 0 ? 0 : -1; }

static int R0SystemGraphicsInit() {
  return R0GrSystemInitializeDevice(0, nullptr, nullptr, g_R0SystemConfig.DefaultWidth,
                                    g_R0SystemConfig.DefaultHeight, 0) == 0
             ? 0
             : -1;
}

// A step that failed: its box, and the end of start-up.
static int stopWith(const char* step, int code) {
  // A code of 0 prints the line but shows no box, as for the main window step.
  R0DebugPrintf("ERROR - R0SystemInit --> %s failed!!\n", step);
  if (code) R0SystemShowError(code);
  return -1;
}

int R0SystemInit(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  R0SystemState& state = g_R0SystemState;
  // Cleared first, so that no flag or window handle of an earlier run survives into this one.
  state = {};
  state.instance = instance;
  // The core's and the 3D library's fatal paths end with the engine's boxes.
  R0MemorySetFatalHook(R0SystemMemoryFatal);
  PR_SetMessageBoxHook(R0SystemMessageBoxA);
  R0BoundApplicationReset();
  R0WindowsResetState();
  state.osType = R0GetOSType();

  R0DebugPrintf("Progress -- Starting the memory manager...\n");
  if (R0SystemMemoryInit() != 0) return stopWith("R0SystemMemoryInit", -8);
  state.flags |= R0_SYSTEM_MEMORY;

  R0DebugPrintf("Progress -- Starting the sound system...\n");
  if (R0SystemSoundInit() != 0) return stopWith("R0SystemSoundInit", -5);
  state.flags |= R0_SYSTEM_SOUND;

  R0DebugPrintf("Progress -- Binding the wide-character functions...\n");
  if (!R0InitMultiByte()) return stopWith("R0InitMultiByte", -9);
  state.flags |= R0_SYSTEM_UNICODE;

  R0DebugPrintf("Progress -- Setting up the file locations...\n");
  if (!R0LocationsStaticInit()) return stopWith("R0LocationsStaticInit", -7);
  // R0SystemShowError looks for INI texts only once this bit is set, so the steps up to here fail
  // with the built-in text and an untitled box.
  state.flags |= R0_SYSTEM_LOCATIONS;

  R0DebugPrintf("Progress -- Reading the system configuration...\n");
  // Has to run before the graphics step, which takes its width and height from this record.
  R0InitConfig();

  PR_SetErrorHandler(R0PR_ErrorHandler);
  PR_InitializeTimer(120);
  R0SystemResetMinFrameTime();

  R0DebugPrintf("Progress -- Creating the main window...\n");
  if (R0WindowsInit(showCommand) != 0) return stopWith("R0WindowsInit", 0);

  // From here on the screen-saver and power settings are switched off, so
  // every way out puts them back first.
  R0DebugPrintf("Progress -- Starting the graphics device...\n");
  if (R0SystemGraphicsInit() != 0) {
    R0WindowsRestoreSettings();
    return stopWith("R0SystemGraphicsInit", -4);
  }
  state.flags |= R0_SYSTEM_GRAPHICS;

  // Sets the starting value of the active bit; without it the keyboard and joypads report
  // themselves inactive and the task-key hook lets every key through.
  if (PR_Input_IsApplicationActive()) state.flags |= R0_SYSTEM_ACTIVE;

  R0DebugPrintf("Progress -- Starting DirectInput...\n");
  // Device kinds are enumerated when asked for: R0JoyPadInit requests the joysticks, and
  // R0MouseInit the mice in full screen.
  PR_Input_SetEnumerateOnRequest(1);
  PR_Input_InitializeDevices();
  return 0;
}

int R0SystemShutDown() {
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0DebugPrintf("ShutDown -- Sound system...\n");
  // Only the sound system's result is returned; a failure here does not keep the later steps from
  // running.
  int result = R0SoundSystemUninit();
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_SOUND);
  R0DebugPrintf("ShutDown -- DirectInput...\n");
  PR_Input_ShutdownDevices();
  R0DebugPrintf("ShutDown -- Graphics device...\n");
  R0GrSystemShutDown();
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_GRAPHICS);
  R0DebugPrintf("ShutDown -- Screen-saver and power settings...\n");
  R0WindowsRestoreSettings();
  R0DebugPrintf("ShutDown -- Main window...\n");
  R0WindowsDestroy();
  return result;
}
