// A level built with the archive builder holding a spline object whose curve
// is a spline blob of the level and a follower attached to it: the factory
// prepares the blob, hands the spline its curve and puts the follower on
// it, and moves run the keys stored with the curve.
#include "ArcForms.h"
#include "EvEventManager.h"
#include "MpSpline.h"
#include "MpTestSupport.h"
#include "ObSpline.h"
#include "ObSplinePosition.h"
#include "R0Anim.h"
#include "ResourceTestSupport.h"
#include "RsLevelForms.h"
#include "RsObjectData.h"

#include <vector>

using namespace archivetest;

namespace {

RsLevelRecord g_registry[] = {
    {1, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

constexpr uint32_t BUILT_IN_POSITION = 0x40000001;
constexpr uint32_t PREPARED_BLOB = 0x10000;  // the handle asks for the blob to be prepared

// A curve 10 along x with keys at 20000 and 60000 steps, as a stored blob.
std::vector<uint8_t> SplineBlob() {
  const MpVector3D line[2] = {{0, 0, 0}, {10, 0, 0}};
  MpSpline* curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 10);
  MpSplineSetScriptKeyCount(curve, 2);
  MpSplineSetScriptKey(curve, 0, 20000, 20, nullptr, 0);
  MpSplineSetScriptKey(curve, 1, 60000, 60, nullptr, 0);
  std::vector<uint8_t> blob(MpSplineGetSerializedSize(curve));
  MpSplineSerialize(curve, blob.data(), uint32_t(blob.size()));
  MpSplineFree(curve);
  return blob;
}

std::vector<uint32_t> g_ran;

class SplineLevelTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    EvEventManager::ShutDown();
    g_ran.clear();
    ObSplineSetKeyRunner([](ObBase*, const R0AnimKey* key) {
      SqScopedHeapId global(R0_HEAP_GLOBAL);  // the list outlives the level's heap
      g_ran.push_back(key->selector);
      return 0;
    });
    ASSERT_EQ(RsResourceManager::Init(g_registry, 2, 0), 0);
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL), ArcLevelEntry(RS_LEVEL_START, {"L1.bfr"})})})));
    std::vector<uint8_t> blob = SplineBlob();
    Write("L1.bfr",
          Build(ArcMakeCat({
              Table("ObFm", true, RS_POOL_LEVEL, 0,
                    {ArcObjectRecord(OB_SPLINE, 0x5B, {{"TrFm", PREPARED_BLOB}, {"TrFm", PREPARED_BLOB}})}),
              Table("TrFm", true, RS_POOL_LEVEL, 0, {ArcData().Raw(blob)}),
              SingleBlock("InFm", true, RS_POOL_LEVEL,
                          ArcInstanceBlock({
                              {0x00000000, 200, RS_INSTANCE_HAS_DATA, 0, 0, OB_SPLINE, 4, {0, 0, 5}},
                              {BUILT_IN_POSITION, 201, RS_INSTANCE_ATTACH | RS_INSTANCE_SPLINE, 200},
                          })),
          })));
    StartLevel1();
  }
  void TearDown() override {
    ObSplineSetKeyRunner(nullptr);
    EvEventManager::ShutDown();
    ResourceTest::TearDown();
  }

  static ObBase* Object(uint32_t id) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return RsResourceManager::GetObject(id);
  }
};

TEST_F(SplineLevelTest, TheFollowerOfALevelsSplineMovesAlongItsStoredCurveAndRunsItsKeys) {
  ObBase* spline = Object(200);
  ObBase* follower = Object(201);
  ASSERT_NE(spline, nullptr);
  ASSERT_NE(follower, nullptr);
  ASSERT_EQ(spline->GetClass(), OB_SPLINE);
  MpSpline* curve = static_cast<ObSpline*>(spline)->GetSpline();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->flags & MP_SPLINE_OWNED, 0u);  // it lies in the level's blob
  EXPECT_EQ(follower->GetParent(), spline);

  ObPosition* rider = static_cast<ObPosition*>(follower);
  MpVector3D p;
  ASSERT_EQ(rider->GetPosition(&p, OB_SPACE_WORLD), 0);
  ExpectNear(p, {0, 0, 5});
  {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ASSERT_EQ(rider->MoveOnSpline(0.5f, 0), 0);
  }
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{20}));
  ASSERT_EQ(rider->GetPosition(&p, OB_SPACE_WORLD), 0);
  ExpectNear(p, {5, 0, 5});
}

}  // namespace
