// Light themes and the light and fog editor on a level of seven lights on
// the real device: a theme written and read back (in a decimal-comma locale
// too), a missing file, files the reader refuses without reading past their
// bytes, the effects over scripted frames, the editors' keys, and the
// editor's overlay drawn over the level and saved.
#include "ArcSceneLevel.h"
#include "CameraModule.h"
#include "DeveloperConsole.h"
#include "GameFlow.h"
#include "GrDeviceFixture.h"
#include "LightEditor.h"
#include "LightThemes.h"
#include "ObCamera.h"
#include "ObLight.h"
#include "PR_Input.h"
#include "PR_Light.h"
#include "R0EngineFrame.h"
#include "R0GrLight.h"
#include "R0InputDevice.h"
#include "R0Loc.h"
#include "R0System.h"
#include "R0Window.h"
#include "SqTestDevice.h"
#include "SqTraceCapture.h"

#include "GameTestSupport.h"

#include <clocale>
#include <fstream>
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

constexpr uint32_t FIRST_LIGHT = 21;

// Room for the largest file the reader takes, then a page it cannot read.
class Fence {
public:
  Fence() {
    m_base = static_cast<char*>(VirtualAlloc(nullptr, SIZE + 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(m_base + SIZE, 4096, PAGE_NOACCESS, &old);
  }
  ~Fence() { VirtualFree(m_base, 0, MEM_RELEASE); }
  // The bytes placed so that the last of them is the last readable one.
  const char* Place(const std::string& bytes) {
    char* at = m_base + SIZE - bytes.size();
    memcpy(at, bytes.data(), bytes.size());
    return at;
  }

private:
  static constexpr uint32_t SIZE = 5 * 4096;
  static_assert(SIZE > LIGHT_THEME_FILE_BOUND + 1);
  char* m_base = nullptr;
};

class LightThemesTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    PR_Input_SetApplicationActive(0);
    PR_Input_SetEnumerateOnRequest(0);
    CameraModuleReset();
    LightThemesReset();
    LightEditorReset();
    ConsoleReset();
    g_down.clear();
    R0KeyboardSetKeySource(ScriptedKeys);
    g_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return g_now; });
    std::vector<ArcInstance> instances = {ArcSceneDrawn(0, 20, {0, 0, -12})};
    for (uint32_t i = 0; i < LIGHT_THEME_COUNT; ++i) instances.push_back(ArcSceneLight(FIRST_LIGHT + i));
    m_level5 = ArcSceneLevel({ArcBoxObject(0x5501, 2, 2, 2, {200, 200, 200, 255})}, instances);
    WriteArchives({});
    ASSERT_NO_FATAL_FAILURE(Start(5));
    EvEventManager::ClearReinitializeRequest();
    ASSERT_EQ(R0DeviceInit(R0_DEVICE_KEYBOARD, 0), 0);
    // Theme files go to the current location: the test's folder.
    UtString folder(m_root.substr(m_root.rfind('\\') + 1).c_str(), R0_STRING_ANSI);
    ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_TEMP_ID, folder.GetRecord()));
    SqScopedHeapId level(RsLevelGetActiveHeap());
    for (uint32_t i = 0; i < LIGHT_THEME_COUNT; ++i) {
      g_LightThemes[i].light = dynamic_cast<ObLight*>(RsResourceManager::GetObject(FIRST_LIGHT + i));
      ASSERT_NE(g_LightThemes[i].light, nullptr) << i;
      ASSERT_NE(g_LightThemes[i].light->lightNumber, 0u) << i;
    }
    // The flow object of the level's set-up, or one of the test's own.
    if (!g_GameGlobals.FlowObject) g_GameGlobals.FlowObject = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
    m_flow = g_GameGlobals.FlowObject;
  }
  void TearDown() override {
    setlocale(LC_ALL, "C");
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    R0KeyboardSetKeySource(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    LightThemesReset();
    LightEditorReset();
    CameraModuleReset();
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    g_R0SystemState = {};
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
  }
  static ObLight* Light(uint32_t i) { return g_LightThemes[i].light; }
  static const PR_Light& Row(uint32_t i) { return R0GrGetLightList()->lights[Light(i)->lightNumber - 1]; }
  static bool On(uint32_t i) { return Light(i)->GetFlags() & OB_FLAG_LIGHT_ON; }
  // A frame ms after the last: the clock, then the devices with these keys down.
  static void Tick(std::set<int> keys = {}, uint32_t ms = 40) {
    g_down = keys;
    g_now += ms;
    EvEventManager::UpdateClock(0);
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceUpdate(id, 0);
  }
  // A frame of the light's theme steps.
  static void Effects(uint32_t i, uint32_t ms = 40) {
    Tick({}, ms);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    for (auto step : {LightStrobeStep, LightRotateStep, LightPulseStep, LightColorCycleStep})
      EXPECT_EQ(step(Light(i), 0), 1101);
  }
  // A frame of the editor with these keys down (let go the frame before).
  static int Keys(std::set<int> keys, int (*step)(ObBase*, uint32_t) = LightEditorStep) {
    Tick();
    Tick(keys);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return step(g_GameGlobals.FlowObject, 0);
  }
  // The whole file ("" when missing).
  std::string File(const std::string& name) {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Load(const char* name) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    GameLoadLightTheme(name);
  }
  // Records with a value in every field the file carries, each light its own.
  static void FillRecords() {
    for (uint32_t i = 0; i < LIGHT_THEME_COUNT; ++i) {
      LightThemeRecord& r = g_LightThemes[i];
      const float f = float(i);
      r.on = i % 2;
      r.position = {1.5f + f, -2.25f, 123456.5f};
      r.level = 0.125f * f;
      r.radius = 40.75f + f;
      r.colour[0] = 0.5f, r.colour[1] = 0.25f, r.colour[2] = 0.0625f * f, r.colour[3] = 0.75f;
      r.at = {0, 0, 1};
      r.up = {0, 1, 0};
      r.point = int32_t(i % 3 == 0);
      r.effects = int32_t(i % 8);
      r.cycleA[0] = 1, r.cycleA[1] = 0.5f, r.cycleA[2] = f, r.cycleA[3] = 0.75f;
      r.cycleB[0] = -1, r.cycleB[1] = 0.000001f, r.cycleB[2] = 0, r.cycleB[3] = 0.75f;
      r.strobeInterval = 100 * int32_t(i) - 50;
      r.rotateX = 0.5487494f, r.rotateY = -0.5487494f * f;
      r.pulseStep = 0.005f;
      r.cycleStep = 0.001f * f;
    }
  }
  static void ExpectRecordsEqual(const LightThemeRecord (&expected)[LIGHT_THEME_COUNT]) {
    for (uint32_t i = 0; i < LIGHT_THEME_COUNT; ++i) {
      SCOPED_TRACE(i);
      const LightThemeRecord &a = expected[i], &b = g_LightThemes[i];
      const float got[] = {b.position.x, b.position.y, b.position.z, b.level, b.radius, b.colour[0], b.colour[1],
                           b.colour[2], b.at.x, b.at.y, b.at.z, b.up.x, b.up.y, b.up.z, b.cycleA[0], b.cycleA[1],
                           b.cycleA[2], b.cycleB[0], b.cycleB[1], b.cycleB[2], b.rotateX, b.rotateY, b.pulseStep,
                           b.cycleStep};
      const float want[] = {a.position.x, a.position.y, a.position.z, a.level, a.radius, a.colour[0], a.colour[1],
                            a.colour[2], a.at.x, a.at.y, a.at.z, a.up.x, a.up.y, a.up.z, a.cycleA[0], a.cycleA[1],
                            a.cycleA[2], a.cycleB[0], a.cycleB[1], a.cycleB[2], a.rotateX, a.rotateY,
                            a.pulseStep, a.cycleStep};
      for (size_t k = 0; k < std::size(got); ++k) EXPECT_NEAR(got[k], want[k], 1e-6 * std::max(1.0f, std::fabs(want[k]))) << k;
      EXPECT_EQ(b.on, a.on);
      EXPECT_EQ(b.point, a.point);
      EXPECT_EQ(b.effects, a.effects);
      EXPECT_EQ(b.strobeInterval, a.strobeInterval);
      EXPECT_FLOAT_EQ(b.pulseValue, a.level);
    }
  }
  std::unique_ptr<SqTestDevice> m_device;
  ObBase* m_flow = nullptr;
};

