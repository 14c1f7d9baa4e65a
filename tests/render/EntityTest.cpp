// Entities and keyframes on models built in code: creation, placement,
// re-orthonormalisation, key search and wrapping, the three curves, and
// stored and blended poses.
#include "PR_DeviceFixture.h"
#include "PR_Keyframe.h"
#include "PR_ModelBuilder.h"
#include "PR_TestSupport.h"

#include <cmath>

namespace {

// Poses entities on a small two-segment model, Root and Arm, and compares the resulting segment
// states with values worked out by hand. A test writes keys straight into the model's segments,
// creates an entity, animates it to a time and reads the pose from segmentStates. Keys go in
// before the entity is created, because creation already poses a keyed model at time 0. Model and
// entity are allocated through counting functions, and TearDown frees both and requires the count
// of live blocks to be back at zero.
class EntityTest : public PR_MathFixture {
protected:
  void SetUp() override {
    PR_MathFixture::SetUp();
    // The count is cleared and the counting functions are installed before the model is built, so
    // every block of the model is counted.
    PR_Reports().liveBlocks = 0;
    PR_SetMemoryFunctions(PR_CountedAlloc, PR_CountedFree);
    model = PR_BuildTestModel("keyed", {{"Root", {{0, 0, 0}}, {}}, {"Arm", {{1, 0, 0}}, {}}});
  }
  void TearDown() override {
    PR_FreeEntity(entity);
    PR_FreeObject(model);
    EXPECT_EQ(PR_Reports().liveBlocks, 0);
    // The default functions return only after both frees, since a block must be released by the
    // partner of the function that allocated it.
    PR_SetMemoryFunctions(nullptr, nullptr);
    PR_MathFixture::TearDown();
  }

  // Position keys (time, x) on segment 0; flags per key.
  void PositionKeys(std::initializer_list<std::array<float, 2>> keys, uint16_t flags = 0) {
    PR_Segment& s = model->segments[0];
    s.positionKeyCount = int(keys.size());
    // An array already in place is not freed here, so a second call on the same model needs
    // PR_MemFree on the old one first.
    s.positionKeys = PR_TestArray<PR_VectorKeyframe>(keys.size());
    int i = 0;
    for (const auto& k : keys) {
      s.positionKeys[i].time = int(k[0]);
      s.positionKeys[i].value[0] = k[1];
      s.positionKeys[i].flags = flags;
      ++i;
    }
    // Needs at least one key, because an empty list would read index -1. Keys are expected in
    // rising time, the last one giving the model's length.
    model->lastKeyTime = s.positionKeys[i - 1].time;
  }
  float X() const { return entity->segmentStates[0].position[0]; }
  // Leaves the entity posed at the given time, so a following X() reads the same pose.
  float XAt(float time) {
    PR_AnimateEntity(entity, time);
    return X();
  }

