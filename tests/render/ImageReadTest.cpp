// The image readers on hand-typed TGA and BMP files and on PNG and JPEG
// files written through the libraries: layouts, orientations, padding,
// alpha, the forms refused, and every prefix of each kind of file refused
// or read without a crash or a leak.
#include "PR_DeviceFixture.h"
#include "PR_Image.h"
#include "SqImageFixtures.h"
#include "R0MemFile.h"
#include "SqTestFiles.h"

#include <cstring>

#include <functional>

namespace {

// Runs the TGA, BMP, PNG and JPEG readers on small files built in memory and compares sizes,
// pixels and palettes with values worked out by hand, or expects a refusal. Read and ReadIndexed
// wrap the bytes in an R0MemFile, call the reader, close the file, copy the result out and free
// it, so the tests hold plain values. The 8-bit writer needs a file on disk, which ReadWholeFile
// loads, giving an empty string if it cannot be opened. The last test watches the shared count of
// live blocks while it feeds cut-off files.
std::string ReadWholeFile(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  for (int c; (c = fgetc(f)) != EOF;) out += char(c);
  fclose(f);
  return out;
}

using Reader = uint8_t* (*)(R0MemFile*, int*, int*);

// A copy of what a reader returned, so that its buffer can be freed before the checks run. After a
// refusal rgba is empty, and width and height hold whatever the reader left in them.
struct Image {
  bool read = false;
  int width = 0, height = 0;
  Bytes rgba;
};

// Takes the file by value, which keeps the bytes alive while the R0MemFile reads from them. A null
// result from the reader is what counts as a refusal.
Image Read(Reader reader, Bytes file) {
  R0MemFile* f = R0MemFileOpenMemory(file.data(), int32_t(file.size()));
  Image image;
  uint8_t* pixels = reader(f, &image.width, &image.height);
  R0MemFileClose(f);
  image.read = pixels != nullptr;
  // The readers passed in here give four bytes a pixel, so a 2 x 2 image copies 16 bytes.
  if (pixels) image.rgba.assign(pixels, pixels + image.width * image.height * 4);
  PR_MemFree(pixels);
  return image;
}

// The 8-bit reader's indices, row by row, and its palette.
struct Indexed {
  bool read = false;
  int width = 0, height = 0;
  Bytes indices;
  // Three bytes an entry in the order R, G, B, so entry n starts at n * 3. Colours taken from a
  // file arrive as 6-bit values.
  uint8_t palette[768] = {};
};

Indexed ReadIndexed(Bytes file) {
  R0MemFile* f = R0MemFileOpenMemory(file.data(), int32_t(file.size()));
  Indexed image;
  PR_Surface surface = PR_ReadBMP8(f, image.palette, &image.width, &image.height);
  R0MemFileClose(f);
  image.read = surface != nullptr;
  int pitch = 0;
  const uint8_t* bits = static_cast<const uint8_t*>(PR_LockSurface(surface, &pitch));
  // The surface's pitch may be larger than the width, so rows are found by pitch and cut to width;
  // the padding does not get into indices. With null bits the loop does not run and indices stay
  // empty.
  for (int y = 0; bits && y < image.height; ++y) image.indices.insert(image.indices.end(), bits + y * pitch, bits + y * pitch + image.width);
  if (bits) PR_UnlockSurface(surface);
  PR_FreeSurface(surface);
  return image;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ImageReadTest : public PR_DeviceFixture {};

const Bytes kRGBA = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};  // red green / blue white

TEST_F(ImageReadTest, TgaLayouts) {
  const Bytes bottomUp = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};  // B, G, R: blue white, then red green
  // The same picture as bottomUp with its two rows swapped, so both files must come out as kRGBA.
  const Bytes topDown = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  // Type 2 is plain and type 10 run-length; in the last header byte 0x20 means top row first and
  // 0x10 right to left. In the 16-bit case 0x7C00 has red 31, which becomes 31 * 8 = 248. A packet
  // byte of 0x82 repeats one pixel three times, here past the end of a row of two, and 0x00 brings
  // one literal pixel. 0xFF asks for 128 pixels where two are left, and the rest is dropped.
  const struct {
    const char* name;
    Bytes file;
    int width, height;
    Bytes rgba;
  } cases[] = {
    {"24 bottom-up", Concat(TgaHeader(2, 2, 2, 24, 0), bottomUp), 2, 2, kRGBA},
    {"24 top-down", Concat(TgaHeader(2, 2, 2, 24, 0x20), topDown), 2, 2, kRGBA},
    {"32 keeps alpha", Concat(TgaHeader(2, 1, 1, 32, 0x20), {10, 20, 30, 40}), 1, 1, {30, 20, 10, 40}},
    {"16: 5 bits each", Concat(TgaHeader(2, 2, 1, 16, 0x20), {0x00, 0x7C, 0x1F, 0x00}), 2, 1, {248, 0, 0, 255, 0, 0, 248, 255}},
    {"right-to-left", Concat(TgaHeader(2, 2, 1, 24, 0x30), {0, 0, 255, 0, 255, 0}), 2, 1, {0, 255, 0, 255, 255, 0, 0, 255}},
    {"id field skipped", [] { Bytes f = TgaHeader(2, 1, 1, 24, 0x20); f[0] = 3; return Concat(f, {9, 9, 9, 1, 2, 3}); }(), 1, 1, {3, 2, 1, 255}},
    {"run crossing rows", Concat(TgaHeader(10, 2, 2, 24, 0x20), {0x82, 1, 2, 3, 0x00, 4, 5, 6}), 2, 2,
     {3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
    {"run past the last pixel", Concat(TgaHeader(10, 2, 1, 32, 0x20), {0xFF, 1, 2, 3, 4}), 2, 1, {3, 2, 1, 4, 3, 2, 1, 4}},
  };
  for (const auto& c : cases) {
    const Image image = Read(PR_ReadTGA, c.file);
    ASSERT_TRUE(image.read) << c.name;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.rgba, c.rgba) << c.name;
  }

  // A 128-pixel run of one colour.
  const Image run = Read(PR_ReadTGA, Concat(TgaHeader(10, 128, 1, 24, 0), {0xFF, 7, 8, 9}));
  // The low seven bits of 0xFF are 127 and a packet holds one more than that, so this is the
  // longest run there is. Stored 7, 8, 9 is B, G, R and comes out as 9, 8, 7.
  ASSERT_TRUE(run.read);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(Bytes(run.rgba.begin() + i * 4, run.rgba.begin() + i * 4 + 4), (Bytes{9, 8, 7, 255})) << i;
}

TEST_F(ImageReadTest, TgaFilesRefused) {
  Bytes mapped = Concat(TgaHeader(1, 1, 1, 8, 0), {0});
  // Byte 1 says that a colour map is present, to go with image type 1.
  mapped[1] = 1;
  // The cut-off files just miss what they need: 2 x 2 pixels of 3 bytes take 12 and get 11, and
  // 0x81 yields two pixels of four. The absurd sizes ask for 65535 * 65535 * 4 bytes, about 17
  // billion, which does not fit in 32 bits. A TGA header is 18 bytes, one more than the last case
  // has.
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
    {"colour-mapped", mapped},
    {"run-length 16 bits", Concat(TgaHeader(10, 1, 1, 16, 0), {0x80, 0, 0})},
    {"8-bit grey", Concat(TgaHeader(3, 1, 1, 8, 0), {5})},
    {"truncated pixels", Concat(TgaHeader(2, 2, 2, 24, 0), Bytes(11, 1))},
    {"truncated runs", Concat(TgaHeader(10, 4, 1, 24, 0), {0x81, 1, 2, 3})},
    {"absurd size", Concat(TgaHeader(2, 65535, 65535, 32, 0), Bytes(16, 1))},
    {"absurd run-length size", Concat(TgaHeader(10, 65535, 65535, 32, 0), {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4})},
    {"short header", Bytes(17, 0)},
  };
  for (const auto& c : cases) EXPECT_FALSE(Read(PR_ReadTGA, c.file).read) << c.name;
}

