// Levels: loading into the other slot and heap, activation with its
// set-ups and progress, the objects an instance block, a group list and a
// request make, their bindings from the game's registry, and what a level
// change leaves behind (nothing).
#include "AmxNatives.h"
#include "ArcForms.h"
#include "AsmAssembler.h"
#include "SqQuietBoxes.h"
#include "ArchiveTestSupport.h"
#include "ResourceTestSupport.h"
#include "EvEventManager.h"
#include "ObCamera.h"
#include "PR_Input.h"
#include "R0EngineFrame.h"
#include "R0StringTable.h"
#include "RsEngineManager.h"
#include "RsLevelForms.h"
#include "RsObjectData.h"
#include "RsResourceManager.h"
#include "SqSystemTest.h"
#include "SqTestDevice.h"

#include <algorithm>
#include <cstring>

using namespace archivetest;
using blocktest::FromBig;
using blocktest::TraceCapture;

namespace {

// What the level procedures saw last; kept in plain numbers, so that calls
// allocate nothing.
struct ProcedureCall {
  int count;
  int levelId, phase, status;
};
ProcedureCall g_call;

void levelProcedure(RsLevelInitInfo* info) {
  g_call = {g_call.count + 1, info->GetLevelID(), info->IsBackground() ? 1 : 0, int(info->GetStatus())};
}

std::vector<float> g_progress;
void recordProgress(R0GrViewport*, uint16_t, float fraction) {
  SqScopedHeapId global(R0_HEAP_GLOBAL);
  g_progress.push_back(fraction);
}

// Level 0's table answers for keys of shared records only (0x20000000 and
// up); level 1 binds its instance 100 and nothing by type.
ObjectBinding g_globalBindings[] = {
    {0x40000001, nullptr, nullptr, 0xB1, nullptr},
    {5, nullptr, nullptr, 0xB5, nullptr},
    {2, nullptr, nullptr, 0xB2, nullptr},
};
ObjectBinding g_startInstances[] = {{100, nullptr, nullptr, 0xC100, nullptr}};
RsLevelRecord g_registry[] = {
    {1, levelProcedure, nullptr, 0, g_startInstances, 1, nullptr, 0},
    {0, levelProcedure, g_globalBindings, 3, nullptr, 0, nullptr, 0},
    {2, levelProcedure, nullptr, 0, nullptr, 0, nullptr, 0},
};

constexpr uint16_t ATTACH = RS_INSTANCE_ATTACH, HAS_DATA = RS_INSTANCE_HAS_DATA;
constexpr uint32_t BUILT_IN_BASE = 0x40000000, BUILT_IN_POSITION = 0x40000001, BUILT_IN_CAMERA = 0x40000002;

class LevelTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    EvEventManager::ShutDown();
    g_call = {};
    ASSERT_EQ(RsResourceManager::Init(g_registry, 3, 0), 0);
    WriteGame();
    ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), 0);
    g_call = {};  // level 0's procedure heard the global archive
  }
  void TearDown() override {
    RsResourceManager::SetProgressCallback(nullptr);
    EvEventManager::ShutDown();
    ResourceTest::TearDown();
  }

  // The global archive: levels 0 (global) to 7, a global position record and
  // one global instance (7); the start level's archive: a group, a world and
  // a base record, an on-demand base record, the group's members and nine
  // instances.
  void WriteGame() {
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL | RS_LEVEL_CHANNELS),
                                           ArcLevelEntry(RS_LEVEL_START, {"L1.bfr"}), ArcLevelEntry(0, {"L2.bfr"}),
                                           ArcLevelEntry(0, {"L2.bfr"}), ArcLevelEntry(0, {"L2.bfr", "Missing.bfr"}),
                                           ArcLevelEntry(0, {"Broken.bfr"}), ArcLevelEntry(0, {"Scripted.bfr"}),
                                           ArcLevelEntry(0, {"Scripted.bfr"})}),
                            Table("ObFm", true, RS_POOL_GLOBAL, 0, {ArcObjectRecord(OB_POSITION, 0x600D)}),
                            SingleBlock("InFm", true, RS_POOL_GLOBAL, ArcInstanceBlock({{0x80000000, 7}}))})));
    Write("L1.bfr",
          Build(ArcMakeCat({
              Table("ObFm", false, RS_POOL_LEVEL, 0,
                    {ArcObjectRecord(OB_GROUP, 0x6A, {{"GrFm", 0}, {"GrFm", 0}}), ArcObjectRecord(OB_WORLD, 0x60),
                     ArcObjectRecord(OB_BASE, 0x0B)}),
              Table("ObFm", false, RS_POOL_LEVEL_ON_DEMAND, 0, {ArcObjectRecord(OB_BASE, 0x0D)}),
              Table("GrFm", false, RS_POOL_LEVEL, 0,
                    {ArcGroupList({{BUILT_IN_BASE, 300, 0, 0, 0xAB}, {BUILT_IN_POSITION, 301}})}),
              SingleBlock("InFm", false, RS_POOL_LEVEL,
                          ArcInstanceBlock({
                              {0x00000001, 10},                                       // the world
                              {BUILT_IN_BASE, 100, 0, 0, 0x1234},                     // bound by instance id
                              {BUILT_IN_POSITION, 101, ATTACH, 100},                  // level 0 binds its type
                              {BUILT_IN_BASE, 102, ATTACH, 103},                      // its parent comes later
                              {BUILT_IN_POSITION, 103},
                              {0x00000000, 104},                                      // the group
                              {BUILT_IN_BASE, 105, ATTACH, 7},                        // under the global object
                              {BUILT_IN_CAMERA, 106},
                              {0x00000002, 107, HAS_DATA, 0, 0, OB_BASE, 9},          // its own priority
                          })),
          })));
    Write("L2.bfr", Build(ArcMakeCat({SingleBlock("InFm", true, RS_POOL_LEVEL,
                                                  ArcInstanceBlock({{BUILT_IN_BASE, 200}, {BUILT_IN_BASE, 201, ATTACH, 7}}))})));
    // A name block whose count claims more pairs than it holds.
    Write("Broken.bfr", Build(ArcMakeCat({SingleBlock("IdFm", false, RS_POOL_LEVEL,
                                                      ArcData().U32(9).U32(0).U8(1).Zeros(3).U32(1).U32(2))})));
  }

  // Loads and activates a level as a level change does; the caller goes on
  // in the global heap.
  static int ChangeLevel(uint16_t levelId) {
    int result = RsResourceManager::LoadLevel(levelId, nullptr);
    if (result >= 0) result = RsResourceManager::ReinitializeManagers(levelId);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    return result;
  }

  // Work in the active level's slot, as the game's code after activation.
  template <typename Work> static auto InLevel(Work work) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return work();
  }
  static ObBase* Object(uint32_t id) {
    return InLevel([id] { return RsResourceManager::GetObject(id); });
  }
};

