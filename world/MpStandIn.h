// What engine start-up and shutdown call of the collision manager and the
// physics module lists. These stand in until the world objects, geometry
// and collision subsystem has them.
#pragma once
#include <cstdint>

class ClCollisionManager {
public:
  static int  Clear(uint32_t context);
  static void ShutDown();
};

class MpModuleList {
public:
  static int  Init(uint32_t context);
  static void ShutDown();
};
