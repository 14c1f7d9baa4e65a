// World-object natives through assembled programs: class checks by the
// object's type, the identity getters' values for no object, placement,
// turns and orientation through script vectors, spline places read as
// integers, the three forms of attaching a child, textures and the camera
// switch.
#include "ScNativeTable.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "R0GrViewport.h"
#include "R0Memory.h"
#include <cmath>

namespace {

class ObjectNatives : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
    position = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
    drawn = new ObDraw(0x40100002, nullptr, nullptr, nullptr, nullptr);
    spline = new ObSpline(0x40100003, nullptr, nullptr, nullptr, nullptr);
    const MpVector3D line[2] = {{0, 0, 0}, {100, 0, 0}};
    spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 100);
    t.Slot(0) = Handle(position);
    t.Slot(1) = Handle(drawn);
    t.Slot(2) = Handle(spline);
  }
  void TearDown() override {
    for (ObBase* o : {(ObBase*)position, (ObBase*)drawn, (ObBase*)spline})
      if (ScHandleObject(Handle(o)) == o)
        o->Delete();
    ScScriptingManager::Init();
  }
  static cell Handle(ObBase* o) { return ScHandleOf(o); }

  ObPosition* position;
  ObDraw* drawn;
  ObSpline* spline;
  NativeTable t;
};

TEST_F(ObjectNatives, IdentityGettersAndTheirValuesForNoObject) {
  t.Run({
      {"ObObjectGetClass @0", OB_POSITION},
      {"ObObjectGetClass @1", OB_DRAW},
      {"ObObjectGetClass @2", OB_SPLINE},
      {"ObObjectGetType @0", 0x40100001},
      {"ObObjectGetID @0", -1},  // never registered
      {"ObObjectGetParent @0", 0},
      {"ObObjectGetClass 0", 65535},
      {"ObObjectGetType 0", -1},
      {"ObObjectGetID 0", -1},
      {"ObObjectGetIDKey 0", -1},
      {"ObObjectGetTypeKey 0", -1},
      {"ObObjectGetParent 0", -3},
      {"ObObjectGetClass 12345", 65535},
      {"ObObjectGetID 64", -1},
      {"ObObjectGetUiItem @0", 0},
      {"ObObjectGetUiItem 0", -3},
  });
}

TEST_F(ObjectNatives, PlacementReadsAndWritesScriptVectors) {
  t.Vec(kVa) = {1, 2, 3};
  t.Vec(kVb) = {10, 0, 0};
  t.Run({
      {"ObObjectSetPosition @0 va 2", 0},
      {"ObObjectMove @0 vb 2", 0},
      {"ObObjectGetPosition @0 out 2", 0},
      {"ObObjectSetPosition @0 0x7FFFFFF0 2", -3},
      {"ObObjectGetPosition @0 0x7FFFFFF0 2", -3},
      {"ObObjectGetPosition @0 vb 9", OB_RESULT_BAD_SPACE},
      {"ObObjectSetPosition 0 va 2", -3},
      {"ObObjectSetPosition 12345 va 2", -3},
      {"ObObjectSetPosition @1 va 2", 0},  // a drawn object is positioned too
  });
  EXPECT_EQ(t.Vec(kOut).x, 11);
  EXPECT_EQ(t.Vec(kOut).z, 3);
  EXPECT_EQ(t.Vec(kVb).x, 10);  // a failed get leaves the vector alone
  EXPECT_EQ(position->GetPositionVector(OB_SPACE_WORLD).y, 2);
  position->SetScaleXYZ(1, 2, 0.5f);
  t.Vec(kBuf) = {9, 9, 9};
  t.Run({
      {"ObObjectGetScale @0 out", 0},
      {"ObObjectGetScale @0 0x7FFFFFF0", -3},
      {"ObObjectGetScale 0 buf", -3},
      {"ObObjectGetScale 12345 buf", -3},
  });
  EXPECT_EQ(t.Vec(kOut).y, 2);
  EXPECT_EQ(t.Vec(kOut).z, 0.5f);
  EXPECT_EQ(t.Vec(kBuf).x, 9);  // nothing written for a bad object
}

