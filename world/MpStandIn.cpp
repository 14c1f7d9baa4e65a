// The collision manager's and the module lists' start and stop: no objects
// collide and no physics modules run yet.
#include "MpStandIn.h"

// Stands in until the collision manager exists.
int ClCollisionManager::Clear(uint32_t) { return 0; }

// Stands in until the collision manager exists.
void ClCollisionManager::ShutDown() {}

// Stands in until the physics module lists exist.
int MpModuleList::Init(uint32_t) { return 0; }

// Stands in until the physics module lists exist.
void MpModuleList::ShutDown() {}

// Stands in until the collision manager exists.
void ClCollisionManager::ResetLevel() {}

// Stands in until the collision manager exists: nothing to set up.
int ClCollisionManager::Init() { return 0; }

// Stands in until the collision manager exists: nothing is registered.
int ClCollisionManager::Update(uint32_t) { return 0; }

// Stands in until the physics module lists exist.
void MpModuleList::ClearCurrent() {}

// Stands in until the physics module lists exist: there is no pending list.
void MpModuleList::ActivatePending() {}

// Stands in until the physics module lists exist: there is no current list.
int MpModuleListRunFirstPass() { return 0; }

// Stands in until the physics module lists exist: there is no current list.
int MpModuleListRunSecondPass() { return 0; }
