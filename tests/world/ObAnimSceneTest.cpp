// Animated objects over real draw objects on the device: controllers of a
// flip-book stepped to its ends, a flip-book object showing each frame's
// colour as it plays, and children and bone modules on the bones of an
// animated character from the project's character writer.
#include "ClCollisionPair.h"
#include "ClCollisionShape.h"
#include "ObAnim.h"
#include "ObSceneFixture.h"
#include "R0Anim.h"
#include "R0AnimTrack.h"
#include "R0Hash.h"
#include "R0GrCharacter.h"
#include "R0TUVAnim.h"
#include "R0TextureEdit.h"
#include "../render/PR_TestCharacter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct ControllerSpec {
  float rate;  // time units a frame
  uint32_t start, end;
  const char* name;
};

ObBytes FlatSet(const std::vector<ControllerSpec>& specs) {
  R0AnimSet* set = R0AnimSetCreate(uint32_t(specs.size()));
  for (size_t i = 0; i < specs.size(); ++i) {
    set->anims[i]->rate = specs[i].rate;
    R0AnimSetRange(set->anims[i], specs[i].start, specs[i].end);
    R0AnimSetName(set->anims[i], specs[i].name);
  }
  ObBytes flat(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, flat.data(), uint32_t(flat.size()));
  R0AnimSetFree(set);
  return flat;
}

const float kColours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
const uint32_t kPixels[3] = {0xFF0000, 0x00FF00, 0x0000FF};

class ObAnimSceneTest : public ObSceneTest {
protected:
  // The frames' textures are made once for the suite: making them again
  // under names just released, and drawing them, crashed Wine's device at
  // times.
  static void TearDownTestSuite() {
    for (R0TextureHandle t : textures) R0TextureRelease(t);
    textures.clear();
  }

  // A flip-book of ten frames over three 8 x 8 textures, red, green and
  // blue in turn, with three controllers: frames 0 to 9 one a frame
  // ("all", length 10), 0 to 2 two positions a frame ("slow", length 6), and
  // one too fast for a single position ("none", length 0).
  ObBytes FlipBook() {
    R0String name;
    for (int i = int(textures.size()); i < 3; ++i) {
      const std::string text = "animflip" + std::to_string(i);
      textures.push_back(R0TextureCreate(R0StringViewCString(&name, text.c_str()), 8, 8, 0, 0));
      EXPECT_NE(textures.back(), 0u);
      EXPECT_EQ(R0TextureFillRect(textures.back(), 0, 8, 0, 8, kColours[i]), 0);
    }
    R0TUVAnim* list = R0TUVAnimCreate(10);
    for (uint32_t i = 0; i < 10; ++i) list->entries[i].key = R0TextureGetKey(textures[i % 3]);
    DwFlipBook book;
    book.frames.resize(R0TUVAnimSerialize(list, nullptr, 0));
    R0TUVAnimSerialize(list, book.frames.data(), uint32_t(book.frames.size()));
    R0TUVAnimFree(list);
    book.animationSet = FlatSet({{1, 0, 9, "all"}, {0.5f, 0, 2, "slow"}, {100, 0, 2, "none"}});
    return DwWriteFlipBook(book);
  }

  // An animated object over the blob, visible and unculled in channel 0,
  // playing animation `index` from the creation parameters.
  static ObCreation AnimCreation(const MpVector3D& position, int32_t index, uint16_t loops, float scale) {
    return ObCreation()
        .U16(0, 0x1 | 0x10)
        .Vector(40, position)
        .U32(76, 1)
        .U32(80, 1)
        .U32(84, uint32_t(index))
        .U16(92, loops)
        .F32(96, scale)
        .U32(100, 0xFFFFFFFF)
        .F32(112, 1);
  }
  static ObAnim* Animated(ObBytes& blob, const ObCreation& creation) {
    ObRecord record(blob.data());
    return new ObAnim(0x40100003, &record.head, creation.bytes, record.parts, nullptr);
  }
  static ObAnim* Animated(ObBytes& blob, const MpVector3D& position, int32_t index, uint16_t loops, float scale) {
    return Animated(blob, AnimCreation(position, index, loops, scale));
  }

  // The character of one arm bone from the project's writer: "rest" holds
  // it still, "reach" swings it out along x.
  static ObBytes ArmBlob() {
    DwCharacter character;
    character.name = "arm.chr";
    character.archive = ArmCharacterArchive(0x6001);
    character.animationSet = FlatSet({{0.01f, 0, 0, "rest"}, {2, 0, 0, "reach"}});
    character.blocks.materials = {{"ARM", 0x6001, {255, 255, 255, 255}, 1}};
    return DwWriteCharacter(character);
  }

