// The main window: its class, title and style by configuration, the
// configuration reconciled with the desktop, activation and the pause in
// the background as the message pump sees them, close and power requests,
// listeners, the cursor, the window metrics and the task-key hook.
#include "DisplayScript.h"
#include "SqQuietBoxes.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Input.h"
#include "R0EngineFrame.h"
#include "R0InputDevice.h"
#include "R0Time.h"
#include "SqSystemTest.h"

#include <algorithm>

namespace {

// For tests that need their own configuration. Those that call Start must also shut the system
// layer down before starting again; others only set the global state and call single functions.
class WindowTest : public SqSystemTest {
protected:
  // The system layer up to its window, with the quiet settings and the test's.
  void Start(const SqSettings& config = {}) {
    // The settings must be on disk before the system layer starts, as it takes its configuration
    // from them.
    SqWriteProgramIni(config);
    ASSERT_EQ(R0SystemInit(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL), 0);
  }
};

// One window for the tests that only look at a running one: starting the
// system layer is slow under emulation.
class RunningWindowTest : public ::testing::Test {
protected:
  // The trace sink and box hook go in before the start, so they also catch what the start reports.
  // The result is kept rather than asserted here, and each test's SetUp then fails if the start
  // did.
  static void SetUpTestSuite() {
    R0DebugSetSink(SqTraceSink);
    R0SystemSetMessageBoxHook(SqBoxHook);
    R0SystemConfigReset();
    s_screenSaver = SqScreenSaverActive();
    SqWriteProgramIni();
    s_started = R0SystemInit(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL) == 0;
    // The flags as the start left them. Tests overwrite them, and SetUp puts this copy back.
    s_config = g_R0SystemConfig.flags;
  }
  static void TearDownTestSuite() {
    R0SystemShutDown();
    SqDrainMessages();
    R0DebugSetSink(nullptr);
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
    DeleteFileA(SqProgramIni().c_str());
    R0SystemConfigReset();
    g_R0SystemState = {};
    // A negative value means there is no saved screen saver state to restore.
    if (s_screenSaver >= 0) SqSetScreenSaverActive(s_screenSaver);
  }
  void SetUp() override {
    ASSERT_TRUE(s_started);
    // A quit request left by an earlier test would make the next R0SystemBeginFrame return -2 at
    // once.
    g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_QUIT);
    g_R0SystemConfig.flags = s_config;
    R0SystemClearEventListeners();
  }
  void TearDown() override { R0SystemClearEventListeners(); }

  static inline bool s_started = false;
  static inline uint32_t s_config = 0;
  static inline int s_screenSaver = -1;
};

