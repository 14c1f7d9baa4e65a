// The vehicle-ride levels: their set-up, the orbiting camera, the shot,
// the reticle, the enemies and the driven vehicles.
#pragma once
#include <cstdint>

class ObBase;

void VehicleInitLevel();
int  VehicleDeveloperKeys(ObBase* object, uint32_t argument);
int  VehicleOrbitStep(ObBase* object, uint32_t argument);
int  VehicleShotStep(ObBase* object, uint32_t argument);
int  VehicleReticleStep(ObBase* object, uint32_t argument);
int  VehicleEnemyStep(ObBase* object, uint32_t argument);
int  VehicleDriveStep(ObBase* object, uint32_t argument);
