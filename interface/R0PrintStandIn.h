// The printer row of the engine's device table. Stands in until printing
// exists.
#pragma once
#include <cstdint>

int  R0PrintInit(uint32_t word);
void R0PrintShutDown();
