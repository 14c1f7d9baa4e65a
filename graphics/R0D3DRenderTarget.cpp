// Render targets and the 32 texture slots behind them. A texture slot owns
// a row of the texture table whose texture is a render target in the
// display format; a surface-only slot owns a lockable surface. Records
// read their surfaces from their slot, because a device reset replaces
// every slot's surfaces while the records that viewports point to stay.
#include "R0D3DRenderTarget.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Surface.h"
#include "R0D3DRawTexture.h"
#include "R0Memory.h"
#include "R0String.h"
#include "R0TextureInternal.h"

// Creates, selects and frees render targets, and carries them across a device reset. A caller
// holds an R0D3DRenderTarget record, which names a slot by number; the slot owns the Direct3D
// surfaces, and Sync copies their current pointers into the record before use. s_current tells
// which record the device draws to, with s_backBuffer standing for the screen. Around a reset,
// R0D3DReleaseSlotSurfaces must run first and R0D3DRebuildSlots after it. A slot is in use exactly
// while its key is nonzero.
static R0D3DTextureSlot s_slots[R0_D3D_SLOT_COUNT + 1];  // 0 unused
static R0D3DRenderTarget s_backBuffer;
// Never null: selecting null stores the back buffer's record.
static R0D3DRenderTarget* s_current = &s_backBuffer;
// Holds a reference of its own, taken when the back buffer is left and released when it is
// selected again.
static IDirect3DSurface9* s_backDepth = nullptr;  // the back buffer's, while a slot is current

static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

// Clearing the pointer lets the same surface be passed twice without a second release.
static void ReleaseSurface(IDirect3DSurface9** surface) {
  if (*surface) (*surface)->Release();
  *surface = nullptr;
}

static D3DFORMAT DisplayFormat() {
  D3DDISPLAYMODE mode = {};
  Device()->GetDisplayMode(0, &mode);
  return mode.Format;
}

static bool CanRenderToTexture(D3DFORMAT format) {
  D3DDEVICE_CREATION_PARAMETERS params;
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->d3d || Device()->GetCreationParameters(&params) != D3D_OK) return false;
  // Asks whether textures of this format can be render targets while the display runs in that same
  // format.
  return hw->d3d->CheckDeviceFormat(params.AdapterOrdinal, params.DeviceType, format, D3DUSAGE_RENDERTARGET,
                                    D3DRTYPE_TEXTURE, format) == D3D_OK;
}

// A failed depth surface ends the program through the library's error path.
static bool CreateDepth(R0D3DTextureSlot* slot) {
  // A slot that wants no depth counts as a success with a null depth surface.
  if (!slot->hasDepth) return true;
  // TRUE here is the discard flag: depth contents need not survive another depth surface being
  // set, so clear them after selecting the target.
  if (Device()->CreateDepthStencilSurface(slot->width, slot->height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE,
                                          &slot->depth, nullptr) == D3D_OK)
    return true;
  slot->depth = nullptr;
  PR_Error(PR_ERROR_TEXTURE, "CreateSurface for texture failed", "R0D3DCreateSlotTarget");
  return false;
}

// The slot's surfaces in the default pool: a render texture in its row, or
// a lockable surface. False when Direct3D refuses them.
static bool BuildSurfaces(R0D3DTextureSlot* slot) {
  if (slot->kind == R0_SLOT_SURFACE) {
    // TRUE makes the surface lockable, which R0D3DLockRenderTarget depends on for surface-only
    // slots.
    if (Device()->CreateRenderTarget(slot->width, slot->height, R0D3DGetFormatFromPixelFormat(slot->pixelFormat),
                                     D3DMULTISAMPLE_NONE, 0, TRUE, &slot->surface, nullptr) != D3D_OK) {
      slot->surface = nullptr;
      return false;
    }
    return CreateDepth(slot);
  }
  const D3DFORMAT format = DisplayFormat();
  IDirect3DTexture9* texture = nullptr;
  if (!CanRenderToTexture(format) ||
      Device()->CreateTexture(slot->width, slot->height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                              nullptr) != D3D_OK)
    return false;
  // From here the texture belongs to the table row, and ReleaseSurfaces parts with it through
  // R0TextureDetach.
  R0TextureAttach(slot->texture, texture, 1);
  // This adds a reference that the slot must release, apart from the texture itself.
  texture->GetSurfaceLevel(0, &slot->surface);
  const R0TextureEntry* row = R0TextureGetEntry(slot->texture);
  // A render texture takes the display's format, so its format fields come from the row once the
  // texture is attached, not from the caller.
  slot->pixelFormat = row->pixelFormat;
  slot->bytesPerPixel = row->bytesPerPixel;
  return CreateDepth(slot);
}