std::vector<std::string> ProgressLines() {
  std::vector<std::string> lines;
  for (const std::string& line : TraceCapture::Lines())
    if (line.rfind("Progress -- ", 0) == 0) lines.push_back(line.substr(0, line.find('\n')));
  return lines;
}

TEST_F(LevelTest, TheStartLevelActivatesInSlotOneWithItsSetUpsProgressAndObjects) {
  ASSERT_EQ(RsResourceManager::GetStartLevel(), 1);
  ASSERT_EQ(RsResourceManager::LoadLevel(1, nullptr), 0);
  EXPECT_EQ(RsLevelGetLoadingSlot()->index, 1);
  EXPECT_EQ(RsLevelGetLoadingHeap(), R0_HEAP_LEVEL1);
  EXPECT_EQ(EvEventManager::GetPendingLevel(), 1);
  EXPECT_EQ(R0MemoryFindHeap(RsStoreFindBlockForm(&RsLevelGetLoadingSlot()->resident, RsMakeFormType("InFm"))),
            R0_HEAP_LEVEL1);

  SqTestDevice device;
  ASSERT_TRUE(device.Ready());
  RsResourceManager::SetProgressCallback(recordProgress);
  g_progress.clear();
  TraceCapture trace;
  int result = RsResourceManager::ReinitializeManagers(1);
  R0HeapID caller = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_GE(result, 0);  // the last instance's, queued
  EXPECT_EQ(caller, R0_HEAP_LEVEL1);
  EXPECT_EQ(RsLevelGetActiveSlot()->index, 1);
  EXPECT_EQ(RsLevelGetActiveHeap(), R0_HEAP_LEVEL1);
  EXPECT_EQ(RsLevelGetLoadingHeap(), R0_HEAP_LEVEL2);
  EXPECT_EQ(InLevel([] { return RsResourceManager::GetLevelID(); }), 1);

  const std::vector<std::string> steps = {
      "Progress -- Reinitializing engine managers...", "Progress -- >> Resource manager setup...",
      "Progress -- >> Graphics manager setup...",      "Progress -- >> File manager setup...",
      "Progress -- >> Sound manager setup...",         "Progress -- >> Event manager setup...",
      "Progress -- >> Message manager setup...",       "Progress -- >> Collision manager setup...",
      "Progress -- >> Scripting manager setup...",     "Progress -- >> Physics setup...",
      "Progress -- Creating object instances...",      "Progress -- User level initialization...",
      "Progress -- Level activation complete!",
  };
  EXPECT_EQ(ProgressLines(), steps);
  EXPECT_EQ(g_call.count, 1);
  EXPECT_EQ(g_call.levelId, 1);
  EXPECT_EQ(g_call.phase, 0);
  EXPECT_EQ(g_call.status, result);
  EXPECT_EQ(TraceCapture::Count("WARNING"), 0);

  // 0.1, the five preparations, the global block's one instance at 0.6,
  // the level's nine between 0.7 and 1, then 1.
  ASSERT_FALSE(g_progress.empty());
  EXPECT_EQ(g_progress.front(), 0.1f);
  EXPECT_EQ(g_progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
  for (float fixed : {0.2f, 0.3f, 0.4f, 0.45f, 0.5f, 0.6f, 0.7f})
    EXPECT_EQ(std::count(g_progress.begin(), g_progress.end(), fixed), 1) << fixed;
  EXPECT_EQ(std::count_if(g_progress.begin(), g_progress.end(), [](float f) { return f >= 0.7f && f < 1.0f; }), 9);

  // The objects, by the ids their instances give.
  ObBase* world = Object(10);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->GetClass(), OB_WORLD);
  EXPECT_EQ(InLevel([] { return RsResourceManager::GetWorldObject(); }), world);
  ObBase* bound = Object(100);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->GetUserData(), 0xC100u);
  EXPECT_EQ(bound->GetIDKey(), 0x1234u);
  EXPECT_TRUE(bound->GetFlags() & OB_FLAG_ACTIVE);
  ObBase* child = Object(101);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), bound);
  EXPECT_EQ(child->GetUserData(), 0xB1u);  // level 0's binding of its shared type
  ObBase* early = Object(102);
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->GetParent(), nullptr);
  EXPECT_FALSE(early->GetFlags() & OB_FLAG_ACTIVE);
  ASSERT_NE(Object(7), nullptr);
  EXPECT_EQ(Object(105)->GetParent(), Object(7));
  ObBase* own = Object(107);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetPriority(), 9);
  EXPECT_EQ(own->GetUserData(), 0u);  // level 0 binds the type 2, but only shared types look there
  EXPECT_EQ(own->held, nullptr);      // a resident record without handles holds nothing

  // The group's members: numbered in the slot, with their id keys, as its children.
  ObBase* group = Object(104);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetClass(), OB_GROUP);
  ObBase* first = Object(0x08000001);
  ObBase* second = Object(0x08000002);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetIDKey(), 0xABu);
  EXPECT_EQ(first->GetParent(), group);
  EXPECT_EQ(second->GetClass(), OB_POSITION);
  EXPECT_EQ(second->GetParent(), group);

  ObCamera** cameras = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(InLevel([&] { return RsResourceManager::GetCameraList(&cameras, &count); }), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(static_cast<ObBase*>(cameras[0]), Object(106));
}

