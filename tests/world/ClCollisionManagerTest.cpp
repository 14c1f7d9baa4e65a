// The collision manager over real frames of the event queue: who is tested
// against whom, the results on the moving object, its module and contact
// records, the world object's shape, rays, and a level change.
#include "ClCollCache.h"
#include "ClCollisionManager.h"
#include "ObWorld.h"
#include "ObTestSupport.h"
#include "RsEngineManager.h"

#include <vector>

#undef GetObject  // the system headers' name for their GDI call

namespace {

// Records what the collision manager tells it; its answer to an object
// contact moves the object to x = 10 first when asked.
class RecordingModule : public ObModule {
public:
  int Attach(ObPosition*, uint32_t, void**) override { return 0; }
  int Detach(ObPosition*) override { return 0; }
  int Update(ObPosition*) override { return 0; }
  int ObjectContact(ObPosition*, int part, ObPosition* other, int otherPart, MpMatrix43* matrix) override {
    contacts.push_back({part, other, otherPart});
    if (!takeIt) return 0;
    matrix->translation = {10, 0, 0};
    return OB_RESULT_TAKE_MATRIX;
  }
  int WorldContact(ObPosition*, int, ObPosition* other, int, MpMatrix43*) override {
    worldContacts.push_back(other);
    return 0;
  }
  int ContactNotify(void* data) override {
    auto* info = static_cast<ClContactInfo*>(data);
    notified.push_back({info->GetObject(), info->GetOtherObject(), info->GetContactCount(), info->GetNormal(0) != nullptr,
                        info->GetNormal(info->GetContactCount()) == nullptr, info->CopyNormal(&normal, -1)});
    return 0;
  }
  struct Contact {
    int part;
    ObPosition* other;
    int otherPart;
  };
  struct Notice {
    ObPosition *object, *other;
    int count;
    bool normalAtZero, nothingPastTheCount;
    int copyBeforeTheStart;
  };
  bool takeIt = false;
  std::vector<Contact> contacts;
  std::vector<ObPosition*> worldContacts;
  std::vector<Notice> notified;
  MpVector3D normal = {};
};

class CollisionTest : public ObTest {
protected:
  void SetUp() override {
    ObTest::SetUp();
    MpVector3D centre = {0, 0, 0};
    ClCollisionShapeSetSphere(m_ball, &centre, 1, -1);
  }
  void TearDown() override {
    ClCollisionManager::SetObjectTestMode(0);
    RsLevelGetCallerSlot()->world = nullptr;
    ObTest::TearDown();
    ClCollisionShapeFree(m_ball);
  }
  ObPosition* Ball(MpVector3D at, uint16_t flagWord = OB_FLAG_OBJECT_COLLISION) {
    ObPosition* object = MakeActive(at, flagWord);
    object->SetCollisionShape(m_ball);
    return object;
  }
  // A frame as the loop runs it: the objects' updates, then the pass.
  static int CollideFrame() {
    EXPECT_GE(Frame(), 0);
    return ClCollisionManager::Update(0);
  }
  static bool Hit(ObPosition* o) { return (o->flags & OB_FLAG_HIT_OBJECT) != 0; }

  ClCollisionShape* m_ball = ClCollisionShapeCreate();
};

}  // namespace

TEST_F(CollisionTest, OnlyMovingOrStillCollidingObjectsAreTestedAndOnlyTheyTakeTheResult) {
  ObPosition* a = Ball({0, 0, 0});
  ObPosition* b = Ball({1, 0, 0});
  CollideFrame();  // both new, neither moved: no test
  EXPECT_EQ(g_ClCollCache.GetCount(), 2u);
  EXPECT_FALSE(Hit(a) || Hit(b));

  a->MoveXYZ(0.5f, 0, 0, OB_SPACE_WORLD);
  CollideFrame();
  EXPECT_TRUE(Hit(a));
  EXPECT_EQ(a->GetLastCollision(), b);
  EXPECT_FALSE(Hit(b));  // the other side of the test, unmoved
  EXPECT_EQ(b->GetLastCollision(), nullptr);

  CollideFrame();  // a stopped, but was colliding: tested again
  EXPECT_TRUE(a->flags & OB_FLAG_WAS_COLLIDING);
  EXPECT_TRUE(Hit(a));

  a->SetPositionXYZ(5, 0, 0, OB_SPACE_WORLD);
  CollideFrame();
  EXPECT_FALSE(Hit(a));
  EXPECT_EQ(a->GetLastCollision(), nullptr);
}

