// The level procedures: what each level sets before handing over to the
// set-up of its kind.
#pragma once
#include <cstdint>

struct RsLevelInitInfo;

// The chase and create worlds (levels 5 to 9 and 11 to 22): the level's
// values and tables by sub-mode, the slow machine's removals, then the
// common mission set-up. Other ids do nothing.
void MissionLevelProc(RsLevelInitInfo* info);
void BlockhuntLevelProc(RsLevelInitInfo* info);
void VehicleLevelProc(RsLevelInitInfo* info);
void BossLevelProc(RsLevelInitInfo* info);
void StarwheelLevelProc(RsLevelInitInfo* info);
void Mode1LevelProc(RsLevelInitInfo* info);

// The Starwheel course's variant: the sub-mode's, then the digit keys 1 to
// 3 held, the last one winning.
uint32_t StarwheelVariant(int32_t subMode);
