// Spline curves: segment lookup at the ends, uniform segments, tangents cut
// to the chord, orientation along the curve, durations and time, the
// nearest point, the flat block against hand-written bytes with every
// corruption, and files.
#include "FlatBlockSupport.h"
#include "MpSpline.h"
#include "MpTestSupport.h"
#include "PR_Memory.h"
#include "SqTestFiles.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Builds small curves whose places can be worked out by hand, through MpSplineCreate, from a
// hand-laid block or from a saved file, and checks positions, matrices, times, script keys and
// edits on them. CurvePtr owns the curves that were created or loaded and hands them to
// MpSplineFree, while the curve of SplineBlock is a view into the block's own bytes and lives only
// as long as they do. The sampling calls take a parameter from 0 to 1 and answer 0 for success, 1
// for failure. Some tests write curve->length or curve->flags directly, so their later steps
// depend on the earlier ones.
struct CurveDeleter {
  void operator()(MpSpline* curve) const { MpSplineFree(curve); }
};
using CurvePtr = std::unique_ptr<MpSpline, CurveDeleter>;

const MpVector3D kLine[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
const float kHalves[3] = {0, 0.5f, 1};
const float kEnds[2] = {0, 1};

// Samples through a sentinel, so a failed call that writes nothing yields kNone and the caller's
// comparison fails too. It uses EXPECT because the ASSERT macros only work in functions returning
// void.
MpVector3D At(const MpSpline* curve, float t) {
  MpVector3D p = kNone;
  EXPECT_EQ(MpSplineGetPositionAt(curve, t, &p), 0) << t;
  return p;
}

TEST(MpSplineTest, AnOpenCurveEndsAtItsLastPointAndFailsBeyond) {
  CurvePtr curve(MpSplineCreate(3, kLine, nullptr, kHalves, 0, 20));
  ExpectNear(At(curve.get(), 1.0f), kLine[2]);
  ExpectNear(At(curve.get(), 0.5f), kLine[1]);
  ExpectNear(At(curve.get(), 0.0f), kLine[0]);
  MpVector3D p = kNone;
  EXPECT_EQ(MpSplineGetPositionAt(curve.get(), 1.0001f, &p), 1);
  EXPECT_EQ(MpSplineGetPositionAt(curve.get(), -0.0001f, &p), 1);
  // NaN compares false with everything, so a range check written as t < 0 or t > 1 would let it
  // through; it has to fail like the values outside the range.
  EXPECT_EQ(MpSplineGetPositionAt(curve.get(), NAN, &p), 1);
  // The three failing calls share p, so the sentinel surviving here shows that none of them wrote
  // to it.
  ExpectNear(p, kNone);
  MpQuaternion q;
  EXPECT_EQ(MpSplineGetRotationAt(curve.get(), 0.5f, &q), 1);  // no rotations
}

TEST(MpSplineTest, AUniformCurveSharesTheRangeEquallyAndAClosedOneWraps) {
  const MpVector3D five[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 3}, {0, 0, 3}};
  CurvePtr open(MpSplineCreate(5, five, nullptr, nullptr, MP_SPLINE_UNIFORM, 1));
  // Five points of an open curve make four segments of 0.25 each, so 0.5 falls on point 2 and 0.75
  // on point 3.
  ExpectNear(At(open.get(), 0.5f), five[2]);
  ExpectNear(At(open.get(), 0.75f), five[3]);
  ExpectNear(At(open.get(), 1.0f), five[4]);
  MpVector3D max = kNone, min = kNone;
  // The maximum comes before the minimum in the argument order.
  ASSERT_EQ(MpSplineGetBounds(open.get(), &max, &min), 0);
  ExpectNear(max, {1, 1, 3});
  ExpectNear(min, {0, 0, 0});
  // Closing adds a fifth segment from the last point to the first, so each takes 0.2: point 4
  // moves from 1.0 to 0.8, and 1.0 is point 0 again.
  CurvePtr closed(MpSplineCreate(5, five, nullptr, nullptr, MP_SPLINE_UNIFORM | MP_SPLINE_CLOSED, 1));
  ExpectNear(At(closed.get(), 0.8f), five[4]);
  ExpectNear(At(closed.get(), 1.0f), five[0]);
}

