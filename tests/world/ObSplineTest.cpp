// Spline objects and their followers: places set in fractions, distances
// and seconds, moves that run the keys they pass in passing order and wrap
// when looping, keys whose scripts move, remove or destroy the follower,
// the follower's matrix on the curve, and the key runs on a caller's place.
#include "MpSpline.h"
#include "ObSpline.h"
#include "ObSplinePosition.h"
#include "ObTestSupport.h"
#include "R0Anim.h"
#include "RsBlob.h"
#include "RsObjectRecords.h"
#include "SqTraceCapture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// A straight curve along x, 10 long, with keys at these steps (selector = steps).
const MpVector3D kLine[3] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}};
// The curve's value at each point of kLine; they are evenly spaced like the points, so a fraction
// maps straight to x: 0.25 lies at x = 2.5.
const float kHalves[3] = {0, 0.5f, 1};
const int32_t kKeys[] = {5000, 50000, 95000, 100000};

// The three points stay the same whatever length is passed. The caller owns the curve and must
// free it before putting another in its place.
MpSpline* Line(float length = 10) {
  MpSpline* curve = MpSplineCreate(3, kLine, nullptr, kHalves, 0, length);
  MpSplineSetScriptKeyCount(curve, 4);
  for (int i = 0; i < 4; i++) MpSplineSetScriptKey(curve, i, kKeys[i], uint32_t(kKeys[i]), nullptr, 0);
  return curve;
}

// The keys run, in order, and what a key's script does.
std::vector<uint32_t> g_ran;
// Tests put lambdas here that hold references to their own locals, so it must not outlast the test
// that set it. Empty means the key is just recorded.
std::function<void(ObBase*, uint32_t)> g_script;

// The selector is noted before the script runs, so a key whose script ends the move still shows up
// in g_ran. The object may be gone once g_script returns, so nothing may use it after that call.
int Record(ObBase* object, const R0AnimKey* key) {
  g_ran.push_back(key->selector);
  if (g_script) g_script(object, key->selector);
  return 0;
}

// Each test starts with a follower at step 0 of a fresh 10-long line. Both objects are tracked by
// the create hook that ObTest::SetUp installs, so the base must be set up before they are made;
// its TearDown deletes them.
class SplineTest : public ObTest {
protected:
  void SetUp() override {
    ObTest::SetUp();
    g_ran.clear();
    g_script = nullptr;
    ObSplineSetKeyRunner(Record);
    spline = Make<ObSpline>();
    spline->curve = Line();
    follower = Make();
    ASSERT_EQ(spline->AddFollower(follower, 0), 0);
  }
  // The runner and the script go first, because the base then deletes the objects and the script's
  // captured locals no longer exist by now.
  void TearDown() override {
    ObSplineSetKeyRunner(nullptr);
    g_script = nullptr;
    ObTest::TearDown();
  }
  uint32_t Steps() { return ObSplinePositionGetSteps(follower); }

  ObSpline* spline = nullptr;
  ObPosition* follower = nullptr;
};

