// Engine start-up and shutdown, and what the game hands the engine: its
// start and stop callbacks and its level registry.
#pragma once
#include <cstdint>

#include "R0System.h"
#include "RsResourceManager.h"

typedef void (*R0AppProc)(R0SystemState* state, uint32_t* appContext);

// Data of the game, read by engine start-up and shutdown (either callback may be null).
extern R0AppProc AppInitProc;
extern R0AppProc AppShutdownProc;
extern RsLevelRecord LevelRegistry[];
extern const uint32_t LevelRegistryCount;

// 0 or a positive status; a negative manager or resource code on failure.
int  R0EngineInit();
void R0EngineShutDown();
