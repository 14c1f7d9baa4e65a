// Where the engine enters the game: the start and stop callbacks and the
// global level's procedure.
#pragma once
#include <cstdint>

#include "R0System.h"

struct RsLevelInitInfo;

// The start callback: video settings, the loading screen, the developer
// switch and the machine checks of the INI file.
void Init_Engine(R0SystemState* state, uint32_t* appContext);
// The stop callback: the learning-library link goes, the video settings
// come back.
void Uninit_Engine(R0SystemState* state, uint32_t* appContext);
// Level 0's procedure, run once at start-up: the content archives, the
// learning-library link, the media hosting and the level-sequence tables.
void GlobalLevelProc(RsLevelInitInfo* info);

// The four-letter developer code, a build setting (none by default: no
// developer mode). Tests set their own; null puts back the build's.
void GameSetDeveloperCode(const char* code);

constexpr uint32_t LEVEL_SEQUENCE_FIRST_TABLE = 0x81C00007;  // track 0's; one per track upward
