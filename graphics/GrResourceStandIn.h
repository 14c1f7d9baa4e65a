// What the resource manager calls of the graphics services for
// materials and pixel maps. These stand in until the
// graphics services exist.
#pragma once
#include <cstdint>

#include "GrStandIn.h"
#include "R0Texture.h"

struct R0String;
struct R0PixelMap;

int R0MaterialLoadBlock(void* blob, int mode);

R0PixelMap* R0PixelMapLoad(uint32_t location, const R0String* path, uint32_t kind);
R0PixelMap* R0PixelMapCreate(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
int         R0PixelMapDestroy(R0PixelMap* map);
int         R0PixelMapSave(R0PixelMap* map, uint32_t location, const R0String* path, uint32_t kind, uint32_t compress);
R0PixelMap* R0PixelMapFromResource(void* blob);