// One angle turns the object about X, then Y, then Z.
TEST_F(ObjectNatives, RotateAroundXYZTurnsAboutEachAxisInTurn) {
  ObPosition* turned = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  turned->RotateAroundX(0.5f);
  turned->RotateAroundY(0.5f);
  turned->RotateAroundZ(0.5f);
  t.Run({
      {"ObObjectRotateAroundXYZ @0 0.5f", 0},
      {"ObObjectGetOrientationAt @0 va", 0},
      {"ObObjectGetOrientationUp @0 vb", 0},
      {"ObObjectGetOrientationUp 0 vb", -3},
      {"ObObjectGetOrientationAt @0 -4", -3},
  });
  MpVector3D at = turned->GetOrientationAtVector(), up = turned->GetOrientationUpVector();
  EXPECT_FLOAT_EQ(t.Vec(kVa).x, at.x);
  EXPECT_FLOAT_EQ(t.Vec(kVa).y, at.y);
  EXPECT_FLOAT_EQ(t.Vec(kVb).z, up.z);
  turned->Delete();
}

// A turn about one axis is that axis's rotation put before the stored
// matrix, in the object's own frame (stored = R x stored), and keeps the
// place. With row vectors R turns by minus the angle: about X by a, the at
// axis goes to (0, sin a, cos a); X then Y by a right angle leave at on -X
// and up on -Z (the other order of product would give at +Y).
TEST_F(ObjectNatives, TurnsAboutOneAxisActInTheObjectsOwnFrame) {
  const float s = std::sin(0.5f), c = std::cos(0.5f);
  struct Case {
    std::vector<std::string> turns;
    MpVector3D at, up;
  } cases[] = {
      {{"ObObjectRotateAroundX @3 0.5f"}, {0, s, c}, {0, c, -s}},
      {{"ObObjectRotateAroundY @3 0.5f"}, {-s, 0, c}, {0, 1, 0}},
      {{"ObObjectRotateAroundZ @3 0.5f"}, {0, 0, 1}, {s, c, 0}},
      {{"ObObjectRotateAroundX @3 1.5707964f", "ObObjectRotateAroundY @3 1.5707964f"}, {-1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& k : cases) {
    ObPosition* turned = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
    turned->SetPositionXYZ(1, 2, 3, OB_SPACE_WORLD);
    t.Slot(3) = Handle(turned);
    std::vector<NativeRow> rows;
    for (const std::string& turn : k.turns)
      rows.push_back({turn, 0});
    rows.push_back({"ObObjectGetOrientationAt @3 va", 0});
    rows.push_back({"ObObjectGetOrientationUp @3 vb", 0});
    rows.push_back({"ObObjectGetPosition @3 out 2", 0});
    t.Run(rows);
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR((&t.Vec(kVa).x)[i], (&k.at.x)[i], 1e-6) << k.turns.back() << " at " << i;
      EXPECT_NEAR((&t.Vec(kVb).x)[i], (&k.up.x)[i], 1e-6) << k.turns.back() << " up " << i;
    }
    EXPECT_EQ(t.Vec(kOut).x, 1);
    EXPECT_EQ(t.Vec(kOut).z, 3);
    turned->Delete();
  }
  ObBase* bare = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
  t.Slot(3) = Handle(bare);
  t.Run({
      {"ObObjectRotateAroundX @3 0.5f", -3},  // not positioned
      {"ObObjectRotateAroundY 0 0.5f", -3},
      {"ObObjectRotateAroundZ 12345 0.5f", -3},
      {"ObObjectRotateAroundXY @3 0.5f 0.0f va", -3},
      {"ObObjectSetOrientation @3 va vb", -3},
      {"ObObjectGetScale @3 out", -3},
  });
  bare->Delete();
}

// SetOrientation builds the axes from at and up (at normalised, right =
// up x at, up = at x right) and keeps the place; RotateAroundXY pitches by
// a, yaws by b, then stands the object up again by the script's up vector,
// and never pitches further up an object that looks straight up.
TEST_F(ObjectNatives, OrientationFromAtAndUpAndThePitchYawTurn) {
  const float s = std::sin(0.5f), c = std::cos(0.5f);
  position->SetPositionXYZ(4, 5, 6, OB_SPACE_WORLD);
  struct Case {
    const char* row;  // on the fixture's object as the previous case left it
    MpVector3D va, vb;
    int result;
    MpVector3D at, up;
  } cases[] = {
      {"ObObjectSetOrientation @0 va vb", {3, 0, 4}, {0, 1, 0}, 0, {0.6f, 0, 0.8f}, {0, 1, 0}},
      {"ObObjectSetOrientation @0 va 0x7FFFFFF0", {0, 0, 1}, {}, -3, {0.6f, 0, 0.8f}, {0, 1, 0}},
      {"ObObjectSetOrientation @0 va vb", {0, 0, 1}, {0, 1, 0}, 0, {0, 0, 1}, {0, 1, 0}},
      {"ObObjectRotateAroundXY @0 0.0f 1.5707964f va", {0, 1, 0}, {}, 0, {-1, 0, 0}, {0, 1, 0}},
      {"ObObjectSetOrientation @0 va vb", {0, 0, 1}, {0, 1, 0}, 0, {0, 0, 1}, {0, 1, 0}},
      {"ObObjectRotateAroundXY @0 0.0f 0.0f va", {1, 0, 0}, {}, 0, {0, 0, 1}, {1, 0, 0}},  // the script's up
      {"ObObjectSetOrientation @0 va vb", {0, 1, 0}, {0, 0, -1}, 0, {0, 1, 0}, {0, 0, -1}},  // straight up
      {"ObObjectRotateAroundXY @0 0.5f 0.0f va", {0, 0, -1}, {}, 0, {0, 1, 0}, {0, 0, -1}},
      {"ObObjectRotateAroundXY @0 -0.5f 0.0f va", {0, 0, -1}, {}, 0, {0, c, s}, {0, s, -c}},
      {"ObObjectRotateAroundXY @0 -0.5f 0.0f 0x7FFFFFF0", {}, {}, -3, {0, c, s}, {0, s, -c}},
  };
  for (const Case& k : cases) {
    t.Vec(kVa) = k.va;
    t.Vec(kVb) = k.vb;
    t.Run({{k.row, k.result}, {"ObObjectGetOrientationAt @0 out", 0}, {"ObObjectGetOrientationUp @0 buf", 0}});
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR((&t.Vec(kOut).x)[i], (&k.at.x)[i], 1e-6) << k.row << " at " << i;
      EXPECT_NEAR((&t.Vec(kBuf).x)[i], (&k.up.x)[i], 1e-6) << k.row << " up " << i;
    }
  }
  MpVector3D place = position->GetPositionVector(OB_SPACE_WORLD);
  EXPECT_EQ(place.x, 4);
  EXPECT_EQ(place.y, 5);
  EXPECT_EQ(place.z, 6);
}

