// A level for the game's benchmarks: the engine's memory, a resource manager
// with one empty level record, the level's heap current and its event queue
// on a clock the benchmark advances; objects made in code and numbered in
// the level's slot as a level's own instances would be.
#pragma once
#include "EvEventManager.h"
#include "LevelObjects.h"
#include "MpVector3D.h"
#include "ObPosition.h"
#include "R0Memory.h"
#include "RsEngineManager.h"
#include "RsResourceManager.h"

inline uint32_t g_benchNow = 1000;

// False when the resource manager cannot start.
inline bool BenchGameLevelStart() {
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
