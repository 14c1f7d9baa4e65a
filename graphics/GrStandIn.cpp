// The graphics device and manager as the system layer needs them: a device
// that starts for any real size and draws nothing, no viewport, no textures.
#include "GrStandIn.h"

// Stands in until the graphics services exist: a device needs a size.
int R0GrSystemInitializeDevice(int, HWND*, HINSTANCE*, uint32_t width, uint32_t height, int) {
  return width == 0 || height == 0 ? -1 : 0;
}

// Stands in until the graphics services exist.
void R0GrSystemShutDown() {}

// Stands in until the graphics services exist: the display mode never changes.
int R0GrSystemSetDisplayMode(int mode) { return mode == R0_DISPLAY_MODE_SYSTEM || mode == R0_DISPLAY_MODE_USER ? 0 : -1; }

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
