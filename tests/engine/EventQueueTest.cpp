// The event queue and its per-frame walk: the update order by priority,
// deferred deletion during the walk, priority changes, children, quit
// requests, the queue's cursor, and the queue chosen by heap id.
#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "ObBase.h"
#include "R0Memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string g_log;  // names of the objects updated, in order
std::map<char, std::function<int(ObBase*)>> g_actions;
std::set<ObBase*> g_alive;
std::string g_destroyed;
uint32_t g_now = 1000;

char nameOf(ObBase* object) { return char(object->GetUserData()); }

// Logs the object and runs its action; by default the step runs again next frame.
int recordStep(ObBase* object, uint32_t) {
  g_log += nameOf(object);
  auto action = g_actions.find(nameOf(object));
  return action == g_actions.end() ? OB_STEP_RESTART : action->second(object);
}
const ObStepFunction RECORD[] = {recordStep, nullptr};

void destroyed(ObBase* object) {
  g_destroyed += nameOf(object);
  g_alive.erase(object);
}

uint32_t now() { return g_now; }

class EventQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    g_actions.clear();
    g_destroyed.clear();
    EvEventManager::ShutDown();
    EvEventManager::SetTimeSource(now);
    EvEventManager::UpdateClock(8);
    ObBase::SetDestroyHook(destroyed);
    ASSERT_EQ(EvEventManager::SetupLevel(), 0);
  }
  void TearDown() override {
    EvEventManager::ShutDown();  // unlinks whatever is still queued
    while (!g_alive.empty()) {
      ObBase* object = *g_alive.begin();
      object->Delete();
      // A deletion the object defers must not hold the next test up.
      g_alive.erase(object);
    }
    ObBase::SetDestroyHook(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }

  static ObBase* Make(char name, uint16_t priority) {
    ObBase* object = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
    object->priority = priority;
    object->SetUserData(uint32_t(name));
    object->SetCallbackList(RECORD);
    g_alive.insert(object);
    return object;
  }
  static ObBase* Activate(char name, uint16_t priority) {
    ObBase* object = Make(name, priority);
    EXPECT_EQ(EvEventManager::ActivateObject(object), 1000);
    return object;
  }
  // One frame's walk of the level's queue; the log holds what it updated.
  static int Frame() {
    g_log.clear();
    g_now += 10;
    EvEventManager::UpdateClock(0);
    EvEventManager::BeginFrameStats();
    return EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
  }
};

TEST_F(EventQueueTest, ObjectsAreUpdatedByPriorityAndTheLastQueuedFirstWithinOne) {
  struct Case {
    const char* name;
    std::vector<std::pair<char, uint16_t>> activated;  // in this order
    std::string updated;
  };
  const Case cases[] = {
    {"three buckets", {{'a', 5}, {'b', 0}, {'c', 63}}, "bac"},
    {"one bucket", {{'A', 7}, {'B', 7}}, "BA"},
    {"mixed", {{'A', 7}, {'C', 3}, {'B', 7}, {'D', 63}, {'E', 0}, {'F', 3}}, "EFCBAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(EvEventManager::SetupLevel(), 0);  // a fresh queue
    for (const auto& [name, priority] : c.activated) Activate(name, priority);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(g_log, c.updated);
    Frame();
    EXPECT_EQ(g_log, c.updated);
    EXPECT_EQ(EvEventManager::GetObjectCount(), int32_t(c.activated.size()));  // the frame before
  }
}

TEST_F(EventQueueTest, AnObjectThatDeletesItselfIsFreedByTheNextWalkAndNothingIsSkipped) {
  Activate('a', 1);
  Activate('c', 2);
  ObBase* self = Activate('b', 2);  // before c in its bucket
  Activate('d', 9);
  int deleteResult = 0;
  g_actions['b'] = [&](ObBase* object) { return deleteResult = object->Delete(), OB_STEP_RESTART; };

  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "abcd");
  EXPECT_EQ(deleteResult, 1000);  // deferred
  EXPECT_EQ(g_destroyed, "");
  EXPECT_TRUE(self->GetFlags() & OB_FLAG_DELETING);

  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_destroyed, "b");
  EXPECT_EQ(g_log, "acd");
  EXPECT_EQ(EvEventManager::GetActiveQueue()->GetCount(), 3u);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "acd");
}

TEST_F(EventQueueTest, AnObjectDeletedByAnEarlierOneIsFreedInTheSameWalkWithoutItsUpdate) {
  Activate('a', 1);
  ObBase* later = Activate('z', 30);
  Activate('y', 40);
  g_actions['a'] = [&](ObBase*) { return later->Delete(), OB_STEP_RESTART; };
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "ay");
  EXPECT_EQ(g_destroyed, "z");
  EXPECT_EQ(EvEventManager::GetObjectCount(), 0);  // counted at the next frame's start
  g_actions.clear();
  Frame();
  EXPECT_EQ(EvEventManager::GetObjectCount(), 2);
}

TEST_F(EventQueueTest, AnObjectMovedToALaterBucketDuringTheWalkIsNotUpdatedTwice) {
  Activate('a', 1);
  Activate('b', 20);
  int moved = 0;
  g_actions['a'] = [&](ObBase* object) { return moved = object->SetPriority(40), OB_STEP_RESTART; };
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "ab");
  EXPECT_EQ(moved, 1000);
  g_actions.clear();
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "ba");
}

