// The level procedures: what each level sets before handing over to the
// set-up of its kind.
#include "LevelProcedures.h"

#include "RsResourceManager.h"

// Stands in until the level procedures are built.
void MissionLevelProc(RsLevelInitInfo*) {}

// Stands in until the level procedures are built.
void BlockhuntLevelProc(RsLevelInitInfo*) {}

// Stands in until the level procedures are built.
void VehicleLevelProc(RsLevelInitInfo*) {}

// Stands in until the level procedures are built.
void BossLevelProc(RsLevelInitInfo*) {}

// Stands in until the level procedures are built.
void StarwheelLevelProc(RsLevelInitInfo*) {}

// Stands in until the level procedures are built.
void Mode1LevelProc(RsLevelInitInfo*) {}
