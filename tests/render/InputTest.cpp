// DirectInput devices: the real DirectInput without devices attached, and
// scripted devices for enumeration limits, kinds, objects and lost input.
#include "InputFakes.h"
#include "PR_Hardware.h"
#include "PR_Input.h"
#include "SqTestWindow.h"

#include <gtest/gtest.h>

namespace {

// Checks how input devices are found, prepared, read and given back. This test takes the real
// DirectInput through its whole life: window, initialisation, enumeration, shutdown, then freeing
// the library. The ScriptedInputTest cases put a fake into the shared PR_InputState instead;
// enumeration turns the devices it offers into rows there, and the tests compare those rows with
// the calls counted on the fake devices. The state points at the fake, so TearDown has to shut the
// devices down while the fixture still exists.
TEST(InputTest, DirectInputStartsAndEnumeratesWithoutAnyDevice) {
  SqTestWindow window(320, 240);
  PR_SetWindow(window.handle(), window.instance());
  PR_Input_SetEnumerateOnRequest(1);
  ASSERT_EQ(PR_Input_InitializeDevices(), DI_OK);
  PR_InputState* input = PR_Input_GetState();
  ASSERT_NE(input->dinput, nullptr);
  EXPECT_EQ(input->deviceCount, 0);  // nothing is enumerated before it is asked for
  EXPECT_EQ(input->mouseState, nullptr);

  EXPECT_EQ(PR_Input_EnumerateJoysticks(), DI_OK);
  PR_Input_EnumerateMice();
  // What is found depends on the machine, so just the upper limit and the state of the rows can be
  // checked, and the loop may run zero times.
  ASSERT_LE(input->deviceCount, PR_INPUT_MAX_DEVICES);
  for (int i = 0; i < input->deviceCount; ++i) {
    const PR_InputDevice& row = input->devices[i];
    EXPECT_NE(row.device, nullptr);
    EXPECT_NE(row.state, nullptr);
    EXPECT_EQ(row.active, 1);
  }
  PR_InputDevice* mouse = PR_Input_FindDevice(PR_INPUT_MOUSE);
  // mouseState is no separate copy: it points at the state of the mouse's row and is null when
  // there is no mouse.
  EXPECT_EQ(input->mouseState, mouse ? mouse->state : nullptr);

  PR_Input_ShutdownDevices();
  EXPECT_EQ(input->deviceCount, 0);
  EXPECT_EQ(input->dinput, nullptr);
  EXPECT_EQ(input->mouseState, nullptr);
  // Comes after the shutdown, because the DirectInput object must be released while the library
  // holding its code is still loaded.
  PR_Input_FreeLibrary();
  EXPECT_EQ(input->library, nullptr);
  PR_SetWindow(nullptr, nullptr);
}

class ScriptedInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    PR_InputState* input = PR_Input_GetState();
    input->dinput = &fake;
    input->deviceCount = 0;
    input->enumerateOnRequest = 1;
    // These two counts run on from device to device, so they must start at 0 for each test.
    input->slidersSeen = input->povsSeen = 0;
    PR_GetSettings()->windowed = 1;
  }
  void TearDown() override {
    PR_Input_ShutdownDevices();
    PR_Input_GetState()->appActive = 0;
  }
  FakeDirectInput fake;
};

