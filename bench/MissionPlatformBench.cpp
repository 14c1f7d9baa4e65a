// A mission level's special objects over one frame: the platform step over
// 512 platforms (hazards, elevators, spline movers and jump pads), the
// timed-platform step over 512 timed platforms, the zapper step and the
// doors' idle step, run as their step lists run them; against the engine's
// own frame work over the same queued objects with no steps (the queue's
// walk and each object's update), in the same run. The figures are medians.
#include "BenchGameLevel.h"
#include "BenchTiming.h"
#include "EvEventManager.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MissionPlatforms.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObSpline.h"
#include "R0Memory.h"
#include "RsEngineManager.h"
#include "RsResourceManager.h"
#include "StepLists.h"

#include <cstdio>
#include <vector>

int main() {
  if (!BenchGameLevelStart()) return 1;

  ObSpline* spline = BenchMake<ObSpline>(0x00A00001, 1, {0, 0, 0});
  const MpVector3D line[2] = {{0, 0, 0}, {1933, 0, 0}};
  if (!spline || !(spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 1933))) return 1;
  g_HeroState.heroMainSplineId = 1;
  g_HeroState.heroId = 2;
  BenchMake<ObAnim>(0x204000AA, 2, {500, 0, 0});

  std::vector<ObBase*> objects;
  for (uint32_t i = 0; i < PLATFORM_CAPACITY; ++i) {
    ObAnim* platform = BenchMake<ObAnim>(0x2040015B, 100 + i, {float(i) * 3.5f, 0, 0});
    if (!platform) return 1;
    PlatformListAdd(100 + i, PLATFORM_PLAIN);
    PlatformRecord* record = PlatformRecordNext(platform);
    switch (i % 4) {
    case 0: record->hazard = 1, record->hazardPhase = int32_t(i * 7 % 2000); break;
    case 1:
      record->elevator = 1, record->elevatorMin = 0, record->elevatorMax = 20, record->elevatorSpeed = 0.008f;
      break;
    case 2: record->splineMover = 1, record->moverMin = 0.1f, record->moverMax = 0.9f, record->moverSpeed = 3.8e-5f; break;
    default: record->jumpPad = 1, record->padTime = 500, record->padStrength = 0.1f; break;
    }
    platform->SetCallbackList(PlatformStepList);
    objects.push_back(platform);
  }
  for (uint32_t i = 0; i < TIMED_PLATFORM_CAPACITY; ++i) {
    ObAnim* timed = BenchMake<ObAnim>(0x2040017D, 1000 + i, {float(i) * 3.5f, 0, 0});
    if (!timed) return 1;
    TimedPlatformInit(timed, 0);
    timed->SetCallbackList(TimedPlatformStepList);
    objects.push_back(timed);
  }
  for (uint32_t i = 0; i < DOOR_CAPACITY; ++i) {
    ObAnim* door = BenchMake<ObAnim>(0x204000C0, 2000 + i, {float(i) * 3.5f, 0, 0});
    if (!door) return 1;
    DoorInit(door, 0);
    door->SetCallbackList(DoorStepList);
    objects.push_back(door);
  }
  for (ObBase* object : objects) EvEventManager::ActivateObject(object);
  EvEventQueue* queue = EvEventManager::GetActiveQueue();
  auto frame = [&] {
    g_benchNow += 16;
    EvEventManager::UpdateClock(0);
    EvEventManager::UpdateQueue(queue, 0);
  };

  const int rounds = 9, runs = 50;
  double withSteps = BenchMedianMsPerRun(rounds, runs, frame);
  for (ObBase* object : objects) object->SetCallbackList(nullptr);
  double engineOnly = BenchMedianMsPerRun(rounds, runs, frame);

  printf("MissionPlatformBench: %u platforms, %u timed platforms, %u doors\n", PLATFORM_CAPACITY,
         TIMED_PLATFORM_CAPACITY, DOOR_CAPACITY);
  printf("  a frame with the steps:              %8.3f ms\n", withSteps);
  printf("  the engine's frame work, no steps:   %8.3f ms\n", engineOnly);
  printf("  the steps alone: %.3f ms, ratio to the engine's work: %.2f\n", withSteps - engineOnly,
         (withSteps - engineOnly) / engineOnly);
  return 0;
}