  PR_Object* model = nullptr;
  PR_Entity* entity = nullptr;
};

// Transforms a point by storing it as the translation of a matrix and multiplying by m on the
// right, in the row-vector order. The result overwrites the first operand, so PR_MatrixThen has to
// allow that.
PR_Matrix Apply(const PR_Matrix& m, float x, float y, float z) {
  PR_Matrix point;
  PR_MakeTranslationMatrix(&point, x, y, z);
  PR_MatrixThen(&point, &m, &point);
  return point;  // the image sits in row 3
}

TEST_F(EntityTest, ANewEntityStartsAtTheBaseTranslationWithUnitScale) {
  // Set before creation, since the entity takes its starting position from the base matrix.
  PR_MakeTranslationMatrix(&model->segments[1].baseMatrix, 2, 3, 4);
  entity = PR_CreateEntity(model, "Walker_One");
  ASSERT_NE(entity, nullptr);
  EXPECT_STREQ(entity->name, "walker_one");
  EXPECT_EQ(entity->flags, PR_ENTITY_CHANGED);
  const PR_SegmentState& arm = entity->segmentStates[1];
  EXPECT_EQ(arm.position[0], 2.0f);
  EXPECT_EQ(arm.position[2], 4.0f);
  EXPECT_EQ(arm.scale[1], 1.0f);
  ExpectNear(arm.rotation, Identity(), 0);
  EXPECT_EQ(entity->segmentFlags[1], PR_ENTITY_CHANGED);
  EXPECT_EQ(entity->placement.scale[2], 1.0f);
}

TEST_F(EntityTest, PlacementMarksTheEntityAndFlagModesDoNot) {
  entity = PR_CreateEntity(model, nullptr);
  EXPECT_EQ(entity->name, nullptr);
  // Starting from 0x05 with 0x14 passed in, mode 0 adds bits (0x15), mode 1 clears them (0x01),
  // mode 2 replaces the flags (0x14) and mode 3 leaves them as they were.
  const struct { int mode; uint32_t expected; } cases[] = {{0, 0x15}, {1, 0x01}, {2, 0x14}, {3, 0x05}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    entity->flags = 0x05;
    PR_SetEntityFlags(entity, 0x14, c.mode);
    EXPECT_EQ(PR_GetEntityFlags(entity), c.expected);
  }
  entity->flags = 0;
  PR_MoveEntity(entity, 1, 2, 3);
  // Moves add up (1 + 1 = 2), while the scales below multiply (2 * 2 = 4 in x, 4 * 1 = 4 in z).
  PR_MoveEntity(entity, 1, 0, 0);
  EXPECT_EQ(entity->flags, PR_ENTITY_CHANGED);
  EXPECT_EQ(entity->placement.position[0], 2.0f);
  PR_ScaleEntity(entity, 2, 3, 4);
  PR_ScaleEntity(entity, 2, 1, 1);
  EXPECT_EQ(entity->placement.scale[0], 4.0f);
  EXPECT_EQ(entity->placement.scale[2], 4.0f);
}

TEST_F(EntityTest, RelativeTurnsApplyAfterTheOldOrientationAndReorthonormalisePeriodically) {
  entity = PR_CreateEntity(model, nullptr);
  PR_RotateEntity(entity, 0, 0, 90);
  EXPECT_EQ(entity->placement.orthonormalizeCountdown, 2000);  // a fresh state rebuilds on its first turn
  PR_RotateEntity(entity, 90, 0, 0);
  // The new turn about X comes first, then the old one about Z.
  PR_Matrix image = Apply(entity->placement.rotation, 1, 0, 0);
  // The turn about X leaves (1, 0, 0) alone and the one about Z takes it to (0, 1, 0). In the
  // opposite order the point would end on the Z axis.
  EXPECT_NEAR(image.m[3][0], 0, 1e-6f);
  EXPECT_NEAR(image.m[3][1], 1, 1e-6f);
  EXPECT_NEAR(image.m[3][2], 0, 1e-6f);
  EXPECT_EQ(entity->placement.angles[0], 90.0f);
  EXPECT_EQ(entity->placement.orthonormalizeCountdown, 1999);

  // A segment has its own countdown, apart from the placement's. The first turn sets it to 2000
  // and the other 1997 take one off each, leaving 3.
  for (int i = 0; i < 1998; ++i) PR_RotateSegment(entity, 0, 0, 1, 0);
  EXPECT_EQ(entity->segmentStates[0].orthonormalizeCountdown, 2000 - 1997);
  // An absolute turn replaces the orientation, so it must equal a freshly built matrix exactly,
  // with no trace of the earlier turns.
  PR_RotateEntityAbs(entity, 0, 0, 90);
  ExpectNear(entity->placement.rotation, *PR_MakeRotationMatrix(&image, 0, 0, 90), 0);
}

TEST_F(EntityTest, LoopingWrapsOnlyAboveTheCycleLength) {
  PositionKeys({{0, 0}, {100, 100}}, PR_KEY_LINEAR);
  const PR_Segment* segment = &model->segments[0];
  // The cycle is 100 long: 250.5 loses two cycles and becomes 50.5. Exactly 100 stays 100, so the
  // last key can be reached, and negative times are not wrapped.
  const struct { float time; bool looping; float local; } cases[] = {
      {250.5f, true, 50.5f}, {250.5f, false, 250.5f}, {100, true, 100}, {100.25f, true, 0.25f}, {-3, true, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    model->segments[0].flags = c.looping ? uint32_t(PR_SEGMENT_LOOPING) : 0u;
    EXPECT_EQ(PRKF_LocalTime(segment, c.time), c.local);
  }
  entity = PR_CreateEntity(model, nullptr);
  // The entity reads the flags from the model at each animation, so changing them after creation
  // takes effect.
  model->segments[0].flags = PR_SEGMENT_LOOPING;
  EXPECT_EQ(XAt(250.5f), 50.5f);
  model->segments[0].flags = 0;
  EXPECT_EQ(XAt(250.5f), 100.0f);  // past the last key it holds
}

TEST_F(EntityTest, PositionCurvesAreLinearOrHermiteWithNeighbourTangents) {
  PositionKeys({{0, 0}, {10, 10}}, PR_KEY_LINEAR);
  model->segments[0].pivot[0] = 1;
  entity = PR_CreateEntity(model, nullptr);  // keyed: posed at time 0
  EXPECT_EQ(X(), -1.0f);                      // the pivot is taken off
  EXPECT_EQ(XAt(5), 4.0f);
  EXPECT_EQ(XAt(2.5f), 1.5f);
  model->segments[0].pivot[0] = 0;

  model->segments[0].positionKeys[1].flags = 0;  // a two-key spline gives the midpoint
  EXPECT_EQ(XAt(5), 5.0f);

  PR_FreeEntity(entity);
  // The helper only overwrites the pointer, so the two-key array is released here to keep the
  // block count right.
  PR_MemFree(model->segments[0].positionKeys);
  PositionKeys({{0, 0}, {10, 10}, {20, 30}, {30, 60}});
  entity = PR_CreateEntity(model, nullptr);
  // u = 0.5 between keys 1 and 2; tangents (30 - 0) / 2 and (60 - 10) / 2.
  EXPECT_EQ(XAt(15), 18.75f);
  EXPECT_EQ(XAt(20), 30.0f);  // an exact key
  // At u = -0.5 the Hermite weights are 1 for key 1's value 10, -1.125 for key 0's tangent 10 and
  // -0.375 for key 1's tangent 15: 10 - 11.25 - 5.625 = -6.875.
  EXPECT_EQ(XAt(-5), -6.875f);  // before the first key the factor runs negative (u = -0.5)
}

TEST_F(EntityTest, RotationKeysAccumulateAndSlerp) {
  PR_Segment& s = model->segments[0];
  s.rotationKeyCount = 3;
  s.rotationKeys = PR_TestArray<PR_Keyframe>(3);
  s.rotationKeys[0] = {0, 0, {}, {0, 0, 0, 1}, {}, {}};
  s.rotationKeys[1] = {10, 0, {}, {}, {}, {}};
  s.rotationKeys[2] = {20, 0, {}, {}, {}, {}};
  // Keys 1 and 2 each hold a quarter turn relative to the key before, so the accumulated
  // orientations are 0, 90 and 180 degrees. Time 15 lies halfway between the last two, at 135
  // degrees or 3/4 of pi.
  PR_QuaternionFromAxisAngle(&s.rotationKeys[1].relative, 0, 0, 1, 3.14159265f / 2);
  s.rotationKeys[2].relative = s.rotationKeys[1].relative;
  model->lastKeyTime = 20;
  entity = PR_CreateEntity(model, nullptr);
  ExpectNear(entity->segmentStates[0].rotation, Identity());

  PR_AnimateEntity(entity, 15);  // 90 degrees, then half of the next 90
  PR_Quaternion turn;
  PR_Matrix expected;
  PR_QuaternionFromAxisAngle(&turn, 0, 0, 1, 3 * 3.14159265f / 4);
  PR_QuaternionToMatrix(&turn, &expected);
  ExpectNear(entity->segmentStates[0].rotation, expected);
  EXPECT_NE(entity->segmentFlags[0] & PR_ENTITY_CHANGED, 0u);
}

TEST_F(EntityTest, BlendingRunsFromTheStoredPoseToTheKeys) {
  PositionKeys({{0, 0}, {10, 10}}, PR_KEY_LINEAR);
  PR_Segment& s = model->segments[0];
  s.rotationKeyCount = 2;
  s.rotationKeys = PR_TestArray<PR_Keyframe>(2);
  s.rotationKeys[0] = {0, 0, {}, {0, 0, 0, 1}, {}, {}};
  s.rotationKeys[1] = {10, 0, {}, {}, {}, {}};
  PR_QuaternionFromAxisAngle(&s.rotationKeys[1].relative, 1, 0, 0, 1.0f);
  entity = PR_CreateEntity(model, nullptr);

  // One element per segment of the model, Root and Arm.
  PR_Quaternion rotations[2] = {}, blended[2] = {};
  PR_PoseVector positions[2] = {}, scales[2] = {}, blendedPositions[2] = {}, blendedScales[2] = {};
  PR_AnimateEntityStore(entity, 4, rotations, positions, scales);
  EXPECT_EQ(positions[0][0], 4.0f);
  const PR_SegmentState keyed = entity->segmentStates[0];

  // At weight 1 the keys alone decide, and at time 4 they give the pose just stored, down to the
  // last byte.
  PR_AnimateEntityBlend(entity, 4, rotations, positions, scales, 1.0f);
  EXPECT_EQ(memcmp(&keyed, &entity->segmentStates[0], sizeof keyed), 0);

  PR_AnimateEntityBlendAndStore(entity, 8, rotations, positions, scales, 0.0f, 1, blended, blendedPositions,
                                blendedScales);
  EXPECT_EQ(memcmp(&keyed, &entity->segmentStates[0], sizeof keyed), 0);  // weight 0: the stored pose
  EXPECT_EQ(blendedPositions[0][0], 4.0f);

  // Halfway between the stored 4 and the keyed 8.
  PR_AnimateEntityBlend(entity, 8, rotations, positions, scales, 0.5f);
  EXPECT_EQ(X(), 6.0f);

  // Puts the stored pose back without consulting the keys, undoing the blend above.
  PR_SetEntityPose(entity, rotations, positions, scales);
  EXPECT_EQ(memcmp(&keyed, &entity->segmentStates[0], sizeof keyed), 0);
}

}  // namespace