// One follower goes through the whole table, so the rows depend on their order: a refused value
// must leave the place of the row before. After 0.3 gives 30000, both -0.00001 and NAN return -6
// and still read 30000. Mode 0 is a fraction, 1 a distance, 2 seconds; 7 is no mode and returns
// -3.
TEST_F(SplineTest, PlacesAreSetInFractionsDistancesAndSecondsAndCheckedAgainstTheCurve) {
  struct Case {
    float value;
    int mode;
    int result;
    uint32_t steps;
    float distance;
  } cases[] = {
      {1.0f, 0, 0, 100000, 10},    {1.00001f, 0, -6, 100000, 10}, {0.3f, 0, 0, 30000, 3},
      {-0.00001f, 0, -6, 30000, 3}, {NAN, 0, -6, 30000, 3},        {4, 1, 0, 40000, 4},
      {10.5f, 1, -6, 40000, 4},     {-0.1f, 1, -6, 40000, 4},      {2.5f, 2, 0, 25000, 2.5f},  // 10 s long
      {0.5f, 7, -3, 25000, 2.5f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(follower->SetPositionOnSpline(c.value, c.mode), c.result) << c.value << " mode " << c.mode;
    EXPECT_EQ(Steps(), c.steps) << c.value;
    EXPECT_FLOAT_EQ(follower->GetPositionOnSpline(1), c.distance) << c.value;
  }
  // The last accepted row was 2.5 s of 10 s, a quarter of the curve, so the other two units must
  // agree with it. Reading in an unknown mode gives 0 instead of an error code.
  EXPECT_FLOAT_EQ(follower->GetPositionOnSpline(0), 0.25f);
  EXPECT_FLOAT_EQ(follower->GetPositionOnSpline(2), 2.5f);
  EXPECT_EQ(follower->GetPositionOnSpline(9), 0);

  // Not on a spline: nothing to read or set, and no record is made.
  ObPosition* loose = Make();
  EXPECT_EQ(loose->GetPositionOnSpline(0), 0);
  EXPECT_EQ(loose->SetPositionOnSpline(0.5f, 0), OB_RESULT_NO_SPLINE);
  EXPECT_EQ(loose->MoveOnSpline(0.5f, 0), OB_RESULT_NO_SPLINE);
  EXPECT_EQ(loose->splinePosition, nullptr);
}

// The value is added to the starting place in the unit of the mode. A key at the start runs and
// one at the target does not, so two moves that meet on a key run it once. Looping from 30000 by
// distance 12 goes 120000 steps to 150000, which wraps to 50000: key 50000 runs at the start, then
// 95000 and 5000, and not again at the target. Going back from 0, the walk begins at the end, so
// 100000 runs first.
TEST_F(SplineTest, MovesRunThePassedKeysInPassingOrderAndWrapWhenLooping) {
  struct Case {
    const char* name;
    uint32_t from;
    float value;
    int mode;
    bool loop;
    uint32_t steps;
    float distance;
    std::vector<uint32_t> keys;
  } cases[] = {
      {"whole curve", 0, 1.0f, 0, false, 100000, 10, {5000, 50000, 95000}},
      {"past the end", 90000, 0.3f, 0, false, 100000, 10, {95000}},
      {"distance past the end", 90000, 3, 1, false, 100000, 10, {95000}},
      {"backwards past the start", 60000, -0.8f, 0, false, 0, 0, {50000, 5000}},
      {"looping through the end", 90000, 0.3f, 0, true, 20000, 2, {95000, 5000}},
      {"looping distance back through the start", 0, -1, 1, true, 90000, 9, {100000, 95000}},
      {"looping distance over a whole turn", 30000, 12, 1, true, 50000, 5, {50000, 95000, 5000}},
      {"seconds", 0, 1, 2, false, 10000, 1, {5000}},
      {"a key at the target waits for the next move", 25000, 0.25f, 0, false, 50000, 5, {}},
      {"which runs it first", 50000, 0.25f, 0, false, 75000, 7.5f, {50000}},
      {"unknown mode", 40000, 1, 5, true, 40000, 4, {}},
  };
  // Place, loop flag and key list are set anew for each row, so these rows, unlike those of the
  // test above, can be reordered. An unknown mode returns 0 here and moves nothing, where
  // SetPositionOnSpline returns an error.
  for (const Case& c : cases) {
    ASSERT_EQ(follower->SetPositionOnSpline(float(c.from) / 100000, 0), 0);
    follower->SetSplineLoop(c.loop);
    g_ran.clear();
    EXPECT_EQ(follower->MoveOnSpline(c.value, c.mode), 0) << c.name;
    EXPECT_EQ(Steps(), c.steps) << c.name;
    EXPECT_NEAR(follower->GetPositionOnSpline(1), c.distance, 1e-5f) << c.name;
    EXPECT_EQ(g_ran, c.keys) << c.name;
  }
}

TEST_F(SplineTest, ACurveWithoutLengthOrDurationMovesNothingInDistancesOrSeconds) {
  // The curve from SetUp is freed first, since the spline's pointer to it is about to be
  // overwritten.
  MpSplineFree(spline->curve);
  spline->curve = Line(0.0001f);
  // Written by hand after creation, so that the length is exactly zero and a distance or a time
  // has no fraction to turn into.
  spline->curve->length = 0;
  for (int mode : {1, 2}) {
    EXPECT_EQ(follower->MoveOnSpline(5, mode), 0);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(follower->GetPositionOnSpline(1), 0);
  }
  EXPECT_EQ(follower->SetPositionOnSpline(1, 2), 0);  // seconds of no duration: the start
  EXPECT_EQ(Steps(), 0u);
  EXPECT_TRUE(g_ran.empty());
}

TEST_F(SplineTest, AKeyWhoseScriptMovesRemovesOrDestroysTheFollowerEndsTheMove) {
  // Moved on the spline: later keys do not run and the place stays.
  g_script = [](ObBase* object, uint32_t) { static_cast<ObPosition*>(object)->SetPositionOnSpline(0.7f, 0); };
  // The full move would pass 5000, 50000 and 95000, but the script at 5000 sets the place to
  // 70000. That place must win over the move's own target of 100000.
  EXPECT_EQ(follower->MoveOnSpline(1, 0), 0);
  EXPECT_EQ(g_ran, std::vector<uint32_t>{5000});
  EXPECT_EQ(Steps(), 70000u);

  // Taken off the spline at a key: back at the start, nothing more runs.
  g_ran.clear();
  // A lambda cannot capture a member by name, so the pointer is copied to a local first.
  ObSpline* s = spline;
  g_script = [s](ObBase* object, uint32_t) { s->RemoveChild(object); };
  // From 70000 to 100000 just the key at 95000 is passed, and its script removes the follower; the
  // reset to 0 must not be overwritten by the target.
  EXPECT_EQ(follower->MoveOnSpline(0.3f, 0), 0);
  EXPECT_EQ(g_ran, std::vector<uint32_t>{95000});
  EXPECT_EQ(follower->parent, nullptr);
  EXPECT_EQ(Steps(), 0u);

  // Deleted by a key's script while its spline's queue holds it: marked, and the move ends.
  g_ran.clear();
  ASSERT_EQ(spline->AddFollower(follower, 0.9f), 0);
  follower->SetSplineLoop(true);
  g_script = [](ObBase* object, uint32_t) { object->Delete(); };
  // Looping from 90000 by half a turn would run 95000 and then 5000 after the wrap; the missing
  // 5000 shows that the deletion ended the walk.
  EXPECT_EQ(follower->MoveOnSpline(0.5f, 0), 0);
  EXPECT_EQ(g_ran, std::vector<uint32_t>{95000});
  EXPECT_TRUE(follower->GetFlags() & OB_FLAG_DELETING);

  // A loose object destroyed at once by the script: the move touches it no more.
  g_ran.clear();
  ObPosition* loose = Make();
  // The deleting script from above is still set. The object has no spline as parent, so the move
  // is called directly with the curve.
  EXPECT_EQ(ObSplinePositionMove(ObSplinePositionGet(loose), loose, spline->curve, 1, 0, true), 0);
  EXPECT_EQ(g_ran, std::vector<uint32_t>{5000});
  // The pointer is compared but not followed, as the object no longer exists; the destroy hook
  // took it out of the set.
  EXPECT_EQ(g_obAlive.count(loose), 0u);
}

TEST_F(SplineTest, AFollowerSitsOnTheCurveInTheSplinesSpaceAndGoesBackToTheStartWhenRemoved) {
  ASSERT_EQ(spline->SetPositionXYZ(0, 0, 5, OB_SPACE_WORLD), 0);
  ASSERT_EQ(spline->SetScaleXYZ(2, 2, 2), 0);
  ObPosition* rider = Make();
  const MpVector3D offset = {0, 1, 0};
  ASSERT_EQ(spline->AddFollowerAt(rider, &offset, 0.5f), 0);
  EXPECT_TRUE(rider->IsRelative());
  // The offset above (5, 0, 0) on the curve, scaled by 2 with the curve, then moved by the spline.
  ExpectNear(WorldPosition(rider), {10, 2, 5});
  MpVector3D p;
  // The spline's own position at 0.5 leaves out the rider's offset, hence y is 0 here and 2 for
  // the rider.
  ASSERT_EQ(spline->GetPositionAt(0.5f, &p), 0);
  ExpectNear(p, {10, 0, 5});

  // Half the curve further is its end at x = 10, doubled to 20 by the spline's scale; the offset
  // is kept.
  ASSERT_EQ(rider->MoveOnSpline(0.5f, 0), 0);
  ExpectNear(WorldPosition(rider), {20, 2, 5});

  ASSERT_EQ(spline->RemoveChild(rider), UT_QUEUE_REMOVED);
  EXPECT_EQ(ObSplinePositionGetSteps(rider), 0u);
  EXPECT_EQ(ObSplinePositionGetDistance(rider), 0);
}

TEST_F(SplineTest, PointsAndLengthsAreReadInWorldSpace) {
  // The middle point is turned by 90 degrees about y, so that GetPointMatrix has a rotation to
  // show.
  MpQuaternion turns[3] = {{0, 0, 0, 1}, {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}, {0, 0, 0, 1}};
  MpSplineFree(spline->curve);
  spline->curve = MpSplineCreate(3, kLine, turns, kHalves, MP_SPLINE_TIMED, 10);
  MpSplineSetFrameCount(spline->curve, 31);
  MpSplineSetSpeed(spline->curve, 10);
  ASSERT_EQ(spline->SetPositionXYZ(1, 2, 3, OB_SPACE_WORLD), 0);

  EXPECT_FLOAT_EQ(spline->GetLength(), 3);  // 30 frames at 10 a second
  EXPECT_EQ(spline->GetPointCount(), 3u);
  MpMatrix43 m, expected;
  ASSERT_EQ(spline->GetPointMatrix(1, &m), 0);
  MpQuaternionToMatrix43(&turns[1], &expected);
  // The point (5, 0, 0) moved by the spline's place (1, 2, 3).
  expected.translation = {6, 2, 3};
  ExpectNear(m, expected);
  MpVector3D p;
  ASSERT_EQ(spline->GetPointPosition(2, &p), 0);
  ExpectNear(p, {11, 2, 3});
  // Three points have the indices 0 to 2; the first one past them is refused with 1.
  EXPECT_EQ(spline->GetPointPosition(3, &p), 1);

  float t = -1;
  // In the spline's space this is (7.5, 0.5, 0), half a unit off the line, so the nearest point is
  // (7.5, 0, 0), or (8.5, 2, 3) in the world.
  const MpVector3D near = {8.5f, 2.5f, 3};
  EXPECT_EQ(spline->FindNearest(&near, 0.001f, &t), 1);
  ASSERT_EQ(spline->GetPositionAt(t, &p), 0);
  ExpectNear(p, {8.5f, 2, 3}, 0.01f);

  ObSpline* empty = Make<ObSpline>();
  EXPECT_EQ(empty->GetMatrixAt(0, &m), OB_RESULT_NO_SPLINE);
  EXPECT_EQ(empty->GetLength(), 0);
}

TEST_F(SplineTest, ItTakesItsCurveFromAPreparedSplineBlobInItsRecordsSecondPart) {
  uint32_t size = MpSplineGetSerializedSize(spline->curve);
  // Rounded up to whole words, so that the block is aligned for 32-bit values and no byte is cut
  // off: 10 bytes would need 3 words.
  std::vector<uint32_t> block((size + 3) / 4);
  ASSERT_EQ(MpSplineSerialize(spline->curve, block.data(), size), size);
  RsObjectRecord record = {OB_SPLINE, 0, 2, 0, 0, 0};
  RsObjectHandle parts[2] = {};
  parts[1].data = block.data();

  // Must be made before MpSplinePrepare, which works on the same block in place; a spline made
  // from it earlier gets no curve.
  ObSpline* unprepared = new ObSpline(0x40100001, &record, ObCreation().bytes, parts, nullptr);
  EXPECT_EQ(unprepared->GetSpline(), nullptr);
  ASSERT_EQ(MpSplinePrepare(block.data(), size), 0);
  ObSpline* prepared = new ObSpline(0x40100001, &record, ObCreation().bytes, parts, nullptr);
  // The curve is used where it lies in the block rather than copied, so the block has to outlive
  // the object. Both objects are therefore deleted in the test, before the vector goes.
  EXPECT_EQ(prepared->GetSpline(), MpSplineFromResource(block.data()));
  EXPECT_EQ(prepared->GetKindFlags() & OB_KIND_SPLINE, uint32_t(OB_KIND_SPLINE));
  EXPECT_EQ(prepared->GetClass(), OB_SPLINE);
  prepared->Delete();  // the block's curve is not the object's to free
  unprepared->Delete();
}

TEST_F(SplineTest, KeyRunsOnACallersPlaceWriteItBackAndStopWhenAScriptChangesIt) {
  SqTraceCapture trace;
  float distance = 0;
  std::vector<float> seen;
  // The spline itself is handed to the script here, not a follower. Capturing distance by
  // reference shows what the caller's variable holds while a key runs.
  g_script = [&](ObBase* object, uint32_t) {
    EXPECT_EQ(object, spline);
    seen.push_back(distance);
  };
  // Distance 6 is step 60000. While key 5000 runs the variable already holds 5, the place of key
  // 50000; while that one runs it holds the target 6.
  EXPECT_EQ(spline->RunSplineScripts(&distance, 6), 0);
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{5000, 50000}));
  EXPECT_EQ(seen, (std::vector<float>{5, 6}));  // each key sees where the walk stops next
  EXPECT_FLOAT_EQ(distance, 6);

  g_ran.clear();
  uint32_t ms = 10000;  // the end of a 10 s curve
  g_script = [&](ObBase*, uint32_t) { ms = 1; };
  // Going back to 4000 ms would pass 100000, 95000 and 50000. The first script changes ms, so the
  // run stops there and keeps the script's 1 instead of writing its own place.
  EXPECT_EQ(spline->RunSplineScripts(&ms, -6000), 0);
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{100000}));
  EXPECT_EQ(ms, 1u);
  EXPECT_EQ(trace.Count("NOTE: ObSpline::RunSplineScripts -> Script modified spline offset, method terminated.\n"), 1);

  EXPECT_EQ(spline->RunSplineScripts(&ms, 0), 0);
  EXPECT_EQ(trace.Count("WARNING: ObSpline::RunSplineScripts -> Delta too small for scripting resolution: 0.\n"), 1);
}

