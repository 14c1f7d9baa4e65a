// A mission level for the game's benchmarks: the engine's memory, a
// registry of one empty level made active with its event queue on a
// clock the benchmark drives, objects made in code and numbered in the
// level's slot, and the straight spline 1933 long along x that the hero
// and the robots run on.
#pragma once
#include "EvEventManager.h"
#include "LevelObjects.h"
#include "MpSpline.h"
#include "ObSpline.h"
#include "R0Memory.h"
#include "RsEngineManager.h"
#include "RsResourceManager.h"

inline uint32_t g_benchNow = 1000;

// False when the level cannot be made.
inline bool BenchMissionStart() {
  static RsLevelRecord registry[] = {{0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0}};
  R0SystemMemoryInit();
  if (RsResourceManager::Init(registry, 1, 0) != 0) return false;
  R0MemorySetHeapID(RsLevelGetActiveHeap());
  EvEventManager::SetupLevel();
  EvEventManager::SetTimeSource([] { return g_benchNow; });
  EvEventManager::UpdateClock(0);
  LevelObjectsClear();
  return true;
}

template <class T> T* BenchMake(uint32_t type, uint32_t id, const MpVector3D& at) {
  T* object = new T(type, nullptr, nullptr, nullptr, nullptr);
  if (!object) return nullptr;
  object->objectId = int32_t(id);
  RsLevelGetActiveSlot()->objects.Put(id, object);
  object->SetPositionXYZ(at.x, at.y, at.z, OB_SPACE_WORLD);
  return object;
}

inline ObSpline* BenchMissionSpline(uint32_t id) {
  ObSpline* spline = BenchMake<ObSpline>(0x00A00001, id, {0, 0, 0});
  const MpVector3D line[2] = {{0, 0, 0}, {1933, 0, 0}};
  if (!spline || !(spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 1933))) return nullptr;
  return spline;
}

// One frame of ms milliseconds of the level's queue.
inline void BenchMissionFrame(uint32_t ms) {
  g_benchNow += ms;
  EvEventManager::UpdateClock(0);
  EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
}
