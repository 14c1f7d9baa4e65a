// What engine start-up, shutdown and the frame loop call of the collision
// manager and the physics module lists. These stand in until the world
// objects, geometry and collision subsystem has them.
#pragma once
#include <cstdint>

class ClCollisionManager {
public:
  static int  Clear(uint32_t context);
  static void ShutDown();
  static void ResetLevel();
  static int  Init();  // level activation
  static int  Update(uint32_t word);  // the frame's collision pass
};

class MpModuleList {
public:
  static int  Init(uint32_t context);
  static void ShutDown();
  static void ClearCurrent();
  static void ActivatePending();  // level activation
};

// The physics modules' two passes of a frame, over the current list.
int MpModuleListRunFirstPass();
int MpModuleListRunSecondPass();