TEST(MpSplineTest, TangentsLongerThanTheChordAreCut) {
  const MpVector3D points[3] = {{0, 0, 0}, {1, 0, 0}, {11, 0, 0}};
  CurvePtr curve(MpSplineCreate(3, points, nullptr, kHalves, 0, 11));
  // The tangent at the middle point starts as half the way between its neighbours, (11 - 0) / 2 =
  // 5.5, and is then limited separately on each side by that side's chord.
  const MpSplinePosition* p0 = MpSplineGetPoint(curve.get(), 0)->position;
  const MpSplinePosition* p1 = MpSplineGetPoint(curve.get(), 1)->position;
  ExpectNear(p0->out, {0.5f, 0, 0});  // one-sided, shorter than the chord of 1
  ExpectNear(p1->in, {1, 0, 0});  // 5.5 cut to the chord of 1
  ExpectNear(p1->out, {5.5f, 0, 0});  // kept: the next chord is 10
  // The inverse of the parameter step to the following point: 1 / (0.5 - 0) = 2. For the last
  // point the step leads to point 0 even on an open curve, 1 / (0 - 1) = -1.
  EXPECT_FLOAT_EQ(MpSplineGetPoint(curve.get(), 0)->inverseSpan, 2.0f);
  EXPECT_FLOAT_EQ(MpSplineGetPoint(curve.get(), 2)->inverseSpan, -1.0f);  // back to point 0
}

TEST(MpSplineTest, MatricesFollowRotationsOrTheDirection) {
  // Quaternions are stored x, y, z, w with the sine and cosine of half the angle, so the second
  // one is a quarter turn about y.
  const MpQuaternion turns[2] = {{0, 0, 0, 1}, {0, std::sin(kPi / 4), 0, std::cos(kPi / 4)}};
  const MpVector3D two[2] = {{0, 0, 0}, {0, 0, 10}};
  CurvePtr turning(MpSplineCreate(2, two, turns, kEnds, 0, 10));
  MpMatrix43 m;
  ASSERT_EQ(MpSplineGetMatrixAt(turning.get(), 0.5f, &m), 0);
  const MpQuaternion half = {0, std::sin(kPi / 8), 0, std::cos(kPi / 8)};  // half of the quarter turn
  MpMatrix43 expected;
  MpQuaternionToMatrix43(&half, &expected);
  ExpectNear(m.at, expected.at, 1e-4f);
  ExpectNear(m.right, expected.right, 1e-4f);
  ExpectNear(m.translation, {0, 0, 5}, 1e-4f);

  CurvePtr along(MpSplineCreate(2, two, nullptr, kEnds, MP_SPLINE_ORIENT, 10));
  for (float t : {0.0f, 0.5f, 1.0f}) {  // 1 looks back, not past the end
    ASSERT_EQ(MpSplineGetMatrixAt(along.get(), t, &m), 0) << t;
    ExpectNear(m.at, {0, 0, 1}, 1e-4f);
  }
  // Straight up is the awkward direction: a side axis built by crossing the direction with the up
  // axis would have no length, and normalising it could give NaN. The finite checks below guard
  // against that.
  const MpVector3D rising[2] = {{0, 0, 0}, {0, 10, 0}};
  CurvePtr up(MpSplineCreate(2, rising, nullptr, kEnds, MP_SPLINE_ORIENT, 10));
  ASSERT_EQ(MpSplineGetMatrixAt(up.get(), 0.5f, &m), 0);
  ExpectNear(m.at, {0, 1, 0}, 1e-4f);
  EXPECT_TRUE(std::isfinite(m.right.x) && std::isfinite(m.up.z));
  // With neither rotations nor MP_SPLINE_ORIENT the matrix does not turn, so its at axis stays on
  // z although the curve climbs along y.
  CurvePtr plain(MpSplineCreate(2, rising, nullptr, kEnds, 0, 10));
  ASSERT_EQ(MpSplineGetMatrixAt(plain.get(), 0.5f, &m), 0);
  ExpectNear(m.at, {0, 0, 1});
}

