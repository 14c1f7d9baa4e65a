// The collision cache: slots used as a range from 0, freed slots taken
// again lowest first, the count dropping only for the last slot, and a
// full cache that refuses before it stores.
#include "ClCollCache.h"
#include "ObPosition.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Objects {
  std::vector<std::unique_ptr<ObPosition>> list;
  explicit Objects(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) list.emplace_back(new ObPosition(1, nullptr, nullptr, nullptr, nullptr));
  }
  ObPosition* operator[](uint32_t i) { return list[i].get(); }
};

TEST(ClCollCacheTest, FreedSlotsAreTakenLowestFirstAndOnlyTheLastLowersTheCount) {
  ClCollCache cache;
  Objects o(5);
  for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(cache.Add(o[i]), 0);
  EXPECT_EQ(cache.Add(o[1]), 0);  // registered already: nothing changes
  EXPECT_EQ(o[1]->collisionIndex, 1);
  EXPECT_EQ(cache.GetCount(), 4u);

  EXPECT_EQ(cache.Remove(o[2]), 0);
  EXPECT_EQ(cache.Remove(o[0]), 0);
  EXPECT_EQ(cache.GetCount(), 4u);  // null slots below the last stay
  EXPECT_EQ(cache.Remove(o[3]), 0);
  EXPECT_EQ(cache.GetCount(), 3u);
  EXPECT_EQ(cache.GetAt(2), nullptr);
  EXPECT_EQ(cache.Remove(o[3]), -6);  // not registered: -1

  const int expected[] = {0, 2, 3};
  for (int slot : expected) {
    ObPosition* next = slot == 0 ? o[0] : slot == 2 ? o[2] : o[4];
    ASSERT_EQ(cache.Add(next), 0);
    EXPECT_EQ(next->collisionIndex, slot);
    EXPECT_EQ(cache.GetAt(uint32_t(slot)), next);
  }
  EXPECT_EQ(cache.GetCount(), 4u);
}

TEST(ClCollCacheTest, TheObjectPastTheLastSlotIsRefusedAndSlot1023KeepsItsObject) {
  ClCollCache cache;
  Objects o(CL_COLL_CACHE_SIZE + 1);
  for (uint32_t i = 0; i < CL_COLL_CACHE_SIZE; ++i) ASSERT_EQ(cache.Add(o[i]), 0) << i;
  EXPECT_EQ(cache.Add(o[CL_COLL_CACHE_SIZE]), -6);
  EXPECT_EQ(o[CL_COLL_CACHE_SIZE]->collisionIndex, -1);
  EXPECT_EQ(cache.GetAt(CL_COLL_CACHE_SIZE - 1), o[CL_COLL_CACHE_SIZE - 1]);

  ASSERT_EQ(cache.Remove(o[500]), 0);  // room again
  EXPECT_EQ(cache.Add(o[CL_COLL_CACHE_SIZE]), 0);
  EXPECT_EQ(o[CL_COLL_CACHE_SIZE]->collisionIndex, 500);
}

}  // namespace
