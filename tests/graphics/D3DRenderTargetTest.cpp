// Render targets on the real device: the 32 slots and their surfaces, the
// records viewports point to and their selection, a device reset that
// rebuilds every slot, the screen quad, and the shared scratch texture.
#include "PR_DeviceFixture.h"
#include "PR_Surface.h"
#include "R0D3DRenderTarget.h"
#include "R0D3DTextureLevels.h"
#include "R0D3DUtil.h"
#include "R0Memory.h"
#include "R0PixelFormat.h"
#include "R0String.h"
#include "R0Texture.h"

namespace {

// Every test starts with the back buffer selected and existing textures not replaced, on top of
// the device the base fixture sets up. Tests that switch the current heap to the level's put it
// back to the global one themselves, since nothing here restores it.
class RenderTargetTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    R0TextureSystemInit(100);
    R0TextureSetReplaceExisting(false);
    R0TextureSetPermanent(true);
    R0D3DSetBackBufferTarget();
  }
  // The back buffer is selected first, so that no slot's surface is still the device's target when
  // the slots go. The texture system comes last because freeing a texture slot also frees its
  // texture row.
  void TearDown() override {
    R0D3DSelectRenderTarget(nullptr);
    R0D3DFreeAllSlots(true);
    R0TextureSystemInit(0);
  }

  // Locks the back buffer for reading and drops the alpha byte, so results compare with plain RGB
  // values. A failed lock, as on a back buffer not created lockable, gives 0xBADBAD, which matches
  // no colour expected here.
  static uint32_t BackPixel(int x, int y) {
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xBADBAD;
    const uint32_t pixel = PR_Pixel32(locked.pBits, locked.Pitch, x, y) & 0xFFFFFF;
    back->UnlockRect();
    return pixel;
  }

  // A null surface leaves the description zeroed, which is D3DFMT_UNKNOWN, so a missing depth
  // buffer fails the comparison instead of crashing.
  static D3DFORMAT DepthFormat(IDirect3DSurface9* depth) {
    D3DSURFACE_DESC desc = {};
    if (depth) depth->GetDesc(&desc);
    return desc.Format;
  }

  // Depth is required only of a slot that asked for it, and a device texture only of one whose
  // kind is texture, so the one check serves every mix of slots.
  static bool HasSurfaces(int index) {
    const R0D3DTextureSlot* slot = R0D3DGetSlot(index);
    if (!slot->surface || (slot->hasDepth && !slot->depth)) return false;
    return slot->kind != R0_SLOT_TEXTURE || R0TextureGetD3DTexture(slot->texture);
  }
};

