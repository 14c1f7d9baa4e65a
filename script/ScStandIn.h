// What engine start-up, shutdown and the resource manager call of the
// scripting manager. These stand in until the script machine exists.
#pragma once
#include <cstdint>

class ScScriptingManager {
public:
  static int  Init();
  static void ShutDown();
  static int  LoadGlobalScript(const void* image, uint32_t size);
  static int  LoadLevelScript(bool global, const void* image, uint32_t size);
};
