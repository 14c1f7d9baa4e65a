// Moving mission objects: spline movers, elevators, hazards and one-way
// gates, and the platform step that carries them.
#pragma once
#include <cstdint>

class ObBase;

void SplineMoverInit(ObBase* object, uint32_t argument);
void ElevatorInit(ObBase* object, uint32_t argument);
void TriggeredElevatorInit(ObBase* object, uint32_t argument);
void HazardInit(ObBase* object, uint32_t argument);
int  PlatformStep(ObBase* object, uint32_t argument);
int  OneWayGateStep(ObBase* object, uint32_t argument);
