// The mission HUD through a real interface on the device: level 5 built in
// code sets itself up with the HUD interface of the global archive, and
// each frame the main camera's draw callback refreshes it: the question and
// objective lines, the face's animation by health, the flash, and the
// meter's segment colours read back from its materials over a blink period.
// A chase frame with its HUD is saved under build/.
#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "ContentFetch.h"
#include "DrawObjectWriter.h"
#include "GrDeviceFixture.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MissionHud.h"
#include "MissionLevelSupport.h"
#include "MissionPlatforms.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "PR_Input.h"
#include "ProDescription.h"
#include "QuestionSet.h"
#include "R0Anim.h"
#include "R0TUVAnim.h"
#include "R0TextureEdit.h"
#include "R0EngineFrame.h"
#include "R0GrObject.h"
#include "R0MaterialHandle.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "SqTestDevice.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UiText.h"

#include <memory>
#include <string>

namespace {

using namespace chaselevel;

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::Pixel;
  using GrDeviceFixture::SaveFrame;
};


uint32_t g_now = 0;
constexpr uint32_t SEGMENTS = 20;
// The global archive's resident records and draw objects.
enum : uint32_t { FACE_RECORD, FLASH_RECORD, METER_RECORD };
enum : uint32_t { ORB_BOX, METER_MODEL, FACE_MODEL };
constexpr uint32_t FONT = 0x20000000;

// Controllers of one frame each, frame i for animation i, long enough to
// play for a second.
std::vector<uint8_t> AnimSet(uint32_t count) {
  R0AnimSet* set = R0AnimSetCreate(count);
  for (uint32_t i = 0; i < count; ++i) {
    set->anims[i]->rate = 0.001f;
    R0AnimSetRange(set->anims[i], i, i);
    R0AnimSetName(set->anims[i], ("face" + std::to_string(i)).c_str());
  }
  std::vector<uint8_t> flat(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, flat.data(), uint32_t(flat.size()));
  R0AnimSetFree(set);
  return flat;
}

// A row of segments along x, 8 by 24, each of its own material, all white.
ArcData MeterModel() {
  std::string text = "model meter\n";
  for (uint32_t i = 0; i < SEGMENTS; ++i) text += "material " + std::to_string(0x5400 + i) + "\n";
  text += "segment body\n";
  for (uint32_t i = 0; i < SEGMENTS; ++i) {
    const float x = float(i) * 10;
    for (auto [dx, dy] : {std::pair{0.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 24.0f}, {0.0f, 24.0f}})
      text += "vertex " + std::to_string(x + dx) + " " + std::to_string(dy) + " 0 0 0 -1024\n";
  }
  for (uint32_t i = 0; i < SEGMENTS; ++i) {
    const uint32_t v = 4 * i;
    text += "face " + std::to_string(v) + " " + std::to_string(v + 3) + " " + std::to_string(v + 2) + " " +
            std::to_string(i) + "\n";
    text += "face " + std::to_string(v) + " " + std::to_string(v + 2) + " " + std::to_string(v + 1) + " " +
            std::to_string(i) + "\n";
  }
  text += "buffers\n";
  PwModel model;
  std::string error;
  EXPECT_TRUE(PwParseDescription(text, &model, &error)) << error;
  DwModel drawModel;
  drawModel.pro = PwWriteModel(model);
  for (uint32_t i = 0; i < SEGMENTS; ++i)
    drawModel.blocks.materials.push_back({"SEG" + std::to_string(i), 0x5400 + i, {255, 255, 255, 255}, 1, 0});
  return ArcData().Raw(DwWriteModel(drawModel));
}