std::string classOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string titleOf(HWND window) {
  char text[MAX_PATH] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

SIZE clientSize(HWND window) {
  RECT client = {};
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

TEST_F(WindowTest, TheWindowsFollowTheConfiguredMode) {
  struct Case {
    const char* name;
    SqSettings config;
    // All bits of style and exStyle must be set and none of notStyle; other bits of the window are
    // ignored.
    DWORD style, notStyle, exStyle;
    bool contentWindow, fullScreen;
  };
  const Case cases[] = {
    {"windowed in a frame", {}, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_POPUP, WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE,
     false, false},
    {"borderless at the origin", {{"Borderless", "1"}, {"ResolutionSwitch", "1"}}, WS_POPUP | WS_CLIPCHILDREN,
     WS_CAPTION, WS_EX_TOPMOST, false, false},
    {"content window on a background", {{"BackgroundWindow", "1"}}, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_POPUP,
     WS_EX_WINDOWEDGE, true, false},
    {"full screen", {{"FullScreen", "1"}, {"Borderless", "0"}}, WS_POPUP | WS_CLIPCHILDREN, WS_CAPTION, WS_EX_TOPMOST,
     false, true},
  };
  // The display offers the program's size, so that switching to it works on
  // a display of any size.
  DisplayScript::Scope display;
  DisplayScript::Get().settings = {DisplayScript::Setting(640, 480, 32, 60)};
  // Full screen opens the device in one of the display's own modes: the
  // desktop's size is one on any display.
  const std::string desktopWidth = std::to_string(GetSystemMetrics(SM_CXSCREEN));
  const std::string desktopHeight = std::to_string(GetSystemMetrics(SM_CYSCREEN));
  // Taken by value, because the full screen case adds the desktop's size to its own settings while
  // the table is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fullScreen) c.config.insert(c.config.end(), {{"DefaultWidth", desktopWidth}, {"DefaultHeight", desktopHeight}});
    // Clears what the previous case configured, so each start depends on its own settings alone.
    R0SystemConfigReset();
    Start(c.config);
    HWND main = g_R0SystemState.mainWindow, render = g_R0SystemState.renderWindow;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(classOf(main), "BF Engine");
    EXPECT_EQ(titleOf(main), SqProgramTitle());
    DWORD style = DWORD(GetWindowLongA(main, GWL_STYLE)), exStyle = DWORD(GetWindowLongA(main, GWL_EXSTYLE));
    EXPECT_EQ(style & c.style, c.style);
    EXPECT_EQ(style & c.notStyle, 0u);
    EXPECT_EQ(exStyle & c.exStyle, c.exStyle);
    // Shown normally when windowed; in full screen the device shows it.
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(g_R0SystemState.desktopSettings, &g_R0WindowState.desktop);
    SIZE size = clientSize(render);
    // Full screen was given the desktop's size above; the other modes keep the default 640 by 480.
    EXPECT_EQ(size.cx, c.fullScreen ? GetSystemMetrics(SM_CXSCREEN) : 640);
    EXPECT_EQ(size.cy, c.fullScreen ? GetSystemMetrics(SM_CYSCREEN) : 480);
    if (c.contentWindow) {
      EXPECT_EQ(classOf(render), "BF_CONTENT_WIN");
      EXPECT_EQ(GetParent(render), main);
      RECT frame;
      GetWindowRect(main, &frame);
      EXPECT_EQ(DWORD(frame.right - frame.left), g_R0WindowState.desktop.dmPelsWidth);
      POINT origin = {0, 0};
      // Turns the content window's top left corner into the main window's client coordinates. It
      // must be centred there: in a client area 1024 wide, x is (1024 - 640) / 2 = 192.
      MapWindowPoints(render, main, &origin, 1);
      SIZE outer = clientSize(main);
      EXPECT_EQ(origin.x, (outer.cx - 640) / 2);
      EXPECT_EQ(origin.y, (outer.cy - 480) / 2);
    } else {
      EXPECT_EQ(render, main);
    }
    R0SystemShutDown();
    // The handle was copied before the shutdown because the global one is null by now.
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(g_R0SystemState.mainWindow, nullptr);
  }
}

TEST_F(WindowTest, TheConfigurationIsReconciledWithTheDesktop) {
  // Full screen must clear every one of these, so the first case sets them all at once.
  const uint32_t everyWindowFlag = R0_CONFIG_RES_SWITCH | R0_CONFIG_BORDERLESS | R0_CONFIG_PAUSE_IN_BACKGROUND |
                                   R0_CONFIG_MINIMIZE_IN_BACKGROUND | R0_CONFIG_BACKGROUND_WINDOW;
  struct Case {
    const char* name;
    uint32_t flags, bitDepth;
    DWORD width, height, bits;
    // 0 when the desktop suits the configuration, -11 when it does not. A refused background
    // window keeps its configuration flag, but backgroundMode stays 0.
    int result;
    uint32_t flagsAfter, windowed, background, color32;
  };
  const uint32_t depth = R0_CONFIG_BIT_DEPTH;
  // The background window needs a desktop of at least 800 by 600: exactly that passes, while 799
  // by 600 and 800 by 599 give -11. A 24-bit desktop is refused only for the plain window, not for
  // full screen or a resolution switch. The colour depth follows the configured value and not the
  // desktop: 16 clears color32, and 24 leaves it at 1.
  const Case cases[] = {
    {"full screen switches the window flags off", R0_CONFIG_FULL_SCREEN | everyWindowFlag, 0, 1024, 768, 24, 0,
     R0_CONFIG_FULL_SCREEN, 0, 0, 1},
    {"resolution switch drops the background window", R0_CONFIG_RES_SWITCH | R0_CONFIG_BACKGROUND_WINDOW, 0, 1024, 768,
     24, 0, R0_CONFIG_RES_SWITCH, 1, 0, 1},
    {"windowed on a 24-bit desktop", 0, 0, 1024, 768, 24, -11, 0, 1, 0, 1},
    {"windowed on a 16-bit desktop", 0, 0, 1024, 768, 16, 0, 0, 1, 0, 1},
    {"windowed on a 32-bit desktop", 0, 0, 1024, 768, 32, 0, 0, 1, 0, 1},
    {"background window on a desktop just big enough", R0_CONFIG_BACKGROUND_WINDOW, 0, 800, 600, 32, 0,
     R0_CONFIG_BACKGROUND_WINDOW, 1, 1, 1},
    {"background window on a narrower desktop", R0_CONFIG_BACKGROUND_WINDOW, 0, 799, 600, 32, -11,
     R0_CONFIG_BACKGROUND_WINDOW, 1, 0, 1},
    {"background window on a lower desktop", R0_CONFIG_BACKGROUND_WINDOW, 0, 800, 599, 32, -11,
     R0_CONFIG_BACKGROUND_WINDOW, 1, 0, 1},
    {"16-bit colour", depth, 16, 1024, 768, 32, 0, depth, 1, 0, 0},
    {"32-bit colour", depth, 32, 1024, 768, 16, 0, depth, 1, 0, 1},
    {"an odd bit depth changes nothing", depth, 24, 1024, 768, 32, 0, depth, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R0SystemConfigReset();
    // Without this, the backgroundMode of 1 from the case that just fits would still be there when
    // the narrower desktop expects 0.
    R0WindowsResetState();
    g_R0SystemConfig.flags = c.flags;
    g_R0SystemConfig.BitDepth = c.bitDepth;
    DEVMODEA desktop = {};
    desktop.dmPelsWidth = c.width;
    desktop.dmPelsHeight = c.height;
    desktop.dmBitsPerPel = c.bits;
    EXPECT_EQ(R0WindowsReconcileConfig(&desktop), c.result);
    EXPECT_EQ(g_R0SystemConfig.flags, c.flagsAfter);
    EXPECT_EQ(g_R0WindowState.windowed, c.windowed);
    EXPECT_EQ(g_R0WindowState.backgroundMode, c.background);
    EXPECT_EQ(g_R0WindowState.color32, c.color32);
  }
}

std::vector<int> g_events;
int recordEvent(int event) {
  g_events.push_back(event);
  // 0 lets the notification go on to older listeners and leaves its result alone.
  return 0;
}

// Runs when the pump dispatches the timer message, so it can fire while R0SystemBeginFrame waits
// in the background. Timers repeat, hence the kill first; the activation then ends the wait.
void CALLBACK comeBack(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
}

void CALLBACK giveUp(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  g_R0SystemState.flags |= R0_SYSTEM_QUIT;  // the pump must not wait for ever when something is wrong
}

TEST_F(RunningWindowTest, LosingTheFocusPausesOnlyWhenConfiguredAndTheClockSkipsThePause) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool pauses;
  };
  const Case cases[] = {
    {"no pause in the background", 0, false},
    {"PauseInBackground", R0_CONFIG_PAUSE_IN_BACKGROUND, true},
    {"full screen implies the pause", R0_CONFIG_FULL_SCREEN, true},
  };
  R0SystemAddEventListener(recordEvent);
  HWND main = g_R0SystemState.mainWindow;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_events.clear();
    // Replaces just the two flags that decide about the pause and keeps the rest of the running
    // configuration.
    g_R0SystemConfig.flags =
        (g_R0SystemConfig.flags & ~uint32_t(R0_CONFIG_PAUSE_IN_BACKGROUND | R0_CONFIG_FULL_SCREEN)) | c.flags;
    // Twenty seconds as a last resort against a pump that never returns. It has a different id
    // from the comeback timer, because setting a timer with the same id would replace it.
    SetTimer(main, 2, 20000, giveUp);
    // Each case begins from an active window, and the frame lets the pump take the activation in
    // before the focus is lost.
    SendMessageA(main, WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_EQ(R0SystemBeginFrame(), 0);
    ASSERT_TRUE(g_R0SystemState.flags & R0_SYSTEM_ACTIVE);

    SendMessageA(main, WM_ACTIVATE, WA_INACTIVE, 0);
    // The input layer knows as soon as the message is handled, without waiting for the next frame.
    EXPECT_EQ(PR_Input_IsApplicationActive(), 0);
    if (c.pauses) SetTimer(main, 1, 300, comeBack);  // the pump waits in the background until this
    uint32_t before = R0TimeGetMilliseconds(), wallBefore = GetTickCount();
    // With a pause this call blocks until comeBack fires after some 300 ms; otherwise it returns
    // at once with the window still inactive.
    ASSERT_EQ(R0SystemBeginFrame(), 0);
    uint32_t seen = R0TimeGetMilliseconds() - before, passed = GetTickCount() - wallBefore;
    if (c.pauses) {
      EXPECT_EQ(g_events, (std::vector<int>{R0_EVENT_PAUSED, R0_EVENT_RESUMED}));
      // The system tick count keeps running during the pause and the engine's clock does not, so
      // about 300 ms pass while the engine sees nearly none. The limits leave room for coarse
      // timers and a slow machine.
      EXPECT_GE(passed, 250u);
      EXPECT_LT(seen, 150u) << "the clock saw " << seen << " ms of " << passed;
      // The window was active before this frame and is active after it, yet the change is still
      // flagged, since it went inactive and back within the one call.
      EXPECT_EQ(g_R0SystemState.flags & (R0_SYSTEM_ACTIVE | R0_SYSTEM_ACTIVATION_CHANGED),
                R0_SYSTEM_ACTIVE | R0_SYSTEM_ACTIVATION_CHANGED);
    } else {
      EXPECT_TRUE(g_events.empty());
      EXPECT_EQ(g_R0SystemState.flags & (R0_SYSTEM_ACTIVE | R0_SYSTEM_ACTIVATION_CHANGED),
                R0_SYSTEM_ACTIVATION_CHANGED);
      // Activates the window again and checks that gaining the focus is flagged as a change just
      // as losing it was.
      SendMessageA(main, WM_ACTIVATE, WA_ACTIVE, 0);
      ASSERT_EQ(R0SystemBeginFrame(), 0);
      EXPECT_EQ(g_R0SystemState.flags & (R0_SYSTEM_ACTIVE | R0_SYSTEM_ACTIVATION_CHANGED),
                R0_SYSTEM_ACTIVE | R0_SYSTEM_ACTIVATION_CHANGED);
    }
    // A frame without a change clears the change flag.
    ASSERT_EQ(R0SystemBeginFrame(), 0);
    EXPECT_EQ(g_R0SystemState.flags & R0_SYSTEM_ACTIVATION_CHANGED, 0u);
    // Left running, the timer would ask a later test's pump to quit.
    KillTimer(main, 2);
  }
}