  static inline std::vector<R0TextureHandle> textures;
};

TEST_F(ObAnimSceneTest, ControllersOfAFlipBookStepToTheirEnds) {
  ObBytes blob = FlipBook();
  R0GrObject* book = R0GrObjectCreateFromResource(blob.data(), nullptr);
  ASSERT_NE(book, nullptr);
  struct Case {
    int n;
    int32_t position, step, result;
    uint32_t frame;
  } cases[] = {
      {0, 8, 5, 10, 9},    // past the end: the last frame
      {0, 8, -20, 0, 0},   // past the start
      {0, 3, 4, 7, 7},
      {2, 0, 3, 0, 0},     // no positions at all
  };
  for (const Case& c : cases) {
    R0Anim* controller = R0GrObjectGetAnim(book, c.n);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->kind, R0ANIM_FRAME);
    book->currentFrame = 77;
    EXPECT_EQ(R0AnimUpdate(controller, c.position, c.step, 0), c.result) << c.position << " + " << c.step;
    EXPECT_EQ(book->currentFrame, c.frame) << c.position << " + " << c.step;
    EXPECT_EQ(book->currentAnimation, c.n);
  }
  EXPECT_EQ(R0GrObjectGetAnimLength(book, 1), 6);
  EXPECT_EQ(R0GrObjectGetAnimLength(book, 2), 0);
  R0GrObjectDestroy(book);
}

// The slow animation at one position a frame (10 ms at 0.1): red, green
// twice, blue three times, then it ends. The camera accepts the object each
// frame as its draw would, and what the object would show is read from the
// sprite frame it holds: drawing sprites and reading the back buffer ends
// the emulated renderer in many runs.
TEST_F(ObAnimSceneTest, AFlipBookObjectShowsEachFramesColourAsItPlays) {
  ObBytes blob = FlipBook();
  ObCamera* camera = Camera({0, 0, 0});
  ObAnim* book = Animated(blob, {100, 100, 0}, 1, 0, 0.1f);
  R0GrObject* drawObject = book->GetDrawObject();
  ASSERT_NE(drawObject, nullptr);
  ASSERT_EQ(book->GetAnimState(), OB_ANIM_STARTED);
  EvEventManager::UpdateClock(0);
  std::vector<uint32_t> seen;
  for (int frame = 0; frame < 7; ++frame) {
    NextFrame();
    ASSERT_EQ(book->Update(0), 0);
    MpMatrix43 w;
    ASSERT_EQ(book->GetWorldMatrix(&w), 0);
    EXPECT_TRUE(book->TestChannel(camera, &w)) << frame;
    uint32_t count = 0;
    const R0GrSpriteFrame* frames = R0GrObjectGetFrameRecords(drawObject, &count);
    ASSERT_EQ(count, 10u);
    const R0TextureHandle shown = frames[std::min(drawObject->currentFrame, count - 1)].texture;
    const auto at = std::find(textures.begin(), textures.end(), shown);
    seen.push_back(at == textures.end() ? 0xBADBAD : kPixels[at - textures.begin()]);
  }
  const std::vector<uint32_t> expected = {kPixels[0], kPixels[1], kPixels[1], kPixels[2],
                                          kPixels[2], kPixels[2], kPixels[2]};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(book->GetAnimState(), OB_ANIM_ENDED);
}

// A module that lifts its bone by 5 in world space.
class Lift : public ObBoneModule {
public:
  int Adjust(ObDraw*, int, MpMatrix43* matrix) override {
    matrix->translation.y += 5;
    ++calls;
    return 1;
  }
  int calls = 0;
};

