// A chase mission's robots over one frame: 32 chasers and 32 shooting
// patrols along a spline with 64 duck and breakable platforms, their 64
// shots in flight against the level's world object, run as their step
// lists run them; against the raw queries the same steps make (the
// platforms' and the hero's squared distances of every robot, the patrols'
// walk of the robot list for the alert, each shot's ray against the world
// object), in the same run. The figures are medians.
#include "BenchMission.h"
#include "BenchTiming.h"
#include "ChaseRobot.h"
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "PatrolRobots.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "Shots.h"
#include "StepLists.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t SPLINE_ID = 1, HERO_ID = 2, WORLD_ID = 3;
constexpr uint32_t ROBOTS = 64, PLATFORMS = 64;

// Twelve animations of 1000 ms, as the robots' slots name them.
bool animate(ObAnim* object) {
  auto* drawObject = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
  if (!drawObject) return false;
  drawObject->currentAnimation = drawObject->secondAnimation = -1;
  for (int i = 0; i < 12; ++i) {
    R0Anim* anim = R0AnimCreate(R0ANIM_PLAIN);
    if (!anim) return false;
    anim->length = 1000;
    R0GrObjectAddAnimation(drawObject, anim);
    R0AnimFree(anim);
  }
  object->drawObject = drawObject;
  return true;
}

volatile float g_sink;

// The distance and ray queries of one frame's steps, without the steps.
void rawQueries(ObPosition* world) {
  float sum = 0;
  MpVector3D hero = {}, at = {}, there = {};
  ObGetPositionObject(HERO_ID)->GetPosition(&hero, OB_SPACE_WORLD);
  for (uint32_t i = 0; i < g_RobotList.count; ++i) {
    const ChaseRobotRecord& robot = g_Robots.records[i];
    ObGetPositionObject(robot.objectId)->GetPosition(&at, OB_SPACE_WORLD);
    if (!robot.stunnable) {
      for (uint32_t p = 0; p < g_LevelObjects.platformCount; ++p)
        sum += IsNear(&at, g_LevelObjects.platforms[p].objectId, 250.0f) ? 1.0f : 0.0f;
      for (int q = 0; q < 5; ++q) sum += MpVector3DDistanceSquared(&at, &hero);  // wide, contact, 30, 800, height
    } else {
      for (uint32_t j = 0; j < g_RobotList.count; ++j) {  // the alert's walk
        const ChaseRobotRecord& other = g_Robots.records[j];
        if (!other.active || !other.stunnable) continue;
        ObGetPositionObject(other.objectId)->GetPosition(&there, OB_SPACE_WORLD);
        sum += MpVector3DDistanceSquared(&there, &hero);
      }
      for (int q = 0; q < 5; ++q) sum += MpVector3DDistanceSquared(&at, &hero);  // shoot, contact, fly and wake
    }
    const ShotRecord& shot = robot.shot;
    if (!shot.flying) continue;
    ObPosition* object = ObGetPositionObject(shot.shotId);
    object->GetPosition(&there, OB_SPACE_WORLD);
    MpVector3D to = {there.x + 0.4f, there.y, there.z};
    sum += float(ClCollisionManager::GetRayContactInfo(&there, &to, world, nullptr, 0));
    sum += MpVector3DDistanceSquared(&shot.rangeOrigin, &to);
  }
  g_sink = sum;
}

}  // namespace

