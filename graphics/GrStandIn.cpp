// The graphics manager's per-frame and level calls, and the particle system's start and stop, as far as the engine needs them
// before those exist.
#include "GrStandIn.h"

// Stands in until the graphics manager exists: no camera needs a channel.
int GrGraphicsManagerUpdateChannels() { return 0; }

// Stands in until the graphics manager exists: nothing is rendered.
int GrGraphicsManagerRender() { return 0; }

// Stands in until the graphics manager exists: no level state to drop.
void GrGraphicsManagerUnload() {}

// Stands in until the graphics manager exists: no render channels to make.
int GrGraphicsManagerActivateLevel(uint32_t, uint64_t) { return 0; }

// Stands in until the graphics manager exists: the colour is not kept.
int GrGraphicsManagerSetBackgroundColor(const float*) { return 0; }

// Stands in until the graphics manager exists: room for one channel.
uint32_t GrGraphicsManagerGetChannelCapacity() { return 1; }

// Stands in until the graphics manager exists: no channels are given out.
uint32_t GrGraphicsManagerGetChannelCount() { return 0; }

// Stands in until the graphics manager exists: no channel has a camera.
ObCamera* GrGraphicsManagerGetChannelCamera(uint32_t) { return nullptr; }

// Stands in until the graphics manager exists: nothing is queued.
int GrGraphicsManagerAddDrawObject(ObDraw*) { return 0; }

// Stands in until the graphics manager exists: no camera holds a channel.
int GrGraphicsManagerRemoveCamera(ObCamera*) { return 0; }

// Stands in until the graphics manager exists: the text is not queued.
int GrGraphicsManagerAddCameraText(ObCamera*, const char*, const void*, int, int) { return 0; }

// Stands in until draw objects have bones: none.
int R0GrObjectGetBoneCount(const R0GrObject*) { return 0; }

// Stands in until draw objects have bones: no name is found.
int R0GrObjectFindBoneID(const R0GrObject*, const char*) { return -2; }

// Stands in until draw objects have bones: 1, as for an object without them.
int R0GrObjectGetBoneMatrix(R0GrObject*, int, MpMatrix43*) { return 1; }

// Stands in until draw objects turn themselves: no facing.
int R0GrObjectGetFacingMode(const R0GrObject*) { return 0; }

// Stands in until draw objects turn themselves: the mode is not kept.
int R0GrObjectSetFacingMode(R0GrObject*, int) { return 0; }

// Stands in until the particle system exists: no pool.
int R0ParticleSystemInit(uint32_t, uint32_t) { return 0; }

// Stands in until the particle system exists.
void R0ParticleSystemShutDown() {}
