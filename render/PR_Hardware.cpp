// Start-up and shutdown of the 3D library, mode setting (which creates the
// Direct3D 9 device) and the start of each frame.
#include "PR_Hardware.h"
#include "PR_Light.h"

#include "PR_Buffer.h"
#include "PR_TextureFormat.h"
#include "PR_Error.h"
#include "PR_GFX.h"
#include "PR_Input.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "PR_SegmentBuffer.h"
#include "PR_Shader.h"
#include "PR_Surface.h"

#include <cmath>

// Holds the library's one settings record and one state record and takes Direct3D 9 from start-up
// to shutdown. PR_InitializeLibrary clears the state, creates the Direct3D object and fills the
// adapter, device and mode tables. PR_SetMode then picks a mode, creates the device in the current
// adapter's row and reads its abilities into both records. PR_SelectDevice copies a row's object,
// device and viewport to the top level of the state, where the drawing code looks for them.
// PR_BeginFrame opens a scene only once the tables are ready and a device exists, so the order is
// initialize, set mode, then frames.
static PR_Settings      s_settings;
static PR_HardwareState s_hw;
static PR_HashProc      s_hash = nullptr;
// Stays loaded after shutdown, so a later start-up reuses the handle instead of loading the
// library again.
static HMODULE          s_d3d9Module = nullptr;

PR_DeviceSelectProc PR_DeviceSelectHook = nullptr;

PR_Settings*      PR_GetSettings() { return &s_settings; }
PR_HardwareState* PR_GetHardwareState() { return &s_hw; }

void PR_SetContextCallbacks(PR_GetContextProc get, PR_SetContextProc set) {
  s_hw.getContext = get;
  s_hw.setContext = set;
}

void PR_SetHashFunction(PR_HashProc hash) { s_hash = hash; }
uint32_t PR_Hash(const void* text, int32_t length) { return s_hash ? s_hash(text, length) : 0; }

void PR_SetWindow(HWND window, HINSTANCE instance) {
  s_hw.window = window;
  s_hw.instance = instance;
}

// Start-up and shutdown run in context 0 and give the caller its own back.
static int EnterLibraryContext() {
  // Without a get callback the saved context counts as 0.
  int saved = s_hw.getContext ? s_hw.getContext() : 0;
  if (s_hw.setContext) s_hw.setContext(0);
  return saved;
}

static void LeaveLibraryContext(int saved) {
  if (s_hw.setContext) s_hw.setContext(saved);
}

// Zeroes the whole state except the window, the instance and the context callbacks, which are
// installed before start-up and would otherwise be lost. Interface pointers are overwritten
// without a Release, so a restart has to go through PR_ShutdownLibrary first.
static void ClearHardwareState() {
  PR_HardwareState kept = {};
  kept.window = s_hw.window;
  kept.instance = s_hw.instance;
  kept.getContext = s_hw.getContext;
  kept.setContext = s_hw.setContext;
  s_hw = kept;
  // A zeroed row has index 0 and would count as a mode; the -1 makes the table empty, so that a
  // search stops at once.
  s_hw.modes[0].index = -1;
}

typedef IDirect3D9*(WINAPI* Direct3DCreate9Proc)(UINT sdkVersion);

