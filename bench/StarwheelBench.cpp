// The Starwheel course's per-frame scenery work over 4000 targets, 100
// debris pieces and 500 flying members: the target markers, a culling pass
// (which runs every 250 ms; here every frame, its worst case), the debris
// launch and flight and the explosion timers; against a plain loop over
// the same squared-distance tests on positions held in an array, in the
// same run. The figures are medians.
#include "BenchMission.h"
#include "BenchTiming.h"
#include "GameGlobals.h"
#include "LevelObjects.h"
#include "MpVector3D.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "Starwheel.h"
#include "StarwheelScenery.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t SPLINE_ID = 1, CAMERA_ID = 2, FIRST_TARGET = 1000, FIRST_DEBRIS = 6000, FIRST_FLYER = 7000;

volatile float g_sink;

void sceneryFrame() {
  UpdateTargetMarkers();
  LaunchDebris();
  CullSceneryNow();
  UpdateExplosionTimers();
  MoveDebris();
  g_benchNow += 16;
  EvEventManager::UpdateClock(0);
}

// The same tests on plain positions: markers and culling over the
// targets, culling over the debris, a step for each flying member.
void plainLoop(const std::vector<MpVector3D>& targets, const std::vector<MpVector3D>& debris,
               std::vector<MpVector3D>& flyers) {
  const MpVector3D cycle = g_Starwheel.cyclePos;
  uint32_t hits = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const MpVector3D& at : targets) hits += MpVector3DDistanceSquared(&at, &cycle) < (pass ? 200000.0f : 60000.0f);
  for (const MpVector3D& at : debris) hits += MpVector3DDistanceSquared(&at, &cycle) < 1000000.0f;
  for (MpVector3D& at : flyers) at.x += 0.04f * 16;
  g_sink = float(hits);
}

}  // namespace

int main() {
  if (!BenchMissionStart()) return 1;
  ObSpline* track = BenchMissionSpline(SPLINE_ID);
  if (!track) return 1;
  SplineSpeedInit(track, 0);
  g_StarwheelCourse.trackSplineId = SPLINE_ID;
  ObCamera* camera = BenchMake<ObCamera>(0x40500002, CAMERA_ID, {0, 5, 0});
  if (!camera) return 1;
  g_GameGlobals.MainCamera = camera;
  SceneryReset();
  g_Starwheel.ridePos = 0.5f;
  g_Starwheel.cyclePos = {966.5f, 0, 0};

  std::vector<MpVector3D> targets, debris, flyers;
  StarwheelScenery& s = g_Scenery;
  for (uint32_t i = 0; i < TARGET_CAPACITY; ++i) {
    MpVector3D at = {1933.0f * float(i) / TARGET_CAPACITY, float(i % 16) - 8, float(i % 7) - 3};
    ObAnim* target = BenchMake<ObAnim>(0x20400199, FIRST_TARGET + i, at);
    if (!target) return 1;
    EvEventManager::ActivateObject(target);
    s.targetIds[s.targetCount] = FIRST_TARGET + i;
    s.targetPositions[s.targetCount++] = at;
    targets.push_back(at);
  }
  for (uint32_t i = 0; i < DEBRIS_COUNT; ++i) {
    MpVector3D at = {19.33f * float(i), 120, 0};
    if (!BenchMake<ObDraw>(0x2030009E, FIRST_DEBRIS + i, at)) return 1;
    s.debrisIds[s.debrisCount++] = FIRST_DEBRIS + i;
    debris.push_back(at);
  }
  s.markerCount = 0;  // no marker objects: the test of each target is what is measured
  for (uint32_t i = 0; i < FLYER_CAPACITY; ++i) {
    MpVector3D at = {3.8f * float(i), 10, 0};
    if (!BenchMake<ObPosition>(0x80200001, FIRST_FLYER + i, at)) return 1;
    s.flyers[s.flyerCount++] = {false, FIRST_FLYER + i, 0, 0.1f, {at.x, 0, 0}, {0, 0, 0}};
    flyers.push_back(at);
  }

  const int rounds = 9, runs = 40;
  double scenery = BenchMedianMsPerRun(rounds, runs, sceneryFrame);
  double plain = BenchMedianMsPerRun(rounds, runs, [&] { plainLoop(targets, debris, flyers); });
  printf("StarwheelBench: %u targets, %u debris pieces, %u flying members\n", s.targetCount, s.debrisCount,
         s.flyerCount);
  printf("  a frame's scenery work (culling every frame): %8.3f ms\n", scenery);
  printf("  the plain loop over the same distance tests:  %8.3f ms\n", plain);
  printf("  ratio: %.1f\n", scenery / plain);
  return 0;
}
