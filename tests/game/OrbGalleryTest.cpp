// The orb shooting gallery on a level built in code, over real frames and
// collision passes: six animated orbs with the gallery's steps, eight short
// flight splines, the shot, and a camera without a viewport (every screen
// point then stands at the world origin, so a shot flies from below the
// camera straight to (0, 4, 0)).
#include "ObCamera.h"
#include "ObCreate.h"
#include "OrbGallery.h"
#include "QuestionSet.h"
#include "RsInterfaceForms.h"
#include "SqTraceCapture.h"
#include "UiInterface.h"
#include "UiText.h"

#include "RobotLevelSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t CAMERA_ID = 0x720, SHOT_ID = 0x721, FIRST_ORB_ID = 0x730, FIRST_SPLINE_ID = 0x740;
constexpr uint32_t SND_SHOT = 0x81A00008, SND_WRONG = 0x81A00015;
constexpr float SPLINE_LENGTH = 19.33f;  // a flight of 0.6 in about 690 ms

class Gallery : public RobotLevelTest {
protected:
  void SetUp() override {
    RobotLevelTest::SetUp();
    ResetGallery();
    GalleryValues& v = g_Gallery;
    v.idleAnim = 1;
    v.wrongAnim = 2;
    v.correctAnim = 0;
    for (uint32_t i = 0; i < GALLERY_SPLINES; ++i) {
      v.splineIds[i] = FIRST_SPLINE_ID + i;
      ObSpline* spline = MakeSpline(SQ_HERO_SPLINE_TYPE, v.splineIds[i], SPLINE_LENGTH);
      InLevel([spline] { return SplineSpeedInit(spline, 0), 0; });
    }
    // Camera at (0, 3, 4): shots start at the origin and fly up along y.
    ObCamera* camera = Make<ObCamera>(0x40500002, CAMERA_ID, {0, 3, 4});
    m_viewport = camera->viewport;
    camera->viewport = nullptr;  // no device: its projection has no size
    g_GameGlobals.MainCamera = camera;
    ObDraw* shot = Make<ObDraw>(0x10400003, SHOT_ID, {0, -100, 0});
    Ball(shot, 0.5f);
    InLevel([shot] { return shot->SetCallbackList(Mode1ShotStepList); });
    g_GalleryShot.shotId = SHOT_ID;
    for (uint32_t i = 0; i < GALLERY_ORBS; ++i) {
      v.orbIds[i] = FIRST_ORB_ID + i;
      ObAnim* orb = Animated(0x10400004, v.orbIds[i], {100.0f + 10 * i, 0, 50});
      Ball(orb, 2);
      InLevel([orb] {
        Mode1OrbInit(orb, 0);
        return orb->SetCallbackList(Mode1OrbStepList);
      });
    }
    g_HeroState.health = 50;
    g_HeroState.healthWrong = -10;
    Question(0, {"6", "6", "6"}, {"7", "8", "9"}, "3+3");
    Question(1, {"5", "5", "5"}, {"1", "2", "3"}, "2+3");
    g_QuestionSet.CurrentQuestion = 0;
  }
  void TearDown() override {
    if (g_GameGlobals.MainCamera) g_GameGlobals.MainCamera->viewport = m_viewport;
    ResetGallery();
    RobotLevelTest::TearDown();
  }
  R0GrViewport* m_viewport = nullptr;
  static void ResetGallery() {
    GalleryReset();
    OrbPoolReset();
    QuestionSetReset();
  }
  static void Question(uint32_t q, std::vector<const char*> correct, std::vector<const char*> wrong, const char* text) {
    QuestionSet& set = g_QuestionSet;
    set.QuestionCount = std::max(set.QuestionCount, q + 1);
    set.CorrectCount[q] = uint32_t(correct.size());
    set.DistracterCount[q] = uint32_t(wrong.size());
    set.QuestionTexts[q].Assign(text, R0_STRING_ANSI);
    for (uint32_t i = 0; i < correct.size(); ++i)
      set.CorrectAnswers[QUESTION_MAX_CORRECT * q + i].Assign(correct[i], R0_STRING_ANSI);
    for (uint32_t i = 0; i < wrong.size(); ++i)
      set.Distracters[QUESTION_MAX_DISTRACTERS * q + i].Assign(wrong[i], R0_STRING_ANSI);
  }
  // The question set up as the first rendered frame does it.
  static void SetUpQuestion() {
    InLevel([] { return GalleryQuestionSetup(), 0; });
    g_QuestionSet.OrbsReady = true;
  }
  static void Fire() {
    InLevel([] { return GalleryFire(0, 0), 0; });
  }
  static GalleryFlight& Flight(const OrbRecord* orb) { return g_GalleryFlight[orb - g_Orbs.records]; }
  // The orb that received the nth answer (from 0): the nth spline is its.
  static OrbRecord* Answered(uint32_t nth) {
    for (uint32_t i = 0; i < g_Orbs.count; ++i)
      if (g_Orbs.records[i].answer != ORB_NO_ANSWER && g_GalleryFlight[i].splineId == g_Gallery.splineIds[nth])
        return &g_Orbs.records[i];
    return nullptr;
  }
  static ObAnim* OrbObject(const OrbRecord* orb) { return dynamic_cast<ObAnim*>(Drawn(orb->objectId)); }
  static float ShotReach() {
    const MpVector3D& a = g_GalleryShot.position;
    const MpVector3D& b = g_GalleryShot.start;
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
  }
};

