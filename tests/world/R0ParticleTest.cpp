// The particle pool and the particles' frame: births into a full pool,
// lives of one update, the life tables and their end, motion, the birth's
// direction, speed and place, and the turbulence noise.
#include "ParticleTestSupport.h"

#include "R0Noise.h"

#include <cmath>
#include <functional>

namespace {

// Born goes through definition, emitter and birth in turn and returns null if the emitter or the
// birth is refused, so callers check before use.
class PoolTest : public ParticleTest {
protected:
  // A still particle born at the origin of a definition made by shape.
  R0Particle* Born(const std::function<void(Definition&)>& shape, const MpMatrix43& m = Identity()) {
    Definition& d = NewDefinition();
    d.Life(100000);
    shape(d);
    R0Emitter* e = Make(d);
    if (!e) return nullptr;
    const MpVector3D origin = {0, 0, 0};
    if (R0EmitterEmit(e, &origin, &m) != 0) return nullptr;
    // A birth puts its particle at the head of the live list, so the head is the new one even
    // while earlier ones still live.
    return R0ParticleGet(R0ParticleGetLiveHead());
  }
};

void ExpectClose(const MpVector3D& a, const MpVector3D& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Global because the submit hook receives the particle and no user pointer; it is set to 0 before
// a count starts.
int g_submits = 0;
void CountSubmit(R0Particle*) { ++g_submits; }

TEST(ParticleNoise, ValueNoiseSmoothingAndInterpolation) {
  // 1376312589 / 2^30 is about 1.2818, so the noise at 0 is about -0.2818.
  EXPECT_FLOAT_EQ(R0Noise(0), float(1.0 - 1376312589.0 / 1073741824.0));
  // Wrapping unsigned arithmetic: large and negative inputs stay within [-1, 1].
  for (int32_t n : {1, -1, 46341, 2147483647, -2147483647 - 1}) {
    // 46341 is the smallest integer whose square overflows a signed 32-bit number; the last two
    // inputs are the ends of the range.
    EXPECT_LE(std::fabs(R0Noise(n)), 1.0f) << n;
    EXPECT_FLOAT_EQ(R0SmoothNoise(n), R0Noise(n - 1) * 0.25f + R0Noise(n) * 0.5f + R0Noise(n + 1) * 0.25f) << n;
  }
  EXPECT_FLOAT_EQ(R0CosineInterpolate(2, 6, 0), 2);
  EXPECT_FLOAT_EQ(R0CosineInterpolate(2, 6, 0.5f), 4);
  EXPECT_FLOAT_EQ(R0CosineInterpolate(2, 6, 1), 6);
  EXPECT_FLOAT_EQ(R0InterpolatedNoise(3), R0SmoothNoise(3));
  // A negative input is split by truncation toward zero: -2.5 gives -2 and -0.5, and the blend
  // goes toward -1, not -3.
  EXPECT_FLOAT_EQ(R0InterpolatedNoise(-2.5f), R0CosineInterpolate(R0SmoothNoise(-2), R0SmoothNoise(-1), -0.5f));
  const float frequencies[3] = {1, 2, 4}, amplitudes[3] = {1, 0.25f, 0.125f};
  EXPECT_FLOAT_EQ(R0Turbulence(0.75f, frequencies, amplitudes),
                  R0InterpolatedNoise(0.75f) + R0InterpolatedNoise(1.5f) * 0.25f + R0InterpolatedNoise(3) * 0.125f);
}

TEST_F(PoolTest, AFullPoolRefusesABirthUntilAParticleDies) {
  Definition& d = NewDefinition();
  d.Life(100000);
  R0Emitter* e = Make(d);
  // Particles copy the callback at birth: this one kills the seventh it sees.
  int calls = 0;
  // A return of 1 ends the particle and 0 keeps it; the count travels through the user pointer, so
  // calls must outlive the update.
  R0EmitterSetParticleCallback(e, [](R0Particle*, R0Emitter*, void* user) { return int(++*static_cast<int*>(user) == 7); },
                               &calls);
  const MpMatrix43 m = Identity();
  const MpVector3D at = {1, 2, 3};
  for (uint32_t i = 0; i < R0_PARTICLE_COUNT; ++i) ASSERT_EQ(R0EmitterEmit(e, &at, &m), 0) << i;
  EXPECT_EQ(R0EmitterEmit(e, &at, &m), -1);
  EXPECT_EQ(e->live, R0_PARTICLE_COUNT);
  R0ParticleUpdateAll(1);
  // The death in the middle of the walk must neither stop it nor make it visit a particle twice.
  EXPECT_EQ(calls, int(R0_PARTICLE_COUNT));
  EXPECT_EQ(e->live, R0_PARTICLE_COUNT - 1);
  EXPECT_EQ(R0EmitterEmit(e, &at, &m), 0);
  EXPECT_EQ(R0EmitterEmit(e, &at, &m), -1);
  // A particle freed twice stays off both lists.
  const int32_t head = R0ParticleGetLiveHead();
  // Were the index put on the free list by both calls, two births would succeed below instead of
  // one.
  EXPECT_EQ(R0ParticleFree(head), 1);
  EXPECT_EQ(R0ParticleFree(head), 0);
  EXPECT_EQ(R0EmitterEmit(e, &at, &m), 0);
  EXPECT_EQ(R0EmitterEmit(e, &at, &m), -1);
}

TEST_F(PoolTest, ALifeBelowTwoLivesOneUpdateAndLongerLivesRunOutByTheFramesMilliseconds) {
  struct Case {
    int32_t life;
    int updates;  // of 16 ms, each submitting the particle once
  };
  // 32 ms is used up by two updates of 16, 33 needs a third, and 40 has 8 ms left after two. Lives
  // of 1, 0 and -5 still get their one update.
  const Case cases[] = {{1, 1}, {0, 1}, {-5, 1}, {2, 1}, {32, 2}, {33, 3}, {40, 3}};
  for (const Case& c : cases) {
    Definition& d = NewDefinition();
    R0Emitter* e = Make(d.Life(c.life));
    ASSERT_NE(e, nullptr);
    R0EmitterSlotSetSubmit(R0EmitterDefinitionGetSlot(e->definition), CountSubmit);
    const MpMatrix43 m = Identity();
    const MpVector3D origin = {0, 0, 0};
    ASSERT_EQ(R0EmitterEmit(e, &origin, &m), 0);
    g_submits = 0;
    // The cap of 10 updates turns a particle that does not die into a failed count instead of an
    // endless loop.
    int updates = 0;
    while (e->live && updates < 10) R0ParticleUpdateAll(16), ++updates;
    EXPECT_EQ(updates, c.updates) << c.life;
    // The update in which the life runs out submits the particle too, so submits equal updates.
    EXPECT_EQ(g_submits, c.updates) << c.life;
  }
}

TEST_F(PoolTest, LifeTablesBlendTowardTheNextEntryAndHoldEntryThirtyFullyBlendedFromAgeThirtyOne) {
  auto tables = [](Definition& d) {
    d.Life(64);  // half an entry per millisecond
    for (int i = 0; i < 32; ++i) {
      // Steps of 8 keep entry 31 inside a byte: alpha reaches 3 + 248 = 251 and red falls to 7.
      d.d.bytes[R0_EMDEF_ALPHA + i] = uint8_t(3 + 8 * i);
      d.d.bytes[R0_EMDEF_RED + i] = uint8_t(255 - 8 * i);
      d.Put<float>(R0_EMDEF_SIZES + 4 * i, i ? float(i) : 0.5f);
      d.Put<float>(R0_EMDEF_SECOND_SIZES + 4 * i, float(100 + i));
    }
    d.Put<float>(R0_EMDEF_SIZE_FACTOR, 2);
  };
  const uint32_t all = R0_EMIT_ALPHA_OVER_LIFE | R0_EMIT_COLOR_OVER_LIFE | R0_EMIT_SIZE_OVER_LIFE | R0_EMIT_SIZE_FACTOR;
  struct Case {
    uint32_t flags;
    uint32_t ms;
    int alpha, red;
    float size, second;
  };
  // At 21 ms the age is 21 * 32 / 64 = 10.5, so alpha lies half way between entry 10 (83) and
  // entry 11 (91), at 87. Without its flag the second size stays at its first entry, 100. In the
  // last row the size factor is set but has no effect while the size table is off.
  const Case cases[] = {
      {all, 20, 3 + 80, 255 - 80, 2 * 10.0f, 100},                      // age 10
      {all, 21, 3 + 80 + 4, 255 - 80 - 4, 2 * 10.5f, 100},              // age 10.5: half way to entry 11
      {all, 62, 3 + 248, 255 - 248, 2 * 31.0f, 100},                    // age 31: entry 30 blended fully
      {all, 63, 3 + 248, 255 - 248, 2 * 31.0f, 100},                    // and beyond
      {all | R0_EMIT_SECOND_SIZE_OVER_LIFE, 21, 3 + 84, 255 - 84, 21.0f, 110.5f},
      {R0_EMIT_SIZE_FACTOR, 21, 3, 255, 0.5f, 100},                     // tables off: their first entries
  };
  for (const Case& c : cases) {
    R0Particle* p = Born([&](Definition& d) { tables(d), d.Flags(c.flags); });
    ASSERT_NE(p, nullptr);
    R0ParticleUpdateAll(c.ms);
    ASSERT_TRUE(p->inUse) << c.ms;
    EXPECT_EQ(p->alpha, c.alpha) << c.flags << " " << c.ms;
    EXPECT_EQ(p->red, c.red) << c.flags << " " << c.ms;
    EXPECT_FLOAT_EQ(p->size, c.size) << c.flags << " " << c.ms;
    EXPECT_FLOAT_EQ(p->secondSize, c.second) << c.flags << " " << c.ms;
    R0ParticleFree(R0ParticleGetLiveHead());
  }
}

TEST_F(PoolTest, MovingParticlesFallGrowDragAndMoveByTheAxisScale) {
  const uint32_t moving = R0_EMIT_MOVING;
  struct Case {
    const char* what;
    std::function<void(Definition&)> shape;
    MpVector3D velocity;
    uint32_t ms;
    MpVector3D expectVelocity, expectPosition;
  };
  // Velocity is per millisecond and changes before the move: gravity -1000 over 10 ms adds -1000 *
  // 10 * 1e-6 = -0.01, and the position then moves by -0.01 * 10 = -0.1.
  const Case cases[] = {
      {"gravity", [&](Definition& d) { d.Flags(moving | R0_EMIT_GRAVITY).Put<float>(R0_EMDEF_GRAVITY, -1000); },
       {0, 0, 0}, 10, {0, -0.01f, 0}, {0, -0.1f, 0}},
      {"gravity settling a velocity near 0", [&](Definition& d) { d.Flags(moving | R0_EMIT_GRAVITY); },
       {0, 0.000005f, 0}, 10, {0, 0, 0}, {0, 0, 0}},
      {"growth, less for a base below 1 and subtracted by its sign",
       [&](Definition& d) {
         // On x, log10(100) * 10 ms * 1e-6 gives 2e-5. On y the base 0.5 gives about 4.1e-7, taken
         // off because of the negative flag, and the base 0 leaves z alone.
         d.Flags(moving | R0_EMIT_GROWTH | R0_EMIT_GROWTH_NEGATIVE_Y).Vector(R0_EMDEF_GROWTH, 100, 0.5f, 0);
       },
       {0, 0, 0}, 10, {2e-5f, -10 * std::log10(1.1f) * 1e-6f, 0}, {2e-4f, -100 * std::log10(1.1f) * 1e-6f, 0}},
      {"drag keeps its factor every 15 ms", [&](Definition& d) {
         // 30 ms is two steps of 15, so x is scaled by 0.5 * 0.5 = 0.25 and moves 0.25 * 30 = 7.5.
         // No y factor is put, and y keeps its velocity.
         d.Flags(moving | R0_EMIT_DRAG).Put<float>(R0_EMDEF_DRAG, 0.5f).Put<float>(R0_EMDEF_DRAG + 8, 1);
       },
       {1, 1, 1}, 30, {0.25f, 1, 1}, {7.5f, 30, 30}},
      {"drag of 1 over a long frame leaves the velocity", [&](Definition& d) {
         d.Flags(moving | R0_EMIT_DRAG).Put<float>(R0_EMDEF_DRAG, 1).Put<float>(R0_EMDEF_DRAG + 8, 1);
       },
       {0.5f, 0, 0.5f}, 100, {0.5f, 0, 0.5f}, {50, 0, 50}},
      {"axis scale", [&](Definition& d) { d.Flags(moving).Vector(R0_EMDEF_AXIS_SCALE, 1, 2, 3); },
       {1, 1, 1}, 1, {1, 1, 1}, {1, 2, 3}},
      {"still particles do not move", [&](Definition& d) { d.Flags(R0_EMIT_GRAVITY).Put<float>(R0_EMDEF_GRAVITY, -1000); },
       {1, 1, 1}, 10, {1, 1, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    R0Particle* p = Born([&](Definition& d) {
      // The neutral scale comes first so that a shape can replace it, as the axis scale case does.
      d.Vector(R0_EMDEF_AXIS_SCALE, 1, 1, 1);
      c.shape(d);
    });
    ASSERT_NE(p, nullptr) << c.what;
    // Set after the birth, so the definition's direction and speed have no part in the result.
    p->velocity = c.velocity;
    p->position = {0, 0, 0};
    R0ParticleUpdateAll(c.ms);
    ExpectClose(p->velocity, c.expectVelocity, 1e-7f, c.what);
    ExpectClose(p->position, c.expectPosition, 1e-5f, c.what);
    R0ParticleFree(R0ParticleGetLiveHead());
  }
}

TEST_F(PoolTest, ABirthTakesItsDirectionSpeedPlaceAndLifeFromTheDefinitionAndEmptyRangesAddNothing) {
  // The emitter faces +x: its z axis is the world's x.
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  // right is turned along with at so the frame stays a rotation: (0, 0, -1) x (0, 1, 0) = (1, 0,
  // 0).
  m.right = {0, 0, -1}, m.at = {1, 0, 0};
  auto base = [](Definition& d) {
    d.Flags(R0_EMIT_MOVING | R0_EMIT_SPAWN_OFFSET | R0_EMIT_RANDOM_SIZE).Vector(R0_EMDEF_DIRECTION, 0, 0, 1);
    d.Put<float>(R0_EMDEF_SPEED, 2000).Put<float>(R0_EMDEF_SPAWN_DISTANCE, 3).Life(100);
    d.Put<float>(R0_EMDEF_SIZE_RANGE, 0.5f);  // integer part 0: no random size
  };
  R0Particle* p = Born(base, m);
  ASSERT_NE(p, nullptr);
  ExpectClose(p->velocity, {2, 0, 0}, 1e-6f, "straight ahead");
  ExpectClose(p->position, {3, 0, 0}, 1e-6f, "spawned along the direction");
  EXPECT_EQ(p->life, 100);
  EXPECT_FLOAT_EQ(p->ageRate, 32.0f / 100);
  EXPECT_EQ(p->sizeScale, 1.0f);
  // The rows hold three values, so index 0 is right.x and index 6 is at.x.
  EXPECT_EQ(p->orientation[0], 0.0f);  // the emitter's rotation rows
  EXPECT_EQ(p->orientation[6], 1.0f);

  // Variations with empty random ranges take the variation alone.
  p = Born([&](Definition& d) {
    base(d);
    // Both are subtracted: (2000 - 500) / 1000 = 1.5 per millisecond, and 100 - 30 = 70 ms.
    d.Put<float>(R0_EMDEF_SPEED_VARIATION, 500).Put<int32_t>(R0_EMDEF_LIFE_VARIATION, 30);
  }, m);
  ASSERT_NE(p, nullptr);
  ExpectClose(p->velocity, {1.5f, 0, 0}, 1e-6f, "speed less the variation");
  EXPECT_EQ(p->life, 70);

  // A cone of spread 0.5 with an empty range turns the direction by 45 degrees.
  p = Born([&](Definition& d) {
    base(d);
    d.Put<float>(R0_EMDEF_CONE_SPREAD, 0.5f);
  }, m);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(MpVector3DLength(&p->velocity), 2.0f, 1e-4f);
  // The velocity's x over its length 2 is the cosine of the angle turned; the side it turns to is
  // left open.
  EXPECT_NEAR(p->velocity.x / 2, std::cos(3.14159f / 4), 1e-3f);

  // Random directions are unit vectors turned the same way.
  p = Born([&](Definition& d) {
    base(d);
    d.Flags(R0_EMIT_MOVING | R0_EMIT_RANDOM_POINT);
  }, m);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(MpVector3DLength(&p->velocity), 2.0f, 1e-4f);
}

}  // namespace

namespace {

// A frame may reach the particles before the graphics services started the
// pool, or after they stopped it: there is nothing to walk then.
TEST(ParticlePoolState, APoolNeverStartedOrStoppedHasNoParticles) {
  // -1 is the index that stands for no particle.
  EXPECT_EQ(R0ParticleGetLiveHead(), -1);
  R0ParticleUpdateAll(10);
  ASSERT_EQ(R0ParticleSystemInit(8, 2), 0);
  R0ParticleSystemShutDown();
  EXPECT_EQ(R0ParticleGetLiveHead(), -1);
  R0ParticleUpdateAll(10);
}

}  // namespace
