// On the engine's device: the outline frame a media or Shockwave window
// without a player draws in its place, read back from the back buffer, and
// real textures and the back buffer printed on the fake printer.
#include "GrDeviceFixture.h"
#include "R0Loc.h"
#include "R0MovieSlot.h"
#include "R0MultiByte.h"
#include "R0PixelFormat.h"
#include "R0ShockwaveWindow.h"
#include "SqFakePrinter.h"

namespace {

// Draws through the engine's device and checks the result in two ways: single pixels read from the
// back buffer, and the rows that reach a fake printer. Opening a window by file name comes after
// the multibyte and location setup, which the suite does once the device is up. The drawing test
// clears the target before each draw, so that a pixel can only come from the draw just made.
class R0HostedDrawTest : public GrDeviceFixture {
protected:
  // This hides the fixture's static function of the same name, so the base has to be called here
  // or there would be no device.
  static void SetUpTestSuite() {
    GrDeviceFixture::SetUpTestSuite();
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void Clear() { Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }
};

TEST_F(R0HostedDrawTest, AWindowWithoutAPlayerDrawsItsFrameInFourGreys) {
  // A name that does not resolve still opens a slot, but one without a player, and that is the
  // case in which the frame is drawn.
  UtString missing("no such movie.wmv", R0_STRING_ANSI);
  R0MovieSlot* slot = R0MovieOpen(0, 0, 0, 0, 59, 39, R0_LOC_APPLICATION_ID, missing.GetRecord());
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(R0MovieGetShowState(slot), 2u);
  Clear();
  // Blue is neither of the colours expected afterwards, so the red and white read back below must
  // have been set by the draw.
  const float blue[4] = {0, 0, 1, 1};
  R0GrSetTextColors(blue, blue);
  // The fraction is dropped: 100.9 places the left edge at 100, and 100 + 59 gives the right edge
  // 159.
  const MpMatrix43 matrix = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100.9f, 100.0f, 0}};
  R0MovieDraw(slot, &matrix, nullptr);
  // The rectangle is (100, 100)-(159, 139).
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // Each grey is its fraction of 255 cut to a whole number: 0.3 gives 76 or 0x4C, 0.9 gives 229 or
  // 0xE5. The inner right line lies on the rectangle's last column, 159, while the inner left one
  // lies just outside it at 99; the outer lines are one pixel further out, at 160 and 98.
  const Probe probes[] = {
    {159, 120, 0x4C4C4C}, {130, 139, 0x4C4C4C},  // 0.3: right and bottom
    {99, 120, 0xE5E5E5},  {130, 99, 0xE5E5E5},   // 0.9: left and top
    {160, 120, 0x191919}, {130, 140, 0x191919},  // 0.1: outer right and bottom
    {98, 120, 0xB2B2B2},  {130, 98, 0xB2B2B2},   // 0.7: outer left and top
    {130, 120, 0x000000}, {97, 120, 0x000000},   // inside and beyond are untouched
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
  float text[4], background[4];
  R0GrGetTextColors(text, background);
  EXPECT_EQ(std::vector<float>(text, text + 4), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(std::vector<float>(background, background + 4), (std::vector<float>{1, 1, 1, 1}));

  R0MovieSetVisible(slot, false);
  Clear();
  R0MovieDraw(slot, &matrix, nullptr);
  EXPECT_EQ(Pixel(159, 120), 0u) << "a hidden window draws nothing";
  R0MovieClose(slot);

  R0ShockwaveWindow* window = R0ShockwaveOpen(0, 0, 0, 0, 59, 39, R0_LOC_APPLICATION_ID, missing.GetRecord());
  ASSERT_NE(window, nullptr);
  Clear();
  // One inner and one outer probe are enough to tell that the same frame is drawn here.
  R0ShockwaveDraw(window, &matrix, nullptr);
  EXPECT_EQ(Pixel(159, 120), 0x4C4C4Cu);
  EXPECT_EQ(Pixel(98, 120), 0xB2B2B2u);
  R0ShockwaveClose(window);
}

TEST_F(R0HostedDrawTest, TexturesAndTheBackBufferPrintRowByRow) {
  SqFakePrinterScope printer;
  R0PrintInit();
  struct Case {
    uint32_t format;
    int bitCount;
  };
  for (const Case& c : {Case{2, 24}, Case{8, 32}}) {
    UtString name(c.format == 2 ? "PrintTexture16" : "PrintTexture32", R0_STRING_ANSI);
    const R0TextureHandle texture = R0TextureCreate(name.GetRecord(), 16, 8, c.format, 0);
    ASSERT_NE(texture, 0u);
    const float red[4] = {1, 0, 0, 1};
    R0TextureSetPixel(texture, 0, 0, red);
    // Drops the rows of the previous format, so the count below is this texture's alone: a height
    // of 8 gives 8 stretches.
    printer->stretches.clear();
    EXPECT_TRUE(R0PrintTexture(texture, "texture", nullptr, 0)) << c.format;
    ASSERT_EQ(printer->stretches.size(), 8u) << c.format;
    EXPECT_EQ(printer->stretches[0].bitCount, c.bitCount);
    // The bytes of a pixel run blue, green, red, so red is at index 2 and blue at index 0.
    EXPECT_EQ(printer->stretches[0].firstPixel[2], 0xFF) << "red";
    EXPECT_EQ(printer->stretches[0].firstPixel[0], 0x00);
    R0TextureRelease(texture);
  }
  printer->stretches.clear();
  EXPECT_TRUE(R0PrintViewport(DefaultViewport(), "view", nullptr, 0));
  // The viewport also prints one stretch per row, 480 in all.
  EXPECT_EQ(printer->stretches.size(), 480u);
  EXPECT_EQ(printer->docs, printer->docsEnded);
}

}  // namespace