// Direct3D refuses to reset a device while default-pool resources remain. Size, kind, key and
// owner stay in the slot, which is what BuildSurfaces needs to make the surfaces again.
static void ReleaseSurfaces(R0D3DTextureSlot* slot) {
  ReleaseSurface(&slot->surface);
  ReleaseSurface(&slot->depth);
  if (slot->kind == R0_SLOT_TEXTURE) R0TextureDetach(slot->texture);
}

// Null for slot 0 and for numbers beyond the table. A slot inside the range is returned even when
// it is free.
const R0D3DTextureSlot* R0D3DGetSlot(int slot) {
  return slot >= 1 && slot <= R0_D3D_SLOT_COUNT ? &s_slots[slot] : nullptr;
}

int R0D3DFindFreeSlot() {
  for (int i = 1; i <= R0_D3D_SLOT_COUNT; ++i)
    if (!s_slots[i].key) return i;
  return -1;
}

int R0D3DCreateSlotTarget(uint32_t width, uint32_t height, uint32_t, const char* name, bool depth) {
  const int index = R0D3DFindFreeSlot();
  // Checked before a texture row is taken, so these failures leave nothing to undo.
  if (index < 0 || !Device() || !name) return -1;
  const R0TextureHandle texture = R0TextureTakeRenderRow(name);
  if (!texture) return -1;
  R0D3DTextureSlot& slot = s_slots[index];
  slot = {};
  slot.key = R0TextureGetKey(texture);
  slot.ownerHeap = R0MemoryGetHeapID();
  // The heap current at creation owns the slot: R0D3DFreeHeapSlots frees by it and
  // R0D3DRebuildSlots makes it current again.
  slot.kind = R0_SLOT_TEXTURE;
  slot.texture = uint16_t(texture);
  slot.width = uint16_t(width);
  slot.height = uint16_t(height);
  slot.hasDepth = depth;
  // On failure the surface, the row and the slot are given back, which leaves the slot's key at
  // zero and the slot free.
  if (!BuildSurfaces(&slot)) {
    ReleaseSurface(&slot.surface);
    R0TextureFreeRow(texture);
    slot = {};
    return -1;
  }
  return index;
}

int R0D3DCreateSlotSurfaceTarget(uint32_t width, uint32_t height, D3DFORMAT format, bool depth) {
  const int index = R0D3DFindFreeSlot();
  if (index < 0 || !Device()) return -1;
  R0D3DTextureSlot& slot = s_slots[index];
  slot = {};
  // There is no texture row to supply a key, so a fixed one marks the slot as used.
  slot.key = R0_SLOT_SURFACE_KEY;
  slot.ownerHeap = R0MemoryGetHeapID();
  slot.kind = R0_SLOT_SURFACE;
  slot.width = uint16_t(width);
  slot.height = uint16_t(height);
  slot.bytesPerPixel = uint16_t(R0D3DGetFormatBytes(format));
  // The format is stored as an engine number and mapped back when the surface is built. X8R8G8B8
  // becomes 8 and is created as A8R8G8B8; a format without a number becomes 0 and is created in
  // the display's format.
  slot.pixelFormat = R0D3DGetPixelFormatFromFormat(format);
  slot.hasDepth = depth;
  if (!BuildSurfaces(&slot)) {
    slot = {};
    return -1;
  }
  return index;
}