// The face: a flip-book of four frames, green, yellow, orange and red, one
// for each face animation. Its textures are made once for the suite (made
// again under names just released, Wine's device crashed at times).
std::vector<R0TextureHandle> g_faces;
ArcData FaceBook() {
  const float colours[4][4] = {{0.2f, 0.9f, 0.2f, 1}, {1, 0.9f, 0.1f, 1}, {1, 0.5f, 0, 1}, {0.9f, 0.1f, 0.1f, 1}};
  R0String name;
  for (size_t i = g_faces.size(); i < 4; ++i) {
    const std::string text = "hudface" + std::to_string(i);
    g_faces.push_back(R0TextureCreate(R0StringViewCString(&name, text.c_str()), 8, 8, 0, 0));
    R0TextureFillRect(g_faces.back(), 0, 8, 0, 8, colours[i]);
  }
  R0TUVAnim* list = R0TUVAnimCreate(4);
  for (uint32_t i = 0; i < 4; ++i) list->entries[i].key = R0TextureGetKey(g_faces[i]);
  DwFlipBook book;
  book.frames.resize(R0TUVAnimSerialize(list, nullptr, 0));
  R0TUVAnimSerialize(list, book.frames.data(), uint32_t(book.frames.size()));
  R0TUVAnimFree(list);
  book.animationSet = AnimSet(4);
  return ArcData().Raw(DwWriteFlipBook(book));
}

ArcInstance ItemObject(uint32_t record, uint16_t objectClass) {
  ArcInstance object = {GLOBAL_RESIDENT | record, 0, RS_INSTANCE_HAS_DATA, 0, 0, objectClass};
  object.flagWord = 0x1;  // visible
  object.classFields = DrawnFields(objectClass);
  return object;
}

ArcUiItem TextItem(int32_t type, int32_t x, int32_t y, uint32_t width, const std::array<float, 4>& colour) {
  ArcUiItem item;
  item.type = type, item.x = x, item.y = y, item.text = "";
  item.textColour = colour, item.backgroundColour = {0, 0, 0, 0};
  item.textFlags = 0x10, item.rect = {0, 23, 0, int32_t(width)};  // clipped to its rectangle, no background
  item.fontId = int32_t(FONT), item.fontWidth = 10, item.fontHeight = 20;
  return item;
}

ArcUiItem ObjectItem(int32_t type, int32_t x, int32_t y, uint32_t record, uint16_t objectClass) {
  ArcUiItem item;
  item.kind = 0, item.type = type, item.x = x, item.y = y;
  item.object = ItemObject(record, objectClass);
  return item;
}

// The HUD: each line twice (the copies one over the other), the two flash
// objects, the face and the meter.
ArcData HudInterface() {
  ArcUi ui;
  ui.items = {
      TextItem(0x22100010, 20, 20, 600, {1, 1, 0.3f, 1}), TextItem(0x2210000F, 20, 20, 600, {1, 1, 0.3f, 1}),
      TextItem(0x2210000E, 20, 440, 600, {1, 1, 1, 1}),   TextItem(0x2210000D, 20, 440, 600, {1, 1, 1, 1}),
      ObjectItem(0x2200000B, 40, 240, FLASH_RECORD, OB_ANIM), ObjectItem(0x2200000C, 600, 240, FLASH_RECORD, OB_ANIM),
      ObjectItem(0x22000000, 580, 60, FACE_RECORD, OB_ANIM),  ObjectItem(0x22000004, 420, 380, METER_RECORD, OB_DRAW),
  };
  return ArcInterface(ui);
}

