// Groups: stable member indices with null entries counted, members by index,
// key and name, members that follow the group, and refused members.
#include "ObGroup.h"
#include "ObTestSupport.h"
#include "UtString.h"

namespace {

// The fixture puts an inactive group at (10, 0, 0), and the tests add members and look them up
// again. Adding makes the object a child of the group and appends it to the member list, while
// removing it clears its entry but keeps the place. Lookups by key or name go through idKey, which
// Member() sets by hand.
class GroupTest : public ObTest {
protected:
  ObGroup* group = nullptr;
  void SetUp() override {
    ObTest::SetUp();
    group = Make<ObGroup>(ObCreation().Vector(40, {10, 0, 0}));
  }
  ObBase* Member(uint32_t idKey) {
    ObBase* object = MakeAt({0, 0, 0});
    object->idKey = idKey;
    return object;
  }
};

TEST_F(GroupTest, IndicesStayStableAndARemovedMemberLeavesANullThatCounts) {
  int32_t index = 99;
  ObBase* members[3];
  for (int i = 0; i < 3; ++i) {
    members[i] = Member(uint32_t(i));
    EXPECT_EQ(group->AddMember(members[i], &index), 1000);
    EXPECT_EQ(index, i);
    EXPECT_EQ(members[i]->GetParent(), group);
  }
  // The list is now 0, null, 2 and its count stays 3.
  EXPECT_EQ(group->RemoveChild(members[1]), 1001);
  EXPECT_EQ(members[1]->GetParent(), nullptr);
  EXPECT_EQ(group->GetMemberCount(), 3u);
  // Starts non-null so that the null read back must have been written by GetMember().
  ObBase* out = members[0];
  EXPECT_EQ(group->GetMember(1, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(group->GetMemberAt(2), members[2]);
  // Appended at index 3; the gap at 1 is not filled again.
  EXPECT_EQ(group->AddChild(members[1]), 1000);  // a child is always a member
  EXPECT_EQ(group->GetMemberAt(3), members[1]);

  // Past the count: an error, and null rather than a read past the list.
  out = members[0];
  // Four entries make 3 the last index. The refusal leaves the output untouched.
  EXPECT_EQ(group->GetMemberIndexed(4, &out), -6);
  EXPECT_EQ(out, members[0]);
  EXPECT_EQ(group->GetMemberAt(4), nullptr);
  EXPECT_EQ(group->GetMemberAtIndexed(100), nullptr);

  // A null member takes an index of its own; the list grows past its first room.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(group->AddMember(nullptr, &index), 0);
  // Twenty nulls after index 3 take 4 to 23.
  EXPECT_EQ(index, 23);
  EXPECT_EQ(group->GetMemberAt(23), nullptr);
}

TEST_F(GroupTest, FindingAMemberReportsTheLastMatchAndAnEmptyNameIsRefused) {
  UtString wheel("Wheel", 0);
  int32_t index;
  group->AddMember(Member(7), &index);
  group->AddMember(nullptr, &index);
  group->AddMember(Member(wheel.GetHash()), &index);
  group->AddMember(Member(7), &index);

  struct Case {
    uint32_t key;
    int result;
    // The list holds 7, null, Wheel's hash, 7. Key 7 matches at 0 and 3 and reports 3; key 8
    // matches nothing, so the index keeps its -9.
    int32_t index;
  } cases[] = {{7, 0, 3}, {wheel.GetHash(), 0, 2}, {8, -5, -9}};
  for (const Case& c : cases) {
    int32_t found = -9;
    EXPECT_EQ(group->FindMember(&c.key, &found), c.result) << c.key;
    EXPECT_EQ(found, c.index) << c.key;
  }
  int32_t found = -9;
  EXPECT_EQ(group->FindMemberByName(&wheel, &found), 0);
  EXPECT_EQ(found, 2);
  UtString empty;
  found = -9;
  EXPECT_EQ(group->FindMemberByName(&empty, &found), -3);
  EXPECT_EQ(found, -9);
}

TEST_F(GroupTest, MembersAreRelativeAndFollowTheGroup) {
  ObPosition* member = MakeAt({1, 2, 3});
  ObPosition* placed = MakeAt({50, 50, 50});
  int32_t index;
  ASSERT_EQ(group->AddMember(member, &index), 1000);
  MpVector3D offset = {0, 0, 5};
  // The offset replaces the object's own place: 50, 50, 50 is dropped and it lands at (10, 0, 0) +
  // (0, 0, 5).
  ASSERT_EQ(group->AddMemberAt(placed, &offset, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(member->IsRelative());
  EXPECT_TRUE(placed->IsRelative());
  ExpectNear(WorldPosition(member), {11, 2, 3});
  ExpectNear(WorldPosition(placed), {10, 0, 5});

  group->MoveXYZ(0, 4, 0, OB_SPACE_WORLD);
  group->RotateAroundY(kPi);
  // The group is now at (10, 4, 0), and the half turn negates x and z: (1, 2, 3) becomes (-1, 2,
  // -3), which gives (9, 6, -3).
  ExpectNear(WorldPosition(member), {9, 6, -3});
  ExpectNear(WorldPosition(placed), {10, 4, -5});
}

TEST_F(GroupTest, ARefusedObjectIsNotListed) {
  ObPosition* other = MakeAt({0, 0, 0});
  ObBase* owned = Member(1);
  ASSERT_EQ(other->AddChild(owned), 1000);
  ObGroup* inner = Make<ObGroup>();
  int32_t index;
  ASSERT_EQ(group->AddMember(inner, &index), 1000);

  struct Case {
    const char* name;
    ObGroup* adder;
    ObBase* object;
    int result;
  } cases[] = {{"itself", group, group, -3}, {"an ancestor", inner, group, -3}, {"another's child", group, owned, -1002}};
  for (const Case& c : cases) {
    // Preset to 5 to show that a refusal writes -1.
    index = 5;
    EXPECT_EQ(c.adder->AddMember(c.object, &index), c.result) << c.name;
    EXPECT_EQ(index, -1) << c.name;
  }
  // Just inner: a refused object does not even leave a null entry.
  EXPECT_EQ(group->GetMemberCount(), 1u);
  EXPECT_EQ(inner->GetMemberCount(), 0u);
  EXPECT_EQ(owned->GetParent(), other);
}

}  // namespace