// Freeing keeps the record of a slot's size unless asked to clear it.
void R0D3DFreeSlot(int index, bool clear) {
  // Slot 0, numbers out of range and free slots are ignored, so callers can loop over the whole
  // table or pass the slot of a record that has none.
  if (index < 1 || index > R0_D3D_SLOT_COUNT || !s_slots[index].key) return;
  R0D3DTextureSlot& slot = s_slots[index];
  // The device holds references to the surfaces it draws to, so the back buffer is selected before
  // they are released.
  if (s_current != &s_backBuffer && s_current->slot == index) R0D3DSelectRenderTarget(nullptr);
  ReleaseSurfaces(&slot);
  if (slot.kind == R0_SLOT_TEXTURE) R0TextureFreeRow(slot.texture);
  // Without clear, the zero key alone makes the slot available again, while its width and height
  // can still be read through R0D3DGetSlot.
  if (clear) slot = {};
  else slot.key = 0;
}

void R0D3DFreeAllSlots(bool clear) {
  for (int i = 1; i <= R0_D3D_SLOT_COUNT; ++i) R0D3DFreeSlot(i, clear);
}

void R0D3DFreeHeapSlots(uint8_t heap) {
  // The global heap stands for all slots, whoever owns them; another heap frees just its own.
  for (int i = 1; i <= R0_D3D_SLOT_COUNT; ++i)
    if (heap == R0_HEAP_GLOBAL || s_slots[i].ownerHeap == heap) R0D3DFreeSlot(i, true);
}

void R0D3DReleaseSlotSurfaces() {
  R0D3DSelectRenderTarget(nullptr);  // the device lets go of the slot's surfaces
  // Selecting the back buffer normally releases this already, but that call returns early when
  // there is no device.
  ReleaseSurface(&s_backDepth);
  // Keys and texture rows are kept, unlike in R0D3DFreeSlot, so the rebuild can tell which slots
  // to fill.
  for (int i = 1; i <= R0_D3D_SLOT_COUNT; ++i)
    if (s_slots[i].key) ReleaseSurfaces(&s_slots[i]);
}

void R0D3DRebuildSlots() {
  const R0HeapID heap = R0MemoryGetHeapID();
  for (int i = 1; i <= R0_D3D_SLOT_COUNT; ++i) {
    R0D3DTextureSlot& slot = s_slots[i];
    if (!slot.key) continue;
    // Memory taken from the current heap during the rebuild then belongs to the slot's owner. The
    // caller's heap is restored after the loop.
    R0MemorySetHeapID(slot.ownerHeap);
    BuildSurfaces(&slot);
  }
  R0MemorySetHeapID(heap);
}

// Records

static R0D3DRenderTarget* NewRecord(int slot) {
  auto* target = static_cast<R0D3DRenderTarget*>(R0MemoryAllocZeroed(sizeof(R0D3DRenderTarget)));
  if (!target) return nullptr;
  // A failed slot number of -1 is stored as 0. The caller still gets a record, with zero size and
  // no surfaces, which selection and locking turn down.
  target->slot = slot > 0 ? slot : 0;
  if (slot <= 0) return target;
  const R0D3DTextureSlot& s = s_slots[slot];
  target->width = s.width;
  target->height = s.height;
  target->bytesPerPixel = s.bytesPerPixel;
  target->pixelFormat = s.pixelFormat;
  return target;
}

// The record's surfaces are its slot's as they are now.
static void Sync(R0D3DRenderTarget* target) {
  if (target == &s_backBuffer || target->slot <= 0) return;
  // Borrowed pointers: the slot keeps the references, so the record must not release these.
  target->surface = s_slots[target->slot].surface;
  target->depth = s_slots[target->slot].depth;
}

R0D3DRenderTarget* R0D3DCreateRenderTexture(const char* name, uint32_t width, uint32_t height, uint32_t,
                                            uint32_t reserved, bool depth) {
  R0D3DRenderTarget* target = NewRecord(R0D3DCreateSlotTarget(width, height, reserved, name, depth));
  if (target) Sync(target);
  return target;
}

R0D3DRenderTarget* R0D3DCreateRenderSurface(uint32_t width, uint32_t height, uint32_t, D3DFORMAT format) {
  R0D3DRenderTarget* target = NewRecord(R0D3DCreateSlotSurfaceTarget(width, height, format, false));
  if (target) Sync(target);
  return target;
}

