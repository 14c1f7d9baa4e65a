// Emitter objects over the real event queue: the instance from a prepared
// emitter resource, switched on by the creation flag word, stopping after
// its duration and deleting itself after its last particle, switching on
// again versus restarting, and the particle callback with its handle.
#include "ObEmitter.h"
#include "ObTestSupport.h"
#include "ParticleTestSupport.h"
#include "RsBlob.h"
#include "RsObjectRecords.h"

#include <list>

namespace {

class EmitterObjectTest : public ObTest {
protected:
  void SetUp() override {
    ObTest::SetUp();
    R0ParticleSystemShutDown();
    ASSERT_EQ(R0ParticleSystemInit(R0_PARTICLE_COUNT, R0_EMITTER_SLOT_COUNT), 0);
    g_particleSeed = 1;
    MpRandomSetSource(SeededRandom);
  }
  void TearDown() override {
    ObTest::TearDown();  // the objects delete their emitters
    R0ParticleSystemShutDown();
    MpRandomSetSource(nullptr);
  }
  ObEmitter* MakeEmitter(Definition& d, uint16_t flagWord, const ObCreation& base = ObCreation()) {
    // An emitter's definition lives in its blob: each blob is kept until the
    // objects are deleted, after the next emitter is made.
    blobs.push_back(EmitterResource(d));
    std::vector<uint32_t>& blob = blobs.back();
    EXPECT_EQ(RsResourcePrepare(blob.data(), uint32_t(blob.size() * 4)), 0);
    parts[1].data = blob.data();
    ObCreation creation = base;
    creation.U16(0, flagWord);
    return new ObEmitter(0x40100001, &record, creation.bytes, parts, nullptr);
  }
  // One frame of the event queue, then the particles' frame the render pass runs.
  static void FrameWithParticles() {
    Frame();
    R0ParticleUpdateAll(10);
  }
  std::list<std::vector<uint32_t>> blobs;
  RsObjectRecord record = {OB_EMITTER, 0, 2, 0, 0, 0};
  RsObjectHandle parts[2] = {};
};

TEST_F(EmitterObjectTest, ItRunsTheRecordsEmitterOnFromCreationWhenItsFlagWordSaysAndKeepsOnlyItsPlace) {
  Definition d;
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(100).Life(1000);
  // Turned a quarter about y, at (1, 2, 3).
  const ObCreation turned = ObCreation().F32(28, 0.70710678f).F32(36, 0.70710678f).Vector(40, {1, 2, 3});
  ObEmitter* on = MakeEmitter(d, OB_EMITTER_ON_AT_CREATION, turned);
  EXPECT_EQ(on->GetClass(), OB_EMITTER);
  EXPECT_TRUE(on->EmitterIsOn());
  EXPECT_EQ(on->started, 1);
  EXPECT_EQ(on->GetEmitterDefinition(), reinterpret_cast<R0EmitterDefinition*>(reinterpret_cast<uint8_t*>(blobs.back().data()) + 8));
  ExpectNear(on->stored.right, {1, 0, 0});
  ExpectNear(on->stored.at, {0, 0, 1});
  ExpectNear(on->stored.translation, {1, 2, 3});

  Definition d2;
  d2.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(100).Life(1000);
  ObEmitter* off = MakeEmitter(d2, 0);
  EXPECT_FALSE(off->EmitterIsOn());
  EXPECT_EQ(off->started, 0);
  ASSERT_NE(off->instance, nullptr);

  // Without a second part there is no instance: never on, and its operations do nothing.
  record.handleCount = 1;
  ObEmitter* none = MakeEmitter(d2, OB_EMITTER_ON_AT_CREATION);
  EXPECT_EQ(none->instance, nullptr);
  EXPECT_FALSE(none->EmitterIsOn());
  EXPECT_EQ(none->SetEmitterOnOff(true), 0);
  EXPECT_FALSE(none->EmitterIsOn());
  EXPECT_EQ(none->StopEmitter() | none->KillParticles() | none->RestartEmitter() | none->SetEmitterRate(5), 0);
  EXPECT_EQ(none->GetEmitterDefinition(), nullptr);
}

TEST_F(EmitterObjectTest, AfterItsDurationItStopsAndDeletesItselfOnceItsLastParticleHasDied) {
  Definition d;
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT | R0_EMIT_DURATION).Rate(200).Life(30);
  d.Put<uint32_t>(R0_EMDEF_DURATION, 500);
  ObEmitter* emitter = MakeEmitter(d, OB_EMITTER_ON_AT_CREATION);
  ASSERT_EQ(EvEventManager::ActivateObject(emitter), 1000);
  for (int frame = 0; frame < 49; ++frame) FrameWithParticles();
  EXPECT_FALSE(emitter->instance->flags & R0_EMIT_STOPPED);
  FrameWithParticles();
  ASSERT_TRUE(emitter->instance->flags & R0_EMIT_STOPPED);
  EXPECT_GT(emitter->instance->live, 0u);
  int frames = 0;
  while (g_obAlive.count(emitter) && frames < 10) FrameWithParticles(), ++frames;
  EXPECT_EQ(g_obAlive.count(emitter), 0u);
  EXPECT_EQ(frames, 3);  // two more for the last ones' 30 ms of life, one to notice
  EXPECT_EQ(R0ParticleGetLiveHead(), -1);
}

