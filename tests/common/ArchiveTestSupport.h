// Shared by the archive tests: hand-typed bytes, archives built with the
// project's builder and written to a folder of the test's own, managers
// with the built-in registry (one allocating in a level heap, so that a
// test can count and release its blocks, one placing each block before a
// no-access page), and lookups by id.
#pragma once
#include "ArcBuilder.h"
#include "BlockTestSupport.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RsManager.h"
#include "SqHeapCheck.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace archivetest {

using blocktest::Bytes;

// Hexadecimal digits; spaces and anything else between them are ignored.
inline Bytes Hex(const char* text) {
  Bytes bytes;
  int high = -1;
  for (const char* c = text; *c; ++c) {
    if (!isxdigit(uint8_t(*c))) continue;
    int digit = isdigit(uint8_t(*c)) ? *c - '0' : tolower(*c) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(uint8_t(high << 4 | digit));
      high = -1;
    }
  }
  return bytes;
}

inline Bytes Build(const ArcChunk& top, std::vector<ArcMark>* marks = nullptr) {
  ArcBytes bytes;
  std::string error;
  EXPECT_TRUE(ArcBuild(top, &bytes, marks, &error)) << error;
  return bytes;
}

inline ArcData Block(const Bytes& bytes) { return ArcData().Raw(bytes); }

// Forms carrying the version the built-in registry asks of their type (1.0
// for a type it lacks).
inline ArcChunk Versioned(ArcChunk form) {
  if (uint32_t version = RsGetFormVersion(RsCodeFromBytes(reinterpret_cast<const uint8_t*>(form.type.c_str()))))
    form.version = version;
  return form;
}
inline ArcChunk Table(const std::string& type, bool little, uint32_t pool, uint32_t firstId,
                      std::vector<std::optional<ArcData>> entries) {
  return Versioned(ArcMakeTable(type, little, pool, firstId, std::move(entries)));
}
inline ArcChunk SingleBlock(const std::string& type, bool little, uint32_t pool, ArcData data) {
  return Versioned(ArcMakeBlock(type, little, pool, std::move(data)));
}

// The built-in registry, and pools 1 and 2 in the global heap.
class Manager : public RsManager {
public:
  Manager() { AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false); }

  // A lookup by form type and id; the data, or null.
  void* Get(const char (&type)[5], uint32_t id, uint32_t* length = nullptr) {
    RsResourceHandle handle{RsMakeFormType(type), id, nullptr, 0};
    Find(&handle);
    if (length) *length = handle.length;
    return handle.data;
  }
  void Put(const char (&type)[5], uint32_t id) {
    RsResourceHandle handle{RsMakeFormType(type), id, nullptr, 0};
    Release(&handle);
  }
};

// Allocates pools 1 and 2 in a level heap, so that its blocks can be counted
// and the heap reset whole.
class LevelHeapManager : public Manager {
public:
  explicit LevelHeapManager(R0HeapID heap = R0_HEAP_LEVEL2) : m_heap(heap) {}
  int AllocateBlock(uint32_t pool, uint32_t size, void** block) override {
    if (pool != RS_POOL_GLOBAL && pool != RS_POOL_GLOBAL_ON_DEMAND) return Manager::AllocateBlock(pool, size, block);
    *block = R0MemoryAllocFromHeap(size, m_heap);
    return *block ? 0 : -4;
  }

private:
  R0HeapID m_heap;
};

// Blocks that end where a no-access page begins, so that a read past a
// form's data faults. They are released with the set, which must outlive
// the managers that use it.
class GuardedBlocks {
public:
  GuardedBlocks() = default;
  ~GuardedBlocks() {
    for (blocktest::Guarded* block : m_blocks) delete block;
  }
  GuardedBlocks(const GuardedBlocks&) = delete;
  GuardedBlocks& operator=(const GuardedBlocks&) = delete;
  void* Add(uint32_t size) {
    m_blocks.push_back(new blocktest::Guarded(Bytes(size)));
    return m_blocks.back()->data();
  }

private:
  std::vector<blocktest::Guarded*> m_blocks;
};

class GuardedManager : public Manager {
public:
  explicit GuardedManager(GuardedBlocks* blocks) : m_blocks(blocks) {}
  int AllocateBlock(uint32_t pool, uint32_t size, void** block) override {
    if (pool != RS_POOL_GLOBAL && pool != RS_POOL_GLOBAL_ON_DEMAND) return Manager::AllocateBlock(pool, size, block);
    *block = m_blocks->Add(size);
    return 0;
  }

private:
  GuardedBlocks* m_blocks;
};

// A folder of the test's own for archive files, removed afterwards. Managers
// that keep files open must be gone before it is.
class ArchiveTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    m_root = SqTestFolder("sqarchive");
    SqRemoveTree(m_root);
    ASSERT_TRUE(CreateDirectoryA(m_root.c_str(), nullptr));
  }
  void TearDown() override { SqRemoveTree(m_root); }

  std::string PathOf(const std::string& name) const { return m_root + "\\" + name; }
  void Write(const std::string& name, const Bytes& bytes) {
    SqWriteFile(PathOf(name), std::string(bytes.begin(), bytes.end()));
  }
  int Load(RsManager& manager, const std::string& name) {
    SqText path(PathOf(name));
    return manager.LoadFile(R0_LOC_NATIVEPATH_ID, path.get());
  }
  int WriteAndLoad(RsManager& manager, const std::string& name, const Bytes& bytes) {
    Write(name, bytes);
    return Load(manager, name);
  }

  std::string m_root;
};

}  // namespace archivetest
