// The engine's standard objects as every level binds them (base object,
// positioned object, light), and the two ends of the game's step lists.
#pragma once
#include <cstdint>

class ObBase;

void NullInit(ObBase* object, uint32_t argument);
void PositionInit(ObBase* object, uint32_t argument);
void LightInit(ObBase* object, uint32_t argument);

// The last step of every list but the flow's: the list starts over next frame.
int NextFrameStep(ObBase* object, uint32_t argument);
// The last step of the flow's list: the object's update ends the program.
int EndStep(ObBase* object, uint32_t argument);
