// What the engine and the world objects call of the scripting manager. These
// stand in until the script machine exists.
#pragma once
#include <cstdint>

class ObBase;

class ScScriptingManager {
public:
  static int  Init();
  static void ShutDown();
  static void ResetLevel();
  // Runs a function of the object's script; the callers ignore the result.
  static int CallFunction(ObBase* object, int32_t selector, uint32_t argument);
};
