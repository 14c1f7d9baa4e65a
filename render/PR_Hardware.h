// The frame of the 3D library: its settings record, the device state with
// the adapter, device and display-mode tables, the hooks the engine plugs
// in, the tick timer, start-up, mode setting, the frame start, shutdown,
// and the caches through which every device state is set.
#pragma once
#include "PR_Camera.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

// Settings that outlive start-up; the engine writes some fields directly.
struct PR_Settings {
  int     mipLevelLimit;
  float   fogStart, fogEnd, fogScale;
  uint8_t fogEnable;
  uint8_t keepPalette;
  uint8_t windowed;
  uint8_t color32;  // 1: 32 bits per pixel, 0: 16
  int     maxTextureWidth, maxTextureHeight;
  uint8_t squareTexturesOnly, pow2TexturesOnly;
  uint8_t maxBlendStages, maxSimultaneousTextures;
  uint8_t separateTextureMemories, projectedTextures;
  uint8_t textureErrorReport;
  uint8_t singleTexture;
  uint8_t stencilRequest;
  uint8_t stencilDepth;
  int     stencilDecrementOp, stencilIncrementOp;
  int     maxActiveLights;
  int     debug;
  int     index32;
  int     memoryTracking;
};

enum {
  PR_MAX_ADAPTERS = 10,
  PR_MAX_DEVICES = 10,
  PR_MAX_MODES = 255,
  PR_RENDER_STATES = 512,
  PR_STAGES = 8,
  PR_STAGE_STATES = 256,
  PR_SAMPLER_STATES = 128,
  PR_HARDWARE_READY = 6,  // hardware state once devices and modes are known
};
constexpr uint32_t PR_STATE_UNKNOWN = 0xDEADBEEF;

struct PR_AdapterRecord {
  D3DADAPTER_IDENTIFIER9 identifier;
  D3DDISPLAYMODE         desktopMode;
  IDirect3D9*            d3d;
  IDirect3DDevice9*      device;
  D3DVIEWPORT9           viewport;
  D3DPRESENT_PARAMETERS  present;
};

struct PR_DeviceRecord {
  char       name[8];  // "HAL" or "REF"
  char       description[32];
  D3DDEVTYPE type;
  D3DCAPS9   caps;
  int        bitDepth;
  uint8_t    usable[3];  // usable[0] is the hardware flag
};

// A row of the texture-format table: the formats the device accepts.
struct PR_TextureFormat {
  D3DFORMAT format;
  int       palettized;
  int       redBits, blueBits, greenBits, indexBits, alphaBits;
};

// Default texture-format slots: rows of the table, -1 for none.
enum { PR_SLOT_RGB565, PR_SLOT_RGB555, PR_SLOT_RGBA4444, PR_SLOT_RGBA8888, PR_SLOT_PALETTIZED, PR_SLOT_COUNT };
enum { PR_MAX_TEXTURE_FORMATS = 18 };

// A display-mode row; an index of -1 ends the table.
struct PR_ModeRecord {
  int       index;  // the mode's number within its format
  int       width, height;
  int       bpp;
  D3DFORMAT format;
};

struct PR_CurrentMode {
  int       width, height;
  int       pitchWidth;
  int       kind;
  int       bpp;
  int       refresh;
  D3DFORMAT format;
  int       modeIndex;  // row of the mode table, -1 when windowed
};

typedef int (*PR_GetContextProc)();
typedef void (*PR_SetContextProc)(int context);
typedef uint32_t (*PR_HashProc)(const void* text, int32_t length);
// Called once during start-up; must fill the device table as
// PR_EnumerateDevices does before it returns.
typedef void (*PR_DeviceSelectProc)(int* primaryAdapter, int* secondaryAdapter, int* deviceRow);

struct PR_HardwareState {
  IDirect3D9*        d3d;
  IDirect3DDevice9*  device;
  IDirect3DSurface9* backBuffer;
  D3DVIEWPORT9       viewport;

  PR_AdapterRecord adapters[PR_MAX_ADAPTERS];
  int              adapterCount;
  int              currentAdapter, primaryAdapter, secondaryAdapter;
  int              deviceRow;

