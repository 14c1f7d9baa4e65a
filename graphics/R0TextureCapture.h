// Copies of what a viewport's render target shows into textures: a
// rectangle, 1:1 or stretched, and the held copy of the whole target that
// a modal loop shows while frames stop.
#pragma once
#include "R0Texture.h"

struct R0GrViewport;

// A rectangle of the viewport's target (the active viewport's when null)
// into the texture, stretched when the sizes differ; the texture keeps its
// alpha. 1 when the target or the texture cannot be locked.
int R0TextureCaptureViewport(R0TextureHandle texture, R0GrViewport* viewport, int x, int y, int width, int height,
                             int toX, int toY, int toWidth, int toHeight);
int R0TextureCaptureViewportAt(R0TextureHandle texture, R0GrViewport* viewport, int x, int y, int width, int height,
                               int toX, int toY);
int R0TextureCaptureActiveViewport(R0TextureHandle texture, int x, int y, int width, int height, int toX, int toY);

// The first copies the active viewport's whole target into the opaque
// texture "++ModalRenderTexture++" (sides the next powers of two) and marks
// the system as rendering modally; the second lets both go. -1 without an
// active viewport, a lockable target or a texture.
int R0GrBeginModalRender();
int R0GrEndModalRender();