TEST_F(LevelTest, LevelChangesAlternateSlotsAndHeapsAndLeaveNothingOfTheLevelBefore) {
  const uint32_t globalBlocks = SqHeapStats(R0_HEAP_GLOBAL).blocksInUse;
  ASSERT_GE(ChangeLevel(1), 0);
  ObBase* global = Object(7);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(R0MemoryFindHeap(global), R0_HEAP_LEVEL1);

  ASSERT_GE(ChangeLevel(2), 0);
  EXPECT_EQ(RsLevelGetActiveSlot()->index, 0);
  EXPECT_EQ(RsLevelGetActiveHeap(), R0_HEAP_LEVEL2);
  EXPECT_EQ(RsLevelGetLoadingHeap(), R0_HEAP_LEVEL1);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, 0u);  // the start level went with its heap
  EXPECT_EQ(Object(100), nullptr);
  EXPECT_EQ(InLevel([] { return RsResourceManager::GetWorldObject(); }), nullptr);
  ObBase* next = Object(201);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(R0MemoryFindHeap(next), R0_HEAP_LEVEL2);
  ASSERT_NE(Object(7), nullptr);  // the global instances are made anew in each level
  EXPECT_EQ(next->GetParent(), Object(7));
  EXPECT_EQ(R0MemoryFindHeap(Object(7)), R0_HEAP_LEVEL2);

  const int calls = g_call.count;
  ASSERT_GE(ChangeLevel(3), 0);
  EXPECT_EQ(RsLevelGetActiveSlot()->index, 1);
  EXPECT_EQ(RsLevelGetActiveHeap(), R0_HEAP_LEVEL1);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL2).blocksInUse, 0u);
  EXPECT_EQ(R0MemoryFindHeap(Object(200)), R0_HEAP_LEVEL1);
  // No level left anything in heap 0 (the start level's open archive, kept
  // there, was closed with it).
  EXPECT_EQ(SqHeapStats(R0_HEAP_GLOBAL).blocksInUse, globalBlocks);
  EXPECT_EQ(g_call.count, calls);  // level 3 is not in the registry: no procedure
}

