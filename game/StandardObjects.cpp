// The engine's standard objects as every level binds them (base object,
// positioned object, light), and the two ends of the game's step lists.
#include "StandardObjects.h"

#include "ObLight.h"
#include "ObPosition.h"

void NullInit(ObBase*, uint32_t) {}

// The cast only asks what the object is; nothing follows from the answer.
void PositionInit(ObBase* object, uint32_t) { (void)dynamic_cast<ObPosition*>(object); }

void LightInit(ObBase* object, uint32_t) { (void)dynamic_cast<ObLight*>(object); }

int NextFrameStep(ObBase*, uint32_t) { return OB_STEP_RESTART; }

int EndStep(ObBase*, uint32_t) { return OB_STEP_END; }
