// The hero: its record, input, movement, death check and restart.
#include "Hero.h"

#include "ObBase.h"

HeroState g_HeroState;
HeroTuning g_HeroTuning;

void HeroStateReset() {
  g_HeroState = HeroState();
  g_HeroTuning = HeroTuning();
}

// Stands in until the hero is built.
void HeroSetAnim(uint32_t) {}

// Stands in until the hero is built.
void HeroInit(ObBase*, uint32_t) {}

// Stands in until the hero is built.
int HeroInputStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the hero is built.
int HeroMoveStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the hero is built.
int HeroDeathCheckStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the hero is built.
int HeroRestartStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