int main() {
  if (!BenchMissionStart() || !BenchMissionSpline(SPLINE_ID)) return 1;
  RobotRecordsClear();
  RobotListReset();
  g_HeroState.heroMainSplineId = g_HeroState.currentSplineId = SPLINE_ID;
  g_HeroState.heroId = HERO_ID;
  g_HeroState.splinePos = 0.5f;
  g_HeroState.health = 1000000;
  g_HeroState.healthHit = -1;
  BenchMake<ObAnim>(0x204000AA, HERO_ID, {966.5f, 0, 0});

  // The world object: a floor under everything, never met by the shots.
  ObPosition* world = BenchMake<ObPosition>(0x13000000, WORLD_ID, {0, 0, 0});
  ClCollisionShape* floor = ClCollisionShapeCreate();
  const MpVector3D lo = {-100, -20, -100}, hi = {2100, -10, 100};
  if (!world || !floor || ClCollisionShapeSetBox(floor, &lo, &hi, -1, false) != 0) return 1;
  world->SetCollisionShape(floor);
  g_LevelValues.WorldObjectId = WORLD_ID;
  g_LevelValues.MissionKind = 0;

  for (uint32_t i = 0; i < PLATFORMS; ++i) {
    float x = 20.0f + float(i) * 29.0f;
    if (!BenchMake<ObDraw>(0x203000A5, 100 + i, {x, 12, 0})) return 1;
    PlatformListAdd(100 + i, i % 2 ? PLATFORM_DUCK : PLATFORM_ROBOT_BREAKABLE);
  }

  std::vector<ObBase*> objects;
  for (uint32_t i = 0; i < ROBOTS; ++i) {
    ChaseRobotRecord& robot = g_Robots.records[g_RobotList.count++];
    bool chaser = i % 2 == 0;
    robot.objectId = 200 + i;
    robot.objectType = chaser ? 0x2040018C : 0x2040018D;
    robot.splineId = SPLINE_ID;
    robot.pos = robot.startPos = 0.02f + 0.015f * float(i);
    robot.minPos = 0.01f;
    robot.maxPos = 0.98f;
    robot.forward = robot.startForward = 1;
    robot.turnState = -1;
    robot.active = 1;
    robot.speed = robot.maxSpeed = chaser ? 6.97e-6f : 3e-6f;
    robot.accel = chaser ? 8.5e-9f : 1e-7f;
    robot.stunnable = chaser ? 0 : 1;
    robot.shooter = 1;
    robot.homing = i % 4 == 1;
    if (chaser) g_Robots.chaseIds[g_Robots.chaseCount++] = robot.objectId;
    MpVector3D at = {robot.pos * 1933, 0, 0};
    ObAnim* object = BenchMake<ObAnim>(robot.objectType, robot.objectId, at);
    if (!object || !animate(object)) return 1;
    object->SetUserData(uint32_t(uintptr_t(&robot)));
    object->SetCallbackList(chaser ? ChaseRobotStepList : PatrolRobotStepList);
    (chaser ? ChaseRobotInit : PatrolRobotInit)(object, 0);
    objects.push_back(object);

    ObDraw* shot = BenchMake<ObDraw>(SHOT_DEFAULT_TYPE, 300 + i, at);
    if (!shot) return 1;
    shot->SetUserData(uint32_t(uintptr_t(&robot.shot)));
    shot->SetCallbackList(ShotStepList);
    robot.shot.shotId = 300 + i;
    objects.push_back(shot);
  }
  for (ObBase* object : objects) EvEventManager::ActivateObject(object);
  auto refire = [] {
    for (uint32_t i = 0; i < g_RobotList.count; ++i)
      if (!g_Robots.records[i].shot.flying) ShotFire(g_Robots.records[i].objectId, &g_Robots.records[i].shot);
  };
  auto frame = [&] {
    refire();
    BenchMissionFrame(16);
  };
  refire();

  const int rounds = 9, runs = 50;
  double withSteps = BenchMedianMsPerRun(rounds, runs, frame);
  double raw = BenchMedianMsPerRun(rounds, runs, [&] { rawQueries(world); });
  for (ObBase* object : objects) object->SetCallbackList(nullptr);
  double engineOnly = BenchMedianMsPerRun(rounds, runs, frame);

  printf("RobotBench: %u robots (half chasers, half shooting patrols), their shots, %u platforms\n", ROBOTS,
         PLATFORMS);
  printf("  a frame with the steps:               %8.3f ms\n", withSteps);
  printf("  the engine's frame work, no steps:    %8.3f ms\n", engineOnly);
  printf("  the raw ray and distance queries:     %8.3f ms\n", raw);
  printf("  the steps alone: %.3f ms, ratio to the raw queries: %.2f\n", withSteps - engineOnly,
         (withSteps - engineOnly) / raw);
  return 0;
}
