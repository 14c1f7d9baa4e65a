// Materials and fonts as the resource manager needs them:
// there are no tables to load into yet, so nothing is made.
#include "GrResourceStandIn.h"

// Stands in until the graphics services exist: nothing to load into.
int R0MaterialLoadBlock(void*, int) { return 0; }

// Stands in until the graphics services exist: no font is made.
R0GrFont* R0GrCreateFontFromResource(void*, uint32_t, uint32_t, uint32_t) { return nullptr; }

// Stands in until the graphics services exist.
void R0GrDestroyFont(R0GrFont*) {}