TEST_F(ObAnimSceneTest, ChildrenFollowTheBonesOfAnAnimatedCharacter) {
  DwCharacter character;
  character.name = "arm.chr";
  character.archive = ArmCharacterArchive(0x6001);
  character.animationSet = FlatSet({{0.01f, 0, 0, "rest"}, {2, 0, 0, "reach"}});
  character.blocks.materials = {{"ARM", 0x6001, {255, 255, 255, 255}, 1}};
  ObBytes blob = DwWriteCharacter(character);
  ObAnim* arm = Animated(blob, {0, 0, 50}, -1, 0, 1);
  ASSERT_NE(arm->GetDrawObject(), nullptr);
  int32_t bone = -1;
  ASSERT_EQ(arm->FindBoneID("arm", &bone), 0);
  EXPECT_EQ(arm->FindBoneID("leg", &bone), -6);
  ObPosition* rider = Make();
  ASSERT_EQ(arm->AttachChildToBone(rider, uint32_t(bone)), 0);

  // A shape with a sphere part on the arm bone, placed by the bone.
  ClCollisionShape* shape = ClCollisionShapeCreate();
  shape->drawObject = arm->GetDrawObject();
  EXPECT_EQ(ClCollisionShapeAddBonePart(shape, shape->drawObject, 0, bone), 0);
  EXPECT_EQ(ClCollisionShapeAddBonePart(shape, shape->drawObject, CL_SHAPE_SPHERE, -1), 0);
  EXPECT_EQ(shape->parts, nullptr) << "no kind, or no bone: nothing";
  ASSERT_EQ(ClCollisionShapeAddBonePart(shape, shape->drawObject, CL_SHAPE_SPHERE, bone), 0);
  const ClCollisionPart* part = ClCollisionShapeFindPart(shape, bone);
  ASSERT_NE(part, nullptr);
  EXPECT_GT(part->radius, 0);
  EXPECT_EQ(part->secondRadius, part->radius);

  MpVector3D where[2];
  for (int pose = 0; pose < 2; ++pose) {
    ASSERT_EQ(arm->StartFrameAnim(1, float(pose), 0, 1), 0);
    MpMatrix43 b;
    ASSERT_EQ(arm->GetBoneWorldMatrix(bone, &b), 0);
    MpVector3D p;
    ASSERT_EQ(arm->GetBoneWorldPosition(bone, &p), 0);
    ExpectNear(p, b.translation, 1e-4f);
    where[pose] = WorldPosition(rider);
    ExpectNear(where[pose], b.translation, 1e-4f);

    // A ray through the part's centre where the bone holds it hits; one
    // beside it misses.
    MpMatrix43 w;
    ASSERT_EQ(arm->GetWorldMatrix(&w), 0);
    MpVector3D centre;
    MpMatrix43TransformPoint(&b, &part->centre, &centre);
    MpVector3D from = {centre.x, centre.y, centre.z - 100}, to = {centre.x, centre.y, centre.z + 100};
    ClContactSet set = {};
    EXPECT_EQ(ClCollisionShapeTestRay(shape, &w, nullptr, &from, &to, &set, CL_CONTACT_PARTS),
              ClCollisionPartCode(-1, bone)) << pose;
    from.y += part->radius * 1.5f, to.y += part->radius * 1.5f;
    EXPECT_EQ(ClCollisionShapeTestRay(shape, &w, nullptr, &from, &to, &set, CL_CONTACT_PARTS), 0u) << pose;
  }
  ClCollisionShapeFree(shape);
  EXPECT_GT(std::fabs(where[1].x - where[0].x), 1) << "the arm moved, and the rider with it";

  // A module lifts the bone as the draw object poses it.
  Lift lift;
  EXPECT_EQ(arm->SetBoneCallback(5, &lift), -6);
  ASSERT_EQ(arm->SetBoneCallback(bone, &lift), 0);
  ASSERT_EQ(arm->StartFrameAnim(1, 1, 0, 1), 0);
  EXPECT_GT(lift.calls, 0);
  MpVector3D lifted;
  ASSERT_EQ(arm->GetBoneWorldPosition(bone, &lifted), 0);
  EXPECT_NEAR(lifted.y, where[1].y + 5, 1e-3f);
  ASSERT_EQ(arm->SetBoneCallback(bone, nullptr), 0);

  // A drawn child on its own bone, with an offset that removing it frees.
  ObAnim* other = Animated(blob, {0, 0, 0}, -1, 0, 1);
  const MpMatrix43 offset = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 2, 0}};
  ASSERT_EQ(arm->AttachToBoneWithMatrix(other, bone, bone, &offset), 0);
  ASSERT_NE(other->boneOffset, nullptr);
  EXPECT_EQ(other->ownBone, bone);
  arm->boneOffset = new MpMatrix43(offset);
  EXPECT_GE(arm->RemoveChild(other), 0);
  EXPECT_EQ(other->boneOffset, nullptr);
  EXPECT_EQ(other->ownBone, -1);
  EXPECT_NE(arm->boneOffset, nullptr) << "the parent's own offset stays";
}