TEST_F(ScriptedInputTest, DeviceTypesGiveKindsAndEachKindItsPreparation) {
  // The low byte of the type decides the kind. 0x115 carries a subtype in the next byte and must
  // still be taken as 0x15.
  const struct {
    DWORD devType;
    int kind;
    DWORD cooperation;
  } cases[] = {
    {0x12, PR_INPUT_MOUSE, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE},
    {0x13, PR_INPUT_KEYBOARD, DISCL_NOWINKEY | DISCL_FOREGROUND | DISCL_NONEXCLUSIVE},
    {0x14, PR_INPUT_JOYSTICK, DISCL_FOREGROUND | DISCL_EXCLUSIVE},
    {0x115, PR_INPUT_JOYSTICK, DISCL_FOREGROUND | DISCL_EXCLUSIVE},  // a gamepad
    {0x16, PR_INPUT_JOYSTICK, DISCL_FOREGROUND | DISCL_EXCLUSIVE},
    {0x17, PR_INPUT_JOYSTICK, DISCL_FOREGROUND | DISCL_EXCLUSIVE},
  };
  for (const auto& c : cases) fake.Add(c.devType);
  EXPECT_EQ(PR_Input_EnumerateJoysticks(), DI_OK);

  PR_InputState* input = PR_Input_GetState();
  ASSERT_EQ(input->deviceCount, 6);
  // Rows, cases and fake devices share one order, so a single index fits the three.
  for (int i = 0; i < 6; ++i) {
    const PR_InputDevice& row = input->devices[i];
    EXPECT_EQ(row.kind, cases[i].kind) << std::hex << cases[i].devType;
    EXPECT_EQ(fake.devices[i]->cooperativeLevel, cases[i].cooperation) << std::hex << cases[i].devType;
    EXPECT_EQ(fake.devices[i]->acquires, 1);
    EXPECT_NE(row.state, nullptr);
  }
  const PR_InputDevice& mouse = input->devices[0];
  const PR_MouseState* state = static_cast<const PR_MouseState*>(mouse.state);
  // The pointer starts in the middle of its bounds: 640 / 2 and 480 / 2.
  EXPECT_EQ(state->x, 320);
  EXPECT_EQ(state->y, 240);
  EXPECT_EQ(mouse.minX, 0);
  EXPECT_EQ(mouse.minY, 0);
  EXPECT_EQ(mouse.maxX, 640);
  EXPECT_EQ(mouse.maxY, 480);
  // Rows 2 to 5 are joysticks, and the first of them is the one found.
  EXPECT_EQ(PR_Input_FindDevice(PR_INPUT_JOYSTICK), &input->devices[2]);
}

TEST_F(ScriptedInputTest, TheSeventeenthDeviceIsNotAdded) {
  for (int i = 0; i < 17; ++i) fake.Add(0x14);
  PR_Input_EnumerateJoysticks();
  EXPECT_EQ(PR_Input_GetState()->deviceCount, 16);
  EXPECT_EQ(fake.offered, 17);  // the seventeenth stopped the enumeration
  EXPECT_EQ(fake.devices[16]->acquires, 0);
}

TEST_F(ScriptedInputTest, EnumerationWaitsUntilItIsAskedFor) {
  fake.Add(0x12);
  PR_Input_GetState()->enumerateOnRequest = 0;
  // Holding back still returns DI_OK, so the result does not tell a caller whether anything was
  // enumerated. That offered stays 0 shows that DirectInput was not asked.
  EXPECT_EQ(PR_Input_EnumerateJoysticks(), DI_OK);
  PR_Input_EnumerateMice();
  EXPECT_EQ(PR_Input_GetState()->deviceCount, 0);
  EXPECT_EQ(fake.offered, 0);
}

TEST_F(ScriptedInputTest, SlidersAndHatsAreCountedAcrossDevices) {
  const DWORD axis = DIDFT_ABSAXIS, pov = DIDFT_POV;
  fake.Add(0x14, {{GUID_XAxis, axis}, {GUID_YAxis, axis}, {GUID_Slider, axis}, {GUID_Slider, axis},
                  {GUID_POV, pov}, {GUID_POV, pov}, {GUID_POV, pov}, {GUID_POV, pov}});
  fake.Add(0x14, {{GUID_RzAxis, axis}, {GUID_Slider, axis}, {GUID_POV, pov}});
  fake.Add(0x12, {{GUID_XAxis, DIDFT_RELAXIS}, {GUID_ZAxis, DIDFT_RELAXIS}});
  PR_Input_EnumerateJoysticks();

  PR_InputState* input = PR_Input_GetState();
  ASSERT_EQ(input->deviceCount, 3);
  // 0xF00 is four bits, one for each of the four hats.
  EXPECT_EQ(input->devices[0].objects, PR_INPUT_X | PR_INPUT_Y | PR_INPUT_SLIDER0 | PR_INPUT_SLIDER1 | 0xF00u);
  // The first device has used up both sliders and the four hats, so the slider and the hat here
  // get no bit and Rz alone is left.
  EXPECT_EQ(input->devices[1].objects, PR_INPUT_RZ);
  EXPECT_EQ(fake.devices[0]->ranges, 4);  // every axis of a controller gets -1000..1000
  // Rz and the slider: an axis gets its range even where it has no bit in objects.
  EXPECT_EQ(fake.devices[1]->ranges, 2);
  EXPECT_EQ(input->devices[2].objects, PR_INPUT_X | PR_INPUT_Z);
  EXPECT_EQ(fake.devices[2]->ranges, 0);  // but no mouse axis
}

