// Light objects: construction that applies the light's parameters in turn,
// switching on and off with the graphics manager's list, and the update
// that pushes a moved light's position and forward axis to its engine light.
#include "ObLight.h"

#include "GrGraphicsManager.h"
#include "R0GrLight.h"
#include "R0SystemConfig.h"

#include <cstring>

// Drives one engine light through its number. The constructor creates the light, switches it, then
// applies the shadow flag, type, cone, falloff, strength and colour in that order; later setters
// forward single values. The on state lives in three places, the engine, the flag word and the
// graphics manager's list, and SetLightOnOff is what changes them together. Without a light number
// the setters and Update return OB_RESULT_NO_LIGHT.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObLight::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObLight::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

enum : uint16_t { kCastsShadow = 0x4, kOn = 0x100 };

struct ObLightParameters {
  uint16_t flagWord;
  // Fills the rest of the positioned object's block: 2 + 74 puts type at 76, and 20 more bytes put
  // colour at 96.
  uint8_t position[74];
  int32_t type;
  float inner, outer;
  float falloff;
  float strength;
  float colour[3];
  uint32_t unused;
};
static_assert(sizeof(ObLightParameters) == 112 && offsetof(ObLightParameters, colour) == 96);

static bool LightsDisabled() { return g_R0SystemConfig.flags & R0_CONFIG_DISABLE_LIGHTS; }

ObLight::ObLight(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held), lightNumber(0) {
  ObLightParameters p = {};
  // A null block leaves everything zero: an unlit light without shadows and with colour 0.
  if (creation) memcpy(&p, creation, sizeof p);
  lightNumber = uint32_t(R0GrLightCreate());
  // Without an engine light the parameters are skipped, but the create hook still runs.
  if (lightNumber) {
    const int n = int(lightNumber);
    if (LightsDisabled()) {
      // Returns a negative result even when it works, so the result is ignored here; testing it
      // would end construction before the parameters are applied.
      SetLightOnOff(false);
    } else if (SetLightOnOff(p.flagWord & kOn) < 0) {
      return;
    }
    // Each step ends construction at a failure, without the create hook.
    if (SetCastShadows(p.flagWord & kCastsShadow) < 0 || R0GrLightSetType(n, p.type) < 0 ||
        R0GrLightSetCone(n, p.inner, p.outer) < 0 || R0GrLightSetFalloff(n, p.falloff) < 0 ||
        R0GrLightSetStrength(n, p.strength) < 0 || R0GrLightSetColor(n, p.colour) < 0)
      return;
  }
  if (s_createHook) s_createHook(this);
}

ObLight::~ObLight() {
  if (s_destroyHook) s_destroyHook(this);
  if (lightNumber) {
    // Must precede the destroy call, while the number still names a light, to take the object off
    // the graphics manager's list.
    SetLightOnOff(false);
    R0GrLightDestroy(int(lightNumber));
  }
}

uint16_t ObLight::GetClass() { return OB_LIGHT; }

int ObLight::SetLightOnOff(bool on) {
  if (!lightNumber) return OB_RESULT_NO_LIGHT;
  const int n = int(lightNumber);
  if (LightsDisabled()) {
    // With lights disabled the engine light goes off whatever the caller asked for.
    const int result = R0GrLightEnable(n, 0);
    if (flags & OB_FLAG_LIGHT_ON) {  // switched on before the setting changed
      flags &= ~OB_FLAG_LIGHT_ON;
      GrGraphicsManagerRemoveLight(this);
    }
    // Success is still reported as no light, so a caller cannot take the light for lit.
    return result < 0 ? result : OB_RESULT_NO_LIGHT;
  }
  if (on && !(flags & OB_FLAG_LIGHT_ON)) {
    // The engine goes first: if it refuses, flag and list stay as they were. The flag test above
    // makes repeated calls harmless, so the light is not listed twice.
    const int result = R0GrLightEnable(n, 1);
    if (result < 0) return result;
    flags |= OB_FLAG_LIGHT_ON;
    return GrGraphicsManagerAddLight(this);
  }
  if (!on && (flags & OB_FLAG_LIGHT_ON)) {
    const int result = R0GrLightEnable(n, 0);
    if (result < 0) return result;
    flags &= ~OB_FLAG_LIGHT_ON;
    return GrGraphicsManagerRemoveLight(this);
  }
  return 0;
}

int ObLight::SetType(int32_t type) { return lightNumber ? R0GrLightSetType(int(lightNumber), type) : OB_RESULT_NO_LIGHT; }

int ObLight::SetCone(float inner, float outer) {
  return lightNumber ? R0GrLightSetCone(int(lightNumber), inner, outer) : OB_RESULT_NO_LIGHT;
}

int ObLight::SetFalloff(float distance) {
  return lightNumber ? R0GrLightSetFalloff(int(lightNumber), distance) : OB_RESULT_NO_LIGHT;
}

int ObLight::SetStrength(float strength) {
  return lightNumber ? R0GrLightSetStrength(int(lightNumber), strength) : OB_RESULT_NO_LIGHT;
}

int ObLight::SetColor(const float colour[3]) {
  return lightNumber ? R0GrLightSetColor(int(lightNumber), colour) : OB_RESULT_NO_LIGHT;
}

int ObLight::GetColor(float colour[4]) {
  return lightNumber ? R0GrLightGetColor(int(lightNumber), colour) : OB_RESULT_NO_LIGHT;
}

int ObLight::SetCastShadows(bool on) {
  if (!lightNumber) return OB_RESULT_NO_LIGHT;
  // Shadow casting is only a flag on the object; the engine light is not told.
  flags = on ? flags | OB_FLAG_LIGHT_CASTS_SHADOW : flags & ~OB_FLAG_LIGHT_CASTS_SHADOW;
  return 0;
}

// Only a light that moved, or is new, pushes its placement.
int ObLight::Update(uint32_t argument) {
  if (!lightNumber) return OB_RESULT_NO_LIGHT;
  // Read before the base update, which clears OB_FLAG_NEW; read later, a new light that stands
  // still would never push its placement.
  const bool movedBefore = HasMovedOrNew();
  const int result = ObPosition::Update(argument);
  if (result < 0) return result;
  // Asked again because the base update is what detects this frame's movement.
  if (!movedBefore && !HasMoved()) return result;
  const MpMatrix43* w = GetWorldMatrixPtr();
  if (!w) return result;
  const int n = int(lightNumber);
  int pushed = R0GrLightSetPosition(n, &w->translation);
  if (pushed < 0) return pushed;
  MpVector3D forward = w->at;  // a (near) zero axis goes as it is
  pushed = MpVector3DNormalize(&w->at, &forward);
  if (pushed < 0) return pushed;
  return R0GrLightSetDirection(n, &forward);
}
