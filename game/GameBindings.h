// The binding tables of the level registry: level 0's, which answers for
// every game object a level's own table does not name, and each level's.
#pragma once
#include "RsResourceManager.h"

// A row that binds an init callback and a step list; delete callback and
// user data are never used by the game. A row of nothing masks level 0's.
constexpr ObjectBinding GameBinding(uint32_t id, ObCallback init, const ObStepFunction* steps = nullptr) {
  return {id, init, nullptr, 0, steps};
}

// The engine sorts the tables in place at its start-up: they are writable.
constexpr uint32_t GLOBAL_BINDING_COUNT = 145;
extern ObjectBinding GlobalBindings[GLOBAL_BINDING_COUNT];