// Slots are handed out from 1 upwards, lowest free one first. Index 0 is kept out of use so that a
// record can hold it to mean "no slot".
TEST_F(RenderTargetTest, SlotsHoldTexturesOrSurfacesAndRunOutAfterThirtyTwo) {
  const int textured = R0D3DCreateSlotTarget(64, 32, 0, "Mirror", true);
  ASSERT_EQ(textured, 1);
  const R0D3DTextureSlot* slot = R0D3DGetSlot(textured);
  EXPECT_EQ(slot->kind, R0_SLOT_TEXTURE);
  EXPECT_EQ(slot->texture, R0TextureFindByName("Mirror"));
  EXPECT_EQ(slot->key, R0TextureGetKey(slot->texture));
  EXPECT_EQ(R0TextureGetWidth(slot->texture), 64u);
  EXPECT_EQ(R0TextureGetHeight(slot->texture), 32u);
  EXPECT_EQ(R0TextureGetPixelFormat(slot->texture), 8u);  // the 32-bit display's
  EXPECT_EQ(R0TextureGetEntry(slot->texture)->references, 1u);
  EXPECT_EQ(DepthFormat(slot->depth), D3DFMT_D16);

  const int bare = R0D3DCreateSlotSurfaceTarget(16, 8, D3DFMT_R5G6B5, false);
  ASSERT_EQ(bare, 2);
  slot = R0D3DGetSlot(bare);
  // A bare surface has no texture key to borrow, so it carries a fixed one; a key of 0 would mark
  // the slot as free.
  EXPECT_EQ(slot->key, R0_SLOT_SURFACE_KEY);
  EXPECT_EQ(slot->kind, R0_SLOT_SURFACE);
  EXPECT_EQ(slot->texture, 0u);
  // R5G6B5 takes 16 bits, hence 2 bytes. The format number on the next line is the engine's own,
  // not the D3DFORMAT value.
  EXPECT_EQ(slot->bytesPerPixel, 2u);
  EXPECT_EQ(slot->pixelFormat, 2u);
  EXPECT_NE(slot->surface, nullptr);
  EXPECT_EQ(slot->depth, nullptr);

  for (int i = 3; i <= 32; ++i) ASSERT_EQ(R0D3DCreateSlotSurfaceTarget(8, 8, D3DFMT_X8R8G8B8, i == 32), i);
  EXPECT_EQ(R0D3DFindFreeSlot(), -1);
  // With all slots taken the record is still made, but with slot 0 and no surface or texture. A
  // caller has to test the slot, as a non-null pointer proves nothing.
  R0D3DRenderTarget* none = R0D3DCreateRenderTexture("Late", 8, 8, 8, 0, false);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->slot, 0);
  EXPECT_EQ(none->surface, nullptr);
  EXPECT_EQ(R0D3DGetRenderTargetTexture(none), 0u);
  R0D3DDestroyRenderTarget(none);

  // Freeing a texture slot frees its row; the slot is the next one taken.
  R0D3DFreeSlot(textured, true);
  EXPECT_EQ(R0TextureFindByName("Mirror"), 0u);
  EXPECT_EQ(R0D3DFindFreeSlot(), textured);
  EXPECT_TRUE(PR_Reports().errors.empty());
}

// Ownership follows the heap that is current at creation: slot 1 belongs to the global heap, and
// slots 2, 3 and 4 to the level, the last one through the record "Current".
TEST_F(RenderTargetTest, ALevelsStopFreesOnlyItsOwnSlotsAndRows) {
  ASSERT_EQ(R0D3DCreateSlotTarget(8, 8, 0, "Global", false), 1);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  ASSERT_EQ(R0D3DCreateSlotTarget(8, 8, 0, "Level", false), 2);
  ASSERT_EQ(R0D3DCreateSlotSurfaceTarget(8, 8, D3DFMT_X8R8G8B8, false), 3);
  R0D3DRenderTarget* current = R0D3DCreateRenderTexture("Current", 8, 8, 8, 0, false);
  R0D3DSelectRenderTarget(current);
  // Runs while the level's heap is current and one of its targets is selected, so the selection
  // has to fall back to the back buffer as that slot is freed.
  R0TextureFreeAll();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_EQ(R0D3DGetSlot(1)->key, R0TextureGetKey(R0TextureFindByName("Global")));
  EXPECT_NE(R0TextureFindByName("Global"), 0u);
  for (int slot : {2, 3, 4}) EXPECT_EQ(R0D3DGetSlot(slot)->key, 0u) << slot;
  EXPECT_EQ(R0TextureFindByName("Level"), 0u);
  EXPECT_EQ(R0D3DGetCurrentRenderTarget(), R0D3DGetBackBufferTarget());
  // The record's slot is already gone, so only its memory remains to be returned. The heap is
  // named because the global one is current again by now.
  R0MemoryFreeToHeap(current, R0_HEAP_LEVEL1);
}

