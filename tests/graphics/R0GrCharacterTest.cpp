// Character and flip-book draw objects on the real device: kind-16 resources
// made from the project's character archives, their instances, motion
// selection and the keys handed to the bones, the controllers bound to
// them, bones and their callbacks, the character geometry, the checks that
// refuse a bad resource whole, characters from files, flip-book frames, and
// a character drawn in two motions, and collision shapes drawn on its
// bones. The frames are saved as
// character-object-poses.png.
#include "ClCollisionShape.h"
#include "DrawObjectWriter.h"
#include "GrDeviceFixture.h"
#include "PR_Error.h"
#include "PR_Memory.h"
#include "PR_ModelCache.h"
#include "R0Anim.h"
#include "PR_VertexList.h"
#include "R0GrCharacter.h"
#include "R0GrDebugDraw.h"
#include "R0GrObjectGeometry.h"
#include "R0GrObjectInternal.h"
#include "R0GrViewport.h"
#include "R0Loc.h"
#include "R0TUVAnim.h"
#include "RsBlob.h"
#include "../render/PR_TestCharacter.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kArmMaterial = 0x6001;

// A set of controllers of the given rates and kinds, flat as resources hold it.
Bytes FlatSet(const std::vector<std::pair<float, int32_t>>& controllers) {
  R0AnimSet* set = R0AnimSetCreate(uint32_t(controllers.size()));
  for (size_t i = 0; i < controllers.size(); ++i) {
    set->anims[i]->rate = controllers[i].first;
    set->anims[i]->kind = controllers[i].second;
    R0AnimSetRange(set->anims[i], 2, 9);
  }
  R0AnimSetName(set->anims[0], "rest");
  Bytes flat(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, flat.data(), uint32_t(flat.size()));
  R0AnimSetFree(set);
  return flat;
}

DwBlocks ArmMaterial() {
  DwBlocks blocks;
  blocks.materials = {{"ARM", kArmMaterial, {255, 255, 255, 255}, 1}};
  return blocks;
}

// The arm character: level 0 from "arm.chr" with a set of three
// controllers (rates 0, 2 and 1; the third past the motions), one level.
Bytes ArmBlob(bool level = true) {
  DwCharacter character;
  character.name = "arm.chr";
  character.archive = ArmCharacterArchive(kArmMaterial);
  character.animationSet = FlatSet({{0, 0}, {2, 0}, {1, 0}});
  if (level) character.levels = {{400, "armfar.chr", ArmCharacterArchive(kArmMaterial, "armfar")}};
  character.blocks = ArmMaterial();
  return DwWriteCharacter(character);
}

// Every type row the objects loaded is gone again.
void ExpectTypesReleased() {
  for (int i = 0; i < R0CHR_GetCharacterTypeCount(); ++i) EXPECT_EQ(R0CHR_GetTypeReferences(i), 0) << i;
}

struct Fatal {
  std::string text, caption;
};
Fatal s_fatal;
void RecordFatal(const char* text, const char* caption) { s_fatal = {text, caption}; }

class R0GrCharacterTest : public GrDeviceFixture {
protected:
  Bytes blob = ArmBlob();
  R0GrObject* object = nullptr;

