// A mission level's objects: the reset that empties the lists and finds the
// hero's main spline, start, exit and exit view; the gate table, the orb
// list and the ten spline sections of decoration; the steps of the special
// platforms (hazards, elevators, spline movers, jump pads) and of one-way
// gates; and the doors' reset.
#pragma once
#include <cstdint>

class ObBase;
class ObGroup;

constexpr uint32_t NO_EXIT_DOOR = 0xFFFF;

// Positions are fractions along the hero's main spline.
struct MissionPositions {
  float runInEnd, exitPos, exitViewPos, exitEndPos, exitApproachPos, recordedExitPos;
  uint32_t levelGroupId;   // the group object the reset made, 0 for none
  uint16_t groupLevel;     // the level that object belongs to
  uint32_t startMarkerId, exitMarkerId, exitViewMarkerId;
  uint32_t exitDoorId;     // NO_EXIT_DOOR for none
  uint32_t exitFrameId, exitCompanionId;
  uint32_t exitDoorOpenAnim, exitDoorKind;
};

extern MissionPositions g_MissionPositions;

// Every list emptied, the level's group sorted into the mission's ids, the
// positions projected and the hero's and mission's values set for the
// mission kind. Without a hero's main spline the warning box is shown and
// the reset goes on with the kind's positions.
void MissionObjectsReset();
// The reset's last part: each member of the level's group (none when null)
// by type, then the markers projected onto the hero's main spline (the
// warning box when there is none).
void MissionObjectsTakeGroup(ObGroup* group);
// The level's group while it is the caller's level's, else null.
ObGroup* MissionLevelGroup();

void SplineSectionsSort();
void SplineSectionShow(uint32_t section, bool show);
void GateTableSetup();
void OrbListSetup();
void DoorsReset();
void OrbTextCommit(uint32_t entry);

void SplineMoverInit(ObBase* object, uint32_t argument);
void ElevatorInit(ObBase* object, uint32_t argument);
void TriggeredElevatorInit(ObBase* object, uint32_t argument);
void HazardInit(ObBase* object, uint32_t argument);
// The zapper's platform record, for ZapperInit.
void ZapperSetup(ObBase* object);
// The zapper's record, for ZapperInit.
void ZapperSetup(ObBase* object);
int  PlatformStep(ObBase* object, uint32_t argument);
int  OneWayGateStep(ObBase* object, uint32_t argument);
