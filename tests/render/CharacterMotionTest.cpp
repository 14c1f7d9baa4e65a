// Character deformation and motion playback on the processor: weighted
// vertices, face and vertex normals, the skeleton with its callbacks and
// overrides, morph frame pairs, and motions played, blended, clamped and
// held on a character made by the project's writers.
#include "R0GrCharacter.h"
#include "PR_Math.h"
#include "PR_ModelCache.h"
#include "PR_ProFixture.h"
#include "PR_SegmentBuffer.h"
#include "PR_TestCharacter.h"
#include "R0AnimRecord.h"
#include "R0CHR_Deform.h"
#include "R0CHR_Motion.h"
#include "SqTestFiles.h"

#include <cmath>

namespace {

class CharacterMotionTest : public PR_ProFixture {
protected:
  int typeIndex = -1;
  R0CHR_CharacterType* type = nullptr;
  R0CHR_Instance* instance = nullptr;
  R0GrObject object{};
  R0Anim controller{};
  std::vector<uint8_t> archive = ArmCharacterArchive();

  void SetUp() override {
    PR_ProFixture::SetUp();
    PR_InitializeMathTable();
    R0CHR_InitializeCharacterTypes(4);
    R0GrObjectInstallCharacterHooks();
    typeIndex = R0CHR_LoadCharacterTypeFromMemory("arm.chr", archive.data(), int32_t(archive.size()));
    ASSERT_GE(typeIndex, 0);
    type = R0CHR_GetCharacterType(typeIndex);
    instance = R0GrObjectCreateCharacterInstance(R0CHR_GetCharacterType(typeIndex)->name, nullptr);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->bones, nullptr);
    object.character = object.mainCharacter = instance;
    controller.owner = &object;
  }
  void TearDown() override {
    object.mainCharacter = nullptr;  // the instance is the fixture's
    R0GrObjectFreeCharacterParts(&object);  // callbacks and overrides
    R0GrObjectFreeCharacterInstance(instance);
    R0CHR_SetDrawObjectHooks(nullptr);
    PR_SetSkinningContext(nullptr, 0, nullptr);
    {
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      R0CHR_ShutdownCharacterTypes();
    }
    PR_ResetMathTable();
    PR_ProFixture::TearDown();
  }
  PR_Entity* Bones() { return instance->bones[0]; }
  PR_Object* Mesh() { return instance->parts[0]->model; }
  const float* ArmAt() { return Bones()->model->segments[1].worldMatrix.m[3]; }
  const PR_Vertex& Corner(int v) { return Mesh()->segments[0].vertices[v]; }

  // Plays the motion from the controller at the instance's time.
  void Drive(int motion, float time, float controllerTime, float step = 0, uint32_t deform = 1) {
    controller.index = uint16_t(motion);
    controller.time = controllerTime;
    instance->time = time;
    R0CHR_UpdateMotion(instance, step, deform, &controller);
  }
  // Stores the rest pose: the pose every blend below starts from.
  void Rest() {
    R0CHR_SetBlendSettings(0, 5);
    R0GrObjectSetCharacterFrame(instance, 0);
    Drive(0, 0, 0);
  }
};

R0CHR_Influence In(uint32_t bone, float x, float y, float z, float w) { return {bone, {x, y, z}, w}; }

TEST_F(CharacterMotionTest, VerticesAreTheWeightedSumsOfTheirBonesAndACountMismatchIsFatal) {
  PR_Segment* bone = Bones()->model->segments;
  PR_MakeTranslationMatrix(&bone[0].worldMatrix, 2, 0, 0);
  PR_MakeTranslationMatrix(&bone[1].worldMatrix, 0, 2, 0);
  struct Case {
    std::vector<R0CHR_Influence> influences;
    float x, y, z;
  } cases[] = {
      {{In(0, 3, 4, 5, 1)}, 5, 4, 5},
      {{In(0, 0, 0, 0, 0.5f), In(1, 0, 0, 0, 0.5f)}, 1, 1, 0},
      {{In(1, 1, 1, 1, 0.25f), In(0, 1, 1, 1, 0.5f)}, 1.75f, 1.25f, 0.75f},
      {{}, 0, 0, 0},  // no influences: the origin
  };
  for (const Case& c : cases) {
    R0CHR_VertexWeights vertices[4] = {{int32_t(c.influences.size()), const_cast<R0CHR_Influence*>(c.influences.data())}};
    R0CHR_SegmentWeights segment = {4, vertices};
    R0CHR_WeightData weights = {1, &segment, 0, nullptr};
    Mesh()->segments[0].vertices[0].x = 99;
    CHR_DeformMesh(Mesh(), Bones(), &weights, 1);
    EXPECT_EQ(Corner(0).x, c.x);
    EXPECT_EQ(Corner(0).y, c.y);
    EXPECT_EQ(Corner(0).z, c.z);
    EXPECT_EQ(Corner(3).x, 0.0f) << "a corner without influences";
  }
  // An identity bone keeps the local point.
  PR_MakeIdentityMatrix(&bone[0].worldMatrix);
  R0CHR_Influence one = In(0, 3, 4, 5, 1);
  R0CHR_VertexWeights vertices[4] = {{1, &one}};
  R0CHR_SegmentWeights segment = {4, vertices};
  R0CHR_WeightData weights = {1, &segment, 0, nullptr};
  CHR_DeformMesh(Mesh(), Bones(), &weights, 1);
  EXPECT_EQ(Corner(0).x, 3.0f);
  EXPECT_EQ(Corner(0).z, 5.0f);

  segment.vertexCount = 5;
  CHR_DeformMesh(Mesh(), Bones(), &weights, 1);
  ASSERT_EQ(PR_ProReported().fatal.size(), 1u);
  EXPECT_EQ(PR_ProReported().fatal[0],
            "Number of vertices in mesh doesn't match animation data.  Was expecting 5 but got 4 from segment "
            "skin.|CHR_DeformMesh");
}

