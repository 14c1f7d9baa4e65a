// What the engine, the resource manager and the world objects call of the
// scripting manager. These stand in until the script machine exists.
#pragma once
#include <cstdint>

class ObBase;

// A script reference that spline points and animation events carry.
struct ScObjectScriptRef {
  int32_t selector;  // -1 for none
  int32_t required;  // non-zero: a missing selector is an error
};

class ScScriptingManager {
public:
  static int  Init();
  static void ShutDown();
  static void ResetLevel();
  static int  SetupLevel();  // level activation
  // Runs a function of the object's script; the callers ignore the result.
  static int CallFunction(ObBase* object, int32_t selector, uint32_t argument);
  static int RunObjectScript(ObBase* object, const ScObjectScriptRef* ref);
  static int  LoadGlobalScript(const void* image, uint32_t size);
  static int  LoadLevelScript(bool global, const void* image, uint32_t size);
};