TEST_F(EmitterObjectTest, SwitchingOnAgainContinuesWhereItWasAndRestartingBeginsAnew) {
  Definition d;
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT | R0_EMIT_DURATION).Rate(200).Life(100000);
  d.Put<uint32_t>(R0_EMDEF_DURATION, 500);
  ObEmitter* emitter = MakeEmitter(d, OB_EMITTER_ON_AT_CREATION);
  ASSERT_EQ(EvEventManager::ActivateObject(emitter), 1000);
  for (int frame = 0; frame < 30; ++frame) FrameWithParticles();
  const float remaining = emitter->instance->remaining;
  EXPECT_LT(remaining, 500.0f);
  EXPECT_EQ(emitter->SetEmitterOnOff(false), 0);
  const uint32_t born = emitter->instance->live;
  for (int frame = 0; frame < 5; ++frame) FrameWithParticles();
  EXPECT_EQ(emitter->instance->live, born);  // off: no births, no clock
  EXPECT_EQ(emitter->SetEmitterOnOff(true), 0);
  EXPECT_TRUE(emitter->EmitterIsOn());
  EXPECT_EQ(emitter->instance->remaining, remaining);
  EXPECT_EQ(emitter->RestartEmitter(), 0);
  EXPECT_EQ(emitter->instance->remaining, 500.0f);
  EXPECT_EQ(emitter->StopEmitter(), 0);
  EXPECT_TRUE(emitter->instance->flags & R0_EMIT_STOPPED);
}

TEST_F(EmitterObjectTest, TheParticleCallbackSeesEachParticleThroughItsHandleAndMayKillIt) {
  Definition d;
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(1000).Life(5000);
  ObEmitter* emitter = MakeEmitter(d, OB_EMITTER_ON_AT_CREATION, ObCreation().Vector(40, {4, 5, 6}));
  ASSERT_EQ(EvEventManager::ActivateObject(emitter), 1000);
  static ObEmitter* seen;
  static float colour[4];
  static MpVector3D place;
  static int32_t life;
  EXPECT_EQ(emitter->SetParticleCallback([](ObEmitter* object, ObParticle* particle) {
    seen = object;
    const float set[4] = {0.5f, 1.5f, -1, 1};
    particle->SetColor(set);
    particle->GetColor(colour);
    particle->GetPosition(&place);
    life = particle->GetLife();
    return 1;
  }), 0);
  Frame();  // particles take the callback at birth
  ASSERT_GT(emitter->instance->live, 0u);
  R0ParticleUpdateAll(10);
  EXPECT_EQ(seen, emitter);
  EXPECT_FLOAT_EQ(colour[0], 127.0f / 255);
  EXPECT_FLOAT_EQ(colour[1], 1);
  EXPECT_FLOAT_EQ(colour[2], 0);
  ExpectNear(place, {4, 5, 6});
  EXPECT_EQ(life, 5000);  // the callback runs before the frame's time is taken off
  EXPECT_EQ(emitter->instance->live, 0u);
  // Unhooked, the particles born after live on.
  EXPECT_EQ(emitter->SetParticleCallback(nullptr), 0);
  Frame();
  const uint32_t born = emitter->instance->live;
  R0ParticleUpdateAll(10);
  EXPECT_EQ(emitter->instance->live, born);
}

}  // namespace
