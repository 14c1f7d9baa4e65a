// What the system layer calls of the graphics services beyond the device:
// the graphics manager's start and stop, and the drawing of the paused
// window's held screen. These stand in until the
// graphics services exist.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0GrSystem.h"
#include "R0Texture.h"

struct R0GrViewport;

int  R0GrResizeDevice(uint32_t width, uint32_t height);

int  GrGraphicsManagerInit(const int* singleChannel);
void GrGraphicsManagerShutDown();
// The frame's graphics steps and the level change's.
int  GrGraphicsManagerUpdateChannels();
void R0MaterialResetAppliedFlags();
int  GrGraphicsManagerRender();
void GrGraphicsManagerUnload();
// The level activation's graphics step: the level's channels and its
// graphics parameter, then its background colour when it has one.
int  GrGraphicsManagerActivateLevel(uint32_t channels, uint64_t parameter);
int  GrGraphicsManagerSetBackgroundColor(const float colour[4]);

R0GrViewport*   R0GrGetViewport();
void            R0GrViewportGetRect(R0GrViewport* viewport, int* top, int* bottom, int* left, int* right);
int             R0GrBeginRender();
int             R0GrClear(uint32_t flags, const float* colour);
int             R0GrEndScene();
int             R0GrPresent();
int R0GrDrawTexture(R0TextureHandle texture, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y,
                    int width, int height);
