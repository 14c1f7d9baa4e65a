// Start and stop of the graphics device: the 3D library's hooks, its
// device table, the device in the program's mode, and the engine's default
// device state.
#include "R0GrSystemInternal.h"
#include "R0MaterialApply.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "PR_ReadPRO.h"
#include "PR_SegmentBuffer.h"
#include "R0CHR_Archive.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Memory.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0D3DRenderTarget.h"
#include "R0GrViewport.h"
#include "R0Texture.h"

// Starts and stops the Direct3D device through the 3D library. Both start paths install the hooks,
// choose the program's mode, set the device-select hook, start the library and set the mode, in
// that order, then meet in FinishStart, which raises the running flag. Enumeration is handed over
// as that hook instead of being called directly. Shutdown lets the services and textures go while
// the library is still up. The primitive counters at the end are summed, cleared and frozen here,
// while drawing code adds to them.
static int s_deviceRunning = 0;

int R0GrIsDeviceRunning() { return s_deviceRunning; }

void R0GrSystemInstallHooks() {
  // Comes before PR_InitializeLibrary, so that what the library allocates while starting already
  // uses the engine heaps.
  PR_SetMemoryFunctions(R0MemoryAlloc, R0MemoryFree);
  PR_SetContextCallbacks(R0MemoryGetHeapIDCallback, R0MemorySetHeapIDCallback);
  PR_SetHashFunction(R0HashCRC32);
  R0GrSystemSetModelColorMode(0, nullptr);
}

void R0GrSystemSetModelColorMode(int mode, const float* rgba) { PR_SetModelColorMode(mode, rgba); }

void R0GrSystemEnumerateDevices(int* primaryAdapter, int* secondaryAdapter, int* deviceRow) {
  static const D3DFORMAT s_formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10,
                                        D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
  static const struct {
    D3DDEVTYPE type;
    const char* name;
  } s_types[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};
  PR_HardwareState* hw = PR_GetHardwareState();
  // The table is rebuilt from empty with HAL tried first, so HAL takes row 0, the one chosen
  // below, when it has a usable mode; REF moves up only when HAL was skipped.
  hw->deviceCount = 0;
  for (const auto& t : s_types) {
    if (PR_CountDeviceModes(0, t.type, s_formats, 6) < 1) continue;
    PR_DeviceRecord* row = PR_AddDevice(t.type, t.name);
    if (!row) continue;
    row->bitDepth = 32;
    row->usable[0] = row->usable[1] = row->usable[2] = 1;
  }
  *primaryAdapter = 0;
  *secondaryAdapter = 0;
  *deviceRow = 0;

  PR_Settings* settings = PR_GetSettings();
  // A windowed device shares the desktop's pixel depth, so color32 follows it: 32 bits give 1, 16
  // give 0, and 24 or 8 end in the fatal error.
  if (settings->windowed) {
    int bits = R0GrSystemDisplayFunctions()->desktopBits();
    if (bits == 16) settings->color32 = 0;
    else if (bits == 32) settings->color32 = 1;
    else PR_FatalError("Please set your desktop bit depth to 16 or 32 bit.", "R0GrSystemEnumerateDevices");
  }
  ShowWindow(hw->window, SW_SHOWNORMAL);
  BringWindowToTop(hw->window);
  SetFocus(hw->window);
}

static void TraceDesktopMode() {
  const DEVMODEA* desktop = g_R0SystemState.desktopSettings;
  if (!desktop) {
    R0DebugPrintf("R0GrSystemInitializeDevice -- No video mode stored.\n");
    return;
  }
  R0DebugPrintf("R0GrSystemInitializeDevice -- Current video mode is %d x %d, %d bit, %d refresh.\n",
                int(desktop->dmPelsWidth), int(desktop->dmPelsHeight), int(desktop->dmBitsPerPel),
                int(desktop->dmDisplayFrequency));
}

static int SetMode(uint32_t width, uint32_t height, int refresh) {
  if (PR_SetMode(int(width), int(height), refresh) == 1) return 0;
  R0DebugPrintf("ERROR - R0GrSystemInitializeDevice --> PR_SetMode with %d x %d, %d refresh, failed!!\n", int(width),
                int(height), refresh);
  PR_FatalError("Cannot set video mode", "R0GrSystemInitializeDevice");
  return -1;  // only when a fatal handler lets the program go on
}