TEST_F(ImageReadTest, BmpLayouts) {
  // 3 pixels wide: 9 bytes a row padded to 12.
  const Bytes rows24 = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0,   // stored first: blue white black
                        0, 0, 255, 0, 255, 0, 9, 9, 9, 0, 0, 0};      // red green grey
  const Image bottomUp = Read(PR_ReadBMP32, Concat(BmpHeader(3, 2, 24), rows24));
  ASSERT_TRUE(bottomUp.read);
  EXPECT_EQ(bottomUp.width, 3);
  EXPECT_EQ(bottomUp.height, 2);
  EXPECT_EQ(bottomUp.rgba, (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 9, 9, 9, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}));
  // A negative height means that the top row is stored first. The reader has to give it back as a
  // positive 2, and the first stored pixel, blue, becomes the first one out.
  const Image topDown = Read(PR_ReadBMP32, Concat(BmpHeader(3, -2, 24), rows24));
  ASSERT_TRUE(topDown.read);
  EXPECT_EQ(topDown.height, 2);
  EXPECT_EQ(Bytes(topDown.rgba.begin(), topDown.rgba.begin() + 4), (Bytes{0, 0, 255, 255}));

  const Image withAlpha = Read(PR_ReadBMP32, Concat(BmpHeader(1, 1, 32), {1, 2, 3, 4}));
  EXPECT_EQ(withAlpha.rgba, (Bytes{3, 2, 1, 4}));

  EXPECT_FALSE(Read(PR_ReadBMP32, Concat(BmpHeader(1, 1, 16), {0, 0, 0, 0})).read) << "16 bits";
  EXPECT_FALSE(Read(PR_ReadBMP32, Concat(BmpHeader(1, 1, 24, 0, 1), {0, 0, 0, 0})).read) << "compressed";
  // Two rows of 12 bytes need 24, so one byte is missing.
  EXPECT_FALSE(Read(PR_ReadBMP32, Concat(BmpHeader(3, 2, 24), Bytes(23, 0))).read) << "truncated";
  // 2^30 * 2^30 * 4 is 2^62, whose low 32 bits are zero; a size worked out in 32 bits would look
  // like an empty image.
  EXPECT_FALSE(Read(PR_ReadBMP32, Concat(BmpHeader(1 << 30, 1 << 30, 32), Bytes(16, 0))).read) << "absurd";
}

