// The time messages are stamped and delivered by. It should be the engine
// clock's time of the current frame (EvEventManager::GetMilliseconds);
// until the frame clock exists, that clock's source is read directly.
#pragma once
#include "R0Time.h"

#include <cstdint>

inline uint32_t MgMessageGetMilliseconds() { return R0TimeGetMilliseconds(); }
