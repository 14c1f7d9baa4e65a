// The world and its sectors over real frames: four leaves of a quadtree at
// the corners of the level, cameras looking at some of them, objects kept
// in the sectors and updated only in frames a camera reaches their sector.
#include "ClAabbTree.h"
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "ClGridMap.h"
#include "R0GrDebugDraw.h"
#include "MpTestSupport.h"
#include "ObSceneFixture.h"

#include <map>

namespace {

// Counts the updates of each object. Reading an object that was never updated adds it with 0, so
// tests can ask for it without a check.
std::map<ObBase*, int> g_updates;

// Asking to be repeated keeps the step in force, so the count grows by one with each update.
int CountUpdate(ObBase* object, uint32_t) {
  ++g_updates[object];
  return OB_STEP_REPEAT;
}
const ObStepFunction kCounting[] = {CountUpdate, nullptr};

// The move in the world is what makes the world turn a sector object into an ordinary child; the
// count is taken first, so that update is included.
int MoveAway(ObBase* object, uint32_t) {
  ++g_updates[object];
  static_cast<ObPosition*>(object)->MoveXYZ(0, 1, 0, OB_SPACE_WORLD);
  return OB_STEP_REPEAT;
}
const ObStepFunction kMoving[] = {MoveAway, nullptr};

// One small triangle at each corner (+-50, 0, +-50) of a quadtree.
ObBytes CornerTree() {
  std::vector<MpVector3D> vertices;
  std::vector<ClAabbTreeInputTriangle> triangles;
  for (float x : {-50.0f, 50.0f})
    for (float z : {-50.0f, 50.0f}) {
      // Taken before the corner's vertices are added, so it is the index of the first of them: 0,
      // 3, 6 and 9.
      const int32_t first = int32_t(vertices.size());
      vertices.push_back({x - 1, 0, z - 1});
      vertices.push_back({x + 1, 0, z - 1});
      vertices.push_back({x, 0, z + 1});
      triangles.push_back({{first, first + 1, first + 2}, 0});
    }
  ClAabbTree* tree = ClAabbTreeBuild(vertices.data(), uint32_t(vertices.size()), triangles.data(),
                                     uint32_t(triangles.size()), 1, 2, nullptr, 0, CL_TREE_QUADTREE);
  EXPECT_NE(tree, nullptr);
  // The flat form is sized first and then written into the blob, which holds all the sections by
  // itself; the built tree can be freed.
  ObBytes blob(ClAabbTreeGetFlatSize(tree, CL_TREE_SECTION_ALL));
  ClAabbTreeWrite(tree, blob.data(), uint32_t(blob.size()), CL_TREE_SECTION_ALL);
  ClAabbTreeFree(tree);
  return blob;
}

// The tree pointer leads into treeBlob and the world works on that tree, so the blob must not be
// resized while they are in use. TearDown deletes the world before the fixture's members are
// destroyed.
class ObWorldTest : public ObSceneTest {
protected:
  void SetUp() override {
    ObSceneTest::SetUp();
    // The keys are addresses, and a new object may get the address of one from an earlier test.
    g_updates.clear();
    treeBlob = CornerTree();
    tree = ClAabbTreeGet(treeBlob.data());
    ASSERT_NE(tree, nullptr);
    // Leaves' ids as stored: the leaf at x < 0, z < 0 is never drawn.
    for (uint32_t i = 0; i < tree->nodeCount; ++i) {
      ClAabbTreeNode& node = tree->nodes[i];
      // Inner nodes have children and stand for no sector, so they get no id.
      if (node.firstChild >= 0) continue;
      const bool hidden = node.box.maximum.x <= 0 && node.box.maximum.z <= 0;
      // Ids are the node index plus 100, so a test that mixes up the two fails: the leaf at node 3
      // would have id 103. The leaf around (-50, -50) gets -1.
      node.user = reinterpret_cast<void*>(intptr_t(hidden ? -1 : int32_t(i) + 100));
    }
    // Made after the ids are written, because the world reads them from the leaves and keeps its
    // sectors in their place.
    world = MakeWorld();
    RsLevelGetCallerSlot()->world = world;
  }

