// The level procedures: what each level sets before handing over to the
// set-up of its kind.
#include "LevelProcedures.h"

#include "LevelObjects.h"
#include "RsResourceManager.h"

// Stands in until the level procedures are built.
void MissionLevelProc(RsLevelInitInfo*) { SplineSpeedsClear(); }

// Stands in until the level procedures are built.
void BlockhuntLevelProc(RsLevelInitInfo*) { SplineSpeedsClear(); }

// Stands in until the level procedures are built.
void VehicleLevelProc(RsLevelInitInfo*) { SplineSpeedsClear(); }

// Stands in until the level procedures are built.
void BossLevelProc(RsLevelInitInfo*) { SplineSpeedsClear(); }

// Stands in until the level procedures are built.
void StarwheelLevelProc(RsLevelInitInfo*) { SplineSpeedsClear(); }

// Stands in until the level procedures are built.
void Mode1LevelProc(RsLevelInitInfo*) { SplineSpeedsClear(); }