TEST(MpSplineTest, LengthDurationAndTime) {
  CurvePtr curve(MpSplineCreate(3, kLine, nullptr, kHalves, 0, 0));
  EXPECT_NEAR(MpSplineGetLength(curve.get()), 20.0f, 0.02f);
  MpSplineSetSpeed(curve.get(), 4);
  // The measured length is only near 20. Setting it exactly makes the duration exactly 20 / 4 = 5
  // s, which the integer comparison below needs.
  curve->length = 20;
  EXPECT_EQ(MpSplineGetDuration(curve.get()), 5000u);
  struct Case {
    float ms, time;
  } cases[] = {{2500, 0.5f}, {5000, 1.0f}, {10000, 0.0f}, {6250, 0.25f}};
  // Times are taken modulo the duration of 5000 ms, except that one whole duration gives the end,
  // 1, and not the start. Two durations give 0, and 6250 leaves 1250, which is 0.25.
  for (const Case& c : cases) {
    MpSplineSetTime(curve.get(), c.ms);
    EXPECT_FLOAT_EQ(curve->time, c.time) << c.ms;
  }
  // Continues from the 0.25 left by the last case: 1250 + 1250 ms is half of 5000.
  MpSplineAdvanceTime(curve.get(), 1250);
  EXPECT_FLOAT_EQ(curve->time, 0.5f);
  EXPECT_EQ(MpSplineGetTime(curve.get()), 2500u);

  curve->flags |= MP_SPLINE_TIMED;
  // A timed curve takes its duration from the frames and not from its length: 11 frames have 10
  // steps between them, which at speed 1 last 10 s.
  MpSplineSetFrameCount(curve.get(), 11);
  MpSplineSetSpeed(curve.get(), 0);  // read as 1
  EXPECT_EQ(MpSplineGetDuration(curve.get()), 10000u);
  EXPECT_EQ(MpSplineGetSpeed(curve.get()), 1.0f);

  // Nothing to divide by: the time stays at the start.
  MpSplineSetFrameCount(curve.get(), 1);
  EXPECT_EQ(MpSplineGetDuration(curve.get()), 0u);
  MpSplineSetTime(curve.get(), 300);
  EXPECT_EQ(curve->time, 0.0f);
  MpMatrix43 m;
  // Places by distance depend on the length alone, so this works at a duration of 0 and fails only
  // once the length is 0 too.
  EXPECT_EQ(MpSplineGetMatrixAtDistance(curve.get(), 5, &m), 0);
  curve->length = 0;
  EXPECT_EQ(MpSplineGetMatrixAtDistance(curve.get(), 5, &m), 1);
}

TEST(MpSplineTest, FindNearestRefinesBySteps) {
  CurvePtr curve(MpSplineCreate(3, kLine, nullptr, kHalves, 0, 20));
  const MpVector3D target = {15, 2, 0};
  for (bool coarse : {false, true}) {
    float t = -1;
    // Here 1 means that a place was found, the reverse of the position and matrix calls.
    EXPECT_EQ(MpSplineFindNearest(curve.get(), &target, 0.01f, coarse, &t), 1);
    // The target lies 2 above the line at x = 15. A step of 0.01 in the parameter is about 0.2 of
    // the 20 units, hence the wide tolerance.
    EXPECT_NEAR(At(curve.get(), t).x, 15.0f, 0.3f) << coarse;
  }
  float t = -1;
  EXPECT_EQ(MpSplineFindNearest(curve.get(), &target, 0, false, &t), 1);  // returns at all
  EXPECT_EQ(t, 0.0f);
}

// Three points on x, the middle one rotated, and a script track with one
// key at the middle: straight from the layout.
Block SplineBlock() {
  // The curve starts at byte 8, after the type and the size of what follows, 320 - 8 = 312. Its
  // pointers are stored as byte offsets from the start of the block. Three point records of 16
  // bytes lie at 40, 56 and 72, positions of 36 bytes at 88, 124 and 192, the one rotation of 32
  // bytes at 160, and the track at 228.
  Block b(320);
  b.Word(0, RS_BLOB_SPLINE), b.Word(4, 312);
  b.Word(8, MP_SPLINE_POSITIONS | MP_SPLINE_ROTATIONS | MP_SPLINE_OWNED), b.Word(12, 3), b.Float(16, 20);
  b.Word(24, 40), b.Float(28, 1), b.Float(32, 0.75f), b.Word(36, 228);
  b.Word(40, 88), b.Float(48, 0), b.Float(52, 2);
  b.Word(56, 124), b.Word(60, 160), b.Float(64, 0.5f), b.Float(68, 2);
  b.Word(72, 192), b.Float(80, 1), b.Float(84, 1);
  b.Float(124, 10);
  b.Float(160 + 4, 1);  // a half turn about y
  b.Float(192, 20);
  b.Word(228, R0ANIM_ACCEPTED), b.Word(228 + 32, uint32_t(-1)), b.Word(228 + 48, R0ANIM_OWNED);
  // Offsets inside the track count from its own start: the key table is at 72, and its one entry
  // leads to the key at 76, which fills the last 16 bytes of the block.
  b.Word(228 + 64, 1), b.Word(228 + 68, 72), b.Word(228 + 72, 76);
  b.Word(228 + 76, 50000), b.Word(228 + 80, 3);
  return b;
}

