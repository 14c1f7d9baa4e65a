// sqtexpack: image files become one texture block whose records are named
// by the files' names and hold their sizes; an unreadable image writes
// nothing.
#include "R0Hash.h"
#include "R0Texture.h"
#include "RsBlob.h"
#include "SqImageFixtures.h"
#include "SqRunProgram.h"

#include <cstring>

namespace {

// Packs two small generated images with sqtexpack.exe and reads the resulting block byte by byte:
// header, total size, the loader's own check, then each image's record and the size of its first
// level. ReadWhole fetches the block and RecordOf finds a record by the hash of the image's file
// name. A second test gives an unreadable image and expects an error text and no block.
class TexPackTool : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = SqTestFolder("sqtexpack");
    CreateDirectoryA(m_root.c_str(), nullptr);
  }
  void TearDown() override { SqRemoveTree(m_root); }

  std::string PathOf(const char* name) const { return m_root + "\\" + name; }
  int Run(const std::string& arguments) {
    // The tool starts a Direct3D device: slow where the tests run emulated.
    return SqRunProgram("sqtexpack.exe", arguments, m_root, PathOf("output.txt"), 400000);
  }

  std::string m_root;
};

// Gives an empty string when the file cannot be opened, which the size check in the test then
// catches.
std::string ReadWhole(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string bytes(GetFileSize(h, nullptr), '\0');
  DWORD n = 0;
  ReadFile(h, &bytes[0], DWORD(bytes.size()), &n, nullptr);
  CloseHandle(h);
  return bytes;
}

// The record of the key in a block, or null: records follow the header,
// each behind a 4-byte link.
const R0TextureRecord* RecordOf(std::string& block, const char* name) {
  const uint32_t key = R0HashCRC32(name, int32_t(strlen(name)));
  // Begins after the 8-byte header and tries every byte offset, so no link has to be followed. It
  // stops where a whole record would no longer fit. The pointer returned leads into the caller's
  // block and is good only while that string is unchanged.
  for (size_t at = 8; at + sizeof(R0TextureRecord) <= block.size(); ++at) {
    uint32_t value;
    memcpy(&value, &block[at], 4);
    if (value == key) return reinterpret_cast<const R0TextureRecord*>(&block[at]);
  }
  return nullptr;
}

TEST_F(TexPackTool, PacksImagesIntoOneBlockNamedByTheirFiles) {
  PngSpec spec{4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
  // Eight RGBA pixels fill 4 by 2. With i up to 7 the values stay within a byte: 210, 115 and 49
  // at the last pixel.
  for (int i = 0; i < 8; ++i) Append(spec.rows, {i * 30, 255 - i * 20, i * 7, 255});
  const Bytes png = WritePng(spec);
  Bytes bmp = BmpHeader(2, 1, 24);
  // Two 24-bit pixels take 6 bytes, and the two zeros pad the row to the multiple of 4 that BMP
  // requires.
  Append(bmp, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0});
  SqWriteFile(PathOf("bricks.png"), std::string(png.begin(), png.end()));
  SqWriteFile(PathOf("sky.bmp"), std::string(bmp.begin(), bmp.end()));

  ASSERT_EQ(Run("walls.blk bricks.png sky.bmp"), 0) << SqReadFile(PathOf("output.txt"));
  std::string block = ReadWhole(PathOf("walls.blk"));
  ASSERT_GE(block.size(), 8u);
  EXPECT_EQ(uint8_t(block[0]), RS_BLOB_TEXTURE_BLOCK);
  uint32_t size;
  memcpy(&size, &block[4], 4);
  // The stored size leaves out the 8-byte header.
  EXPECT_EQ(size + 8, block.size());
  // The check gets a copy, so the lookups below still read the block as the tool wrote it.
  std::string checked = block;
  EXPECT_EQ(R0TextureBlockPrepare(&checked[0], uint32_t(checked.size())), 0);  // the loader's own check

  const struct { const char* name; uint16_t width, height; } records[] = {{"bricks.png", 4, 2}, {"sky.bmp", 2, 1}};
  for (const auto& r : records) {
    const R0TextureRecord* record = RecordOf(block, r.name);
    ASSERT_NE(record, nullptr) << r.name;
    ASSERT_GE(record->levelCount, 1u);
    uint16_t level[2];
    // The level's offset counts from the start of its record, and the level opens with width and
    // height, two bytes each.
    memcpy(level, reinterpret_cast<const uint8_t*>(record) + record->levelOffsets[0], 4);
    EXPECT_EQ(level[0], r.width) << r.name;
    EXPECT_EQ(level[1], r.height) << r.name;
  }
}

TEST_F(TexPackTool, AnUnreadableImageWritesNothing) {
  SqWriteFile(PathOf("broken.png"), "not a picture");
  EXPECT_EQ(Run("out.blk broken.png"), 1);
  EXPECT_EQ(GetFileAttributesA(PathOf("out.blk").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(SqReadFile(PathOf("output.txt")).find("broken.png cannot be read"), std::string::npos);
  EXPECT_EQ(Run("out.blk"), 2);  // usage
}

}  // namespace