TEST_F(CharacterMotionTest, NormalsAreUnitFacesAndIntegerAveragesOfThem) {
  PwModel model;
  std::string error;
  ASSERT_TRUE(PwParseDescription("model n\nsegment s\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 4 0\nvertex 9 9 9\n"
                                 "vertex 0 0 4\nface 0 1 2\nface 0 0 1\nface 0 1 4\n",
                                 &model, &error))
      << error;
  std::vector<uint8_t> bytes = PwWriteModel(model);
  PR_InitializeModelCache(4);
  PR_Object* m = PR_LoadPROFromMemory("n", bytes.data(), int32_t(bytes.size()));
  ASSERT_NE(m, nullptr);
  CHR_InitializeFaceNormals(m);
  CHR_InitializeVertexNormals(m);
  const PR_Segment& s = m->segments[0];
  auto normal = [](const int16_t* n) { return std::vector<int>{n[0], n[1], n[2]}; };
  EXPECT_EQ(normal(s.faces[0].normal), (std::vector<int>{0, 0, 1024}));
  EXPECT_EQ(normal(s.faces[1].normal), (std::vector<int>{0, 0, 0})) << "degenerate";
  EXPECT_EQ(normal(s.faces[2].normal), (std::vector<int>{0, -1024, 0}));
  // Vertex 0 is a corner of three faces, twice of the degenerate one:
  // (0, -1024, 1024) over four counts.
  EXPECT_EQ(normal(s.vertices[0].normal), (std::vector<int>{0, -256, 256})) << "not renormalised";
  EXPECT_EQ(normal(s.vertices[2].normal), (std::vector<int>{0, 0, 1024}));
  EXPECT_EQ(normal(s.vertices[3].normal), (std::vector<int>{0, 0, 0})) << "in no face";
  PR_ReleasePRO(m);
  PR_FreeModelCache();
}

// Callbacks record what they were given and answer as set.
int s_answer;
float s_seenX;
int Callback(int, float m[4][3], uint32_t, uint32_t user) {
  s_seenX = m[3][0];
  if (s_answer) m[3][0] = float(user);
  return s_answer;
}

TEST_F(CharacterMotionTest, BoneCallbacksReplaceMatricesAndOverridesFollowTheWorldMatrix) {
  struct Case {
    int answer;
    float rootX, armX;
    uint32_t params0;
    size_t orientations;
  } cases[] = {
      {0, 0, 0, 7, 0},              // unchanged, the pose key as it was
      {1, 50, 50, uint32_t(-2), 0},  // replaced; the arm follows its parent
      {6, 50, 50, uint32_t(-2), 1},  // replaced, and the bone oriented by the flags
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    type->modelParams[0] = 7;
    if (object.boneOverrideFlags) object.boneOverrideFlags[0] = 0;
    s_answer = c.answer;
    R0GrObjectSetBoneCallback(&object, 0, Callback, 50);
    R0CHR_TransformSkeleton(Bones(), nullptr, 0, &object);
    EXPECT_EQ(s_seenX, 0.0f);
    EXPECT_EQ(Bones()->model->segments[0].worldMatrix.m[3][0], c.rootX);
    EXPECT_EQ(ArmAt()[0], c.armX);
    EXPECT_EQ(type->modelParams[0], float(c.params0));
    const uint8_t flags = object.boneOverrideFlags ? object.boneOverrideFlags[0] : 0;
    EXPECT_EQ(flags, c.orientations ? 6 : 0);
    if (c.orientations) {
      EXPECT_EQ(object.bonePositions[0][0], 50.0f) << "the root has no parent: the placement as it is";
    }
  }
  R0GrObjectSetBoneCallback(&object, 0, nullptr, 0);
  EXPECT_EQ(object.boneCallbacks, nullptr);

  // An override comes after the bone's own matrix and is inherited.
  PR_MakeTranslationMatrix(&instance->boneOverrides[0], 0, 3, 0);
  R0CHR_TransformSkeleton(Bones(), instance->boneOverrides, 0, &object);
  EXPECT_EQ(ArmAt()[1], 0.0f) << "switched off";
  R0CHR_TransformSkeleton(Bones(), instance->boneOverrides, 1, &object);
  EXPECT_EQ(ArmAt()[1], 3.0f);
}

