// The hero: its record, input, movement, death check and restart, and its
// creation by the mission set-up.
#pragma once
#include <cstdint>

class ObAnim;
class ObBase;

constexpr uint32_t HERO_TYPE = 0x204000AA;
constexpr uint32_t HERO_DEATH_EFFECT_TYPE = 0x204001A9;

// The one hero's record; the fields the mission set-up, the orbs and the
// HUD use (the hero's own steps keep the rest).
struct HeroState {
  uint32_t deathEffectId = 0;
  uint32_t heroId = 0xFFFFFFFF;
  int32_t health = 0;
  int32_t healthWrong = 0;
  float heightOnSpline = 0;
  float cameraDistance = 0;
  float runSpeed = 0;
  float splinePos = 0;
  float startSplinePos = 0;
  float startHeight = 0;
  uint32_t heroMainSplineId = 0;
  uint32_t mainSplineId = 0;
  uint32_t startSplineId = 0;
  bool questionOpen = false;  // stands in for the hero's open-gate question until the hero is built
};

extern HeroState g_HeroState;
void HeroStateReset();

// Creates and queues the hero with its death effect attached; null when
// it cannot be made or is not animated.
ObAnim* HeroAttachEffect();
// Stands in until the hero is built: the animation of a request.
void HeroSetAnim(int32_t request);

void HeroInit(ObBase* object, uint32_t argument);
int  HeroInputStep(ObBase* object, uint32_t argument);
int  HeroMoveStep(ObBase* object, uint32_t argument);
int  HeroDeathCheckStep(ObBase* object, uint32_t argument);
int  HeroRestartStep(ObBase* object, uint32_t argument);