TEST_F(ImageReadTest, EightBitBmps) {
  Bytes palette16;
  for (int i = 0; i < 16; ++i) Append(palette16, {i * 4, i * 8, 252 - i, 0});  // B, G, R, reserved
  const Indexed four = ReadIndexed(Concat(Concat(BmpHeader(3, 1, 4, 16), palette16), {0x12, 0x30, 0, 0}));
  ASSERT_TRUE(four.read);
  // Two pixels share a byte, high half first: 0x12 gives 1 and 2, 0x30 gives 3, and its low half
  // lies beyond the width.
  EXPECT_EQ(four.indices, (Bytes{1, 2, 3}));
  // Entry 1 is stored as B 4, G 8, R 251. Dividing by 4 in whole numbers gives R 62, G 2, B 1.
  EXPECT_EQ(four.palette[3], (252 - 1) / 4);  // R of entry 1, as 6 bits
  EXPECT_EQ(four.palette[4], 8 / 4);
  EXPECT_EQ(four.palette[5], 4 / 4);

  // 1 bit: most significant bit first; the two preset entries stay.
  const Indexed one = ReadIndexed(Concat(BmpHeader(9, 1, 1), {0xA5, 0x80, 0, 0}));
  ASSERT_TRUE(one.read);
  // 0xA5 is 10100101 in binary, and the ninth pixel is the top bit of 0x80.
  EXPECT_EQ(one.indices, (Bytes{1, 0, 1, 0, 0, 1, 0, 1, 1}));
  EXPECT_EQ(one.palette[3], 255);

  // 8 bits, 3 wide (padded to 4), bottom-up and top-down.
  Bytes palette256(1024, 0);
  const Bytes rows = {7, 8, 9, 0, 1, 2, 3, 0};
  const Indexed eight = ReadIndexed(Concat(Concat(BmpHeader(3, 2, 8, 256), palette256), rows));
  EXPECT_EQ(eight.indices, (Bytes{1, 2, 3, 7, 8, 9}));
  const Indexed eightDown = ReadIndexed(Concat(Concat(BmpHeader(3, -2, 8, 256), palette256), rows));
  EXPECT_EQ(eightDown.indices, (Bytes{7, 8, 9, 1, 2, 3}));

  EXPECT_FALSE(ReadIndexed(Concat(BmpHeader(1, 1, 24), {0, 0, 0, 0})).read) << "24 bits";
  // Two rows padded to 4 bytes need 8, and 7 are there.
  EXPECT_FALSE(ReadIndexed(Concat(Concat(BmpHeader(3, 2, 8, 256), palette256), Bytes(7, 0))).read) << "truncated";
}