TEST_F(RenderTargetTest, AResetRebuildsEverySlotInItsOwnersHeap) {
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  ASSERT_EQ(R0D3DCreateSlotTarget(32, 32, 0, "Level", true), 1);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  // Slots 2 to 32 alternate between textures without depth (even) and surfaces with depth (odd),
  // so the reset meets both kinds in a full table.
  for (int i = 2; i <= 32; ++i)
    ASSERT_EQ(i % 2 ? R0D3DCreateSlotSurfaceTarget(8, 8, D3DFMT_X8R8G8B8, true)
                    : R0D3DCreateSlotTarget(16, 16, 0, ("Slot" + std::to_string(i)).c_str(), false),
              i);
  R0D3DRenderTarget* target = R0D3DCreateRenderTexture("Target", 8, 8, 8, 0, true);
  ASSERT_NE(target, nullptr);  // made even without a free slot
  EXPECT_EQ(target->slot, 0);
  R0D3DDestroyRenderTarget(target);
  R0D3DFreeSlot(32, true);
  target = R0D3DCreateRenderTexture("Target", 8, 8, 8, 0, true);
  ASSERT_EQ(target->slot, 32);
  R0D3DSelectRenderTarget(target);

  // Direct3D 9 refuses a reset while default-pool resources are alive, so D3D_OK also shows that
  // every slot, the selected target included, let go of its surfaces first.
  ASSERT_EQ(R0D3DResetDevice(), D3D_OK);
  for (int i = 1; i <= 32; ++i) EXPECT_TRUE(HasSurfaces(i)) << "slot " << i;
  // The global heap is current during the reset, so the level's heap can only have come from what
  // the slot remembers.
  EXPECT_EQ(R0D3DGetSlot(1)->ownerHeap, R0_HEAP_LEVEL1);
  EXPECT_EQ(R0TextureGetEntry(R0D3DGetSlot(1)->texture)->ownerHeap, R0_HEAP_LEVEL1);
  EXPECT_EQ(R0TextureGetWidth(R0D3DGetSlot(1)->texture), 32u);
  // The earlier selection does not survive a reset; whoever was drawing to a target must select it
  // again.
  EXPECT_EQ(R0D3DGetCurrentRenderTarget(), R0D3DGetBackBufferTarget());
  EXPECT_EQ(R0D3DGetBackBufferTarget()->surface, PR_GetHardwareState()->backBuffer);
  EXPECT_EQ(R0D3DGetBackBufferTarget()->width, 640u);

  // The record follows its slot's new surfaces.
  R0D3DSelectRenderTarget(target);
  EXPECT_NE(target->surface, nullptr);
  R0D3DSelectRenderTarget(nullptr);
  R0D3DDestroyRenderTarget(target);
  EXPECT_EQ(R0D3DGetSlot(32)->key, 0u);
  EXPECT_TRUE(PR_Reports().errors.empty());
}

