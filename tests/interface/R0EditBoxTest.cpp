// Native edit boxes as real child windows under Wine: ids, styles, text
// exchange and its limits, typing with Enter, Escape and Tab, focus and text
// changes reported through the main window procedure, colours, and a
// password box drawn by the engine.
#include "R0EditBox.h"

#include "R0String.h"
#include "R0Window.h"
#include "GrDeviceFixture.h"

#include <string>
#include <vector>

namespace {

std::vector<int> g_events;

int Record(R0EditBox*, int event, int, void*) {
  g_events.push_back(event);
  return 0;
}

// The engine's main window procedure handles the boxes' notifications.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_CTLCOLOREDIT) return R0SystemMainWindowProc(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

class R0EditBoxTest : public GrDeviceFixture {
protected:
  // One parent window for the suite: making windows is slow in the emulated machine.
  static void SetUpTestSuite() {
    GrDeviceFixture::SetUpTestSuite();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SqEditParent";
    RegisterClassA(&wc);
    s_parent = CreateWindowExA(0, "SqEditParent", "edit boxes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(s_parent);
    s_parent = nullptr;
    Pump();
  }
  void SetUp() override {
    GrDeviceFixture::SetUp();
    ASSERT_NE(s_parent, nullptr);
    R0EditReset();
    g_events.clear();
    SetForegroundWindow(s_parent);
    SetFocus(s_parent);
    // Focus changes of windows gone before arrive late: let them pass.
    for (int i = 0; i < 10; ++i) Pump(), Sleep(30);
  }
  void TearDown() override {
    for (R0EditBox* box : m_boxes) R0EditDestroy(box);
    Pump();
  }
  R0EditBox* Make(uint32_t flags, HWND parent) {
    R0EditBox* box = R0EditCreateEx(10, 20, 0, 0, 199, 23, flags, parent);
    m_boxes.push_back(box);
    return box;
  }
  R0EditBox* Make(uint32_t flags = 0) { return Make(flags, s_parent); }
  // Messages as the system would deliver them, without translating keys.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  static void Type(HWND window, const char* keys) {
    for (const char* key = keys; *key; ++key) {
      const WPARAM virtualKey = *key == '\r' ? VK_RETURN : *key == '\t' ? VK_TAB : *key == 0x1B ? VK_ESCAPE
                                                                                                 : VkKeyScanA(*key) & 0xFF;
      PostMessageA(window, WM_KEYDOWN, virtualKey, 1);
      PostMessageA(window, WM_CHAR, WPARAM(uint8_t(*key)), 1);
      PostMessageA(window, WM_KEYUP, virtualKey, 0xC0000001);
      Pump();
    }
  }
  static std::string RecordText(R0EditBox* box) {
    char text[600] = {};
    R0StringGetText(text, sizeof text, R0_STRING_ANSI, R0TextGetString(box->text));
    return text;
  }

  // The screen pixels of a rectangle as one string, to compare drawings;
  // read once, as a read per pixel waits for the device each time.
  static std::string Pixels(int left, int top, int right, int bottom) {
    const GrSnapshot frame = ReadBackBuffer();
    std::string pixels;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) pixels += std::to_string(frame(x, y)) + ",";
    return pixels;
  }

  static inline HWND s_parent = nullptr;
  std::vector<R0EditBox*> m_boxes;
};

TEST_F(R0EditBoxTest, BoxesAreHiddenMultiLineChildWindowsWithIdsFrom100) {
  R0EditBox* first = Make();
  R0EditBox* second = Make(R0_TEXT_UTF16 | R0_TEXT_CENTER | R0_EDIT_DIGITS | R0_EDIT_VSCROLL);
  ASSERT_NE(first->window, nullptr);
  ASSERT_NE(second->window, nullptr);
  EXPECT_EQ(first->controlId, 100u);
  EXPECT_EQ(second->controlId, 101u);
  EXPECT_EQ(GetDlgCtrlID(second->window), 101);
  EXPECT_EQ(first->flags, 0x22u);
  EXPECT_FALSE(IsWindowVisible(first->window));
  EXPECT_EQ(reinterpret_cast<R0EditBox*>(GetWindowLongPtrA(second->window, GWLP_USERDATA)), second);

  const LONG style = GetWindowLongA(second->window, GWL_STYLE);
  for (LONG bit : {LONG(WS_CHILD), LONG(WS_CLIPSIBLINGS), LONG(ES_MULTILINE), LONG(ES_CENTER), LONG(ES_NUMBER),
                   LONG(WS_VSCROLL)})
    EXPECT_TRUE(style & bit) << std::hex << bit;
  EXPECT_FALSE(style & WS_VISIBLE);
  EXPECT_TRUE(IsWindowUnicode(second->window));
  EXPECT_FALSE(IsWindowUnicode(first->window));
  char className[16] = {};
  GetClassNameA(second->window, className, sizeof className);
  EXPECT_STREQ(className, "BfEDIT");

  // Placed at (x + left, y + top) with inclusive sizes.
  RECT area;
  GetWindowRect(first->window, &area);
  MapWindowPoints(nullptr, s_parent, reinterpret_cast<POINT*>(&area), 2);
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 20);
  EXPECT_EQ(area.right - area.left, 200);
  EXPECT_EQ(area.bottom - area.top, 24);

  // Ids are never reused.
  R0EditDestroy(first);
  m_boxes.erase(m_boxes.begin());
  EXPECT_EQ(Make()->controlId, 102u);
}

