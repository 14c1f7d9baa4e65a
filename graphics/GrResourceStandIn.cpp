// Materials, pixel maps and fonts as the resource manager needs them:
// there are no tables to load into yet, so nothing is made.
#include "GrResourceStandIn.h"

// Stands in until the graphics services exist: nothing to load into.
int R0MaterialLoadBlock(void*, int) { return 0; }

// Stands in until the graphics services exist: no pixel map is made.
R0PixelMap* R0PixelMapLoad(uint32_t, const R0String*, uint32_t) { return nullptr; }

// Stands in until the graphics services exist: no pixel map is made.
R0PixelMap* R0PixelMapCreate(uint32_t, uint32_t, uint32_t) { return nullptr; }

// Stands in until the graphics services exist.
int R0PixelMapDestroy(R0PixelMap*) { return 0; }

// Stands in until the graphics services exist: nothing is written.
int R0PixelMapSave(R0PixelMap*, uint32_t, const R0String*, uint32_t, uint32_t) { return -1; }

// Stands in until the graphics services exist: no pixel map is made.
R0PixelMap* R0PixelMapFromResource(void*) { return nullptr; }

// Stands in until the graphics services exist: no font is made.
R0GrFont* R0GrCreateFontFromResource(void*, uint32_t, uint32_t, uint32_t) { return nullptr; }

// Stands in until the graphics services exist.
void R0GrDestroyFont(R0GrFont*) {}