  ObWorld* MakeWorld() {
    // Static, because the world is given pointers into the record and lives on after this call. It
    // is filled again on each call, since each test has its own blob.
    static ObRecord record(nullptr);
    record = ObRecord(nullptr, treeBlob.data());
    return new ObWorld(0x40100006, &record.head, ObCreation().U16(0, 0x1).bytes, record.parts, nullptr);
  }

  // The leaf whose box holds the corner.
  int32_t Leaf(float x, float z) const {
    // The result is the node's index, not the sector's id. The bounds are inclusive, so a point on
    // a border shared by two leaves belongs to the first in node order; a point in no leaf gives
    // -1.
    for (uint32_t i = 0; i < tree->nodeCount; ++i) {
      const ClAabbTreeNode& node = tree->nodes[i];
      if (node.firstChild < 0 && node.box.minimum.x <= x && x <= node.box.maximum.x && node.box.minimum.z <= z &&
          z <= node.box.maximum.z)
        return int32_t(i);
    }
    return -1;
  }

  // The leaf index stored at 64 makes AddChild put the object in that sector. It is not activated
  // on its own, since the world refuses an object that is already active.
  ObPosition* Kept(float x, float z, const ObStepFunction* steps = kCounting) {
    ObPosition* object = Make(ObCreation().Vector(40, {x, 0, z}).U32(64, uint32_t(Leaf(x, z))));
    object->SetCallbackList(steps);
    EXPECT_EQ(world->AddChild(object), UT_QUEUE_ADDED);
    return object;
  }

  // A camera at the origin looking along the direction.
  ObCamera* LookingAt(const MpVector3D& at, uint32_t mask) {
    ObCamera* camera = Camera({0, 0, 0});
    const MpVector3D up = {0, 1, 0};
    camera->SetOrientation(&at, &up);
    // Camera gives each camera mask 1; a different bit per camera lets a test tell who reached a
    // sector.
    camera->channelMask = mask;
    // The frustum has to follow the new orientation before the camera is used to look for sectors.
    EXPECT_EQ(camera->UpdateFrustum(), 0);
    return camera;
  }

  // The clock moves once and then the cameras follow, so their marks fall into the same frame and
  // add up. The event queue is not run here, so the updates counted come from the sectors alone.
  void Frame(std::initializer_list<ObCamera*> cameras) {
    NextFrame();
    for (ObCamera* camera : cameras) world->UpdateVisibleSectors(camera);
  }