  PR_DeviceRecord devices[PR_MAX_DEVICES];
  int             deviceCount;

  PR_ModeRecord modes[PR_MAX_MODES + 1];

  int fogVertex, gouraudAlpha, bilinearFilter, mipLinearFilter, nonLocalVideoMemory, wBuffer,
      mipPointFilter, hardwareTnL, pixelShaderVersion, vertexShaderVersion, twoSidedStencil, nPatches,
      scissorTest, maxTextureWidth, maxTextureHeight;

  HWND      window;
  HINSTANCE instance;
  RECT      clientRect;

  int            hardwareState;
  PR_CurrentMode currentMode;
  int            requestedTextureFormat;
  uint8_t        palette[256][3];

  uint32_t renderStates[PR_RENDER_STATES];
  uint32_t stageStates[PR_STAGES][PR_STAGE_STATES];
  uint32_t samplerStates[PR_STAGES][PR_SAMPLER_STATES];

  PR_GetContextProc getContext;
  PR_SetContextProc setContext;

  // Cameras and viewports.
  PR_Camera*  activeCamera;
  PR_Matrix   viewMatrix;       // with the projection's x and y scale
  PR_Matrix   plainViewMatrix;
  PR_Matrix   projectionScale;
  PR_Matrix   projection;       // the Direct3D projection last built
  PR_Viewport currentViewport;

  // Texture formats, rebuilt by every PR_SetMode.
  PR_TextureFormat textureFormats[PR_MAX_TEXTURE_FORMATS];
  int              textureFormatCount;
  int              formatSlots[PR_SLOT_COUNT];

  uint32_t trianglesDrawn;  // by indexed vertex lists
};

PR_Settings*      PR_GetSettings();
PR_HardwareState* PR_GetHardwareState();

// Hooks, installed before PR_InitializeLibrary.
extern PR_DeviceSelectProc PR_DeviceSelectHook;
void     PR_SetContextCallbacks(PR_GetContextProc get, PR_SetContextProc set);
void     PR_SetHashFunction(PR_HashProc hash);
uint32_t PR_Hash(const void* text, int32_t length);  // 0 without a hash hook
void     PR_SetWindow(HWND window, HINSTANCE instance);

// Tick timer.
void  PR_InitializeTimer(int ticksPerSecond);
float PR_GetElapsedTicks();  // ticks since the previous call; 1.0 without a rate or counter
float PR_GetTotalTicks();

// Start-up, mode and shutdown.
void PR_InitializeLibrary();
void PR_InitializeHardware();
int  PR_SetMode(int width, int height, int refresh);  // 1, or -1 when the full-screen mode is missing
void PR_SelectDevice(int adapterSlot);
void PR_BeginFrame();
void PR_ShutdownLibrary();
void PR_ShutdownHardware();
int  PR_GetDXVersion();

// Adapters, devices and display modes.
void      PR_EnumerateAdapters();
int       PR_CountDeviceModes(int adapter, D3DDEVTYPE type, const D3DFORMAT* formats, int formatCount);
PR_DeviceRecord* PR_AddDevice(D3DDEVTYPE type, const char* name);  // null when the table is full
void      PR_EnumerateDevices(int adapter);
void      PR_EnumerateModes();
void      PR_AddMode(int index, int width, int height, int bpp, D3DFORMAT format);
void      PR_SortModes();
int       PR_GetFormatBits(D3DFORMAT format);
D3DFORMAT PR_FindDepthFormat(int adapter, D3DDEVTYPE type, D3DFORMAT display, int stencil);  // UNKNOWN: none
void      PR_ReadDeviceCaps();

// Default device state.
void PR_SetDefaultRenderStates();
void PR_SetDefaultTransforms();
// The default states shared with the engine's reset: dither, culling,
// depth, wrapping, vertex processing and the samplers of stages 0 to 7.
void PR_ApplyDefaultStates(int linearFilter);

// State caches: a state reaches the device only when its value changes.
void PR_ResetStateCaches();  // every entry unknown
void PR_SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
void PR_SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
void PR_SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value);