TEST_F(ObjectNatives, SplinePlacesComeBackAsTruncatedIntegers) {
  ASSERT_EQ(spline->AddFollower(position, 0), 0);
  t.Run({
      {"ObObjectSetPositionOnSpline @0 12.75f 1", 0},
      {"ObObjectGetPositionOnSpline @0 1", 12},
      {"ObObjectSetPositionOnSpline @0 0.5f 0", 0},
      {"ObObjectGetPositionOnSpline @0 0", 0},
      {"ObObjectGetPositionAt @2 1.0f out", 0},
      {"ObObjectGetPositionAt @0 0.25f out", -3},  // not a spline
      {"ObObjectSetPositionOnSpline @1 0.5f 0", OB_RESULT_NO_SPLINE},
      {"ObObjectMoveOnSpline @1 0.5f 0", OB_RESULT_NO_SPLINE},
  });
  EXPECT_FLOAT_EQ(t.Vec(kOut).x, 100);
}

TEST_F(ObjectNatives, AddChildTakesThreeFormsAndChecksEachClass) {
  ObPosition* other = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  t.Slot(3) = Handle(other);
  t.Run({
      {"ObObjectAddChild @0 @3 0.0f -1 -1", -3},  // bone -1 needs a spline parent
      {"ObObjectAddChild @1 @3 0.0f 0 0", -3},    // both bones need a drawn child
      {"ObObjectAddChild @0 @3 0.0f 0 -1", -3},   // a bone needs a drawn parent
      {"ObObjectAddChild @2 0 0.0f -1 -1", -3},
  });
  EXPECT_EQ(other->GetParent(), nullptr);
  t.Run({
      {"ObObjectAddChild @2 @3 0.5f -1 -1", 0},
      {"ObObjectGetParent @3", t.Slot(2)},
      {"ObObjectRemoveChild @0 @3", -3},  // a plain positioned parent
      {"ObObjectRemoveChild @1 0", -3},
  });
  EXPECT_EQ(other->GetParent(), spline);
  other->Delete();
}