static int FinishStart() {
  s_deviceRunning = 1;
  R0TextureSetPermanent(true);
  R0TextureSetDefaultPixelFormat(8);
  R0CHR_RegisterArchiveHandler();
  R0D3DSetBackBufferTarget();
  PR_SetVertexShaderSwitch(1);
  R0GrSystemQueryMemory(&g_R0GrMemoryInfo, R0_GR_MEMORY_DRIVER | R0_GR_MEMORY_DEVICE, 1);
  PR_SetMaterialCallback(R0MaterialApplyRow);
  return 0;
}

// A caller that brings its own window gets a windowed device in it.
static int StartInWindow(HWND window, HINSTANCE instance, uint32_t width, uint32_t height) {
  // Set before the library starts, so that the device-select hook finds it and matches the colour
  // depth to the desktop.
  PR_GetSettings()->windowed = 1;
  PR_SetWindow(window, instance);
  PR_DeviceSelectHook = R0GrSystemEnumerateDevices;
  PR_InitializeLibrary();
  PR_InitializeTimer(120);
  if (SetMode(width, height, 120) != 0) return -1;
  // This path starts the services itself; the other one clears their started flag and leaves the
  // start to a later call.
  R0GrSystemInitializeServices();
  return FinishStart();
}

int R0GrSystemInitializeDevice(int, HWND* window, HINSTANCE* instance, uint32_t width, uint32_t height, int) {
  R0GrSystemInstallHooks();
  TraceDesktopMode();
  // Runs before the library starts, because it may switch the display; on failure nothing but the
  // hooks has been set up.
  if (R0GrSystemChooseProgramMode(width, height) != 0) return -1;
  if (window && instance) return StartInWindow(*window, *instance, width, height);

  R0GrSystemClearServicesStarted();
  PR_HardwareState* hw = PR_GetHardwareState();
  hw->requestedTextureFormat = 4;
  PR_DeviceSelectHook = R0GrSystemEnumerateDevices;
  PR_InitializeLibrary();
  if (!hw->instance) hw->instance = g_R0SystemState.instance;
  const R0SystemConfig& config = g_R0SystemConfig;
  const int refresh = (config.flags & R0_CONFIG_REFRESH_RATE) ? int(config.RefreshRate) : 60;
  if (SetMode(width, height, refresh) != 0) return -1;
  return FinishStart();
}

void R0GrSystemShutDown() {
  const R0HeapID caller = R0MemoryGetHeapID();
  R0GrSetViewport(nullptr);
  // The services' stop looks at the current heap: from a level's heap it would free that level's
  // part and leave the services started. Switching to the global heap makes it a full stop, and
  // the caller's heap comes back afterwards.
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0GrSystemShutDownServices();
  R0TextureSystemInit(0);  // textures made without the services go with the device too
  R0MemorySetHeapID(caller);
  s_deviceRunning = 0;
  R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_SYSTEM);
  PR_ShutdownLibrary();
  R0GrViewportReset();
  R0D3DSetBackBufferTarget();  // forgets the back buffer the library let go of
}

// The result points at the library's own variable, so it is read as HWND* or HINSTANCE* and
// follows later changes; other kinds give null.
void* R0GrSystemGetWindow(int kind) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (kind == 1) return &hw->window;
  if (kind == 2) return &hw->instance;
  return nullptr;
}

int R0GrSystemSetDefaultRenderStates() {
  PR_HardwareState* hw = PR_GetHardwareState();
  const D3DCAPS9& caps = hw->devices[hw->primaryAdapter].caps;
  PR_ResetStateCaches();
  PR_ApplyDefaultStates((caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR) != 0);
  return 0;
}

int R0GrSystemSetLayerTextureDisabled(bool disabled) {
  if (disabled) g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_LAYER_TEXTURE;
  else g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_DISABLE_LAYER_TEXTURE);
  return 0;
}

// Primitive statistics --------------------------------------------------

uint32_t g_R0GrPrimitiveCounts[2];
static bool s_counting = false;
static uint32_t s_savedTotal = 0;

void R0GrResetPrimitiveCount() { g_R0GrPrimitiveCounts[0] = g_R0GrPrimitiveCounts[1] = 0; }
uint32_t R0GrGetPrimitiveCount() { return g_R0GrPrimitiveCounts[0] + g_R0GrPrimitiveCounts[1]; }

void R0GrBeginStats() {
  s_counting = true;
  R0GrResetPrimitiveCount();
  s_savedTotal = 0;
}

void R0GrEndStats() {
  s_counting = false;
  // Keeps the sum as it stands now. With counters at 120 and 30, R0GrGetStats goes on answering
  // 150 while R0GrGetPrimitiveCount rises as more is drawn.
  s_savedTotal = R0GrGetPrimitiveCount();
}

uint32_t R0GrGetStats() { return s_counting ? R0GrGetPrimitiveCount() : s_savedTotal; }
