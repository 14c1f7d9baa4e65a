// The hero: its record, input, movement, death check and restart.
#pragma once
#include <cstdint>

class ObBase;

void HeroInit(ObBase* object, uint32_t argument);
int  HeroInputStep(ObBase* object, uint32_t argument);
int  HeroMoveStep(ObBase* object, uint32_t argument);
int  HeroDeathCheckStep(ObBase* object, uint32_t argument);
int  HeroRestartStep(ObBase* object, uint32_t argument);