TEST_F(CollisionTest, TheLastCollisionIsTheFirstOfTheHighestUnsignedPriority) {
  ObPosition* subject = Ball({0, 0, 0});
  ObPosition* others[3] = {Ball({1, 0, 0}), Ball({0, 1, 0}), Ball({0, 0, 1})};
  const uint32_t priorities[3] = {5, 9, 9};
  for (int i = 0; i < 3; i++) others[i]->SetCollisionPriority(priorities[i]);
  CollideFrame();
  subject->MoveXYZ(0.25f, 0, 0, OB_SPACE_WORLD);
  CollideFrame();
  ObPosition* firstNine = others[1]->collisionIndex < others[2]->collisionIndex ? others[1] : others[2];
  EXPECT_EQ(subject->GetLastCollision(), firstNine);

  others[0]->SetCollisionPriority(uint32_t(-1));  // 0xFFFF: above every other
  CollideFrame();
  EXPECT_EQ(subject->GetLastCollision(), others[0]);
}

TEST_F(CollisionTest, AnObjectAndItsRelativeChildAreNeverTestedAgainstEachOther) {
  ObPosition* parent = Ball({0, 0, 0});
  ObPosition* child = MakeAt({0, 0, 0}, OB_FLAG_OBJECT_COLLISION);
  child->SetCollisionShape(m_ball);
  const MpVector3D offset = {0.5f, 0, 0};
  ASSERT_GE(parent->AddChildAt(child, &offset), 0);
  CollideFrame();
  parent->MoveXYZ(1, 0, 0, OB_SPACE_WORLD);
  CollideFrame();
  EXPECT_TRUE(g_ClCollCache.Holds(parent) && g_ClCollCache.Holds(child));
  EXPECT_FALSE(Hit(parent) || Hit(child));
}

TEST_F(CollisionTest, ObjectsTestThemselvesInTheirOwnUpdatesWhenAsked) {
  ClCollisionManager::SetObjectTestMode(0x10000);
  ObPosition* a = Ball({0, 0, 0});
  ObPosition* b = Ball({1, 0, 0});
  a->objectId = 1, b->objectId = 2;  // objects of one id are never tested against each other
  CollideFrame();
  a->MoveXYZ(0.5f, 0, 0, OB_SPACE_WORLD);
  ASSERT_GE(Frame(), 0);  // the move shows at the end of this update
  ASSERT_GE(Frame(), 0);  // no pass: the result comes from a's own update
  EXPECT_TRUE(Hit(a));
  EXPECT_EQ(a->GetLastCollision(), b);
  b->objectId = 1;
  ASSERT_GE(Frame(), 0);  // still colliding, but now of a's id
  EXPECT_FALSE(Hit(a));
}

TEST_F(CollisionTest, TheModuleHearsOfEveryContactAndMayTakeTheCorrectedPlacement) {
  ASSERT_EQ(ClCollisionManager::Init(), 0);
  ObPosition* a = Ball({0, 0, 0});
  ObPosition* b = Ball({1, 0, 0});
  RecordingModule module;
  ASSERT_EQ(a->SetModule(&module), 0);
  a->AddContactFlags(0x03000000);  // points and normals
  CollideFrame();
  a->MoveXYZ(0.5f, 0, 0, OB_SPACE_WORLD);
  module.takeIt = true;
  CollideFrame();
  ASSERT_EQ(module.contacts.size(), 1u);
  EXPECT_EQ(module.contacts[0].other, b);
  EXPECT_EQ(module.contacts[0].part, -1);
  EXPECT_EQ(module.contacts[0].otherPart, -1);
  ExpectNear(WorldPosition(a), {10, 0, 0}, 0);  // the module moved it and took the matrix
  ASSERT_EQ(module.notified.size(), 1u);
  const RecordingModule::Notice& n = module.notified[0];
  EXPECT_EQ(n.object, a);
  EXPECT_EQ(n.other, b);
  EXPECT_EQ(n.count, 1);
  EXPECT_TRUE(n.normalAtZero);
  EXPECT_TRUE(n.nothingPastTheCount);
  EXPECT_EQ(n.copyBeforeTheStart, -6);
  a->SetModule(nullptr);
}

