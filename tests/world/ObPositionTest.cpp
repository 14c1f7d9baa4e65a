// Positioned objects: what they take from their creation parameters, the
// placement operations in the three spaces under a turned parent, the world
// object as parent, orientation, the update's order and its moved and new
// flags over real frames, and registration for collision.
#include "ClCollCache.h"
#include "ObWorld.h"
#include "ObTestSupport.h"
#include "UiInterface.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using PositionTest = ObTest;

TEST_F(PositionTest, ItTakesItsPlacementAndSwitchesFromItsCreationParameters) {
  // A turn of 90 degrees about Z at +24, position (1, 2, 3) at +40, scale
  // (2, 3, 4) at +52, sector 5, module parameter 7; the flag word carries
  // two collision switches and a bit that is not one.
  const float half = std::sqrt(0.5f);
  ObCreation creation;
  creation.U16(0, 0x3800).F32(32, half).F32(36, half).Vector(40, {1, 2, 3}).Vector(52, {2, 3, 4});
  creation.U32(64, 5).U32(68, 7);
  ObPosition* object = Make(creation);

  MpMatrix43 expected;
  MpMatrix43RotationZ(kPi / 2, &expected);
  expected.translation = {1, 2, 3};
  ExpectNear(object->stored, expected, 1e-6f);
  ExpectNear(object->previous, object->stored, 0);
  MpMatrix43 identity;
  MpMatrix43Identity(&identity);
  ExpectNear(object->collisionStart, identity, 0);
  ExpectNear(object->GetScaleVector(), {2, 3, 4}, 0);
  EXPECT_EQ(object->sectorIndex, 5);
  EXPECT_EQ(object->moduleParameter, 7u);
  EXPECT_EQ(object->GetFlags(), uint32_t(OB_FLAG_OBJECT_COLLISION | OB_FLAG_SECTOR_COLLISION | OB_FLAG_NEW));
  EXPECT_EQ(object->GetKindFlags(), uint32_t(OB_KIND_POSITION));
  EXPECT_EQ(object->GetClass(), OB_POSITION);
  EXPECT_EQ(object->collisionIndex, -1);
  EXPECT_EQ(object->boneIndex, -1);
  EXPECT_EQ(object->GetModuleData(), nullptr);
}

// A child relative to a parent turned a quarter about Y (its at axis along
// world x) at (10, 0, 0): parent point p goes to (p.z + 10, p.y, -p.x). The
// child itself is turned a quarter about Z: its x axis is the parent's y.
struct PlacementCase {
  const char* name;
  bool set;  // SetPosition, else Move
  int space;
  MpVector3D v;
  MpVector3D local, world;
  bool isNew;
};

const PlacementCase kPlacements[] = {
    {"set in the parent's space", true, 1, {2, 3, 4}, {2, 3, 4}, {14, 3, -2}, true},
    {"set in world space", true, 2, {2, 3, 4}, {-4, 3, -8}, {2, 3, 4}, true},
    {"set in its own space moves it", true, 0, {1, 0, 0}, {1, 1, 0}, {10, 1, -1}, true},
    {"move along its own x", false, 0, {1, 0, 0}, {1, 1, 0}, {10, 1, -1}, false},
    {"move along the parent's x", false, 1, {1, 0, 0}, {2, 0, 0}, {10, 0, -2}, false},
    {"move along world z", false, 2, {0, 0, 1}, {0, 0, 0}, {10, 0, 0}, false},
};

TEST_F(PositionTest, PlacementsInEachSpaceFollowChildWorldEqualsLocalTimesParentWorld) {
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(c.name);
    ObPosition* parent = MakeAt({10, 0, 0});
    parent->stored.right = {0, 0, -1};
    parent->stored.at = {1, 0, 0};
    ObPosition* child = MakeAt({1, 0, 0});
    child->stored.right = {0, 1, 0};
    child->stored.up = {-1, 0, 0};
    ASSERT_EQ(parent->AddChild(child), 1000);
    child->SetRelativeFlag(OB_FLAG_RELATIVE | 0x1);
    EXPECT_EQ(child->GetFlags() & 0x1, 0u);  // only the relative bit is taken
    ExpectNear(WorldPosition(child), {10, 0, -1});
    child->flags &= ~OB_FLAG_NEW;

    EXPECT_GE(c.set ? child->SetPosition(&c.v, c.space) : child->Move(&c.v, c.space), 0);
    MpVector3D local = {99, 99, 99}, own = {99, 99, 99};
    EXPECT_EQ(child->GetPosition(&local, OB_SPACE_PARENT), 0);
    EXPECT_EQ(child->GetPosition(&own, OB_SPACE_OBJECT), 0);
    ExpectNear(local, c.local);
    ExpectNear(WorldPosition(child), c.world);
    ExpectNear(own, {0, 0, 0}, 0);
    EXPECT_EQ((child->GetFlags() & OB_FLAG_NEW) != 0, c.isNew);

    MpMatrix43 world, parentWorld, product;
    child->GetWorldMatrix(&world);
    parent->GetWorldMatrix(&parentWorld);
    MpMatrix43Multiply(&child->stored, &parentWorld, &product);
    ExpectNear(world, product);
    if (c.set) ExpectNear(child->previous, world, 0);  // a placement is a jump
    parent->Delete();
  }
}