class MissionHudTest : public GameLevelTest {
protected:
  static void TearDownTestSuite() {
    for (R0TextureHandle face : g_faces) R0TextureRelease(face);
    g_faces.clear();
  }
  void SetUp() override {
    GameLevelTest::SetUp();
    MissionRecordsReset();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    g_R0SystemConfig.flags = 0;
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    PR_Input_SetApplicationActive(0);
    PR_Input_SetEnumerateOnRequest(0);
    R0SystemResetMinFrameTime();
    g_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return g_now; });
    const ArcHandle face = {"TrFm", GLOBAL_RESIDENT | PREPARED | FACE_MODEL};
    const ArcHandle meter = {"TrFm", GLOBAL_RESIDENT | PREPARED | METER_MODEL};
    m_globalForms = {
        GlobalTypes({ORB_TYPES[0], ORB_TYPES[1], ORB_TYPES[2], ORB_TYPES[3]}, {}, true),
        Table("ObFm", true, RS_POOL_GLOBAL, 0,
              {DrawnRecord(OB_ANIM, 0x5601, {face, face}), DrawnRecord(OB_ANIM, 0x5602, {face, face}),
               DrawnRecord(OB_DRAW, 0x5603, {meter, meter})}),
        Table("TrFm", true, RS_POOL_GLOBAL, 0,
              {ArcBoxObject(0x5502, 1, 1, 1, {60, 140, 255, 255}), MeterModel(), FaceBook()}),
        Table("IfFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {HudInterface()}),
        Table("FtFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {ArcFontEntry("Arial")}),
    };
    m_level5 = LevelFile({{0xB00025, 0xA00005, 0}});
    WriteArchives({});
    ASSERT_NO_FATAL_FAILURE(chaselevel::StartLevel(5));
    EvEventManager::ClearReinitializeRequest();
  }
  void TearDown() override {
    EvEventManager::SetTimeSource(nullptr);
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    R0SystemConfigReset();
    g_R0SystemState = {};
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    MissionRecordsReset();
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
  }
  // One frame of the engine, ms after the last, the main camera looking at
  // the first gate.
  static void Frame(uint32_t ms = 100) {
    g_now += ms;
    SqScopedHeapId level(RsLevelGetActiveHeap());
    if (ObCamera* camera = g_GameGlobals.MainCamera) {
      const MpVector3D at = {0, -0.05f, 1}, up = {0, 1, 0};
      camera->SetOrientation(&at, &up);
      camera->SetPositionXYZ(GateX(1) - 35, 5, -16, OB_SPACE_WORLD);
    }
    ASSERT_EQ(R0EngineFrame(0), 0);
  }
  static UiItem* Item(int32_t id) {
    UiInterface* hud = g_GameGlobals.HudInterface;
    return hud ? hud->GetItem(id) : nullptr;
  }
  static std::string Line(int32_t id) {
    UiText* text = dynamic_cast<UiText*>(Item(id));
    UtString out;
    if (!text || text->GetText(&out) < 0) return "(none)";
    return out.GetCString();
  }
  static ObAnim* Anim(int32_t id) {
    UiItem* item = Item(id);
    return item ? dynamic_cast<ObAnim*>(item->GetObject()) : nullptr;
  }
  static int32_t AnimId(int32_t id) {
    int32_t anim = -1;
    if (ObAnim* object = Anim(id)) object->GetAnimID(&anim);
    return anim;
  }
  // Each segment's colour as red, green, blue read from the meter's own materials.
  static std::vector<std::array<float, 3>> Segments() {
    std::vector<std::array<float, 3>> colours;
    UiItem* item = Item(HUD_METER_ITEM);
    ObDraw* meter = item ? dynamic_cast<ObDraw*>(item->GetObject()) : nullptr;
    R0GrObject* drawn = meter ? meter->GetDrawObject() : nullptr;
    for (uint32_t i = 0; drawn && i < R0GrObjectGetMaterialCount(drawn); ++i) {
      float rgba[4] = {};
      R0MaterialHandleGetColor(R0GrObjectGetOwnMaterial(drawn, int(i)), rgba);
      colours.push_back({rgba[0], rgba[1], rgba[2]});
    }
    return colours;
  }
  std::unique_ptr<SqTestDevice> m_device;
};

