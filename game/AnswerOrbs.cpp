// Answer orbs: the thought orb's timers, the orbs' animation and the picks
// of chase and create missions.
#include "AnswerOrbs.h"

#include "ObBase.h"

// Stands in until the answer orbs are built.
void ThoughtOrbInit(ObBase*, uint32_t) {}

// Stands in until the answer orbs are built.
int OrbTimersStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the answer orbs are built.
int OrbAnimStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the answer orbs are built.
int ChaseOrbPickStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the answer orbs are built.
int ValueOrbPickupStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the answer orbs are built.
void ResetOrbInit(ObBase*, uint32_t) {}

// Stands in until the answer orbs are built.
int ResetOrbStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
