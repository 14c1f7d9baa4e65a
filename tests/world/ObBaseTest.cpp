// The world-object base: what it reads from its record and creation
// parameters, the step-list protocol, parents and children, priority
// changes and the deletion protocol.
#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "ObBase.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// These tests drive objects through the shared event manager and watch them through global hooks.
// The create and destroy hooks keep g_alive in step with the objects that exist, while g_events
// logs callbacks and destructions in order, each with the letter Make() stored as user data. Time
// comes from g_now, which Frame() moves on before it walks the active queue. Several tests call
// Update() directly instead, so no queue is involved. TearDown() deletes whatever is still in
// g_alive, so a test may leave its objects behind.
std::set<ObBase*> g_alive;
std::string g_events;  // what happened, in order: "~x" destroyed, "-x" delete callback, "+x" created
// SetUp() does not reset it: time only moves forward from one test to the next.
uint32_t g_now = 5000;

char nameOf(ObBase* object) { return char(object->GetUserData()); }
void created(ObBase* object) { g_alive.insert(object); }
// Reads the object's user data, so the hook has to run while the object is still readable. The
// erase is what lets the loop in TearDown() come to an end.
void destroyed(ObBase* object) {
  g_events += std::string("~") + nameOf(object);
  g_alive.erase(object);
}
void deleteCallback(ObBase* object, uint32_t) { g_events += std::string("-") + nameOf(object); }
uint32_t now() { return g_now; }

class ObBaseTest : public ::testing::Test {
protected:
  // Shuts down first so that a level left by an earlier test cannot leak in, and sets the time
  // source before the first clock update reads it. The hooks are in place before a test makes its
  // first object.
  void SetUp() override {
    g_events.clear();
    EvEventManager::ShutDown();
    EvEventManager::SetTimeSource(now);
    EvEventManager::UpdateClock(8);
    ObBase::SetCreateHook(created);
    ObBase::SetDestroyHook(destroyed);
    ASSERT_EQ(EvEventManager::SetupLevel(), 0);
  }
  void TearDown() override {
    EvEventManager::ShutDown();
    // Parents first: deleting one deletes its children.
    while (!g_alive.empty()) {
      // Starts again from begin() on each pass, because one Delete() can erase a whole tree from
      // the set. It climbs to the top because deleting a queued child only marks it: the child
      // would stay in the set and the loop would not end.
      ObBase* object = *g_alive.begin();
      while (object->parent) object = object->parent;
      object->Delete();
    }
    // Only now, since the loop above relies on the destroy hook to empty g_alive.
    ObBase::SetCreateHook(nullptr);
    ObBase::SetDestroyHook(nullptr);
    EvEventManager::SetTimeSource(nullptr);
  }

  // Sets the priority field directly, which is enough while the object is in no queue; once
  // queued, it must go through SetPriority() to change bucket.
  static ObBase* Make(char name, uint16_t priority = 0) {
    ObBase* object = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
    object->priority = priority;
    object->SetUserData(uint32_t(name));
    object->SetDeleteCallback(deleteCallback);
    return object;
  }
  static int Frame() {
    g_now += 10;
    EvEventManager::UpdateClock(0);
    return EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
  }
};

