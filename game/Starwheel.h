// The Starwheel space-cycle course: its set-up, the ride camera, the
// carrier, the cycle, the shot, the crosshair and its tuning keys.
#pragma once
#include <cstdint>

class ObBase;

// What the course's level procedure writes before the set-up.
struct StarwheelCourse {
  uint32_t labelSlot, crosshairType, orbType, shotType, cycleType, carrierType, beamType;
  uint32_t popAnim, secondOrbAnim, approachAnim;
  uint32_t questionLayoutTable, rideTable, targetLayoutTable, groupLayoutTable;
  uint32_t trackSplineId;
};
extern StarwheelCourse g_StarwheelCourse;

void StarwheelInit();
int  StarwheelRideStep(ObBase* object, uint32_t argument);
int  StarwheelShotStep(ObBase* object, uint32_t argument);
void CarrierInit(ObBase* object, uint32_t argument);
int  CarrierStep(ObBase* object, uint32_t argument);
void CycleInit(ObBase* object, uint32_t argument);
int  CycleStep(ObBase* object, uint32_t argument);
int  CrosshairStep(ObBase* object, uint32_t argument);
int  StarwheelTuningKeys(ObBase* object, uint32_t argument);