TEST_F(SplineTest, OverRealFramesAFollowerPassesItsKeysInOrderAndItsMatrixFollowsTheCurve) {
  // The step moves the follower by 0.3 at each update and asks to be repeated; the null entry ends
  // the list. Being static, the list is still there when TearDown deletes the follower.
  static const ObStepFunction steps[] = {
      [](ObBase* object, uint32_t) -> int {
        return static_cast<ObPosition*>(object)->MoveOnSpline(0.3f, 0) == 0 ? OB_STEP_REPEAT : OB_STEP_END;
      },
      nullptr};
  follower->SetCallbackList(steps);
  ASSERT_EQ(EvEventManager::ActivateObject(spline), 1000);  // its children follow it
  // Three moves reach 90000 and the fourth is cut off at the end, as the follower does not loop.
  const uint32_t expectedSteps[] = {30000, 60000, 90000, 100000};
  for (uint32_t frame = 0; frame < 4; frame++) {
    ASSERT_GE(Frame(), 0);
    EXPECT_EQ(Steps(), expectedSteps[frame]);
    MpMatrix43 world, onCurve;
    ASSERT_EQ(follower->GetWorldMatrix(&world), 0);
    // The spline is unmoved and unscaled, so the curve's matrix is the follower's world matrix as
    // it stands.
    ASSERT_EQ(MpSplineGetMatrixAt(spline->curve, float(expectedSteps[frame]) / 100000, &onCurve), 0);
    ExpectNear(world, onCurve, 1e-4f);
  }
  // The key at 100000 is the last move's target and so has not run.
  EXPECT_EQ(g_ran, (std::vector<uint32_t>{5000, 50000, 95000}));
}

}  // namespace
