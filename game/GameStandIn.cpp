// The game as the engine meets it: the start and stop callbacks and the
// level registry. The whole layer stands in until the game exists.
#include "R0Debug.h"
#include "R0Engine.h"

// Stands in until the game exists.
void Init_Engine(R0SystemState*, uint32_t*) { R0DebugPrintf("Init_Engine... Executed.\n"); }

// Stands in until the game exists.
void Uninit_Engine(R0SystemState*, uint32_t*) { R0DebugPrintf("Uninit_Engine... Executed.\n"); }

R0AppProc AppInitProc = Init_Engine;
R0AppProc AppShutdownProc = Uninit_Engine;

static constexpr RsLevelRecord level(uint16_t id) { return {id, nullptr, nullptr, 0, nullptr, 0, nullptr, 0}; }

// Stands in until the game exists: the 26 levels, without procedures,
// bindings or the learning library's forms yet.
RsLevelRecord LevelRegistry[] = {
  level(0),  level(1),  level(2),  level(3),  level(4),  level(5),  level(6),  level(7),  level(8),
  level(9),  level(10), level(11), level(12), level(13), level(14), level(15), level(16), level(17),
  level(18), level(19), level(20), level(21), level(22), level(23), level(24), level(25),
};
const uint32_t LevelRegistryCount = sizeof LevelRegistry / sizeof LevelRegistry[0];
static_assert(sizeof LevelRegistry / sizeof LevelRegistry[0] == 26);
