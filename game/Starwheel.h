// The Starwheel space-cycle course: its set-up, the ride camera, the
// carrier, the cycle, the shot, the crosshair and its tuning keys.
#pragma once
#include <cstdint>

class ObBase;

void StarwheelInit();
int  StarwheelRideStep(ObBase* object, uint32_t argument);
int  StarwheelShotStep(ObBase* object, uint32_t argument);
void CarrierInit(ObBase* object, uint32_t argument);
int  CarrierStep(ObBase* object, uint32_t argument);
void CycleInit(ObBase* object, uint32_t argument);
int  CycleStep(ObBase* object, uint32_t argument);
int  CrosshairStep(ObBase* object, uint32_t argument);
int  StarwheelTuningKeys(ObBase* object, uint32_t argument);