// An archive whose on-demand tables go to the level's store and to the
// global one is read by both: the level's unload leaves it open for the
// global entries, and the last store closes it, once (a second close would
// free its record twice and end the program with the memory error).
TEST_F(LevelTest, AnArchiveReadByALevelAndTheGlobalStoreStaysOpenUntilBothAreDone) {
  Write("L2.bfr", Build(ArcMakeCat({
                      Table("ObFm", false, RS_POOL_LEVEL_ON_DEMAND, 0, {ArcObjectRecord(OB_BASE, 0x0D)}),
                      Table("ObFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {ArcObjectRecord(OB_BASE, 0x0E)}),
                  })));
  auto fetchGlobal = [] {
    RsResourceHandle handle{RsMakeFormType("ObFm"), 0x20000000, nullptr, 0};
    if (RsResourceManager::FindResource(&handle) < 0) return Bytes();
    Bytes bytes(static_cast<uint8_t*>(handle.data), static_cast<uint8_t*>(handle.data) + handle.length);
    RsResourceManager::UnlockResource(&handle);
    return bytes;
  };
  ASSERT_GE(ChangeLevel(2), 0);
  const Bytes first = fetchGlobal();
  ASSERT_FALSE(first.empty());

  ASSERT_GE(ChangeLevel(1), 0);  // level 2's slot lets go of the file
  EXPECT_EQ(fetchGlobal(), first) << "the global entry is read again after the change";
  EXPECT_FALSE(DeleteFileA(PathOf("L2.bfr").c_str())) << "the global store keeps the archive open";

  RsResourceManager::ShutDown();
  RsResourceManager::Init(nullptr, 0, 0);
  EXPECT_TRUE(DeleteFileA(PathOf("L2.bfr").c_str())) << "closed at shutdown";
}

// A string table made in a level heap is forgotten when the level change
// resets that heap: neither its old address nor a block stored as prepared
// that later sits in the same heap is registered, and its id finds nothing.
TEST_F(LevelTest, AStringTableOfALevelHeapIsForgottenWithItsHeap) {
  ASSERT_GE(ChangeLevel(1), 0);
  const R0HeapID heap = RsLevelGetLoadingHeap();  // empty: the table is its first block
  R0StringTable* table = nullptr;
  {
    SqScopedHeapId inHeap(heap);
    table = R0StringTableCreate(7, 1);
  }
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(R0MemoryFindHeap(table), heap);
  ASSERT_EQ(R0StringTableAdd(table), 0);
  const uint32_t id = R0StringTableMakeId(7, 0);
  ASSERT_EQ(R0StringTableGetString(id), R0StringTableGetEntry(table, 0));
  const uint32_t bytes = sizeof(R0StringTable) + sizeof(R0StringTableEntry);
  const Bytes stored(reinterpret_cast<uint8_t*>(table), reinterpret_cast<uint8_t*>(table) + bytes);

  ASSERT_GE(ChangeLevel(2), 0);  // level 2 loads into the table's heap
  ASSERT_GE(ChangeLevel(1), 0);  // and its heap is reset when level 1 replaces it
  ASSERT_EQ(RsLevelGetLoadingHeap(), heap);
  void* again = R0MemoryAllocFromHeap(bytes, heap);  // most likely at the table's old address
  ASSERT_NE(again, nullptr);
  memcpy(again, stored.data(), bytes);
  EXPECT_EQ(R0StringTableAdd(static_cast<R0StringTable*>(again)), -1) << (again == table ? "same address" : "");
  EXPECT_EQ(R0StringTableAdd(table), -1);
  EXPECT_EQ(R0StringTableGetString(id), nullptr);
  R0MemoryFreeToHeap(again, heap);
}

TEST_F(LevelTest, AFailedLoadLeavesTheSlotEmptyAndAWrongIdChangesNothing) {
  ASSERT_GE(ChangeLevel(1), 0);
  EXPECT_EQ(RsResourceManager::LoadLevel(4, nullptr), RS_ARCHIVE_NOT_OPENED);  // its second file is missing
  RsLevelSlot* loading = RsLevelGetLoadingSlot();
  EXPECT_EQ(loading->levelId, RS_NO_LEVEL);
  EXPECT_EQ(RsStoreFindBlockForm(&loading->resident, RsMakeFormType("InFm")), nullptr);  // nothing of the first
  EXPECT_EQ(SqHeapStats(RsLevelGetLoadingHeap()).blocksInUse, 0u);

  const int calls = g_call.count;
  for (uint16_t wrong : {uint16_t(4), uint16_t(1)})
    EXPECT_EQ(RsResourceManager::ActivateLevel(wrong), -3009) << wrong;
  ASSERT_EQ(RsResourceManager::LoadLevel(2, nullptr), 0);
  EXPECT_EQ(RsResourceManager::ActivateLevel(3), -3009);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  EXPECT_EQ(g_call.count, calls);
  EXPECT_EQ(RsLevelGetActiveSlot()->index, 1);
  EXPECT_NE(Object(100), nullptr);
}

// A level whose activation fails after the swap is not left running: the
// frame shows the error box and the loop ends with the failure.
TEST_F(LevelTest, AnActivationThatFailsEndsTheFrameLoopWithTheErrorBox) {
  g_sqTrace.clear();
  g_sqBoxes.clear();
  R0DebugSetSink(SqTraceSink);
  R0SystemSetMessageBoxHook(SqBoxHook);
  R0EngineFrameReset();
  R0SystemConfigReset();
  g_R0SystemConfig.flags = 0;  // nothing waits in the background
  g_R0SystemState = {};
  PR_Input_SetApplicationActive(0);
  R0SystemResetMinFrameTime();
  ASSERT_EQ(RsResourceManager::LoadLevel(5, nullptr), 0);
  int run = R0EngineRun(0);  // its first frame ends with the level change
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0SystemSetMessageBoxHook(SqUnexpectedBox);
  R0DebugSetSink(nullptr);
  R0EngineFrameReset();
  R0SystemResetMinFrameTime();
  R0SystemConfigReset();
  EXPECT_EQ(run, -3010);  // the program ends with exit code 1 on it
  ASSERT_EQ(g_sqBoxes.size(), 1u);
  EXPECT_EQ(g_sqBoxes[0].text, R0SystemErrorRow(R0_ERROR_RESOURCE_IO)->text);
  EXPECT_FALSE(SqTraceLines({"ERROR - RsResourceManager::ReinitializeManagers"}).empty());
  EXPECT_EQ(g_call.count, 0);  // the level's procedure never ran
}

// Two big-endian instance records, typed from the layout: "INST", the
// length, the header (resource id, data class, flags, instance id, id key,
// parent, bone, spline position), then for the second a base object's
// creation data (priority 9) of the class its header names.
Bytes InstanceBlock(const std::string& secondResource, const std::string& secondClass) {
  std::string text = "494E5354 0000001C 40000000 0000 0000 00000001 00000000 00000000 00000000 00000000"
                     "494E5354 00000034 " + secondResource + secondClass +
                     " 0002 00000002 00000000 00000000 00000000 00000000"
                     "0000 0009 00000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";
  return Hex(text.c_str());
}

TEST_F(LevelTest, AnInstanceBlockIsCheckedWholeBeforeAnythingConvertsAndConvertsOnce) {
  ASSERT_GE(ChangeLevel(2), 0);
  auto process = [](RsBlockForm* block) {
    return InLevel([block] { return RsResourceManager::ProcessInstanceData(block, RsLevelGetActiveSlot()); });
  };
  // No such class; a class whose data would run past the record.
  for (const char* broken : {"0063", "0001"}) {
    SCOPED_TRACE(broken);
    Bytes bytes = InstanceBlock("40000000", broken), stored = bytes;
    RsBlockForm block{nullptr, RsMakeFormType("InFm"), 0, FromBig(), bytes.data(), uint32_t(bytes.size())};
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(process(&block), -3010);
      EXPECT_EQ(bytes, stored);  // not one record converted, however often it is tried
      EXPECT_EQ(block.flags, 0u);
    }
  }
  EXPECT_EQ(Object(1), nullptr);

  // Data of a class shorter than its record's (a position object's) refuses
  // that object only.
  {
    TraceCapture trace;
    Bytes bytes = InstanceBlock("40000001", "0000");
    RsBlockForm block{nullptr, RsMakeFormType("InFm"), 0, FromBig(), bytes.data(), uint32_t(bytes.size())};
    EXPECT_GE(process(&block), 0);
    EXPECT_EQ(block.flags, 1u);
    EXPECT_NE(Object(1), nullptr);
    EXPECT_EQ(Object(2), nullptr);
    EXPECT_EQ(TraceCapture::Count("Unable to create object type 40000001."), 1);
  }

  Bytes bytes = InstanceBlock("40000000", "0000");
  RsBlockForm block{nullptr, RsMakeFormType("InFm"), 0, FromBig(), bytes.data(), uint32_t(bytes.size())};
  ASSERT_GE(process(&block), 0);
  Bytes converted = bytes;
  EXPECT_NE(converted, InstanceBlock("40000000", "0000"));
  ASSERT_GE(process(&block), 0);
  EXPECT_EQ(bytes, converted);
  ASSERT_NE(Object(2), nullptr);
  EXPECT_EQ(Object(2)->GetPriority(), 9);
}

