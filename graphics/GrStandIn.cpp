// The graphics manager's per-frame, level and emitter calls, as far as the
// engine and the world objects need them before it exists.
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

// Stands in until the graphics manager exists: no emitter list is kept.
int GrGraphicsManagerAddEmitter(R0Emitter*) { return 0; }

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

// Stands in until draw objects turn themselves: no facing.
int R0GrObjectGetFacingMode(const R0GrObject*) { return 0; }

// Stands in until draw objects turn themselves: the mode is not kept.
int R0GrObjectSetFacingMode(R0GrObject*, int) { return 0; }

// Stands in until the graphics manager exists: no emitter list is kept.
int GrGraphicsManagerRemoveEmitter(R0Emitter*) { return 0; }

// Stands in until the graphics manager exists: a list of eight lights.
static ObLight* s_lights[8];

// Stands in until the graphics manager exists: appended; -6 when full.
int GrGraphicsManagerAddLight(ObLight* light) {
  for (ObLight*& slot : s_lights)
    if (!slot) return slot = light, 0;
  return -6;
}

// Stands in until the graphics manager exists: removed; -5 when absent.
int GrGraphicsManagerRemoveLight(ObLight* light) {
  for (ObLight*& slot : s_lights)
    if (slot == light) return slot = nullptr, 0;
  return -5;
}
