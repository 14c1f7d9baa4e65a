// The input devices' per-frame snapshots: keys from a scripted key-state
// source, the windowed mouse from window messages, the full-screen mouse
// and the joypads from scripted DirectInput devices, and the device table.
#include "InputFakes.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemConfig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::set<int> g_down;  // the keys the scripted source reports down
// Counts the calls to the scripted source, to show how many keys one update asks for and that none
// are read in the background.
int g_reads = 0;

SHORT WINAPI scriptedKeyState(int key) {
  ++g_reads;
  // Mimics GetAsyncKeyState, where the high bit means the key is down now and the low bit that it
  // was pressed since the last call.
  return g_down.count(key) ? SHORT(0x8001) : 0;
}

class InputDeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemConfigReset();
    // Must follow the reset, which would bring the default flags back.
    g_R0SystemConfig.flags = 0;  // windowed, no task-key hook
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    g_down.clear();
    R0KeyboardSetKeySource(scriptedKeyState);
    PR_Input_SetEnumerateOnRequest(0);  // the devices are the test's
  }
  void TearDown() override {
    // Goes through every device id whether or not the test started that device, so each test
    // begins with all of them shut down.
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    R0KeyboardSetKeySource(nullptr);
    PR_InputState* input = PR_Input_GetState();
    // The table belongs to the 3D library and outlives the test, while its rows point at devices
    // local to a test body; a row left here would reach the next test.
    for (PR_InputDevice& row : input->devices) row = {};
    input->deviceCount = 0;
    R0SystemConfigReset();
    g_R0SystemState = {};
  }
  // The test's DirectInput device as the next row of the 3D library's table.
  static PR_InputDevice* AddRow(IDirectInputDevice8A* device, int kind, uint32_t objects, void* state = nullptr) {
    PR_InputState* input = PR_Input_GetState();
    PR_InputDevice* row = &input->devices[input->deviceCount++];
    *row = {};
    row->device = device;
    row->kind = kind;
    row->active = 1;
    row->objects = objects;
    row->state = state;
    // A range far wider than any motion used here, so a position is clamped only if the mouse's
    // start-up narrows the range.
    row->minX = row->minY = -100000;
    row->maxX = row->maxY = 100000;
    return row;
  }
};

// Writes four digits per key in the order down, pressed, held, released: 1100 is a key that just
// went down, 1010 one that stays down, 0001 one that just came up.
std::string keyReport() {
  std::string report;
  for (uint32_t key : {uint32_t('A'), uint32_t(VK_RETURN), uint32_t(R0_KEY_ENTER_COPY), uint32_t(VK_SHIFT)})
    report += std::to_string(R0KeyboardKeyDown(key)) + std::to_string(R0KeyboardKeyPressed(key)) +
              std::to_string(R0KeyboardKeyHeld(key)) + std::to_string(R0KeyboardKeyReleased(key)) + " ";
  return report;
}

TEST_F(InputDeviceTest, KeysArePressedThenHeldThenReleasedFrameByFrame) {
  EXPECT_EQ(keyReport(), "0000 0000 0000 0000 ");  // not initialised
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_KEYBOARD, 0), 0);
  // The state is 2 while running in the foreground, 1 while initialised but in the background, and
  // 0 after shutdown.
  EXPECT_EQ(R0KeyboardGetState(), 2);
  struct Frame {
    const char* name;
    bool active;
    std::set<int> down;
    const char* report;  // A, Enter, entry 151, the generic Shift: down pressed held released
  };
  // Entry 151 follows Enter, and the generic Shift stays 0 even when the source reports it down.
  // In the background the keys count as up: A, held before, is released once although the source
  // still has it down. On return it is pressed anew, not held.
  const Frame frames[] = {
    {"A, Enter and Shift go down", true, {'A', VK_RETURN, VK_SHIFT}, "1100 1100 1100 0000 "},
    {"still down", true, {'A', VK_RETURN, VK_SHIFT}, "1010 1010 1010 0000 "},
    {"Enter comes up", true, {'A'}, "1010 0001 0001 0000 "},
    {"the program goes to the background", false, {'A', VK_RETURN}, "0001 0000 0000 0000 "},
    {"still in the background", false, {'A', VK_RETURN}, "0000 0000 0000 0000 "},
    {"back with the keys still down", true, {'A', VK_RETURN}, "1100 1100 1100 0000 "},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    g_R0SystemState.flags = f.active ? uint32_t(R0_SYSTEM_ACTIVE) : 0u;
    g_down = f.down;
    g_reads = 0;
    R0DeviceUpdate(R0_DEVICE_KEYBOARD, 0);
    EXPECT_EQ(keyReport(), f.report);
    EXPECT_EQ(R0KeyboardGetState(), f.active ? 2 : 1);
    // An active update asks for 101 keys; one in the background asks for none.
    EXPECT_EQ(g_reads, f.active ? 101 : 0);
  }
  R0DeviceShutDown(R0_DEVICE_KEYBOARD);
  EXPECT_EQ(R0KeyboardGetState(), 0);
  EXPECT_EQ(keyReport(), "0000 0000 0000 0000 ");
}