  void SetUp() override {
    GrDeviceFixture::SetUp();
    object = R0GrObjectCreateFromResource(blob.data(), nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(R0GrObjectGetKind(object), R0GROBJ_CHARACTER);
  }
  void TearDown() override {
    R0GrObjectDestroy(object);
    ExpectTypesReleased();
  }
  R0CHR_Instance* Main() { return object->mainCharacter; }
  PR_Segment& ArmBone() { return Main()->bones[0]->model->segments[1]; }
};

// A resource's character: an instance with bones entities and pose stores,
// its controllers bound to its motions, its bones named and related.
TEST_F(R0GrCharacterTest, AResourceMakesAnInstanceWithBonesAndBindsItsControllers) {
  R0CHR_Instance* in = Main();
  EXPECT_EQ(object->character, in);
  ASSERT_NE(in->bones, nullptr);
  EXPECT_NE(in->bones[0], nullptr);
  EXPECT_NE(in->parts[0], nullptr);
  EXPECT_TRUE(in->poseRotations && in->posePositions && in->poseScales && in->boneOverrides);
  EXPECT_TRUE(in->initialised);
  EXPECT_EQ(R0GrObjectGetMaterialCount(object), 1u);
  EXPECT_TRUE(object->vertexArrays[0] && object->vertexArrays[1] && object->vertexArrays[2]) << "4 skinned vertices";
  ASSERT_EQ(object->levelCount, 1);
  EXPECT_EQ(object->levelThresholds[0], 400.0f);
  ASSERT_NE(object->levelCharacters[0], nullptr);
  EXPECT_STREQ(object->levelCharacters[0]->type->name, "armfar");

  // Rate 0 becomes 0.01; a character motion's length is (last - first - 1) / rate.
  struct Bound {
    int n;
    float rate;
    int32_t kind, length;
    float start, end;
  } bound[] = {
      {0, 0.01f, R0ANIM_SKINNED, 1900, 0, 20},  // "rest": the layer's own kind
      {1, 2, R0ANIM_SKINNED, 14, 10, 40},       // "reach": kind 3
      {2, 1, R0ANIM_PLAIN, 0, 2, 9},            // past the motions: as it was
  };
  ASSERT_EQ(R0GrObjectGetAnimCount(object), 3u);
  for (const Bound& b : bound) {
    const R0Anim* c = R0GrObjectGetAnim(object, b.n);
    ASSERT_NE(c, nullptr) << b.n;
    EXPECT_FLOAT_EQ(c->rate, b.rate) << b.n;
    EXPECT_EQ(c->kind, b.kind) << b.n;
    EXPECT_EQ(c->length, b.length) << b.n;
    EXPECT_EQ(c->start, b.start) << b.n;
    EXPECT_EQ(c->end, b.end) << b.n;
    EXPECT_EQ(c->owner, object);
    EXPECT_EQ(c->position, -1);
    EXPECT_EQ(R0GrObjectGetAnimLength(object, b.n), b.length);
  }
  EXPECT_EQ(R0GrObjectGetAnim(object, 3), nullptr);
  EXPECT_EQ(R0GrObjectFindAnimByName(object, "rest"), 0);
  EXPECT_EQ(R0GrObjectFindAnimByName(object, "run"), -1);
  EXPECT_EQ(R0GrObjectFindAnimID(object, R0GrObjectGetAnim(object, 0)->key), 0);
  EXPECT_EQ(R0GrObjectFindAnimID(object, 12345), -1);

  // Starting blends in over rate x offset; adding grows the set by 10.
  R0Anim* started = R0GrObjectStartAnim(object, 1, 0, 3);
  ASSERT_NE(started, nullptr);
  EXPECT_TRUE(R0AnimIsBlending(started));
  EXPECT_FLOAT_EQ(started->blendDuration, 6);
  EXPECT_EQ(R0GrObjectStartAnim(object, 3, 0, 1), nullptr);
  R0Anim* record = R0AnimCreate(R0ANIM_FRAME);
  R0AnimSetRange(record, 0, 5);
  EXPECT_EQ(R0GrObjectAddAnimation(object, record), 3);
  R0AnimFree(record);
  EXPECT_EQ(R0GrObjectGetAnimCount(object), 4u);
  EXPECT_EQ(static_cast<R0AnimSet*>(object->animationSet)->count, 13u);
  EXPECT_EQ(R0GrObjectGetAnim(object, 3)->owner, object);
  EXPECT_FLOAT_EQ(R0GrObjectGetAnim(object, 3)->rate, 0.01f);

  struct BoneCase {
    const char* name;
    int id, parent;
  } bones[] = {{"root", 0, -2}, {"ARM", 1, 0}, {"leg", -2, -2}};
  EXPECT_EQ(R0GrObjectGetBoneCount(object), 2);
  for (const BoneCase& b : bones) {
    EXPECT_EQ(R0GrObjectFindBoneID(object, b.name), b.id) << b.name;
    EXPECT_EQ(R0GrObjectGetBoneParent(object, b.id), b.parent) << b.name;
  }
  EXPECT_STREQ(R0GrObjectGetBoneName(object, 1), "arm");
  MpVector3D where;
  EXPECT_EQ(R0GrObjectGetBonePosition(object, 5, &where), 1);
}

// The keys of a motion reach the bones once; a layer without the motion
// keeps the keys it has; the fatal paths name what is missing.
TEST_F(R0GrCharacterTest, MotionsHandTheirKeysOverOnceAndMissingModelsAreFatal) {
  R0CHR_Instance* in = Main();
  R0GrObjectSetCharacterFrame(in, 1);  // "reach": two position keys on the arm
  EXPECT_EQ(in->currentMotion, 1);
  ASSERT_EQ(ArmBone().positionKeyCount, 2);
  EXPECT_EQ(ArmBone().positionKeys[1].value[0], 30.0f);
  ArmBone().positionKeys[1].value[0] = 99;
  R0GrObjectSetCharacterFrame(in, 1);
  EXPECT_EQ(ArmBone().positionKeys[1].value[0], 99.0f) << "handed over once";
  EXPECT_EQ(in->previousMotion, 1);
  R0GrObjectSetCharacterFrame(in, -1);
  EXPECT_EQ(in->currentMotion, 1) << "a negative motion changes nothing";

  R0CHR_AnimMotion& rest = in->type->layers[0].motionData->motions[0];
  rest.name[0] = 'X';  // "rest" is no longer among the layer's motions
  R0GrObjectSetCharacterFrame(in, 0);
  rest.name[0] = 'r';
  EXPECT_EQ(in->currentMotion, 0);
  EXPECT_EQ(ArmBone().positionKeyCount, 2) << "the layer keeps the keys it had";

  in->type->layers[0].motionInfo->motions[0].blockFlag = 1;
  in->holdAtBlock = 0;
  R0GrObjectSetCharacterFrame(in, 0);
  EXPECT_EQ(in->holdAtBlock, 1);
  in->type->layers[0].motionInfo->motions[0].blockFlag = 0;

  // A fresh instance waits for its first motion; missing models of a
  // second skinned layer are fatal.
  R0CHR_CharacterType type = *in->type;
  R0CHR_Layer layers[2] = {type.layers[0], type.layers[0]};
  R0CHR_Layer& layer = layers[1];
  type.layers = layers, type.layerCount = 2;
  struct FatalCase {
    bool mesh, bones;
    const char* text;
  } cases[] = {{true, true, ""},
               {false, true, "Cannot create entity.  Object was probably not loaded"},
               {true, false, "Cannot create bones entity.  Bones Object was probably not loaded"}};
  PR_SetFatalHandler(RecordFatal);
  for (const FatalCase& c : cases) {
    layer.mesh = c.mesh ? in->type->layers[0].mesh : nullptr;
    layer.bones = c.bones ? in->type->layers[0].bones : nullptr;
    s_fatal = {};
    auto* fresh = static_cast<R0CHR_Instance*>(PR_MemAllocZeroed(sizeof(R0CHR_Instance)));
    EXPECT_EQ(R0CHR_InitializeCharacterData(fresh, &type), *c.text ? 0 : 1) << c.text;
    EXPECT_EQ(fresh->currentMotion, -2);
    EXPECT_EQ(s_fatal.text, c.text);
    EXPECT_EQ(s_fatal.caption, *c.text ? "R0CHR_InitializeCharacterData" : "");
    R0GrObjectFreeCharacterInstance(fresh);
  }
  PR_SetFatalHandler(nullptr);
}

int Noted(int, float[4][3], uint32_t, uint32_t) { return 0; }
int Other(int, float[4][3], uint32_t, uint32_t) { return 0; }

// One node per bone in bone order; null removes; overrides from a placement.
TEST_F(R0GrCharacterTest, BoneCallbacksKeepOneNodePerBoneAndOrientingSetsOverrides) {
  struct Step {
    uint32_t bone;
    R0CHR_BoneCallback callback;
    uint32_t user;
    std::vector<uint32_t> bones;  // the list after the step
  } steps[] = {
      {1, Noted, 1, {1}},
      {1, Other, 2, {1}},  // the second callback replaces the first
      {0, Noted, 3, {0, 1}},
      {5, nullptr, 0, {0, 1}},  // null for a bone without a node
      {1, nullptr, 0, {0}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(R0GrObjectSetBoneCallback(object, s.bone, s.callback, s.user), 0);
    std::vector<uint32_t> seen;
    for (R0GrBoneCallbackNode* n = R0GrObjectGetBoneCallbacks(object); n; n = n->next) seen.push_back(n->bone);
    EXPECT_EQ(seen, s.bones) << s.bone;
  }
  R0GrObjectSetBoneCallback(object, 1, Other, 7);
  R0GrBoneCallbackNode* arm = R0GrObjectGetBoneCallbacks(object)->next;
  EXPECT_EQ(arm->callback, Other);
  EXPECT_EQ(arm->user, 7u);
  R0GrObject plain{};
  EXPECT_EQ(R0GrObjectSetBoneCallback(&plain, 0, Noted, 0), 1) << "not a character";

  // The arm's parent sits at the origin unturned: the placement is the override.
  const float placement[4][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {4, 5, 6}};
  R0GrObjectSetBoneCallback(object, 0, nullptr, 0);
  R0GrObjectSetBoneCallback(object, 1, nullptr, 0);
  MpMatrix43 root;
  ASSERT_EQ(R0GrObjectGetBoneMatrix(object, 0, &root), 0);
  ASSERT_NEAR(root.translation.x, 0, 1e-5f);
  EXPECT_EQ(R0GrObjectOrientBone(object, 1, placement, 2), 0);
  ASSERT_NE(object->boneOverrideFlags, nullptr);
  EXPECT_EQ(object->boneOverrideFlags[1], 2);
  EXPECT_NEAR(object->bonePositions[1][2], 6, 1e-4f);
  EXPECT_EQ(object->boneRotations[1].w, 1.0f) << "rotation not asked for";
  R0GrObjectOrientBone(object, 1, placement, 4);
  EXPECT_EQ(object->boneOverrideFlags[1], 6);
  EXPECT_NEAR(std::fabs(object->boneRotations[1].x), std::sqrt(0.5f), 1e-4f) << "a quarter turn about x";
  R0GrObjectStartAnim(object, 0, 0, 1);
  EXPECT_NEAR(Main()->posePositions[1][2], 6, 1e-4f) << "the override goes into the pose a blend starts from";
}

// Segments count across the part models; segment n of the triangles is
// segment n of every part; a bone's box comes from its heavy influences.
TEST_F(R0GrCharacterTest, GeometryCountsPartsAndMeasuresBonesByTheirWeights) {
  EXPECT_EQ(R0GrObjectGetSegmentCount(object), 1);
  EXPECT_EQ(R0GrObjectGetFaceCount(object, -1), 4);
  EXPECT_EQ(R0GrObjectGetFaceCount(object, 0), 4);
  EXPECT_EQ(R0GrObjectGetFaceCount(object, 1), 0);
  EXPECT_EQ(R0GrObjectGetVertexCount(object, -1, -1), R0GrObjectGetVertexCount(object, 0, -1));
  EXPECT_EQ(R0GrObjectGetVertexCount(object, 1, -1), 0);

  // A second part model of two segments: triangles of segment 1 come from it alone.
  PR_Object* mesh = Main()->type->layers[0].mesh;
  PwModel two;
  std::string error;
  ASSERT_TRUE(PwParseDescription("model two\nsegment a\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nface 0 1 2\n"
                                 "segment b\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\n"
                                 "face 0 1 2\nface 1 3 2\n", &two, &error)) << error;
  Bytes pro = PwWriteModel(two);
  PR_Object* second = PR_LoadPROFromMemory("two.prm", pro.data(), int32_t(pro.size()));
  ASSERT_NE(second, nullptr);
  R0CHR_Instance* in = Main();
  R0CHR_CharacterType type = *in->type;
  R0CHR_Layer layers[2] = {in->type->layers[0], in->type->layers[0]};
  layers[1].mesh = second;
  type.layers = layers, type.layerCount = 2;
  PR_Entity* parts[2] = {in->parts[0], PR_CreateEntity(second, "two")};
  uint32_t visible[2] = {1, 1};
  R0CHR_Instance twoParts = *in;
  twoParts.type = &type, twoParts.parts = parts, twoParts.layerVisible = visible;
  object->character = &twoParts;
  EXPECT_EQ(R0GrObjectGetSegmentCount(object), 3);
  EXPECT_EQ(R0GrObjectGetMaxSegmentCount(object), 2);
  R0GrTriangle triangles[8];
  ASSERT_EQ(R0GrObjectGetTriangles(object, triangles, 1), 2) << "segment 1 of every part model";
  EXPECT_EQ(R0GrObjectGetTriangles(object, nullptr, 0), 5);
  EXPECT_EQ(R0GrObjectGetTriangles(object, nullptr, -1), 7);
  R0GrObjectSetNoCull(object, 1);
  EXPECT_NE(second->segments[1].flags & PR_SEGMENT_NEVER_CULLED, 0u);
  EXPECT_NE(mesh->segments[0].flags & PR_SEGMENT_NEVER_CULLED, 0u);
  R0GrObjectSetNoCull(object, 0);
  EXPECT_EQ(second->segments[1].flags & PR_SEGMENT_NEVER_CULLED, 0u);
  object->character = in;
  PR_FreeEntity(parts[1]);
  PR_ReleasePRO(second);

  // The arm's corners lie at (-20, 20) and (20, 20) in its own space; a
  // light influence (0.3 or less) is left out.
  R0CHR_Influence& light = in->type->layers[0].weights->segments[0].vertices[3].influences[0];
  const float weight = light.weight;
  light.weight = 0.3f;
  MpVector3D max, min, centre;
  R0GrObjectGetBoneBounds(object, 1, &max, &min);
  EXPECT_EQ(min.x, 20.0f);  // only the corner at (20, 20)
  EXPECT_EQ(max.x, 20.0f);
  light.weight = weight;
  R0GrObjectGetBoneBounds(object, 1, &max, &min);
  EXPECT_EQ(min.x, -20.0f);
  EXPECT_EQ(max.x, 20.0f);
  EXPECT_EQ(max.y, 20.0f);
  float radius = 0, halfHeight = 0;
  R0GrObjectGetBoneSphere(object, 1, &centre, &radius, &halfHeight);
  EXPECT_EQ(radius, 20.0f);
  EXPECT_EQ(halfHeight, 0.0f);
  R0GrObjectGetBoneBoundingSphere(object, 1, &centre, &radius);
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.y, 20.0f);
  EXPECT_EQ(radius, 20.0f);
  R0GrObjectGetBoneBounds(object, -1, &max, &min);
  EXPECT_EQ(max.x, mesh->box.maxX) << "bone -1: the first layer's mesh box";
  R0GrObjectGetBoneBounds(object, 0xFFFF, &max, &min);
  EXPECT_EQ(max.x, mesh->box.maxX) << "-1 as a 16-bit number";
}

// A character drawn after each of two motions: the vertices read back from
// the mesh's device buffers differ where the arm moved, and so does the
// frame. The square has no normals: a grey ambient light shows it.
TEST_F(R0GrCharacterTest, ACharacterPosedInTwoMotionsReadsBackDifferently) {
  R0GrObjectDestroy(object);
  ExpectTypesReleased();
  blob = ArmBlob(false);  // one level: the camera's distance picks no other instance
  object = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(object, nullptr);
  R0GrViewport* viewport = DefaultViewport();
  const R0GrMatrix43 eye = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -60}}, before = *R0GrViewportGetCameraMatrix(viewport);
  R0GrViewportSetCameraMatrix(viewport, &eye);
  const float black[4] = {0, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
  R0GrViewportSetAmbient(viewport, grey);
  ASSERT_EQ(R0GrSetViewport(viewport), 0);
  const MpMatrix43 at = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  float right[2] = {0, 0};  // the largest x read back
  // Row 129 is y 10 on the square. At rest it spans x -20 to 20 (pixels
  // 135 to 505); reaching, its upper corners move 30 right, so at y 10 it
  // spans x 2.5 to 42.5 (pixels 329 to beyond the frame's right edge).
  bool lit[2][2] = {};  // [motion][pixel 200, pixel 560]
  for (int motion = 0; motion < 2; ++motion) {
    R0Anim* c = R0GrObjectGetAnim(object, motion);
    R0AnimUpdate(c, motion ? 10 : 0, 0, 1);  // reach: time 30, the arm at x 30
    R0GrBeginRender();
    R0GrClear(3, black);
    EXPECT_EQ(R0GrObjectDraw(object, &at, nullptr), 0);
    R0GrEndScene();
    if (motion) {
      EXPECT_TRUE(SaveFrame("character-object-poses.png"));
    }
    lit[motion][0] = (Pixel(200, 129) & 0xFF) > 64;
    lit[motion][1] = (Pixel(560, 129) & 0xFF) > 64;
    const int n = R0GrObjectGetVertexCount(object, -1, -1);
    ASSERT_GT(n, 0);
    std::vector<R0GrVertexData> vertices(size_t(n), R0GrVertexData{});
    EXPECT_EQ(R0GrObjectGetVertexPositions(object, vertices.data(), -1, -1, -1), 0);
    right[motion] = -1e9f;
    for (const R0GrVertexData& v : vertices) right[motion] = std::max(right[motion], v.position[0]);
  }
  R0GrViewportSetAmbient(viewport, black);
  R0GrViewportSetCameraMatrix(viewport, &before);
  EXPECT_NEAR(right[0], 20, 1e-3f) << "rest: the square as made";
  EXPECT_NEAR(right[1], 50, 1e-3f) << "reach: the upper corners carried right by the arm";
  EXPECT_TRUE(lit[0][0] && !lit[0][1]) << "at rest the square covers the left pixel only";
  EXPECT_TRUE(!lit[1][0] && lit[1][1]) << "reaching it covers the right pixel only";
}