TEST_F(ImageReadTest, TheEightBitWriterWritesWhatTheReaderReads) {
  PR_Surface surface = PR_AllocateSurface(3, 2, D3DFMT_P8);
  int pitch = 0;
  uint8_t* bits = static_cast<uint8_t*>(PR_LockSurface(surface, &pitch));
  ASSERT_NE(bits, nullptr);
  const uint8_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
  // Copied row by row, because the surface's pitch need not be 3.
  for (int y = 0; y < 2; ++y) std::memcpy(bits + y * pitch, rows[y], 3);
  PR_UnlockSurface(surface);
  uint8_t palette[768] = {};
  // Palette values are 6 bits wide here, so 63 is the largest.
  palette[3] = 10, palette[4] = 20, palette[5] = 63;  // entry 1

  const std::string folder = SqTestFolder("bmp8");
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string path = folder + "\\out.bmp";
  // The folder does not exist, so the file cannot be created; the writer returns 1 for that and 0
  // for success.
  EXPECT_EQ(PR_WriteBMP8((folder + "\\missing\\out.bmp").c_str(), surface, palette), 1);
  ASSERT_EQ(PR_WriteBMP8(path.c_str(), surface, palette), 0);
  PR_FreeSurface(surface);
  const std::string file = ReadWholeFile(path);
  // 14 bytes of file header, 40 of info header and 256 * 4 of palette make 1078. The two rows of 3
  // are padded to 4 each, which adds 8.
  ASSERT_EQ(file.size(), 1078u + 8u);
  // Reads four bytes, lowest first. The casts to uint8_t matter, since a char of 0x80 or more may
  // be negative and would spill ones into the higher bytes.
  const auto u32 = [&](size_t at) { return uint32_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8 | uint8_t(file[at + 2]) << 16 | uint8_t(file[at + 3]) << 24); };
  EXPECT_EQ(file.substr(0, 2), "BM");
  // Offset 10 holds where the pixels begin, 14 the size of the info header, 18 and 22 the width
  // and height, and 28 the bits a pixel.
  EXPECT_EQ(u32(10), 1078u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(uint8_t(file[28]), 8);
  EXPECT_EQ(u32(34), 6u);
  // Entry 1 lies 4 bytes into the palette at 54: 63, 20 and 10 become 252, 80 and 40. The length
  // is passed because the bytes contain a zero, at which the string would otherwise end.
  EXPECT_EQ(file.substr(54 + 4, 4), std::string("\xFC\x50\x28\x00", 4));  // B, G, R times 4
  EXPECT_EQ(file.substr(1078, 8), std::string("\x04\x05\x06\x00\x01\x02\x03\x00", 8));  // bottom row first

  const Indexed back = ReadIndexed(Bytes(file.begin(), file.end()));
  EXPECT_EQ(back.indices, (Bytes{1, 2, 3, 4, 5, 6}));
  // 63 was written as 252 and divided by 4 again, so the round trip loses nothing.
  EXPECT_EQ(back.palette[5], 63);
  SqRemoveTree(folder);
}

