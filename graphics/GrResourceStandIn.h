// What the resource manager calls of the graphics services for materials.
// These stand in until the graphics services exist; pixel maps are real
// (R0PixelMap.h).
#pragma once
#include <cstdint>

#include "GrStandIn.h"
#include "R0PixelMap.h"
#include "R0Texture.h"

struct R0String;

int R0MaterialLoadBlock(void* blob, int mode);
