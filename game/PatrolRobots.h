// Patrol robots walking their splines.
#pragma once
#include <cstdint>

class ObBase;

void PatrolRobotInit(ObBase* object, uint32_t argument);
int  PatrolRobotStep(ObBase* object, uint32_t argument);