// A module that notes the world matrix it is handed and lifts the bone by 5
// in world space.
class NotingLift : public ObBoneModule {
public:
  int Adjust(ObDraw*, int, MpMatrix43* matrix) override {
    seen = *matrix;
    matrix->translation.y += 5;
    ++calls;
    return 1;
  }
  MpMatrix43 seen = {};
  int calls = 0;
};

float RowLength(const MpVector3D& v) { return MpVector3DLength(&v); }

// Scale 2, 3, 4 on an arm turned a quarter about y: the bone's position and
// matrix carry the scale in the model's own axes, a child on the bone sits
// where the bone is, and a bone module sees the bone's world matrix and
// what it does there is what the bone does in the world.
TEST_F(ObAnimSceneTest, AScaledCharactersBonesCarryItsScaleAndModulesWorkInWorldSpace) {
  ObBytes blob = ArmBlob();
  const MpVector3D scale = {2, 3, 4};
  ObAnim* arm = Animated(blob, AnimCreation({5, 1, 50}, -1, 0, 1).Vector(52, scale));
  ASSERT_NE(arm->GetDrawObject(), nullptr);
  ASSERT_EQ(arm->RotateAroundY(1.5707964f), 0);
  int32_t bone = -1;
  ASSERT_EQ(arm->FindBoneID("arm", &bone), 0);
  ASSERT_EQ(arm->StartFrameAnim(1, 1, 0, 1), 0);
  ObPosition* rider = Make();
  ASSERT_EQ(arm->AttachChildToBone(rider, uint32_t(bone)), 0);

  MpMatrix43 model;  // the bone as posed, in the model's space
  ASSERT_EQ(R0GrObjectGetBoneMatrix(arm->GetDrawObject(), bone, &model), 0);
  ASSERT_GT(std::fabs(model.translation.x), 1) << "the arm reaches out";
  const MpVector3D scaled = {model.translation.x * 2, model.translation.y * 3, model.translation.z * 4};
  MpVector3D local;
  ASSERT_EQ(arm->GetBoneLocalPosition(bone, &local), 0);
  ExpectNear(local, scaled, 1e-4f);
  MpMatrix43 w;
  ASSERT_EQ(arm->GetWorldMatrix(&w), 0);
  MpVector3D expected;
  MpMatrix43TransformPoint(&w, &scaled, &expected);
  EXPECT_NEAR(std::fabs(expected.z - 50), std::fabs(scaled.x), 1e-3f) << "the model's x turned onto the world's z";
  MpVector3D world;
  ASSERT_EQ(arm->GetBoneWorldPosition(bone, &world), 0);
  ExpectNear(world, expected, 1e-3f);
  MpMatrix43 b;
  ASSERT_EQ(arm->GetBoneWorldMatrix(bone, &b), 0);
  ExpectNear(b.translation, expected, 1e-3f);
  EXPECT_NEAR(RowLength(b.right), 2 * RowLength(model.right), 1e-3f);
  EXPECT_NEAR(RowLength(b.up), 3 * RowLength(model.up), 1e-3f);
  EXPECT_NEAR(RowLength(b.at), 4 * RowLength(model.at), 1e-3f);
  ExpectNear(WorldPosition(rider), expected, 1e-3f);

  NotingLift lift;
  ASSERT_EQ(arm->SetBoneCallback(bone, &lift), 0);
  ASSERT_EQ(arm->StartFrameAnim(1, 1, 0, 1), 0);
  ASSERT_GT(lift.calls, 0);
  ExpectNear(lift.seen, b, 1e-3f);
  MpVector3D lifted;
  ASSERT_EQ(arm->GetBoneWorldPosition(bone, &lifted), 0);
  ExpectNear(lifted, {expected.x, expected.y + 5, expected.z}, 1e-3f);
  ExpectNear(WorldPosition(rider), lifted, 1e-3f);
  ASSERT_EQ(arm->SetBoneCallback(bone, nullptr), 0);
}