TEST_F(RenderTargetTest, DrawingGoesToTheSelectedTargetAndTheQuadToTheBackBuffer) {
  IDirect3DDevice9* device = Device();
  R0D3DRenderTarget* target = R0D3DCreateRenderTexture("Canvas", 16, 16, 8, 0, true);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->slot, 1);
  R0D3DSelectRenderTarget(target);
  EXPECT_EQ(R0D3DGetCurrentRenderTarget(), target);
  // Selecting a target also changes the renderer's destination size, here to 16 and back to 640
  // when null selects the back buffer.
  EXPECT_EQ(PR_GetDest()->width, 16);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
  R0D3DSelectRenderTarget(nullptr);
  EXPECT_EQ(PR_GetDest()->width, 640);
  IDirect3DSurface9* current = nullptr;
  device->GetRenderTarget(0, &current);
  EXPECT_EQ(current, PR_GetHardwareState()->backBuffer);
  // GetRenderTarget adds a reference, and one left on the back buffer would make a later device
  // reset fail.
  if (current) current->Release();

  R0SurfaceLock lock;
  ASSERT_EQ(R0D3DLockRenderTarget(target, &lock), 1);  // a default-pool texture cannot be locked
  HDC dc = R0D3DGetRenderTargetDC(target);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 3, 3) & 0xFFFFFF, 0x996633u);  // GDI's colours are blue-green-red
  R0D3DReleaseRenderTargetDC(target);
  EXPECT_EQ(target->dc, nullptr);

  // A 2 x 1 texture of red and blue drawn as a 4 x 2 quad at (10, 20).
  R0String* name = R0StringCreateFromCString("quad", R0_STRING_ANSI);
  const R0TextureHandle texture = R0TextureCreate(name, 2, 1, 8, 0);
  R0StringFree(name);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  R0TextureSetPixel(texture, 0, 0, red);
  R0TextureSetPixel(texture, 1, 0, blue);
  PR_Camera* camera = PR_ActiveTestCamera(-10);
  ASSERT_NE(camera, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->SetTexture(0, R0TextureGetD3DTexture(texture));
  // Point sampling keeps the two texels apart; linear filtering would blend red into blue as 2
  // texels stretch over 4 pixels.
  PR_SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // The arguments go by axis: both x, both y, both u, then both v. Columns 10 and 11 show the red
  // texel, 12 and 13 the blue one.
  R0D3DDrawScreenQuad(10, 13, 20, 21, 0, 1, 0, 1, nullptr);
  device->EndScene();
  device->SetTexture(0, nullptr);
  EXPECT_EQ(BackPixel(10, 20), 0xFF0000u);
  EXPECT_EQ(BackPixel(13, 21), 0x0000FFu);  // x2 and y2 are inside the quad
  EXPECT_EQ(BackPixel(14, 20), 0u);
  EXPECT_EQ(BackPixel(10, 22), 0u);

  // A tint is each corner's colour, modulating the texture.
  const uint32_t green = 0xFF00FF00;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->SetTexture(0, nullptr);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // No texture is bound, so the pixel shows the tint alone.
  R0D3DDrawScreenQuad(0, 1, 0, 1, 0, 1, 0, 1, &green);
  device->EndScene();
  EXPECT_EQ(BackPixel(1, 1), 0x00FF00u);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  PR_FreeCamera(camera);
  R0D3DDestroyRenderTarget(target);
}

