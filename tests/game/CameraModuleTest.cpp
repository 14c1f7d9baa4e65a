// The main camera on the real device: its view by camera mode; scripted
// keys, mouse and joypad turned into rates that move and turn it by rate x
// frame time; and the developer overlay drawn over a mission level's frames,
// its first line rebuilt only every tenth frame.
#include "ArcSceneLevel.h"
#include "CameraModule.h"
#include "GrDeviceFixture.h"
#include "GrGraphicsManager.h"
#include "InputFakes.h"
#include "PR_Input.h"
#include "R0EngineFrame.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "R0Window.h"
#include "SqTestDevice.h"
#include "SqTraceCapture.h"

#include "GameTestSupport.h"

#include <cmath>
#include <memory>
#include <set>

namespace {

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
  using GrDeviceFixture::SaveFrame;
};


std::set<int> g_down;
SHORT WINAPI ScriptedKeys(int key) { return g_down.count(key) ? SHORT(0x8001) : 0; }
uint32_t g_now = 0;

class FakePad : public FakeInputDevice {
public:
  FakePad() : FakeInputDevice(0x14) {}
  DIJOYSTATE2 joy = {};
  STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
    if (size != sizeof joy) return DIERR_INVALIDPARAM;
    memcpy(data, &joy, sizeof joy);
    return DI_OK;
  }
};

class CameraModuleTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    SqActiveFrames();
    CameraModuleReset();
    FrameRateDisplay = false;
    g_down.clear();
    R0KeyboardSetKeySource(ScriptedKeys);
    g_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return g_now; });
    m_level5 = ArcSceneLevel({ArcBoxObject(0x5301, 2, 2, 2, {40, 90, 200, 255})},
                             {ArcSceneDrawn(0, 20, {0, 0, -12}), ArcSceneLight(21)});
    WriteArchives({});
    ASSERT_NO_FATAL_FAILURE(Start(5));
    EvEventManager::ClearReinitializeRequest();  // the level is active already: frames must not make it again
    SqScopedHeapId level(RsLevelGetActiveHeap());
    m_camera = dynamic_cast<ObCamera*>(RsResourceManager::CreateObject(0x40500002));
    ASSERT_NE(m_camera, nullptr);
  }
  void TearDown() override {
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    PR_InputState* input = PR_Input_GetState();
    for (PR_InputDevice& row : input->devices) row = {};
    input->deviceCount = 0;
    R0KeyboardSetKeySource(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    CameraModuleReset();
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    R0SystemConfigReset();
    g_R0SystemState = {};
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
  }
  // The camera's steps over a frame of ms, the devices sampled first.
  void Steps(uint32_t ms = 100) {
    g_now += ms;
    EvEventManager::UpdateClock(0);
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceUpdate(id, 0);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    for (auto step : {FreeCameraKeysStep, MouseLookStep, JoypadLookStep}) EXPECT_EQ(step(m_camera, 0), 1101);
    m_rates = {CameraRate(m_camera, KEY_HORZ_MOVE), CameraRate(m_camera, KEY_VERT_MOVE),
               CameraRate(m_camera, KEY_FRWD_MOVE), CameraRate(m_camera, KEY_X_ROTATE),
               CameraRate(m_camera, KEY_Y_ROTATE),  CameraRate(m_camera, KEY_Z_ROTATE)};
    for (auto step : {ApplyCameraTurnStep, ApplyCameraMoveStep}) EXPECT_EQ(step(m_camera, 0), 1101);
  }
  MpVector3D Position() {
    MpVector3D at = {};
    m_camera->GetPosition(&at, OB_SPACE_WORLD);
    return at;
  }
  MpVector3D At() {
    MpVector3D at = {};
    m_camera->GetOrientationAt(&at);
    return at;
  }
  // How far the camera went over one frame of steps.
  float Moved(uint32_t ms = 100) {
    MpVector3D before = Position();
    Steps(ms);
    MpVector3D after = Position();
    return std::sqrt((after.x - before.x) * (after.x - before.x) + (after.y - before.y) * (after.y - before.y) +
                     (after.z - before.z) * (after.z - before.z));
  }
  // Radians its view turned over one frame of steps.
  float Turned() {
    MpVector3D before = At();
    Steps();
    MpVector3D after = At();
    float dot = before.x * after.x + before.y * after.y + before.z * after.z;
    return std::acos(std::fmin(1.0f, dot));
  }
  std::unique_ptr<SqTestDevice> m_device;
  ObCamera* m_camera = nullptr;
  std::array<float, 6> m_rates = {};
};

