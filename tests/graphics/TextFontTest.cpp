// Text and fonts: the flag table, the library text's cut, GDI text in a
// texture and measured, fonts and font resources, the fill brush.
#include "GrDeviceFixture.h"
#include "GrResourceBlobs.h"
#include "R0GrFont.h"
#include "R0GrText.h"
#include "R0GrViewport.h"
#include "R0PixelFormat.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"
#include "R0Texture.h"
#include "RsBlob.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks text and fonts by effects that do not depend on exact glyph shapes: counts of lit pixels,
// measured edges, and what GDI reports about a font or brush. Drawing tests set the text colours
// first, draw into the back buffer or a texture, and then read pixels back. Font tests build a
// font from a name or from a resource blob that is prepared in place, then query its GDI handle.
// Colours, the default font and the blit state are shared by the library, so they carry over from
// one call to the next.
class TextFontTest : public GrDeviceFixture {};

// Uses no fixture, because the mapping is a plain function that needs no device.
TEST(TextFormat, FlagsMapOntoDrawTextFormats) {
  struct Case {
    uint32_t flags;
    UINT format;
  };
  // What flags of 0 give. Some flags add a format bit, but 0x10 takes DT_NOCLIP away and 0x40
  // takes DT_SINGLELINE away. Right and centre together, 0x3, cancel out and leave the base.
  const UINT base = DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;
  const Case cases[] = {
      {0, base},
      {0x1, base | DT_RIGHT},
      {0x2, base | DT_CENTER},
      {0x3, base},
      {0x4, base | DT_BOTTOM},
      {0x8, base | 4},  // the vertical-centring bit
      {0x10, DT_NOPREFIX | DT_SINGLELINE},
      {0x40, DT_NOPREFIX | DT_NOCLIP},
      {0x20, base},  // opaque: a background mode, no format bit
      {0x100, base | DT_RTLREADING},
      {0x400, base | DT_WORDBREAK},
      {0x10000042, DT_NOPREFIX | DT_NOCLIP | DT_CENTER | DT_CALCRECT},
  };
  for (const Case& c : cases) EXPECT_EQ(R0GrTextFormat(c.flags), c.format) << std::hex << c.flags;
}

// Counts the pure white pixels in a rectangle whose right and bottom edges are excluded, so
// adjoining rectangles share no pixel. Blended edge pixels are not counted.
int SetPixelsIn(uint32_t (*pixel)(int, int), int x1, int y1, int x2, int y2) {
  int set = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) set += pixel(x, y) == 0xFFFFFF;
  return set;
}

// Bytes above 127 draw nothing and take no room in the library's font,
// so the 1023rd byte lands at x and the 1024th would land right of it.
TEST_F(TextFontTest, LibraryTextIsCutAt1023Bytes) {
  std::string text(2000, '\x80');
  // Index 1022 is the 1023rd byte, the last one drawn. The bytes after it are X as well, so a cut
  // that came one byte late would light the cell that starts at 108.
  text[1022] = 'X';
  for (size_t i = 1023; i < text.size(); ++i) text[i] = 'X';
  R0String record;
  R0StringViewText(&record, text.c_str(), R0_STRING_ANSI);
  const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  R0GrClear(1, black);
  R0GrSetTextColors(white, black);
  R0GrSetTextTransparency(0);
  ASSERT_EQ(R0GrDrawText(&record, 100, 200), 0);
  EXPECT_GT(SetPixelsIn(Pixel, 100, 200, 108, 208), 4);
  EXPECT_EQ(SetPixelsIn(Pixel, 108, 200, 140, 208), 0);
}

// The callers pass string literals, so the bytes outlive the returned record even if it only
// points at them.
R0String Ansi(const char* text) {
  R0String record;
  R0StringViewCString(&record, text);
  return record;
}

TEST_F(TextFontTest, TextIntoATextureAndMeasured) {
  R0String name = Ansi("text target");
  const R0TextureHandle texture = R0TextureCreate(&name, 64, 16, 2, 0);  // R5G6B5 gives a device context
  ASSERT_NE(texture, 0u);
  const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  R0GrSetTextColors(white, black);
  R0String hello = Ansi("Hi!");
  // Drawn opaque on black, so background pixels read as 0 and the count below finds only the
  // glyphs, soft edges included.
  ASSERT_EQ(R0TextureDrawText(texture, 0, 0, 0, 64, 0, 16, &hello, 0x20), 0);
  R0SurfaceLock lock;
  ASSERT_EQ(R0TextureLock(texture, &lock), 0);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) lit += PR_Pixel16(lock.bits, lock.pitch, x, y) != 0;
  // Unlocked before measuring, because Direct3D hands out no device context for a locked surface.
  R0TextureUnlock(&lock);
  EXPECT_GT(lit, 5);

  R0String one = Ansi("W"), four = Ansi("WWWW");
  int left = 0, right = 0, top = 0, bottom = 0, wide = 0;
  ASSERT_EQ(R0TextureMeasureText(texture, &one, 5, 5, &left, &right, &top, &bottom, 0), 0);
  // The left edge is 0 although the text was measured at (5, 5), so the right edge can be read as
  // a width.
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_GT(bottom, top);
  ASSERT_EQ(R0TextureMeasureText(texture, &four, 5, 5, &left, &wide, &top, &bottom, 0), 0);
  // Compared with three widths and not four, which leaves room for spacing and rounding.
  EXPECT_GT(wide, 3 * right);
  R0TextureRelease(texture);
}