TEST_F(Gallery, AClickWhileAShotFliesFiresNothing) {
  SqTraceCapture trace;
  Fire();
  ASSERT_TRUE(g_GalleryShot.flying);
  EXPECT_EQ(Sounded(SND_SHOT), 1);
  const MpVector3D start = g_GalleryShot.start;
  EXPECT_NEAR(start.x, 0, 1e-4f);
  EXPECT_NEAR(start.y, 0, 1e-4f);
  EXPECT_NEAR(start.z, 0, 1e-4f);
  EXPECT_NEAR(g_GalleryShot.direction.y, 1, 1e-4f) << "towards the point under the mouse raised by 4";
  ObDraw* shot = Drawn(SHOT_ID);
  EXPECT_TRUE(shot->GetVisibility());
  Run(20, 3);
  const float travelled = g_GalleryShot.position.y;
  EXPECT_NEAR(travelled, 3 * 20 * 0.34f, 1e-3f);
  Fire();
  EXPECT_EQ(Sounded(SND_SHOT), 1);
  EXPECT_NEAR(g_GalleryShot.position.y, travelled, 1e-5f) << "the flight goes on untouched";
  EXPECT_NEAR(g_GalleryShot.start.y, 0, 1e-5f);
}

// Frames of 1 ms near the end (0.34 units each): the shot ends in the
// first frame whose squared distance reaches 33800 (about 183.8 units),
// hidden and out of collision; the next click fires again.
TEST_F(Gallery, AMissEndsAtSquaredDistance33800) {
  SqTraceCapture trace;
  Fire();
  Run(20, 26);  // 176.8 units
  ASSERT_TRUE(g_GalleryShot.flying);
  float last = 0;
  for (uint32_t i = 0; i < 100 && g_GalleryShot.flying; ++i) {
    last = ShotReach();
    Run(1);
  }
  EXPECT_FALSE(g_GalleryShot.flying);
  EXPECT_LT(last, 33800.0f);
  EXPECT_GE(ShotReach(), 33800.0f);
  EXPECT_LT(ShotReach(), 33800.0f + 2 * 184 * 0.34f + 1);
  ObDraw* shot = Drawn(SHOT_ID);
  EXPECT_FALSE(shot->GetVisibility());
  EXPECT_EQ(shot->flags & (OB_FLAG_OBJECT_COLLISION | OB_FLAG_WORLD_SHAPE_COLLISION), 0u);
  Fire();
  EXPECT_TRUE(g_GalleryShot.flying);
  EXPECT_EQ(Sounded(SND_SHOT), 2);
}

// A distracter placed in the shot's path is hit: its verdict costs health
// and plays the wrong sound and animation, and the question stays until
// the other five orbs have flown to the end of their splines.
TEST_F(Gallery, ADistracterHitLeavesTheQuestionRunningUntilTheOrbsArrive) {
  SqTraceCapture trace;
  SetUpQuestion();
  OrbRecord* wrong = Answered(0);
  ASSERT_NE(wrong, nullptr);
  ASSERT_EQ(wrong->answer, ORB_WRONG);
  ObAnim* object = OrbObject(wrong);
  InLevel([object] { return object->SetPositionXYZ(0, 20, 0, OB_SPACE_WORLD); });
  Fire();
  for (uint32_t i = 0; i < 20 && g_GalleryShot.flying; ++i) Run(10);
  EXPECT_FALSE(g_GalleryShot.flying);
  EXPECT_EQ(wrong->state, ORB_VANISHING);
  EXPECT_EQ(Sounded(SND_WRONG), 1);
  EXPECT_EQ(g_HeroState.health, 40);
  EXPECT_EQ(AnimId(object), 2);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0);
  // The last orb starts at 9000 ms and flies about 690 ms.
  Run(100, 88);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 0) << "orbs are still in flight";
  Run(100, 15);
  EXPECT_EQ(g_QuestionSet.CurrentQuestion, 1);
  EXPECT_EQ(g_QuestionSet.CorrectPicks, 0u);
  for (uint32_t nth = 0; nth < 6; ++nth) {
    OrbRecord* orb = Answered(nth);
    ASSERT_NE(orb, nullptr) << nth;
    EXPECT_EQ(orb->answer, nth < 3 ? ORB_WRONG : ORB_CORRECT) << nth;
    EXPECT_EQ(orb->state, ORB_GROWING) << nth;
    EXPECT_FLOAT_EQ(orb->currentParam, 0.3f) << nth;
  }
}