TEST_F(LevelTest, ObjectsOnRequestAreNumberedBoundHeldAndDeleted) {
  ASSERT_GE(ChangeLevel(1), 0);
  ObjectBinding* binding = nullptr;
  InLevel([&] {
    EXPECT_EQ(RsResourceManager::FindObjectBinding(5, &binding, RS_BINDING_BY_TYPE), -5);  // level 0 has it, unshared
    EXPECT_EQ(RsResourceManager::FindObjectBinding(BUILT_IN_POSITION, &binding, RS_BINDING_BY_TYPE), 0);
    return 0;
  });
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->userData, 0xB1u);
  EXPECT_EQ(RsResourceManager::ApplyObjectBinding(nullptr, binding), -3);

  // The on-demand record is held by its object until the object is gone.
  ObBase* made = InLevel([] { return RsResourceManager::CreateObject(0x10000000); });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetID(), 0x08000003);  // after the group's two members
  EXPECT_EQ(Object(0x08000003), made);
  ASSERT_NE(made->held, nullptr);
  RsTableEntry* entry = made->held[0];
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->refCount, 1u);
  EXPECT_EQ(InLevel([made] { return made->Delete(); }), 0);
  EXPECT_EQ(Object(0x08000003), nullptr);
  EXPECT_EQ(entry->refCount, 0u);
  EXPECT_EQ(entry->data, nullptr);
  EXPECT_EQ(InLevel([] { return RsResourceManager::DeleteObjectByID(0x08000003); }), -3);

  // Cameras: 32 in a level (the level's own is the first); the 33rd is
  // made but reported.
  ObBase* camera = nullptr;
  ObBase* firstMade = nullptr;
  for (int i = 1; i < 32; ++i) {
    ASSERT_EQ(InLevel([&] { return RsResourceManager::CreateObjectInstance(BUILT_IN_CAMERA, &camera); }), 0) << i;
    if (!firstMade) firstMade = camera;
  }
  EXPECT_EQ(InLevel([&] { return RsResourceManager::CreateObjectInstance(BUILT_IN_CAMERA, &camera); }), -6);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetClass(), OB_CAMERA);
  uint32_t count = 0;
  InLevel([&] { return RsResourceManager::GetCameraList(nullptr, &count); });
  EXPECT_EQ(count, 32u);
  const int32_t firstId = firstMade->GetID();
  EXPECT_EQ(InLevel([firstId] { return RsResourceManager::DeleteObjectByID(uint32_t(firstId)); }), 0);
  InLevel([&] { return RsResourceManager::GetCameraList(nullptr, &count); });
  EXPECT_EQ(count, 31u);

  EXPECT_EQ(InLevel([] { return RsResourceManager::CreateObject(0x40000007); }), nullptr);  // no such record
  EXPECT_EQ(InLevel([] { return RsResourceManager::DeleteFont(reinterpret_cast<R0GrFont*>(0x1234)); }), -3);
  EXPECT_EQ(InLevel([] { return RsResourceManager::CreateFont(nullptr, 8, 8, 0); }), nullptr);
}

}  // namespace

