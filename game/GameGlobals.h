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

extern GameGlobals g_GameGlobals;
extern bool DeveloperMode;
extern bool SlowMachine;
extern UtStrFixed<256> FlowItemName;  // "SignIn/FrontEnd" at start
extern UtStrFixed<256> MovieName;
extern ZorbitTALLY* ZorbitTALLYPointer;  // in the global heap from level 0's activation to the stop callback

// Everything above back to its start state; the tables and the link object
// are freed.
void GameGlobalsReset();