  ObBytes treeBlob;
  ClAabbTree* tree = nullptr;
  ObWorld* world = nullptr;
};

TEST_F(ObWorldTest, SectorsAreMarkedByEveryCameraAndTheirObjectsUpdatedOnce) {
  ASSERT_EQ(tree->leafCount, 4u);
  // Both directions lie within about 5 degrees of each other and point at the corner (50, 50), 90
  // degrees or nearly so from (-50, 50), so the two cameras reach the same single sector.
  const MpVector3D towardsNear = {1, 0, 1}, towardsFar = {1, 0, 1.2f};
  ObCamera* a = LookingAt(towardsNear, 1);
  ObCamera* b = LookingAt(towardsFar, 2);
  ObPosition* seen = Kept(50, 50);
  ObPosition* unseen = Kept(-50, 50);
  EXPECT_TRUE(seen->flags & OB_FLAG_IN_SECTOR);
  EXPECT_EQ(seen->parent, world);
  // The queue may not exist at all or may be empty; either way the object is not in it.
  EXPECT_FALSE(world->childQueue && world->childQueue->GetCount()) << "not an ordinary child";

  Frame({a, b});
  ObWorldSector* sector = world->FindSector(Leaf(50, 50));
  ASSERT_NE(sector, nullptr);
  // Masks 1 and 2 together. The second camera adds its bit without updating the object again,
  // hence the count of 1 below.
  EXPECT_EQ(sector->channelBits, 3u);
  EXPECT_EQ(g_updates[seen], 1);
  EXPECT_EQ(g_updates[unseen], 0);
  ASSERT_EQ(world->visibleSectorCount, 1u);
  EXPECT_EQ(world->visibleSectorIds[0], Leaf(50, 50) + 100);

  Frame({b});
  EXPECT_EQ(sector->channelBits, 2u) << "a new frame starts the bits again";
  EXPECT_EQ(g_updates[seen], 2);
}

TEST_F(ObWorldTest, ASectorOfIdMinusOneIsMarkedAndUpdatedButNeverListed) {
  // Looks at the leaf that SetUp gave the id -1. It is marked and its objects are updated as
  // usual; just its id is left out of the visible list.
  ObCamera* camera = LookingAt({-1, 0, -1}, 1);
  ObPosition* object = Kept(-50, -50);
  Frame({camera});
  EXPECT_EQ(g_updates[object], 1);
  EXPECT_EQ(world->FindSector(Leaf(-50, -50))->channelBits, 1u);
  EXPECT_EQ(world->visibleSectorCount, 0u);
}

// Engine time 0 equals a stamp never set: a sector no camera reached is
// still not taken as seen.
TEST_F(ObWorldTest, ADrawnObjectInASectorIsAcceptedOnlyWhenItsSectorWasSeenThisFrame) {
  // Time is brought to 0 on purpose, the value an unset stamp has too, so a comparison of times
  // alone would take the sector as seen.
  g_obNow = 0;
  EvEventManager::UpdateClock(1);
  ASSERT_EQ(EvEventManager::GetMilliseconds(), 0u);
  ObCamera* camera = LookingAt({1, 0, 1}, 1);
  ObDraw* drawn = Make<ObDraw>(ObCreation().U16(0, 0x1).Vector(40, {50, 0, 50}).U32(64, uint32_t(Leaf(50, 50))).U32(80, 1));
  ASSERT_EQ(world->AddChild(drawn), UT_QUEUE_ADDED);
  drawn->untested = 0;
  MpMatrix43 w;
  drawn->GetWorldMatrix(&w);
  // The object stands in the camera's direction, so it is the unreached sector that turns it down.
  EXPECT_FALSE(drawn->TestChannel(camera, &w)) << "its sector was never reached";
  // Called without NextFrame, which would move the clock away from 0.
  world->UpdateVisibleSectors(camera);
  EXPECT_TRUE(drawn->TestChannel(camera, &w));
  EXPECT_EQ(drawn->GetVisibleChannels(), 1u);
  // The clock variable is shared by the tests and ObTestBegin does not set it, so its starting
  // value is put back.
  g_obNow = 5000;
}

TEST_F(ObWorldTest, AMovingSectorObjectBecomesAnOrdinaryChildForGood) {
  ObCamera* camera = LookingAt({1, 0, 1}, 1);
  ObPosition* mover = Kept(50, 50, kMoving);
  // The first update comes through the sector; the object moves during it and leaves the sector
  // while the world is going through it.
  Frame({camera});
  EXPECT_FALSE(mover->flags & OB_FLAG_IN_SECTOR);
  EXPECT_EQ(mover->sectorIndex, -1);
  EXPECT_EQ(mover->parent, world);
  ASSERT_TRUE(world->childQueue);
  EXPECT_EQ(world->childQueue->GetCount(), 1u);
  // From now on it is updated with the world, whatever the cameras see.
  ASSERT_EQ(EvEventManager::ActivateObject(world), UT_QUEUE_ADDED);
  for (int i = 0; i < 2; ++i) {
    NextFrame();
    EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
  }
  // One update through the sector and two through the queue, with no camera used in the last two
  // frames.
  EXPECT_EQ(g_updates[mover], 3);
}

TEST_F(ObWorldTest, AddingAndRemovingSectorObjects) {
  ObPosition* active = ObMakeActive({50, 0, 50});
  // The index names a valid leaf, so the refusal with -3 comes from the object being active
  // already.
  active->sectorIndex = Leaf(50, 50);
  EXPECT_EQ(world->AddChild(active), -3);
  EXPECT_EQ(world->AddChild(nullptr), -3);
  ObPosition* inner = Make(ObCreation().U32(64, 0));  // the root has no sector
  EXPECT_EQ(world->AddChild(inner), -5);
  // An index beyond the nodes of this small tree is refused like the root, and the object must not
  // be left with the sector flag.
  ObPosition* beyond = Make(ObCreation().U32(64, 99));
  EXPECT_EQ(world->AddChild(beyond), -5);
  EXPECT_FALSE(beyond->flags & OB_FLAG_IN_SECTOR);
  ObPosition* ordinary = Make();
  EXPECT_EQ(world->AddChild(ordinary), UT_QUEUE_ADDED);
  EXPECT_FALSE(ordinary->flags & OB_FLAG_IN_SECTOR);

  // A failed removal keeps the parent link; a removal does not re-activate.
  ObPosition* kept = Kept(50, 50);
  kept->sectorIndex = Leaf(-50, 50);  // a sector without a queue
  EXPECT_EQ(world->RemoveChild(kept), -5);
  EXPECT_EQ(kept->parent, world);
  // The right index is put back, because removal looks for the object in the sector this index
  // names.
  kept->sectorIndex = Leaf(50, 50);
  EXPECT_EQ(world->RemoveChild(kept), UT_QUEUE_REMOVED);
  EXPECT_EQ(kept->parent, nullptr);
  EXPECT_FALSE(kept->flags & (OB_FLAG_IN_SECTOR | OB_FLAG_ACTIVE));
  EXPECT_EQ(world->RemoveFromSector(kept), 0) << "no longer in a sector";
}

TEST_F(ObWorldTest, AWorldMadeAgainFromItsResourceFindsItsSectors) {
  const int32_t leaf = Leaf(50, 50);
  const int32_t id = world->FindSector(leaf)->sectorId;
  EXPECT_EQ(id, leaf + 100);
  // A living world keeps its sector in the leaf's user field, so the id can be read there just
  // before and after the world's life.
  EXPECT_NE(tree->nodes[leaf].user, reinterpret_cast<void*>(intptr_t(id))) << "the sector while the world lives";
  // Cleared before the world is deleted, so that the level does not keep a pointer to it.
  RsLevelGetCallerSlot()->world = nullptr;
  world->Delete();
  EXPECT_EQ(tree->nodes[leaf].user, reinterpret_cast<void*>(intptr_t(id)));
  // Works on the same blob: it finds its sectors just because the deleted world wrote the ids
  // back.
  world = MakeWorld();
  ASSERT_NE(world->FindSector(leaf), nullptr);
  EXPECT_EQ(world->FindSector(leaf)->sectorId, id);
}

// Sector objects never enter the collision cache: a registered mover that
// asks for them meets those that collide with others.
TEST_F(ObWorldTest, ARegisteredMoverMeetsTheObjectsKeptInSectors) {
  ClCollisionShape* ball = ClCollisionShapeCreate();
  const MpVector3D centre = {0, 0, 0};
  ClCollisionShapeSetSphere(ball, &centre, 1, -1);
  ObPosition* kept = Kept(50, 50);
  kept->SetCollisionShape(ball);
  // The balls have radius 1 and their centres are 1.5 apart, less than the sum of 2, so they
  // overlap in both cases; the flags alone decide.
  ObPosition* mover = Make(ObCreation().Vector(40, {50, 0, 51.5f}));
  mover->SetCollisionShape(ball);
  mover->SetSectorObjectCollision(true);
  mover->SetAlwaysTestCollision(true);
  struct Case {
    const char* what;
    bool keptCollides;
    bool hit;
  } cases[] = {{"a sector object without object collision", false, false}, {"one with it", true, true}};
  for (const Case& c : cases) {
    kept->SetObjectCollision(c.keptCollides);
    // The mover is used again in each case, so a result left from an earlier test would be taken
    // for a new one.
    mover->flags &= ~OB_FLAG_COLLISION_RESULTS;
    EXPECT_EQ(ClCollisionManager::TestAgainstWorld(mover), 0) << c.what;
    EXPECT_EQ((mover->flags & OB_FLAG_HIT_SECTOR_OBJECT) != 0, c.hit) << c.what;
  }
  EXPECT_EQ(mover->collisionIndex, -1) << "tested without registering the sector object";
  // The objects live until TearDown, so they must let go of the shared shape before it is freed.
  kept->SetCollisionShape(nullptr);
  mover->SetCollisionShape(nullptr);
  ClCollisionShapeFree(ball);
}

// The picture for a person: drawn objects, a second camera's frustum, the
// sector tree and a grid map in debug drawing, saved beside the program.
TEST_F(ObWorldTest, ASceneWithDebugDrawingIsSaved) {
  ObBytes blob = ObDrawBlob(ObBoxDescription(1, 1, 1));
  ObCamera* viewer = Camera({0, 30, -90});
  // A unit direction falling 1 for every 3 forward: from height 30 and z = -90 the view meets the
  // ground at the origin.
  const MpVector3D down = {0, -0.3162278f, 0.9486833f}, up = {0, 1, 0};
  viewer->SetOrientation(&down, &up);
  ASSERT_EQ(viewer->UpdateFrustum(), 0);
  ObCamera* other = LookingAt({1, 0, 1}, 2);
  ObDraw* left = Drawn(blob, {-6, 2, -20});
  ObDraw* right = Drawn(blob, {6, 2, -20});
  const float heights[16] = {0, 1, 2, 1, 1, 2, 3, 2, 0, 1, 2, 1, 0, 0, 1, 0};
  const MpVector3D origin = {-40, 0, -70};
  ClGridMap* grid = ClGridMapCreate(&origin, 4, 4, 10, heights);
  ASSERT_NE(grid, nullptr);

  DrawFrame(viewer, {left, right});
  // The second scene is begun without a clear, so the lines are added to the boxes already drawn.
  R0GrBeginRender();
  const float yellow[4] = {1, 1, 0, 1}, cyan[4] = {0, 1, 1, 1}, magenta[4] = {1, 0, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
  R0GrSetDrawColor(yellow);
  // A copy, so that the camera keeps its own far distance of 1000. The planes are derived from the
  // distances and must be built again after the change.
  MpFrustum shortened = *other->GetFrustum();
  shortened.farDistance = 60;
  MpFrustumBuildPlanes(&shortened);
  MpFrustumDebugDraw(&shortened, 1);
  ClAabbTreeDebugDraw(tree, 0, cyan, magenta, nullptr, 1, 1);
  R0GrSetDrawColor(grey);
  ClGridMapDebugDraw(grid, nullptr, 1);
  // Lines are collected as they are drawn and must be flushed before the scene ends.
  R0GrFlushLines();
  R0GrEndScene();
  EXPECT_NE(ScreenPixel(viewer, {-6, 2, -20}), 0u) << "a drawn object";
  // The picture is taken before R0GrPresent, after which the back buffer need not hold this frame.
  EXPECT_TRUE(SaveFrame("world-scene.png"));
  R0GrPresent();
  // The grid map is no world object, so the fixture's clean-up does not cover it.
  ClGridMapFree(grid);
}

}  // namespace
