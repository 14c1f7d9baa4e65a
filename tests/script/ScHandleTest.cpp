// Handle safety: whatever cell a script passes, a native either finds a
// live thing of the type it needs or answers as for a bad handle and
// changes nothing. Things keep one handle; deleted things and the things of
// a level that went are never found again.
#include "ScNativeTable.h"
#include "ClCollisionManager.h"
#include "ObDraw.h"
#include "R0Memory.h"
#include "UiInterface.h"
#include "UiItem.h"
#include "UtDict.h"

namespace {

class HandleSafety : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
  }
  void TearDown() override {
    ScScriptingManager::ResetLevel();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0MemoryResetHeap(R0_HEAP_LEVEL1);
    ScScriptingManager::Init();
  }
  static cell Handle(ObBase* o) { return ScHandleOf(o); }
};

// Small numbers, data addresses and handles of the wrong type, with live
// things of every type about.
TEST_F(HandleSafety, StrayCellsAndHandlesOfAnotherTypeNameNothing) {
  ObDraw* drawn = new ObDraw(0x40100002, nullptr, nullptr, nullptr, nullptr);
  (*drawn)[5].SetS32(9);
  NativeTable t;
  t.Slot(0) = Handle(drawn);
  t.Run({
      {"UtDictCreate -1 >1", kAny},
      {"ClContactInfoCreate 1 >2", kAny},
  });
  // Beside the fixed cells, the cells next to each live handle: one off
  // (another type's bits) and sixteen off (the neighbouring handles of the
  // same type, one of them not issued yet).
  std::vector<std::string> strays = {"1", "2", "3", "16", "100", "-1", "0x7FFFFFFF", "va"};
  for (int slot : {0, 1, 2})
    for (cell offset : {1, -1, 16, -16, 15})
      strays.push_back(std::to_string(t.Slot(slot) + offset));
  for (const std::string& s : strays) {
    t.Run({
        {"UtDictGetS32 " + s + " 5", -3},
        {"UtDictSetS32 " + s + " 5 1", -3},
        {"UtDictDelete " + s, -3},
        {"ObObjectGetClass " + s, 65535},
        {"ObObjectSetVisibility " + s + " 1", -3},
        {"ClContactInfoSetResultFlags " + s + " 1", -3},
        {"ClContactInfoDelete " + s, -3},
    });
  }
  t.Run({
      {"UtDictGetS32 @0 5", 9},            // an object is its dictionary
      {"UtDictDelete @0", -3},             // but scripts do not delete it
      {"ObObjectGetClass @1", 65535},      // a dictionary is no object
      {"ObObjectSetVisibility @1 1", -3},
      {"ClContactInfoSetResultFlags @1 1", -3},
      {"ClContactInfoDelete @1", -3},
      {"UtDictGetS32 @2 5", -3},           // a contact is no dictionary
      {"UtDictDelete @2", -3},
      {"ObObjectGetClass @2", 65535},
      {"UtDictGetS32 @1 5", 0},            // all of them still there
      {"ClContactInfoSetResultFlags @2 1", 0},
  });
  EXPECT_EQ((*drawn)[5].GetS32(), 9);
  EXPECT_EQ(drawn->GetClass(), OB_DRAW);
  drawn->Delete();
}

// A deleted object's handle is dead, and an object made after it gets a
// handle of its own even where it takes the same memory.
TEST_F(HandleSafety, DeletedThingsStayGone) {
  ObPosition* first = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  NativeTable t;
  t.Slot(0) = Handle(first);
  t.Run({
      {"ObObjectGetClass @0", OB_POSITION},
      {"ObObjectDelete @0", 0},
      {"ObObjectGetClass @0", 65535},
      {"ObObjectGetParent @0", -3},
      {"UtDictSetS32 @0 1 1", -3},
      {"ObObjectDelete @0", 0},
  });
  ObPosition* second = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(Handle(second), t.Slot(0));
  second->Delete();
}