TEST_F(RunningWindowTest, CloseAndPowerRequestsAskToQuitAndTheNextPumpStops) {
  HWND main = g_R0SystemState.mainWindow;
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    // What the window procedure answers. The suspend query is denied and asks for no quit, while
    // the other requests answer 0 and set the flag.
    LRESULT result;
    bool quits;
  };
  const Case cases[] = {
    {"close", WM_CLOSE, 0, 0, true},
    {"close from the system menu", WM_SYSCOMMAND, SC_CLOSE, 0, true},
    {"battery low", WM_POWERBROADCAST, PBT_APMBATTERYLOW, 0, true},
    {"suspend query", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, BROADCAST_QUERY_DENY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the suspend query, which must not ask to quit, would see the flag that the battery
    // case set.
    g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_QUIT);
    EXPECT_EQ(SendMessageA(main, c.message, c.wParam, 0), c.result);
    EXPECT_EQ((g_R0SystemState.flags & R0_SYSTEM_QUIT) != 0, c.quits);
    // Closing is only a request: the window stays until the system layer shuts down.
    EXPECT_TRUE(IsWindow(main));
  }
  g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_QUIT);
  // Posted rather than sent, so the message waits in the queue and the pump itself has to find it,
  // set the flag and stop in the same call.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(R0SystemBeginFrame(), -2);
  EXPECT_EQ(R0EngineFrame(0), -2);  // the loop ends before any of the frame's work
}

