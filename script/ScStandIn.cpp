// The scripting manager's start and stop: no scripts run yet.
#include "ScStandIn.h"

// Stands in until the script machine exists.
int ScScriptingManager::Init() { return 0; }

// Stands in until the script machine exists.
void ScScriptingManager::ShutDown() {}
