// The Starwheel course's scenery targets.
#pragma once
#include <cstdint>

class ObBase;

void TargetInit(ObBase* object, uint32_t argument);
int  TargetStep(ObBase* object, uint32_t argument);
