// A global emitter across a level's end: the level's particle shutdown
// frees the global emitter's particles too, and the emitter must count
// them gone, or once stopped it waits forever for particles that are no
// longer in the pool and its object never deletes itself.
#include "ObEmitter.h"
#include "ObTestSupport.h"
#include "ParticleTestSupport.h"
#include "R0Memory.h"
#include "RsBlob.h"
#include "RsObjectRecords.h"

namespace {

class EmitterLevelEndTest : public ObTest {
protected:
  void SetUp() override {
    ObTest::SetUp();
    ParticleTestBegin();
  }
  void TearDown() override {
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    ObTest::TearDown();  // the object deletes its emitter
    ParticleTestEnd();
  }
  static void LevelEnds() {
    R0MemorySetHeapID(R0_HEAP_LEVEL1);
    R0ParticleSystemShutDown();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
  static void FrameWithParticles() {
    Frame();
    R0ParticleUpdateAll(10);
  }
};

TEST_F(EmitterLevelEndTest, AStoppedGlobalEmitterFinishesAfterALevelsEndFreedItsParticles) {
  // Long-lived particles: only the level's end takes them away.
  Definition d;
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(1000).Life(1000000);
  std::vector<uint32_t> blob = EmitterResource(d);
  ASSERT_EQ(RsResourcePrepare(blob.data(), uint32_t(blob.size() * 4)), 0);
  RsObjectRecord record = {OB_EMITTER, 0, 2, 0, 0, 0};
  RsObjectHandle parts[2] = {};
  parts[1].data = blob.data();
  ObCreation creation;
  creation.U16(0, OB_EMITTER_ON_AT_CREATION);
  auto* emitter = new ObEmitter(0x40100001, &record, creation.bytes, parts, nullptr);
  ASSERT_NE(emitter->instance, nullptr);
  ASSERT_EQ(EvEventManager::ActivateObject(emitter), 1000);
  for (int frame = 0; frame < 5; ++frame) FrameWithParticles();
  ASSERT_GT(emitter->instance->live, 0u);

  LevelEnds();
  EXPECT_EQ(R0ParticleGetLiveHead(), -1);
  EXPECT_EQ(emitter->instance->live, 0u);
  // Still running, it bears again and counts only what it bore since.
  FrameWithParticles();
  uint32_t born = 0;
  for (int32_t i = R0ParticleGetLiveHead(); i >= 0; i = R0ParticleGet(i)->next) ++born;
  EXPECT_EQ(emitter->instance->live, born);

  LevelEnds();
  EXPECT_EQ(emitter->StopEmitter(), 0);
  // Finished: it deletes itself, which its queue's walk completes.
  for (int frame = 0; frame < 3 && g_obAlive.count(emitter); ++frame) FrameWithParticles();
  EXPECT_EQ(g_obAlive.count(emitter), 0u);
}

}  // namespace
