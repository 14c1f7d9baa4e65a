// The level objects' init callbacks and steps: drawn objects, platforms,
// doors, gates, conveyors, zappers, break effects and spline riders.
#pragma once
#include <cstdint>

class ObBase;

void DrawInit(ObBase* object, uint32_t argument);
void DuckPlatformInit(ObBase* object, uint32_t argument);
void RobotBreakablePlatformInit(ObBase* object, uint32_t argument);
void BreakableBlockInit(ObBase* object, uint32_t argument);
void JumpPadInit(ObBase* object, uint32_t argument);
void RampInit(ObBase* object, uint32_t argument);
void ConveyorBackInit(ObBase* object, uint32_t argument);
void ConveyorForwardInit(ObBase* object, uint32_t argument);
void DoorInit(ObBase* object, uint32_t argument);
int  IdleStep(ObBase* object, uint32_t argument);
void OneWayGateInit(ObBase* object, uint32_t argument);
void TimedPlatformInit(ObBase* object, uint32_t argument);
int  TimedPlatformStep(ObBase* object, uint32_t argument);
void ZapperInit(ObBase* object, uint32_t argument);
int  ZapperStep(ObBase* object, uint32_t argument);
void BreakEffectInit(ObBase* object, uint32_t argument);
int  BreakEffectFadeStep(ObBase* object, uint32_t argument);
void AnimInit(ObBase* object, uint32_t argument);
int  SplineRiderStep(ObBase* object, uint32_t argument);
void PositionCheckInit(ObBase* object, uint32_t argument);
void PlainPlatformInit(ObBase* object, uint32_t argument);
void SplineSpeedInit(ObBase* object, uint32_t argument);

// The mission's layout as the level group gives it: gates with their orbs,
// the splines, the exit. Stands in until the level objects are built.
class ObGroup;
constexpr uint32_t GATE_CAPACITY = 120;

struct GateEntry {
  uint32_t orbId[2];
  uint32_t companionId[2];
  uint32_t gateId;
  uint32_t triggerId;
  float triggerPos;
  uint8_t passed;
};

struct MissionLayout {
  GateEntry gates[GATE_CAPACITY];  // numbered from 1
  uint32_t gateCount;
  uint32_t orbCount;               // orbs the orb table named
  ObGroup* levelGroup;
  uint32_t exitDoorId;             // 0xFFFF none
  uint32_t exitDoorOpenAnim;
  uint32_t exitCompanionId;
  float exitApproachPos;
  uint32_t labelSlot;              // the orbs' label material slot
  uint32_t thoughtOrbType;
  uint32_t gateAnim;               // a gate object's animation when its answers arrive
};

extern MissionLayout g_MissionLayout;

// Stand in until the level objects are built.
void MissionObjectsReset();
void GateTableSetup();
void OrbListSetup();
void SplineSectionsSort();
void SplineSectionShow(uint32_t section, bool show);
void OrbTextCommit(uint32_t entry);
void DoorsReset();

// The mission's records of doors, timed platforms and platforms. Stand in
// until the level objects are built.
constexpr uint32_t MISSION_LIST_CAPACITY = 512;

struct DoorRecord {
  uint32_t doorId, openAnim, resetAnim, switchId, switchAnim, switchResetAnim;
  uint8_t open, byBackwardShot, byForwardShot, bySwitch;
};

struct TimedPlatformRecord {
  uint32_t family, objectId, retractAnim, extendAnim;
  uint8_t retracted;
  int32_t timer, retractedTime, extendedTime;
};

struct PlatformRecord {
  uint32_t family;
  uint8_t active, breakable, broken, moving, splineMover, elevator, moverForward, elevatorDown, triggered, hold,
      jumpPad, hazardOn, hazard, conveyor, ramp, conveyorForward;
  int32_t zapperTimer, zapperOffTime, zapperOnTime, zapperState;
  int32_t hazardCooldown, hazardPhase;
  uint32_t objectId, limitMarkerA, limitMarkerB;
  int32_t bumpCooldown;
  float moverSpeed, moverPos, moverMin, moverMax;
  float elevatorSpeed, elevatorY, elevatorMin, elevatorMax;
  float padStrength;
  int32_t padTime;
  float home[3];
};

struct PlatformEntry {
  uint32_t objectId;
  uint32_t kind;  // 0 plain, 1 duck, 2 robot-breakable, 3 broken
};

struct MissionRecords {
  DoorRecord doors[MISSION_LIST_CAPACITY];
  uint32_t doorCount;
  TimedPlatformRecord timedPlatforms[MISSION_LIST_CAPACITY];
  uint32_t timedPlatformCount;
  PlatformEntry platforms[MISSION_LIST_CAPACITY];
  uint32_t platformCount;
  PlatformRecord platformRecords[MISSION_LIST_CAPACITY];
  uint32_t platformRecordCount;
};

extern MissionRecords g_MissionRecords;
