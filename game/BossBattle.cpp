// The boss battle: its set-up, the flight camera, the target, the cannon's
// shot and the reticle.
#include "BossBattle.h"

#include "ObBase.h"

// Stands in until the boss battle is built.
void BossInitLevel() {}

// Stands in until the boss battle is built.
int BossDeveloperKeys(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the boss battle is built.
int BossFlightStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the boss battle is built.
int BossTargetStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the boss battle is built.
int BossShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the boss battle is built.
int BossReticleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