TEST_F(EventQueueTest, ChildrenFollowTheirParentUnlessItFailsAndAQuitEndsTheWalk) {
  ObBase* parent = Activate('p', 5);
  ObBase* child = Make('c', 50);
  ASSERT_EQ(parent->AddChild(child), 1000);
  ASSERT_EQ(child->AddChild(Make('g', 0)), 1000);
  Activate('q', 6);
  Activate('r', 0);

  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "rpcgq");

  g_actions['p'] = [](ObBase*) { return OB_STEP_END; };  // the step list ends the object: -2001
  g_actions['c'] = [](ObBase*) { return OB_STEP_RESTART; };
  EXPECT_EQ(Frame(), -2001);
  EXPECT_EQ(g_log, "rp");
  EXPECT_TRUE(EvEventManager::IsQuitting());
}

TEST_F(EventQueueTest, ANegativeUpdateSkipsOnlyTheChildren) {
  // An init callback cannot fail, so a class whose update fails stands in.
  struct Failing : ObBase {
    Failing() : ObBase(0, nullptr, nullptr, nullptr, nullptr) {}
    int Update(uint32_t argument) override { return ObBase::Update(argument), -7; }
  };
  Failing* parent = new Failing;
  parent->SetUserData('p');
  parent->SetCallbackList(RECORD);
  parent->priority = 5;
  g_alive.insert(parent);
  ASSERT_EQ(EvEventManager::ActivateObject(parent), 1000);
  ASSERT_EQ(parent->AddChild(Make('c', 0)), 1000);
  Activate('q', 6);
  EXPECT_EQ(Frame(), 0);  // the last update's result
  EXPECT_EQ(g_log, "pq");
  EXPECT_FALSE(EvEventManager::IsQuitting());
}

TEST_F(EventQueueTest, TheQueueRefusesTwiceAndSavesItsCursorForANestedWalk) {
  EvEventQueue queue;
  ObBase* none = nullptr;
  queue.cursorBucket = 9;
  EXPECT_EQ(queue.GetNext(&none), -5);
  EXPECT_EQ(queue.cursorBucket, 9);  // untouched while empty

  ObBase* a = Make('a', 1);
  ObBase* b = Make('b', 1);
  ObBase* c = Make('c', 3);
  ObBase* d = Make('d', 60);
  for (ObBase* object : {a, b, c, d}) ASSERT_EQ(queue.Add(object), 1000);
  EXPECT_EQ(queue.Add(a), -1002);
  EXPECT_EQ(queue.GetCount(), 4u);

  queue.ResetCursor();
  std::string walked;
  ObBase* object;
  ASSERT_EQ(queue.GetNext(&object), 0);
  walked += nameOf(object);  // b
  EvEventQueue::State saved;
  queue.SaveState(&saved);
  queue.ResetCursor();
  std::string inner;
  while (queue.GetNext(&object) == 0) inner += nameOf(object);
  queue.RestoreState(&saved);
  while (queue.GetNext(&object) == 0) walked += nameOf(object);
  EXPECT_EQ(inner, "bacd");
  EXPECT_EQ(walked, "bacd");

  // Removing the object under the cursor leaves the walk on its successor.
  queue.ResetCursor();
  queue.GetNext(&object);  // b; the cursor is on a
  EXPECT_EQ(queue.Remove(a), 1001);
  EXPECT_EQ(queue.Remove(a), -1001);
  ASSERT_EQ(queue.GetNext(&object), 0);
  EXPECT_EQ(object, c);
  EXPECT_FALSE(a->GetFlags() & OB_FLAG_ACTIVE);

  d->flags |= OB_FLAG_DELETING;
  EXPECT_EQ(queue.Remove(d), 1002);
  EXPECT_EQ(g_destroyed, "d");
  EXPECT_EQ(queue.GetCount(), 2u);
  queue.Clear();
  EXPECT_FALSE(b->GetFlags() & OB_FLAG_ACTIVE);
}

TEST_F(EventQueueTest, ActivationGoesToTheQueueOfTheCallersHeap) {
  ObBase* never = Make('n', 0);
  never->flags |= OB_FLAG_NEVER_ACTIVE;
  EXPECT_EQ(EvEventManager::ActivateObject(never), -1002);
  ObBase* a = Activate('a', 0);
  EXPECT_EQ(EvEventManager::ActivateObject(a), -1002);

  // The loader's heap gets the next level's queue; the main thread keeps the running one.
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  ASSERT_EQ(EvEventManager::SetupNextLevel(), 0);
  EXPECT_EQ(EvEventManager::SetupNextLevel(), -2000);
  ObBase* loaded = Make('l', 0);
  EXPECT_EQ(EvEventManager::ActivateObject(loaded), 1000);
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  ObBase* running = Activate('r', 0);
  EXPECT_EQ(EvEventManager::DeactivateObject(loaded), -1001);  // not in the main thread's queue

  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "ra");
  EvEventManager::ResetLevel();
  EXPECT_EQ(EvEventManager::GetObjectCount(), 0);
  EXPECT_FALSE(running->GetFlags() & OB_FLAG_ACTIVE);
  ASSERT_EQ(EvEventManager::SetupLevel(), 0);  // the next level's queue becomes the running one
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_log, "l");
  EXPECT_EQ(EvEventManager::DeactivateObject(loaded), 1001);

  ObBase* made = a;
  EXPECT_EQ(EvEventManager::CreateAndActivateObject(0x40000007, &made), -3008);  // no such built-in record
  EXPECT_EQ(made, nullptr);
}

}  // namespace