// A collision shape drawn for debugging: the shape at the placement, each
// part on its bone (the arm reaching to x 30), a part whose bone the object
// lacks at the placement; the scale stretches the bone's offset too.
TEST_F(R0GrCharacterTest, AttachedShapesAreDrawnOnTheirBones) {
  R0AnimUpdate(R0GrObjectGetAnim(object, 1), 10, 0, 1);
  MpVector3D arm;
  ASSERT_EQ(R0GrObjectGetBonePosition(object, 1, &arm), 0);
  ASSERT_GT(arm.x, 10.0f) << "the arm has moved away from the placement";

  ClCollisionShape* shape = ClCollisionShapeCreate();
  ASSERT_NE(shape, nullptr);
  const MpVector3D lo = {-1, -1, -1}, hi = {1, 1, 1};
  ClCollisionShapeSetBox(shape, &lo, &hi, -1, false);
  ClCollisionShapeSetBox(shape, &lo, &hi, 1, true);   // on the arm
  ClCollisionShapeSetBox(shape, &lo, &hi, 7, false);  // no bone 7
  shape->drawObject = object;
  ASSERT_EQ(R0GrSetViewport(DefaultViewport()), 0);
  const MpMatrix43 at = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100, 0, 0}};
  const MpVector3D twice = {2, 2, 2};
  struct Case {
    const char* what;
    int part;
    const MpVector3D* scale;
    int lines;
    float left, right;  // the x range every drawn point lies in
  } cases[] = {
      {"the shape and both parts", -1, nullptr, 36, 99, 101 + arm.x},
      {"the arm's part", 1, nullptr, 12, 99 + arm.x, 101 + arm.x},
      {"the arm's part, scaled", 1, &twice, 12, 98 + 2 * arm.x, 102 + 2 * arm.x},
      {"a part without its bone", 7, nullptr, 12, 99, 101},
      {"no such part", 3, nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    R0GrDebugListsEmpty();
    EXPECT_EQ(R0GrObjectDrawAttachments(shape, &at, c.scale, c.part, 1), 0);
    const int n = PR_GetVertexListCount(R0GrGetLineList());
    EXPECT_EQ(n, 2 * c.lines) << c.what;
    const auto* v = reinterpret_cast<const PR_ColoredVertex*>(R0GrGetLineList()->data);
    float left = 1e9f, right = -1e9f;
    for (int i = 0; i < n; ++i) left = std::min(left, v[i].x), right = std::max(right, v[i].x);
    if (n) {
      EXPECT_NEAR(left, c.left, 1e-3f) << c.what;
      EXPECT_NEAR(right, c.right, 1e-3f) << c.what;
    }
  }
  R0GrDebugListsEmpty();
  EXPECT_EQ(R0GrObjectDrawAttachments(nullptr, &at, nullptr, -1, 1), 0);
  shape->drawObject = nullptr;
  ClCollisionShapeFree(shape);
}