static void CreateDirect3D() {
  if (!s_d3d9Module) s_d3d9Module = LoadLibraryA("d3d9.dll");
  if (!s_d3d9Module) ExitProcess(1);
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // types.
  auto create = reinterpret_cast<Direct3DCreate9Proc>(
    reinterpret_cast<void*>(GetProcAddress(s_d3d9Module, "Direct3DCreate9")));
  IDirect3D9* d3d = create ? create(D3D_SDK_VERSION) : nullptr;
  if (!d3d) {
    // Nothing further can work without the object; the engine's handler
    // turns this into its graphics-device error.
    PR_Error(PR_ERROR_CREATE_DEVICE, "Direct3DCreate9 failed", "PR_InitializeLibrary");
    return;
  }
  s_hw.d3d = d3d;
  s_hw.adapters[0].d3d = d3d;
  s_hw.adapters[0].device = nullptr;
  // Reads s_hw.d3d, so the object has to be stored before this call.
  PR_EnumerateAdapters();
  int primary = 0, secondary = 0, row = 0;
  if (PR_DeviceSelectHook) {
    PR_DeviceSelectHook(&primary, &secondary, &row);
  } else {
    // Without a hook the three choices stay 0: adapter 0 is both primary and secondary, and the
    // first device row is used.
    s_hw.deviceCount = 0;
    PR_EnumerateDevices(0);
  }
  s_hw.primaryAdapter = primary;
  s_hw.secondaryAdapter = secondary;
  s_hw.deviceRow = row;
  // Makes the primary adapter current. No device exists yet, so this sets the object and the
  // adapter number but fetches no back buffer.
  PR_SelectDevice(0);
}

void PR_InitializeLibrary() {
  int saved = EnterLibraryContext();
  // The caller's context is already saved, and the callbacks survive the clearing, so
  // LeaveLibraryContext can still restore it at the end.
  ClearHardwareState();
  PR_InitializeMemory();
  if (PR_GetDXVersion() < 0x900) {
    PR_Error(PR_ERROR_DIRECTX_VERSION, "DirectX 9 not installed", "PR_Input_InitializeDevices");
    // Ends the process even when the error handler returns.
    ExitProcess(UINT(-1));
  }
  PR_InitializeMathTable();
  s_settings.keepPalette = 1;
  s_settings.textureErrorReport = 0;
  s_settings.index32 = 0;
  PR_ResetDrawState();
  CreateDirect3D();
  // The object is null when CreateDirect3D reported an error and the handler returned; the
  // hardware set-up would call through it.
  if (s_hw.d3d) PR_InitializeHardware();
  LeaveLibraryContext(saved);
}

void PR_EnumerateAdapters() {
  UINT count = s_hw.d3d->GetAdapterCount();
  // Extra adapters are ignored, which keeps loops up to adapterCount inside the table.
  s_hw.adapterCount = count > PR_MAX_ADAPTERS ? PR_MAX_ADAPTERS : int(count);
  for (int i = 0; i < s_hw.adapterCount; ++i) {
    PR_AdapterRecord& row = s_hw.adapters[i];
    // Every row reaches the one object, so that selecting the secondary
    // adapter never leaves the library without one.
    row.d3d = s_hw.d3d;
    s_hw.d3d->GetAdapterIdentifier(i, 0, &row.identifier);
    s_hw.d3d->GetAdapterDisplayMode(i, &row.desktopMode);
  }
}

// Slot 0 means the primary adapter and any other slot the secondary one; the slot is not itself a
// row number. The device pointer is copied without a reference of its own, while GetBackBuffer
// adds one, so the old back buffer is released before a new one is fetched.
void PR_SelectDevice(int adapterSlot) {
  if (adapterSlot > s_hw.adapterCount) adapterSlot = s_hw.adapterCount;
  s_hw.currentAdapter = adapterSlot == 0 ? s_hw.primaryAdapter : s_hw.secondaryAdapter;
  PR_AdapterRecord& row = s_hw.adapters[s_hw.currentAdapter];
  s_hw.d3d = row.d3d;
  s_hw.device = row.device;
  s_hw.viewport = row.viewport;
  if (s_hw.backBuffer) {
    s_hw.backBuffer->Release();
    s_hw.backBuffer = nullptr;
  }
  if (s_hw.device) s_hw.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s_hw.backBuffer);
}

