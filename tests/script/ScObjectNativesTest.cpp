// World-object natives through assembled programs: class checks by the
// object's type, the identity getters' values for no object, placement
// through script vectors, spline places read as integers and the three
// forms of attaching a child.
#include "ScNativeTable.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "R0Memory.h"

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
  static cell Handle(ObBase* o) { return ScHandleOf(o, R0MemoryGetHeapID()); }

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