TEST_F(CameraModuleTest, EachCameraModeGivesItsViewAndEveryModeTheGamesModuleAndCallback) {
  struct Case {
    int32_t mode;
    float ratio;
  };
  for (const Case& c : {Case{0, 0.7044792f}, Case{1, 0.7044792f}, Case{2, 0.7044792f}, Case{3, 0.7044792f},
                        Case{4, 0.7544792f}, Case{6, 0.7044792f}}) {
    SCOPED_TRACE(c.mode);
    g_GameGlobals.CameraMode = 0;
    CameraObjectInit(m_camera, 0);
    g_GameGlobals.MainCamera = nullptr;
    g_GameGlobals.CameraMode = c.mode;
    CameraObjectInit(m_camera, 0);
    float fov = 0, ratio = 0;
    ASSERT_EQ(m_camera->GetFieldOfView(&fov, &ratio), 0);
    EXPECT_FLOAT_EQ(fov, 1.0471667f);  // mode 4 keeps the one it had
    EXPECT_FLOAT_EQ(ratio, c.ratio);
    EXPECT_EQ(g_GameGlobals.MainCamera, m_camera);
    EXPECT_EQ(m_camera->GetCameraModule(), &g_CameraModule);
    float clear[4] = {1, 1, 1, 0};
    m_camera->GetClearColor(clear);
    EXPECT_EQ(clear[3], 1.0f);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);
  }
  float nearZ = 0, farZ = 0;
  g_GameGlobals.CameraMode = 2;
  CameraObjectInit(m_camera, 0);
  m_camera->GetClip(&nearZ, &farZ);
  EXPECT_FLOAT_EQ(nearZ, 0.33f);
  EXPECT_FLOAT_EQ(farZ, 300000.0f);

  g_GameGlobals.CameraMode = 1;
  m_camera->SetPositionXYZ(5, 5, 5, OB_SPACE_WORLD);
  CameraObjectInit(m_camera, 0);
  MpVector3D at = Position();
  EXPECT_FLOAT_EQ(at.z, 122.9f);
  EXPECT_FLOAT_EQ(at.x, 0);
}

// The keypad moves the camera only in developer mode, by rate x frame
// time; Ctrl doubles the rates and releasing either Ctrl ends that.
TEST_F(CameraModuleTest, KeypadRatesMoveAndTurnTheCameraByTheFrameTime) {
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_KEYBOARD, 0), 0);
  CameraObjectInit(m_camera, 0);
  g_down = {VK_NUMPAD8};
  EXPECT_FLOAT_EQ(Moved(), 0);  // not in developer mode
  DeveloperMode = true;
  EXPECT_NEAR(Moved(), 8, 1e-3);
  EXPECT_NEAR(Moved(250), 20, 1e-3);
  EXPECT_FLOAT_EQ(CameraRate(m_camera, KEY_FRWD_MOVE), 0);  // cleared by the move
  g_down = {VK_NUMPAD8, VK_LCONTROL, VK_RCONTROL};
  EXPECT_NEAR(Moved(), 16, 1e-3);
  EXPECT_NEAR(Moved(), 16, 1e-3);
  g_down = {VK_NUMPAD8, VK_LCONTROL};  // one Ctrl let go, the other held
  EXPECT_NEAR(Moved(), 8, 1e-3);
  g_down = {VK_RETURN};  // the keypad's Enter copy follows Enter: down
  EXPECT_NEAR(Moved(), 8, 1e-3);
  EXPECT_LT(m_rates[1], 0);
  g_down = {VK_NUMPAD4};
  EXPECT_NEAR(Turned(), 0.07853975f, 1e-4);
  g_down = {VK_NUMPAD4, VK_NUMPAD6};  // opposite keys cancel
  EXPECT_NEAR(Turned(), 0, 1e-3);
}

// Mouse rates are set, not added: both buttons move forward and back only,
// the left one turns, the right one slides; not in the gallery's mode.
TEST_F(CameraModuleTest, TheMouseSetsRatesByItsButtons) {
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_MOUSE, 0), 2);
  CameraObjectInit(m_camera, 0);
  R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  Steps();  // the first sample's movement is from the corner
  struct Case {
    std::vector<UINT> buttons;
    int32_t mode;
    std::array<float, 6> rates;  // horizontal, vertical, forward, x, y, z
  };
  const float t = 0.27925247f;
  const Case cases[] = {
      {{WM_LBUTTONDOWN, WM_RBUTTONDOWN}, 0, {0, 0, -3 * 20.0f * 5.0f, 0, 0, 0}},
      {{WM_RBUTTONUP}, 0, {0, 0, 0, -3 * t, -2 * t, 0}},
      {{WM_LBUTTONUP, WM_RBUTTONDOWN}, 0, {2 * 20.0f, -3 * 20.0f, 0, 0, 0, 0}},
      {{}, 1, {0, 0, 0, 0, 0, 0}},
  };
  int x = 100, y = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    g_GameGlobals.CameraMode = c.mode;
    for (UINT message : c.buttons) R0MouseHandleMessage(message, 0, 0);
    x += 2, y += 3;
    R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Steps();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(m_rates[i], c.rates[i], 1e-4) << i;
  }
}