int g_order[4];
int g_calls = 0;
// Each listener notes its number in the order of the calls, then returns the value after the
// comma. The tests set g_calls to 0 before each notification, which keeps the index inside the
// four places.
int first(int) { return g_order[g_calls++] = 1, 0; }
int second(int) { return g_order[g_calls++] = 2, -5; }
int stopper(int) { return g_order[g_calls++] = 3, 1; }

TEST_F(RunningWindowTest, ListenersHearNewestFirstAndForwardedUserMessagesInRange) {
  EXPECT_EQ(R0SystemAddEventListener(first), 0);
  EXPECT_EQ(R0SystemAddEventListener(second), 0);
  g_calls = 0;
  // A negative answer does not end the chain: second is newer and answers -5, first is still
  // called, and the result is -1 rather than the -5 itself.
  EXPECT_EQ(R0SystemNotifyEventListeners(7), -1);  // one answered negative
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_order[0], 2);
  EXPECT_EQ(g_order[1], 1);

  EXPECT_EQ(R0SystemAddEventListener(stopper), 0);
  g_calls = 0;
  // The newest listener ends the chain before second is reached, so the negative answer of second
  // cannot make the result -1.
  EXPECT_EQ(R0SystemNotifyEventListeners(7), 0);
  EXPECT_EQ(g_calls, 1);  // 1 ends the chain

  EXPECT_EQ(R0SystemRemoveEventListener(stopper), 0);
  EXPECT_EQ(R0SystemRemoveEventListener(stopper), -1);
  EXPECT_EQ(R0SystemRemoveEventListener(second), 0);
  g_calls = 0;
  R0SystemNotifyEventListeners(7);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_order[0], 1);

  // The listener first is still registered, so 31 more fill the 32 places. The same function may
  // be registered repeatedly, and each registration takes a place.
  for (int i = 1; i < 32; ++i) EXPECT_EQ(R0SystemAddEventListener(recordEvent), 0);
  EXPECT_EQ(R0SystemAddEventListener(recordEvent), -1);  // the 33rd
  // Empties the list so that recordEvent is registered once below; with 31 copies each value would
  // be recorded 31 times.
  R0SystemClearEventListeners();

  R0SystemAddEventListener(recordEvent);
  g_events.clear();
  // The value in lParam reaches the listeners as the event number, and only from 1000 to 1999
  // inclusive; the values on either side are dropped.
  for (LPARAM value : {999, 1000, 1999, 2000}) SendMessageA(g_R0SystemState.mainWindow, WM_USER, 0, value);
  EXPECT_EQ(g_events, (std::vector<int>{1000, 1999}));
}