void PR_InitializeHardware() {
  PR_DeviceRecord& row = s_hw.devices[s_hw.primaryAdapter];
  s_hw.d3d->GetDeviceCaps(s_hw.currentAdapter, row.type, &row.caps);
  s_hw.nonLocalVideoMemory = (row.caps.DevCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM) != 0;
  s_hw.modes[0].index = -1;
  s_hw.deviceCount = 0;
  PR_EnumerateDevices(s_hw.primaryAdapter);
  // hardwareState keeps its value here, which is 0 after start-up has cleared it, so PR_BeginFrame
  // opens no scene.
  if (s_hw.deviceCount == 0) return;
  PR_EnumerateModes();
  if (s_hw.modes[0].index == -1)
    PR_Error(PR_ERROR_NO_MODES, "No video modes found!  Try a different bit depth or device.", "EnumDisplaymodes");
  PR_SortModes();
  s_hw.hardwareState = PR_HARDWARE_READY;
}

// Size and depth must match exactly, and the first match in table order wins. The result points
// into the mode table, which PR_SetMode relies on to work out the row number.
static const PR_ModeRecord* FindMode(int width, int height, int bpp) {
  for (const PR_ModeRecord* m = s_hw.modes; m->index != -1; ++m)
    if (m->width == width && m->height == height && m->bpp == bpp) return m;
  return nullptr;
}

// The back buffer goes first, because an outstanding surface reference can keep the device alive.
// s_hw.device is only a copy of the row's pointer, so it is cleared and not released a second
// time.
static void ReleaseDevice(PR_AdapterRecord& row) {
  if (s_hw.backBuffer) {
    s_hw.backBuffer->Release();
    s_hw.backBuffer = nullptr;
  }
  if (row.device) {
    if (s_hw.device == row.device) s_hw.device = nullptr;
    row.device->Release();
    row.device = nullptr;
  }
}

