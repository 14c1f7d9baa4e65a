// Materials as the resource manager needs them:
// there are no tables to load into yet, so nothing is made.
#include "GrResourceStandIn.h"

// Stands in until the graphics services exist: nothing to load into.
int R0MaterialLoadBlock(void*, int) { return 0; }