TEST_F(R0EditBoxTest, PasswordWindowsMaskTheirText) {
  R0EditBox* box = Make(R0_EDIT_PASSWORD | R0_TEXT_CENTER);
  EXPECT_NE(SendMessageA(box->window, EM_GETPASSWORDCHAR, 0, 0), 0);
  EXPECT_TRUE(GetWindowLongA(box->window, GWL_STYLE) & ES_CENTER);
  // Text still travels both ways.
  R0String view;
  R0EditSetText(box, R0StringViewCString(&view, "secret"));
  char shown[16] = {};
  GetWindowTextA(box->window, shown, sizeof shown);
  EXPECT_STREQ(shown, "secret");
  SetWindowTextA(box->window, "other");
  EXPECT_EQ(R0StringGetLength(R0EditGetText(box)), 5u);
  EXPECT_EQ(RecordText(box), "other");
}

TEST_F(R0EditBoxTest, WithoutAWindowTheBoxIsNeverShown) {
  R0EditBox* box = Make(0, nullptr);  // a child window needs a parent
  EXPECT_EQ(box->window, nullptr);
  EXPECT_EQ(box->flags, 0x62u);
  R0EditSetShowState(box, 1);
  EXPECT_EQ(R0EditGetShowState(box), 2);
  R0EditSetShowState(box, 19);  // modulo 16
  EXPECT_EQ(R0EditGetShowState(box), 3);
  R0String view;
  R0EditSetText(box, R0StringViewCString(&view, "kept"));
  EXPECT_EQ(R0StringGetLength(R0EditGetText(box)), 4u);
}

TEST_F(R0EditBoxTest, TextExchangeIsCutToItsLimits) {
  R0EditBox* wide = Make(R0_TEXT_UTF16);
  std::wstring longText(300, L'x');
  longText[0] = L'\u20AC';
  SetWindowTextW(wide->window, longText.c_str());
  EXPECT_EQ(R0EditSyncText(wide, 0), 0);
  EXPECT_EQ(R0StringGetLength(R0TextGetString(wide->text)), 255u);
  EXPECT_EQ(R0StringGetEncoding(R0TextGetString(wide->text)), uint32_t(R0_STRING_UTF16));
  // And back into the window through its buffer.
  R0String view;
  R0EditSetText(wide, R0StringViewWideString(&view, L"\u00E9t\u00E9"));
  wchar_t back[8] = {};
  GetWindowTextW(wide->window, back, 8);
  EXPECT_STREQ(back, L"\u00E9t\u00E9");

  R0EditBox* ansi = Make();
  SetWindowTextA(ansi->window, std::string(600, 'y').c_str());
  R0EditSyncText(ansi, 0);
  EXPECT_EQ(R0StringGetByteLength(R0TextGetString(ansi->text)), 511u);
}

// A record text longer than the window takes goes in cut, and the next sync
// brings the cut text back rather than an empty window's.
TEST_F(R0EditBoxTest, ARecordTextTooLongForTheWindowIsCutNotLost) {
  const struct {
    uint32_t flags;
    bool wideRecord;
    int kept;
  } cases[] = {
      {0, false, 511},                                // ANSI window, ANSI record
      {0, true, 511},                                 // ANSI window, UTF-16 record
      {R0_TEXT_UTF16, false, 255},                    // multi-line: through the window's buffer
      {R0_TEXT_UTF16, true, 255},
      {R0_TEXT_UTF16 | R0_EDIT_PASSWORD, true, 255},  // single-line: through the window's text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << (c.wideRecord ? " wide" : " ansi"));
    R0EditBox* box = Make(c.flags);
    const std::string narrow(600, 'z');
    const std::wstring wide(600, L'z');
    R0String view;
    R0EditSetText(box, c.wideRecord ? R0StringViewWideString(&view, wide.c_str())
                                    : R0StringViewCString(&view, narrow.c_str()));
    EXPECT_EQ(GetWindowTextLengthW(box->window), c.kept);
    EXPECT_EQ(R0EditSyncText(box, 0), 0);
    EXPECT_EQ(R0StringGetLength(R0TextGetString(box->text)), uint32_t(c.kept));
  }
}

