// The helpers the game's levels share: random whole numbers from scripted
// draws, rectangles with both edges in, and the creation and lookup
// helpers over the engine's standard objects in a level: their class
// checks, queueing, detaching and group members.
#include "EvEventManager.h"
#include "GameObjects.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObGroup.h"
#include "ObLight.h"
#include "MpSpline.h"
#include "ObSphere.h"
#include "ObSpline.h"
#include "RsObjectData.h"

#include "GameTestSupport.h"

namespace {

int s_draw = 0;
int Draw() { return s_draw; }

TEST(GameMath, RandomIntScalesADrawOfFifteenBits) {
  struct Case {
    int n, draw, expected;
  };
  const Case cases[] = {
      {1, 32767, 0}, {5, 0, 0},     {5, 6553, 0},     {5, 6554, 1}, {5, 32767, 4},
      {10, 3276, 0}, {10, 3277, 1}, {32768, 32767, 32767}, {0, 32767, 0}, {-3, 100, 0},
  };
  GameSetRandomSource(Draw);
  for (const Case& c : cases) {
    s_draw = c.draw;
    EXPECT_EQ(RandomInt(c.n), c.expected) << c.n << " " << c.draw;
  }
  GameSetRandomSource(nullptr);
  for (int i = 0; i < 200; ++i) {
    int value = RandomInt(5);
    EXPECT_TRUE(value >= 0 && value < 5) << value;
  }
}

TEST(GameMath, PointInRectIncludesBothEdges) {
  struct Case {
    uint32_t x, y;
    bool inside;
  };
  const Case cases[] = {{10, 20, true},  {15, 28, true},  {9, 20, false},
                        {16, 20, false}, {10, 19, false}, {10, 29, false}};
  for (const Case& c : cases) EXPECT_EQ(PointInRect(c.x, c.y, 10, 20, 5, 8), c.inside) << c.x << "," << c.y;
}

constexpr uint32_t SPHERE = 0x40700003;  // the engine's standard drawn object

class ObjectHelpers : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    R0DebugSetSink(SqTraceSink);
    g_sqTrace.clear();
    WriteArchives({});
    Start(5);
    R0MemorySetHeapID(RsLevelGetActiveHeap());
  }
  void TearDown() override {
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0DebugSetSink(nullptr);
    GameLevelTest::TearDown();
  }
  static uint32_t Id(ObBase* object) { return uint32_t(object->GetID()); }
};

TEST_F(ObjectHelpers, CreationHelpersGiveTheirClassOrDeleteWhatTheyMade) {
  ObBase* base = ObCreateObjectType40100000();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetClass(), OB_BASE);
  EXPECT_NE(ObCreatePositionType40200001(), nullptr);
  EXPECT_NE(ObCreateCameraType40500002(), nullptr);
  EXPECT_NE(ObCreateLightType40600004(), nullptr);
  EXPECT_NE(ObCreateGroupType40B00006(), nullptr);
  ObBase* made = ObCreateObject(0x40200001);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClass(), OB_POSITION);
  EXPECT_EQ(ObCreateObject(0x40000009), nullptr);  // no such standard object

  // Not a camera: made, numbered next and deleted again.
  EXPECT_EQ(ObCreateCamera(0x40200001), nullptr);
  EXPECT_EQ(RsResourceManager::GetObject(Id(made) + 1), nullptr);
  ObCamera* camera = ObCreateCamera(0x40500002);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(RsResourceManager::GetObject(Id(made) + 2), camera);

  // A camera and a drawn object are positioned; the base object is not.
  ObBase* sphere = ObCreateObject(SPHERE);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(ObGetPositionObject(Id(base)), nullptr);
  EXPECT_EQ(ObGetPositionObject(Id(made)), made);
  EXPECT_EQ(ObGetPositionObject(Id(camera)), camera);
  EXPECT_EQ(ObGetPositionObject(Id(sphere)), sphere);
  EXPECT_EQ(ObGetPositionObject(0x12345), nullptr);
}

