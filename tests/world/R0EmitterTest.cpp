// Emitter instances: the emission clock and its carried fraction, the
// duration, point, box and key emission, and the slots definitions hold.
#include "ParticleTestSupport.h"

#include "R0Memory.h"

#include <algorithm>

namespace {

class EmitterTest : public ParticleTest {
protected:
  // Frames of 17, 17 and 16 ms: 60 a second.
  int RunFrames(R0Emitter* e, int frames, MpMatrix43 m = Identity()) {
    int result = 0;
    // Three frames add up to 50 ms, so 60 frames are exactly 1000 ms. What comes back is the
    // answer of the last update, or 0 for no frames.
    for (int i = 0; i < frames; ++i) result = R0EmitterUpdate(e, &m, &unit, i % 3 == 2 ? 16 : 17);
    return result;
  }
  // Deletes an emitter made in a loop before its definition goes.
  void Drop(R0Emitter* e) {
    // Taken off the list first, so made keeps no pointer to a deleted emitter. The emitter must
    // have come from Make, or the search finds nothing to erase.
    made.erase(std::find(made.begin(), made.end(), e));
    R0EmitterDelete(e);
  }
};

TEST_F(EmitterTest, ARateIsKeptOnAverageByCarryingFractionsAcrossTicks) {
  struct Case {
    float rate;
    int seconds;
  };
  // Expected totals are 1000, 84 and 1500. At 7 a second a frame is worth about 0.12 of a
  // particle, so dropping fractions would give none at all.
  const Case cases[] = {{100, 10}, {7, 12}, {250, 6}};
  for (const Case& c : cases) {
    Definition& d = NewDefinition();
    // The life of 1000000 ms outlasts the longest run of 12 seconds, so the live count equals the
    // births.
    d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(c.rate).Life(1000000);
    R0Emitter* e = Make(d);
    ASSERT_NE(e, nullptr);
    RunFrames(e, 60 * c.seconds);
    EXPECT_NEAR(double(e->live), double(c.rate) * c.seconds, 2.0) << c.rate;
    Drop(e);
  }
}

TEST_F(EmitterTest, WithoutEmissionOverTimeNothingIsBorn) {
  Definition& d = NewDefinition();
  // The rate alone would give 2000 births in these 120 frames; the missing R0_EMIT_OVER_TIME is
  // what keeps them at none.
  d.Flags(R0_EMIT_POINT).Rate(1000).Life(1000);
  R0Emitter* e = Make(d);
  RunFrames(e, 120);
  EXPECT_EQ(e->live, 0u);
  EXPECT_EQ(R0ParticleGetLiveHead(), -1);
}

TEST_F(EmitterTest, ADurationStopsEmissionAfterItsMillisecondsThenTheEmptyEmitterReportsDone) {
  Definition& d = NewDefinition();
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT | R0_EMIT_DURATION).Rate(100).Life(100);
  d.Put<uint32_t>(R0_EMDEF_DURATION, 500);
  R0Emitter* e = Make(d);
  const MpMatrix43 m = Identity();
  for (int i = 0; i < 49; ++i) ASSERT_EQ(R0EmitterUpdate(e, &m, &unit, 10), 0);
  EXPECT_FALSE(e->flags & R0_EMIT_STOPPED) << "490 ms";
  // The 50th update uses up the 500 ms and stops emission, but still answers 0 because particles
  // are alive.
  EXPECT_EQ(R0EmitterUpdate(e, &m, &unit, 10), 0);
  EXPECT_TRUE(e->flags & R0_EMIT_STOPPED) << "500 ms";
  const uint32_t born = e->live;
  EXPECT_GT(born, 0u);
  // Stopped, it waits for its particles (100 ms of life) and emits no more.
  R0ParticleUpdateAll(60);
  // 60 of their 100 ms have passed, so the count stands. After the next 60 they have died, and the
  // update answers 1.
  EXPECT_EQ(R0EmitterUpdate(e, &m, &unit, 60), 0);
  EXPECT_EQ(e->live, born);
  R0ParticleUpdateAll(60);
  EXPECT_EQ(R0EmitterUpdate(e, &m, &unit, 10), 1);
}