TEST_F(ScriptedInputTest, LostInputIsAcquiredAgainAndReadInTheSameCall) {
  FakeInputDevice* device = fake.Add(0x12);
  PR_Input_EnumerateMice();
  PR_InputDevice* mouse = PR_Input_FindDevice(PR_INPUT_MOUSE);
  ASSERT_NE(mouse, nullptr);
  PR_MouseState* state = PR_Input_GetState()->mouseState;
  ASSERT_EQ(state, mouse->state);

  // One scripted failure; the read after it succeeds.
  device->stateResults = {DIERR_INPUTLOST};
  device->motion.lX = -1000;
  device->motion.lY = 5;
  device->motion.lZ = 120;
  device->motion.rgbButtons[0] = 0x80;
  // Enumeration has already acquired the device, so the check below counts from here.
  const int acquires = device->acquires;
  EXPECT_EQ(ReadMouseDevice(mouse, state), DI_OK);
  EXPECT_EQ(device->acquires, acquires + 1);
  EXPECT_EQ(device->reads, 2);
  EXPECT_EQ(state->x, 0);  // 320 - 1000, held at the left edge
  EXPECT_EQ(state->y, 245);
  EXPECT_EQ(state->wheel, 120);
  EXPECT_EQ(state->buttons[0], 0x80);

  // A pending read is repeated; the bounds follow the setter.
  device->stateResults = {E_PENDING, E_PENDING};
  device->motion = {};
  device->motion.lX = 900;
  device->motion.lY = 900;
  PR_Input_SetMouseBounds(mouse, 10, 20, 800, 600);
  EXPECT_EQ(ReadMouseDevice(mouse, state), DI_OK);
  // Two reads from before, two pending ones and the one that succeeds.
  EXPECT_EQ(device->reads, 5);
  // 0 + 900 is held at the new right edge, and y, 245 + 900, at the new lower one.
  EXPECT_EQ(state->x, 800);
  EXPECT_EQ(state->y, 600);
  PR_Input_SetMousePosition(mouse, 15, 25);
  EXPECT_EQ(state->x, 15);
  EXPECT_EQ(state->y, 25);
}

TEST_F(ScriptedInputTest, AJoystickStillLostAfterItsSecondTryReportsIt) {
  FakeInputDevice* device = fake.Add(0x14);
  PR_Input_EnumerateJoysticks();
  DIJOYSTATE2 state;
  // One loss for the first read and one for the retry. The count of 2 shows that there is no third
  // try, and the caller gets the error.
  device->stateResults = {DIERR_INPUTLOST, DIERR_INPUTLOST};
  EXPECT_EQ(ReadJoystickDevice(PR_Input_FindDevice(PR_INPUT_JOYSTICK), &state), DIERR_INPUTLOST);
  EXPECT_EQ(device->reads, 2);
}

TEST_F(ScriptedInputTest, AcquisitionFollowsTheApplicationFocus) {
  FakeInputDevice* first = fake.Add(0x12);
  FakeInputDevice* second = fake.Add(0x14);
  PR_Input_EnumerateJoysticks();
  // An inactive row is passed over when the focus goes, so the second device is not unacquired.
  PR_Input_GetState()->devices[1].active = 0;
  PR_Input_GetState()->appActive = 0;
  PR_Input_UpdateAcquisition();
  EXPECT_EQ(first->unacquires, 1);
  EXPECT_EQ(second->unacquires, 0);
  PR_Input_GetState()->appActive = 1;
  const int acquires = first->acquires;
  PR_Input_UpdateAcquisition();
  EXPECT_EQ(first->acquires, acquires + 1);

  PR_Input_ShutdownDevices();
  EXPECT_EQ(first->releases, 1);
  // Shutdown releases the inactive device as well. TearDown then shuts down once more, so a second
  // call has to cope with an empty state.
  EXPECT_EQ(second->releases, 1);
  EXPECT_EQ(fake.releases, 1);
}

}  // namespace