// A 4-4-4-4 texture gives no device context: the text goes through the
// 16-bit scratch texture and lands on what the texture held.
TEST_F(TextFontTest, TextReachesATextureWithoutADeviceContext) {
  R0String name = Ansi("4444 text target");
  const R0TextureHandle texture = R0TextureCreate(&name, 64, 16, 6, 0);
  ASSERT_NE(texture, 0u);
  const float blue[4] = {0, 0, 1, 0.6f}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
  R0TextureFill(texture, blue);
  R0GrSetTextColors(white, black);
  // An unusual blit state on purpose: drawing the text must hand the caller's flags back
  // unchanged.
  R0SurfaceSetBlitFlags(R0_BLIT_MIRROR_Y);
  R0String hello = Ansi("Hi!");
  // The rectangle is 40 wide and is placed at x = 4, so white may appear only from 4 up to 4 + 40
  // = 44, which the loop below excludes.
  ASSERT_EQ(R0TextureDrawText(texture, 4, 2, 0, 40, 0, 14, &hello, 0), 0);
  EXPECT_EQ(R0SurfaceGetBlitFlags(), uint32_t(R0_BLIT_MIRROR_Y));
  // The fixture does not reset the blit state, so the mirror flag would otherwise reach later
  // tests.
  R0SurfaceResetBlitState();

  int lit = 0, litOutside = 0;
  float c[4];
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      R0TextureGetPixel(texture, x, y, c);
      const bool white = c[0] == 1 && c[1] == 1 && c[2] == 1;
      lit += white;
      litOutside += white && (x < 4 || x >= 44);
    }
  EXPECT_GT(lit, 5);
  EXPECT_EQ(litOutside, 0);
  R0TextureGetPixel(texture, 45, 8, c);  // copied back, not drawn on
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_EQ(c[2], 1.0f);

  R0String one = Ansi("W");
  int left = 0, right = 0, top = 0, bottom = 0;
  // Measuring has to work for this format too, although the texture itself gives no device
  // context.
  ASSERT_EQ(R0TextureMeasureText(texture, &one, 0, 0, &left, &right, &top, &bottom, 0), 0);
  EXPECT_GT(right, 0);
  R0TextureRelease(texture);
}

TEST_F(TextFontTest, MeasuringCentredLinesDrawsNothing) {
  R0String lines = Ansi("first\nsecond"), line = Ansi("first");
  int l = 0, r = 0, t = 0, one = 0, two = 0;
  ASSERT_EQ(R0GrMeasureText(nullptr, &line, 0, 0, &l, &r, &t, &one, 0), 0);
  l = r = t = 0;
  // The flags ask for calculation only, several lines and centring. Without 0x40 the text would be
  // held to a single line and the newline would add no height.
  ASSERT_EQ(R0GrMeasureText(nullptr, &lines, 0, 0, &l, &r, &t, &two, 0x10000000 | 0x40 | 0x02), 0);
  // The top starts at 0, so the bottom edges stand for heights; one pixel is allowed for rounding.
  EXPECT_GE(two, 2 * one - 1);
}

TEST_F(TextFontTest, FontsCarryTheirStyle) {
  R0String arial = Ansi("Arial");
  // The style is a set of bits: 5 = 1 + 4 gives bold and underline, and the 2 used below gives
  // italic at normal weight.
  R0GrFont* font = R0GrCreateFont(&arial, 0, 20, 5, ANSI_CHARSET);
  ASSERT_NE(font, nullptr);
  LOGFONTA described = {};
  ASSERT_NE(GetObjectA(font->font, sizeof described, &described), 0);
  EXPECT_EQ(described.lfWeight, FW_BOLD);
  EXPECT_EQ(described.lfUnderline, 1);
  EXPECT_EQ(described.lfItalic, 0);
  EXPECT_EQ(described.lfQuality, ANTIALIASED_QUALITY);
  EXPECT_STREQ(described.lfFaceName, "Arial");

  R0String wide;
  // The name arrives as wide characters here, while the font is still queried through the ANSI
  // call.
  R0StringViewWideString(&wide, L"Arial");
  R0GrFont* wideFont = R0GrCreateFont(&wide, 0, 12, 2, ANSI_CHARSET);
  ASSERT_NE(wideFont, nullptr);
  ASSERT_NE(GetObjectA(wideFont->font, sizeof described, &described), 0);
  EXPECT_EQ(described.lfItalic, 1);
  EXPECT_EQ(described.lfWeight, FW_NORMAL);

  // The default font is selected for GDI text and forgotten with the font.
  R0GrSetDefaultFont(font);
  R0GrDestroyFont(font);
  EXPECT_EQ(R0GrGetDefaultFont(), nullptr);
  R0GrDestroyFont(wideFont);
}

