// The vehicle-ride levels: their set-up, the orbiting camera, the shot,
// the reticle, the enemies and the driven vehicles.
#include "VehicleRide.h"

#include "ObBase.h"

// Stands in until the vehicle rides are built.
void VehicleInitLevel() {}

// Stands in until the vehicle rides are built.
int VehicleDeveloperKeys(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the vehicle rides are built.
int VehicleOrbitStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the vehicle rides are built.
int VehicleShotStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the vehicle rides are built.
int VehicleReticleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the vehicle rides are built.
int VehicleEnemyStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the vehicle rides are built.
int VehicleDriveStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