// A thing has one handle: `this`, a child's parent and the first handle
// given are the same cell.
TEST_F(HandleSafety, AThingKeepsOneHandle) {
  ObPosition* parent = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  ObPosition* child = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  parent->AddChild(child);
  NativeTable t;
  cell handle = Handle(parent);
  t.SetThis(handle);
  t.Slot(0) = Handle(child);
  t.Run({
      {"this", handle},
      {"ObObjectGetParent @0", handle},
      {"UtDictSetS32 @0 1 4", 0},
  });
  EXPECT_EQ((*child)[1].GetS32(), 4);
  parent->Delete();
}

// What a level's scripts made goes with the level: its handles are dead
// once the level's scripts are forgotten, while the global ones live on.
// The level's objects, items and interfaces die with its heap, without
// destructors; the next level's things, made where they were, get handles
// of their own, and the old handles name none of them.
TEST_F(HandleSafety, ALevelsHandlesGoWithIt) {
  NativeTable t;
  t.Run({{"UtDictCreate -1 >1", kAny}});  // global
  const uint32_t record[6] = {3, 0x51, 640, 480, 0, 0};
  void* before[3];
  auto makeLevelThings = [&](int firstSlot, void** things) {
    R0MemorySetHeapID(R0_HEAP_LEVEL1);
    ASSERT_EQ(ScScriptingManager::SetupLevel(), 0);
    auto* object = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
    auto* item = new UiItem(5);
    UiInterface* ui = UiInterface::UiInterfaceFromRecord(record, 8);
    ASSERT_TRUE(object && item && ui);
    things[0] = object, things[1] = item, things[2] = ui;
    t.Slot(firstSlot) = ScHandleOf(object);
    t.Slot(firstSlot + 1) = ScHandleIssue(item, SC_HANDLE_ITEM);
    t.Slot(firstSlot + 2) = ScHandleIssue(ui, SC_HANDLE_INTERFACE);
  };
  auto endLevel = [] {
    ScScriptingManager::ResetLevel();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0MemoryResetHeap(R0_HEAP_LEVEL1);
  };
  makeLevelThings(3, before);
  t.Vec(kVa) = {1, 2, 3};
  t.Run({
      {"UtDictCreate -1 >0", kAny},
      {"ClContactInfoCreate 1 >2", kAny},
      {"UtDictSetS32 @0 1 3", 0},
      {"ObObjectGetClass @3", OB_POSITION},
      {"UiItemGetPriority @4", 5},
      {"UiInterfaceGetType @5", 0x51},
  });
  endLevel();
  t.Run({
      {"UtDictGetS32 @0 1", -3},
      {"UtDictDelete @0", -3},
      {"ClContactInfoDelete @2", -3},
      {"UtDictSetS32 @1 1 3", 0},
      {"UtDictDelete @1", 0},
  });
  void* after[3];
  makeLevelThings(6, after);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);  // what the test keeps outlives the level
  for (int i = 0; i < 3; i++)
    EXPECT_NE(t.Slot(3 + i), t.Slot(6 + i)) << i << (before[i] == after[i] ? ", made where the old one was" : "");
  const std::vector<NativeRow> oldHandles = {
      {"ObObjectGetClass @3", 65535},
      {"ObObjectGetID @3", -1},
      {"ObObjectSetPosition @3 va 2", -3},
      {"UtDictSetS32 @3 1 3", -3},
      {"UiItemGetPriority @4", -3},
      {"UiItemSetVisibility @4 0", -3},
      {"UiInterfaceGetType @5", -3},
      {"UiInterfaceAdd @5 @7", -3},
      {"UiInterfaceAdd @8 @4", -3},
      {"GrGraphicsManagerAddIntr 0 @5", -3},
      {"UiInterfaceSetVisibility @5 0", -3},
  };
  t.Run(oldHandles);
  t.Run({
      {"ObObjectGetClass @6", OB_POSITION},
      {"UiItemGetVisibility @7", 1},
      {"UiInterfaceGetVisibility @8", 1},
      {"UiInterfaceSizeOf @8", 0},
  });
  auto* object = (ObPosition*)after[0];
  EXPECT_EQ(object->GetPositionVector(OB_SPACE_WORLD).x, 0);  // nothing reached the new things
  EXPECT_TRUE(object->empty());
  endLevel();
  t.Run(oldHandles);
}

}  // namespace