TEST_F(R0EditBoxTest, TypingReportsFocusChangesAndKeysWithoutLineBreaks) {
  R0EditBox* box = Make();
  R0EditBox* other = Make();
  R0EditSetCallback(box, Record, nullptr);
  R0EditSetShowState(box, 1);
  EXPECT_TRUE(IsWindowVisible(box->window));
  R0EditSetFocus(nullptr, box);
  Pump();
  EXPECT_EQ(GetFocus(), box->window);
  Type(box->window, "ab\r");
  EXPECT_EQ(g_events, std::vector<int>({11, 10, 10, 0}));
  EXPECT_EQ(RecordText(box), "ab");
  g_events.clear();
  Type(box->window, "\tc\x1B");
  EXPECT_EQ(g_events, std::vector<int>({2, 10, 1}));
  EXPECT_EQ(RecordText(box), "abc");
  g_events.clear();
  SetFocus(s_parent);
  Pump();
  EXPECT_EQ(g_events, std::vector<int>({12}));

  // Moving the focus between boxes: the one left reports it, the one reached too.
  R0EditSetCallback(other, Record, nullptr);
  R0EditSetShowState(other, 1);
  R0EditSetFocus(nullptr, box);
  g_events.clear();
  R0EditSetFocus(box, other);
  Pump();
  EXPECT_EQ(GetFocus(), other->window);
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events.front(), 12);
  EXPECT_EQ(g_events.back(), 11);
}

TEST_F(R0EditBoxTest, DrawingABoxBeingEditedShowsAndMovesItsWindow) {
  R0EditBox* box = Make(R0_TEXT_CLIP);  // the window takes the laid-out size
  R0EditSetVisible(box, false);
  R0EditSetShowState(box, 1);
  EXPECT_FALSE(IsWindowVisible(box->window));  // not while the box is invisible
  MpMatrix43 at;
  MpMatrix43Identity(&at);
  at.translation = {50.7f, 60.2f, 0};
  R0EditDraw(box, &at, nullptr);
  EXPECT_TRUE(IsWindowVisible(box->window));
  EXPECT_EQ(box->flags & R0_EDIT_VISIBLE, uint32_t(R0_EDIT_VISIBLE));
  RECT area;
  GetWindowRect(box->window, &area);
  MapWindowPoints(nullptr, s_parent, reinterpret_cast<POINT*>(&area), 2);
  EXPECT_EQ(area.left, 50);
  EXPECT_EQ(area.top, 60);
  EXPECT_EQ(area.right - area.left, 200);
  R0EditSetShowState(box, 3);
  EXPECT_FALSE(IsWindowVisible(box->window));
}

TEST_F(R0EditBoxTest, ColoursKeepTheBrushAndAnswerTheColourQuery) {
  R0EditBox* box = Make();
  const HBRUSH white = box->brush;
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(box->backgroundColor, RGB(255, 255, 255));
  const float same[4] = {1, 1, 1, 0.5f}, dim[4] = {0.5f, 0.25f, 0.999f, 1}, text[4] = {0.2f, 0.4f, 0.6f, 1};
  R0EditSetColors(box, nullptr, same);
  EXPECT_EQ(box->brush, white);
  R0EditSetColors(box, text, dim);
  EXPECT_NE(box->brush, white);
  EXPECT_EQ(box->backgroundColor, RGB(127, 63, 254));  // channels x 255, truncated

  HDC dc = GetDC(box->window);
  SendMessageA(s_parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box->window));
  EXPECT_EQ(GetTextColor(dc), RGB(51, 102, 153));
  EXPECT_EQ(GetBkColor(dc), RGB(127, 63, 254));
  ReleaseDC(box->window, dc);
}

TEST_F(R0EditBoxTest, APasswordDrawnByTheEngineShowsMaskCharacters) {
  R0EditBox* box = Make(R0_EDIT_PASSWORD);
  R0String view;
  R0EditSetText(box, R0StringViewCString(&view, "hunter"));
  R0Text* masks = R0TextCreate(0);
  R0Text* plain = R0TextCreate(0);
  for (R0Text* record : {masks, plain}) {
    R0TextSetRect(record, 0, 0, 199, 23);
    R0TextSetColors(record, box->text->textColor, box->text->backgroundColor);
  }
  R0TextSetString(masks, R0StringViewCString(&view, "******"));
  R0TextSetString(plain, R0StringViewCString(&view, "hunter"));

  MpMatrix43 at;
  MpMatrix43Identity(&at);
  at.translation = {20, 20, 0};
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  auto drawn = [&](auto draw) {
    R0GrBeginRender();
    R0GrClear(3, grey);
    draw();
    R0GrEndScene();
    return Pixels(20, 20, 219, 43);
  };
  const std::string engine = drawn([&] { R0EditDraw(box, &at, nullptr); });
  const std::string maskText = drawn([&] { R0TextDraw(masks, &at, nullptr); });
  const std::string plainText = drawn([&] { R0TextDraw(plain, &at, nullptr); });
  EXPECT_EQ(engine, maskText);
  EXPECT_NE(engine, plainText);
  EXPECT_NE(maskText, drawn([] {}));
  // The record keeps the password itself.
  EXPECT_EQ(RecordText(box), "hunter");
  R0TextDestroy(masks);
  R0TextDestroy(plain);
}

}  // namespace