TEST_F(MissionHudTest, TheCamerasDrawRefreshesTheHudByQuestionHealthAndKind) {
  ASSERT_NE(g_GameGlobals.HudInterface, nullptr);
  ASSERT_NE(g_GameGlobals.MainCamera, nullptr);
  ASSERT_EQ(Segments().size(), SEGMENTS);
  g_QuestionSet.QuestionCount = 10;
  g_QuestionSet.QuestionTexts[0] = UtString("7 + 5 = ?", R0_STRING_ANSI);
  g_HeroState.health = 100;

  // The camera's init at its first update gives it the draw callback; from
  // then on each frame refreshes the HUD. Before the first gate the
  // question line is a single blank.
  Frame();
  Frame();
  EXPECT_EQ(Line(0x2210000F), " ");
  EXPECT_EQ(Line(0x22100010), " ");
  EXPECT_EQ(Line(0x2210000D), "Choose the correct answer.");
  EXPECT_EQ(Line(0x2210000E), "Choose the correct answer.");
  g_GateQuestionOpen = true;
  Frame();
  EXPECT_EQ(Line(0x2210000F), "7 + 5 = ?");
  EXPECT_EQ(Line(0x22100010), "7 + 5 = ?");

  // Health 100 over a blink period: every segment green.
  for (int frame = 0; frame < 10; ++frame) {
    Frame();
    for (const auto& colour : Segments()) EXPECT_EQ(colour, (std::array<float, 3>{0, 1, 0})) << frame;
  }
  // Health 20: sixteen black, the other four red-yellow for 500 of every
  // 1000 ms and black for the rest.
  g_HeroState.health = 20;
  int lit = 0, dark = 0;
  for (int frame = 0; frame < 10; ++frame) {
    Frame();
    std::vector<std::array<float, 3>> colours = Segments();
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(colours[i], (std::array<float, 3>{0, 0, 0})) << frame;
    const bool on = colours[16][0] == 1;
    (on ? lit : dark) += 1;
    for (uint32_t i = 16; i < SEGMENTS; ++i) {
      EXPECT_FLOAT_EQ(colours[i][0], on ? 1.0f : 0.0f) << frame << " " << i;
      EXPECT_FLOAT_EQ(colours[i][1], on ? 0.2f : 0.0f) << frame << " " << i;
      EXPECT_EQ(colours[i][2], 0.0f);
    }
  }
  EXPECT_EQ(lit, 5);
  EXPECT_EQ(dark, 5);

  // The face by health, each started once and then left playing.
  struct Face {
    int32_t health, anim;
  };
  for (const Face& face : {Face{100, 0}, Face{59, 1}, Face{60, 0}, Face{40, 1}, Face{39, 2}, Face{1, 2}, Face{0, 3}}) {
    g_HeroState.health = face.health;
    Frame();
    EXPECT_EQ(AnimId(HUD_FACE_ITEM), face.anim) << face.health;
    Frame();
    ASSERT_NE(Anim(HUD_FACE_ITEM), nullptr);
    EXPECT_EQ(Anim(HUD_FACE_ITEM)->GetAnimState(), OB_ANIM_PLAYING) << face.health;  // not started again
  }

  // The flash plays while the wrong-answer timer runs down, then rests.
  g_OrbGame.wrongFeedbackTimer = 2000;
  Frame();
  EXPECT_EQ(AnimId(HUD_FLASH_ITEMS[0]), 1);
  EXPECT_EQ(AnimId(HUD_FLASH_ITEMS[1]), 1);
  EXPECT_EQ(g_OrbGame.wrongFeedbackTimer, 1900);
  for (int frame = 0; frame < 20; ++frame) Frame();
  EXPECT_EQ(g_OrbGame.wrongFeedbackTimer, 0);
  EXPECT_EQ(AnimId(HUD_FLASH_ITEMS[0]), 0);
  EXPECT_EQ(AnimId(HUD_FLASH_ITEMS[1]), 0);

  // The boss battle's third question.
  g_LevelValues.MissionKind = 6;
  g_QuestionSet.QuestionCount = 25;
  g_QuestionSet.CurrentQuestion = 3;
  Frame();
  EXPECT_EQ(Line(0x2210000D), "Gates remaining: 22");
  EXPECT_EQ(Line(0x2210000E), "Gates remaining: 22");
}

// A chase mission as the player sees it at the first gate: its answers put
// on the gate's orbs, the question above, the objective below.
TEST_F(MissionHudTest, AChaseFrameWithItsHudIsSaved) {
  g_QuestionSet.QuestionCount = 10;
  g_QuestionSet.QuestionTexts[0] = UtString("7 + 5 = ?", R0_STRING_ANSI);
  g_QuestionSet.CorrectAnswers[0] = UtString("12", R0_STRING_ANSI);
  g_QuestionSet.Distracters[0] = UtString("11", R0_STRING_ANSI);
  g_HeroState.health = 60;
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    // The engine's own light: the level has none.
    if (ObBase* light = RsResourceManager::CreateObject(0x40000004)) EvEventManager::ActivateObject(light);
    PutAnswersOnGate(0);
  }
  g_GateQuestionOpen = true;
  for (int frame = 0; frame < 8; ++frame) Frame();
  EXPECT_EQ(OrbRecordOf(g_LevelObjects.gates[1].firstOrbId)->state, ORB_ACTIVE);
  EXPECT_TRUE(Screen::SaveFrame("mission-hud.png"));
  // The question line's yellow is somewhere along the top.
  int yellow = 0;
  for (int y = 20; y < 44; ++y)
    for (int x = 20; x < 300; ++x) {
      uint32_t p = Screen::Pixel(x, y);
      yellow += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 150;
    }
  EXPECT_GT(yellow, 20);
}

}  // namespace
