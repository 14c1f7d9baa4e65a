// SnSoundParams: the playing parameters of a sound channel, as the sound
// manager keeps them and the sound layer applies them at play time.
#pragma once
#include <cstdint>

enum : uint16_t {
  SN_PARAM_3D = 0x1,        // placed in 3D
  SN_PARAM_HARDWARE = 0x2,  // a 3D sound may be mixed in hardware
  SN_PARAM_USER = 0x4,      // read and written by the manager's accessors only
};

struct SnSoundParams {
  int16_t loopCount = 0;  // 0 plays once, -1 loops forever, n > 0 loops n times
  uint16_t flags = 0;
  float volume = 1.0f;
  float minDistance = 1.0f;
  float maxDistance = 1e9f;
};
static_assert(sizeof(SnSoundParams) == 16);
