// The level objects' lists and records, their init callbacks and steps:
// drawn objects, platforms, doors, gates, conveyors, zappers, break effects
// and spline riders. The mission reset (MissionPlatforms.h) empties the
// lists; the callbacks fill them as the level's objects first update.
#pragma once
#include <cstdint>

class ObBase;
class ObDraw;

constexpr uint32_t PLATFORM_CAPACITY = 512;
constexpr uint32_t DOOR_CAPACITY = 512;
constexpr uint32_t ONE_WAY_GATE_CAPACITY = 512;
constexpr uint32_t TIMED_PLATFORM_CAPACITY = 512;
constexpr uint32_t GATE_TABLE_SIZE = 120;  // gates 1 to 119
constexpr uint32_t SPLINE_SECTION_COUNT = 10;
constexpr uint32_t SPLINE_SECTION_CAPACITY = 512;
constexpr uint32_t SPLINE_SPEED_CAPACITY = 100;
constexpr uint32_t DOOR_NO_ANIM = 0xFFFF;

enum PlatformKind : uint32_t { PLATFORM_PLAIN = 0, PLATFORM_DUCK = 1, PLATFORM_ROBOT_BREAKABLE = 2, PLATFORM_BROKEN = 3 };

struct PlatformEntry {
  uint32_t objectId;
  uint32_t kind;
};

struct PlatformRecord {
  uint32_t family;  // 0: the collision checks read only these
  uint8_t active, breakable, broken, moving, splineMover, elevator, moverForward, elevatorDown, triggered, hold,
      jumpPad, hazardOn, hazard, conveyor, ramp, conveyorForward;
  int32_t zapperTimer, zapperOffTime, zapperOnTime, zapperState;
  int32_t hazardCooldown;
  int32_t hazardPhase;
  uint32_t objectId;
  uint32_t limitMarkerA, limitMarkerB;
  int32_t bumpCooldown;
  float moverSpeed, moverPos, moverMin, moverMax;
  float elevatorSpeed, elevatorY, elevatorMin, elevatorMax;
  float padStrength;
  int32_t padTime;
  float home[3];
};

struct DoorRecord {
  uint32_t doorId;
  uint32_t openAnim;  // DOOR_NO_ANIM for none
  uint32_t resetAnim;
  uint32_t switchId;
  uint32_t switchAnim;       // DOOR_NO_ANIM for none
  uint32_t switchResetAnim;  // DOOR_NO_ANIM for none
  uint8_t open, opensByBackwardShot, opensByForwardShot, opensBySwitch;
};

struct OneWayGateRecord {
  uint32_t gateId;
  uint8_t enteredBackward;
  uint8_t inside;
  float entryPos;
  uint8_t open;  // 1: passable
};

struct TimedPlatformRecord {
  uint32_t family;  // always 1
  uint32_t objectId;
  uint32_t retractAnim;
  uint32_t extendAnim;
  uint8_t retracted;
  int32_t timer;
  int32_t retractedTime;
  int32_t extendedTime;
};

struct GateEntry {
  uint32_t firstOrbId, secondOrbId, firstCompanionId, secondCompanionId, gateId, triggerId;
  float triggerPos;
  uint8_t passed;
};

// Animation play counts: for ever, or once.
constexpr uint16_t ANIM_LOOPED = 0xFFFF;
constexpr uint16_t ANIM_ONCE = 0;

// A guard or cooldown of milliseconds counted down by dt, not below 0.
inline int32_t CountDownToZero(int32_t value, int32_t dt) { return value > dt ? value - dt : 0; }

// Everything a mission level keeps of its objects; the reset empties it.
struct LevelObjectLists {
  PlatformEntry platforms[PLATFORM_CAPACITY];
  uint32_t platformCount;
  PlatformRecord platformRecords[PLATFORM_CAPACITY];
  uint32_t platformRecordCount;
  DoorRecord doors[DOOR_CAPACITY];
  uint32_t doorCount;
  OneWayGateRecord oneWayGates[ONE_WAY_GATE_CAPACITY];
  uint32_t oneWayGateCount;
  TimedPlatformRecord timedPlatforms[TIMED_PLATFORM_CAPACITY];
  uint32_t timedPlatformCount;      // read by the hero's checks
  uint32_t timedPlacementCount;     // records filled without a table row
  GateEntry gates[GATE_TABLE_SIZE];  // [0] unused
  uint32_t gateCount;
  uint32_t orbCount;
  uint32_t sections[SPLINE_SECTION_COUNT][SPLINE_SECTION_CAPACITY];
  uint32_t sectionCounts[SPLINE_SECTION_COUNT];
  float splineSpeeds[SPLINE_SPEED_CAPACITY];
  uint32_t splineSpeedCount;
};

extern LevelObjectLists g_LevelObjects;

// The game-wide values of the level objects' steps.
struct LevelObjectValues {
  uint32_t breakEffectId;      // the last break effect initialised
  int32_t breakEffectTimer;    // ms; the chase robot sets 1700 when it breaks a platform
  int32_t timedPlatformGuard;  // ms until a timed platform may sound again
  int32_t zapperGuard;         // ms until a zapper may sound again
  int32_t hazardSoundCooldown; // ms until a hazard may sound again
  bool conveyorScrollBack, conveyorScrollForward;
  uint32_t gateResetAnim;       // 2
  uint32_t blockWholeAnim;      // 1
  uint32_t blockBrokenAnim;     // 0
};

extern LevelObjectValues g_LevelObjectValues;

// Every list and value to its empty start.
void LevelObjectsClear();
// The spline speeds emptied: a level's procedure does this before its
// splines run their init.
void SplineSpeedsClear();

// Entries of the lists; false (traced) when the list is full.
bool PlatformListAdd(uint32_t objectId, uint32_t kind);
// The next platform record given to the object (its user data, objectId
// set, active); null (traced) when all are handed out.
PlatformRecord* PlatformRecordNext(ObBase* object);
// The record of a platform object, null when it has none.
PlatformRecord* PlatformRecordOf(ObBase* object);

// The spline's speed factor (its user data), 1.0 when it has none.
float SplineSpeedFactor(uint32_t splineId);

// Frame time in ms: this frame's engine time less the previous, at least 1.
int32_t FrameMilliseconds();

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