std::string Lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

const char LINE[] = "1\t[1.500000, -2.250000, 10.000000]\t0.250000\t40.000000\t[0.500000, 0.250000, 1.000000]\t"
                    "[0.000000, 0.000000, 1.000000]\t[0.000000, 1.000000, 0.000000]\t1\t5\t100\t0.500000\t-0.250000\t"
                    "0.005000\t[1.000000, 0.000000, 0.000000]\t[0.000000, 0.000000, 1.000000]\t0.001000\n";

// Seven lines in the writer's format with line feeds only; read back, the
// records are the same to six decimals but for the alphas, which stay, and
// the lights take them; the same again with the process writing commas.
TEST_F(LightThemesTest, AThemeWrittenAndReadBackGivesTheSameRecordsAlsoInADecimalCommaLocale) {
  for (const char* locale : {"C", "German"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(setlocale(LC_ALL, locale), nullptr);
    if (std::string(locale) != "C") {
      char probe[16];
      snprintf(probe, sizeof probe, "%.1f", 1.5);
      ASSERT_STREQ(probe, "1,5");  // the locale does write commas
    }
    FillRecords();
    LightThemeRecord saved[LIGHT_THEME_COUNT];
    memcpy(static_cast<void*>(saved), g_LightThemes, sizeof saved);
    GameSaveLightTheme("42");
    const std::string text = File("lightTheme42.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find(','), text.find(", "));  // commas only between a vector's numbers
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "0\t[1.500000, -2.250000, 123456.500000]\t0.000000\t40.750000\t[0.500000, 0.250000, 0.000000]\t"
              "[0.000000, 0.000000, 1.000000]\t[0.000000, 1.000000, 0.000000]\t1\t0\t-50\t0.548749\t-0.000000\t"
              "0.005000\t[1.000000, 0.500000, 0.000000]\t[-1.000000, 0.000001, 0.000000]\t0.000000\n");
    for (LightThemeRecord& r : g_LightThemes) {
      ObLight* light = r.light;
      memset(static_cast<void*>(&r), 0, sizeof r);
      r.light = light;
      r.colour[3] = r.cycleA[3] = 0.5f;
    }
    Load("lightTheme42.txt");
    ExpectRecordsEqual(saved);
    for (uint32_t i = 0; i < LIGHT_THEME_COUNT; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(g_LightThemes[i].colour[3], 0.5f);
      EXPECT_EQ(g_LightThemes[i].cycleA[3], 0.5f);
      EXPECT_EQ(On(i), saved[i].on);
      EXPECT_EQ(Row(i).type, saved[i].point ? 1 : 0);
      EXPECT_NEAR(Row(i).falloff, saved[i].radius, 1e-4);
      EXPECT_EQ(Light(i)->steps, LightThemeStepList);
      MpVector3D at = Light(i)->GetPositionVector(OB_SPACE_WORLD);
      EXPECT_NEAR(at.x, saved[i].position.x, 1e-4);
      EXPECT_NEAR(at.z, saved[i].position.z, 1e-1);
    }
  }
}

// Without a file every light is white, placed where it is, and off.
TEST_F(LightThemesTest, AMissingFileGivesTheDefaultSetUp) {
  FillRecords();
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    Light(2)->SetPositionXYZ(3, 4, 5, OB_SPACE_WORLD);
  }
  Load("lightThemeNone.txt");
  for (uint32_t i = 0; i < LIGHT_THEME_COUNT; ++i) {
    SCOPED_TRACE(i);
    const LightThemeRecord& r = g_LightThemes[i];
    EXPECT_FALSE(r.on);
    EXPECT_FALSE(On(i));
    EXPECT_EQ(std::vector<float>(r.colour, r.colour + 4), std::vector<float>(4, 1.0f));
    EXPECT_EQ(Light(i)->steps, LightThemeStepList);
    EXPECT_FLOAT_EQ(r.radius, 40.75f + float(i));  // kept
  }
  EXPECT_FLOAT_EQ(g_LightThemes[2].position.x, 3);
  EXPECT_FLOAT_EQ(g_LightThemes[2].position.z, 5);
}