// Checks the pointers of a prepared curve against the bounds of its block, with the record sizes
// used in SplineBlock. The points pointer is tested before the loop reads through it, and is
// ignored when the count is 0.
bool SplineInside(const Block& b) {
  const MpSpline* curve = reinterpret_cast<const MpSpline*>(b.data() + 8);
  if (curve->count && !Inside(b, curve->points, curve->count * 16u)) return false;
  for (uint32_t i = 0; i < curve->count; i++) {
    const MpSplinePoint& p = curve->points[i];
    if (p.position && !Inside(b, p.position, 36)) return false;
    if (p.rotation && !Inside(b, p.rotation, 32)) return false;
  }
  return !curve->track || AnimInside(b, curve->track);
}

TEST(MpSplineTest, PreparingABlockRelocatesItOnce) {
  Block b = SplineBlock();
  ASSERT_EQ(MpSplinePrepare(b.data(), b.size()), 0);
  EXPECT_EQ(b.data()[2], 1);
  MpSpline* curve = MpSplineFromResource(b.data());
  ASSERT_EQ(curve, reinterpret_cast<MpSpline*>(b.data() + 8));
  // The block was written with this flag set. Preparing clears it, since the points lie inside the
  // block and must not be freed one by one.
  EXPECT_EQ(curve->flags & MP_SPLINE_OWNED, 0u);
  EXPECT_EQ(curve->time, 0.0f);
  EXPECT_EQ(curve->points[1].rotation, reinterpret_cast<MpSplineRotation*>(b.data() + 160));
  EXPECT_EQ(curve->points[2].rotation, nullptr);
  ExpectNear(At(curve, 0.5f), {10, 0, 0});
  int32_t steps = 0;
  // Moving from 0 by 60000 steps passes the key at 50000, and the steps handed back are where the
  // move ends.
  R0AnimKey* key = MpSplineFindScriptKeySteps(curve, 0, 60000, &steps);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->selector, 3u);
  EXPECT_EQ(steps, 60000);
  EXPECT_EQ(R0AnimGetLength(curve->track), MP_SPLINE_STEPS);
  float t = 0;
  // The same key is found going backwards: from 0.6 by -0.2 the move crosses 0.5 and ends at 0.4.
  EXPECT_EQ(MpSplineFindScriptKey(curve, 0.6f, -0.2f, &t), key);
  EXPECT_FLOAT_EQ(t, 0.4f);
  MpSplineFree(curve);  // not owned: nothing happens

  // Preparing again would treat the pointers as offsets and relocate them twice. The copy taken
  // here shows that the refused call changes nothing.
  Block again = b;
  EXPECT_EQ(MpSplinePrepare(b.data(), b.size()), -1);
  EXPECT_EQ(b.words, again.words);
  // A block that was not prepared still holds offsets in place of pointers, so no curve may be
  // handed out from it.
  Block unprepared = SplineBlock();
  EXPECT_EQ(MpSplineFromResource(unprepared.data()), nullptr);
}

TEST(MpSplineTest, CorruptBlocksAreRefusedOrStayInsideTheBlock) {
  Corrupt(SplineBlock(), [](Block& b, uint32_t held) { return MpSplinePrepare(b.data(), held); }, SplineInside);
}