// A font resource blob as stored: the string record's fields, its
// 256-byte buffer and the character set.
std::vector<uint8_t> FontBlob(uint32_t length, const char* face, uint8_t charset, uint32_t size = 281) {
  // The blob is 8 bytes of header, 24 of string record, 256 of name buffer and 1 of character set:
  // 24 + 256 + 1 = 281. The filler 'x' leaves no terminator after the name, so reading it back
  // correctly depends on the stored length.
  std::vector<uint8_t> blob(8 + size, 'x');
  RsBlobHeader header = {15, 0, 0, 0, size};
  memcpy(blob.data(), &header, sizeof header);
  // The stored address is meaningless in memory; preparing the blob must replace it with the
  // address of the buffer that follows the record.
  R0String record = {R0_STRING_FIXED256, R0_STRING_ANSI, 0, length, 256, reinterpret_cast<uint8_t*>(0x1234)};
  memcpy(blob.data() + 8, &record, sizeof record);
  memcpy(blob.data() + 8 + sizeof record, face, strlen(face));
  // A shorter blob ends before the character set, at offset 280, and writing it would run past the
  // vector.
  if (size > 280) blob[8 + 280] = charset;
  return blob;
}

TEST_F(TextFontTest, FontResourcesArePreparedSafely) {
  std::vector<uint8_t> blob = FontBlob(5, "Arial", ANSI_CHARSET);
  R0GrFont* font = R0GrCreateFontFromResource(blob.data(), 0, 16, 1);
  ASSERT_NE(font, nullptr);
  LOGFONTA described = {};
  GetObjectA(font->font, sizeof described, &described);
  EXPECT_STREQ(described.lfFaceName, "Arial");
  EXPECT_EQ(described.lfWeight, FW_BOLD);
  R0GrDestroyFont(font);
  EXPECT_EQ(blob[2], 1);  // prepared once
  // A blob that is already prepared answers 1 and the first preparation answers 0, so repeated use
  // is not an error.
  EXPECT_EQ(R0GrFontResourcePrepare(blob.data(), uint32_t(blob.size())), 1);

  // A stored length beyond the buffer is held to it, and the name ends.
  std::vector<uint8_t> long_ = FontBlob(300, "Arial", ANSI_CHARSET);
  ASSERT_EQ(R0GrFontResourcePrepare(long_.data(), uint32_t(long_.size())), 0);
  const auto* face = reinterpret_cast<const R0String*>(long_.data() + 8);
  EXPECT_EQ(face->data, long_.data() + 8 + sizeof(R0String));
  // 300 is cut to 255, not 256, because the last byte of the buffer is needed for the terminator.
  EXPECT_EQ(face->length, 255u);
  EXPECT_EQ(face->data[255], 0);

  // 200 bytes cannot hold the record and its buffer, so preparation refuses the blob and no font
  // is made from it.
  std::vector<uint8_t> shortBlob = FontBlob(5, "Arial", ANSI_CHARSET, 200);
  EXPECT_EQ(R0GrFontResourcePrepare(shortBlob.data(), uint32_t(shortBlob.size())), RS_BLOB_BAD);
  EXPECT_EQ(R0GrCreateFontFromResource(shortBlob.data(), 0, 16, 0), nullptr);
}

TEST_F(TextFontTest, FillBrushIsMadeAgainOnlyForANewColour) {
  // A fresh memory context holds a single monochrome pixel, which is enough because only the brush
  // is examined.
  HDC dc = CreateCompatibleDC(nullptr);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  R0GrSetDrawColor(red);
  ASSERT_EQ(R0GrFillRectGDI(dc, 0, 4, 0, 4), 0);
  HBRUSH first = R0GrGetFillBrush();
  ASSERT_EQ(R0GrFillRectGDI(dc, 0, 4, 0, 4), 0);
  EXPECT_EQ(R0GrGetFillBrush(), first);
  // The new brush is checked by its colour and not by a different handle, since GDI may reuse the
  // value of a deleted one.
  R0GrSetDrawColor(blue);
  ASSERT_EQ(R0GrFillRectGDI(dc, 0, 4, 0, 4), 0);
  LOGBRUSH described = {};
  ASSERT_NE(GetObjectA(R0GrGetFillBrush(), sizeof described, &described), 0);
  EXPECT_EQ(described.lbColor, RGB(0, 0, 255));
  DeleteDC(dc);
}

}  // namespace
