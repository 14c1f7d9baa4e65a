// The hero's shots: their flight and what they hit.
#pragma once
#include <cstdint>

class ObBase;

int  ShotStep(ObBase* object, uint32_t argument);