// The stick acts only on rates nothing else set this frame; buttons set theirs.
TEST_F(CameraModuleTest, TheJoypadStickFillsOnlyRatesStillAtZero) {
  FakePad pad;
  PR_InputState* input = PR_Input_GetState();
  PR_InputDevice* row = &input->devices[input->deviceCount++];
  *row = {};
  row->device = &pad;
  row->kind = PR_INPUT_JOYSTICK;
  row->active = 1;
  row->objects = PR_INPUT_X | PR_INPUT_Y;
  row->minX = row->minY = -100000;
  row->maxX = row->maxY = 100000;
  ASSERT_GT(R0DeviceInit(R0_DEVICE_JOYPAD, 0), 0);
  ASSERT_EQ(R0DeviceInit(R0_DEVICE_KEYBOARD, 0), 0);
  CameraObjectInit(m_camera, 0);
  DeveloperMode = true;
  pad.joy.lX = 100;
  pad.joy.lY = 50;
  pad.joy.rgbButtons[2] = 0x80;
  Steps();
  EXPECT_NEAR(m_rates[4], -100 * 0.13962623f / 200, 1e-6);
  EXPECT_NEAR(m_rates[2], -50 * 40.0f / 100, 1e-4);
  EXPECT_FLOAT_EQ(m_rates[0], 40.0f);
  g_down = {VK_NUMPAD4};  // the key's turn rate stays
  Steps();
  EXPECT_NEAR(m_rates[4], 0.7853975f, 1e-6);
  EXPECT_NEAR(m_rates[2], -20, 1e-4);
}

// A rate of another kind reads 0 with the variant's trace.
TEST_F(CameraModuleTest, ARateOfAnotherKindReadsZero) {
  SqTraceCapture trace;
  SqScopedHeapId level(RsLevelGetActiveHeap());
  (*m_camera)[KEY_Z_ROTATE].SetU32(7);
  EXPECT_EQ(CameraRate(m_camera, KEY_Z_ROTATE), 0);
  EXPECT_EQ(SqTraceCapture::Count("UtVariant GetF32(): type is not UT_TYPE_FLOAT, returning 0"), 1);
  EXPECT_EQ(CameraRate(m_camera, KEY_HORZ_MOVE), 0);  // missing: made a float
  EXPECT_EQ(static_cast<UtDict*>(m_camera)->GetType(KEY_HORZ_MOVE), uint32_t(UT_TYPE_FLOAT));
}

// In developer mode the overlay's lines are drawn over the level every
// frame; the first is rebuilt only on every tenth frame.
TEST_F(CameraModuleTest, TheOverlayIsDrawnOverTheLevelAndItsFirstLineChangesEveryTenthFrame) {
  DeveloperMode = true;
  FrameRateDisplay = true;
  g_GameGlobals.InfoDisplay = true;
  g_GameGlobals.CameraPositionDisplay = true;
  g_GameGlobals.MissionName.Assign("Sums", R0_STRING_ANSI);
  g_GameGlobals.RowIndex = 3;
  // A mission level's set-up makes its main camera: that one draws the
  // overlay; without it, the test's own camera does.
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!camera) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    EvEventManager::ActivateObject(m_camera);
    camera = m_camera;
  }
  std::vector<uint32_t> changes;
  std::string last;
  for (uint32_t frame = 0; frame < 32; ++frame) {
    g_GameGlobals.TrackIndex = int32_t(frame);
    g_now += 40;
    {
      SqScopedHeapId level(RsLevelGetActiveHeap());
      ASSERT_EQ(R0EngineFrame(0), 0);
    }
    std::string line = CameraOverlayRateLine();
    if (line != last) changes.push_back(GrGraphicsManagerGetFrameCount()), last = line;
  }
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_EQ(g_GameGlobals.MainCamera, camera);
  // Built at the first draw, then rebuilt at each tenth frame only.
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[2] - changes[1], 10u);
  EXPECT_EQ(changes[3] - changes[2], 10u);
  EXPECT_NE(last.find("  lesson: Sums  pktID: 0 lvltbindex: 3"), std::string::npos) << last;
  EXPECT_EQ(last.rfind("FrameRate: ", 0), 0u) << last;
  EXPECT_TRUE(Screen::SaveFrame("camera-overlay.png"));

  // Yellow text on black at the lines' rows, the level's clear colour below.
  auto yellowIn = [](int top) {
    int n = 0;
    for (int y = top; y < top + 10; ++y)
      for (int x = 10; x < 300; ++x) {
        uint32_t p = Screen::Pixel(x, y);
        n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 80;
      }
    return n;
  };
  for (int top : {10, 40, 50, 80, 120, 130, 150, 160}) EXPECT_GT(yellowIn(top), 20) << top;
  EXPECT_EQ(yellowIn(300), 0);
}

}  // namespace
