// The level slot's object table: numbering, replacing and forgetting
// objects against a standard map as the model, in crowded tables whose
// removals fall in the middle of runs, and the one block it keeps in the
// slot's heap.
#include "RsEngineManager.h"
#include "RsObjectMap.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The table never looks into an object: distinct addresses serve.
ObBase* fake(uint32_t n) { return reinterpret_cast<ObBase*>(uintptr_t(0x10000 + 8 * n)); }

class ObjectMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    RsLevelResetAll();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
  void TearDown() override { R0MemoryResetHeap(RsLevelSlotHeap(0)); }

  // Every id the model holds is found with its object, every other id of
  // the range (and its neighbours) is not, and the counts agree.
  static void ExpectSame(const RsObjectMap& map, const std::map<uint32_t, ObBase*>& model, uint32_t range,
                         uint32_t stride) {
    ASSERT_EQ(map.Count(), model.size());
    for (uint32_t k = 0; k < range; ++k) {
      for (uint32_t id : {k * stride, k * stride + 1}) {
        auto found = model.find(id);
        ASSERT_EQ(map.Find(id), found == model.end() ? nullptr : found->second) << "id " << id;
      }
    }
  }
};

TEST_F(ObjectMapTest, AgreesWithAMapThroughPutsReplacementsAndRemovals) {
  // A small range of ids keeps the table crowded with runs; the generator
  // mixes puts, replacements, removals of the right and of the wrong object.
  // Strides give ids that differ only in their high bits.
  struct Case {
    uint32_t range, stride, steps, seed;
  } cases[] = {{40, 2, 2000, 1}, {300, 2, 6000, 7}, {5000, 2, 20000, 3}, {200, 0x10000, 3000, 5}, {24, 0x8000000, 500, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    RsObjectMap map(0);
    std::map<uint32_t, ObBase*> model;
    uint32_t state = c.seed;
    for (uint32_t step = 0; step < c.steps; ++step) {
      state = state * 1103515245u + 12345u;
      const uint32_t id = (state >> 8) % c.range * c.stride, choice = state >> 28;
      if (choice < 9) {
        map.Put(id, fake(step));
        model[id] = fake(step);
      } else {
        auto found = model.find(id);
        const bool right = choice < 14 && found != model.end();
        ObBase* named = right ? found->second : fake(c.steps + step);
        EXPECT_EQ(map.Remove(id, named), right);
        if (right) model.erase(found);
      }
      if (step % 97 == 0) ExpectSame(map, model, c.range, c.stride);
    }
    ExpectSame(map, model, c.range, c.stride);
  }
}

TEST_F(ObjectMapTest, KeepsOneBlockInItsSlotsHeapWhateverTheCallersHeap) {
  const R0HeapID heap = RsLevelSlotHeap(0);
  R0HeapStats before, filled, cleared;
  R0MemoryGetHeapStats(heap, &before);
  RsObjectMap map(0);
  map.Reserve(100);
  for (uint32_t id = 0; id < 3000; ++id) map.Put(0x08000000 | id, fake(id));  // grows past the room reserved
  R0MemoryGetHeapStats(heap, &filled);
  EXPECT_EQ(filled.blocksInUse, before.blocksInUse + 1);
  map.Clear();
  R0MemoryGetHeapStats(heap, &cleared);
  EXPECT_EQ(cleared.blocksInUse, before.blocksInUse);
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(map.Find(0x08000000), nullptr);
  EXPECT_FALSE(map.Remove(0x08000000, fake(0)));
  map.Put(5, fake(5));  // usable again after being emptied
  EXPECT_EQ(map.Find(5), fake(5));
}

}  // namespace