// The system's cursor display counter, asked without changing it.
int cursorCount() {
  // ShowCursor returns the counter after its change. From 0, hiding returns -1, adding 1 gives 0
  // again, and the second call restores the counter.
  int count = ShowCursor(FALSE) + 1;
  ShowCursor(TRUE);
  return count;
}

TEST_F(RunningWindowTest, CursorCallsDoNotNestAndMetricsDescribeTheRenderWindow) {
  int shown = cursorCount();
  R0SystemHideCursor();
  R0SystemHideCursor();
  // Windows counts every call, but the engine's two hides must lower the counter by one only; the
  // two shows then bring it back exactly.
  EXPECT_EQ(cursorCount(), shown - 1);
  R0SystemShowCursor();
  R0SystemShowCursor();
  EXPECT_EQ(cursorCount(), shown);

  // 0x10000 to 0x10003 are the left, top, right and bottom of the client area on the screen, and
  // 0x10004 and 0x10005 its width and height. The next number up is unknown and gives 0.
  EXPECT_EQ(R0SystemGetWindowMetric(0x10004), 640);
  EXPECT_EQ(R0SystemGetWindowMetric(0x10005), 480);
  EXPECT_EQ(R0SystemGetWindowMetric(0x10002) - R0SystemGetWindowMetric(0x10000), 640);
  EXPECT_EQ(R0SystemGetWindowMetric(0x10003) - R0SystemGetWindowMetric(0x10001), 480);
  POINT origin = {0, 0};
  // Moves the client area's corner to screen coordinates, which leaves the frame and title bar out
  // of the expected left and top.
  ClientToScreen(g_R0SystemState.renderWindow, &origin);
  EXPECT_EQ(R0SystemGetWindowMetric(0x10000), origin.x);
  EXPECT_EQ(R0SystemGetWindowMetric(0x10001), origin.y);
  EXPECT_EQ(R0SystemGetWindowMetric(0x10006), 0);
}

TEST_F(WindowTest, TheKeyboardHookSwallowsTaskKeysOnlyWhileActiveAndAsked) {
  struct Case {
    DWORD key, flags;
    // Tab and Escape are task keys only with Alt held; the Windows keys and Alt itself are task
    // keys on their own.
    bool taskKey;
  };
  const Case cases[] = {
    {VK_TAB, LLKHF_ALTDOWN, true},  {VK_ESCAPE, LLKHF_ALTDOWN, true}, {VK_LWIN, 0, true},
    {VK_RWIN, 0, true},             {VK_LMENU, 0, true},             {VK_RMENU, LLKHF_ALTDOWN, true},
    {VK_TAB, 0, false},             {VK_ESCAPE, 0, false},           {'A', LLKHF_ALTDOWN, false},
  };
  for (bool active : {true, false})
    for (bool disabled : {true, false})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " flags " << c.flags << " active " << active
                                        << " disabled " << disabled);
        // The hook is judged by these global flags alone, so no window is started and all four
        // combinations can be set directly.
        g_R0SystemState.flags = active ? uint32_t(R0_SYSTEM_ACTIVE) : 0u;
        g_R0SystemConfig.flags = disabled ? uint32_t(R0_CONFIG_DISABLE_TASK_KEYS) : 0u;
        KBDLLHOOKSTRUCT event = {};
        event.vkCode = c.key;
        event.flags = c.flags;
        // Called directly, with no hook installed. A return of 1 swallows the key, so the check
        // below compares with 1 and accepts any other value as passed on.
        LRESULT swallowed = R0KeyboardHookProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&event));
        EXPECT_EQ(swallowed == 1, c.taskKey && active && disabled);
      }
  // Keeps the active flag from reaching later tests.
  g_R0SystemState.flags = 0;
}

}  // namespace
