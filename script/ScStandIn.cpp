// The scripting manager's start and stop and the scripts found in archives:
// no scripts run yet.
#include "ScStandIn.h"

// Stands in until the script machine exists.
int ScScriptingManager::Init() { return 0; }

// Stands in until the script machine exists.
void ScScriptingManager::ShutDown() {}

// Stands in until the script machine exists: no level script context.
void ScScriptingManager::ResetLevel() {}

// Stands in until the script machine exists: no level script context to make.
int ScScriptingManager::SetupLevel() { return 0; }

// Stands in until the script machine exists: no script runs.
int ScScriptingManager::CallFunction(ObBase*, int32_t, uint32_t) { return 0; }

// Stands in until the script machine exists: no script runs; a required reference without a function is -2.
int ScScriptingManager::RunObjectScript(ObBase*, const ScObjectScriptRef* ref) { return ref && ref->selector == -1 && ref->required ? -2 : 0; }

// Stands in until the script machine exists: the script is not run.
int ScScriptingManager::LoadGlobalScript(const void*, uint32_t) { return 0; }

// Stands in until the script machine exists: the script is not run.
int ScScriptingManager::LoadLevelScript(bool, const void*, uint32_t) { return 0; }
