// The collision manager's start, stop and frame pass: its cache is emptied
// where the manager would empty it, and no objects collide yet.
#include "MpStandIn.h"

#include "ClCollCache.h"

// Stands in until the collision manager exists: the cache starts empty.
int ClCollisionManager::Clear(uint32_t) {
  g_ClCollCache.Clear();
  return 0;
}

// Stands in until the collision manager exists.
void ClCollisionManager::ShutDown() { g_ClCollCache.Clear(); }

// Stands in until the collision manager exists.
void ClCollisionManager::ResetLevel() {}

// Stands in until the collision manager exists: the new level's objects
// register afresh.
int ClCollisionManager::Init() { return Clear(0); }

// Stands in until the collision manager exists: registered objects are not tested.
int ClCollisionManager::Update(uint32_t) { return 0; }

// Stands in until the collision manager exists: the tests run in its frame pass.
uint32_t ClCollisionManager::GetWorldTestMode() { return 0; }

// Stands in until the collision manager exists: the tests run in its frame pass.
uint32_t ClCollisionManager::GetObjectTestMode() { return 0; }

// Stands in until the collision manager exists: nothing to touch.
int ClCollisionManager::TestObjectAgainstWorld(ObPosition*) { return 0; }

// Stands in until the collision manager exists: nothing to touch.
int ClCollisionManager::TestObjectAgainstObjects(ObPosition*) { return 0; }