TEST_F(EmitterTest, BoxEmissionBearsOneParticlePerTickInsideTheKeysBoxWhateverTheRate) {
  // The first two keys bound x from -2 to 4 and z from 1 to 3. Their y of 0 and 9 does not show in
  // the births, whose height comes from the spawn distance.
  const std::vector<R0EmitterKey> box = {{-2, 0, 1, 0}, {4, 9, 3, 0}, {0, 0, 2, 0}};
  for (float rate : {70.0f, 5000.0f}) {
    Definition& d = NewDefinition();
    d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_BOX).Rate(rate).Life(100000).Keys(box);
    d.Put<float>(R0_EMDEF_SPAWN_DISTANCE, 2).Put<uint16_t>(R0_EMDEF_SPAWN_RANGE, 255);
    R0Emitter* e = Make(d);
    MpMatrix43 m = Identity();
    m.translation = {100, 0, 0};
    const MpVector3D scale = {1, 2, 1};
    // Ten updates of 15 ms make ten ticks and so ten births, at 70 as at 5000 a second. The
    // translation moves the x range to 98 to 104.
    for (int tick = 0; tick < 10; ++tick) R0EmitterUpdate(e, &m, &scale, 15);
    EXPECT_EQ(e->live, 10u) << rate;
    for (R0Particle* p : Live(e)) {
      EXPECT_TRUE(p->position.x >= 98 && p->position.x <= 104) << p->position.x;
      EXPECT_TRUE(p->position.z >= 1 && p->position.z <= 3) << p->position.z;
      EXPECT_TRUE(p->position.y > 2 * (2 - 1.0f) && p->position.y <= 2 * 2) << p->position.y;  // (distance - 0..1) x 2
    }
    Drop(e);
  }
  // Two keys span no box: nothing is born rather than a third key read past them.
  Definition& two = NewDefinition();
  two.Flags(R0_EMIT_OVER_TIME | R0_EMIT_BOX).Rate(1000).Life(1000).Keys({{0, 0, 0, 0}, {1, 1, 1, 0}});
  R0Emitter* e = Make(two);
  const MpMatrix43 m = Identity();
  R0EmitterUpdate(e, &m, &unit, 150);
  EXPECT_EQ(e->live, 0u);
}

TEST_F(EmitterTest, KeyEmissionBearsAtEveryKeyOrAtEachKeysOwnRate) {
  Definition& d = NewDefinition();
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_KEYS).Rate(70).Life(100000).Keys({{1, 0, 0, 0.5f}, {0, 0, 5, 2}});
  R0Emitter* every = Make(d);
  MpMatrix43 m = Identity();
  m.translation = {0, 10, 0};
  // Four ticks at two keys give 8 births.
  for (int tick = 0; tick < 4; ++tick) R0EmitterUpdate(every, &m, &unit, 15);
  EXPECT_EQ(every->live, 8u);
  for (R0Particle* p : Live(every)) EXPECT_EQ(p->position.y, 10.0f);

  Definition& rated = NewDefinition();
  // With key rates, the fourth value of a key is its births per tick: 0.5 x 4 = 2 at the first key
  // and 2 x 4 = 8 at the second.
  rated.Flags(R0_EMIT_OVER_TIME | R0_EMIT_KEYS | R0_EMIT_KEY_RATES).Rate(70).Life(100000).Keys(d.keys);
  R0Emitter* own = Make(rated);
  for (int tick = 0; tick < 4; ++tick) R0EmitterUpdate(own, &m, &unit, 15);
  int atFirst = 0, atSecond = 0;
  for (R0Particle* p : Live(own)) (p->position.x == 1 ? atFirst : atSecond)++;
  EXPECT_EQ(atFirst, 2);  // half a particle a tick
  EXPECT_EQ(atSecond, 8);
}

TEST_F(EmitterTest, ResetRestoresTheClockAndDurationButKeepsCountingLiveParticles) {
  Definition& d = NewDefinition();
  d.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT | R0_EMIT_DURATION).Rate(200).Life(100000);
  d.Put<uint32_t>(R0_EMDEF_DURATION, 100);
  R0Emitter* e = Make(d);
  const MpMatrix43 m = Identity();
  // One update longer than the 100 ms duration is enough to stop the emitter.
  R0EmitterUpdate(e, &m, &unit, 110);
  ASSERT_TRUE(e->flags & R0_EMIT_STOPPED);
  const uint32_t live = e->live;
  R0EmitterReset(e);
  EXPECT_FALSE(e->flags & R0_EMIT_STOPPED);
  EXPECT_EQ(e->remaining, 100.0f);
  EXPECT_EQ(e->ticks, 0.0f);
  // A reset does not kill particles already born, so the count must still include them for the
  // later kill to bring it to 0.
  EXPECT_EQ(e->live, live);
  R0EmitterKillParticles(e);
  EXPECT_EQ(e->live, 0u);  // the count follows the pool, it does not wrap below 0
}

