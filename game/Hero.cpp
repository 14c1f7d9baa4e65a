// The hero: its record, input, movement, death check and restart.
#include "Hero.h"

#include "ObBase.h"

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