// A drawn child's own bone is made to sit on its parent's bone, or an offset
// away in the parent bone's space; while the child animates, its update puts
// it back on the bone in a frame its animation was applied and in the frame
// after, and leaves it alone once neither was.
TEST_F(ObAnimSceneTest, ADrawnChildsOwnBoneLandsOnItsParentsBoneAndIsKeptThereWhileItAnimates) {
  ObBytes blob = ArmBlob();
  ObAnim* arm = Animated(blob, {0, 0, 50}, -1, 0, 1);
  ObAnim* hand = Animated(blob, {7, 7, 7}, -1, 0, 1);
  int32_t bone = -1;
  ASSERT_EQ(arm->FindBoneID("arm", &bone), 0);
  ASSERT_EQ(arm->StartFrameAnim(1, 1, 0, 1), 0);
  ASSERT_EQ(hand->StartFrameAnim(1, 0.5f, 0, 1), 0);
  auto boneAt = [bone](ObDraw* object) {
    MpVector3D p = {99, 99, 99};
    EXPECT_EQ(object->GetBoneWorldPosition(bone, &p), 0);
    return p;
  };
  ASSERT_EQ(arm->AttachDrawToBone(hand, bone, bone), 0);
  EXPECT_EQ(hand->boneOffset, nullptr);
  ExpectNear(boneAt(hand), boneAt(arm), 1e-3f);
  MpMatrix43 hold;  // the stored matrix undoes the hand's own bone
  ASSERT_EQ(R0GrObjectGetBoneMatrix(hand->GetDrawObject(), bone, &hold), 0);
  MpMatrix43 product, identity;
  MpMatrix43Multiply(&hand->stored, &hold, &product);
  MpMatrix43Identity(&identity);
  ExpectNear(product, identity, 1e-4f);

  // An offset of 2 up: the hand's bone sits 2 below the arm's bone, in that bone's space.
  ASSERT_GE(arm->RemoveChild(hand), 0);
  const MpMatrix43 offset = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 2, 0}};
  ASSERT_EQ(arm->AttachToBoneWithMatrix(hand, bone, bone, &offset), 0);
  MpMatrix43 armBone;
  ASSERT_EQ(arm->GetBoneWorldMatrix(bone, &armBone), 0);
  const MpVector3D down = {0, -2, 0};
  MpVector3D below;
  MpMatrix43TransformPoint(&armBone, &down, &below);
  ExpectNear(boneAt(hand), below, 1e-3f);
  ASSERT_GE(arm->RemoveChild(hand), 0);
  ASSERT_EQ(arm->AttachDrawToBone(hand, bone, bone), 0);

  // The hand plays "reach" for ever; each frame starts with it knocked off.
  ASSERT_EQ(hand->StartAnim(1, 0, OB_ANIM_LOOP_FOREVER, 0.2f), 0);
  struct Frame {
    bool acceptedLastFrame;  // by a camera: the animation applies now
    bool advanced;           // flag 0x100000 afterwards
    bool onTheBone;
  } frames[] = {
      {true, true, true},
      {false, false, true},  // applied the frame before
      {false, false, false},
      {true, true, true},
  };
  EvEventManager::UpdateClock(0);
  MpVector3D reached[2] = {};
  int n = 0;
  for (const Frame& f : frames) {
    ASSERT_EQ(hand->SetPositionXYZ(3, 3, 3, OB_SPACE_PARENT), 0);
    hand->visibleChannels = f.acceptedLastFrame ? 1 : 0;
    NextFrame();
    ASSERT_EQ(hand->Update(0), 0) << n;
    EXPECT_EQ((hand->GetFlags() & OB_FLAG_ANIM_ADVANCED) != 0, f.advanced) << n;
    const MpVector3D at = boneAt(hand), target = boneAt(arm);
    const float apart = std::fabs(at.x - target.x) + std::fabs(at.y - target.y) + std::fabs(at.z - target.z);
    if (f.onTheBone) EXPECT_LT(apart, 1e-3f) << n;
    else EXPECT_GT(apart, 1) << n;
    if (f.advanced) reached[n == 0 ? 0 : 1] = hand->stored.translation;
    ++n;
  }
  EXPECT_GT(std::fabs(reached[1].x - reached[0].x), 0.1f) << "the hand's own bone moved between the frames";
}