TEST_F(ObBaseTest, ItReadsItsRecordAndCreationParametersByteForByte) {
  // Object record head: class 0, word 0xFFFE at offset 2, counts, type key
  // 0x11223344 at offset 8. Creation parameters: flags, priority 9,
  // attributes 0x00A00005, init script 3, delete script 4, update script
  // 5, no property dictionary.
  const uint8_t record[16] = {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00,
                              0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00, 0x00};
  const uint8_t creation[24] = {0x00, 0x10, 0x09, 0x00, 0x05, 0x00, 0xA0, 0x00, 0x03, 0x00, 0x00, 0x00,
                                0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  ObBase* object = new ObBase(0x204000AA, record, creation, nullptr, nullptr);
  EXPECT_TRUE(g_alive.count(object));  // the create hook saw it
  EXPECT_EQ(object->GetType(), 0x204000AAu);
  EXPECT_EQ(object->GetTypeKey(), 0x11223344u);
  EXPECT_EQ(object->GetResourceWord2(), -2);
  EXPECT_EQ(object->GetPriority(), 9);
  EXPECT_EQ(object->GetAttributes(), 0x00A00005u);
  // 0x00A00000 is 0x00800000 plus 0x00200000, so this bit is set; the low 5 is binary 101, so 0x2
  // is not.
  EXPECT_TRUE(object->HasAttributes(0x00800000));
  EXPECT_FALSE(object->HasAttributes(0x2));
  EXPECT_EQ(object->initScript, 3);
  EXPECT_EQ(object->deleteScript, 4);
  EXPECT_EQ(object->updateScript, 5);
  EXPECT_EQ(object->GetID(), -1);
  EXPECT_EQ(object->GetIDKey(), 0xFFFFFFFFu);
  EXPECT_EQ(object->GetClass(), OB_BASE);
  // The creation flag word, 0x1000 here, is not copied into the object's own flags.
  EXPECT_EQ(object->GetFlags(), 0u);
  EXPECT_TRUE(object->empty());

  // A priority past the last bucket from a resource lands in the last one.
  const uint8_t tooHigh[24] = {0x00, 0x00, 0x40, 0x00};
  // Bytes 0x40, 0x00 are priority 64, one past the last bucket, 63. Creation clamps it, whereas
  // SetPriority(64) is refused with -6.
  ObBase* clamped = new ObBase(1, nullptr, tooHigh, nullptr, nullptr);
  EXPECT_EQ(clamped->GetPriority(), 63);
}

// Steps that log their letter and answer a code.
std::string g_steps;
// The comma operator logs the letter first and then returns the code on its right.
int stepA(ObBase*, uint32_t) { return g_steps += 'A', OB_STEP_NEXT_NOW; }
int stepB(ObBase*, uint32_t) { return g_steps += 'B', OB_STEP_NEXT_FRAME; }
int stepC(ObBase*, uint32_t) { return g_steps += 'C', OB_STEP_REPEAT; }
int stepD(ObBase*, uint32_t) { return g_steps += 'D', OB_STEP_RESTART; }
int stepE(ObBase*, uint32_t) { return g_steps += 'E', OB_STEP_END; }
int stepF(ObBase*, uint32_t) { return g_steps += 'F', OB_STEP_NEXT_NOW; }
// Drops the list from inside a step and still asks for the next one, so the walk must notice that
// the list is gone before it goes on.
int stepTake(ObBase* object, uint32_t) { return g_steps += 'T', object->TakeCallbackList(nullptr), OB_STEP_NEXT_NOW; }

TEST_F(ObBaseTest, TheStepListFollowsTheCodesItsStepsReturn) {
  struct Case {
    const char* name;
    std::vector<ObStepFunction> steps;
    std::vector<std::string> frames;  // steps run in each update
    std::vector<int> results;
  };
  // In the first case A passes straight on to B, B puts F off to the next update, and then the
  // list is used up. END makes its update return -2001 but still moves on, so F runs in the
  // following one. RESTART also waits for the next update before it begins again at the first
  // step.
  const Case cases[] = {
    {"next now, then next frame", {stepA, stepB, stepF}, {"AB", "F", ""}, {0, 0, 0}},
    {"repeat", {stepA, stepC, stepF}, {"AC", "C", "C"}, {0, 0, 0}},
    {"restart", {stepB, stepD, stepF}, {"B", "D", "B"}, {0, 0, 0}},
    {"end", {stepA, stepE, stepF}, {"AE", "F", ""}, {-2001, 0, 0}},
    {"a step takes the list", {stepA, stepTake, stepF}, {"AT", "", ""}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ObStepFunction> list = c.steps;
    // A null pointer ends a step list; the cases leave it out.
    list.push_back(nullptr);
    ObBase* object = Make('s');
    object->SetCallbackList(list.data());
    for (size_t frame = 0; frame < c.frames.size(); ++frame) {
      g_steps.clear();
      EXPECT_EQ(object->Update(0), c.results[frame]) << "frame " << frame;
      EXPECT_EQ(g_steps, c.frames[frame]) << "frame " << frame;
    }
    // The flag is set by the first update even though no init callback was given.
    EXPECT_TRUE(object->GetFlags() & OB_FLAG_INITIALISED);
    object->ResetCallbackList();
    g_steps.clear();
    object->Update(0);
    // A reset goes back to the first step, so the first frame's letters come again. Where a step
    // took the list, steps is null and nothing runs.
    EXPECT_EQ(g_steps, object->steps ? c.frames[0] : "") << "after a reset";
    object->Delete();
  }
}

int g_initialised = 0;
// Starts at 99 so that the 0 checked later must have come from the call; g_seenUpdated starts true
// for the same reason.
uint32_t g_initArgument = 99;
void countInit(ObBase*, uint32_t argument) { ++g_initialised, g_initArgument = argument; }
bool g_seenUpdated = true;
int lookAtSelf(ObBase* object, uint32_t) { return g_seenUpdated = object->WasUpdatedThisFrame(), OB_STEP_RESTART; }

TEST_F(ObBaseTest, TheFirstUpdateInitialisesOnceAndTheObjectSeesItselfAsNotYetUpdated) {
  const ObStepFunction steps[] = {lookAtSelf, nullptr};
  ObBase* object = Make('o');
  object->SetInitCallback(countInit);
  object->SetCallbackList(steps);
  ASSERT_EQ(EvEventManager::ActivateObject(object), 1000);
  Frame();
  EXPECT_FALSE(g_seenUpdated);
  EXPECT_TRUE(object->WasUpdatedThisFrame());
  Frame();
  // A second initialisation would show here as a count of 2 and an argument of 3.
  object->Update(3);
  EXPECT_EQ(g_initialised, 1);
  EXPECT_EQ(g_initArgument, 0u);  // the walk's argument
}

TEST_F(ObBaseTest, DeletingAParentDeletesItsChildrenFirstAndEachOnlyOnce) {
  ObBase* parent = Make('p');
  ObBase* child = Make('c');
  ObBase* grandchild = Make('g');
  ObBase* marked = Make('m');
  ASSERT_EQ(parent->AddChild(child), 1000);
  ASSERT_EQ(child->AddChild(grandchild), 1000);
  ASSERT_EQ(parent->AddChild(marked), 1000);
  EXPECT_EQ(marked->Delete(), 1000);  // queued in its parent: only marked
  EXPECT_EQ(g_events, "");

  EXPECT_EQ(parent->Delete(), 0);
  // Each object's callback comes right before its destruction, and children go before their
  // parent: g before c, c before p. The marked child appears once, although both its own Delete()
  // and its parent's reached it.
  EXPECT_EQ(g_events, "-m~m-g~g-c~c-p~p");
  EXPECT_TRUE(g_alive.empty());
}

TEST_F(ObBaseTest, AnActiveObjectIsDeletedByTheWalkAndOnlyOnce) {
  ObBase* object = Make('a');
  ASSERT_EQ(EvEventManager::ActivateObject(object), 1000);
  EXPECT_EQ(object->Delete(), 1000);
  // 1000 means the deletion is left to the queue's walk. Asking again changes nothing, and the log
  // after Frame() shows a single callback and destruction.
  EXPECT_EQ(object->Delete(), 1000);
  EXPECT_EQ(g_events, "");
  EXPECT_EQ(object->SetPriority(9), -1001);  // being deleted
  Frame();
  EXPECT_EQ(g_events, "-a~a");
}

TEST_F(ObBaseTest, ParentsAndChildrenRefuseLoopsAndGiveBackActiveChildren) {
  ObBase* root = Make('r');
  ObBase* middle = Make('m');
  ObBase* leaf = Make('l');
  ASSERT_EQ(root->AddChild(middle), 1000);
  ASSERT_EQ(middle->AddChild(leaf), 1000);
  EXPECT_EQ(leaf->AddChild(root), -3);  // its own ancestor
  EXPECT_EQ(leaf->AddChild(leaf), -3);
  EXPECT_EQ(leaf->AddChild(nullptr), -3);
  EXPECT_EQ(root->AddChild(leaf), -1002);  // it has a parent
  // Refused even though root already is its parent: an object must be taken out before it can be
  // given a parent again.
  EXPECT_EQ(middle->SetParent(root), -1002);
  EXPECT_TRUE(leaf->IsDescendantOf(root));
  EXPECT_TRUE(root->IsAncestorOf(leaf));
  EXPECT_FALSE(root->IsDescendantOf(leaf));
  ObBase* sibling = Make('s');
  ASSERT_EQ(middle->AddChild(sibling), 1000);
  EXPECT_TRUE(leaf->IsRelatedTo(sibling));
  EXPECT_FALSE(leaf->IsRelatedTo(Make('x')));
  EXPECT_EQ(leaf->GetEffectivePriority(), root->GetPriority());
  // Set on the root alone; the leaf answers by way of its ancestors.
  root->flags |= OB_FLAG_IN_SECTOR;
  EXPECT_TRUE(leaf->IsInSector());

  // An inactive tree: the leaf leaves it inactive.
  EXPECT_FALSE(leaf->IsActive());
  // 1001 says the child came out and stayed inactive; 1000, further down, says it went into the
  // level's queue. The second removal fails because the leaf is no longer a child.
  EXPECT_EQ(middle->RemoveChild(leaf), 1001);
  EXPECT_FALSE(leaf->GetFlags() & OB_FLAG_ACTIVE);
  EXPECT_EQ(leaf->GetParent(), nullptr);
  EXPECT_EQ(middle->RemoveChild(leaf), -1001);

  // An active tree: the child goes back to the level's queue.
  ASSERT_EQ(EvEventManager::ActivateObject(root), 1000);
  EXPECT_TRUE(sibling->IsActive());
  EXPECT_EQ(middle->RemoveChild(sibling), 1000);
  EXPECT_TRUE(sibling->IsActive());
  // Succeeds only for an object in the level's own queue, which proves where RemoveChild() put the
  // sibling. The same call on the leaf below gives -1001 while it hangs under root.
  EXPECT_EQ(EvEventManager::DeactivateObject(sibling), 1001);

  // An active object taken as a child leaves the level's queue.
  ASSERT_EQ(EvEventManager::ActivateObject(leaf), 1000);
  EXPECT_EQ(leaf->SetParent(root), 1000);
  EXPECT_EQ(EvEventManager::DeactivateObject(leaf), -1001);
  EXPECT_EQ(leaf->SetParent(nullptr), 1000);  // active under an active parent: back at top level
  EXPECT_EQ(EvEventManager::DeactivateObject(leaf), 1001);
}

TEST_F(ObBaseTest, APriorityChangeMovesTheObjectWithinItsQueue) {
  ObBase* object = Make('o');
  EXPECT_EQ(object->SetPriority(64), -6);
  // 0 means that only the value changed, as the object is in no queue; 1000 means it was moved to
  // another bucket.
  EXPECT_EQ(object->SetPriority(12), 0);
  EXPECT_EQ(object->GetPriority(), 12);
  EXPECT_EQ(object->SetPriority(12), 0);

  ObBase* parent = Make('p');
  ASSERT_EQ(parent->AddChild(object), 1000);
  EXPECT_EQ(object->SetPriority(3), 1000);
  EXPECT_EQ(object->GetParent(), parent);
  // The child moves from bucket 12 to bucket 3 of its parent's queue and keeps its parent
  // throughout.
  EXPECT_EQ(parent->childQueue->buckets[3], object);
  EXPECT_EQ(parent->childQueue->buckets[12], nullptr);

  ObBase* top = Make('t', 7);
  ASSERT_EQ(EvEventManager::ActivateObject(top), 1000);
  EXPECT_EQ(top->SetPriority(40), 1000);
  EXPECT_EQ(EvEventManager::GetActiveQueue()->buckets[40], top);
  EXPECT_EQ(EvEventManager::GetActiveQueue()->buckets[7], nullptr);
}

}  // namespace
