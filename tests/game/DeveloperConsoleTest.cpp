// The developer console on a level of the test's own with the console's
// interface, on the real device: the slide by the back-quote key and its
// reversal, nothing without developer mode while the mouse still reaches
// the interfaces, the commands a line runs, and a line typed into the
// console's own edit box over the device window and sent with Enter.
#include "ArcSceneLevel.h"
#include "DeveloperConsole.h"
#include "FrontEnd.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "PR_Input.h"
#include "R0EngineFrame.h"
#include "R0GrSystem.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0Window.h"
#include "SqTestWindow.h"
#include "PR_Hardware.h"
#include "R0GrFrame.h"
#include "R0SystemConfig.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"

#include "GameTestSupport.h"
#include "GrDeviceFixture.h"

#include <memory>
#include <set>

namespace {


std::set<int> g_down;
SHORT WINAPI ScriptedKeys(int key) { return g_down.count(key) ? SHORT(0x8001) : 0; }
uint32_t g_now = 0;

// The console's interface: the edit field at the top, five lines below it.
ArcChunk ConsoleInterface() {
  ArcUi ui;
  ArcUiItem field;
  field.kind = 2, field.type = CONSOLE_EDIT_ITEM, field.x = 10, field.y = 66, field.rect = {0, 15, 0, 399};
  ui.items.push_back(field);
  for (int32_t i = 0; i < CONSOLE_LINE_COUNT; ++i) {
    ArcUiItem line;
    line.type = CONSOLE_TOP_LINE + i, line.x = 10, line.y = 2 + 12 * i, line.rect = {0, 11, 0, 399};
    line.text = "";
    ui.items.push_back(line);
  }
  ArcChunk table = ArcMakeTable("IfFm", false, RS_POOL_GLOBAL, 0, {ArcInterface(ui)});
  table.version = ArcVersion(2, 0);
  return table;
}

// The device on the program's own main window, made as the program makes
// it: its window procedure is the one that hears the edit boxes' changes.
class ProgramWindowDevice {
public:
  ProgramWindowDevice() {
    R0SystemConfigReset();
    g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN | R0_CONFIG_BACKGROUND_WINDOW |
                                        R0_CONFIG_DISABLE_SCREEN_SAVER | R0_CONFIG_DISABLE_POWER_SAVING);
    g_R0SystemConfig.DefaultWidth = 640, g_R0SystemConfig.DefaultHeight = 480;
    g_R0SystemState.instance = GetModuleHandleA(nullptr);
    if (R0WindowsInit(SW_SHOWNORMAL) != 0) return;
    PR_GetSettings()->windowed = 1;
    m_ready = R0GrSystemInitializeDevice(0, nullptr, nullptr, 640, 480, 0) == 0;
    GrGraphicsManagerInit(nullptr);
  }
  ~ProgramWindowDevice() {
    GrGraphicsManagerShutDown();
    R0GrSystemShutDown();
    R0GrSystemResetDisplayState();
    R0WindowsDestroy();
    R0WindowsRestoreSettings();
    PR_SetWindow(nullptr, nullptr);
    R0SystemConfigReset();
  }
  bool Ready() const { return m_ready; }

private:
  bool m_ready = false;
};

class DeveloperConsoleTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    R0EngineFrameReset();
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    m_device = std::make_unique<ProgramWindowDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    PR_Input_SetApplicationActive(0);
    PR_Input_SetEnumerateOnRequest(0);
    R0SystemResetMinFrameTime();
    ConsoleReset();
    HeroStateReset();
    g_down.clear();
    R0KeyboardSetKeySource(ScriptedKeys);
    g_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return g_now; });
    const ArcChunk level = ArcSceneLevel({ArcBoxObject(0x5401, 1, 1, 1, {40, 90, 200, 255})},
                                   {ArcSceneDrawn(0, 20, {0, 0, -12}), ArcSceneLight(21)});
    m_level5 = level;
    m_globalForms.push_back(ConsoleInterface());  // the game's interfaces are global
    WriteArchives({});
    ASSERT_NO_FATAL_FAILURE(Start(5));
    EvEventManager::ClearReinitializeRequest();
    ASSERT_EQ(R0DeviceInit(R0_DEVICE_KEYBOARD, 0), 0);

    DialogState.open = true;
    int made;
    {
      SqScopedHeapId level5(RsLevelGetActiveHeap());
      made = ConsoleInit();
    }
    ASSERT_GE(made, 0);
    ASSERT_NE(g_Console.ui, nullptr);
  }
  void TearDown() override {
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    PR_InputState* input = PR_Input_GetState();
    for (PR_InputDevice& row : input->devices) row = {};
    input->deviceCount = 0;
    R0KeyboardSetKeySource(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    ConsoleReset();
    HeroStateReset();
    R0SystemResetMinFrameTime();
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
    g_R0SystemState = {};
  }
  // One frame: the devices sampled with these keys down, then the console's
  // step in the level's heap.
  static int Frame(std::set<int> keys = {}) {
    g_down = keys;
    g_now += 40;
    EvEventManager::UpdateClock(0);
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceUpdate(id, 0);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return ConsoleStep(nullptr, 0);
  }
  static int32_t OffsetY() {
    int32_t x = 0, y = 0;
    g_Console.ui->GetOffset(&x, &y);
    return y;
  }
  static UiEditControl* Field() { return dynamic_cast<UiEditControl*>(g_Console.ui->GetItem(CONSOLE_EDIT_ITEM)); }
  static std::string FieldText() {
    UtString text;
    Field()->GetText(&text);
    return text.GetLength() ? text.GetCString() : "";
  }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < CONSOLE_LINE_COUNT; ++i) {
      UtString text;
      dynamic_cast<UiText*>(g_Console.ui->GetItem(CONSOLE_TOP_LINE + i))->GetText(&text);
      lines.push_back(text.GetLength() ? text.GetCString() : "");
    }
    return lines;
  }
  // A world object of the level numbered id, in the event queue or under a parent.
  static ObBase* Make(uint32_t id, ObBase* parent = nullptr) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ObBase* object = new ObBase(0x40000000, nullptr, nullptr, nullptr, nullptr);
    object->objectId = int32_t(id);
    RsLevelGetActiveSlot()->objects.Put(id, object);
    if (parent) parent->AddChild(object);
    else EvEventManager::ActivateObject(object);
    return object;
  }
  static void Execute(const char* line) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ConsoleExecute(line);
  }
  std::unique_ptr<ProgramWindowDevice> m_device;
};

TEST_F(DeveloperConsoleTest, ItStartsClosedAboveTheScreenInFrontOfChannelZero) {
  EXPECT_EQ(OffsetY(), -84);
  EXPECT_EQ(g_Console.state, CONSOLE_CLOSED);
  EXPECT_FALSE(ConsoleIsOpen());
  EXPECT_FALSE(DialogState.open);
  EXPECT_EQ(Field()->GetState(), UI_EDIT_IDLE);
  EXPECT_EQ(g_Console.ui->GetEventCallback(), &ConsoleCallBack);
  EXPECT_EQ(Lines(), std::vector<std::string>(5, ""));
  SqScopedHeapId level(RsLevelGetActiveHeap());
  EXPECT_EQ(GrGraphicsManagerGetFrontInterface(0), g_Console.ui);
}

// Six frames of 14 each way; the key pressed again turns the slide round
// where it is, and the open flag goes at the first closing frame.
TEST_F(DeveloperConsoleTest, TheBackQuoteSlidesItInAndOutAndTurnsTheSlideRound) {
  DeveloperMode = true;
  std::vector<int32_t> offsets;
  std::vector<bool> open;
  for (int frame = 0; frame < 7; ++frame) {
    EXPECT_EQ(Frame(frame == 0 ? std::set<int>{192} : std::set<int>{}), 1101);
    offsets.push_back(OffsetY()), open.push_back(ConsoleIsOpen());
  }
  EXPECT_EQ(offsets, (std::vector<int32_t>{-70, -56, -42, -28, -14, 0, 0}));
  EXPECT_EQ(open, (std::vector<bool>{false, false, false, false, false, true, true}));
  EXPECT_EQ(g_Console.state, CONSOLE_OPEN);
  EXPECT_EQ(Field()->GetState(), UI_EDIT_EDITING);

  Frame({192});
  EXPECT_EQ(OffsetY(), -14);
  EXPECT_FALSE(ConsoleIsOpen());
  EXPECT_EQ(Field()->GetState(), UI_EDIT_IDLE);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(OffsetY(), -84);
  EXPECT_EQ(g_Console.state, CONSOLE_CLOSED);

  Frame({192});
  EXPECT_EQ(OffsetY(), -70);
  Frame();  // the key let go: a press again in the next frame
  EXPECT_EQ(OffsetY(), -56);
  Frame({192});
  EXPECT_EQ(g_Console.state, CONSOLE_CLOSING);
  EXPECT_EQ(OffsetY(), -70);
  Frame();
  EXPECT_EQ(OffsetY(), -84);
  EXPECT_EQ(g_Console.state, CONSOLE_CLOSED);
}