TEST_F(ImageReadTest, BmpBitCountKeepsThePosition) {
  Bytes bmp = Concat(BmpHeader(1, 1, 24), {1, 2, 3, 0});
  R0MemFile* f = R0MemFileOpenMemory(bmp.data(), int32_t(bmp.size()));
  EXPECT_EQ(PR_GetBMPBitCount(f), 24);
  EXPECT_EQ(R0MemFileTell(f), 0);
  R0MemFileClose(f);

  Bytes png = WritePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}});
  // Three bytes in front make the file start away from 0. The position must then come back as 3,
  // which tells restoring it from rewinding to the beginning.
  png.insert(png.begin(), 3, 0);
  f = R0MemFileOpenMemory(png.data(), int32_t(png.size()));
  R0MemFileSeek(f, 3, 0);
  EXPECT_EQ(PR_GetBMPBitCount(f), 0);
  EXPECT_EQ(R0MemFileTell(f), 3);
  R0MemFileClose(f);
}

TEST_F(ImageReadTest, PngLayoutsComeOutAsFourBytesAPixel) {
  // 4-bit grey 15 is stretched to 255, and a 16-bit channel keeps its high byte, 0x1234 giving
  // 0x12. The tRNS list covers entry 0 alone, so entry 1 stays opaque at 255.
  const struct {
    const char* name;
    PngSpec spec;
    Bytes rgba;
  } cases[] = {
    {"RGB", {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}}, {10, 20, 30, 255, 40, 50, 60, 255}},
    {"RGBA", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}}, {1, 2, 3, 4}},
    {"grey 4 bits", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0xF0}}, {255, 255, 255, 255, 0, 0, 0, 255}},
    {"grey 8 bits", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {100, 7}}, {100, 100, 100, 255, 7, 7, 7, 255}},
    {"grey and alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 50}}, {100, 100, 100, 50}},
    {"16-bit RGB", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}}, {0x12, 0xAB, 0xFF, 255}},
    {"palette with tRNS", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {9, 8, 7, 1, 2, 3}, {0x80}}, {9, 8, 7, 128, 1, 2, 3, 255}},
    {"interlaced", {3, 3, PNG_COLOR_TYPE_GRAY, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, true},
     {0, 0, 0, 255, 1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255, 7, 7, 7, 255, 8, 8, 8, 255}},
  };
  for (const auto& c : cases) {
    const Bytes file = WritePng(c.spec);
    // An empty file means that the writer failed, which must not be blamed on the reader.
    ASSERT_FALSE(file.empty()) << c.name;
    const Image image = Read(PR_ReadPNG, file);
    ASSERT_TRUE(image.read) << c.name;
    EXPECT_EQ(image.width, c.spec.width) << c.name;
    EXPECT_EQ(image.rgba, c.rgba) << c.name;
  }
  EXPECT_FALSE(Read(PR_ReadPNG, Concat(BmpHeader(1, 1, 24), {0, 0, 0, 0})).read) << "no signature";
}

