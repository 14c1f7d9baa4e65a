// Physics module lists: the list operations, the passes that see modules
// added and removed while they run, and the current and pending lists
// chosen by the caller's heap id.
#include "MpModuleList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_calls;

struct Module : MpPhysicsModule {
  char name;
  MpPhysicsModule* addOnFirst = nullptr;     // added by this module's first pass
  MpPhysicsModule* removeOnFirst = nullptr;  // removed by it
  explicit Module(char n) : name(n) {}
  int FirstPass() override {
    g_calls += name;
    if (addOnFirst) MpModuleListAddModule(addOnFirst);
    if (removeOnFirst) MpModuleListRemoveModule(removeOnFirst);
    return 0;
  }
  int SecondPass() override {
    g_calls += char(name - 'a' + 'A');
    return 0;
  }
};

class ModuleListTest : public ::testing::Test {
protected:
  void SetUp() override {
    MpModuleList::Init(0);
    g_calls.clear();
  }
  void TearDown() override {
    MpModuleList::ShutDown();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
};

TEST_F(ModuleListTest, AListHoldsEachModuleOnceUpToThirtyTwo) {
  MpModuleList list;
  Module a('a'), b('b'), c('c');
  EXPECT_EQ(list.AddUnique(&a), 0);
  EXPECT_EQ(list.AddUnique(&a), 0);
  EXPECT_EQ(list.AddUnique(&b), 0);
  EXPECT_EQ(list.GetCount(), 2u);
  uint32_t index = 99;
  EXPECT_EQ(list.Find(&c, &index), -5);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(list.Remove(&c), -5);
  EXPECT_EQ(list.RemoveAt(2), -6);

  // A read past the count answers null and does not grow the list.
  EXPECT_EQ(list.At(5), nullptr);
  EXPECT_EQ(list.At(1000), nullptr);
  EXPECT_EQ(list.GetCount(), 2u);
  ASSERT_NE(list.At(1), nullptr);
  EXPECT_EQ(*list.At(1), &b);

  EXPECT_EQ(list.RemoveAt(0), 0);
  EXPECT_EQ(*list.At(0), &b);
  EXPECT_EQ(list.GetData()[1], nullptr);  // the entry past the new end is cleared

  while (list.GetCount() < MP_MODULE_LIST_SIZE) ASSERT_EQ(list.Add(&c), 0);
  EXPECT_EQ(list.Add(&a), -6);
  EXPECT_EQ(list.AddUnique(&a), -6);
  EXPECT_EQ(*list.At(1000), &c);  // taken as the last entry
}

TEST_F(ModuleListTest, PassesSeeModulesAddedAndRemovedWhileTheyRun) {
  EXPECT_EQ(MpModuleListRunFirstPass(), 0);  // no current list yet
  Module a('a'), b('b'), c('c'), d('d');
  EXPECT_EQ(MpModuleListAddModule(&a), -3);
  EXPECT_EQ(MpModuleListRemoveModule(&a), -3);
  ASSERT_EQ(MpModuleList::ActivatePending(), 0);
  ASSERT_NE(MpModuleList::GetCurrent(), nullptr);
  for (Module* m : {&a, &b, &c}) ASSERT_EQ(MpModuleListAddModule(m), 0);

  EXPECT_EQ(MpModuleListRemoveModule(&a), 0);
  EXPECT_EQ(MpModuleListRunFirstPass(), 0);
  EXPECT_EQ(MpModuleListRunSecondPass(), 0);
  EXPECT_EQ(g_calls, "bcBC");

  // b adds d behind the running index: d runs in the same pass. Then c
  // removes b before it: the entries move down and nothing runs twice.
  b.addOnFirst = &d;
  g_calls.clear();
  MpModuleListRunFirstPass();
  EXPECT_EQ(g_calls, "bcd");
  b.addOnFirst = nullptr;
  c.removeOnFirst = &b;
  g_calls.clear();
  MpModuleListRunFirstPass();
  EXPECT_EQ(g_calls, "bc");  // b at 0 ran; c at 1 removed it, so d moved to 1
  g_calls.clear();
  c.removeOnFirst = nullptr;
  MpModuleListRunFirstPass();
  EXPECT_EQ(g_calls, "cd");

  // A null entry is passed over.
  MpModuleList::GetCurrent()->Add(nullptr);
  MpModuleListAddModule(&a);
  g_calls.clear();
  MpModuleListRunSecondPass();
  EXPECT_EQ(g_calls, "CDA");
}

TEST_F(ModuleListTest, APendingListServesOnlyTheThreadLoadingIt) {
  Module a('a'), b('b');
  MpModuleList::ActivatePending();
  MpModuleList* first = MpModuleList::GetCurrent();

  R0MemorySetHeapID(R0_HEAP_LEVEL2);  // the loader
  ASSERT_EQ(MpModuleList::CreatePending(), 0);
  EXPECT_EQ(MpModuleList::CreatePending(), -8000);
  EXPECT_EQ(MpModuleListAddModule(&b), 0);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);  // the running level
  EXPECT_EQ(MpModuleListAddModule(&a), 0);
  EXPECT_EQ(first->GetCount(), 1u);
  EXPECT_EQ(*first->At(0), &a);
  MpModuleList* pending = MpModuleList::GetPending();
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(*pending->At(0), &b);

  EXPECT_EQ(MpModuleList::ActivatePending(), 0);
  EXPECT_EQ(MpModuleList::GetCurrent(), pending);
  EXPECT_EQ(MpModuleList::GetPending(), nullptr);
  MpModuleListRunFirstPass();
  EXPECT_EQ(g_calls, "b");

  MpModuleList::ClearCurrent();
  EXPECT_EQ(MpModuleList::GetCurrent(), nullptr);
  EXPECT_EQ(MpModuleList::ActivatePending(), 0);  // no pending list: a fresh empty one
  ASSERT_NE(MpModuleList::GetCurrent(), nullptr);
  EXPECT_EQ(MpModuleList::GetCurrent()->GetCount(), 0u);
}

}  // namespace
