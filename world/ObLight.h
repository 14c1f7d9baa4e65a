// ObLight: a positioned object that drives one light of the engine's light
// table. It keeps the light's position and direction in step with its own
// world matrix and, while switched on, sits in the graphics manager's light
// list, from which the render pass takes the lights that cast shadows.
#pragma once
#include "ObPosition.h"

#include <cstdint>

// Set exactly while the light is on and held in the graphics manager's list.
enum : uint32_t { OB_FLAG_LIGHT_ON = 0x800000, OB_FLAG_LIGHT_CASTS_SHADOW = 0x20 };

// The object has no engine light (the table was full), or lights are
// switched off in the configuration.
enum : int { OB_RESULT_NO_LIGHT = -1200 };

class ObLight : public ObPosition {
public:
  // creation: 112 bytes, the positioned object's 76 (flag word 0x4 casts
  // shadow, 0x100 on at creation), then type (76), cone inner and outer
  // angles (80, 84), falloff (88), strength (92) and colour (96, three f32).
  ObLight(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  ~ObLight() override;

  uint16_t GetClass() override;
  int Update(uint32_t argument) override;

  int SetLightOnOff(bool on);
  int SetType(int32_t type);
  int SetCone(float inner, float outer);
  int SetFalloff(float distance);
  int SetStrength(float strength);
  int SetColor(const float colour[3]);
  int GetColor(float colour[4]);
  int SetCastShadows(bool on);

  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  uint32_t lightNumber;  // 1-based; 0 without one
};
