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

// Stands in until the particle system exists: no pool.
int R0ParticleSystemInit(uint32_t, uint32_t) { return 0; }

// Stands in until the particle system exists.
void R0ParticleSystemShutDown() {}