std::vector<uint32_t> g_seen;
void collectKey(uint32_t key, uint8_t state) {
  g_seen.push_back(key);
  EXPECT_TRUE(state & 0x80);
}

TEST_F(InputDeviceTest, AnyKeyAnswersTheSameUntilTheNextUpdateAndListsKeysInOrder) {
  R0KeyboardInit(0);
  R0KeyboardUpdate(0);
  EXPECT_FALSE(R0KeyboardAnyKeyDown(nullptr));
  // Only the script changes here. The queries answer from the last snapshot, so the keys appear
  // after the next update.
  g_down = {'Z', VK_F1, VK_ESCAPE, VK_NUMPAD0};
  EXPECT_FALSE(R0KeyboardAnyKeyDown(nullptr));  // still this frame's snapshot
  R0KeyboardUpdate(0);
  EXPECT_TRUE(R0KeyboardAnyKeyDown(nullptr));
  EXPECT_TRUE(R0KeyboardAnyKeyDown(nullptr));
  EXPECT_TRUE(R0KeyboardAnyKeyDown(collectKey));
  // The callback gets the keys in ascending key code: Escape 0x1B, Z 0x5A, numpad 0 0x60, F1 0x70.
  EXPECT_EQ(g_seen, (std::vector<uint32_t>{VK_ESCAPE, 'Z', VK_NUMPAD0, VK_F1}));
}

TEST_F(InputDeviceTest, TheWindowedMouseSamplesItsMessagesOncePerUpdate) {
  // Before the mouse is initialised there is no position to set, and the call fails.
  EXPECT_EQ(R0MouseSetPosition(1, 1), -1);
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_MOUSE, 0), 2);
  R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
  R0MouseHandleMessage(WM_LBUTTONDOWN, 0, 0);
  R0MouseUpdate(0);
  EXPECT_EQ(R0MouseGetX(), 100);
  EXPECT_EQ(R0MouseGetY(), 50);
  // The position starts at 0, so the first move to 100 counts entirely as motion.
  EXPECT_EQ(R0MouseGetDeltaX(), 100);
  EXPECT_EQ(R0MouseButtonsPressed(), 1);

  // Negative coordinates (left of or above the window) keep their sign.
  R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-20, 70));
  R0MouseHandleMessage(WM_RBUTTONDOWN, 0, 0);
  R0MouseHandleMessage(WM_RBUTTONUP, 0, 0);  // clicked between two updates: never seen
  R0MouseUpdate(0);
  EXPECT_EQ(R0MouseGetX(), -20);
  // From 100 to -20 is -120. Reading the coordinate as unsigned 16-bit would give 65516 instead of
  // -20.
  EXPECT_EQ(R0MouseGetDeltaX(), -120);
  EXPECT_EQ(R0MouseGetDeltaY(), 20);
  EXPECT_EQ(R0MouseButtonsHeld(), 1);
  EXPECT_EQ(R0MouseButtonsPressed(), 0);
  EXPECT_EQ(R0MouseButtonsReleased(), 0);

  R0MouseHandleMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(R0MouseSetPosition(300, 200), 0);  // there is no render window: only the stored position moves
  R0MouseUpdate(0);
  EXPECT_EQ(R0MouseGetX(), 300);
  // Setting the position moves the reference for the motion as well: the jump from -20 to 300 must
  // not appear as a delta.
  EXPECT_EQ(R0MouseGetDeltaX(), 0);
  EXPECT_EQ(R0MouseGetDeltaY(), 0);
  EXPECT_EQ(R0MouseButtonsReleased(), 1);
  EXPECT_EQ(R0MouseGetPreviousButtons(), 1);
  EXPECT_EQ(R0MouseGetButtons(), 0);
}

