// The global texture table on the real device: textures from image files,
// shared and counted by name; stored records, blobs and blocks written and
// read back pixel for pixel; stored forms that do not hold together are
// refused whole. Runs before the flush tests, which stop the shared device.
#include "PR_DeviceFixture.h"
#include "PR_TextureFormat.h"
#include "R0D3DRawTexture.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0MemFile.h"
#include "R0PixelFormat.h"
#include "R0Memory.h"
#include "R0Texture.h"
#include "RsBlob.h"
#include "SqImageFixtures.h"
#include "SqTestFiles.h"

#include <cstring>

namespace {

// A 4 x 2 RGBA image whose pixels all differ.
Bytes Png4x2() {
  PngSpec spec{4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
  for (int i = 0; i < 8; ++i) Append(spec.rows, {i * 30, 255 - i * 20, i * 7, 255});
  return WritePng(spec);
}

// Pixel (x, y) of level 0 as 0xAARRGGBB, from an A8R8G8B8 texture.
uint32_t PixelOf(R0TextureHandle handle, int x, int y) {
  R0SurfaceLock lock;
  if (R0TextureLock(handle, &lock) != 0) return 0xBADBAD;
  const uint32_t pixel = PR_Pixel32(lock.bits, lock.pitch, x, y);
  R0TextureUnlock(&lock);
  return pixel;
}

void SetPixel(R0TextureHandle handle, int x, int y, uint32_t value) {
  R0SurfaceLock lock;
  ASSERT_EQ(R0TextureLock(handle, &lock), 0);
  reinterpret_cast<uint32_t*>(lock.bits + y * lock.pitch)[x] = value;
  R0TextureUnlock(&lock);
}

uint16_t References(R0TextureHandle handle) {
  const R0TextureEntry* row = R0TextureGetEntry(handle);
  return row ? row->references : 0;
}

Bytes ReadWhole(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  Bytes bytes(GetFileSize(h, nullptr));
  DWORD n = 0;
  ReadFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
  CloseHandle(h);
  return bytes;
}

// A block whose only item links to k bytes past itself, inside its own
// link, with a record whose one level lies just past the block's end (the
// level's bytes follow the block, uncounted). Taken to run up to that link,
// the record's size wraps and the level seems inside it; read from k bytes
// on, the link is 0 (the key's low bytes) and the record there is empty.
Bytes ShortLinkBlock(uint8_t k) {
  Bytes record = TextureRecordByHand();
  const Bytes level(record.begin() + 92, record.end());
  record.resize(100);  // the head and 8 bytes of zeros
  const uint32_t key = 0x12000000, offset = 100;
  memcpy(&record[0], &key, 4);
  memcpy(&record[4], &offset, 4);
  Bytes block = TextureBlockOf({record});
  block[12] = uint8_t(12 + k);
  block.insert(block.end(), level.begin(), level.end());
  return block;
}

R0TextureHandle FromMemory(const std::string& name, const Bytes& file) {
  return R0TextureCreateFromMemory(name.c_str(), file.data(), uint32_t(file.size()), false);
}

class TextureTest : public PR_DeviceFixture {
protected:
  void SetUp() override {
    PR_DeviceFixture::SetUp();
    PR_GetHardwareState()->requestedTextureFormat = PR_TEXTURE_RGBA8888;
    R0TextureSystemInit(100);
    R0TextureSetReplaceExisting(false);
    R0TextureSetPermanent(true);
    folder = SqTestFolder("textures");
    CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    R0TextureSystemInit(0);
    SqRemoveTree(folder);
  }
  SqText PathOf(const std::string& name) const { return SqText(folder + "\\" + name); }

  // Every row's first pixel, by key, for comparing tables.
  static std::vector<std::pair<uint32_t, uint32_t>> Snapshot() {
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (R0TextureHandle h = 1; h < R0TextureGetRowCount(); ++h)
      if (R0TextureGetKey(h)) rows.push_back({R0TextureGetKey(h), PixelOf(h, 3, 1)});
    return rows;
  }

  std::string folder;
};

TEST_F(TextureTest, AFileLoadsOnceAndIsSharedByName) {
  const Bytes png = Png4x2();
  SqWriteFile(folder + "\\bricks.png", std::string(png.begin(), png.end()));
  SqText path = PathOf("bricks.png");
  const R0TextureHandle first = R0TextureLoadDefault(R0_LOC_NATIVEPATH_ID, path.get(), 1);
  ASSERT_NE(first, 0u);
  ASSERT_EQ(R0TextureGetPixelFormat(first), 8u);
  EXPECT_EQ(R0TextureGetWidth(first), 4u);
  EXPECT_EQ(R0TextureGetHeight(first), 2u);
  EXPECT_EQ(R0TextureGetBytesPerPixel(first), 4u);
  EXPECT_EQ(PixelOf(first, 1, 0), 0xFF1EEB07u);
  EXPECT_EQ(R0TextureFindByName("bricks.png"), first);

  EXPECT_EQ(R0TextureLoadDefault(R0_LOC_NATIVEPATH_ID, path.get(), 1), first);
  EXPECT_EQ(References(first), 2u);

  // Replace-existing reads the file again into the same row.
  SetPixel(first, 1, 0, 0xFF000000);
  R0TextureSetReplaceExisting(true);
  EXPECT_EQ(R0TextureLoadDefault(R0_LOC_NATIVEPATH_ID, path.get(), 1), first);
  R0TextureSetReplaceExisting(false);
  EXPECT_EQ(PixelOf(first, 1, 0), 0xFF1EEB07u);

  EXPECT_EQ(R0TextureRelease(first), 0);
  EXPECT_EQ(R0TextureReleaseAndCount(first), 1);
  EXPECT_EQ(R0TextureReleaseAndCount(first), 0);
  EXPECT_EQ(R0TextureFindByName("bricks.png"), 0u);
  EXPECT_EQ(R0TextureRelease(first), 1);  // a free row is no texture

  SqText missing = PathOf("missing.png");
  EXPECT_EQ(R0TextureLoadDefault(R0_LOC_NATIVEPATH_ID, missing.get(), 1), 0u);
}

TEST_F(TextureTest, NamesKindsAndFailuresGiveTheNullHandle) {
  const Bytes png = Png4x2();
  const std::string longest = std::string(60, 'n') + ".png";
  EXPECT_NE(FromMemory(longest, png), 0u);
  EXPECT_EQ(FromMemory("x" + longest, png), 0u);
  EXPECT_EQ(FromMemory("picture.dds", png), 0u);
  EXPECT_EQ(FromMemory("picture.tga", png), 0u);  // not what its name says
  EXPECT_EQ(FromMemory("picture.png", Bytes(png.begin(), png.begin() + 40)), 0u);

  const struct { const char* name; int kind; } kinds[] = {
      {"a.pcx", 1}, {"a.BLK", 3}, {"a.pak", 4}, {"a.lbm", 5}, {"a.IFF", 5}, {"a.bmp", 6}, {"a.3df", 7},
      {"a.Jpg", 8}, {"a.tga", 9}, {"a.dds", 10}, {"a.png", 11}, {"a.gif", 0}, {"noextension", 0},
  };
  for (const auto& c : kinds) {
    EXPECT_EQ(R0TextureGetFileType(c.name), c.kind) << c.name;
  }
}

TEST_F(TextureTest, EveryImageReaderMakesATexture) {
  Bytes bmp = BmpHeader(2, 1, 24);
  Append(bmp, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0});  // blue, green, red; padded row
  Bytes tga = TgaHeader(2, 2, 1, 32, 0x28);
  Append(tga, {1, 2, 3, 255, 4, 5, 6, 255});
  const struct { const char* name; Bytes file; uint32_t pixel; } cases[] = {
      {"one.bmp", bmp, 0xFF302010u},
      {"one.tga", tga, 0xFF030201u},
      {"one.jpg", WriteJpeg(8, 8, 3, {200, 200, 200}), 0},
      {"one.png", Png4x2(), 0xFF00FF00u},
  };
  for (const auto& c : cases) {
    const R0TextureHandle handle = FromMemory(c.name, c.file);
    ASSERT_NE(handle, 0u) << c.name;
    if (c.pixel) {
      EXPECT_EQ(PixelOf(handle, 0, 0), c.pixel) << c.name;
    }
  }
}

TEST_F(TextureTest, RowsMadeOutsideALoadSurviveReleasesAndTheTableGrows) {
  R0TextureSystemInit(2);
  SqText a("a"), b("b"), c("c");
  const R0TextureHandle one = R0TextureCreate(a.get(), 4, 4, 8, 0);
  const R0TextureHandle two = R0TextureCreate(b.get(), 4, 4, 8, 0);
  ASSERT_EQ(one, 1u);
  ASSERT_EQ(two, 2u);  // past the first two rows: grown by 100
  EXPECT_EQ(R0TextureGetRowCount(), 102u);
  EXPECT_EQ(R0TextureGetKey(one), R0TextureGetKey(R0TextureFindByName("a")));
  EXPECT_EQ(PixelOf(two, 3, 3), 0xFFFFFFFFu);  // made opaque white
  EXPECT_EQ(R0TextureCreate(a.get(), 8, 8, 8, 0), one);  // found, as it was
  EXPECT_EQ(R0TextureGetWidth(one), 4u);

  // A record loaded outside any load call starts at the permanent count.
  Bytes record(4096);
  ASSERT_GT(R0TextureWriteRecord(one, record.data(), uint32_t(record.size())), 0u);
  const uint32_t key = R0TextureGetKey(one);
  R0TextureRelease(one);
  ASSERT_EQ(R0TextureFindByKey(key), 0u);
  const R0TextureHandle loaded = R0TextureLoadRecord(record.data(), uint32_t(record.size()));
  EXPECT_EQ(References(loaded), R0_TEXTURE_START_PERMANENT);
  for (int i = 0; i < 10; ++i) R0TextureRelease(loaded);
  EXPECT_EQ(R0TextureFindByKey(key), loaded);

  uint32_t count = 0;
  ASSERT_EQ(R0TextureList(nullptr, &count), 0);
  EXPECT_EQ(count, 2u);
  R0TextureHandle handles[1];
  count = 1;
  EXPECT_EQ(R0TextureList(handles, &count), -1);
}

TEST_F(TextureTest, RoundSizeTakesTheNearerSideAndTheLowerOnATie) {
  const struct { uint32_t width, height, roundedWidth, roundedHeight; bool changed; } cases[] = {
      {100, 100, 128, 128, true}, {96, 24, 64, 16, true}, {64, 4096, 64, 4096, false},
      {5, 5000, 5, 5000, false},  {3000, 9, 2048, 8, true}, {12, 512, 8, 512, true},
  };
  for (const auto& c : cases) {
    uint32_t w = c.width, h = c.height;
    EXPECT_EQ(R0TextureRoundSize(&w, &h), c.changed) << c.width << "x" << c.height;
    EXPECT_EQ(w, c.roundedWidth);
    EXPECT_EQ(h, c.roundedHeight);
  }
}

TEST_F(TextureTest, ARawLevelHasTheStoredLayout) {
  SqText name("raw");
  const R0TextureHandle handle = R0TextureCreate(name.get(), 64, 32, 8, 0);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(R0TextureGetD3DTexture(handle)->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(R0D3DGetRawTextureSize(surface), 8192u + 16);
  Bytes raw(8192 + 16);
  EXPECT_EQ(R0D3DWriteRawTexture(raw.data(), uint32_t(raw.size()), surface), raw.size());
  EXPECT_EQ(R0D3DWriteRawTexture(raw.data(), uint32_t(raw.size()) - 1, surface), 0u);
  surface->Release();
  R0RawTextureHeader header;
  memcpy(&header, raw.data(), 16);
  EXPECT_EQ(header.width, 64);
  EXPECT_EQ(header.height, 32);
  EXPECT_EQ(header.rowLength, 256);
  EXPECT_EQ(header.bytesPerPixel, 4);
  EXPECT_EQ(header.levelSize, 8192u);
  EXPECT_EQ(header.format, 21u);

  // Rows shorter than the pitch fill only their first bytes; a level that
  // claims more rows than it holds stops at the bytes held.
  Bytes shortRows;
  Append16(shortRows, 64), Append16(shortRows, 32), Append16(shortRows, 4), Append16(shortRows, 4);
  Append32(shortRows, 8192), Append32(shortRows, 21);
  for (int row = 0; row < 2; ++row) Append32(shortRows, 0xFF102030 + row);
  EXPECT_EQ(R0D3DReadRawTexture(shortRows.data(), uint32_t(shortRows.size()), R0TextureGetD3DTexture(handle), 0), 0);
  EXPECT_EQ(PixelOf(handle, 0, 0), 0xFF102030u);
  EXPECT_EQ(PixelOf(handle, 0, 1), 0xFF102031u);
  EXPECT_EQ(PixelOf(handle, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelOf(handle, 0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(R0D3DReadRawTexture(shortRows.data(), 15, R0TextureGetD3DTexture(handle), 0), 1);

  // A compressed level locks a row of blocks per four rows of pixels: it is
  // not read at all.
  IDirect3DTexture9* blocks = nullptr;
  ASSERT_EQ(Device()->CreateTexture(64, 32, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &blocks, nullptr), D3D_OK);
  EXPECT_EQ(R0D3DReadRawTexture(shortRows.data(), uint32_t(shortRows.size()), blocks, 0), 1);
  blocks->Release();

  const struct { uint32_t pixelFormat; D3DFORMAT format; } maps[] = {
      {1, D3DFMT_P8}, {2, D3DFMT_R5G6B5}, {5, D3DFMT_A1R5G5B5}, {6, D3DFMT_A4R4G4B4}, {7, D3DFMT_R8G8B8},
      {8, D3DFMT_A8R8G8B8},
  };
  for (const auto& m : maps) {
    EXPECT_EQ(R0D3DGetFormatFromPixelFormat(m.pixelFormat), m.format);
    EXPECT_EQ(R0D3DGetPixelFormatFromFormat(m.format), m.pixelFormat);
  }
  EXPECT_EQ(R0D3DGetFormatFromPixelFormat(3), D3DFMT_A1R5G5B5);
  EXPECT_EQ(R0D3DGetPixelFormatFromFormat(D3DFMT_X8R8G8B8), 8u);
  EXPECT_EQ(R0D3DGetFormatBytes(D3DFMT_R8G8B8), 3u);
  EXPECT_EQ(R0D3DGetFormatBytes(D3DFMT_A4R4G4B4), 0u);
}

TEST_F(TextureTest, AHandTypedRecordAndBlockLoad) {
  const Bytes record = TextureRecordByHand();
  ASSERT_EQ(record.size(), 116u);
  const R0TextureHandle handle = R0TextureLoadRecord(record.data(), uint32_t(record.size()));
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(R0TextureGetKey(handle), 0x1234u);
  EXPECT_EQ(R0TextureGetWidth(handle), 2u);
  EXPECT_EQ(R0TextureGetPixelFormat(handle), 8u);
  EXPECT_EQ(R0TextureGetEntry(handle)->flagByte, 3);
  EXPECT_EQ(R0TextureGetEntry(handle)->optionByte, 4);
  EXPECT_EQ(PixelOf(handle, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelOf(handle, 1, 0), 0x80FF0000u);

  Bytes second = TextureRecordByHand();
  second[0] = 0x35;
  Bytes block = TextureBlockOf({record, second});
  R0TextureSystemInit(100);
  ASSERT_EQ(R0TextureLoadBlock(block.data(), 2), 0);
  EXPECT_EQ(block[2], 1);  // prepared once
  EXPECT_NE(R0TextureFindByKey(0x1234), 0u);
  EXPECT_NE(R0TextureFindByKey(0x1235), 0u);
  EXPECT_EQ(R0TextureUnloadBlock(block.data()), 0);
  EXPECT_EQ(References(R0TextureFindByKey(0x1235)), R0_TEXTURE_START_PERMANENT - 1);
}

TEST_F(TextureTest, SavedBlobsAndBlocksReadBackPixelForPixel) {
  ASSERT_NE(FromMemory("first.png", Png4x2()), 0u);
  SqText name("white");
  const R0TextureHandle white = R0TextureCreate(name.get(), 8, 8, 8, 0, 4);
  ASSERT_EQ(R0TextureGetEntry(white)->levels, 4);
  SetPixel(white, 3, 1, 0xFF123456);
  const auto before = Snapshot();

  SqText all = PathOf("all.blk");
  ASSERT_EQ(R0TextureSaveAll(R0_LOC_NATIVEPATH_ID, all.get()), 0);
  SqText one = PathOf("one.tex");
  ASSERT_EQ(R0TextureSave(white, R0_LOC_NATIVEPATH_ID, one.get(), 2), 0);

  R0TextureSystemInit(100);
  ASSERT_EQ(R0TextureLoadBlockFile(R0_LOC_NATIVEPATH_ID, all.get(), 2), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(R0TextureGetEntry(R0TextureFindByName("white"))->levels, 4);

  R0TextureSystemInit(100);
  const R0TextureHandle again = R0TextureLoad(R0_LOC_NATIVEPATH_ID, one.get(), 2, 0);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(R0TextureGetKey(again), R0HashCRC32("white", 5));
  EXPECT_EQ(PixelOf(again, 3, 1), 0xFF123456u);
  EXPECT_EQ(References(again), 1u);  // made inside a load call

  SqText absent = PathOf("absent.blk");
  EXPECT_EQ(R0TextureLoadBlockFile(R0_LOC_NATIVEPATH_ID, absent.get(), 2), 1);
}

TEST_F(TextureTest, BadRecordsAndBlocksAreRefusedWhole) {
  Bytes elevenLevels = TextureRecordByHand();
  elevenLevels[91] = 11;
  Bytes levelPastTheEnd = TextureRecordByHand();
  levelPastTheEnd[44] = 25;  // one byte more than the record holds
  Bytes levelInTheHeader = TextureRecordByHand();
  levelInTheHeader[4] = 80;
  Bytes keyZero = TextureRecordByHand();  // the key of a free row
  memset(keyZero.data(), 0, 4);
  Bytes compressed = TextureRecordByHand();  // its rows would be read past the lock
  memcpy(&compressed[92 + 12], "DXT1", 4);
  const Bytes good = TextureRecordByHand();
  for (const Bytes* bad : {&elevenLevels, &levelPastTheEnd, &levelInTheHeader, &keyZero, &compressed}) {
    EXPECT_FALSE(R0TextureCheckRecord(bad->data(), uint32_t(bad->size())));
    Bytes block = TextureBlockOf({*bad});
    EXPECT_EQ(R0TextureLoadBlock(block.data(), 2), RS_BLOB_BAD);
    EXPECT_EQ(block[2], 0);
  }
  EXPECT_EQ(R0TextureFindByKey(0x1234), 0u);

  // A chain that turns back, or points past the block, is refused.
  Bytes looping = TextureBlockOf({good, good});
  const uint32_t back = 12;
  memcpy(&looping[12 + 4 + good.size()], &back, 4);
  EXPECT_EQ(R0TextureBlockPrepare(looping.data(), uint32_t(looping.size())), RS_BLOB_BAD);
  Bytes beyond = TextureBlockOf({good});
  const uint32_t past = uint32_t(beyond.size());
  memcpy(&beyond[8], &past, 4);
  EXPECT_EQ(R0TextureBlockPrepare(beyond.data(), uint32_t(beyond.size())), RS_BLOB_BAD);
  // A link that leaves no room for its item's own link.
  for (uint8_t k : {1, 2, 3}) {
    Bytes shortLink = ShortLinkBlock(k);
    const uint32_t declared = 116;
    ASSERT_EQ(shortLink.size(), declared + 24);
    EXPECT_EQ(R0TextureBlockPrepare(shortLink.data(), declared), RS_BLOB_BAD) << int(k);
    EXPECT_EQ(R0TextureLoadBlock(shortLink.data(), 2), RS_BLOB_BAD) << int(k);
    EXPECT_EQ(shortLink[2], 0) << int(k);
    EXPECT_EQ(R0TextureFindByKey(0x12000000), 0u) << int(k);
  }

  // Every prefix is refused; no single corrupted byte makes a crash.
  const Bytes block = TextureBlockOf({good, good});
  for (size_t length = 0; length < block.size(); ++length) {
    Bytes prefix(block.begin(), block.begin() + length);
    prefix.resize(block.size());  // the header still claims the whole
    EXPECT_EQ(R0TextureBlockPrepare(prefix.data(), uint32_t(length)), RS_BLOB_BAD) << length;
    EXPECT_EQ(prefix[2], 0);
  }
  for (size_t at = 0; at < block.size(); ++at) {
    for (uint8_t value : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
      Bytes corrupt = block;
      corrupt[at] = value;
      if (R0TextureBlockPrepare(corrupt.data(), uint32_t(corrupt.size())) == 0) R0TextureLoadBlock(corrupt.data(), 3);
    }
  }
  Bytes blob = {6, 0, 0, 0};
  Append32(blob, int64_t(good.size()) + 1);
  blob.insert(blob.end(), good.begin(), good.end());
  EXPECT_EQ(R0TextureCreateFromResource(blob.data(), uint32_t(blob.size()), nullptr, false, 0, 2, 0), 0u);
  blob[4] -= 1;
  EXPECT_NE(R0TextureCreateFromResource(blob.data(), uint32_t(blob.size()), nullptr, false, 0, 2, 0), 0u);
}

TEST_F(TextureTest, ALevelStopFreesOnlyItsOwnRows) {
  SqText global("global"), level("level");
  const R0TextureHandle kept = R0TextureCreate(global.get(), 4, 4, 8, 0);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  const R0TextureHandle dropped = R0TextureCreate(level.get(), 4, 4, 8, 0);
  EXPECT_EQ(R0TextureGetEntry(dropped)->ownerHeap, R0_HEAP_LEVEL1);
  R0TextureFreeAll();
  EXPECT_EQ(R0TextureFindByName("level"), 0u);
  EXPECT_EQ(R0TextureFindByName("global"), kept);

  // A fresh table is the global heap's: from a level it frees the level's
  // rows and loads beside the global ones.
  R0TextureCreate(level.get(), 4, 4, 8, 0);
  Bytes block = TextureBlockOf({TextureRecordByHand()});
  EXPECT_EQ(R0TextureLoadBlock(block.data(), 1), 0);
  EXPECT_EQ(R0TextureFindByName("level"), 0u);
  EXPECT_EQ(R0TextureFindByName("global"), kept);
  EXPECT_NE(R0TextureFindByKey(0x1234), 0u);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);

  Bytes again = TextureBlockOf({TextureRecordByHand()});
  EXPECT_EQ(R0TextureLoadBlock(again.data(), 1), 0);
  EXPECT_EQ(R0TextureFindByName("global"), 0u);
  EXPECT_NE(R0TextureFindByKey(0x1234), 0u);
}

TEST_F(TextureTest, AJpegOfATextureDecodesCloseToItsSourceAtTheSetQuality) {
  SqText name("photo");
  const R0TextureHandle handle = R0TextureCreate(name.get(), 16, 8, 8, 0);
  const float left[4] = {0.8f, 0.2f, 0.1f, 1.0f}, right[4] = {0.1f, 0.3f, 0.9f, 1.0f};
  R0TextureFill(handle, left);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) ASSERT_EQ(R0TextureSetPixel(handle, x, y, right), 0);
  EXPECT_EQ(R0TextureSetPixel(handle, 16, 0, right), 1);

  EXPECT_EQ(R0TextureSetJPEGQuality(0, 101), 1);
  EXPECT_EQ(R0TextureSetJPEGQuality(0, 4), 1);
  EXPECT_EQ(R0TextureSetJPEGQuality(0, 95), 0);
  SqText whole = PathOf("whole.jpg"), part = PathOf("part.jpg");
  ASSERT_EQ(R0TextureSave(handle, R0_LOC_NATIVEPATH_ID, whole.get(), 1), 0);
  ASSERT_EQ(R0TextureSaveJPEG(handle, R0_LOC_NATIVEPATH_ID, part.get(), 12, -3, 100, 0), 0);
  R0TextureSetJPEGQuality(0, 80);

  const R0TextureHandle read = FromMemory("read.jpg", ReadWhole(folder + "\\whole.jpg"));
  ASSERT_NE(read, 0u);
  ASSERT_EQ(R0TextureGetWidth(read), 16u);
  for (int x : {1, 6, 9, 14}) {
    float got[4];
    ASSERT_EQ(R0TextureGetPixel(read, x, 4, got), 0);
    const float* want = x < 8 ? left : right;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.06f) << x << " channel " << i;
  }
  const R0TextureHandle clipped = FromMemory("part.jpg", ReadWhole(folder + "\\part.jpg"));
  EXPECT_EQ(R0TextureGetWidth(clipped), 4u);  // from 12 to the edge
  EXPECT_EQ(R0TextureGetHeight(clipped), 8u);
}

}  // namespace
