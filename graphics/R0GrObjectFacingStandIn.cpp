#include "R0GrObjectFacingStandIn.h"

// Stands in until draw objects turn themselves: no facing.
int R0GrObjectGetFacingMode(const R0GrObject*) { return 0; }

// Stands in until draw objects turn themselves: the mode is not kept.
int R0GrObjectSetFacingMode(R0GrObject*, int) { return 0; }