TEST(MpSplineTest, FilesKeepTheCurveAndItsKeys) {
  const MpQuaternion turns[3] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  const MpVector3D bent[3] = {{0, 0, 0}, {10, 0, 5}, {20, 3, 0}};
  CurvePtr curve(MpSplineCreate(3, bent, turns, kHalves, MP_SPLINE_ORIENT, 0));
  char data[] = "hello";
  ASSERT_EQ(MpSplineSetScriptKeyCount(curve.get(), 1), 0);
  // Five bytes leave out the terminating zero, so the data is compared by length after loading and
  // not as a string.
  ASSERT_EQ(MpSplineSetScriptKey(curve.get(), 0, 25000, 4, data, 5), 0);
  ASSERT_EQ(MpSplineSetDefaultScriptKey(curve.get(), 9, nullptr, 0), 0);
  MpSplineSetSpeed(curve.get(), 3);

  std::string folder = SqTestFolder("spline");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  std::string path = folder + "\\curve.spl";
  ASSERT_EQ(MpSplineSaveFile(curve.get(), path.c_str()), 0);
  CurvePtr loaded(MpSplineLoadFile(path.c_str()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded->flags & MP_SPLINE_OWNED, 0u);
  EXPECT_EQ(loaded->speed, 3.0f);
  EXPECT_FLOAT_EQ(loaded->length, curve->length);
  // Takes in the three points at 0, 0.5 and 1 as well as places between them, which also depend on
  // the tangents.
  for (float t : {0.0f, 0.3f, 0.5f, 0.9f, 1.0f}) {
    MpMatrix43 a, b;
    ASSERT_EQ(MpSplineGetMatrixAt(curve.get(), t, &a), 0);
    ASSERT_EQ(MpSplineGetMatrixAt(loaded.get(), t, &b), 0);
    ExpectNear(a.translation, b.translation);
    ExpectNear(a.at, b.at);
  }
  // The key and its data outlive the block they were read into.
  int32_t steps = 0;
  R0AnimKey* key = MpSplineFindScriptKeySteps(loaded.get(), 0, 100000, &steps);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->time, 25000u);
  EXPECT_EQ(memcmp(key->reference, "hello", 5), 0);
  ASSERT_NE(MpSplineGetDefaultScriptKey(loaded.get()), nullptr);
  EXPECT_EQ(MpSplineGetDefaultScriptKey(loaded.get())->selector, 9u);

  // Short, foreign and missing files give no curve; nor does a write fail quietly.
  Block good(MpSplineGetSerializedSize(curve.get()) + 3);
  uint32_t size = MpSplineSerialize(curve.get(), good.data(), good.size());
  FILE* file = fopen(path.c_str(), "wb");
  // One byte short of the serialized size is enough for the file to be refused.
  fwrite(good.data(), 1, size - 1, file);
  fclose(file);
  EXPECT_EQ(MpSplineLoadFile(path.c_str()), nullptr);
  // The rest of the file is still the good curve, so only the type in the first word can be the
  // reason for refusing it.
  good.data()[0] = RS_BLOB_GRID_MAP;
  file = fopen(path.c_str(), "wb");
  fwrite(good.data(), 1, size, file);
  fclose(file);
  EXPECT_EQ(MpSplineLoadFile(path.c_str()), nullptr);
  DeleteFileA(path.c_str());
  EXPECT_EQ(MpSplineLoadFile(path.c_str()), nullptr);
  EXPECT_EQ(MpSplineSaveFile(curve.get(), (folder + "\\no\\such.spl").c_str()), -1);
  // RemoveDirectoryA only removes an empty folder, so this relies on the file having been closed
  // and deleted above.
  RemoveDirectoryA(folder.c_str());
}

