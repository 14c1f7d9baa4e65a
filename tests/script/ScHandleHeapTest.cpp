// A handle goes with the heap that holds its object, whichever heap the
// code that gave it out was working in: a global object's handle outlives
// every level, a level object's handle dies with its level.
#include "AmxTestScript.h"
#include "ObPosition.h"
#include "R0Memory.h"
#include "ScGameNativesInternal.h"
#include "ScHandle.h"
#include "ScScript.h"
#include "ScScriptingManager.h"

namespace {

// keep stores `this` in the cell kept; poke sets key 7 of the dictionary
// kept names to 1 and leaves the native's result in res.
const char* const kKeeper = R"(
.public keep
.public poke
.pubvar kept kept
.pubvar res res
.native this
.native UtDictSetS32
.data
kept: .cell 0
res:  .cell 0
.code
keep: proc
      push.c 0
      sysreq.c this
      stack 4
      stor.pri kept
      retn
poke: proc
      push.c 1
      push.c 7
      load.pri kept
      push.pri
      push.c 12
      sysreq.c UtDictSetS32
      stack 16
      stor.pri res
      retn
)";

class HandleHeaps : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
    std::vector<uint8_t> image = AssembleOrFail(kKeeper);
    ASSERT_EQ(ScScriptingManager::LoadGlobalScript(image.data(), (uint32_t)image.size()), 0);
    AMX* amx = &ScChooseScript(kGlobal)->amx;
    int index;
    ASSERT_EQ(amx_FindPublic(amx, "keep", &index), AMX_ERR_NONE);
    m_keep = kGlobal | index;
    ASSERT_EQ(amx_FindPublic(amx, "poke", &index), AMX_ERR_NONE);
    m_poke = kGlobal | index;
  }
  void TearDown() override {
    ScScriptingManager::ResetLevel();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0MemoryResetHeap(R0_HEAP_LEVEL1);
    ScScriptingManager::Init();
  }

  static void BeginLevel() {
    R0MemorySetHeapID(R0_HEAP_LEVEL1);
    ASSERT_EQ(ScScriptingManager::SetupLevel(), 0);
  }
  static void EndLevel() {
    ScScriptingManager::ResetLevel();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0MemoryResetHeap(R0_HEAP_LEVEL1);
  }
  static ObPosition* MakeIn(R0HeapID heap) {
    R0HeapID caller = R0MemoryGetHeapID();
    R0MemorySetHeapID(heap);
    auto* object = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
    R0MemorySetHeapID(caller);
    return object;
  }
  static cell Pubvar(const char* name) {
    cell address = 0, *p = nullptr;
    AMX* amx = &ScChooseScript(kGlobal)->amx;
    EXPECT_EQ(amx_FindPubVar(amx, name, &address), AMX_ERR_NONE);
    EXPECT_EQ(amx_GetAddr(amx, address, &p), AMX_ERR_NONE);
    return p ? *p : -99;
  }

  static constexpr int32_t kGlobal = (int32_t)0x80000000;
  int32_t m_keep = -1, m_poke = -1;
};

// The global object's update script runs while the level's heap is the
// caller's: the script keeps the object's handle, and reaches it again in
// the next level and the one after.
TEST_F(HandleHeaps, AGlobalObjectsHandleOutlivesTheLevelsItWasGivenIn) {
  ObPosition* global = MakeIn(R0_HEAP_GLOBAL);
  (*global)[7].SetS32(0);  // the key's entry in the global heap: a level's would go with it
  BeginLevel();
  ASSERT_EQ(ScScriptingManager::CallFunction(global, m_keep, 0), 0);
  cell handle = Pubvar("kept");
  EXPECT_NE(handle, 0);
  EXPECT_EQ(ScObjectHandle(global), handle);  // a native's answer is the same handle
  EndLevel();
  // What the levels saw is checked between them, in the global heap, where
  // the test's own reports outlive the level's.
  for (int level = 0; level < 2; level++) {
    BeginLevel();
    int called = ScScriptingManager::CallFunction(nullptr, m_poke, 0);
    cell result = Pubvar("res");
    EndLevel();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(result, 0) << level;
  }
  EXPECT_EQ(ScHandleObject(handle), global);
  EXPECT_EQ((*global)[7].GetS32(), 1);
  global->Delete();
}

// A level object's handle given to a script working in the global heap, by
// `this` and by a native, dies with the level: the script finds nothing
// where the freed object was.
TEST_F(HandleHeaps, ALevelObjectsHandleGivenInTheGlobalHeapDiesWithItsLevel) {
  BeginLevel();
  ObPosition* first = MakeIn(R0_HEAP_LEVEL1);
  ObPosition* second = MakeIn(R0_HEAP_LEVEL1);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  ASSERT_EQ(ScScriptingManager::CallFunction(first, m_keep, 0), 0);
  cell byThis = Pubvar("kept");
  cell byNative = ScObjectHandle(second);
  ASSERT_EQ(ScHandleObject(byThis), first);
  ASSERT_EQ(ScHandleObject(byNative), second);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  EndLevel();
  EXPECT_EQ(ScHandleObject(byThis), nullptr);
  EXPECT_EQ(ScHandleObject(byNative), nullptr);
  ASSERT_EQ(ScScriptingManager::CallFunction(nullptr, m_poke, 0), 0);
  EXPECT_EQ(Pubvar("res"), -3);
}

}  // namespace
