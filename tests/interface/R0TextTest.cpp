// Text records: layout through a measuring function the tests replace, the
// flags and setters that lay out again, texture sizes and names, and texts
// drawn on the real device and read back.
#include "R0Text.h"

#include "R0EditBox.h"
#include "R0GrFont.h"
#include "R0String.h"
#include "R0PixelFormat.h"
#include "R0TextureEdit.h"
#include "GrDeviceFixture.h"

#include <cstring>
#include <string>

namespace {

// Measures every text as a fixed size, from the rectangle it is given.
struct FakeMeasure {
  int width = 0, height = 0;
  int fromLeft = 0, fromTop = 0;
  int calls = 0;
};
FakeMeasure g_measure;

void MeasureFixed(const R0Text*, int* left, int* right, int* top, int* bottom) {
  ++g_measure.calls;
  g_measure.fromLeft = *left, g_measure.fromTop = *top;
  *right = *left + g_measure.width;
  *bottom = *top + g_measure.height;
}

class R0TextTest : public GrDeviceFixture {
protected:
  void SetUp() override {
    GrDeviceFixture::SetUp();
    R0TextSetMeasureFunction(nullptr);
    R0TextResetTextureCounter();
    g_measure = {};
  }
  void TearDown() override {
    R0TextSetMeasureFunction(nullptr);
    for (R0Text* record : m_records) R0TextDestroy(record);
  }
  R0Text* Make(uint32_t flags, const char* text = nullptr) {
    R0Text* record = R0TextCreate(flags);
    m_records.push_back(record);
    if (text) SetText(record, text);
    return record;
  }
  static void SetText(R0Text* record, const char* text) {
    R0String view;
    R0TextSetString(record, R0StringViewCString(&view, text));
  }
  static std::string TextureName(R0TextureHandle handle) {
    for (int i = 0; i < 10; ++i) {
      char name[32];
      snprintf(name, sizeof name, "TextTexture%4d", i);
      if (R0TextureFindByName(name) == handle) return name;
    }
    return "?";
  }
  // The back buffer copied out before it is written as a picture, so that
  // the surface is not held locked while the file is written.
  static bool SaveFrameCopy(const char* name) {
    IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
    D3DLOCKED_RECT locked;
    if (!back || back->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
    std::vector<uint8_t> copy(size_t(locked.Pitch) * 480);
    memcpy(copy.data(), locked.pBits, copy.size());
    back->UnlockRect();
    D3DLOCKED_RECT held = {locked.Pitch, copy.data()};
    return SavePng(SqProgramFolder() + "\\" + name, held, 640, 480);
  }
  // The share of pixels of a screen rectangle that hold the colour.
  static double Share(const GrSnapshot& frame, int left, int top, int right, int bottom, uint32_t colour) {
    int matching = 0, all = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x, ++all) matching += frame(x, y) == colour;
    return double(matching) / all;
  }
  std::vector<R0Text*> m_records;
};

TEST_F(R0TextTest, LayoutAlignsTheMeasuredBlockInsideTheSetRectangle) {
  R0TextSetMeasureFunction(MeasureFixed);
  struct Case {
    uint32_t flags;
    int width, height;  // measured
    int offsetX, offsetY;
  };
  // Set rectangle 0..100 x 0..40.
  const Case cases[] = {
      {0, 60, 20, 0, 0},
      {R0_TEXT_CENTER, 60, 20, 20, 0},
      {R0_TEXT_CENTER, 101, 20, -1, 0},  // halving rounds toward minus infinity
      {R0_TEXT_CENTER, 61, 20, 19, 0},
      {R0_TEXT_RIGHT, 60, 20, 40, 0},
      {R0_TEXT_RIGHT | R0_TEXT_CENTER, 60, 20, 40, 0},  // right wins
      {R0_TEXT_VCENTER, 60, 21, 0, 9},
      {R0_TEXT_BOTTOM, 60, 10, 0, 30},
      {R0_TEXT_BOTTOM | R0_TEXT_VCENTER | R0_TEXT_CENTER, 50, 10, 25, 30},
      {R0_TEXT_CLIP | R0_TEXT_CENTER | R0_TEXT_BOTTOM, 60, 20, 0, 0},  // no layout at all
  };
  for (const Case& c : cases) {
    g_measure.width = c.width, g_measure.height = c.height;
    R0Text* record = Make(c.flags);
    R0TextSetRect(record, 0, 0, 100, 40);
    EXPECT_EQ(record->offsetX, c.offsetX) << std::hex << c.flags << std::dec << " " << c.width;
    EXPECT_EQ(record->offsetY, c.offsetY) << std::hex << c.flags;
    int left, top, right, bottom;
    R0TextGetRect(record, &left, &top, &right, &bottom);
    const bool clip = c.flags & R0_TEXT_CLIP;
    EXPECT_EQ(right - left, clip ? 100 : c.width);
    EXPECT_EQ(bottom - top, clip ? 40 : c.height);
    EXPECT_TRUE(R0TextGetFlags(record) & R0_TEXT_REBUILD);
  }
}

TEST_F(R0TextTest, LayoutStartsFromTheLaidOutRectangleAndClipResetsIt) {
  R0TextSetMeasureFunction(MeasureFixed);
  g_measure.width = 30, g_measure.height = 10;
  R0Text* record = Make(0);
  R0TextSetRect(record, 5, 7, 100, 40);
  EXPECT_EQ(g_measure.fromLeft, 5);
  // The next measuring starts from the measured rectangle, not the set one.
  g_measure.width = 50;
  SetText(record, "x");
  int left, top, right, bottom;
  R0TextGetRect(record, &left, &top, &right, &bottom);
  EXPECT_EQ(right, 55);
  // Turning clipping on puts the set rectangle back and lays out no more.
  const int calls = g_measure.calls;
  R0TextSetFlagBits(record, R0_TEXT_CLIP, true);
  R0TextGetRect(record, &left, &top, &right, &bottom);
  EXPECT_EQ(calls, g_measure.calls);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(right, 100);
  EXPECT_EQ(bottom, 40);
}

TEST_F(R0TextTest, RecordStartsWhiteOnBlackAndKeepsColourAlphaAtOne) {
  R0Text* record = Make(R0_TEXT_UTF16);
  float text[4], background[4];
  R0TextGetColors(record, text, background);
  EXPECT_EQ(std::vector<float>(text, text + 4), std::vector<float>({1, 1, 1, 1}));
  EXPECT_EQ(std::vector<float>(background, background + 4), std::vector<float>({0, 0, 0, 1}));
  EXPECT_EQ(R0StringGetEncoding(R0TextGetString(record)), uint32_t(R0_STRING_UTF16));
  const float half[4] = {0.5f, 0.25f, 0, 0};
  R0TextSetColors(record, half, nullptr);
  R0TextGetColors(record, text, background);
  EXPECT_EQ(std::vector<float>(text, text + 4), std::vector<float>({0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(background[0], 0.0f);
  // Stored text keeps the record's encoding.
  SetText(record, "abc");
  EXPECT_EQ(R0StringGetEncoding(R0TextGetString(record)), uint32_t(R0_STRING_UTF16));
  EXPECT_EQ(R0StringGetLength(R0TextGetString(record)), 3u);
}

TEST_F(R0TextTest, ScreenRectangleAndHitTestScaleTheSetRectangle) {
  R0Text* record = Make(R0_TEXT_CLIP);
  R0TextSetRect(record, -3, 2, 10, 5);
  MpMatrix43 at;
  MpMatrix43Identity(&at);
  at.translation = {100.9f, 50.2f, 0};
  const MpVector3D scale = {1.5f, 2.0f, 1.0f};
  int left, top, right, bottom;
  R0TextGetScreenRect(record, &at, &scale, &left, &top, &right, &bottom);
  EXPECT_EQ(left, 100 - 4);  // -4.5 truncated toward zero
  EXPECT_EQ(top, 54);
  EXPECT_EQ(right, 115);
  EXPECT_EQ(bottom, 60);
  R0TextGetScreenRect(record, &at, nullptr, &left, &top, &right, &bottom);
  EXPECT_EQ(left, 97);
  EXPECT_EQ(right, 110);
  struct Case {
    int x, y;
    bool hit;
  };
  const Case cases[] = {{96, 54, true}, {115, 60, true}, {116, 60, false}, {95, 54, false},
                        {100, 53, false}, {100 + 65536, 54, true}};  // compared as 16-bit values
  for (const Case& c : cases) EXPECT_EQ(R0TextHitTest(record, nullptr, c.x, c.y, &at, &scale), c.hit) << c.x;
}

TEST_F(R0TextTest, TexturesGrowInPowersOfTwoAndAreReusedWhileLargeEnough) {
  R0Text* record = Make(R0_TEXT_CLIP, "Hello");
  R0TextSetRect(record, 0, 0, 100, 20);
  R0TextBuildTexture(record);
  const R0TextureHandle first = record->texture;
  ASSERT_NE(first, 0u);
  EXPECT_EQ(TextureName(first), "TextTexture   0");
  EXPECT_EQ(R0TextureGetWidth(first), 128u);
  EXPECT_EQ(R0TextureGetHeight(first), 32u);
  EXPECT_EQ(R0TextureGetPixelFormat(first), 8u);
  EXPECT_FALSE(R0TextGetFlags(record) & R0_TEXT_REBUILD);

  R0TextSetRect(record, 0, 0, 120, 20);
  R0TextBuildTexture(record);
  EXPECT_EQ(record->texture, first);

  R0TextSetRect(record, 0, 0, 130, 20);
  R0TextBuildTexture(record);
  EXPECT_NE(record->texture, 0u);
  EXPECT_EQ(TextureName(record->texture), "TextTexture   1");
  EXPECT_EQ(R0TextureGetWidth(record->texture), 256u);
  EXPECT_EQ(R0TextureGetHeight(record->texture), 32u);
  EXPECT_EQ(R0TextureFindByName("TextTexture   0"), 0u);  // the small one was released

  // The same text again lays nothing out; only the opaque flag changes the format.
  SetText(record, "Hello");
  EXPECT_FALSE(R0TextGetFlags(record) & R0_TEXT_REBUILD);
  R0TextSetFlags(record, R0TextGetFlags(record) | R0_TEXT_OPAQUE);
  EXPECT_EQ(record->texture, 0u);
  R0TextBuildTexture(record);
  EXPECT_EQ(TextureName(record->texture), "TextTexture   2");
  EXPECT_EQ(R0TextureGetPixelFormat(record->texture), 2u);

  // Tiny blocks still get 2 x 2.
  R0Text* dot = Make(R0_TEXT_CLIP, ".");
  R0TextSetRect(dot, 0, 0, 1, 0);
  R0TextBuildTexture(dot);
  EXPECT_EQ(R0TextureGetWidth(dot->texture), 2u);
  EXPECT_EQ(R0TextureGetHeight(dot->texture), 2u);
}

TEST_F(R0TextTest, TextsDrawOnTheDeviceInTheirColours) {
  R0String arial;
  R0GrFont* font = R0GrCreateFont(R0StringViewCString(&arial, "Arial"), 0, 24, 1, ANSI_CHARSET);
  ASSERT_NE(font, nullptr);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1}, yellow[4] = {1, 1, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};

  R0Text* glyphs = Make(0, "WWWW");
  R0TextSetFont(glyphs, font, true);
  R0TextSetColors(glyphs, red, nullptr);
  R0TextSetRect(glyphs, 0, 0, 200, 40);

  R0Text* block = Make(R0_TEXT_OPAQUE | R0_TEXT_CLIP | R0_TEXT_CENTER, "Sum");
  R0TextSetColors(block, yellow, blue);
  R0TextSetRect(block, 0, 0, 119, 39);

  MpMatrix43 at1, at2;
  MpMatrix43Identity(&at1);
  MpMatrix43Identity(&at2);
  at1.translation = {40, 40, 0};
  at2.translation = {300, 200, 0};
  ASSERT_EQ(R0GrBeginRender(), 0);
  R0GrClear(3, grey);
  // Each text leaves the magnification filter as it found it.
  auto magFilter = [] {
    DWORD filter = 0;
    Device()->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
    return filter;
  };
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  R0TextDraw(glyphs, &at1, nullptr);
  EXPECT_EQ(magFilter(), DWORD(D3DTEXF_POINT));
  PR_SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  const MpVector3D twice = {2, 2, 1};
  R0TextDraw(block, &at2, &twice);
  EXPECT_EQ(magFilter(), DWORD(D3DTEXF_LINEAR));
  R0GrEndScene();
  EXPECT_TRUE(SaveFrameCopy("text-textures.png"));

  int left, top, right, bottom;
  R0TextGetRect(glyphs, &left, &top, &right, &bottom);
  ASSERT_GT(right - left, 20);
  // Read once: a read per pixel waits for the device each time.
  const GrSnapshot frame = ReadBackBuffer();
  const uint32_t cleared = frame(5, 5);
  // Glyph pixels are the text colour, the rest of the block shows the clear colour.
  const double ink = Share(frame, 40 + left, 40 + top, 40 + right - 1, 40 + bottom - 1, 0xFF0000);
  const double clear = Share(frame, 40 + left, 40 + top, 40 + right - 1, 40 + bottom - 1, cleared);
  EXPECT_GT(ink, 0.1);
  EXPECT_GT(clear, 0.2);
  EXPECT_GT(ink + clear, 0.8);  // little else than antialiased edges
  // The opaque block fills its scaled rectangle with its background colour.
  EXPECT_GT(Share(frame, 300, 200, 300 + 239, 200 + 79, 0x0000FF), 0.5);
  EXPECT_GT(Share(frame, 300, 200, 300 + 239, 200 + 79, 0xFFFF00), 0.005);
  EXPECT_EQ(frame(300 + 241, 200 + 40), cleared);
  EXPECT_EQ(frame(299, 200), cleared);
}

TEST_F(R0TextTest, DrawingIntoATextureCopiesTheTextAtItsCorner) {
  R0Text* record = Make(R0_TEXT_OPAQUE | R0_TEXT_CLIP, ".");
  const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1}, black[4] = {0, 0, 0, 1};
  R0TextSetColors(record, white, green);
  R0TextSetRect(record, 0, 0, 30, 20);
  R0String* name = R0StringCreateFromCString("TextTarget", R0_STRING_ANSI);
  const R0TextureHandle target = R0TextureCreate(name, 64, 64, 8, 0, 1);
  R0StringFree(name);
  ASSERT_NE(target, 0u);
  R0TextureFill(target, black);
  MpMatrix43 at;
  MpMatrix43Identity(&at);
  at.translation = {8, 4, 0};
  R0TextDrawToTexture(record, &at, nullptr, target);
  R0SurfaceLock lock;
  ASSERT_EQ(R0TextureLock(target, &lock), 0);
  auto pixelAt = [&](int x, int y) { return *reinterpret_cast<uint32_t*>(lock.bits + y * lock.pitch + x * 4) & 0xFFFFFF; };
  auto isGreen = [](uint32_t pixel) { return (pixel & 0xFF00FF) == 0 && (pixel >> 8 & 0xFF) >= 0xF8; };
  // The block's 30 x 20 pixels land at (8, 4), its background green.
  EXPECT_TRUE(isGreen(pixelAt(8 + 29, 4 + 19))) << std::hex << pixelAt(8 + 29, 4 + 19);
  EXPECT_TRUE(isGreen(pixelAt(8 + 29, 4)));
  EXPECT_EQ(pixelAt(7, 4), 0u);
  EXPECT_EQ(pixelAt(8 + 30, 4 + 19), 0u);
  EXPECT_EQ(pixelAt(8 + 29, 4 + 20), 0u);
  R0TextureUnlock(&lock);
  R0TextureRelease(target);
}

}  // namespace
