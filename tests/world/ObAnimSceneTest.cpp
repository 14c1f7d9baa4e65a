// Animated objects over real draw objects on the device: controllers of a
// flip-book stepped to its ends, a flip-book object showing each frame's
// colour as it plays, and children and bone modules on the bones of an
// animated character from the project's character writer.
#include "ClCollisionPair.h"
#include "ClCollisionShape.h"
#include "ObAnim.h"
#include "ObSceneFixture.h"
#include "R0Anim.h"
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
  static ObAnim* Animated(ObBytes& blob, const MpVector3D& position, int32_t index, uint16_t loops, float scale) {
    ObRecord record(blob.data());
    ObCreation creation = ObCreation()
                              .U16(0, 0x1 | 0x10)
                              .Vector(40, position)
                              .U32(76, 1)
                              .U32(80, 1)
                              .U32(84, uint32_t(index))
                              .U16(92, loops)
                              .F32(96, scale)
                              .U32(100, 0xFFFFFFFF)
                              .F32(112, 1);
    return new ObAnim(0x40100003, &record.head, creation.bytes, record.parts, nullptr);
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

}  // namespace
