// Answer orbs: the thought orb's timers, the orbs' animation and the picks
// of chase and create missions.
#pragma once
#include <cstdint>

class ObBase;

void ThoughtOrbInit(ObBase* object, uint32_t argument);
int  OrbTimersStep(ObBase* object, uint32_t argument);
int  OrbAnimStep(ObBase* object, uint32_t argument);
int  ChaseOrbPickStep(ObBase* object, uint32_t argument);
int  ValueOrbPickupStep(ObBase* object, uint32_t argument);
void ResetOrbInit(ObBase* object, uint32_t argument);
int  ResetOrbStep(ObBase* object, uint32_t argument);