TEST_F(InputDeviceTest, TheFullScreenMouseReadsDirectInputWithinTheScreen) {
  g_R0SystemConfig.flags = R0_CONFIG_FULL_SCREEN;
  g_R0SystemConfig.DefaultWidth = 640;
  g_R0SystemConfig.DefaultHeight = 480;
  // Without a DirectInput mouse the start-up returns 0, and it can be tried again once a row
  // exists.
  EXPECT_EQ(R0MouseInit(0), 0);  // no mouse in the table
  FakeInputDevice mouse(0x12);
  PR_MouseState state = {320, 240, 0, {}};
  AddRow(&mouse, PR_INPUT_MOUSE, PR_INPUT_X | PR_INPUT_Y, &state);
  ASSERT_EQ(R0MouseInit(0), 2);
  // Start-up has replaced the row's wide limit of 100000 with the screen's width.
  EXPECT_EQ(PR_Input_FindDevice(PR_INPUT_MOUSE)->maxX, 640);

  mouse.motion.lX = 15;
  mouse.motion.lY = -40;
  mouse.motion.lZ = 120;
  mouse.motion.rgbButtons[1] = 0x80;
  R0MouseUpdate(0);
  // DirectInput reports relative motion, which is added to the row's position: 320 + 15 = 335 and
  // 240 - 40 = 200. Button index 1 becomes bit 1, value 2.
  EXPECT_EQ(R0MouseGetX(), 335);
  EXPECT_EQ(R0MouseGetY(), 200);
  EXPECT_EQ(R0MouseGetDeltaZ(), 120);
  EXPECT_EQ(R0MouseGetButtons(), 2);

  mouse.motion = {};
  mouse.motion.lX = 1000;  // clamped at the right edge
  R0MouseUpdate(0);
  EXPECT_EQ(R0MouseGetX(), 640);
  // The delta is taken after clamping: 640 - 335 = 305, not the 1000 the device reported.
  EXPECT_EQ(R0MouseGetDeltaX(), 305);
  EXPECT_EQ(R0MouseButtonsReleased(), 2);

  mouse.motion = {};
  EXPECT_EQ(R0MouseSetPosition(10, 20), 0);
  R0MouseUpdate(0);
  EXPECT_EQ(R0MouseGetX(), 10);
  EXPECT_EQ(R0MouseGetDeltaX(), 0);
  EXPECT_EQ(R0MouseGetDeltaY(), 0);
}

// A game controller whose state the test writes.
class FakePad : public FakeInputDevice {
public:
  FakePad() : FakeInputDevice(0x14) {}
  DIJOYSTATE2 joy = {};
  STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
    // Accepts only the size of DIJOYSTATE2, so a read in another format fails instead of
    // overrunning the caller's buffer.
    if (size != sizeof joy) return DIERR_INVALIDPARAM;
    memcpy(data, &joy, sizeof joy);
    return DI_OK;
  }
};

