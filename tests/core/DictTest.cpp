// UtDict: ordering by key id, GetType, and the copy rules: CopyEntries keeps
// the types of keys already held, assignment and copying give an equal,
// independent dictionary.
#include "UtDict.h"

#include "R0Debug.h"
#include "SqHeapCheck.h"
#include "UtString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

static UtString MakeString(const char* text) { return UtString(text, R0_STRING_ANSI); }

// GetCString cannot be called on a const string, hence the cast. The pointer belongs to the string
// and must not be used after that string changes or goes away.
static const char* Text(const UtString& s) { return static_cast<const char*>(const_cast<UtString&>(s).GetCString()); }

// Lists the keys in iteration order, so comparing the result checks the order as well as the
// contents.
static std::vector<uint32_t> Keys(const UtDict& d) {
  std::vector<uint32_t> keys;
  for (const auto& entry : d) keys.push_back(entry.first);
  return keys;
}

TEST(DictTest, EntriesAscendByKeyId) {
  UtDict d;
  // The keys with the top bit set tell unsigned from signed ordering: compared as signed numbers,
  // 0x80000000 and 0xFFFFFFFF would come before 0.
  for (uint32_t key : {0x80000000u, 5u, 0xFFFFFFFFu, 0u, 77u}) d[key].SetU32(key);
  EXPECT_EQ(Keys(d), (std::vector<uint32_t>{0u, 5u, 77u, 0x80000000u, 0xFFFFFFFFu}));
}

TEST(DictTest, GetTypeNeverInserts) {
  UtDict d;
  d[3].SetF32(1.0f);
  // Key 4 is held with an empty value and key 9 is not held at all, yet GetType answers
  // UT_TYPE_NONE for both. Only size() and count() tell the two apart.
  d[4];  // looked up with insertion: an empty value
  EXPECT_EQ(d.GetType(3), UT_TYPE_FLOAT);
  EXPECT_EQ(d.GetType(4), UT_TYPE_NONE);
  EXPECT_EQ(d.GetType(9), UT_TYPE_NONE);
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.count(9), 0u);
}

// CopyEntries from {5: the string "x"} into targets of each shape.
TEST(DictTest, CopyEntriesKeepsTheTypesOfKeysAlreadyHeld) {
  // Swallows the debug output while the test runs; the sink is taken away again at the end.
  R0DebugSetSink([](const char*) {});
  UtDict source;
  source[5].SetUtString(MakeString("x"));
  source[6].SetU32(60);

  // The float stays 1.0 because the source has a string under key 5. The clash does not stop the
  // copy: key 6, which is new to the target, still arrives.
  UtDict holdsFloat;
  holdsFloat[5].SetF32(1.0f);
  holdsFloat.CopyEntries(source);
  EXPECT_EQ(holdsFloat.GetType(5), UT_TYPE_FLOAT);
  EXPECT_EQ(holdsFloat.at(5).GetF32(), 1.0f);
  EXPECT_EQ(holdsFloat.at(6).GetU32(), 60u);

  UtDict empty;
  empty.CopyEntries(source);
  EXPECT_STREQ(Text(empty.at(5).GetUtString()), "x");

  // An empty value has no type to keep, so it takes the string just as a missing key would.
  UtDict holdsEmptyValue;
  holdsEmptyValue[5];
  holdsEmptyValue.CopyEntries(source);
  EXPECT_STREQ(Text(holdsEmptyValue.at(5).GetUtString()), "x");

  UtDict sameTypeAndMore;
  sameTypeAndMore[5].SetUtString(MakeString("old"));
  sameTypeAndMore[6].SetU32(1);
  // The source has no key 7, and CopyEntries, unlike assignment, leaves such entries alone.
  sameTypeAndMore[7].SetS32(-7);
  sameTypeAndMore.CopyEntries(source);
  EXPECT_STREQ(Text(sameTypeAndMore.at(5).GetUtString()), "x");
  EXPECT_EQ(sameTypeAndMore.at(6).GetU32(), 60u);
  EXPECT_EQ(sameTypeAndMore.at(7).GetS32(), -7);
  R0DebugSetSink(nullptr);
}

TEST(DictTest, AssignmentGivesExactlyTheSourcesEntries) {
  UtDict source;
  source[9].SetU32(9);
  source[2].GetUtDict()[1].SetUtString(MakeString("deep"));
  UtDict target;
  target[2].SetF32(2.0f);  // another type: replaced, as assignment clears first
  target[4].SetS32(4);     // absent in the source: gone
  target = source;
  EXPECT_EQ(Keys(target), Keys(source));
  EXPECT_EQ(target.GetType(2), UT_TYPE_UTDICT);
  EXPECT_EQ(target.at(9).GetU32(), 9u);

  // Changes a string two levels down in the target. The source would change with it if the nested
  // dictionary were shared instead of copied.
  target[2].GetUtDict()[1].GetUtString() = MakeString("changed");
  EXPECT_STREQ(Text(source.at(2).GetUtDict().at(1).GetUtString()), "deep");

  UtDict copy(source);
  copy[9].SetU32(10);
  EXPECT_EQ(source.at(9).GetU32(), 9u);
  EXPECT_STREQ(Text(copy.at(2).GetUtDict().at(1).GetUtString()), "deep");
}

// As assignment clears the target first, assigning a dictionary to itself would lose everything
// unless that case is handled.
TEST(DictTest, SelfAssignmentKeepsTheEntries) {
  UtDict d;
  d[1].SetUtString(MakeString("kept"));
  const UtDict& same = d;
  d = same;
  d.CopyEntries(same);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_STREQ(Text(d.at(1).GetUtString()), "kept");
}

// Assigning a dictionary from one of its own values must not destroy the
// source before it is copied.
TEST(DictTest, AssignmentFromANestedChild) {
  uint32_t left = SqBlocksLeftBy([] {
    UtDict d;
    // The child lives inside d, so clearing d for the assignment destroys the very dictionary
    // being read. The block count at the end also shows that neither the old tree nor any interim
    // copy is left allocated.
    UtDict& child = d[1].GetUtDict();
    child[2].SetUtString(MakeString("from the child, long enough for a buffer"));
    child[3].GetUtDict()[4].SetU32(4);
    d = child;
    ASSERT_EQ(Keys(d), (std::vector<uint32_t>{2, 3}));
    EXPECT_STREQ(Text(d.at(2).GetUtString()), "from the child, long enough for a buffer");
    EXPECT_EQ(d.at(3).GetUtDict().at(4).GetU32(), 4u);

    UtVariant v;
    v.GetUtDict()[1].GetUtDict()[2].SetU32(2);
    // The same trap one level up: the variant is assigned from an element of the dictionary it
    // holds itself. Afterwards it must hold the inner {2: 2}.
    v = v.GetUtDict()[1];
    EXPECT_EQ(Keys(v.GetUtDict()), (std::vector<uint32_t>{2}));
  });
  EXPECT_EQ(left, 0u);
}

TEST(DictTest, ClearAndEraseReleaseNestedValues) {
  uint32_t left = SqBlocksLeftBy([] {
    UtDict d;
    for (uint32_t i = 0; i < 4; ++i) {
      UtDict& level = d[i].GetUtDict();
      level[i].GetUtDict()[i].SetUtString(MakeString("nested string that needs its own buffer"));
    }
    d.erase(0);
    // The copy is made after key 0 is erased and outlives the clearing of d, so three subtrees are
    // released twice over, once by clear() and once by the copy's destructor.
    UtDict copy(d);
    d.clear();
  });
  EXPECT_EQ(left, 0u);
}