int PR_SetMode(int width, int height, int refresh) {
  (void)refresh;  // the adapter's default refresh rate applies
  if (!s_hw.d3d) return -1;
  PR_AdapterRecord& row = s_hw.adapters[s_hw.currentAdapter];
  const PR_DeviceRecord& device = s_hw.devices[s_hw.deviceRow];
  const int bpp = s_settings.color32 ? 32 : 16;
  const PR_ModeRecord* mode = nullptr;
  // The search comes before the old device is released, so a request for a missing mode returns -1
  // and leaves the current device in place. In a window no row is needed and mode stays null,
  // which the lines that fill currentMode test for.
  if (!s_settings.windowed) {
    mode = FindMode(width, height, bpp);
    if (!mode) {
      PR_Error(PR_ERROR_NO_MODES, "Could not find the video mode you requested.", "PR_SetMode");
      return -1;
    }
  }
  // A device made by an earlier call is released, not leaked.
  ReleaseDevice(row);
  // Fields not set below must be zero. In a window the back buffer width and height stay 0, which
  // tells Direct3D to use the size of the client area.
  row.present = {};
  D3DPRESENT_PARAMETERS& pp = row.present;
  D3DFORMAT display;
  int depthAdapter;
  if (s_settings.windowed) {
    GetClientRect(s_hw.window, &s_hw.clientRect);
    // The requested size is ignored in a window. A client rectangle starts at 0, 0, so its right
    // and bottom edges are its size: an 800 by 600 client area gives 800 and 600.
    width = s_hw.clientRect.right;
    height = s_hw.clientRect.bottom;
    pp.Windowed = TRUE;
    pp.BackBufferCount = 0;
    pp.BackBufferFormat = row.desktopMode.Format;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    display = row.desktopMode.Format;
    depthAdapter = 0;
  } else {
    pp.Windowed = FALSE;
    pp.BackBufferWidth = UINT(width);
    pp.BackBufferHeight = UINT(height);
    pp.BackBufferCount = 1;
    pp.BackBufferFormat = mode->format;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    display = mode->format;
    depthAdapter = s_hw.currentAdapter;
  }
  // Direct3D does not allow a lockable back buffer together with multisampling, so the multisample
  // type has to stay NONE.
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  pp.hDeviceWindow = s_hw.window;
  // With DISCARD the back buffer's contents are undefined after each present, so a frame cannot
  // build on the one before it.
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = TRUE;
  if (s_settings.debug) PR_LogMessage(PR_LOG_INFO, "PR_SetMode: W: %i H: %i BPP:%i\n", width, height, bpp);

  // The depth format is chosen against the display format, so this has to follow the branch that
  // sets it.
  pp.AutoDepthStencilFormat = PR_FindDepthFormat(depthAdapter, device.type, display, s_settings.stencilRequest);
  if (pp.AutoDepthStencilFormat == D3DFMT_UNKNOWN) {
    if (s_settings.windowed)
      PR_Error(PR_ERROR_NO_DEPTH_FORMAT, "Your video card does not meet the necessary requirements to run this game.",
               "PR_SetMode");
    else
      PR_Error(PR_ERROR_NO_DEPTH_FORMAT,
               "Could find suitable depth buffer format! Please try running in 32 bit color mode.", "PR_SetMode");
  }

  DWORD behaviour;
  if (device.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
    // Mixed processing lets PR_ApplyDefaultStates switch between hardware and software with
    // SetSoftwareVertexProcessing. FPU_PRESERVE stops Direct3D from lowering the thread's
    // floating-point precision, which would change double arithmetic elsewhere in the program.
    behaviour = D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
    s_hw.hardwareTnL = 1;
  } else {
    behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
    s_hw.hardwareTnL = 0;
  }
  if (s_settings.debug)
    PR_LogMessage(PR_LOG_INFO, s_hw.hardwareTnL ? "Hardware Vertex Processing\n" : "Software Vertex Processing\n");
  HRESULT hr = s_hw.d3d->CreateDevice(0, device.type, s_hw.window, behaviour, &pp, &row.device);
  if (FAILED(hr) || !row.device) {
    row.device = nullptr;
    PR_Error(PR_ERROR_CREATE_DEVICE, PR_GetErrorString(hr), "CreateDevice Failed");
    return -1;  // no device to go on with

  }

  row.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s_hw.backBuffer);
  // The refresh rate is recorded as a fixed 60, not measured. Subtracting the start of the table
  // turns the mode pointer into its row: a pointer to modes[4] gives 4.
  s_hw.currentMode = {width, height, width, 2, bpp, 60, mode ? mode->format : display,
                      mode ? int(mode - s_hw.modes) : -1};

  GetRGB16(s_hw.backBuffer);
  // Must run before the default states are set, because they depend on bilinearFilter and
  // hardwareTnL.
  PR_ReadDeviceCaps();
  PR_EnumerateTextureFormats();

  // Covers the whole back buffer and the full depth range. It is stored in the row first because
  // PR_SelectDevice copies it from there.
  row.viewport = {0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
  if (FAILED(row.device->SetViewport(&row.viewport))) PR_Error(PR_ERROR_SET_VIEWPORT, "SetViewport Failed", "PR_SetMode");

  // Refills s_hw.device from the adapter table for the default states that follow. The back buffer
  // reference taken above is released and taken again, so only one is held.
  PR_SelectDevice(s_hw.currentAdapter);
  PR_SetDefaultRenderStates();
  // Marks the cached values unknown once more, so the next set of a state reaches the device even
  // if it repeats a default.
  PR_ResetStateCaches();
  return 1;
}

