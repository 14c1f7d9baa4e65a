// The game-wide records that live for the whole run, and their reset.
#include "GameGlobals.h"

#include "R0Memory.h"
#include "RsResourceManager.h"
#include "UtTable.h"
#include "ZorbitTALLY.h"

#include <new>

// Keeps the run-wide records as plain globals and resets them in place, so their addresses hold
// for the whole run.
GameGlobals g_GameGlobals;
MissionValues g_MissionValues;
bool DeveloperMode = false;
bool SlowMachine = false;
UtStrFixed<256> FlowItemName("SignIn/FrontEnd", R0_STRING_ANSI);
UtStrFixed<256> MovieName;
ZorbitTALLY* ZorbitTALLYPointer = nullptr;

void GameGlobalsReset() {
  R0HeapID caller = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  // Freed before the record is rebuilt, which nulls these pointers, and under the global heap,
  // where the tables were made.
  for (UtTable*& table : g_GameGlobals.LevelSequenceTable) delete table;
  delete ZorbitTALLYPointer;
  ZorbitTALLYPointer = nullptr;
  R0MemorySetHeapID(caller);
  g_GameGlobals.~GameGlobals();
  new (&g_GameGlobals) GameGlobals();
  g_MissionValues = MissionValues();
  DeveloperMode = false;
  SlowMachine = false;
  FlowItemName.Assign("SignIn/FrontEnd", R0_STRING_ANSI);
  MovieName.Assign("", R0_STRING_ANSI);
}

UtTable* MissionTable(MissionTableKind kind) {
  // The level test keeps a pointer into a finished level's heap from being handed out.
  if (kind >= MISSION_TABLE_COUNT || g_MissionValues.TablesLevel != RsResourceManager::GetLevelID()) return nullptr;
  return g_MissionValues.Tables[kind];
}
