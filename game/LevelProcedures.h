// The level procedures: what each level sets before handing over to the
// set-up of its kind.
#pragma once
#include <cstdint>

struct RsLevelInitInfo;

void MissionLevelProc(RsLevelInitInfo* info);
void BlockhuntLevelProc(RsLevelInitInfo* info);
void VehicleLevelProc(RsLevelInitInfo* info);
void BossLevelProc(RsLevelInitInfo* info);
void StarwheelLevelProc(RsLevelInitInfo* info);
void Mode1LevelProc(RsLevelInitInfo* info);