TEST_F(PositionTest, ABadSpaceIsRefusedAndLeavesEverythingAlone) {
  ObPosition* object = MakeAt({1, 2, 3});
  MpVector3D out = {7, 8, 9}, v = {1, 1, 1};
  float x = 5, y = 5, z = 5;
  EXPECT_EQ(object->GetPosition(&out, 3), -2);
  EXPECT_EQ(object->GetPositionXYZ(&x, &y, &z, -1), -2);
  EXPECT_EQ(object->SetPosition(&v, 3), -2);
  EXPECT_EQ(object->Move(&v, 3), -2);
  ExpectNear(out, {7, 8, 9}, 0);
  EXPECT_EQ(x + y + z, 15);
  ExpectNear(object->GetPositionVector(3), {0, 0, 0}, 0);
  ExpectNear(WorldPosition(object), {1, 2, 3}, 0);
}

TEST_F(PositionTest, AChildOfTheWorldObjectOrOfAPlainObjectStaysInWorldSpace) {
  ObWorld* world = Make<ObWorld>(ObCreation().Vector(40, {100, 0, 0}));
  ObBase* plain = new ObBase(1, nullptr, nullptr, nullptr, nullptr);
  for (ObBase* parent : {static_cast<ObBase*>(world), plain}) {
    ObPosition* child = MakeAt({1, 2, 3});
    ASSERT_EQ(parent->AddChild(child), 1000);
    child->SetRelativeFlag(OB_FLAG_RELATIVE);
    EXPECT_EQ(child->GetWorldMatrixPtr(), &child->stored);
    ExpectNear(WorldPosition(child), {1, 2, 3}, 0);
    MpVector3D placed = {4, 5, 6};
    EXPECT_EQ(child->SetPosition(&placed, OB_SPACE_WORLD), 0);
    ExpectNear(child->stored.translation, {4, 5, 6}, 0);
  }
}

TEST_F(PositionTest, OrientationKeepsTheTranslationAndLookingStraightUpIsNotPitchedFurther) {
  ObPosition* object = MakeAt({1, 2, 3});
  MpVector3D at = {0, 1, 0}, up = {0, 0, -1};
  EXPECT_EQ(object->SetOrientation(&at, &up), 0);
  ExpectNear(object->GetOrientationAtVector(), {0, 1, 0});
  ExpectNear(object->GetOrientationUpVector(), {0, 0, -1});
  ExpectNear(object->stored.translation, {1, 2, 3}, 0);

  EXPECT_EQ(object->RotateAroundXY(0.5f, 0, &up), 0);
  ExpectNear(object->GetOrientationAtVector(), {0, 1, 0});
  EXPECT_EQ(object->RotateAroundXY(-0.5f, 0, &up), 0);
  EXPECT_NEAR(object->GetOrientationAtVector().y, std::cos(0.5f), 1e-5f);
  ExpectNear(object->stored.translation, {1, 2, 3}, 0);

  object->RotateAroundXYZ(0.3f, 0.2f, 0.1f);
  EXPECT_EQ(object->ResetOrientation(), 0);
  MpMatrix43 expected;
  MpMatrix43Identity(&expected);
  expected.translation = {1, 2, 3};
  ExpectNear(object->stored, expected, 0);
}

TEST_F(PositionTest, RotatingAboutAWorldAxisTurnsTheObjectInItsOwnSpace) {
  // Turned a quarter about Y first, a turn about world y is a turn about its own y.
  ObPosition* object = MakeAt({1, 2, 3});
  MpVector3D y = {0, 1, 0};
  object->RotateAroundY(kPi / 2);
  MpMatrix43 expected = object->stored;
  MpMatrix43RotateY(&expected, -0.4f);  // an axis turn goes the other way round
  EXPECT_EQ(object->RotateAroundAxis(&y, 0.4f), 0);
  ExpectNear(object->stored.right, expected.right);
  ExpectNear(object->stored.at, expected.at);
  ExpectNear(object->stored.translation, {1, 2, 3}, 0);
}

// Update order ----------------------------------------------------------------

std::string g_log;
float g_seenElement;