// The sixth orb to receive an answer waits 1500 ms x (its record index + 1)
// at its start, then plays its idle animation and flies.
TEST_F(Gallery, TheSixthAnsweredOrbStartsAfterItsDelay) {
  SetUpQuestion();
  OrbRecord* sixth = Answered(5);
  ASSERT_NE(sixth, nullptr);
  EXPECT_EQ(sixth->answer, ORB_CORRECT) << "distracters go first";
  const int32_t delay = 1500 * int32_t(sixth - g_Orbs.records + 1);
  EXPECT_EQ(Flight(sixth).startDelay, delay);
  EXPECT_FLOAT_EQ(Flight(sixth).speed, 8.7e-6f);
  EXPECT_FLOAT_EQ(sixth->targetParam, 0.9f);
  ObAnim* object = OrbObject(sixth);
  const uint32_t frames = uint32_t(delay / 50);
  Run(50, frames - 1);
  EXPECT_FLOAT_EQ(sixth->currentParam, 0.3f);
  EXPECT_EQ(Flight(sixth).startDelay, 50);
  EXPECT_NE(AnimId(object), 1);
  Run(50);
  EXPECT_EQ(Flight(sixth).startDelay, 0);
  EXPECT_EQ(AnimId(object), 1);
  EXPECT_FLOAT_EQ(sixth->currentParam, 0.3f) << "nothing else in the frame the delay ends";
  Run(50, 2);
  EXPECT_GT(sixth->currentParam, 0.3f);
  const MpVector3D at = Where(object);
  MpVector3D on = {};
  InLevel([&] { return GetSplineObject(Flight(sixth).splineId)->GetPositionAt(sixth->currentParam, &on); });
  EXPECT_NEAR(at.x, on.x, 1e-4f) << "placed on its spline";
  EXPECT_NEAR(at.z, on.z, 1e-4f);
}

}  // namespace

namespace {

// The HUD of camera mode 1 on an interface of the five text items made in
// code: the blank item, the question on both lines while a question is
// open, and the prompt.
TEST_F(Gallery, TheHudShowsTheQuestionAndThePrompt) {
  constexpr uint32_t FIRST_ITEM = 0x22100003, ITEMS = 5;
  UiInterface* hud = new UiInterface(ITEMS);
  ASSERT_NE(hud, nullptr);
  for (uint32_t i = 0; i < ITEMS; ++i) {
    RsUiTextData record = {};
    record.item.typeId = FIRST_ITEM + i;
    record.fontId = -1;
    UiText* text = UiText::UiTextFromRecord(&record, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(hud->Add(text));
  }
  g_GameGlobals.HudInterface = hud;
  auto texts = [hud] {
    std::vector<std::string> shown;
    for (uint32_t i = 0; i < ITEMS; ++i) {
      UtStrFixed<256> text;
      dynamic_cast<UiText*>(hud->GetItem(int32_t(FIRST_ITEM + i)))->GetText(&text);
      shown.push_back(text.GetCString());
    }
    return shown;
  };
  const std::string choose = "Choose the correct answer: ";
  g_QuestionSet.CurrentQuestion = 1;
  GalleryHudUpdate();
  EXPECT_EQ(texts(), (std::vector<std::string>{" ", "2+3", "2+3", choose, choose}));
  g_QuestionSet.CurrentQuestion = 2;  // past the last
  GalleryHudUpdate();
  EXPECT_EQ(texts(), (std::vector<std::string>{" ", " ", " ", choose, choose}));
  g_GameGlobals.HudInterface = nullptr;
  delete hud;
}

}  // namespace