// Parts of each kind on the arm bone of a shape tested against a small
// sphere, with the object turned a quarter about y: a sphere part and an
// oriented box follow the bone and the object's turn; an axis-aligned box
// moves by the bone's and the object's translations only. The probe finds
// each part where its rule puts it, in either order of the pair, and misses
// it where the part would be without its bone.
TEST_F(ObAnimSceneTest, BonePartsOfEachKindArePlacedByTheirBoneInShapeTests) {
  ObBytes blob = ArmBlob();
  ObAnim* arm = Animated(blob, {0, 0, 0}, -1, 0, 1);
  int32_t bone = -1;
  ASSERT_EQ(arm->FindBoneID("arm", &bone), 0);
  R0GrObject* drawObject = arm->GetDrawObject();
  MpMatrix43 turned;
  MpMatrix43RotationY(1.5707964f, &turned);
  turned.translation = {100, 0, 40};

  ClCollisionShape* probe = ClCollisionShapeCreate();
  const MpVector3D origin = {0, 0, 0};
  ClCollisionShapeSetSphere(probe, &origin, 1, -1);
  const uint8_t kinds[] = {CL_SHAPE_SPHERE, CL_SHAPE_BOX, CL_SHAPE_ORIENTED_BOX};
  for (uint8_t kind : kinds) {
    ClCollisionShape* shape = ClCollisionShapeCreate();
    shape->drawObject = drawObject;
    ClCollisionShapeSetSphere(shape, &origin, 1000, -1);  // the whole shape takes in everything
    ASSERT_EQ(ClCollisionShapeAddBonePart(shape, drawObject, kind, bone), 0);
    const ClCollisionPart* part = ClCollisionShapeFindPart(shape, bone);
    ASSERT_NE(part, nullptr);
    const MpVector3D centre =
        kind == CL_SHAPE_SPHERE ? part->centre
                                : MpVector3D{(part->minimum.x + part->maximum.x) / 2, (part->minimum.y + part->maximum.y) / 2,
                                             (part->minimum.z + part->maximum.z) / 2};
    int misses = 0;
    for (float pose : {0.0f, 1.0f}) {
      ASSERT_EQ(arm->StartFrameAnim(1, pose, 0, 1), 0);
      MpMatrix43 b;
      ASSERT_EQ(R0GrObjectGetBoneMatrix(drawObject, bone, &b), 0);
      MpVector3D inModel, where, unboned;
      if (kind == CL_SHAPE_BOX) {
        where = {centre.x + b.translation.x + turned.translation.x, centre.y + b.translation.y + turned.translation.y,
                 centre.z + b.translation.z + turned.translation.z};
        unboned = {centre.x + turned.translation.x, centre.y + turned.translation.y, centre.z + turned.translation.z};
      } else {
        MpMatrix43TransformPoint(&b, &centre, &inModel);
        MpMatrix43TransformPoint(&turned, &inModel, &where);
        MpMatrix43TransformPoint(&turned, &centre, &unboned);
      }
      const std::string what = "kind " + std::to_string(kind) + " pose " + std::to_string(int(pose));
      MpMatrix43 at;
      MpMatrix43Identity(&at);
      at.translation = where;
      ClContactSet set = {};
      set.flags = CL_CONTACT_PARTS;
      EXPECT_EQ(ClCollisionShapeTestShape(probe, &at, nullptr, shape, &turned, nullptr, &set),
                ClCollisionPartCode(-1, bone)) << what;
      EXPECT_EQ(ClCollisionShapeTestShape(shape, &turned, nullptr, probe, &at, nullptr, &set),
                ClCollisionPartCode(bone, -1)) << what;
      // Without its bone the part would lie this far off: out of the probe's
      // reach once that is more than the part's own size.
      const MpVector3D half = {(part->maximum.x - part->minimum.x) / 2, (part->maximum.y - part->minimum.y) / 2,
                               (part->maximum.z - part->minimum.z) / 2};
      const float size = kind == CL_SHAPE_SPHERE ? part->radius : MpVector3DLength(&half);
      const MpVector3D gap = {where.x - unboned.x, where.y - unboned.y, where.z - unboned.z};
      if (MpVector3DLength(&gap) > size + 2) {
        ++misses;
        at.translation = unboned;
        EXPECT_EQ(ClCollisionShapeTestShape(probe, &at, nullptr, shape, &turned, nullptr, &set), 0u) << what;
      }
    }
    EXPECT_GT(misses, 0) << "kind " << int(kind) << ": the bone carries the part clear of where it would be";
    ClCollisionShapeFree(shape);
  }
  ClCollisionShapeFree(probe);
}

