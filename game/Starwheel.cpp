// The Starwheel space-cycle course: its set-up, the ride camera, the
// carrier, the cycle, the shot, the crosshair and its tuning keys.
#include "Starwheel.h"

#include "ObBase.h"

StarwheelCourse g_StarwheelCourse;

// Stands in until the Starwheel course is built.
void StarwheelInit() {}

// Stands in until the Starwheel course is built.
int StarwheelRideStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the Starwheel course is built.
int StarwheelShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the Starwheel course is built.
void CarrierInit(ObBase*, uint32_t) {}

// Stands in until the Starwheel course is built.
int CarrierStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the Starwheel course is built.
void CycleInit(ObBase*, uint32_t) {}

// Stands in until the Starwheel course is built.
int CycleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the Starwheel course is built.
int CrosshairStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the Starwheel course is built.
int StarwheelTuningKeys(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
