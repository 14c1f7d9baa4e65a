// Moving mission objects: spline movers, elevators, hazards and one-way
// gates, and the platform step that carries them.
#include "MissionPlatforms.h"

#include "ObBase.h"

// Stands in until the mission platforms are built.
void SplineMoverInit(ObBase*, uint32_t) {}

// Stands in until the mission platforms are built.
void ElevatorInit(ObBase*, uint32_t) {}

// Stands in until the mission platforms are built.
void TriggeredElevatorInit(ObBase*, uint32_t) {}

// Stands in until the mission platforms are built.
void HazardInit(ObBase*, uint32_t) {}

// Stands in until the mission platforms are built.
int PlatformStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the mission platforms are built.
int OneWayGateStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
