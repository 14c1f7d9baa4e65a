// What engine start-up, shutdown, the frame loop and the positioned objects
// call of the collision manager. It stands in until the collision manager
// exists: its cache is the real one, and no object collides. The physics
// module lists the engine drives beside it are in MpModuleList.h.
#pragma once
#include "MpModuleList.h"

#include <cstdint>

class ObPosition;

class ClCollisionManager {
public:
  static int  Clear(uint32_t context);
  static void ShutDown();
  static void ResetLevel();
  static int  Init();  // level activation
  static int  Update(uint32_t word);  // the frame's collision pass
  // Bit 16 of either mode runs that kind of test inside the objects' own
  // updates.
  static uint32_t GetWorldTestMode();
  static uint32_t GetObjectTestMode();
  static int TestObjectAgainstWorld(ObPosition* object);
  static int TestObjectAgainstObjects(ObPosition* object);
};
