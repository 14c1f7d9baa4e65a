// Sweep rows that need a Direct3D device: raw texture files (a texture's
// levels as the texture saver writes them) made into device textures, and
// the loading of texture blocks into the texture table for the rows that
// hold them. The device lives in a hidden window of the sweep's own and is
// started once, by the first row that needs it.
#include "SweepDriver.h"

#include "PR_Hardware.h"
#include "PR_TextureFormat.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0String.h"
#include "R0Texture.h"

#include <windows.h>


namespace {

bool g_device;

uint32_t RowsInUse() {
  uint32_t count = 0;
  R0TextureList(nullptr, &count);
  return count;
}

// Block-compressed formats lock as rows of 4 x 4 blocks.
bool BlockCompressed(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

// Every byte of every level, as a drawing or a copy would read them.
SweepResult ReadBack(IDirect3DTexture9* texture) {
  if (!texture) return SweepAccepted();  // a row without a texture draws as none
  volatile uint32_t sum = 0;
  for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (texture->GetLevelDesc(level, &desc) != D3D_OK ||
        texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
      return SweepFailed("level " + std::to_string(level) + " of a loaded texture cannot be locked");
    const uint32_t rows = BlockCompressed(desc.Format) ? (desc.Height + 3) / 4 : desc.Height;
    const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
    for (uint32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < locked.Pitch; ++x) sum = sum + bits[y * uint32_t(locked.Pitch) + uint32_t(x)];
    texture->UnlockRect(level);
  }
  return SweepAccepted();
}

// Textures as the engine makes them (its pixel formats 8, 2 and 6, with and
// without levels below the first), each saved by the texture saver.
void RawTextureSeeds(std::vector<SweepBytes>* out) {
  if (!g_device) {
    out->push_back({});  // shown as failing: the row cannot run
    return;
  }
  const R0HeapID heap = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  const struct {
    const char* name;
    uint32_t width, height, format, levels;
  } textures[] = {{"mipped", 8, 8, 8, 4}, {"wide", 5, 3, 2, 1}, {"soft", 4, 4, 6, 2}};
  for (const auto& t : textures) {
    R0String name;
    const R0TextureHandle handle =
        R0TextureCreate(R0StringViewCString(&name, t.name), t.width, t.height, t.format, 0, t.levels);
    R0SurfaceLock lock;
    if (handle && R0TextureLock(handle, &lock) == 0) {
      for (uint32_t y = 0; y < t.height; ++y)
        for (int32_t x = 0; x < lock.pitch; ++x) lock.bits[y * uint32_t(lock.pitch) + uint32_t(x)] = uint8_t(x * 29 + y * 7);
      R0TextureUnlock(&lock);
    }
    const std::string path = SweepScratchFolder() + "\\" + t.name + ".tex";
    R0String file;
    if (handle && R0TextureSave(handle, R0_LOC_NATIVEPATH_ID, R0StringViewCString(&file, path.c_str()), 2) == 0)
      out->push_back(SweepReadFile(path));
    DeleteFileA(path.c_str());
    R0TextureRelease(handle);
  }
  R0MemorySetHeapID(heap);
}

// A raw texture file loaded as the game loads one by name, its texture read
// back whole, then given back: the table holds what it held before.
SweepResult RunRawTexture(uint8_t* data, uint32_t size) {
  if (!g_device) return SweepFailed("no Direct3D device");
  const uint32_t before = RowsInUse();
  const std::string path = SweepWriteScratch("sweep.tex", data, size);
  R0String name;
  const R0TextureHandle handle = R0TextureLoad(R0_LOC_NATIVEPATH_ID, R0StringViewCString(&name, path.c_str()), 2, 0);
  if (!handle) return RowsInUse() == before ? SweepRefused() : SweepFailed("a refused file left a texture row");
  if (!R0TextureGetEntry(handle)) return SweepFailed("the handle a loaded file gave names no texture row");
  const SweepResult read = ReadBack(R0TextureGetD3DTexture(handle));
  R0TextureRelease(handle);
  if (read.outcome == SWEEP_FAILED) return read;
  return RowsInUse() == before ? read : SweepFailed("a texture row outlived its release");
}

}  // namespace

void SweepStartDevice() {
  static bool started;
  if (started) return;
  started = true;
  const R0HeapID heap = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "sqfuzz";
  RegisterClassA(&wc);
  // Never shown: the device only makes textures and buffers.
  HWND window = CreateWindowExA(0, "sqfuzz", "sqfuzz", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                wc.hInstance, nullptr);
  if (window) {
    PR_SetWindow(window, wc.hInstance);
    PR_GetSettings()->windowed = 1;
    PR_GetSettings()->color32 = 1;
    PR_InitializeLibrary();
    g_device = PR_SetMode(64, 64, 60) == 1 && PR_GetHardwareState()->device;
  }
  if (g_device) {
    PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
    R0TextureSystemInit(100);
    R0TextureSetReplaceExisting(false);
  }
  R0MemorySetHeapID(heap);
}

bool SweepHasDevice() { return g_device; }

SweepResult SweepRunTexturesOnDevice(uint8_t* block) {
  if (!g_device) return SweepFailed("no Direct3D device");
  const uint32_t before = RowsInUse();
  if (R0TextureLoadBlock(block, 2) != 0) return SweepFailed("a prepared texture block did not load");
  std::vector<R0TextureHandle> handles(R0TextureGetRowCount());
  uint32_t count = uint32_t(handles.size());
  R0TextureList(handles.data(), &count);
  SweepResult result = SweepAccepted();
  for (uint32_t i = 0; i < count && result.outcome != SWEEP_FAILED; ++i) result = ReadBack(R0TextureGetD3DTexture(handles[i]));
  if (R0TextureUnloadBlock(block) != 0 && result.outcome != SWEEP_FAILED)
    result = SweepFailed("a loaded texture block did not unload");
  // A block's rows are kept past its unloading until their level ends.
  if (R0MemoryGetHeapID() != R0_HEAP_GLOBAL) R0TextureFreeAll();
  if (result.outcome != SWEEP_FAILED && RowsInUse() != before) result = SweepFailed("texture rows outlived their block");
  return result;
}

void SweepAddDeviceFormats(std::vector<SweepFormat>* rows) {
  SweepFormat raw = {"raw-texture", RawTextureSeeds, RunRawTexture, false, false, 0, true};
  raw.prepare = SweepStartDevice;
  rows->push_back(raw);
}
