// The resource manager's level activation and object services as the frame
// loop, the event manager and the object base call them. No archive brings
// objects or dictionaries yet, so nothing is created or found; activation
// sets up the level's event queue and message destinations.
#include "RsResourceManager.h"

#include "EvEventManager.h"
#include "MgMessageManager.h"
#include "ObBase.h"

// Stands in until levels are activated from their slots: nothing to drop.
void RsResourceManager::UnloadActiveLevel() {}

// Stands in until levels are activated from their slots: -3009 for a level
// other than the one loaded.
int RsResourceManager::ActivateLevel(uint16_t levelId) {
  if (levelId != GetLoadingLevel()) return -3009;
  EvEventManager::SetupLevel();
  return MgMessageManagerSetupLevel();
}

// Stands in until objects are made from resources: no object record is found.
int RsResourceManager::CreateObjectInstance(uint32_t, ObBase** out) {
  if (out) *out = nullptr;
  return -3008;
}

// Stands in until level slots register objects: destroys a marked object.
int RsResourceManager::DeleteObject(ObBase* object) {
  if (!object || !(object->flags & OB_FLAG_DELETING)) return -3;
  delete object;
  return 0;
}

