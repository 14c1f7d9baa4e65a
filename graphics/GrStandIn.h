// What the system layer calls of the graphics services: the graphics
// device and display modes, the graphics manager's start and stop, and the
// drawing of the paused window's held screen. These stand in until the
// graphics services exist.
#pragma once
#include <windows.h>

#include <cstdint>

typedef uint32_t R0TextureHandle;  // 0 for none
struct R0GrViewport;

enum { R0_DISPLAY_MODE_SYSTEM = -1, R0_DISPLAY_MODE_USER = -2 };

int  R0GrSystemInitializeDevice(int reserved, HWND* window, HINSTANCE* instance, uint32_t width, uint32_t height,
                                int reserved2);
void R0GrSystemShutDown();
int  R0GrSystemSetDisplayMode(int mode);
int  R0GrResizeDevice(uint32_t width, uint32_t height);

int  GrGraphicsManagerInit(const int* singleChannel);
void GrGraphicsManagerShutDown();

R0GrViewport*   R0GrGetViewport();
void            R0GrViewportGetRect(R0GrViewport* viewport, int* top, int* bottom, int* left, int* right);
int             R0GrBeginRender();
int             R0GrClear(uint32_t flags, const float* colour);
int             R0GrEndScene();
int             R0GrPresent();
R0TextureHandle R0TextureFindByName(const char* name);
int R0GrDrawTexture(R0TextureHandle texture, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y,
                    int width, int height);
