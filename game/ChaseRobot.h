// The chase robot that follows the hero through chase missions.
#pragma once
#include <cstdint>

class ObBase;

void ChaseRobotInit(ObBase* object, uint32_t argument);
int  ChaseRobotStep(ObBase* object, uint32_t argument);
