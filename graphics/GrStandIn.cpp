// The graphics manager and drawing calls as the system layer needs them:
// nothing is drawn, no viewport, no textures.
#include "GrStandIn.h"

// Stands in until the graphics services exist.
int R0GrResizeDevice(uint32_t, uint32_t) { return 0; }

// Stands in until the graphics services exist.
int GrGraphicsManagerInit(const int*) { return 0; }

// Stands in until the graphics services exist.
void GrGraphicsManagerShutDown() {}

// Stands in until the graphics services exist: no viewport is active.
R0GrViewport* R0GrGetViewport() { return nullptr; }

// Stands in until the graphics services exist.
void R0GrViewportGetRect(R0GrViewport*, int* top, int* bottom, int* left, int* right) {
  int* edges[] = {top, bottom, left, right};
  for (int* edge : edges)
    if (edge) *edge = 0;
}

// Stands in until the graphics services exist.
int R0GrBeginRender() { return 0; }

// Stands in until the graphics services exist.
int R0GrClear(uint32_t, const float*) { return 0; }

// Stands in until the graphics services exist.
int R0GrEndScene() { return 0; }

// Stands in until the graphics services exist.
int R0GrPresent() { return 0; }

// Stands in until the graphics services exist: there are no textures.
R0TextureHandle R0TextureFindByName(const char*) { return 0; }

// Stands in until the graphics services exist.
int R0GrDrawTexture(R0TextureHandle, int, int, int, int, int, int, int, int) { return 0; }

// Stands in until the graphics services exist: no camera needs a channel.
int GrGraphicsManagerUpdateChannels() { return 0; }

// Stands in until the graphics services exist: no material handles.
void R0MaterialResetAppliedFlags() {}

// Stands in until the graphics services exist: nothing is rendered.
int GrGraphicsManagerRender() { return 0; }

// Stands in until the graphics services exist: no level state to drop.
void GrGraphicsManagerUnload() {}
