// The model cache: sharing by file name and by memory image, reference
// counts, growth, contexts, and the release of a context's models.
#include "PR_ModelCache.h"
#include "PR_ProFixture.h"
#include "ProWriter.h"
#include "SqTestFiles.h"

namespace {

// Loads small triangle models, written by the tests as files in a scratch folder or as images in
// memory, through a cache of 128 slots. The tests compare the returned pointers and read the
// reference counts straight from the slots. The current heap ID decides the context in which a
// load, a lookup or a free works, so tests change context with SqScopedHeapId blocks. The cache is
// created after the base fixture is set up and freed before that is torn down.
class ModelCacheTest : public PR_ProFixture {
protected:
  std::string folder = SqTestFolder("modelcache");
  std::vector<uint8_t> image = PwWriteModel(PwTriangleModel("image"));

  void SetUp() override {
    PR_ProFixture::SetUp();
    CreateDirectoryA(folder.c_str(), nullptr);
    PR_InitializeModelCache(128);
  }
  void TearDown() override {
    {
      // In a level's context the call would free that level's models and leave the cache standing.
      // The context test arrives here with the cache already gone.
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      PR_FreeModelCache();
    }
    SqRemoveTree(folder);
    PR_ProFixture::TearDown();
  }
  std::string File(const std::string& name) {
    const std::string path = folder + "\\" + name;
    PwSaveFile(path, PwWriteModel(PwTriangleModel(name)));
    return path;
  }
  // Scans the slots directly, so it also sees models of other contexts, for which
  // PR_GetModelCacheIndex gives -1. It compares pointers without following them, so a freed model
  // may be passed. The cache must exist.
  int Count(const PR_Object* model) {
    const PR_ModelCache* cache = PR_GetModelCache();
    for (int i = 0; i < cache->slotCount; ++i)
      if (cache->slots[i].model == model) return cache->slots[i].refCount;
    return -1;
  }
};

TEST_F(ModelCacheTest, OneFileNameGivesOneModelUntilItsLastRelease) {
  const std::string path = File("a.pro");
  PR_Object* first = PR_LoadPROFile(path.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, path.c_str()) << "named after the file";
  EXPECT_EQ(PR_LoadPROFile(path.c_str()), first);
  EXPECT_EQ(Count(first), 2);
  const int slot = PR_GetModelCacheIndex(first);
  EXPECT_FALSE(PR_IsLastModelReference(slot));
  // The return value is the number of references left. At 0 the model is freed and its slot given
  // up, so first is only compared from then on.
  EXPECT_EQ(PR_ReleasePRO(first), 1);
  EXPECT_TRUE(PR_IsLastModelReference(slot));
  EXPECT_EQ(PR_ReleasePRO(first), 0);
  EXPECT_EQ(PR_GetModelCacheIndex(first), -1);
  EXPECT_EQ(PR_LoadPROFile((folder + "\\missing.pro").c_str()), nullptr);
}

TEST_F(ModelCacheTest, AMemoryImageIsSharedByAddressNotByBytes) {
  PR_Object* first = PR_LoadPROFromMemory("E1_00.PRM", image.data(), int32_t(image.size()));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "E1_00.PRM");
  // The same address gives the same model despite another name. Below, equal bytes and an equal
  // name at another address give a second model.
  EXPECT_EQ(PR_LoadPROFromMemory("other name", image.data(), int32_t(image.size())), first);
  std::vector<uint8_t> copy = image;
  PR_Object* second = PR_LoadPROFromMemory("E1_00.PRM", copy.data(), int32_t(copy.size()));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // A freed slot forgets its image: a new image at that address is another model.
  EXPECT_EQ(PR_ReleasePRO(second), 0);
  const PR_ModelCache* cache = PR_GetModelCache();
  for (int i = 0; i < cache->slotCount; ++i)
    if (!cache->slots[i].model) {
      EXPECT_EQ(cache->slots[i].sourceKey, nullptr) << i;
    }
}

TEST_F(ModelCacheTest, The129thModelGrowsTheCacheBy100Slots) {
  // Each copy has its own address, so none is shared and 129 slots are needed: 128 + 100 = 228.
  std::vector<std::vector<uint8_t>> images(129, image);
  for (auto& bytes : images) ASSERT_NE(PR_LoadPROFromMemory("m", bytes.data(), int32_t(bytes.size())), nullptr);
  EXPECT_EQ(PR_GetModelCache()->slotCount, 228);
  // The last model sits in the first of the new slots.
  EXPECT_EQ(PR_GetModelCacheIndex(PR_GetModelCache()->slots[128].model), 128);
}

// A model of one level's heap is never handed to another level; a model of
// context 0 serves every context. Freeing a context frees its models
// whatever their counts; freeing context 0 frees all and the cache.
TEST_F(ModelCacheTest, ContextsKeepTheirModelsApartAndFreeThemTogether) {
  const std::string global = File("global.pro"), level = File("level.pro");
  // Taken before the first load, so that each level's heap can be shown to return to its starting
  // count.
  const uint32_t level1 = SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, level2 = SqHeapStats(R0_HEAP_LEVEL2).blocksInUse;
  PR_Object* shared = PR_LoadPROFile(global.c_str());
  PR_Object* own = nullptr;
  {
    SqScopedHeapId two(R0_HEAP_LEVEL2);
    // This is the second reference to the shared model. Nobody releases it, so the count is still
    // 2 after level 2 is freed.
    EXPECT_EQ(PR_LoadPROFile(global.c_str()), shared);
    own = PR_LoadPROFile(level.c_str());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(PR_LoadPROFile(level.c_str()), own);
  }
  {
    SqScopedHeapId one(R0_HEAP_LEVEL1);
    PR_Object* other = PR_LoadPROFile(level.c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, own) << "level 2's model stays in level 2";
    EXPECT_EQ(PR_GetModelCacheIndex(own), -1) << "not a slot of this context";
  }
  {
    SqScopedHeapId two(R0_HEAP_LEVEL2);
    PR_FreeModelCache();
  }
  EXPECT_EQ(Count(own), -1) << "freed with two references";
  EXPECT_EQ(Count(shared), 2);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL2).blocksInUse, level2);
  {
    SqScopedHeapId global0(R0_HEAP_GLOBAL);
    PR_FreeModelCache();
  }
  EXPECT_EQ(PR_GetModelCache(), nullptr);
  // Level 1's model was never released, so freeing from context 0 must have given its blocks back.
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, level1);
  PR_Object* uncached = PR_LoadPROFile(global.c_str());
  ASSERT_NE(uncached, nullptr) << "still loads, uncached";
  EXPECT_EQ(PR_GetModelCacheIndex(uncached), -1);
  // A model loaded without a cache has no slot or count, so the caller frees it directly.
  PR_FreeObject(uncached);
}

}  // namespace