// The texture-UV channel starts from bytes 100 to 112 of the creation
// parameters as the animation channel does from 84 to 96; the animation
// channel here plays "slow" (length 6) from its middle, twice more, at half speed.
TEST_F(ObAnimSceneTest, BothChannelsStartFromTheCreationParameters) {
  ObBytes blob = FlipBook();
  struct Case {
    int32_t index;
    float offset;
    uint16_t loops;
    float scale;
    uint8_t state;
    uint32_t length, position;
  } cases[] = {
      {0, 0.3f, 3, -2, OB_ANIM_STARTED, 10, 3},
      {2, 0.5f, 0, 1, OB_ANIM_STARTED, 100000, 50000},  // no positions: played as 100000
      {0, 1.5f, 0, 1, OB_ANIM_STARTED, 10, 0},          // an offset outside 0 to 1 starts at 0
      {7, 0.3f, 3, -2, OB_ANIM_IDLE, 0, 0},             // no such animation: reset
      {-1, 0.3f, 3, -2, OB_ANIM_IDLE, 0, 0},
  };
  for (const Case& c : cases) {
    ObCreation creation = AnimCreation({100, 100, 0}, 1, 2, 0.5f)
                              .F32(88, 0.5f)
                              .U32(100, uint32_t(c.index))
                              .F32(104, c.offset)
                              .U16(108, c.loops)
                              .F32(112, c.scale);
    ObAnim* object = Animated(blob, creation);
    const ObAnimChannel& tuv = object->channels[OB_TUV_CHANNEL];
    const bool started = c.state != OB_ANIM_IDLE;
    EXPECT_EQ(object->GetTUVAnimState(), c.state) << c.index;
    EXPECT_EQ(tuv.length, c.length) << c.index;
    EXPECT_EQ(tuv.position, c.position) << c.index;
    EXPECT_EQ(tuv.loops, started ? c.loops : 0) << c.index;
    EXPECT_EQ(tuv.scale, started ? c.scale : 1.0f) << c.index;
    EXPECT_EQ(tuv.index, started ? c.index : 0) << c.index;
    ASSERT_EQ(tuv.trackPositions != nullptr, started) << c.index;
    if (started) {
      EXPECT_EQ(tuv.trackPositions[0], c.position) << "the one track of a flip-book's controller, not looping";
      EXPECT_EQ(tuv.controller, R0GrObjectGetAnim(object->GetDrawObject(), c.index));
    }
    const ObAnimChannel& anim = object->channels[OB_ANIM_CHANNEL];
    EXPECT_EQ(object->GetAnimState(), OB_ANIM_STARTED) << c.index;
    EXPECT_EQ(anim.index, 1);
    EXPECT_EQ(anim.length, 6u);
    EXPECT_EQ(anim.position, 3u);
    EXPECT_EQ(anim.loops, 2);
    EXPECT_EQ(anim.scale, 0.5f);
    EXPECT_EQ(anim.trackPositions, nullptr);
    object->Delete();
  }
}

// A square of two materials, keyed by their names as the tracks find them:
// SIGNA and SIGNB, one triangle of each.
ObBytes TwoMaterialSign() {
  const uint32_t a = R0HashCRC32("SIGNA", 5), b = R0HashCRC32("SIGNB", 5);
  const std::string text = "model sign\nmaterial " + std::to_string(a) + "\nmaterial " + std::to_string(b) +
                           "\nsegment body\nvertex -1 -1 0\nvertex 1 -1 0\nvertex 1 1 0\nvertex -1 1 0\n"
                           "face 0 1 2 0\nface 0 2 3 1\nbuffers\n";
  PwModel model;
  std::string error;
  EXPECT_TRUE(PwParseDescription(text, &model, &error)) << error;
  DwModel drawModel;
  drawModel.pro = PwWriteModel(model);
  drawModel.blocks.materials = {{"SIGNA", a, {255, 255, 255, 255}, 1}, {"SIGNB", b, {255, 255, 255, 255}, 1}};
  return DwWriteModel(drawModel);
}