TEST_F(CollisionTest, TheWorldObjectsShapeIsTestedWhenTheLevelHasOne) {
  ObPosition* a = Ball({0, 0, 0}, OB_FLAG_WORLD_SHAPE_COLLISION);
  CollideFrame();
  a->MoveXYZ(0.5f, 0, 0, OB_SPACE_WORLD);
  EXPECT_EQ(CollideFrame(), -3007);  // no world object: the lookup's error, nothing tested
  EXPECT_FALSE(a->flags & OB_FLAG_HIT_WORLD);

  ObWorld* world = Make<ObWorld>();
  ClCollisionShape* ground = ClCollisionShapeCreate();
  MpVector3D lo = {-10, -10, -10}, hi = {10, 0, 10};
  ClCollisionShapeSetBox(ground, &lo, &hi, -1, false);
  world->SetCollisionShape(ground);
  RsLevelGetCallerSlot()->world = world;
  a->MoveXYZ(0.5f, 0, 0, OB_SPACE_WORLD);
  EXPECT_EQ(CollideFrame(), 0);
  EXPECT_TRUE(a->flags & OB_FLAG_HIT_WORLD);
  EXPECT_EQ(ClCollisionManager::TestAgainstWorldObject(a, nullptr), CL_RESULT_WORLD_HIT);
  a->SetPositionXYZ(0, 5, 0, OB_SPACE_WORLD);
  EXPECT_EQ(ClCollisionManager::TestAgainstWorldObject(a, nullptr), CL_RESULT_MISS);
  world->SetCollisionShape(nullptr);
  ClCollisionShapeFree(ground);
}

TEST_F(CollisionTest, RaysAndDirectTestsAnswerWithTheirCodesAndKeepTheInstalledCallback) {
  ClCollisionManager::Init();
  ObPosition* a = Ball({0, 0, 0});
  ObPosition* b = Ball({1.5f, 0, 0});
  ObPosition* bare = MakeAt({0, 0, 0});
  MpVector3D from = {-5, 0, 0}, to = {5, 0, 0}, high = {-5, 3, 0}, highEnd = {5, 3, 0};
  ClPartTestCallback custom = [](ClContactSet*) { return 0; };
  ClCollisionManager::SetPartTestCallback(custom);
  ClContactInfo info(2);
  EXPECT_EQ(ClCollisionManager::GetRayContactInfo(&from, &to, a, &info, CL_CONTACT_POINT), CL_RESULT_SEGMENT_HIT);
  EXPECT_EQ(ClCollisionManager::GetPartTestCallback(), custom);  // what was installed, not the default
  EXPECT_EQ(info.GetOtherObject(), a);
  EXPECT_EQ(info.GetObject(), nullptr);
  ASSERT_NE(info.GetContactPoint(0), nullptr);
  ExpectNear(info.GetContactPoint(0)->point, {-1, 0, 0});
  EXPECT_EQ(ClCollisionManager::GetRayContactInfo(&high, &highEnd, a, nullptr, 0), CL_RESULT_MISS);
  EXPECT_EQ(ClCollisionManager::GetRayContactInfo(&from, &to, nullptr, &info, 0), -3);
  EXPECT_EQ(ClCollisionManager::GetRayContactInfo(&from, &to, bare, &info, 0), -3);

  ClContactInfo pair;
  EXPECT_EQ(ClCollisionManager::TestObjectPair(a, b, &pair), CL_RESULT_OBJECT_HIT);
  EXPECT_EQ(pair.GetObject(), a);
  EXPECT_EQ(pair.GetOtherObject(), b);
  b->SetPositionXYZ(3, 0, 0, OB_SPACE_WORLD);
  EXPECT_EQ(ClCollisionManager::TestObjectPair(a, b, nullptr), CL_RESULT_MISS);
  ClCollisionManager::SetPartTestCallback(ClCollisionManager::NotifyModule);
}

TEST_F(CollisionTest, AfterALevelChangeNoSlotIsTrustedAndTheSurvivorsCollideAgain) {
  ObPosition* survivor = Ball({0, 0, 0});
  ObPosition* gone = Ball({5, 0, 0});
  CollideFrame();
  ASSERT_TRUE(g_ClCollCache.Holds(survivor) && g_ClCollCache.Holds(gone));
  int32_t goneIndex = gone->collisionIndex;

  ClCollisionManager::ResetLevel();  // the level's objects go with its heap, unseen
  EXPECT_EQ(g_ClCollCache.GetCount(), 0u);
  EXPECT_EQ(gone->collisionIndex, goneIndex);  // the objects are not touched
  ClCollisionManager::Init();
  EXPECT_FALSE(g_ClCollCache.Holds(survivor) || g_ClCollCache.Holds(gone));

  EvEventManager::DeactivateObject(gone);
  ObPosition* newcomer = Ball({0.5f, 0, 0});
  CollideFrame();  // both register again, from slot 0
  EXPECT_TRUE(g_ClCollCache.Holds(survivor) && g_ClCollCache.Holds(newcomer));
  EXPECT_FALSE(g_ClCollCache.Holds(gone));
  survivor->MoveXYZ(0.25f, 0, 0, OB_SPACE_WORLD);
  CollideFrame();
  EXPECT_TRUE(Hit(survivor));
  EXPECT_EQ(survivor->GetLastCollision(), newcomer);
  gone->Delete();  // frees no slot it no longer holds
  EXPECT_TRUE(g_ClCollCache.Holds(survivor) && g_ClCollCache.Holds(newcomer));
}