// A level's script: public 0 notes `this` in property 1, public 1 counts its
// runs in property 2, public 2 notes `this` in property 3.
const char kLevelScript[] =
    ".public a_init\n.public b_update\n.public c_gone\n.native this\n.native setproperty\n"
    ".data\nk: .string \"k\"\nn: .cell 0\n.code\n"
    "a_init: proc\npush.c 0\nsysreq.c this\nstack 4\npush.c k\npush.pri\npush.c k\npush.c 1\npush.c 16\n"
    "sysreq.c setproperty\nstack 20\nretn\n"
    "b_update: proc\nload.pri n\nadd.c 1\nstor.pri n\npush.c k\npush.pri\npush.c k\npush.c 2\npush.c 16\n"
    "sysreq.c setproperty\nstack 20\nretn\n"
    "c_gone: proc\npush.c 0\nsysreq.c this\nstack 4\npush.c k\npush.pri\npush.c k\npush.c 3\npush.c 16\n"
    "sysreq.c setproperty\nstack 20\nretn\n";

ArcBytes Assemble(const std::string& source) {
  ArcBytes image;
  std::string error;
  EXPECT_TRUE(AsmAssemble(source, AsmOptions{}, &image, &error)) << error;
  return image;
}

// What the scripts left in the process-wide property list, read by a
// program of its own.
cell Property(int id) {
  std::vector<uint8_t> block = AsmLoadBlock(Assemble(
      ".main main\n.native getproperty\n.data\nk: .string \"k\"\n.code\nmain: proc\npush.c 0\npush.c 0\npush.c k\n"
      "push.c " + std::to_string(id) + "\npush.c 16\nsysreq.c getproperty\nstack 20\nretn\n"));
  AMX amx{};
  cell value = -99;
  EXPECT_EQ(amx_Init(&amx, block.data(), uint32_t(block.size())), AMX_ERR_NONE);
  amx_CoreInit(&amx);
  EXPECT_EQ(amx_Exec(&amx, &value, AMX_EXEC_MAIN), AMX_ERR_NONE);
  amx_Cleanup(&amx);
  return value;
}

