// A level built with the archive builder: its instances are placed from
// their creation data, a group's members from the group's member list, and
// the members follow the group.
#include "ArcForms.h"
#include "EvEventManager.h"
#include "MpTestSupport.h"
#include "ObGroup.h"
#include "ResourceTestSupport.h"
#include "RsLevelForms.h"
#include "RsObjectData.h"

using namespace archivetest;

namespace {

// Checks object placement from archive to world space. The fixture writes a level list and one
// level archive, then starts the level, which turns the archive's rows into objects. The test
// fetches those objects by instance id through Placed() and reads their positions through World().
// Only the group itself is moved at the end, so the members' new positions have to come from their
// tie to it.
RsLevelRecord g_registry[] = {
    {1, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
    {0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0},
};

constexpr uint16_t ATTACH = RS_INSTANCE_ATTACH, HAS_DATA = RS_INSTANCE_HAS_DATA;
// Rows with this value become plain positions without a record in the ObFm table, which holds just
// the group that row 101 names.
constexpr uint32_t BUILT_IN_POSITION = 0x40000001;

class PlacedLevelTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    EvEventManager::ShutDown();
    ASSERT_EQ(RsResourceManager::Init(g_registry, 2, 0), 0);
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL), ArcLevelEntry(RS_LEVEL_START, {"L1.bfr"})})})));
    // A group record whose second part is its member list; the members and
    // the instances carry creation data with their positions.
    Write("L1.bfr",
          Build(ArcMakeCat({
              Table("ObFm", true, RS_POOL_LEVEL, 0, {ArcObjectRecord(OB_GROUP, 0x6A, {{"GrFm", 0}, {"GrFm", 0}})}),
              Table("GrFm", true, RS_POOL_LEVEL, 0,
                    {ArcGroupList({{BUILT_IN_POSITION, 301, HAS_DATA, 0, 0x51, OB_POSITION, 4, {1, 0, 0}},
                                   {BUILT_IN_POSITION, 302, HAS_DATA, 0, 0x52, OB_POSITION, 4, {0, 0, 2}}})}),
              SingleBlock("InFm", true, RS_POOL_LEVEL,
                          ArcInstanceBlock({
                              {BUILT_IN_POSITION, 100, HAS_DATA, 0, 0, OB_POSITION, 4, {1, 2, 3}},
                              {0x00000000, 101, HAS_DATA, 0, 0, OB_GROUP, 4, {10, 0, 0}},
                              {BUILT_IN_POSITION, 102, ATTACH, 101},  // the record's own data: at the group
                          })),
          })));
    // Comes last because starting the level needs the registry set up and both archives written.
    StartLevel1();
  }
  void TearDown() override {
    EvEventManager::ShutDown();
    ResourceTest::TearDown();
  }

  // Returns null, with a failure recorded, when the id gives no positioned object, so callers
  // assert on the result before using it.
  static ObPosition* Placed(uint32_t id) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ObBase* object = RsResourceManager::GetObject(id);
    EXPECT_TRUE(ObIsPositioned(object)) << id;
    return ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
  }
  // The 99s match no expected position, so a call that leaves the vector unwritten shows up as a
  // mismatch.
  static MpVector3D World(ObPosition* object) {
    MpVector3D v = {99, 99, 99};
    EXPECT_EQ(object->GetPosition(&v, OB_SPACE_WORLD), 0);
    return v;
  }
};

TEST_F(PlacedLevelTest, InstancesArePlacedFromTheirCreationDataAndMembersFollowTheirGroup) {
  ObPosition* single = Placed(100);
  ASSERT_NE(single, nullptr);
  MpMatrix43 expected;
  MpMatrix43Identity(&expected);
  expected.translation = {1, 2, 3};
  ExpectNear(single->stored, expected, 0);
  ExpectNear(single->GetScaleVector(), {1, 1, 1}, 0);
  EXPECT_EQ(single->sectorIndex, -1);

  ObPosition* group = Placed(101);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetClass(), OB_GROUP);
  ObGroup* members = static_cast<ObGroup*>(group);
  // Two members come from the group's list and the third is instance 102, attached to 101. The
  // list's members take the first places.
  ASSERT_EQ(members->GetMemberCount(), 3u);
  int32_t index = -1;
  const uint32_t second = 0x52;
  EXPECT_EQ(members->FindMember(&second, &index), 0);
  EXPECT_EQ(index, 1);
  ExpectNear(World(group), {10, 0, 0}, 0);
  // The group's {10, 0, 0} plus each member's own offset: {1, 0, 0} gives {11, 0, 0}, and 102 has
  // no offset.
  const MpVector3D before[3] = {{11, 0, 0}, {10, 0, 2}, {10, 0, 0}};
  const MpVector3D after[3] = {{11, 5, 0}, {10, 5, 2}, {10, 5, 0}};
  for (uint32_t i = 0; i < 3; ++i) {
    ObBase* member = members->GetMemberAt(i);
    ASSERT_TRUE(ObIsPositioned(member)) << i;
    EXPECT_TRUE(static_cast<ObPosition*>(member)->IsRelative());
    ExpectNear(World(static_cast<ObPosition*>(member)), before[i]);
  }
  group->MoveXYZ(0, 5, 0, OB_SPACE_WORLD);
  for (uint32_t i = 0; i < 3; ++i) ExpectNear(World(static_cast<ObPosition*>(members->GetMemberAt(i))), after[i]);

  // The activation gave the level its module list.
  EXPECT_NE(MpModuleList::GetCurrent(), nullptr);
}

}  // namespace