void R0D3DDestroyRenderTarget(R0D3DRenderTarget* target) {
  if (!target || target == &s_backBuffer) return;
  // The order matters: the device stops using the target, the device context gives up its surface,
  // the slot frees the surfaces, and the record goes last because the earlier steps read it.
  if (s_current == target) R0D3DSelectRenderTarget(nullptr);
  R0D3DReleaseRenderTargetDC(target);
  R0D3DFreeSlot(target->slot, true);
  // The record returns to the heap it came from, which may not be the current one.
  R0MemoryFreeToHeap(target, R0HeapID(R0MemoryFindHeap(target)));
}

R0TextureHandle R0D3DGetRenderTargetTexture(const R0D3DRenderTarget* target) {
  // The back buffer and records without a slot have slot 0, and surface-only slots have no
  // texture; these give the null handle.
  if (!target || target->slot <= 0 || s_slots[target->slot].kind != R0_SLOT_TEXTURE) return 0;
  return s_slots[target->slot].texture;
}

// The back buffer and selection

void R0D3DSetBackBufferTarget() {
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  const D3DFORMAT format = R0D3DGetSurfaceFormat(back);
  s_backBuffer = {};
  s_backBuffer.width = R0D3DGetSurfaceWidth(back);
  s_backBuffer.height = R0D3DGetSurfaceHeight(back);
  s_backBuffer.bytesPerPixel = R0D3DGetFormatBytes(format);
  s_backBuffer.pixelFormat = R0D3DGetPixelFormatFromFormat(format);
  // Borrowed from the hardware state, without a reference. A null back buffer gives a record of
  // zero size.
  s_backBuffer.surface = back;
}

R0D3DRenderTarget* R0D3DGetBackBufferTarget() {
  // The record follows the device's back buffer, which a reset replaces.
  if (s_backBuffer.surface != PR_GetHardwareState()->backBuffer) R0D3DSetBackBufferTarget();
  return &s_backBuffer;
}

R0D3DRenderTarget* R0D3DGetCurrentRenderTarget() {
  return s_current == &s_backBuffer ? R0D3DGetBackBufferTarget() : s_current;
}

void R0D3DSelectRenderTarget(R0D3DRenderTarget* target) {
  IDirect3DDevice9* device = Device();
  if (!device) return;
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!target || target == &s_backBuffer) {
    if (s_current != &s_backBuffer) {
      device->SetRenderTarget(0, hw->backBuffer);
      // The device takes its own reference to the depth surface, so the saved one can be released
      // right after.
      device->SetDepthStencilSurface(s_backDepth);
      ReleaseSurface(&s_backDepth);
      s_current = &s_backBuffer;
    }
    // Done even when the back buffer was already selected, so the library's destination follows a
    // replaced surface.
    PR_SetDest(hw->backBuffer);
    return;
  }
  // Refreshed before the checks, so a rebuilt surface is used and a slot without one leaves the
  // selection as it was.
  Sync(target);
  if (target == s_current || !target->surface) return;
  // Saved only on leaving the back buffer. Going from target A to target B must not save, or A's
  // depth surface would take the place of the back buffer's.
  if (s_current == &s_backBuffer && device->GetDepthStencilSurface(&s_backDepth) != D3D_OK) s_backDepth = nullptr;
  device->SetRenderTarget(0, target->surface);
  // Null for a target without depth, which detaches the previous depth surface; its size might not
  // suit this target.
  device->SetDepthStencilSurface(target->depth);
  s_current = target;
  PR_SetDest(target->surface);
}

// Locks and device contexts

