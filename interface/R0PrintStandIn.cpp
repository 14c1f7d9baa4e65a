// No printers are listed yet.
#include "R0PrintStandIn.h"

// Stands in until printing exists: no printer is found.
int R0PrintInit(uint32_t) { return 0; }

// Stands in until printing exists: the printer list is already empty.
void R0PrintShutDown() {}