// A bone alone hangs a positioned child on the drawn parent's bone (at the
// object itself while it has no bones); both bones also name the bone of a
// drawn child that lands there. Removing the child undoes both.
TEST_F(ObjectNatives, BoneFormsOfAddChildHangTheChildAndRemoveChildTakesItOff) {
  ObPosition* hung = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  ObDraw* worn = new ObDraw(0x40100002, nullptr, nullptr, nullptr, nullptr);
  drawn->SetPositionXYZ(5, 0, 0, OB_SPACE_WORLD);
  hung->SetPositionXYZ(0, 7, 0, OB_SPACE_WORLD);
  t.Slot(4) = Handle(hung);
  t.Slot(5) = Handle(worn);
  t.Run({
      {"ObObjectAddChild @1 @4 0.0f 2 -1", 0},
      {"ObObjectGetParent @4", t.Slot(1)},
      {"ObObjectGetPosition @4 out 2", 0},
      {"ObObjectAddChild @1 @5 0.0f 1 3", 0},
      {"ObObjectGetParent @5", t.Slot(1)},
  });
  EXPECT_EQ(hung->boneIndex, 2);
  EXPECT_TRUE(hung->IsRelative());
  EXPECT_EQ(t.Vec(kOut).x, 5);  // placed on the bone, its own place gone
  EXPECT_EQ(t.Vec(kOut).y, 0);
  EXPECT_EQ(worn->boneIndex, 1);
  EXPECT_EQ(worn->ownBone, 3);
  t.Run({
      {"ObObjectRemoveChild @1 @5", UT_QUEUE_REMOVED},
      {"ObObjectGetParent @5", 0},
      {"ObObjectRemoveChild @1 @4", UT_QUEUE_REMOVED},
      {"ObObjectGetParent @4", 0},
      {"ObObjectRemoveChild @4 @5", -3},  // not drawn
      {"ObObjectRemoveChild @1 12345", -3},
  });
  EXPECT_EQ(worn->ownBone, -1);
  EXPECT_EQ(worn->boneIndex, -1);
  EXPECT_EQ(hung->boneIndex, -1);
  hung->Delete();
  worn->Delete();
}