// Each text lies just before a page the process cannot read: the reader
// takes seven complete, well-formed lines within the bytes or nothing.
TEST_F(LightThemesTest, TruncatedMalformedAndOverLongThemesAreRefusedWithinTheirBytes) {
  Fence fence;
  LightThemeRecord records[LIGHT_THEME_COUNT] = {};
  const std::string theme = Lines(LINE, 7);
  ASSERT_TRUE(LightThemeParse(fence.Place(theme), uint32_t(theme.size()), records));
  EXPECT_TRUE(records[6].on);
  EXPECT_FLOAT_EQ(records[6].position.z, 10);
  EXPECT_FLOAT_EQ(records[6].cycleStep, 0.001f);
  EXPECT_EQ(records[6].strobeInterval, 100);
  EXPECT_FLOAT_EQ(records[6].pulseValue, 0.25f);
  EXPECT_TRUE(LightThemeParse(fence.Place(theme + "more"), uint32_t(theme.size() + 4), records));

  LightThemeRecord untouched[LIGHT_THEME_COUNT] = {};
  for (uint32_t n = 0; n < theme.size(); ++n)
    ASSERT_FALSE(LightThemeParse(fence.Place(theme.substr(0, n)), n, untouched)) << n;
  std::string line = LINE;
  const std::string malformed[] = {
      "x" + line.substr(1),                                   // a letter for the switch
      line.substr(0, 2) + line.substr(3),                     // no bracket
      std::string(line).replace(line.find("0.250000"), 8, "0,250000"),  // a comma for the point
      std::string(line).replace(line.find("\t1\t5"), 1, " "),           // no tab
      std::string(line).replace(line.find("100"), 3, "99999999999"),    // past 32 bits
      std::string(line).replace(line.find("0.001000"), 8, "0.001000 junk"),
      std::string(line).replace(line.find("0.001000"), 8, "1e-3"),
  };
  for (const std::string& bad : malformed) {
    SCOPED_TRACE(bad);
    const std::string text = Lines(LINE, 3) + bad + Lines(LINE, 3);
    EXPECT_FALSE(LightThemeParse(fence.Place(text), uint32_t(text.size()), untouched));
  }
  const std::string longer = theme + std::string(LIGHT_THEME_FILE_BOUND + 1 - theme.size(), ' ');
  EXPECT_FALSE(LightThemeParse(fence.Place(longer), uint32_t(longer.size()), untouched));
  for (const LightThemeRecord& r : untouched) EXPECT_EQ(r.radius, 0.0f);

  // Through the file: a long file is refused whole, with a trace, and the
  // lights get the default set-up.
  Write("lightThemeLong.txt", Bytes(longer.begin(), longer.end()));
  SqTraceCapture trace;
  FillRecords();
  Load("lightThemeLong.txt");
  EXPECT_EQ(SqTraceCapture::Count("lightThemeLong.txt is not seven complete lines"), 1);
  EXPECT_FALSE(g_LightThemes[1].on);
  EXPECT_EQ(g_LightThemes[1].colour[2], 1.0f);
  Write("lightThemeGood.txt", Bytes(theme.begin(), theme.end()));
  Load("lightThemeGood.txt");
  EXPECT_TRUE(g_LightThemes[1].on);
  EXPECT_TRUE(On(1));
}