// Works from the caps stored in the device table and asks the device nothing, so that row has to
// be filled beforehand.
void PR_ReadDeviceCaps() {
  const D3DCAPS9& caps = s_hw.devices[s_hw.primaryAdapter].caps;
  s_hw.fogVertex = (caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX) != 0;
  s_hw.gouraudAlpha = (caps.ShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) != 0;
  s_hw.bilinearFilter = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR) != 0;
  s_hw.mipLinearFilter = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) != 0;
  // Device row 1 gets no linear filtering whatever its caps say, and the default samplers then use
  // point filtering.
  if (s_hw.deviceRow == 1) s_hw.bilinearFilter = s_hw.mipLinearFilter = 0;
  s_hw.pixelShaderVersion = int(caps.PixelShaderVersion);
  s_hw.vertexShaderVersion = int(caps.VertexShaderVersion);
  s_hw.twoSidedStencil = (caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED) != 0;
  // A reported 0 becomes 256, while a reported 8 stays 8. SetDeviceLights uses the value as the
  // exclusive upper bound of its light indexes.
  s_settings.maxActiveLights = caps.MaxActiveLights < 1 ? 256 : int(caps.MaxActiveLights);
  s_hw.wBuffer = (caps.RasterCaps & D3DPRASTERCAPS_WBUFFER) != 0;
  s_hw.mipPointFilter = (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT) != 0;
  s_settings.maxTextureWidth = s_hw.maxTextureWidth = int(caps.MaxTextureWidth);
  s_settings.maxTextureHeight = s_hw.maxTextureHeight = int(caps.MaxTextureHeight);
  s_settings.squareTexturesOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  s_settings.pow2TexturesOnly = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  s_settings.projectedTextures = (caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED) != 0;
  s_settings.maxBlendStages = uint8_t(caps.MaxTextureBlendStages);
  s_settings.maxSimultaneousTextures = uint8_t(caps.MaxSimultaneousTextures);
  s_settings.singleTexture = caps.MaxSimultaneousTextures == 1;
  s_settings.separateTextureMemories = (caps.DevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES) != 0;
  s_hw.hardwareTnL = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  const DWORD stencilOps = D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
  // Any one of the four operations is enough for a depth of 8. The saturating form is preferred
  // for each direction separately: at 255 it stays at 255, where the plain increment wraps to 0.
  if (caps.StencilCaps & stencilOps) {
    s_settings.stencilDepth = 8;
    s_settings.stencilIncrementOp = (caps.StencilCaps & D3DSTENCILCAPS_INCRSAT) ? D3DSTENCILOP_INCRSAT : D3DSTENCILOP_INCR;
    s_settings.stencilDecrementOp = (caps.StencilCaps & D3DSTENCILCAPS_DECRSAT) ? D3DSTENCILOP_DECRSAT : D3DSTENCILOP_DECR;
  } else {
    s_settings.stencilDepth = 1;
  }
  s_hw.nPatches = (caps.DevCaps & D3DDEVCAPS_NPATCHES) != 0;
  s_hw.scissorTest = (caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
}

// The states pass through the caches, which drop values that have not changed. On a fresh device
// the caches must therefore be reset first, as PR_SetDefaultRenderStates does.
void PR_ApplyDefaultStates(int linearFilter) {
  const bool dither = s_hw.devices[s_hw.deviceRow].usable[0] != 0;
  PR_SetRenderState(D3DRS_DITHERENABLE, dither ? TRUE : FALSE);
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  PR_SetRenderState(D3DRS_CLIPPING, TRUE);
  PR_SetRenderState(D3DRS_LIGHTING, FALSE);
  PR_SetRenderState(D3DRS_ZENABLE, TRUE);
  PR_SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  PR_SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  PR_SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  PR_SetRenderState(D3DRS_AMBIENT, 0);
  static const D3DRENDERSTATETYPE s_wraps[] = {D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2, D3DRS_WRAP3,
                                               D3DRS_WRAP4, D3DRS_WRAP5, D3DRS_WRAP6, D3DRS_WRAP7};
  for (D3DRENDERSTATETYPE wrap : s_wraps) PR_SetRenderState(wrap, 0);
  if (s_hw.device) s_hw.device->SetSoftwareVertexProcessing(s_hw.hardwareTnL ? FALSE : TRUE);
  const DWORD filter = linearFilter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  for (DWORD stage = 0; stage < PR_STAGES; ++stage) {
    // Each stage reads the texture coordinate set of its own number.
    PR_SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    PR_SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    PR_SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    PR_SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
    PR_SetSamplerState(stage, D3DSAMP_MINFILTER, filter);
    // Mip levels are picked by point sampling even when linearFilter is set.
    PR_SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  }
  PR_SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  PR_ClearStreamSources();
}

