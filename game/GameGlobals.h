// The game-wide records that live for the whole run: the game's global
// record, the developer and slow-machine switches, the flow's names and
// the learning-library link; and the reset that puts them back to their
// start state.
#pragma once
#include "UtStrFixed.h"

#include <cstdint>

class ObBase;
class ObCamera;
class UiInterface;
class UtTable;
class ZorbitTALLY;

constexpr uint32_t GAME_TRACK_COUNT = 8;

struct GameGlobals {
  ObBase* FlowObject = nullptr;
  ObCamera* MainCamera = nullptr;
  UiInterface* HudInterface = nullptr;
  bool InfoDisplay = false;
  bool CameraPositionDisplay = false;
  int32_t CameraMode = 0;
  int32_t SubMode = 0;
  UtStrFixed<256> PlayerName;
  int32_t RowIndex = 0;
  int32_t TrackIndex = 0;
  UtTable* LevelSequenceTable[GAME_TRACK_COUNT] = {};  // one per track, made once in the global heap
  UtStrFixed<256> MissionName;
};

// The values a mission's set-up and reset write for the hero, its camera
// and the level objects. Table pointers point into their level's heap:
// they hold only for the level that set them (MissionTable).
enum MissionTableKind : uint32_t {
  MISSION_GATE_TABLE, MISSION_ORB_TABLE, MISSION_MOVER_TABLE, MISSION_HAZARD_TABLE, MISSION_DOOR_TABLE,
  MISSION_ROBOT_TABLE, MISSION_ZAPPER_TABLE, MISSION_TIMED_PLATFORM_TABLE, MISSION_TABLE_COUNT,
};
struct MissionValues {
  float CameraDistance = 40.49f;
  float CameraHeightOffset = 10.0f;
  int32_t SectionWindow = 0;
  uint32_t ThoughtOrbType = 0x204001AA;
  UtTable* Tables[MISSION_TABLE_COUNT] = {};
  uint16_t TablesLevel = 0xFFFF;  // the level whose heap holds the tables
};

extern GameGlobals g_GameGlobals;
extern MissionValues g_MissionValues;
// The mission's table of that kind while its level is the caller's, else null.
UtTable* MissionTable(MissionTableKind kind);
extern bool DeveloperMode;
extern bool SlowMachine;
extern UtStrFixed<256> FlowItemName;  // "SignIn/FrontEnd" at start
extern UtStrFixed<256> MovieName;
extern ZorbitTALLY* ZorbitTALLYPointer;  // in the global heap from level 0's activation to the stop callback

// Everything above back to its start state; the tables and the link object
// are freed.
void GameGlobalsReset();