TEST_F(LevelTest, TheLevelsScriptRunsTheInitUpdateAndDeleteScriptsOfItsObjects) {
  amx_CoreCleanup(nullptr);
  ArcInstance scripted{BUILT_IN_BASE, 300, HAS_DATA, 0, 0, OB_BASE};
  scripted.scripts = {0, 2, 1};  // init a_init, delete c_gone, update b_update
  Write("Scripted.bfr", Build(ArcMakeCat({SingleBlock("ScFm", true, RS_POOL_LEVEL, ArcData().Raw(Assemble(kLevelScript))),
                                          SingleBlock("InFm", true, RS_POOL_LEVEL, ArcInstanceBlock({scripted}))})));
  ASSERT_GE(ChangeLevel(6), 0);
  ObBase* object = Object(300);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Property(1), 0);  // nothing runs before its first update
  auto frame = [] {
    InLevel([] {
      EvEventManager::UpdateClock(0);
      return EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
    });
  };
  for (int i = 0; i < 3; ++i) frame();
  const cell handle = Property(1);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(Property(2), 3);
  InLevel([object] { return object->Delete(); });
  frame();  // an object in the queue goes in the queue's walk
  EXPECT_EQ(Property(3), handle);  // the delete script still saw the object's handle
  EXPECT_EQ(Property(2), 3);

  // An image the machine refuses ends the activation; its block is as read.
  const ArcBytes broken = {0xE0, 0xF1, 0, 0, 0, 0, 0, 0};
  Write("Scripted.bfr", Build(ArcMakeCat({SingleBlock("ScFm", true, RS_POOL_LEVEL, ArcData().Raw(broken)),
                                          SingleBlock("InFm", true, RS_POOL_LEVEL, ArcInstanceBlock({scripted}))})));
  EXPECT_EQ(ChangeLevel(7), -5001);
  RsBlockForm* block = RsStoreFindBlockForm(&RsLevelGetActiveSlot()->resident, RsMakeFormType("ScFm"));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ArcBytes(static_cast<uint8_t*>(block->data), static_cast<uint8_t*>(block->data) + block->dataSize), broken);
  EXPECT_EQ(Object(300), nullptr);  // no instance was made
  amx_CoreCleanup(nullptr);
}
