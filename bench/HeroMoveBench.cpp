// The hero's move step with its four checks over a level of 512 platforms
// spread along the spline, a handful of them near the hero, against the raw
// ray queries of the same segments on the objects near enough to be tested
// (the world, then each near platform), measured in the same run. The
// figures are medians.
#include "BenchMission.h"
#include "BenchTiming.h"
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "EvEventManager.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObSpline.h"
#include "R0Memory.h"
#include "RsEngineManager.h"
#include "RsResourceManager.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t WORLD_ID = 3, SPLINE_ID = 1, HERO_ID = 2;
constexpr float SPACING = 15.0f;

// A box of the half sizes around the object's place.
bool giveBox(ObPosition* object, const MpVector3D& half) {
  ClCollisionShape* shape = ClCollisionShapeCreate();
  if (!shape) return false;
  const MpVector3D lo = {-half.x, -half.y, -half.z};
  ClCollisionShapeSetBox(shape, &lo, &half, -1, false);
  object->SetCollisionShape(shape);
  return true;
}

MpVector3D raised(const MpVector3D& p, float by) { return {p.x, p.y + by, p.z}; }

}  // namespace

int main() {
  if (!BenchMissionStart()) return 1;

  ObSpline* spline = BenchMake<ObSpline>(0x00A00001, SPLINE_ID, {0, 0, 0});
  const MpVector3D line[2] = {{0, 0, 0}, {7680, 0, 0}};
  if (!spline || !(spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 7680))) return 1;
  ObAnim* hero = BenchMake<ObAnim>(HERO_TYPE, HERO_ID, {0, 0, 0});
  ObDraw* world = BenchMake<ObDraw>(0x20300001, WORLD_ID, {3840, -5, 0});
  if (!hero || !world || !giveBox(world, {3900, 5, 50})) return 1;
  g_LevelValues.WorldObjectId = WORLD_ID;
  g_LevelValues.FloorHeight = -100;

  // Platforms every 15 units at the height of a step: hazards, breakable
  // blocks and plain ones.
  for (uint32_t i = 0; i < PLATFORM_CAPACITY; ++i) {
    ObAnim* platform = BenchMake<ObAnim>(0x2040015B, 100 + i, {float(i) * SPACING, 6, 8});
    if (!platform || !giveBox(platform, {2, 0.5f, 2})) return 1;
    PlatformListAdd(100 + i, PLATFORM_PLAIN);
    PlatformRecord* record = PlatformRecordNext(platform);
    if (i % 3 == 0) record->hazard = 1;
    if (i % 3 == 1) record->breakable = 1;
  }

  HeroState& state = g_HeroState;
  state.heroId = HERO_ID;
  state.heroMainSplineId = state.mainSplineId = state.currentSplineId = SPLINE_ID;
  state.moveState = HERO_RUN_FORWARD;
  state.moving = 1;
  state.onGround = 1;
  state.facing = 1;
  state.runSpeed = state.currentSpeed = state.jumpRunSpeed = 9.69e-6f;
  g_MissionPositions.exitPos = g_MissionPositions.exitViewPos = g_MissionPositions.exitEndPos = 2;
  const float start = 0.5f;

  auto move = [&] {
    state.splinePos = start;
    g_benchNow += 16;
    EvEventManager::UpdateClock(0);
    HeroMoveStep(hero, 0);
  };

  // The same segments on the objects the checks reach: those that pass the
  // ground, ceiling and wall checks' proximity test, and the world.
  MpVector3D p = {}, q = {};
  spline->GetPositionAt(start, &p);
  spline->GetPositionAt(start + 16 * 9.69e-6f, &q);
  std::vector<ObPosition*> nearby;
  const MpVector3D nearPoint = raised(p, 2.25f);
  for (uint32_t i = 0; i < PLATFORM_CAPACITY; ++i)
    if (IsNear(&nearPoint, 100 + i, 2000)) nearby.push_back(ObGetPositionObject(100 + i));
  MpVector3D d = {q.x - p.x, 0, q.z - p.z};
  MpVector3DNormalize(&d, &d);
  auto ahead = [&](float reach, float h) { return MpVector3D{q.x + reach * d.x, q.y + h, q.z + reach * d.z}; };
  auto ray = [](const MpVector3D& a, const MpVector3D& b, ObPosition* object) {
    ClContactInfo info(1);
    info.SetResultFlags(4);
    return ClCollisionManager::GetRayContactInfo(&a, &b, object, &info, 4);
  };
  int sink = 0;
  auto raw = [&] {
    std::vector<ObPosition*> targets = nearby;
    targets.push_back(world);
    for (ObPosition* object : targets) {
      sink += ray(raised(q, 2.25f), raised(q, -1), object) + ray(q, q, object);
      sink += ray(raised(p, 2.75f), raised(p, 4.5f), object) + ray(raised(q, 2.75f), raised(q, 4.5f), object);
      for (int step = 0; step < 9; ++step) {
        float h = 0.75f + 0.5f * float(step);
        sink += ray(raised(p, h), ahead(1.2f, h), object);
      }
      sink += ray(raised(p, -2.25f), raised(p, 7.25f), object);
    }
  };

  const int rounds = 9, runs = 200;
  double step = BenchMedianMsPerRun(rounds, runs, move);
  double rays = BenchMedianMsPerRun(rounds, runs, raw);
  printf("HeroMoveBench: %u platforms, %u near the hero (sink %d)\n", PLATFORM_CAPACITY, unsigned(nearby.size()),
         sink & 1);
  printf("  the move step with its four checks:  %8.4f ms\n", step);
  printf("  the raw ray queries of its segments: %8.4f ms\n", rays);
  printf("  ratio: %.2f\n", step / rays);
  return 0;
}
