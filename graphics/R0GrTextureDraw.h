// Textures drawn as tinted screen-space quads, clipped to the active
// viewport: the whole texture or a rectangle of it, at its own size,
// scaled or stretched.
#pragma once
#include "R0Texture.h"

// A negative source width or height reaches to the texture's edge; a
// negative width or height takes the source's size. Null tint: the default.
int R0GrDrawTextureQuadScreen(R0TextureHandle texture, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                              int x, int y, int width, int height, const float* tint);
int R0GrDrawTexture(R0TextureHandle texture, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y,
                    int width, int height);
int R0GrDrawTextureTinted(R0TextureHandle texture, int x, int y, const float tint[4]);
int R0GrDrawTextureAt(R0TextureHandle texture, int x, int y);
int R0GrDrawTextureScaled(R0TextureHandle texture, int x, int y, float scaleX, float scaleY, const float tint[4]);
int R0GrDrawTextureScaledAt(R0TextureHandle texture, int x, int y, float scaleX, float scaleY);
// A right or bottom not beyond left or top means the texture's own size.
int R0GrDrawTextureRect(R0TextureHandle texture, int left, int right, int top, int bottom);
int R0GrDrawTextureRectTinted(R0TextureHandle texture, int left, int right, int top, int bottom, const float tint[4]);