TEST(CharacterMorphFrameTest, FramePairsHoldTheTime) {
  R0CHR_MorphFrame frames[3] = {{0, nullptr, nullptr, nullptr}, {10, nullptr, nullptr, nullptr},
                                {20, nullptr, nullptr, nullptr}};
  const R0CHR_MorphTarget three = {3, frames, nullptr}, one = {1, frames, nullptr};
  const struct {
    int time, k;
  } cases[] = {{5, 0}, {15, 1}, {25, 1}, {-3, 0}, {10, 1}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(R0CHR_FindMorphFrame(c.time, &three), c.k) << c.time;
  EXPECT_EQ(R0CHR_FindMorphFrame(15, &one), 0);
}

TEST_F(CharacterMotionTest, ABlendStartsFromTheStoredPoseAndStaysWithinItsEnds) {
  // The arm of "reach" at time 2 stands at x 12; the rest pose at 0.
  const struct {
    float controllerTime, armX;
  } cases[] = {
      {0, 4.8f},   // 2 frames of 5: 40 % of the way
      {3, 0.0f},   // before the change: the stored pose, not beyond it
      {-4, 12.0f}, // past the blend
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.controllerTime);
    Rest();
    ASSERT_NEAR(ArmAt()[0], 0.0f, 1e-5f);
    R0CHR_SetBlendSettings(1, 5);
    R0CHR_SetDirection(1);
    R0GrObjectSetCharacterFrame(instance, 1);
    Drive(1, 2, c.controllerTime);
    EXPECT_NEAR(ArmAt()[0], c.armX, 1e-4f);
    EXPECT_NEAR(Corner(2).x, 20 + c.armX, 1e-4f) << "the mesh follows";
  }
  // Playing backwards counts from the controller's end when it stands at its start.
  Rest();
  R0CHR_SetBlendSettings(1, 5);
  R0CHR_SetDirection(0);
  controller.start = 0, controller.end = 5;
  R0GrObjectSetCharacterFrame(instance, 1);
  Drive(1, 2, 0);  // elapsed 5 - 1 - 2 = 2
  EXPECT_NEAR(ArmAt()[0], 4.8f, 1e-4f);
  R0CHR_SetDirection(1);
}

TEST_F(CharacterMotionTest, TimeIsClampedToTheMotionAndAnEndedMotionHoldsItsLastPose) {
  R0CHR_SetBlendSettings(0, 5);
  R0GrObjectSetCharacterFrame(instance, 1);  // frames 10 to 40
  Drive(1, 38, 0, 5);
  EXPECT_EQ(instance->time, 40.0f);
  EXPECT_EQ(instance->previousMotion, 1);
  EXPECT_EQ(instance->currentMotion, 1) << "a controller keeps its motion";
  Drive(1, 3, 0, 1);
  EXPECT_EQ(instance->time, 10.0f) << "before the first frame";

  instance->time = 38;
  R0AnimUpdateCharacter(instance, 5, &object);
  EXPECT_EQ(instance->time, 40.0f);
  EXPECT_EQ(instance->currentMotion, -2);
  EXPECT_EQ(instance->previousMotion, 1);

  // Ended: whatever the controller says, the last pose of "reach" stays.
  Drive(0, 40, 0);
  EXPECT_NEAR(ArmAt()[0], 30.0f, 1e-4f);
  EXPECT_EQ(instance->currentMotion, -2);
  EXPECT_NEAR(Corner(2).x, 50.0f, 1e-4f);
}

TEST_F(CharacterMotionTest, TheInstancesOwnUpdateBlendsInAndPublishesTheBones) {
  Rest();
  R0CHR_SetBlendSettings(1, 5);
  R0GrObjectSetCharacterFrame(instance, 1);
  instance->time = 2;
  R0AnimUpdateCharacter(instance, 0, &object);
  EXPECT_NEAR(ArmAt()[0], 4.8f, 1e-4f) << "weight time / blend frames";
  EXPECT_NEAR(Corner(2).x, 24.8f, 1e-4f) << "deformed without hardware skinning";
  EXPECT_EQ(PR_GetDrawState()->boneSegments, Bones()->model->segments);
  EXPECT_EQ(PR_GetDrawState()->boneSegmentCount, 2);

  type->flags |= R0CHR_HARDWARE_SKINNING;
  instance->time = 20;
  R0AnimUpdateCharacter(instance, 0, &object);
  EXPECT_NEAR(ArmAt()[0], 30.0f, 1e-4f);
  EXPECT_NEAR(Corner(2).x, 24.8f, 1e-4f) << "the palette moves it, not the processor";

  // Released, the type takes its bones out of the skinning context.
  R0GrObjectFreeCharacterInstance(instance);
  instance = nullptr;
  {
    SqScopedHeapId global(R0_HEAP_GLOBAL);
    EXPECT_EQ(R0CHR_ReleaseCharacterType(typeIndex), 0);
  }
  EXPECT_EQ(PR_GetDrawState()->boneSegments, nullptr);
  EXPECT_EQ(PR_GetDrawState()->skin, nullptr);
}

}  // namespace
