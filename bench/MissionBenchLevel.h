// A mission level made in code for the mission benchmarks: the engine's
// memory, the resource manager over an empty registry, the active level's
// queue on a scripted clock, and its objects numbered in the level's slot,
// with the hero's straight spline, 1933 long along x, as object 1.
#pragma once
#include "EvEventManager.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MpSpline.h"
#include "ObSpline.h"
#include "R0Memory.h"
#include "RsEngineManager.h"
#include "RsResourceManager.h"

inline uint32_t g_benchNow = 1000;

// A new object of the class, of that type and id, at (x, y, 0).
template <class T> T* BenchMake(uint32_t type, uint32_t id, float x, float y = 0) {
  T* object = new T(type, nullptr, nullptr, nullptr, nullptr);
  if (!object) return nullptr;
  object->objectId = int32_t(id);
  RsLevelGetActiveSlot()->objects.Put(id, object);
  object->SetPositionXYZ(x, y, 0, OB_SPACE_WORLD);
  return object;
}

// False when the level or its spline cannot be made.
inline bool BenchMissionLevelStart(uint32_t splineType) {
  static RsLevelRecord registry[] = {{0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0}};
  R0SystemMemoryInit();
  if (RsResourceManager::Init(registry, 1, 0) != 0) return false;
  R0MemorySetHeapID(RsLevelGetActiveHeap());
  EvEventManager::SetupLevel();
  EvEventManager::SetTimeSource([] { return g_benchNow; });
  EvEventManager::UpdateClock(0);
  LevelObjectsClear();
  ObSpline* spline = BenchMake<ObSpline>(splineType, 1, 0);
  const MpVector3D line[2] = {{0, 0, 0}, {1933, 0, 0}};
  if (!spline || !(spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 1933))) return false;
  g_HeroState.heroMainSplineId = 1;
  return true;
}

// The next frame, 16 ms on, through the active queue.
inline void BenchFrame() {
  g_benchNow += 16;
  EvEventManager::UpdateClock(0);
  EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
}
