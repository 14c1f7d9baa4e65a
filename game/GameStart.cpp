// Where the engine enters the game: the start and stop callbacks, the
// global level's procedure and the two callback pointers the engine reads.
#include "GameStart.h"

#include "CMContentResource.h"
#include "GameGlobals.h"
#include "LoadProgress.h"
#include "MediaPlayerSettings.h"
#include "R0ActiveX.h"
#include "R0Debug.h"
#include "R0Engine.h"
#include "R0Ini.h"
#include "R0Memory.h"
#include "R0SystemError.h"
#include "RsResourceManager.h"
#include "UtTable.h"
#include "ZorbitTALLY.h"

#ifndef GAME_DEVELOPER_CODE
#define GAME_DEVELOPER_CODE ""
#endif

R0AppProc AppInitProc = Init_Engine;
R0AppProc AppShutdownProc = Uninit_Engine;

namespace {

const char* s_developerCode = GAME_DEVELOPER_CODE;

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

UtString ConfigString(const char* section, const char* key, const char* fallback) {
  UtString value;
  R0ConfigGetString(Text(section).GetRecord(), Text(key).GetRecord(), Text(fallback).GetRecord(), value.GetRecord());
  return value;
}

uint32_t ConfigUnsigned(const char* section, const char* key, uint32_t fallback) {
  uint32_t value = fallback;
  R0ConfigGetUnsigned(Text(section).GetRecord(), Text(key).GetRecord(), fallback, &value);
  return value;
}

// An empty code switches nothing on, whatever the INI holds.
bool IsDeveloperCode(UtString& text) {
  UtString code = Text(s_developerCode);
  return code.GetLength() > 0 && R0StringCompare(text.GetRecord(), code.GetRecord(), 0) == 0;
}

// The one card the game cannot run on, in a Pentium II machine: start-up
// completes, and the first frame ends the program.
void CheckUnsupportedCard(R0SystemState* state) {
  UtString model = ConfigString("Sumquest", "CPUModel", "Yo");
  UtString prefix = Text("Pentium2");
  if (R0StringFind(model.GetRecord(), 0, prefix.GetRecord(), 1) != 0) return;
  if (ConfigUnsigned("Sumquest", "RADEON7000", 1000) != 1) return;
  UtString text = Text("The application does not support the Radeon7000/RadeonVE on a Pentium II.");
  R0SystemMessageBox(2, text.GetRecord());
  state->flags |= R0_SYSTEM_QUIT;
}

}  // namespace

void GameSetDeveloperCode(const char* code) { s_developerCode = code ? code : GAME_DEVELOPER_CODE; }

void Init_Engine(R0SystemState* state, uint32_t*) {
  MediaPlayerSettings(1);
  RsResourceManager::SetShowProgress(0);
  RsResourceManager::SetProgressCallback(DrawLoadProgress);
  R0DebugPrintf("Init_Engine... Executed.\n");

  UtString debugOn = ConfigString("DEBUGKEY", "DebugOn", "Yo");
  DeveloperMode = IsDeveloperCode(debugOn);

  uint32_t slowSpeed = ConfigUnsigned("WinSumquest", "SlowCPUSpeed", 495);
  uint32_t speed = ConfigUnsigned("Sumquest", "CPUSpeed", 1000);
  if (speed < slowSpeed) SlowMachine = true;

  CheckUnsupportedCard(state ? state : &g_R0SystemState);
  R0DebugPrintf("Machine Status: %s\n", SlowMachine ? "Slow" : "Fast");
}

void Uninit_Engine(R0SystemState*, uint32_t*) {
  if (ZorbitTALLYPointer) {
    CloseRound();  // a mission quit ends its round and saves the player as leaving it would
    R0HeapID caller = R0MemoryGetHeapID();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    delete ZorbitTALLYPointer;
    ZorbitTALLYPointer = nullptr;
    R0MemorySetHeapID(caller);
  }
  MediaPlayerSettings(0);
  R0DebugPrintf("Uninit_Engine... Executed.\n");
}

void GlobalLevelProc(RsLevelInitInfo* info) {
  if (info->GetStatus() < 0) return;
  CMLoadResourceFiles();
  R0HeapID caller = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  if (!ZorbitTALLYPointer) {
    ZorbitTALLYPointer = new ZorbitTALLY;
    if (ZorbitTALLYPointer) ZorbitTALLYPointer->Start();
  }
  R0SystemActiveXInit();
  // Made once: a second activation of level 0 finds them.
  for (uint32_t track = 0; track < GAME_TRACK_COUNT; ++track) {
    UtTable*& table = g_GameGlobals.LevelSequenceTable[track];
    if (table) continue;
    table = new UtTable;
    if (table) RsResourceManager::LoadTable(LEVEL_SEQUENCE_FIRST_TABLE + track, table);
  }
  R0MemorySetHeapID(caller);
  g_GameGlobals.TrackIndex = 0;
  g_GameGlobals.RowIndex = -1;
}
