// The level objects' init callbacks and steps: drawn objects, platforms,
// doors, gates, conveyors, zappers, break effects and spline riders.
#include "LevelObjects.h"

#include "ObBase.h"

// Stands in until the level objects are built.
void DrawInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void DuckPlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void RobotBreakablePlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void BreakableBlockInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void JumpPadInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void RampInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void ConveyorBackInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void ConveyorForwardInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void DoorInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int IdleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void OneWayGateInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void TimedPlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int TimedPlatformStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void ZapperInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int ZapperStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void BreakEffectInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int BreakEffectFadeStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void AnimInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
int SplineRiderStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the level objects are built.
void PositionCheckInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void PlainPlatformInit(ObBase*, uint32_t) {}

// Stands in until the level objects are built.
void SplineSpeedInit(ObBase*, uint32_t) {}
