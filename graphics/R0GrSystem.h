// The graphics device: the display mode chosen and set for the program,
// the 3D library started on the main window with its Direct3D 9 device,
// the engine's default device state, video-memory figures, primitive
// statistics and the way back to the desktop at shutdown.
#pragma once
#include <windows.h>

#include <cstdint>

enum { R0_DISPLAY_MODE_SYSTEM = -1, R0_DISPLAY_MODE_USER = -2 };

struct R0DisplayMode {
  int   id;  // always R0_DISPLAY_MODE_USER
  int   width, height;
  int   bitsPerPixel;
  int   reserved;
  float refreshRate;
};

struct R0GrMemoryInfo {
  int8_t   is3DOnly;       // the driver has 3D and does not share the hardware with GDI
  int8_t   has3DHardware;
  int8_t   is3DEnabled;
  int8_t   spare[2];
  uint32_t textureTotal, textureFree, textureFreeAtStart;
  uint32_t videoTotal, videoFree, videoFreeAtStart;  // from the driver capabilities
  uint32_t localVideoTotal, localVideoFree;           // by surface kind
  uint32_t displaySurfaceSize;                        // pitch times height
  int      maxTextureWidth, maxTextureHeight;
  uint8_t  projectedTextures;
};

extern R0GrMemoryInfo g_R0GrMemoryInfo;

// 0, or -1 when the display setting cannot be found or changed. With both
// a window and an instance given, the device starts in that window.
int  R0GrSystemInitializeDevice(int reserved, HWND* window, HINSTANCE* instance, uint32_t width, uint32_t height,
                                int reserved2);
void R0GrSystemShutDown();
// The graphics services (materials, textures, lights, particles, draw
// objects, debug vertex lists); always 0. A stop from a level's heap frees
// that level's textures, materials and lights and empties the debug lists.
int  R0GrInitialize();
int  R0GrShutDown();
void R0GrSystemInitializeServices();
void R0GrSystemShutDownServices();
int  R0GrSystemServicesStarted();
int  R0GrSystemSetDisplayMode(int mode);  // 0 or -1
int  R0GrSystemGetDisplayMode(R0DisplayMode* mode);
void* R0GrSystemGetWindow(int kind);  // 1 the window-handle variable, 2 the instance variable
int  R0GrIsDeviceRunning();
int  R0GrSystemSetDefaultRenderStates();
void R0GrSystemResetDisplayState();  // the program's mode unset again
int  R0GrSystemSetLayerTextureDisabled(bool disabled);

// The 3D library's hooks: the engine heaps, heap ids and key hash.
void R0GrSystemInstallHooks();
// The 3D library's vertex-colour adjustment of loaded models (0: off).
void R0GrSystemSetModelColorMode(int mode, const float* rgba);
// The 3D library's device-select hook: fills its device table for adapter
// 0 and fits its colour depth to the desktop when windowed.
void R0GrSystemEnumerateDevices(int* primaryAdapter, int* secondaryAdapter, int* deviceRow);

// The first enumerated display setting of this size and depth that the
// display accepts: without a refresh rate the first one; with one the first
// at or above it, else the fastest below it. 0, or -1 when there is none.
int R0GrSystemFindDisplaySetting(uint32_t width, uint32_t height, uint32_t bits, uint32_t refresh, DEVMODEA* setting);

// The display-settings functions the mode choice uses; tests script them.
struct R0GrDisplayFunctions {
  BOOL (WINAPI* enumSettings)(LPCSTR device, DWORD index, DEVMODEA* mode);
  LONG (WINAPI* changeSettings)(DEVMODEA* mode, DWORD flags);
  int (*desktopBits)();  // bits per pixel of the desktop
};
void R0GrSystemSetDisplayFunctions(const R0GrDisplayFunctions* functions);  // null: the system's

// Video memory: parts bit 0 the driver figures, bit 1 the device's limits.
enum { R0_GR_MEMORY_DRIVER = 1, R0_GR_MEMORY_DEVICE = 2 };
int  R0GrSystemQueryMemory(R0GrMemoryInfo* info, int parts, int recordInitial);
int  R0GrSystemGetFreeMemory(int kind);         // 2 video, 3 texture; other kinds come back
int  R0GrSystemGetTotalMemory(int kind);
int  R0GrSystemGetInitialFreeMemory(int kind);
int  R0GrSystemGetLocalVideoMemory();
int  R0GrSystemGetLocalVideoMemoryFree();
int  R0GrSystemGetDisplaySurfaceSize();
int  R0GrSystemHas3DHardware();
int  R0GrSystemIs3DEnabled();
int  R0GrSystemIs3DOnly();
void R0GrSystemGetMaxTextureSize(int* width, int* height);

// Primitive statistics; the drawing code adds to the two counters.
extern uint32_t g_R0GrPrimitiveCounts[2];
void     R0GrResetPrimitiveCount();
uint32_t R0GrGetPrimitiveCount();
void     R0GrBeginStats();
void     R0GrEndStats();
uint32_t R0GrGetStats();