// Textures go into the object's own copy of its material slots, so other
// objects of the model keep theirs; a camera switches only with a viewport
// to render into.
TEST_F(ObjectNatives, TexturesOfADrawnObjectAndTheCameraSwitch) {
  R0MaterialHandle slots[2] = {};
  slots[0].texture = 11;
  slots[1].texture = 22;
  R0GrMaterialList shared = {2, slots, (uint8_t)R0MemoryGetHeapID()};
  auto* drawObject = (R0GrObject*)R0MemoryAllocZeroed(sizeof(R0GrObject));
  drawObject->currentAnimation = drawObject->secondAnimation = -1;
  drawObject->sharedList = &shared;
  drawn->drawObject = drawObject;
  ObCamera* camera = new ObCamera(0x40100006, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(camera->viewport, nullptr);
  t.Slot(3) = Handle(camera);
  t.Run({
      {"ObObjectGetTexture @1 1 0", 22},
      {"ObObjectSetTexture @1 1 0x100 77", 0},
      {"ObObjectGetTexture @1 1 0", 77},
      {"ObObjectGetTexture @1 0 0", 11},
      {"ObObjectGetTexture @1 2 0", 0},  // no such slot
      {"ObObjectSetTexture @1 2 0 77", 0},
      {"ObObjectSetTexture 0 1 0 5", -3},
      {"ObObjectGetTexture @3 1 0", -3},  // a camera draws nothing
      {"ObObjectSetCameraOnOff @3 5", 0},
  });
  EXPECT_EQ(slots[1].texture, 22u);  // the model's slot is unchanged
  EXPECT_EQ(camera->on, 1);
  t.Run({
      {"ObObjectSetCameraOnOff @3 0", 0},
      {"ObObjectSetCameraOnOff @0 1", -3},
      {"ObObjectSetCameraOnOff 0 1", -3},
  });
  EXPECT_EQ(camera->on, 0);
  R0GrViewportDestroy(camera->viewport);
  camera->viewport = nullptr;
  t.Run({{"ObObjectSetCameraOnOff @3 1", OB_RESULT_NO_RENDER_CAMERA}});
  EXPECT_EQ(camera->on, 0);
  camera->Delete();
}

// Each family checks its class; the drawn operations pass the engine's
// results through.
TEST_F(ObjectNatives, DrawnEmitterCameraAndAnimationRowsCheckTheirClass) {
  ObAnim* animated = new ObAnim(0x40100004, nullptr, nullptr, nullptr, nullptr);
  ObEmitter* emitter = new ObEmitter(0x40100005, nullptr, nullptr, nullptr, nullptr);  // with no definition
  t.Slot(3) = Handle(animated);
  t.Slot(4) = Handle(emitter);
  t.Run({
      {"ObObjectSetVisibility @1 5", 0},
      {"ObObjectSetFaceCamera @1 1", 0},
      {"ObObjectGetFaceCamera @1", 1},
      {"ObObjectSetVisibility @0 1", -3},
      {"ObObjectGetFaceCamera @0", -3},
      {"ObObjectFindBoneID @1 buf out", OB_RESULT_NO_DRAW_OBJECT},
      {"ObObjectFindBoneID @1 buf 0x7FFFFFF0", -3},
      {"ObObjectGetBoneWorldPosition @0 0 out", -3},
      {"ObObjectSetTexture @0 0 0 0", -3},
      {"ObObjectGetTexture @0 0 0", -3},
      {"ObObjectSetEmitterOnOff @4 1", 0},
      {"ObObjectEmitterIsOn @4", 0},  // nothing to emit stays off
      {"ObObjectSetEmitterOnOff @1 1", -3},
      {"ObObjectEmitterIsOn @0", -3},
      {"ObObjectSetCameraOnOff @1 1", -3},
      {"ObObjectGetClass @3", OB_ANIM},
      {"ObObjectSetVisibility @3 0", 0},  // an animated object is drawn
      {"ObObjectStartAnim @1 0 0.0f 1 1.0f", -3},
      {"ObObjectStopTUVAnim @0", -3},
      {"ObObjectGetAnimState 0", -3},
      {"ObObjectGetAnimID @1 out", -3},
      {"ObObjectGetAnimID @3 0x7FFFFFF0", -3},
      {"ObObjectFindAnimID @3 buf 0 -4", -3},
  });
  EXPECT_TRUE(drawn->GetVisibility());
  EXPECT_FALSE(animated->GetVisibility());
  animated->Delete();
  emitter->Delete();
}

// An animated object over a draw object holding "walk" (30 frames) and
// "jump" (20): starts pass their count's low 16 bits, -1 resumes, the
// getters fill their cells, and a channel with nothing playing leaves them.
TEST_F(ObjectNatives, AnimationRowsDriveTheAnimatedObject) {
  ObAnim* animated = new ObAnim(0x40100004, nullptr, nullptr, nullptr, nullptr);
  auto* drawObject = (R0GrObject*)R0MemoryAllocZeroed(sizeof(R0GrObject));
  drawObject->currentAnimation = drawObject->secondAnimation = -1;
  std::vector<R0Anim*> sources;
  for (auto [name, length] : {std::pair{"walk", 30}, std::pair{"jump", 20}}) {
    R0Anim* anim = R0AnimCreate(R0ANIM_PLAIN);
    R0AnimSetName(anim, name);
    anim->length = length;
    R0GrObjectAddAnimation(drawObject, anim);
    sources.push_back(anim);
  }
  animated->drawObject = drawObject;
  NativeTable a("jump: .string \"jump\"\nnone: .string \"none\"\n");
  a.Slot(3) = Handle(animated);
  a.Cell(kOut) = 77;
  a.Run({
      {"ObObjectGetAnimID @3 out", 0},  // nothing playing: the cell stays
      {"ObObjectGetAnimState @3", OB_ANIM_IDLE},
      {"ObObjectGetAnimLoopCount @3 out", OB_RESULT_NO_ANIM},
      {"ObObjectFindAnimID @3 jump 0 out+4", 0},
      {"ObObjectFindAnimID @3 none 0 out+8", -5},
      {"ObObjectStartAnim @3 1 0.5f 0x10003 2.0f", 0},  // count 3
      {"ObObjectGetAnimState @3", OB_ANIM_STARTED},
      {"ObObjectGetAnimLoopCount @3 buf", 0},
      {"ObObjectGetAnimTimeScale @3 buf+4", 0},
      {"ObObjectGetAnimOffset @3 buf+8", 0},
      {"ObObjectGetAnimKey @3 buf+12", 0},
      {"ObObjectSetAnimOffset @3 1.5f", -3},
      {"ObObjectSetAnimOffset @3 0.25f", 0},
      {"ObObjectSetAnimLoopCount @3 0x20001", 0},
      {"ObObjectSetAnimTimeScale @3 -1.0f", 0},
      {"ObObjectStopAnim @3", 0},
      {"ObObjectGetAnimState @3", OB_ANIM_STOPPED},
      {"ObObjectStartAnim @3 -1 0.0f 0 0.0f", 0},  // resumes: keeps the jump
      {"ObObjectGetAnimState @3", OB_ANIM_STARTED},
      {"ObObjectGetAnimLoopCount @3 buf+16", 0},
      {"ObObjectGetAnimTimeScale @3 buf+20", 0},
      {"ObObjectGetAnimOffset @3 buf+24", 0},
      {"ObObjectChangeAnim @3 0 0.0f 0.5f 2 1.0f", 0},
      {"ObObjectGetAnimID @3 out", 0},
      {"ObObjectStartAnim @3 7 0.0f 1 1.0f", -3},  // no such animation
      {"ObObjectGetTUVAnimState @3", OB_ANIM_IDLE},
      {"ObObjectStartTUVAnim @3 -1 0.0f 0 0.0f", OB_RESULT_NO_ANIM},  // nothing stopped to resume
      {"ObObjectStopTUVAnim @3", 0},
  });
  EXPECT_EQ(a.Cell(kOut + 4), 1);
  EXPECT_EQ(a.Cell(kOut + 8), 0);  // not found: the cell stays
  EXPECT_EQ(a.Cell(kBuf), 3);
  EXPECT_EQ(a.Cell(kBuf + 4), FloatBits(2.0f));
  EXPECT_EQ(a.Cell(kBuf + 8), FloatBits(0.5f));
  EXPECT_EQ(a.Cell(kBuf + 12), (cell)R0AnimGetKey(sources[1]));
  EXPECT_EQ(a.Cell(kBuf + 16), 1);
  EXPECT_EQ(a.Cell(kBuf + 20), FloatBits(-1.0f));
  EXPECT_EQ(a.Cell(kBuf + 24), FloatBits(0.25f));
  EXPECT_EQ(a.Cell(kOut), 0);  // after the change to walk
  a.Run({
      {"ObObjectFindAnimID @3 " + std::to_string((cell)R0AnimGetKey(sources[1])) + " 1 out", 0},
      {"ObObjectFindAnimID @3 12345 1 buf", -5},
  });
  EXPECT_EQ(a.Cell(kOut), 1);
  animated->Delete();
  for (R0Anim* anim : sources)
    R0AnimFree(anim);
}

}  // namespace