void PR_SetDefaultRenderStates() {
  // A new device starts with its own values, so a cached value left from the old one could wrongly
  // suppress a set.
  PR_ResetStateCaches();
  PR_ApplyDefaultStates(s_hw.bilinearFilter);
  PR_SetDefaultTransforms();
}

void PR_SetDefaultTransforms() {
  if (!s_hw.device) return;
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  // The tangent takes half the angle, 30 degrees, which gives about 1.732.
  const float cot = 1.0f / tanf(3.14159265358979f / 6.0f);  // field of view 60 degrees
  // With the far plane at 65535 this is 65535 / (65535 - 10), about 1.00015. Together with _43, a
  // depth of 10 maps to 0, and 65535 maps to 65535, which becomes 1 after the division by w.
  const float depth = 65535.0f / 65525.0f;                  // far / (far - near), near 10
  D3DMATRIX projection = {};
  projection._11 = cot;
  // The vertical scale, about 2.771, assumes a picture 1.6 times as wide as high, whatever mode is
  // set.
  projection._22 = 1.6f * cot;
  projection._33 = depth;
  // Copies the view depth into w, which gives the perspective division.
  projection._34 = 1.0f;
  projection._43 = -10.0f * depth;
  if (FAILED(s_hw.device->SetTransform(D3DTS_WORLD, &identity)))
    PR_Error(PR_ERROR_SET_TRANSFORM, "Cannot set world matrix", " ");
  if (FAILED(s_hw.device->SetTransform(D3DTS_VIEW, &identity)))
    PR_Error(PR_ERROR_SET_TRANSFORM, "Cannot set view matrix", " ");
  if (FAILED(s_hw.device->SetTransform(D3DTS_PROJECTION, &projection)))
    PR_Error(PR_ERROR_SET_TRANSFORM, "Cannot set projection matrix", " ");
}

void PR_BeginFrame() {
  if (s_hw.hardwareState == PR_HARDWARE_READY && s_hw.device) {
    HRESULT hr = s_hw.device->BeginScene();
    // A failed BeginScene is only logged, and only in debug mode; the frame goes on.
    if (FAILED(hr) && s_settings.debug)
      PR_LogMessage(PR_LOG_ERROR, "File: %s\nLine: %d\nError: %s\n", __FILE__, __LINE__, PR_GetErrorString(hr));
  }
  // From here on the steps run even when no scene was opened.
  for (int stream = 0; stream < 8; ++stream) PR_SetStreamSource(stream, nullptr, 0);
  PR_SetVertexProcessingUnset();
  PR_BeginSceneLights();
}

void PR_ShutdownLibrary() {
  int saved = EnterLibraryContext();
  PR_ShutdownHardware();
  LeaveLibraryContext(saved);
}

// Shaders and bound textures are let go while the device still exists, since a bound texture is
// referenced by the device. The leak report comes after the releases.
void PR_ShutdownHardware() {
  PR_FreeAllVertexShaders();
  PR_FreeAllPixelShaders();
  if (s_hw.device)
    for (DWORD stage = 0; stage < PR_STAGES; ++stage) s_hw.device->SetTexture(stage, nullptr);
  PR_ClearStreamSources();
  PR_ClearDest();
  if (s_hw.backBuffer) s_hw.backBuffer->Release();
  s_hw.backBuffer = nullptr;
  // Goes through the whole table, not just adapterCount rows; unused rows hold null. The d3d
  // pointers in the rows are copies without references, so they are only cleared, and the object
  // is released once below.
  for (PR_AdapterRecord& row : s_hw.adapters) {
    if (row.device) row.device->Release();
    row.device = nullptr;
    row.d3d = nullptr;
  }
  s_hw.device = nullptr;
  if (s_hw.d3d) s_hw.d3d->Release();
  s_hw.d3d = nullptr;
  // Keeps PR_BeginFrame from opening a scene until the hardware is initialized again.
  s_hw.hardwareState = 0;
  PR_ReportMemoryLeaks();
  PR_Input_FreeLibrary();
}