int R0D3DLockRenderTarget(R0D3DRenderTarget* target, R0SurfaceLock* lock, bool readOnly) {
  *lock = {};
  // The lock is cleared beforehand, so this failure leaves it empty. Zero means success.
  if (!target) return 1;
  // Texture targets are locked through the texture table, and readOnly has no effect on them.
  if (const R0TextureHandle texture = R0D3DGetRenderTargetTexture(target)) return R0TextureLock(texture, lock);
  if (target == &s_backBuffer) R0D3DGetBackBufferTarget();
  Sync(target);
  D3DLOCKED_RECT locked;
  if (!target->surface || target->surface->LockRect(&locked, nullptr, readOnly ? D3DLOCK_READONLY : 0) != D3D_OK) return 1;
  target->surface->AddRef();  // the unlock releases it, as for textures
  *lock = {static_cast<uint8_t*>(locked.pBits), locked.Pitch, uint16_t(target->width), uint16_t(target->height),
           target->pixelFormat, target->surface};
  return 0;
}

void R0D3DUnlockRenderTarget(R0SurfaceLock* lock) { R0TextureUnlock(lock); }

int R0D3DSaveRenderTargetJPEG(R0D3DRenderTarget* target, uint32_t location, const R0String* name, int x, int y,
                              int width, int height) {
  R0SurfaceLock lock;
  if (R0D3DLockRenderTarget(target, &lock, true) != 0) return 1;
  // The result is kept so that the surface is unlocked whether or not the save succeeds.
  const int result = R0SurfaceSaveJPEG(&lock, location, name, x, y, width, height);
  R0D3DUnlockRenderTarget(&lock);
  return result;
}

HDC R0D3DGetRenderTargetDC(R0D3DRenderTarget* target) {
  if (!target) return nullptr;
  // A record has one device context at a time; asking again returns the open one.
  if (target->dc) return target->dc;
  if (const R0TextureHandle texture = R0D3DGetRenderTargetTexture(target)) {
    IDirect3DTexture9* d3d = R0TextureGetD3DTexture(texture);
    if (!d3d || d3d->GetSurfaceLevel(0, &target->held) != D3D_OK) target->held = nullptr;
  } else {
    if (target == &s_backBuffer) R0D3DGetBackBufferTarget();
    Sync(target);
    target->held = target->surface;
    // GetSurfaceLevel adds a reference in the texture branch, so one is added here too and the
    // release is the same for both.
    if (target->held) target->held->AddRef();
  }
  if (target->held && target->held->GetDC(&target->dc) != D3D_OK) {
    // A failed GetDC drops the reference at once, so a record with a context always has a held
    // surface; R0D3DReleaseRenderTargetDC relies on that.
    target->dc = nullptr;
    ReleaseSurface(&target->held);
  }
  return target->dc;
}

void R0D3DReleaseRenderTargetDC(R0D3DRenderTarget* target) {
  if (!target || !target->dc) return;
  // The context must go back while the surface is still referenced.
  target->held->ReleaseDC(target->dc);
  target->dc = nullptr;
  ReleaseSurface(&target->held);
}

// The shared scratch texture

R0TextureHandle R0D3DGetTempTexture(uint32_t width, uint32_t height) {
  static const char* const kName = "Temp16Texture";
  R0TextureHandle handle = R0TextureFindByName(kName);
  // Otherwise each side doubles from its present size, or from 128 x 16 at first. With 256 x 16 in
  // place, a request for 100 x 40 gives 256 x 64: the width already fits and the height goes 16,
  // 32, 64.
  if (handle && R0TextureGetWidth(handle) >= width && R0TextureGetHeight(handle) >= height) return handle;
  // Sides only grow, so that earlier requests still fit.
  uint32_t w = handle ? R0TextureGetWidth(handle) : 128, h = handle ? R0TextureGetHeight(handle) : 16;
  while (w < width) w *= 2;
  while (h < height) h *= 2;
  const R0HeapID heap = R0MemoryGetHeapID();
  const bool replace = R0TextureGetReplaceExisting();
  // The texture is shared, so it is made in the global heap rather than the caller's, and
  // replacing is switched on because the smaller one may exist under the same name. Both settings
  // are put back afterwards.
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0TextureSetReplaceExisting(true);
  R0String* name = R0StringCreateFromCString(kName, R0_STRING_ANSI);
  handle = R0TextureCreate(name, w, h, 2, 0, 1);
  R0StringFree(name);
  R0TextureSetReplaceExisting(replace);
  R0MemorySetHeapID(heap);
  return handle;
}