TEST_F(EmitterTest, EachDefinitionHoldsOneSlotAndTheSixtyFifthGetsNoInstance) {
  for (int i = 0; i < 65; ++i) NewDefinition();
  for (int i = 0; i < 64; ++i) {
    // Slots are handed out from the lowest up, so definition i gets slot i.
    ASSERT_NE(Make(definitions[i]), nullptr) << i;
    EXPECT_EQ(R0EmitterDefinitionGetSlot(definitions[i].get()), i);
  }
  EXPECT_EQ(Make(definitions[64]), nullptr);
  EXPECT_EQ(R0EmitterDefinitionGetSlot(definitions[64].get()), -1);
  EXPECT_EQ(R0EmitterDefinitionGet<uint32_t>(definitions[64].get(), R0_EMDEF_OWNER), 0u);  // no reference taken
  // A second instance shares its definition's slot; the slot goes with the last reference.
  R0Emitter* second = R0EmitterCreate(definitions[0].get());
  ASSERT_NE(second, nullptr);
  // The upper 16 bits of the owner field count the instances using the definition.
  EXPECT_EQ(R0EmitterDefinitionGet<uint32_t>(definitions[0].get(), R0_EMDEF_OWNER) >> 16, 2u);
  R0EmitterDelete(second);
  EXPECT_EQ(R0EmitterDefinitionGetSlot(definitions[0].get()), 0);
  // made[0] holds the last reference to the first definition, so deleting it gives slot 0 back.
  R0EmitterDelete(made[0]);
  made.erase(made.begin());
  EXPECT_EQ(R0EmitterDefinitionGetSlot(definitions[0].get()), -1);
  // This finds the free slot without taking it. The other 63 are still held, so the Make that
  // follows can succeed only with slot 0.
  EXPECT_EQ(R0EmitterSlotAlloc(), 0);
  EXPECT_NE(Make(definitions[64]), nullptr);
}

TEST_F(EmitterTest, ALevelShutdownFreesTheLevelsSlotsAndParticlesAndLeavesTheGlobalSlots) {
  Definition& global = NewDefinition();
  Definition& level = NewDefinition();
  global.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(700).Life(100000);
  level.Flags(R0_EMIT_OVER_TIME | R0_EMIT_POINT).Rate(700).Life(100000);
  R0Emitter* g = Make(global);
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  // Created directly and not through Make, so it stays off the made list; its memory is given back
  // by hand below.
  R0Emitter* l = R0EmitterCreate(level.get());
  const MpMatrix43 m = Identity();
  R0EmitterUpdate(g, &m, &unit, 15);
  R0EmitterUpdate(l, &m, &unit, 15);
  ASSERT_EQ(g->live, 10u);
  R0EmitterSlotFree(0);  // a level cannot free the global context's slot
  EXPECT_TRUE(R0EmitterSlotGetTemplate(0)->inUse);
  // Runs while the level heap is current, which decides whose slots go: slot 1 was taken under it,
  // slot 0 under the global heap.
  R0ParticleSystemShutDown();
  EXPECT_EQ(R0ParticleGetLiveHead(), -1);
  EXPECT_TRUE(R0EmitterSlotGetTemplate(0)->inUse);
  EXPECT_FALSE(R0EmitterSlotGetTemplate(1)->inUse);
  R0MemoryFree(l);  // the level's emitter goes with its heap
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  // The pool is whole again: 4096 births.
  const uint32_t before = g->live;
  // More births in one tick than the pool of 4096 holds, so the pool sets the limit. Particles not
  // returned by the shutdown would make the difference smaller.
  g->ratePerTick = 5000;
  R0EmitterUpdate(g, &m, &unit, 15);
  EXPECT_EQ(g->live - before, 4096u);
}

}  // namespace