struct LoggingModule : ObModule {
  int attachResult = 0;
  int Attach(ObPosition*, uint32_t parameter, void** data) override {
    g_log += "attach" + std::to_string(parameter) + " ";
    *data = this;
    return attachResult;
  }
  int Detach(ObPosition*) override { return g_log += "detach ", 0; }
  int Update(ObPosition* object) override {
    g_log += (object->GetFlags() & OB_FLAG_HIT_OBJECT) ? "update(hit) " : "update ";
    return 0;
  }
  int ObjectContact(ObPosition*, int, ObPosition*, int, MpMatrix43*) override { return 0; }
  int WorldContact(ObPosition*, int, ObPosition*, int, MpMatrix43*) override { return 0; }
  int ContactNotify(void*) override { return 0; }
};

int seeStep(ObBase* object, uint32_t) {
  g_seenElement = static_cast<ObPosition*>(object)->stored.at.x;
  g_log += "step ";
  return OB_STEP_NEXT_FRAME;
}

TEST_F(PositionTest, AnUpdateClearsNaNsFirstThenRunsTheStepsTheModuleAndTheCollisionStep) {
  static const ObStepFunction steps[] = {seeStep, seeStep, nullptr};
  ObPosition* object = MakeActive({0, 0, 0}, OB_FLAG_OBJECT_COLLISION);
  object->moduleParameter = 9;
  LoggingModule module;
  g_log.clear();
  EXPECT_EQ(object->SetModule(&module), 0);
  EXPECT_EQ(object->GetModuleData(), &module);
  object->SetCallbackList(steps);
  object->stored.at.x = std::numeric_limits<float>::quiet_NaN();
  object->flags |= OB_FLAG_HIT_OBJECT;  // last frame's result: the module still sees it

  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "attach9 step update(hit) ");
  EXPECT_EQ(g_seenElement, 0.0f);
  EXPECT_EQ(object->GetFlags() & (OB_FLAG_HIT_OBJECT | OB_FLAG_WAS_COLLIDING), uint32_t(OB_FLAG_WAS_COLLIDING));
  EXPECT_EQ(object->collisionIndex, 0);  // registered last

  // A module that refuses the object is not kept; the old one has gone.
  LoggingModule refusing;
  refusing.attachResult = -3;
  g_log.clear();
  EXPECT_EQ(object->SetModule(&refusing), -3);
  EXPECT_EQ(g_log, "detach attach9 ");
  EXPECT_EQ(object->GetModule(), nullptr);
  EXPECT_EQ(object->GetModuleData(), nullptr);
}

TEST_F(PositionTest, MovedAndNewFlagsFollowExactComparisonsOverFrames) {
  ObPosition* parent = MakeActive({1, 0, 0});
  ObPosition* child = MakeAt({0, 1, 0});
  ASSERT_EQ(parent->AddChild(child), 1000);
  child->SetRelativeFlag(OB_FLAG_RELATIVE);
  auto moved = [](ObPosition* o) { return (o->GetFlags() & OB_FLAG_MOVED) != 0; };

  EXPECT_TRUE(parent->HasMovedOrNew());
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(moved(parent));
  EXPECT_TRUE(moved(child));  // made in world space, it ended its first update relative
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(parent->HasMovedOrNew());
  EXPECT_FALSE(child->HasMovedOrNew());

  // The smallest step from 1 still counts: no tolerance.
  parent->MoveXYZ(std::ldexp(1.0f, -23), 0, 0, OB_SPACE_WORLD);
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(moved(parent));
  EXPECT_TRUE(moved(child));  // its world matrix changed with its parent's
  EXPECT_TRUE(child->HasMoved());
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(moved(parent));
  EXPECT_FALSE(moved(child));
  EXPECT_FALSE(child->HasMoved());
}

// The parent moves one along x in each of its updates.
int driftStep(ObBase* object, uint32_t) {
  static_cast<ObPosition*>(object)->MoveXYZ(1, 0, 0, OB_SPACE_WORLD);
  return OB_STEP_REPEAT;
}

TEST_F(PositionTest, AJumpUnderAMovingParentIsNewButNotASweptMove) {
  static const ObStepFunction drift[] = {driftStep, nullptr};
  ObPosition* parent = MakeActive({0, 0, 0});
  parent->SetCallbackList(drift);
  ObPosition* child = MakeAt({0, 0, 0}, OB_FLAG_OBJECT_COLLISION);
  ASSERT_EQ(parent->AddChild(child), 1000);
  child->SetRelativeFlag(OB_FLAG_RELATIVE);
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(Frame(), 0);
  ASSERT_TRUE(g_ClCollCache.Holds(child));
  ExpectNear(child->collisionStart.translation, {1, 0, 0});  // where the last frame began

  MpVector3D jump = {5, 5, 5};
  EXPECT_EQ(child->SetPosition(&jump, OB_SPACE_WORLD), 0);
  ExpectNear(child->previous.translation, {5, 5, 5});
  ExpectNear(child->collisionStart.translation, {5, 5, 5});
  EXPECT_TRUE(child->HasMovedOrNew());

  ASSERT_EQ(Frame(), 0);  // the parent drifts on; the sweep starts at the placement
  ExpectNear(child->collisionStart.translation, {5, 5, 5});
  ExpectNear(WorldPosition(child), {6, 5, 5});
  EXPECT_EQ(child->GetFlags() & OB_FLAG_NEW, 0u);
}