TEST_F(ObjectHelpers, LookupsAndProximityAnswerOnlyForTheirClass) {
  ObPosition* camera = ObCreateCameraType40500002();
  ObPosition* sphere = dynamic_cast<ObPosition*>(ObCreateObject(SPHERE));
  ASSERT_TRUE(camera && sphere);
  MpVector3D at = {3, 4, 0};
  camera->SetPosition(&at, OB_SPACE_WORLD);
  sphere->SetPosition(&at, OB_SPACE_WORLD);
  EXPECT_EQ(GetDrawObject(Id(sphere)), sphere);
  EXPECT_EQ(GetDrawObject(Id(camera)), nullptr);
  EXPECT_EQ(GetSplineObject(Id(sphere)), nullptr);

  MpVector3D origin = {0, 0, 0};
  EXPECT_TRUE(IsNear(&origin, Id(sphere), 25.5f));
  EXPECT_FALSE(IsNear(&origin, Id(sphere), 25.0f));  // the squared distance must be below the limit
  EXPECT_FALSE(IsNear(&origin, Id(camera), 1000.0f));
  EXPECT_FALSE(IsNear(&origin, 0x12345, 1000.0f));
}

TEST_F(ObjectHelpers, ObjectsAreQueuedTakenOffTheirGroupAndQueuedAgain) {
  EXPECT_EQ(CreateAndActivate(0x40200001), 0u);  // not drawn
  uint32_t id = CreateAndActivate(SPHERE);
  ASSERT_NE(id, 0u);
  ObBase* sphere = RsResourceManager::GetObject(id);
  ASSERT_NE(sphere, nullptr);
  EXPECT_TRUE(sphere->IsActive());

  ObGroup* group = ObCreateGroupType40B00006();
  ASSERT_NE(group, nullptr);
  MpVector3D offset = {0, 0, 0};
  int32_t index = -1;
  group->AddMemberAt(sphere, &offset, &index);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(GroupMemberID(group, 0), id);
  EXPECT_EQ(GroupMemberID(group, 1), 0u);
  EXPECT_EQ(GroupMemberID(nullptr, 0x20300010), 0x20300010u);

  RemoveObject(id);
  EXPECT_EQ(sphere->GetParent(), nullptr);
  EXPECT_FALSE(sphere->IsActive());
  DetachAndActivate(id);
  EXPECT_TRUE(sphere->IsActive());

  g_sqTrace.clear();
  RemoveObject(0xABC123);
  DetachAndActivate(0xABC123);
  EXPECT_EQ(g_sqTrace, std::vector<std::string>{"unknown object id:abc123"});
}

}  // namespace

namespace {

constexpr uint32_t PREPARED_BLOB = 0x10000;  // the handle asks for the blob to be prepared

// A straight curve 10 up the y axis, as a stored blob.
std::vector<uint8_t> UpwardSpline() {
  const MpVector3D line[2] = {{0, 0, 0}, {0, 10, 0}};
  MpSpline* curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 10);
  std::vector<uint8_t> blob(MpSplineGetSerializedSize(curve));
  MpSplineSerialize(curve, blob.data(), uint32_t(blob.size()));
  MpSplineFree(curve);
  return blob;
}

// Level 5 holds the spline 200 and a positioned object 201 beside it, at
// height 2: nearest the spline's fifth, but at the height of the spline's
// middle nearest its middle.
TEST_F(GameLevelTest, SplineTimesAreTheNearestParameterAtTheObjectsHeightOrTheSplinesMiddle) {
  m_level5 = ArcMakeCat({
      Table("ObFm", true, RS_POOL_LEVEL, 0,
            {ArcObjectRecord(OB_SPLINE, 0x5B, {{"TrFm", PREPARED_BLOB}, {"TrFm", PREPARED_BLOB}})}),
      Table("TrFm", true, RS_POOL_LEVEL, 0, {ArcData().Raw(UpwardSpline())}),
      SingleBlock("InFm", true, RS_POOL_LEVEL,
                  ArcInstanceBlock({
                      {0x00000000, 200, RS_INSTANCE_HAS_DATA, 0, 0, OB_SPLINE, 4, {0, 0, 0}},
                      {0x40000001, 201, RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION, 4, {3, 2, 0}},
                  })),
  });
  WriteArchives({});
  Start(5);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  ObSpline* spline = GetSplineObject(200);
  ASSERT_NE(spline, nullptr);
  MpVector3D at = {};
  spline->GetPositionAt(SplineTimeNear(201, 200), &at);
  EXPECT_NEAR(at.y, 2, 0.01f);  // the curve eases in: its parameter is not its height's fraction
  EXPECT_NEAR(SplineTimeNearLevel(201, 200), 0.5f, 0.001f);
  EXPECT_EQ(SplineTimeNear(201, 201), 0.0f);  // not a spline
  EXPECT_EQ(SplineTimeNear(0x12345, 200), 0.0f);
}

}  // namespace