// Strobe 0 flips every frame; strobe and pulse together blink the light
// each interval while its strength swings; a cycle step of 0 keeps the
// colour, another walks it to A, then to B; rotation by the frame's seconds.
TEST_F(LightThemesTest, TheEffectsRunOverScriptedFrames) {
  Load("lightThemeNone.txt");
  LightThemeRecord& strobe = g_LightThemes[0];
  strobe.effects = LIGHT_STROBE;
  std::vector<bool> flips;
  for (int frame = 0; frame < 4; ++frame) Effects(0), flips.push_back(On(0));
  EXPECT_EQ(flips, (std::vector<bool>{true, false, true, false}));

  LightThemeRecord& both = g_LightThemes[1];
  both.effects = LIGHT_STROBE | LIGHT_PULSE;
  both.strobeInterval = 100;
  both.level = both.pulseValue = 0;
  both.pulseStep = 0.25f;
  std::vector<bool> on;
  std::vector<float> pulse;
  for (int frame = 0; frame < 10; ++frame) Effects(1), on.push_back(On(1)), pulse.push_back(both.pulseValue);
  EXPECT_EQ(on, (std::vector<bool>{true, true, true, false, false, false, true, true, true, false}));
  EXPECT_EQ(pulse, (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f}));

  LightThemeRecord& cycle = g_LightThemes[2];
  const float set[3] = {0.5f, 0.25f, 1};
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    Light(2)->SetColor(set);
  }
  cycle.cycleA[0] = 1, cycle.cycleB[2] = 1;
  for (int frame = 0; frame < 3; ++frame) Effects(2);
  float colour[4] = {};
  Light(2)->GetColor(colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 3), std::vector<float>(set, set + 3));
  cycle.cycleStep = 0.5f;
  std::vector<std::array<float, 3>> walked;
  for (int frame = 0; frame < 4; ++frame) {
    Effects(2);
    Light(2)->GetColor(colour);
    walked.push_back({colour[0], colour[1], colour[2]});
  }
  EXPECT_EQ(walked, (std::vector<std::array<float, 3>>{{0.5f, 0, 0}, {1, 0, 0}, {0.5f, 0, 0.5f}, {0, 0, 1}}));
  EXPECT_EQ(cycle.cycleTarget, 0);

  LightThemeRecord& turn = g_LightThemes[3];
  turn.effects = LIGHT_ROTATE;
  turn.rotateY = 3.14159265f / 2;
  Effects(3, 500);
  MpVector3D at = Light(3)->GetOrientationAtVector();
  EXPECT_NEAR(std::acos(at.z), 3.14159265f / 4, 1e-3);
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    EXPECT_EQ(LightStrobeStep(m_flow, 0), 1101);  // no record: nothing
  }
}

