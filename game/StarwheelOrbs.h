// The Starwheel course's answer orbs and laser.
#pragma once
#include <cstdint>

class ObBase;

void StarwheelOrbInit(ObBase* object, uint32_t argument);
int  OrbStep(ObBase* object, uint32_t argument);
