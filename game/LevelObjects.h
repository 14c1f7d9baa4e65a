// The level objects' init callbacks and steps: drawn objects, platforms,
// doors, gates, conveyors, zappers, break effects and spline riders.
#pragma once
#include <cstdint>

class ObBase;

void DrawInit(ObBase* object, uint32_t argument);
void DuckPlatformInit(ObBase* object, uint32_t argument);
void RobotBreakablePlatformInit(ObBase* object, uint32_t argument);
void BreakableBlockInit(ObBase* object, uint32_t argument);
void JumpPadInit(ObBase* object, uint32_t argument);
void RampInit(ObBase* object, uint32_t argument);
void ConveyorBackInit(ObBase* object, uint32_t argument);
void ConveyorForwardInit(ObBase* object, uint32_t argument);
void DoorInit(ObBase* object, uint32_t argument);
int  IdleStep(ObBase* object, uint32_t argument);
void OneWayGateInit(ObBase* object, uint32_t argument);
void TimedPlatformInit(ObBase* object, uint32_t argument);
int  TimedPlatformStep(ObBase* object, uint32_t argument);
void ZapperInit(ObBase* object, uint32_t argument);
int  ZapperStep(ObBase* object, uint32_t argument);
void BreakEffectInit(ObBase* object, uint32_t argument);
int  BreakEffectFadeStep(ObBase* object, uint32_t argument);
void AnimInit(ObBase* object, uint32_t argument);
int  SplineRiderStep(ObBase* object, uint32_t argument);
void PositionCheckInit(ObBase* object, uint32_t argument);
void PlainPlatformInit(ObBase* object, uint32_t argument);
void SplineSpeedInit(ObBase* object, uint32_t argument);