// Collision registration -------------------------------------------------------

TEST_F(PositionTest, RegistrationFollowsTheSwitchesAndFreesItsSlotForTheNext) {
  ObPosition* a = MakeActive({0, 0, 0}, OB_FLAG_OBJECT_COLLISION);
  ObPosition* b = MakeActive({0, 0, 0}, OB_FLAG_WORLD_SHAPE_COLLISION);
  ObPosition* none = MakeActive({0, 0, 0});
  ObPosition* inSector = MakeActive({0, 0, 0}, OB_FLAG_SECTOR_COLLISION);
  inSector->flags |= OB_FLAG_IN_SECTOR;
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(g_ClCollCache.GetCount(), 2u);
  EXPECT_TRUE(g_ClCollCache.Holds(a) && g_ClCollCache.Holds(b));
  EXPECT_EQ(none->collisionIndex, -1);
  EXPECT_EQ(inSector->collisionIndex, -1);

  int32_t slotOfA = a->collisionIndex;
  a->SetObjectCollision(false);
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(a->collisionIndex, -1);
  MpMatrix43 identity;
  MpMatrix43Identity(&identity);
  ExpectNear(a->collisionStart, identity, 0);
  none->SetAlwaysTestCollision(true);  // not a switch
  none->SetSectorObjectCollision(true);
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(none->collisionIndex, slotOfA);
  EXPECT_EQ(g_ClCollCache.GetCount(), 2u);

  // A destroyed object leaves the cache.
  EvEventManager::DeactivateObject(b);
  int32_t slotOfB = b->collisionIndex;
  b->Delete();
  EXPECT_EQ(g_ClCollCache.GetAt(uint32_t(slotOfB)), nullptr);
}

TEST_F(PositionTest, AnObjectShownInAnInterfaceLeavesTheCollisionsAndIsPlacedByIt) {
  ObPosition* object = MakeActive({0, 0, 0}, OB_FLAG_OBJECT_COLLISION);
  ASSERT_EQ(Frame(), 0);
  ASSERT_TRUE(g_ClCollCache.Holds(object));
  object->flags |= OB_FLAG_HIT_OBJECT | OB_FLAG_WAS_COLLIDING;
  object->lastCollision = object;

  const uint8_t record[24] = {};
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, 0);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(object->SetUiInterface(ui), 0);
  EXPECT_EQ(object->collisionIndex, -1);
  EXPECT_EQ(g_ClCollCache.GetCount(), 0u);
  EXPECT_EQ(object->GetFlags() & 0xF0000, 0u);
  EXPECT_EQ(object->GetLastCollision(), nullptr);
  EXPECT_EQ(object->GetUiInterface(), ui);
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(object->collisionIndex, -1);  // the interface updates it, not the collision step

  EXPECT_EQ(object->SetUiInterface(nullptr), 0);
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(g_ClCollCache.Holds(object));
  delete ui;
}

TEST_F(PositionTest, AnIndexTheEmptiedCacheLeftBehindRegistersAgainAndFreesNoSlot) {
  ObPosition* old = MakeActive({0, 0, 0}, OB_FLAG_OBJECT_COLLISION);
  ASSERT_EQ(Frame(), 0);
  ASSERT_EQ(old->collisionIndex, 0);
  ClCollisionManager::Init();  // a level activation empties the cache
  EXPECT_FALSE(g_ClCollCache.Holds(old));
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(g_ClCollCache.GetCount(), 1u);  // registered again, not trusted on its index
  EXPECT_EQ(g_ClCollCache.GetAt(0), old);

  // Its stale index names a slot another object holds now.
  ClCollisionManager::Init();
  ObPosition* fresh = MakeAt({0, 0, 0});
  ASSERT_EQ(g_ClCollCache.Add(fresh), 0);
  ASSERT_EQ(fresh->collisionIndex, 0);
  EXPECT_EQ(g_ClCollCache.Remove(old), -6);
  EXPECT_EQ(old->collisionIndex, -1);
  EXPECT_EQ(g_ClCollCache.GetAt(0), fresh);
  EXPECT_EQ(g_ClCollCache.GetCount(), 1u);
}

}  // namespace
