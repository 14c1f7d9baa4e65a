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

// Stands in until the graphics manager exists: no emitter list is kept.
int GrGraphicsManagerRemoveEmitter(R0Emitter*) { return 0; }