TEST_F(DeveloperConsoleTest, KeysInConsecutiveFramesReverseFromMinusSeventy) {
  DeveloperMode = true;
  Frame({192});
  EXPECT_EQ(OffsetY(), -70);
  g_down.clear();  // a release between the frames' samples
  for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceUpdate(id, 0);
  Frame({192});
  EXPECT_EQ(OffsetY(), -84);
  EXPECT_EQ(g_Console.state, CONSOLE_CLOSED);
}

// Outside developer mode neither the back-quote nor the editors' keys act,
// and the mouse still reaches channel 0: 1 held, 2 released, then 0.
TEST_F(DeveloperConsoleTest, WithoutDeveloperModeTheKeysDoNothingAndTheMouseIsStillFed) {
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_MOUSE, 0), 2);
  for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(Frame(frame % 2 ? std::set<int>{192} : std::set<int>{}), 1101);
  EXPECT_EQ(Frame({VK_LCONTROL, 'L'}), 1101);
  EXPECT_EQ(OffsetY(), -84);
  EXPECT_EQ(g_Console.state, CONSOLE_CLOSED);
  EXPECT_FALSE(ConsoleIsOpen());

  struct Case {
    std::vector<UINT> messages;
    int x, y;
    int32_t value;
  };
  const Case cases[] = {
      {{}, 30, 40, 0}, {{WM_LBUTTONDOWN}, 31, 42, 1}, {{}, 32, 44, 1}, {{WM_LBUTTONUP}, 33, 46, 2}, {{}, 34, 48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    for (UINT message : c.messages) R0MouseHandleMessage(message, 0, 0);
    R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    Frame();
    SqScopedHeapId level(RsLevelGetActiveHeap());
    EXPECT_EQ(InterfaceMouseStep(nullptr, 0), 1101);
    int32_t x = 0, y = 0;
    GrGraphicsManagerGetChannelCursor(0, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(GrGraphicsManagerGetChannelButtons(0), c.value);
  }
}

TEST_F(DeveloperConsoleTest, WordsAndValuesKeepTheirQuirks) {
  struct Case {
    const char* line;
    const char* word;
    const char* rest;
    int32_t value;  // of the word
  };
  const Case cases[] = {
      {"jump 50", "jump", "50", 0},     {"50", "50", "50", 50},         {" 50 0", " 50 0", " 50 0", 50},
      {"on", "on", "on", 1},            {"On", "On", "On", 0},          {"off 3", "off", "3", 0},
      {"-1 x", "-1", "x", -1},          {"+12z", "+12z", "+12z", 12},   {"", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line, word;
    ConsolePopWord(&line, &word);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(line, c.rest);
    EXPECT_EQ(ConsoleParseValue(word), c.value);
  }
}

// Every command the first word begins runs, in the table's order, each
// reading its arguments from what the ones before left of the line.
TEST_F(DeveloperConsoleTest, ALineRunsEveryCommandItsFirstWordBegins) {
  g_GameGlobals.TrackIndex = 2;
  struct Case {
    const char* line;
    float pos, height;
    uint32_t minFrame;  // 0: the cap as it was (100 ms), 1: no cap
    int32_t track;
  };
  const Case cases[] = {
      {"L 3", 0, 7, 333, 2},         // limit 3, then load "3" "3": the track stays
      {"jump 50", 0.5f, 50, 0, 2},   // h is the same word again
      {"jump  50 0", 0.5f, 50, 0, 2},  // the rest begins with a blank
      {"JU 25 0", 0.25f, 7, 0, 2},
      {"limit on", 0, 7, 0, 2},      // a rate of 1 is refused
      {"limit 2000", 0, 7, 1, 2},
      {"lim 4", 0, 7, 250, 2},
      {" jump 50", 0, 7, 0, 2},      // the word is the whole line
      {"load b Sums", 0, 7, 0, 1},
      {"lo H x", 0, 7, 0, 7},
      {"lo 9 x", 0, 7, 0, 2},
      {"jumper 50", 0, 7, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeroStateReset();
    g_HeroState.heightOnSpline = 7;
    g_MissionValues.SectionWindow = 3;
    g_GameGlobals.TrackIndex = 2;
    R0SystemResetMinFrameTime();
    const uint32_t none = R0SystemGetMinFrameTime();
    R0SystemSetMinFrameTime(100);
    Execute(c.line);
    EXPECT_FLOAT_EQ(g_HeroState.splinePos, c.pos);
    EXPECT_FLOAT_EQ(g_HeroState.newSplinePos, c.pos);
    EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, c.height);
    EXPECT_EQ(g_MissionValues.SectionWindow, c.pos != 0 ? 10 : 3);
    EXPECT_EQ(R0SystemGetMinFrameTime(), c.minFrame == 0 ? 100 : c.minFrame == 1 ? none : c.minFrame);
    EXPECT_EQ(g_GameGlobals.TrackIndex, c.track);
  }
  Execute("?");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "B/N=Size Zorbit       Z/X=Adjust Camera Z    O/P=Size Orb      A/S=Adjust Zorbit Speed ",
                         "+/-=Adjust Cam Persp.   C=Toggle FreeCam Mode   NUMPADS=Move/Rotate Free Cam",
                         "F1=load level 1       F2=load level 2         F3=load level 3 f4=load level 4",
                         "JUMP #=Move Zorbit     D=Toggle Invinceable J/H=Adj JumpHeight F=cam float",
                         "G=Toggle Grid      I=Info      V=Camera Info  ?=This menu"}));
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ConsolePrintValue("Grid", 0);
    ConsolePrintValue("Grid", 1);
    ConsolePrintValue("Speed", -4);
  }
  EXPECT_EQ(Lines()[2], "Grid off");
  EXPECT_EQ(Lines()[3], "Grid on");
  EXPECT_EQ(Lines()[4], "Speed = -4");
}