// Two texture tracks over a model's two slots: on SIGNA ten frames, red from
// 0, green from 3, blue from 6; on SIGNB a track of no length, blue then red.
// A single track steps to its own ends on the model and leaves the other
// slot and the object's animation alone; bit 15 moves the whole controller.
// Played on the object's texture-UV channel the tracks reach the slots only
// in a frame in which the object was accepted by a camera.
TEST_F(ObAnimSceneTest, SingleTracksOfATrackSetStepToTheirEndsOnAModelsSlots) {
  FlipBook();  // the three textures
  ObBytes blob = TwoMaterialSign();
  ObAnim* sign = Animated(blob, {0, 0, 50}, -1, 0, 1);
  R0GrObject* drawObject = sign->GetDrawObject();
  ASSERT_NE(drawObject, nullptr);
  uint16_t white = 99, pale = 99;
  ASSERT_EQ(sign->FindMaterialID("SIGNA", &white), 0);
  ASSERT_EQ(sign->FindMaterialID("SIGNB", &pale), 0);
  ASSERT_NE(white, pale);

  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  ASSERT_EQ(R0AnimTrackSetSetCount(set, 2), 0);
  auto* ten = static_cast<R0AnimTextureTrack*>(R0AnimTrackCreate(R0TRACK_TEXTURE));
  auto* none = static_cast<R0AnimTextureTrack*>(R0AnimTrackCreate(R0TRACK_TEXTURE));
  ASSERT_EQ(R0AnimSetTextureFrameCount(ten, 3), 0);
  for (int i = 0; i < 3; ++i) R0AnimSetTextureFrame(ten, i, textures[size_t(i)], uint32_t(3 * i));
  R0AnimSetTextureLength(ten, 10);
  R0AnimSetTextureRate(ten, 1000);  // a frame a time unit
  ASSERT_EQ(R0AnimSetTextureFrameCount(none, 2), 0);
  R0AnimSetTextureFrame(none, 0, textures[2], 0);
  R0AnimSetTextureFrame(none, 1, textures[0], 1);
  R0AnimSetTextureLength(none, 0);
  R0AnimSetTextureRate(none, 1000);
  ASSERT_EQ(R0AnimTrackSetSetTrack(set, 0, R0TRACK_TEXTURE, ten, "SIGNA"), 0);
  ASSERT_EQ(R0AnimTrackSetSetTrack(set, 1, R0TRACK_TEXTURE, none, "SIGNB"), 0);
  R0Anim* source = R0AnimCreate(R0ANIM_PLAIN);
  R0AnimSetName(source, "glow");
  R0AnimSetTrackSet(source, set);
  const int n = R0GrObjectAddAnimation(drawObject, source);
  ASSERT_GE(n, 0);
  R0Anim* controller = R0GrObjectGetAnim(drawObject, n);
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->kind, R0ANIM_TRACK_SET);
  ASSERT_EQ(controller->owner, drawObject);

  const R0TextureHandle red = textures[0], green = textures[1], blue = textures[2];
  auto clearSlots = [&] {
    R0GrObjectSetOwnTexture(drawObject, 0, white);
    R0GrObjectSetOwnTexture(drawObject, 0, pale);
  };
  struct Case {
    int32_t track, position, step, result;
    R0TextureHandle white, pale;  // 0: untouched
    bool namesTheAnimation;
  } cases[] = {
      {0, 8, 5, 10, blue, 0, false},      // past the end: the last frame
      {0, 8, -20, 0, red, 0, false},      // past the start
      {0, 3, 1, 4, green, 0, false},
      {1, 0, 3, 0, 0, blue, false},       // no length: frame 0
      {0x8000, 8, 5, 10, blue, red, true},  // the whole controller, at frame 9
  };
  for (const Case& c : cases) {
    clearSlots();
    drawObject->currentAnimation = -1;
    EXPECT_EQ(R0AnimAdvanceTrack(controller, c.track, c.position, c.step), c.result) << c.track << " " << c.position << " + " << c.step;
    EXPECT_EQ(R0GrObjectGetTexture(drawObject, white), c.white) << c.track << " " << c.position << " + " << c.step;
    EXPECT_EQ(R0GrObjectGetTexture(drawObject, pale), c.pale) << c.track << " " << c.position << " + " << c.step;
    EXPECT_EQ(drawObject->currentAnimation, c.namesTheAnimation ? n : -1) << c.track;
  }

  // On the texture-UV channel, 4 positions a frame.
  ASSERT_EQ(sign->StartTUVAnim(n, 0, 0, 0.4f), 0);
  EXPECT_EQ(sign->channels[OB_TUV_CHANNEL].length, 10u);
  EvEventManager::UpdateClock(0);
  clearSlots();
  sign->visibleChannels = 1;
  NextFrame();
  ASSERT_EQ(sign->Update(0), 0);
  EXPECT_EQ(sign->channels[OB_TUV_CHANNEL].position, 4u);
  EXPECT_EQ(R0GrObjectGetTexture(drawObject, white), green);
  EXPECT_EQ(R0GrObjectGetTexture(drawObject, pale), blue);
  clearSlots();
  NextFrame();  // not accepted in the frame before
  ASSERT_EQ(sign->Update(0), 0);
  EXPECT_EQ(sign->channels[OB_TUV_CHANNEL].position, 8u);
  EXPECT_EQ(sign->channels[OB_TUV_CHANNEL].trackPositions[0], 8u);
  EXPECT_EQ(R0GrObjectGetTexture(drawObject, white), 0u);
  EXPECT_EQ(R0GrObjectGetTexture(drawObject, pale), 0u);

  sign->Delete();  // the draw object's copy of the controller goes before its source
  R0AnimFree(source);
  R0AnimTrackSetFree(set);
}

}  // namespace