// The cases build on each other, as the texture grows and never shrinks. Each side doubles on its
// own: 40 rows take the height from 16 through 32 to 64, the 10 x 10 request then changes nothing,
// and 600 takes the width from 256 through 512 to 1024.
TEST_F(RenderTargetTest, TheScratchTextureDoublesUntilTheRequestFits) {
  const struct { uint32_t width, height, expectedWidth, expectedHeight; } cases[] = {
      {1, 1, 128, 16},     {128, 16, 128, 16}, {129, 16, 256, 16},
      {100, 40, 256, 64},  {10, 10, 256, 64},  {600, 20, 1024, 64},
  };
  R0TextureHandle first = 0;
  R0MemorySetHeapID(R0_HEAP_LEVEL1);  // made in the global heap all the same
  for (const auto& c : cases) {
    const R0TextureHandle handle = R0D3DGetTempTexture(c.width, c.height);
    ASSERT_NE(handle, 0u);
    if (!first) first = handle;
    // Growing keeps the handle, so one obtained earlier stays valid while the size behind it
    // changes.
    EXPECT_EQ(handle, first);
    EXPECT_EQ(R0TextureGetWidth(handle), c.expectedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(R0TextureGetHeight(handle), c.expectedHeight) << c.width << " x " << c.height;
    EXPECT_EQ(R0TextureGetPixelFormat(handle), 2u);
    EXPECT_EQ(R0TextureGetEntry(handle)->ownerHeap, R0_HEAP_GLOBAL);
  }
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_EQ(R0TextureFindByName("Temp16Texture"), first);
  // The fixture turned this setting off, and fetching the scratch texture must leave it that way.
  EXPECT_FALSE(R0TextureGetReplaceExisting());
}

// Pixel (x, y) of a level of an A8R8G8B8 or A1R5G5B5 texture.
uint32_t LevelPixel(R0TextureHandle handle, uint32_t level, int x, int y) {
  IDirect3DTexture9* texture = R0TextureGetD3DTexture(handle);
  D3DLOCKED_RECT locked;
  D3DSURFACE_DESC desc;
  if (!texture || texture->GetLevelDesc(level, &desc) != D3D_OK ||
      texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return 0xBADBAD;
  // The pixel size has to match the format: reading 16-bit texels as 32-bit ones would step twice
  // too far along the row.
  const uint32_t pixel = desc.Format == D3DFMT_A1R5G5B5 ? PR_Pixel16(locked.pBits, locked.Pitch, x, y)
                                                         : PR_Pixel32(locked.pBits, locked.Pitch, x, y);
  texture->UnlockRect(level);
  return pixel;
}

TEST_F(RenderTargetTest, LevelsComeFromArraysAndAreRegeneratedFromLevelZero) {
  const uint32_t top[8] = {1, 2, 3, 4, 5, 6, 7, 8}, second[2] = {0xAA, 0xBB};
  const void* levels[] = {top, second};
  // The last argument packs the level count from bit 8 up and the bytes per pixel from bit 3: 2 <<
  // 8 | 4 << 3 means two levels of 4-byte pixels. Level 1 is 2 x 1, so its array holds two values.
  const R0TextureHandle wide = R0D3DCreateTextureFromLevels("wide", levels, 4, 2, 2 << 8 | 4 << 3);
  ASSERT_NE(wide, 0u);
  EXPECT_EQ(R0TextureGetD3DTexture(wide)->GetLevelCount(), 2u);
  EXPECT_EQ(LevelPixel(wide, 0, 3, 1), 8u);
  EXPECT_EQ(LevelPixel(wide, 1, 1, 0), 0xBBu);
  const uint16_t small[4] = {0x8001, 0x8002, 0x8003, 0x8004};
  const void* smallLevels[] = {small};
  const R0TextureHandle packed = R0D3DCreateTextureFromLevels("small", smallLevels, 2, 2, 1 << 8 | 2 << 3);
  ASSERT_NE(packed, 0u);
  EXPECT_EQ(R0TextureGetPixelFormat(packed), 5u);
  EXPECT_EQ(LevelPixel(packed, 0, 1, 1), 0x8004u);
  // Zero levels of zero bytes are refused with handle 0.
  EXPECT_EQ(R0D3DCreateTextureFromLevels("none", levels, 4, 2, 0), 0u);

  // A 4 x 4 texture with three levels: level 1 averages 2 x 2 blocks,
  // level 2 the whole, each channel in integers.
  R0String* name = R0StringCreateFromCString("mipped", R0_STRING_ANSI);
  const R0TextureHandle mipped = R0TextureCreate(name, 4, 4, 8, 0, 3);
  R0StringFree(name);
  R0SurfaceLock lock;
  ASSERT_EQ(R0TextureLock(mipped, &lock), 0);
  // The top left 2 x 2 block has one colour throughout; every other texel holds just its index y *
  // 4 + x as alpha. Rows are stepped by the lock's pitch, in bytes, which may exceed the width.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<uint32_t*>(lock.bits + y * lock.pitch)[x] = x < 2 && y < 2 ? 0xFF0A1401u : 0x01000000u * (y * 4 + x);
  R0TextureUnlock(&lock);
  ASSERT_EQ(R0TextureRefresh(mipped), 0);
  EXPECT_EQ(LevelPixel(mipped, 1, 0, 0), 0xFF0A1401u);
  // 50 / 4 is 12.5 and is cut to 12, or 0x0C, not rounded up.
  EXPECT_EQ(LevelPixel(mipped, 1, 1, 1), 0x0C000000u);  // alphas 10, 11, 14, 15
  // (4 x 255 + 2 + 3 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15) / 16 = 70; red 10 x 4 / 16 = 2
  EXPECT_EQ(LevelPixel(mipped, 2, 0, 0), 0x46020500u);
  // Handle 0 is reported as a failure, 1, where success is 0.
  EXPECT_EQ(R0TextureRefresh(0), 1);
}

}  // namespace
