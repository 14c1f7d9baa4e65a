// What engine start-up and shutdown call of the scripting manager. These
// stand in until the script machine exists.
#pragma once

class ScScriptingManager {
public:
  static int  Init();
  static void ShutDown();
};
