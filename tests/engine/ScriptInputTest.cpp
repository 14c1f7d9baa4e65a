// The scripted-input player over frames run by the test in the frame loop's
// order (commands, then the devices' poll): keys held and released as the
// keyboard reads them, clicks in the mouse state, characters typed into the
// focused window, waits on frames and trace lines, boxes answered by their
// text, scripts refused; and the beep hook.
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "R0ScriptInput.h"
#include "R0System.h"
#include "R0SystemConfig.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;

class ScriptInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemConfigReset();
    g_R0SystemConfig.flags = 0;  // windowed: the mouse follows messages
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    g_lines.clear();
    R0DebugSetSink([](const char* line) {
      g_lines.push_back(line);
      R0ScriptInputNoteTrace(line);
    });
    R0KeyboardInit(0);
    R0MouseInit(0);
  }
  void TearDown() override {
    R0ScriptInputReset();
    R0KeyboardShutDown();
    R0MouseShutDown();
    R0DebugSetSink(nullptr);
    R0SystemConfigReset();
    g_R0SystemState = {};
  }
  static void Frame() {
    R0ScriptInputBeginFrame();
    R0KeyboardUpdate(0);
    R0MouseUpdate(0);
    R0ScriptInputEndFrame();
  }
  static bool Traced(const std::string& line) {
    for (const std::string& l : g_lines)
      if (l == line + "\n") return true;
    return false;
  }
};

// What the keyboard says of a key in a frame: p pressed, h held, r released, - up.
char KeyState(uint32_t key) {
  return R0KeyboardKeyPressed(key) ? 'p' : R0KeyboardKeyHeld(key) ? 'h' : R0KeyboardKeyReleased(key) ? 'r' : '-';
}

TEST_F(ScriptInputTest, KeysAreHeldForTheirFramesAndReleasedAsTheKeyboardReadsThem) {
  ASSERT_EQ(R0ScriptInputLoadText("hold A 3\npress SPACE\nhold 160\nwait frames 4\nrelease LSHIFT\n"
                                  "wait frames 1\nhold TAB\npress 7\n"),
            0);
  std::string a, space, shift, tab, seven;
  for (int frame = 1; frame <= 7; ++frame) {
    if (frame == 7) g_R0SystemState.flags = 0;  // the program in the background reads no keys
    Frame();
    a += KeyState('A'), space += KeyState(VK_SPACE), shift += KeyState(VK_LSHIFT), tab += KeyState(VK_TAB);
    seven += KeyState('7');  // a single digit names its own key
  }
  EXPECT_EQ(a, "phhr---");
  EXPECT_EQ(space, "pr-----");
  EXPECT_EQ(shift, "phhhr--");
  EXPECT_EQ(tab, "-----pr");
  EXPECT_EQ(seven, "-----pr");
  EXPECT_TRUE(Traced("Input -- hold A 3"));
  EXPECT_TRUE(Traced("Input -- release LSHIFT"));
  EXPECT_TRUE(R0ScriptInputIsDone());
  EXPECT_TRUE(Traced("Input -- end of script"));
}

TEST_F(ScriptInputTest, AClickIsTheButtonDownForOneFrameAtItsClientCoordinates) {
  ASSERT_EQ(R0ScriptInputLoadText("click 30 40\nwait frames 1\nmove 50 60\nclick 70 80 right\n"), 0);
  Frame();
  EXPECT_EQ(R0MouseGetX(), 30);
  EXPECT_EQ(R0MouseGetY(), 40);
  EXPECT_EQ(R0MouseButtonsPressed(), 1);
  Frame();
  EXPECT_EQ(R0MouseButtonsReleased(), 1);
  EXPECT_EQ(R0MouseButtonsPressed(), 2);
  EXPECT_EQ(R0MouseGetX(), 70);
  EXPECT_EQ(R0MouseGetDeltaY(), 40);
  Frame();
  EXPECT_EQ(R0MouseButtonsReleased(), 2);
  EXPECT_EQ(R0MouseGetButtons(), 0);
}

// A line counts for the next wait on it from the moment the wait before
// ended, even if it comes before the player reaches it; its own lines never do.
TEST_F(ScriptInputTest, WaitsOnTraceLinesThenTypesIntoTheFocusedWindowAndAnswersBoxesByText) {
  HWND window = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 60, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(window);
  SetFocus(window);
  ASSERT_EQ(R0ScriptInputLoadText("# the level first\r\nanswer Resource I/O\r\nwait frames 2\r\n"
                                  "wait line level ready\r\ntype ab\xC3\xA9\r\nwait line Input -- type\r\n"),
            0);
  // The rule stands before any frame.
  EXPECT_EQ(R0ScriptInputAnswerBox("Resource I/O error."), IDOK);
  EXPECT_EQ(R0ScriptInputAnswerBox("Graphics device error."), 0);
  Frame();
  R0DebugPrintf("Progress -- level ready\n");
  Frame();
  wchar_t text[16] = L"";
  GetWindowTextW(window, text, 16);
  EXPECT_STREQ(text, L"");
  Frame();
  GetWindowTextW(window, text, 16);
  EXPECT_STREQ(text, L"ab\u00E9");
  EXPECT_TRUE(Traced("Input -- wait line level ready"));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(R0ScriptInputIsDone());
  DestroyWindow(window);
}

// A line may run to the script's whole length: every character of it is typed.
TEST_F(ScriptInputTest, ALongLineIsTypedWhole) {
  HWND window = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 200, 60,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  SetForegroundWindow(window);
  SetFocus(window);
  std::string line(3000, 'x');
  line[0] = 'a', line.back() = 'z';
  ASSERT_EQ(R0ScriptInputLoadText(("type " + line + "\n").c_str()), 0);
  Frame();
  std::vector<char> text(line.size() + 2);
  GetWindowTextA(window, text.data(), int(text.size()));
  const std::string typed = text.data();
  EXPECT_TRUE(typed == line) << typed.size() << " of " << line.size() << " characters typed";
  DestroyWindow(window);
}

TEST_F(ScriptInputTest, AScriptWithABadCommandIsRefusedWhole) {
  const char* bad[] = {
      "press 16",       "hold 17 2",     "release 18",  // the keyboard never polls the generic codes
      "hold A 0",       "press A 2",     "press",      "press AB",     "wait frames x", "wait 3",
      "wait line",      "click 10",      "click 10 20 middle", "move 1 2 3", "type", "jump 3",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    g_lines.clear();
    EXPECT_EQ(R0ScriptInputLoadText((std::string("press A\n\n") + line + "\n").c_str()), -1);
    EXPECT_FALSE(R0ScriptInputIsLoaded());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], std::string("ERROR - R0ScriptInputLoad --> line 3: ") + line + "\n");
  }
  EXPECT_EQ(R0ScriptInputLoad("Z:\\no such folder\\input.txt"), -1);
}

int g_beeps = 0;

TEST(BeepHookTest, BeepsReachTheHookInsteadOfTheSpeaker) {
  g_beeps = 0;
  R0SystemSetBeepHook([] { ++g_beeps; });
  for (int i = 0; i < 3; ++i) R0SystemBeep();
  R0SystemSetBeepHook(nullptr);
  EXPECT_EQ(g_beeps, 3);
}

}  // namespace
