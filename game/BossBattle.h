// The boss battle: its set-up, the flight camera, the target, the cannon's
// shot and the reticle.
#pragma once
#include <cstdint>

class ObBase;

void BossInitLevel();
int  BossDeveloperKeys(ObBase* object, uint32_t argument);
int  BossFlightStep(ObBase* object, uint32_t argument);
int  BossTargetStep(ObBase* object, uint32_t argument);
int  BossShotStep(ObBase* object, uint32_t argument);
int  BossReticleStep(ObBase* object, uint32_t argument);