// Names that fill their field and spans past the blob are refused whole.
TEST(R0GrCharacterResourceTest, BadCharacterResourcesAreRefusedWithoutChangingABYte) {
  GrStartTestDevice();
  ASSERT_TRUE(GrSharedTestDevice().ready);
  const Bytes good = ArmBlob();
  uint32_t set, level;
  memcpy(&set, &good[80], 4);
  memcpy(&level, &good[88], 4);
  struct Case {
    const char* what;
    uint32_t at;
    Bytes bytes;
  } cases[] = {
      {"type name filling its field", 16, Bytes(64, 'A')},
      {"level name filling its field", level + 8, Bytes(64, 'B')},
      {"animation set past the blob", 80, {0xFF, 0xFF, 0, 0}},
      {"animation set inside the head", 80, {40, 0, 0, 0}},
      {"level entry past the blob", 88, {0xF0, 0xFF, 0xFF, 0}},
      {"level entry before the set", 88, {96, 0, 0, 0}},
      {"next level past the blob", level, {0xF0, 0xFF, 0xFF, 0}},
      {"controller count past the set", set, {0xFF, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.at);
    const Bytes before = bad;
    EXPECT_EQ(R0GrObjectBlobPrepare(bad.data(), uint32_t(bad.size())), RS_BLOB_BAD) << c.what;
    EXPECT_EQ(R0GrObjectCreateFromResource(bad.data(), nullptr), nullptr) << c.what;
    EXPECT_EQ(bad, before) << c.what;
  }
  Bytes fine = good;
  R0GrObject* object = R0GrObjectCreateFromResource(fine.data(), nullptr);
  ASSERT_NE(object, nullptr);
  R0GrObjectDestroy(object);
  ExpectTypesReleased();
}

// A character file loads in its own directory, which is left again on
// every way out; its set has one controller per motion.
TEST(R0GrCharacterResourceTest, CharacterFilesLoadInTheirDirectoryAndPutTheCurrentOneBack) {
  GrStartTestDevice();
  ASSERT_TRUE(GrSharedTestDevice().ready);
  const std::string folder = SqTempFolder() + "\\chars";
  CreateDirectoryA(folder.c_str(), nullptr);
  const Bytes archive = ArmCharacterArchive(kArmMaterial, "walker");
  std::ofstream(folder + "\\walker.chr", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                                 std::streamsize(archive.size()));
  std::ofstream(folder + "\\broken.chr", std::ios::binary) << "not an archive";
  char before[MAX_PATH], after[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  struct Case {
    std::string name;
    int kind;
    uint32_t anims;
  } cases[] = {{folder + "\\walker.chr", R0GROBJ_CHARACTER, 2}, {folder + "\\broken.chr", R0GROBJ_NONE, 0}};
  for (const Case& c : cases) {
    R0GrObject* object = R0GrObjectCreateFromFiles(R0_LOC_NATIVEPATH_ID, c.name.c_str(), nullptr, 16, nullptr,
                                                   nullptr, 0);
    ASSERT_NE(object, nullptr) << c.name;
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before) << c.name;
    EXPECT_EQ(R0GrObjectGetKind(object), c.kind) << c.name;
    EXPECT_EQ(R0GrObjectGetAnimCount(object), c.anims) << c.name;
    if (c.anims) {
      EXPECT_EQ(R0GrObjectGetAnim(object, 1)->kind, R0ANIM_SKINNED);
    }
    R0GrObjectDestroy(object);
  }
  ExpectTypesReleased();
  DeleteFileA((folder + "\\walker.chr").c_str());
  DeleteFileA((folder + "\\broken.chr").c_str());
  RemoveDirectoryA(folder.c_str());
}

// A flip-book plays the frames of its list; setting a frame's texture
// copies the list with a reference on every texture.
TEST(R0GrCharacterResourceTest, FlipBooksPlayTheirFramesAndCopyThemOnWrite) {
  GrStartTestDevice();
  ASSERT_TRUE(GrSharedTestDevice().ready);
  R0String name;
  const R0TextureHandle a = R0TextureCreate(R0StringViewCString(&name, "flipA"), 8, 8, 0, 0);
  const R0TextureHandle b = R0TextureCreate(R0StringViewCString(&name, "flipB"), 8, 8, 0, 0);
  ASSERT_TRUE(a && b);
  R0TUVAnim* list = R0TUVAnimCreate(3);
  for (uint32_t i = 0; i < 3; ++i) list->entries[i].key = R0TextureGetKey(a);
  DwFlipBook book;
  book.frames.resize(R0TUVAnimSerialize(list, nullptr, 0));
  R0TUVAnimSerialize(list, book.frames.data(), uint32_t(book.frames.size()));
  R0TUVAnimFree(list);
  book.animationSet = FlatSet({{1, 0}});
  Bytes blob = DwWriteFlipBook(book);
  R0GrObject* object = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(R0GrObjectGetKind(object), R0GROBJ_SPRITE);
  EXPECT_EQ(object->frameCount, 3u);
  EXPECT_EQ(object->currentAnimation, 0);
  R0Anim* c = R0GrObjectGetAnim(object, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, R0ANIM_FRAME);
  EXPECT_EQ(c->length, 8) << "(last - first + 1) / rate";
  R0AnimUpdate(c, 5, 0, 0);
  EXPECT_EQ(object->currentFrame, 2u) << "frame 2 + 5 held to the last";

  auto references = [](R0TextureHandle t) {
    const int n = R0TextureAddRef(t) - 1;
    R0TextureRelease(t);
    return n;
  };
  const int before = references(a);
  EXPECT_EQ(R0GrObjectSetFrameTexture(object, 1, b), 0);
  ASSERT_NE(object->frames, nullptr);
  EXPECT_EQ(object->frames[0].texture, a);
  EXPECT_EQ(object->frames[1].texture, b);
  EXPECT_EQ(references(a), before + 2) << "the two copied frames that keep a";

  // The frame at the animation's start plus the offset, truncated toward
  // zero, with a reference for the caller; none for a frame without a
  // texture, before or past the list, or an animation the object lacks.
  EXPECT_EQ(R0GrObjectSetFrameTexture(object, 2, 0), 0);  // frames a, b, none
  struct Fetch {
    int animation;
    float start;
    uint32_t offset;
    R0TextureHandle texture;
  } fetches[] = {{0, 0.5f, 0, a}, {0, 0.5f, 1, b}, {0, -0.5f, 0, a}, {0, 2, 0, 0},
                 {0, -1, 0, 0},   {0, 2, 1, 0},    {1, 0, 0, 0}};
  for (const Fetch& f : fetches) {
    c->start = f.start;
    c->position = 4;
    const int held = f.texture ? references(f.texture) : 0;
    EXPECT_EQ(R0GrObjectGetAnimFrameTexture(object, f.animation, f.offset), f.texture) << f.start << " + " << f.offset;
    if (f.texture) {
      EXPECT_EQ(references(f.texture), held + 1);
      R0TextureRelease(f.texture);
    }
    if (f.animation == 0) {
      EXPECT_EQ(c->position, -1) << "the controller is reset as it is fetched";
    }
  }
  R0GrObjectDestroy(object);
  R0TextureRelease(a);
  R0TextureRelease(b);
}

}  // namespace