// Objects leave their parents; Remove takes them out of play and Add puts
// them back, ids without an object skipped, nothing for a reversed range,
// and a range ending at the last id ends there instead of wrapping to 0.
TEST_F(DeveloperConsoleTest, RemoveAndAddWalkTheirIdsUpToTheLastOnly) {
  ObBase* parent = Make(6);
  ObBase* seven = Make(7, parent);
  ObBase* eight = Make(8);
  ObBase* zero = Make(0);
  ObBase* top = Make(0xFFFFFFFE);
  ASSERT_TRUE(seven->IsActive() && eight->IsActive() && zero->IsActive() && top->IsActive());

  Execute("Remove 7");
  EXPECT_EQ(seven->GetParent(), nullptr);
  EXPECT_FALSE(seven->IsActive());
  EXPECT_TRUE(eight->IsActive());
  EXPECT_TRUE(parent->IsActive());
  Execute("Add 10 5");
  EXPECT_FALSE(seven->IsActive());
  Execute("Add 5 9");
  EXPECT_TRUE(seven->IsActive());
  EXPECT_TRUE(eight->IsActive());
  Execute("Remove 8 8");
  EXPECT_FALSE(eight->IsActive());
  EXPECT_TRUE(seven->IsActive());

  Execute("Remove -2 -1");
  EXPECT_FALSE(top->IsActive());
  EXPECT_TRUE(zero->IsActive());
  Execute("Add -3 -1");
  EXPECT_TRUE(top->IsActive());
  Execute("Remove 0 0");
  EXPECT_FALSE(zero->IsActive());
}

// The box the console's interface made on the device window takes the
// typed line; a back-quote never stays; Enter prints and runs the line and
// empties the field; Enter on an empty field prints nothing; Escape empties.
TEST_F(DeveloperConsoleTest, ALineTypedIntoTheConsolesBoxRunsOnEnter) {
  DeveloperMode = true;
  for (int frame = 0; frame < 6; ++frame) Frame(frame == 0 ? std::set<int>{192} : std::set<int>{});
  ASSERT_TRUE(ConsoleIsOpen());
  HWND box = Field()->GetEditBox()->window;
  ASSERT_NE(box, nullptr);
  HWND* device = static_cast<HWND*>(R0GrSystemGetWindow(1));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(GetParent(box), *device);
  EXPECT_EQ(*device, g_R0SystemState.mainWindow);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(GetFocus(), box);

  // Keys as the system delivers them to the focused box: down, character, up.
  auto type = [](const char* keys) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    for (const char* key = keys; *key; ++key) {
      HWND focus = GetFocus();
      const WPARAM virtualKey = *key == '\r' ? VK_RETURN : *key == 0x1B ? VK_ESCAPE : VkKeyScanA(*key) & 0xFF;
      PostMessageA(focus, WM_KEYDOWN, virtualKey, 1);
      PostMessageA(focus, WM_CHAR, WPARAM(uint8_t(*key)), 1);
      PostMessageA(focus, WM_KEYUP, virtualKey, 0xC0000001);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
  };
  type("jump 25 4`");
  EXPECT_EQ(FieldText(), "jump 25 4");
  type("\r");
  EXPECT_EQ(FieldText(), "");
  EXPECT_EQ(Lines().back(), "jump 25 4");
  EXPECT_FLOAT_EQ(g_HeroState.splinePos, 0.25f);
  EXPECT_FLOAT_EQ(g_HeroState.heightOnSpline, 4);
  type("\r");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"", "", "", "", "jump 25 4"}));
  type("limit 5\x1B");
  EXPECT_EQ(FieldText(), "");
  type("\r");
  EXPECT_EQ(Lines().back(), "jump 25 4");
  EXPECT_EQ(GetFocus(), box);
}

}  // namespace
