// Sumquest.exe's own object. The engine's entry and start-up read the
// game's callbacks and level registry, but the linker takes them from the
// game's library only for an object that comes before it: this one names
// them.
#include "R0Engine.h"

extern const void* const SumquestGameData[];
const void* const SumquestGameData[] = {&AppInitProc, &AppShutdownProc, LevelRegistry, &LevelRegistryCount};