// Digits select lights, a selected one once; name entry takes digits only,
// three of them; saving and loading by the keys; the level's bound; the
// editor left by Ctrl + Q and started from the console's keys.
TEST_F(LightThemesTest, TheLightEditorsKeys) {
  Load("lightThemeNone.txt");
  DeveloperMode = true;
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    EXPECT_EQ(ConsoleStep(nullptr, 0), 1101);
  }
  Tick({VK_RCONTROL, 'L'});
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    EXPECT_EQ(ConsoleStep(nullptr, 0), 1103);
  }
  EXPECT_EQ(m_flow->steps[0], &LightEditorStep);
  EXPECT_TRUE(LightEditorActive());
  EXPECT_EQ(Light(0)->steps[3], &LightEditorTrackStep);

  EXPECT_EQ(Keys({'3'}), 1101);
  EXPECT_EQ(g_LightEditor.selected, 2);
  EXPECT_EQ(Light(0)->steps, LightThemeStepList);
  EXPECT_EQ(Light(2)->steps[3], &LightEditorTrackStep);
  Keys({'3'});
  EXPECT_EQ(g_LightEditor.selected, 2);
  EXPECT_EQ(Light(2)->steps[3], &LightEditorTrackStep);

  // The tracking step copies the light's place and gives it a sphere.
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    Light(2)->SetPositionXYZ(7, 8, 9, OB_SPACE_WORLD);
    EXPECT_EQ(LightEditorTrackStep(Light(2), 0), 1101);
  }
  EXPECT_FLOAT_EQ(g_LightThemes[2].position.y, 8);
  EXPECT_NE(Light(2)->GetCollisionShape(), nullptr);

  const int32_t interval = g_LightThemes[2].strobeInterval;
  Keys({VK_LSHIFT, 'S'});
  EXPECT_TRUE(g_LightEditor.saving);
  for (int key : {'A', '0', 'B', '1', 'X', '2', '3'}) Keys({key});
  EXPECT_STREQ(g_LightEditor.name, "012");
  EXPECT_EQ(g_LightThemes[2].strobeInterval, interval + 100);  // A is still its own key
  g_LightThemes[2].radius = 12.5f;
  Keys({VK_RETURN});
  EXPECT_FALSE(g_LightEditor.saving);
  EXPECT_NE(File("lightTheme012.txt").find("\t12.500000\t"), std::string::npos);
  g_LightThemes[2].radius = 1;
  Keys({VK_RSHIFT, 'L'});
  for (int key : {'0', '1', '2'}) Keys({key});
  Keys({VK_RETURN});
  EXPECT_FALSE(g_LightEditor.loading);
  EXPECT_FLOAT_EQ(g_LightThemes[2].radius, 12.5f);
  Keys({VK_LSHIFT, 'S'});
  Keys({VK_RETURN});
  EXPECT_FALSE(File("lightTheme.txt").empty());

  // Up while below 1, so one step past the bound, and no further.
  g_LightThemes[2].level = 0.98f;
  std::vector<float> levels;
  for (int key : {VK_OEM_COMMA, VK_OEM_COMMA, VK_OEM_PERIOD}) Keys({key}), levels.push_back(g_LightThemes[2].level);
  EXPECT_NEAR(levels[0], 1.03f, 1e-6);
  EXPECT_NEAR(levels[1], 1.03f, 1e-6);
  EXPECT_NEAR(levels[2], 0.98f, 1e-6);
  EXPECT_FLOAT_EQ(g_LightThemes[2].pulseValue, g_LightThemes[2].level);

  EXPECT_EQ(Keys({VK_LCONTROL, 'Q'}), 1103);
  EXPECT_EQ(m_flow->steps, FlowStepList);
  EXPECT_EQ(Light(2)->steps, LightThemeStepList);
  EXPECT_FALSE(LightEditorActive());
}