TEST_F(ImageReadTest, JpegColourAndGreyAreReadOtherLayoutsRefused) {
  const Image colour = Read(PR_ReadJPEG, WriteJpeg(16, 8, 3, {200, 100, 50}));
  ASSERT_TRUE(colour.read);
  EXPECT_EQ(colour.width, 16);
  EXPECT_EQ(colour.height, 8);
  // JPEG loses a little even in a flat colour, so the channels may be off by 3. Alpha is not in
  // the file and must be exactly 255.
  for (size_t i = 0; i < colour.rgba.size(); i += 4) {
    ASSERT_NEAR(colour.rgba[i], 200, 3) << i;
    ASSERT_NEAR(colour.rgba[i + 1], 100, 3) << i;
    ASSERT_NEAR(colour.rgba[i + 2], 50, 3) << i;
    ASSERT_EQ(colour.rgba[i + 3], 255) << i;
  }
  const Image grey = Read(PR_ReadJPEG, WriteJpeg(8, 8, 1, {77}));
  ASSERT_TRUE(grey.read);
  EXPECT_EQ((Bytes{grey.rgba[0], grey.rgba[1], grey.rgba[2], grey.rgba[3]}), (Bytes{77, 77, 77, 255}));

  EXPECT_FALSE(Read(PR_ReadJPEG, WriteJpeg(8, 8, 4, {1, 2, 3, 4})).read) << "CMYK";
  // A layout the reader does not take is refused silently. This has to be checked before the
  // broken file below, which adds a box.
  EXPECT_TRUE(PR_Reports().boxes.empty());

  // A file that is no JPEG: the error box, then no image.
  EXPECT_FALSE(Read(PR_ReadJPEG, {0xFF, 0xD8, 0x12, 0x34, 0x56}).read);
  EXPECT_EQ(PR_Reports().boxes, std::vector<std::string>{"Error reading jpeg file."});
}

TEST_F(ImageReadTest, EveryPrefixIsRefusedOrReadWithoutALeak) {
  Bytes palette16(64, 0);
  const struct {
    const char* name;
    Bytes file;
    // Read and ReadIndexed return different types; the lambdas reduce both to whether the file was
    // read.
    std::function<bool(Bytes)> read;
  } kinds[] = {
    {"TGA", Concat(TgaHeader(2, 2, 2, 24, 0), Bytes(12, 9)), [](Bytes b) { return Read(PR_ReadTGA, b).read; }},
    {"run-length TGA", Concat(TgaHeader(10, 3, 2, 32, 0), {0x82, 1, 2, 3, 4, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3}),
     [](Bytes b) { return Read(PR_ReadTGA, b).read; }},
    {"BMP", Concat(BmpHeader(3, 2, 24), Bytes(24, 5)), [](Bytes b) { return Read(PR_ReadBMP32, b).read; }},
    {"8-bit BMP", Concat(Concat(BmpHeader(3, 2, 4, 16), palette16), Bytes(8, 0x12)), [](Bytes b) { return ReadIndexed(b).read; }},
    {"PNG", WritePng({4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 3)}), [](Bytes b) { return Read(PR_ReadPNG, b).read; }},
    {"JPEG", WriteJpeg(8, 8, 3, {10, 200, 30}), [](Bytes b) { return Read(PR_ReadJPEG, b).read; }},
  };
  for (const auto& kind : kinds) {
    // Taken before the whole file is read, so a leak in a successful read shows up at the first
    // prefix too.
    const int live = PR_Reports().liveBlocks;
    // The whole file must be readable, or refusing its prefixes would prove nothing.
    EXPECT_TRUE(kind.read(kind.file)) << kind.name;
    for (size_t n = 0; n < kind.file.size(); ++n) {
      kind.read(Bytes(kind.file.begin(), kind.file.begin() + n));
      ASSERT_EQ(PR_Reports().liveBlocks, live) << kind.name << " prefix " << n;
    }
    // Stops one prefix earlier than the loop above: whether a file without its last byte is read
    // or refused is left open, and there just the leak is checked.
    for (size_t n = 0; n + 1 < kind.file.size(); ++n)
      EXPECT_FALSE(kind.read(Bytes(kind.file.begin(), kind.file.begin() + n))) << kind.name << " prefix " << n;
  }
}

}  // namespace