TEST(MpSplineTest, PointsAreReadAndChangedOneByOneAndMissingBlocksAnswerOne) {
  CurvePtr curve(MpSplineCreate(3, kLine, nullptr, kHalves, 0, 20));
  MpVector3D p = {7, 7, 7};
  MpQuaternion q = {7, 7, 7, 7};
  float parameter = 7;
  EXPECT_EQ(MpSplineGetPointRotation(curve.get(), 1, &q), 1);  // the curve has no rotations
  EXPECT_EQ(q.w, 7);
  EXPECT_EQ(MpSplineSetPointRotation(curve.get(), 1, &q), 1);
  // Index 3 is one past the last point. The sevens below show that failed reads leave their
  // outputs alone.
  EXPECT_EQ(MpSplineGetPointPosition(curve.get(), 3, &p), 1);
  EXPECT_EQ(MpSplineGetPointParameter(curve.get(), 3, &parameter), 1);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(parameter, 7);

  const MpVector3D raised = {10, 4, 0};
  ASSERT_EQ(MpSplineSetPointPosition(curve.get(), 1, &raised), 0);
  ASSERT_EQ(MpSplineGetPointPosition(curve.get(), 1, &p), 0);
  ExpectNear(p, raised);
  ExpectNear(At(curve.get(), 0.5f), raised);
  EXPECT_GT(At(curve.get(), 0.25f).y, 0);  // the tangents follow the moved point
  // Only the parameter moves, not the point: the place found at 0.5 before is now found at 0.25.
  ASSERT_EQ(MpSplineSetPointParameter(curve.get(), 1, 0.25f), 0);
  ExpectNear(At(curve.get(), 0.25f), raised);
}

TEST(MpSplineTest, ReparameterizingSpreadsTheParametersByArcLength) {
  // Points 1 and 9 units apart along x: the middle point lies a tenth of the way.
  const MpVector3D uneven[3] = {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}};
  CurvePtr curve(MpSplineCreate(3, uneven, nullptr, kHalves, 0, 10));
  MpSplineReparameterize(curve.get());
  float parameter;
  ASSERT_EQ(MpSplineGetPointParameter(curve.get(), 1, &parameter), 0);
  EXPECT_NEAR(parameter, 0.1f, 0.002f);
  ExpectNear(At(curve.get(), parameter), {1, 0, 0});
  ASSERT_EQ(MpSplineGetPointParameter(curve.get(), 2, &parameter), 0);
  // Exactly 1, with no tolerance: a last parameter a rounding error short of it would leave the
  // end of the range beyond the curve.
  EXPECT_EQ(parameter, 1);

  // A curve that goes nowhere keeps its parameters.
  const MpVector3D still[2] = {{1, 1, 1}, {1, 1, 1}};
  CurvePtr point(MpSplineCreate(2, still, nullptr, kEnds, 0, 1));
  MpSplineReparameterize(point.get());
  ASSERT_EQ(MpSplineGetPointParameter(point.get(), 1, &parameter), 0);
  EXPECT_EQ(parameter, 1);
}

TEST(MpSplineTest, PlacesAtADistanceOrATimeAreFractionsOfTheLengthOrDuration) {
  CurvePtr curve(MpSplineCreate(3, kLine, nullptr, kHalves, 0, 20));  // 20 s at speed 1
  MpVector3D p;
  ASSERT_EQ(MpSplineGetPositionAtDistance(curve.get(), 5, &p), 0);
  // The expected place is whatever the curve gives at 5 / 20 = 0.25, so the check does not rest on
  // how x runs between the points.
  ExpectNear(p, At(curve.get(), 0.25f));
  ASSERT_EQ(MpSplineGetPositionAtTime(curve.get(), 15000, &p), 0);
  ExpectNear(p, At(curve.get(), 0.75f));
  MpMatrix43 m;
  ASSERT_EQ(MpSplineGetMatrixAtTime(curve.get(), 10000, &m), 0);
  ExpectNear(m.translation, At(curve.get(), 0.5f));
  // 21 / 20 lies beyond the end, and a distance fails there where MpSplineSetTime would wrap.
  EXPECT_EQ(MpSplineGetPositionAtDistance(curve.get(), 21, &p), 1);
  curve->length = 0;  // no length and so no duration either
  EXPECT_EQ(MpSplineGetPositionAtDistance(curve.get(), 0, &p), 1);
  EXPECT_EQ(MpSplineGetMatrixAtTime(curve.get(), 0, &m), 1);
  // Drawing such a curve still comes to an end, with or without samples.
  const MpVector3D camera = {0, 0, 0};
  MpSplineDebugDraw(curve.get(), 0, &camera, nullptr, nullptr);
  // The largest 32-bit count: a loop that worked through it for a curve without length would hold
  // up the test.
  MpSplineDebugDraw(curve.get(), 0xFFFFFFFF, &camera, nullptr, nullptr);
}

}  // namespace