TEST_F(InputDeviceTest, JoypadsTakeTheirSecondStickFromRxRyOrFromRzAndTheFirstSlider) {
  EXPECT_EQ(R0JoyPadInit(0), 0);  // no controller
  EXPECT_EQ(R0JoyPadGetState(), 0);

  FakeInputDevice keyboard(0x13);
  FakePad full, fallback, third;
  // A row of another kind comes first, so the search for controllers has to skip it and pad 0 is
  // not simply row 0.
  AddRow(&keyboard, PR_INPUT_KEYBOARD, 0);
  AddRow(&full, PR_INPUT_JOYSTICK, PR_INPUT_X | PR_INPUT_Y | PR_INPUT_RX | PR_INPUT_RY | PR_INPUT_RZ);
  AddRow(&fallback, 3, PR_INPUT_X | PR_INPUT_Y | PR_INPUT_RZ | PR_INPUT_SLIDER0);
  AddRow(&third, 4, PR_INPUT_X);
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_JOYPAD, 0), 2);
  EXPECT_EQ(R0JoyPadGetCount(), 2);  // at most two
  EXPECT_EQ(R0JoyPadGetState(), 2);

  // Both pads report identical values, so the sticks can differ only through the objects their
  // rows declare. The first also has Rz, which must give way to Rx and Ry.
  for (FakePad* pad : {&full, &fallback}) {
    pad->joy.lX = 100, pad->joy.lY = -200, pad->joy.lRx = 300, pad->joy.lRy = 400, pad->joy.lRz = 500;
    pad->joy.rglSlider[0] = 600;
    pad->joy.rgbButtons[0] = 0x80;
    pad->joy.rgbButtons[31] = 0x01;
  }
  R0DeviceUpdate(R0_DEVICE_JOYPAD, 0);
  struct Expected {
    int pad, stick, x, y;
  };
  const Expected sticks[] = {
    {0, 0, 100, -200}, {0, 1, 300, 400},  // Rx and Ry
    {1, 0, 100, -200}, {1, 1, 500, 600},  // Rz and the first slider
    {2, 0, 0, 0},      {0, 2, 0, 0},      // no such pad, no such stick
  };
  for (const Expected& e : sticks) {
    SCOPED_TRACE(testing::Message() << "pad " << e.pad << " stick " << e.stick);
    EXPECT_EQ(R0JoyPadGetStickX(e.pad, e.stick), e.x);
    EXPECT_EQ(R0JoyPadGetStickY(e.pad, e.stick), e.y);
    // Nothing was sampled before this update, so each delta equals the position itself.
    EXPECT_EQ(R0JoyPadGetStickDeltaX(e.pad, e.stick), e.x);
  }
  // Buttons 0 and 31 give bits 0 and 31. They were set to 0x80 and 0x01, and both count as down.
  EXPECT_EQ(R0JoyPadGetButtons(0), 0x80000001u);
  EXPECT_EQ(R0JoyPadButtonsPressed(1), 0x80000001u);
  EXPECT_EQ(R0JoyPadGetButtons(2), 0u);

  full.joy.rgbButtons[0] = 0;
  full.joy.lX = 90;
  R0DeviceUpdate(R0_DEVICE_JOYPAD, 0);
  EXPECT_EQ(R0JoyPadButtonsReleased(0), 1u);
  // Button 31 is still down and therefore held, while button 0 appears only among the released
  // ones.
  EXPECT_EQ(R0JoyPadButtonsHeld(0), 0x80000000u);
  EXPECT_EQ(R0JoyPadGetStickDeltaX(0, 0), -10);
  EXPECT_EQ(R0JoyPadGetStickDeltaY(0, 0), 0);

  // No update follows: the state comes from the active flag at the moment of the query. A pad that
  // does not exist stays at 0 regardless.
  g_R0SystemState.flags = 0;
  EXPECT_EQ(R0JoyPadGetState(), 1);
  EXPECT_EQ(R0JoyPadGetPadState(1), 1);
  EXPECT_EQ(R0JoyPadGetPadState(2), 0);
}

TEST_F(InputDeviceTest, TheEngineRunsMouseKeyboardAndJoypadButNotThePrinter) {
  // Compares the order as well as the contents, since the list is an array.
  EXPECT_EQ(std::vector<uint32_t>(g_R0DeviceList, g_R0DeviceList + g_R0DeviceListCount),
            (std::vector<uint32_t>{R0_DEVICE_MOUSE, R0_DEVICE_KEYBOARD, R0_DEVICE_JOYPAD}));
  // These ids have no running device behind them: initialising returns 0, and updating or shutting
  // down must simply return, even for ids far outside the table.
  for (uint32_t id : {0u, 4u, 5u, 31u, 32u, 1000u}) {
    EXPECT_EQ(R0DeviceInit(id, 0), 0) << id;
    R0DeviceUpdate(id, 0);
    R0DeviceShutDown(id);
  }
}

}  // namespace