TEST_F(LightThemesTest, TheFogEditorsKeys) {
  FogEditorStart();
  EXPECT_EQ(m_flow->steps[0], &FogEditorStep);
  Keys({'Q'}, FogEditorStep);
  EXPECT_TRUE(g_LightEditor.fogOn);
  Keys({VK_INSERT}, FogEditorStep);
  Keys({VK_INSERT}, FogEditorStep);
  Keys({VK_NEXT}, FogEditorStep);
  EXPECT_FLOAT_EQ(g_LightEditor.fogColour[0], 0.1f);
  EXPECT_FLOAT_EQ(g_LightEditor.fogColour[2], -0.05f);  // no bounds
  for (int frame = 0; frame < 3; ++frame) {  // held: every frame
    Tick({VK_OEM_MINUS, VK_OEM_6});
    SqScopedHeapId level(RsLevelGetActiveHeap());
    FogEditorStep(m_flow, 0);
  }
  EXPECT_FLOAT_EQ(g_LightEditor.fogNear, 147);
  EXPECT_FLOAT_EQ(g_LightEditor.fogFar, 1200);  // the first matching row only
  EXPECT_EQ(Keys({VK_RCONTROL, 'Q'}, FogEditorStep), 1103);
  EXPECT_EQ(m_flow->steps, FlowStepList);
}

// The overlay over a frame of the level through its main camera: the
// editor's lines in yellow down the left, the selected light's red line.
TEST_F(LightThemesTest, TheLightEditorsOverlayIsDrawnOverTheLevel) {
  Load("lightThemeNone.txt");
  DeveloperMode = true;
  ObCamera* camera = nullptr;
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    // A mission level's set-up makes its main camera; without one, the test's own.
    camera = g_GameGlobals.MainCamera;
    if (!camera) {
      camera = dynamic_cast<ObCamera*>(RsResourceManager::CreateObject(0x40500002));
      ASSERT_NE(camera, nullptr);
      CameraObjectInit(camera, 0);
      EvEventManager::ActivateObject(camera);
    }
    Light(0)->SetPositionXYZ(0, 0, -6, OB_SPACE_WORLD);
    const MpVector3D along = {1, 0, 0}, up = {0, 1, 0};
    Light(0)->SetOrientation(&along, &up);
  }
  LightEditorStart();
  LightThemeRecord& r = g_LightThemes[0];
  r.effects = LIGHT_STROBE | LIGHT_ROTATE;
  r.strobeInterval = 1000000;
  r.cycleStep = 0.25f;
  g_LightEditor.ambient = true;
  g_LightEditor.saving = true;
  strcpy(g_LightEditor.name, "07");
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    EXPECT_EQ(LightEditorTrackStep(Light(0), 0), 1101);
  }
  // The camera's post-render callback over a cleared frame, as the render
  // pass calls it after the scene.
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ASSERT_EQ(R0GrBeginRender(), 0);
    const float grey[4] = {0.2f, 0.2f, 0.3f, 1};
    R0GrClear(3, grey);
    CameraDrawCallback(camera);
    R0GrEndScene();
    R0GrPresent();
  }
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_TRUE(Screen::SaveFrame("light-editor-overlay.png"));
  auto yellowIn = [](int top) {
    int n = 0;
    for (int y = top; y < top + 10; ++y)
      for (int x = 5; x < 300; ++x) {
        uint32_t p = Screen::Pixel(x, y);
        n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 80;
      }
    return n;
  };
  for (int top : {5, 15, 25, 35, 45, 55, 65, 85, 95}) EXPECT_GT(yellowIn(top), 10) << top;
  EXPECT_EQ(yellowIn(75), 0);
  EXPECT_EQ(yellowIn(300), 0);
}

}  // namespace
