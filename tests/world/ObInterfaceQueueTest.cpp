// Objects an interface holds: deleted, they leave the interface's queue and
// no other; an interface that goes lets go of every object it held, and an
// object marked for deletion that leaves an interface goes no further.
#include "ObTestSupport.h"
#include "UiInterface.h"

namespace {

using InterfaceObjects = ObTest;

uint32_t Now() { return EvEventManager::GetMilliseconds(); }

TEST_F(InterfaceObjects, AnObjectDeletedInAnInterfaceLeavesItsQueueAndTheLevelRunsOn) {
  ObPosition* level[2] = {MakeActive({0, 0, 0}), MakeActive({1, 0, 0})};
  EvEventQueue* levelQueue = EvEventManager::GetActiveQueue();
  auto* ui = new UiInterface(4);
  // The object that joins last comes first in the bucket: first, middle, kept.
  ObPosition* kept = Make();
  ObPosition* middle = Make();
  ObPosition* first = Make();
  for (ObPosition* o : {kept, middle, first})
    ASSERT_EQ(o->SetUiInterface(ui), 0);
  ASSERT_EQ(levelQueue->GetCount(), 2u);

  for (ObPosition* doomed : {middle, first}) {
    SCOPED_TRACE(doomed == middle ? "inside its bucket" : "first in its bucket");
    EXPECT_EQ(doomed->Delete(), 1000);  // marked: the interface's walk finishes it
    ASSERT_EQ(Frame(), 0);
    EXPECT_EQ(ui->Update(nullptr), 0);
    EXPECT_EQ(g_obAlive.count(doomed), 0u);
    EXPECT_EQ(levelQueue->GetCount(), 2u);
  }
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(ui->Update(nullptr), 0);
  for (ObPosition* o : {level[0], level[1], kept})
    EXPECT_EQ(o->updateStamp, Now());
  delete ui;
  EXPECT_FALSE(kept->IsActive());
}

// One object in the interface's queue, one that the level's queue updates;
// more objects than the interface has entries.
TEST_F(InterfaceObjects, AnInterfaceThatGoesLetsGoOfItsObjects) {
  auto* ui = new UiInterface(1);
  ObPosition* hosted = Make();
  ObPosition* active = MakeActive({0, 0, 0});
  ASSERT_EQ(hosted->SetUiInterface(ui), 0);
  ASSERT_EQ(active->SetUiInterface(ui), 0);
  ASSERT_TRUE(hosted->IsActive());
  delete ui;
  EXPECT_EQ(hosted->GetUiInterface(), nullptr);
  EXPECT_EQ(active->GetUiInterface(), nullptr);
  EXPECT_FALSE(hosted->IsActive());
  EXPECT_TRUE(active->IsActive());  // the level keeps what it updates

  auto* next = new UiInterface(2);
  EXPECT_EQ(hosted->SetUiInterface(next), 0);
  EXPECT_EQ(hosted->GetUiInterface(), next);
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(active->updateStamp, Now());
  EXPECT_EQ(next->Update(nullptr), 0);
  EXPECT_EQ(hosted->updateStamp, Now());
  delete next;
}

// Leaving its interface finishes a marked object's deletion; the interface
// it was moving to never holds it.
TEST_F(InterfaceObjects, AMarkedObjectThatLeavesItsInterfaceIsDeletedThereAndGoesNoFurther) {
  auto* from = new UiInterface(2);
  auto* to = new UiInterface(2);
  ObPosition* doomed = Make();
  ObPosition* other = Make();
  ASSERT_EQ(doomed->SetUiInterface(from), 0);
  ASSERT_EQ(other->SetUiInterface(to), 0);
  EXPECT_EQ(doomed->Delete(), 1000);
  EXPECT_EQ(doomed->SetUiInterface(to), 0);
  EXPECT_EQ(g_obAlive.count(doomed), 0u);
  ASSERT_EQ(Frame(), 0);
  EXPECT_EQ(to->Update(nullptr), 0);
  EXPECT_EQ(other->updateStamp, Now());
  delete from;
  delete to;
  EXPECT_EQ(other->GetUiInterface(), nullptr);
}

}  // namespace
