// Stands in until character motion playback exists: nothing is posed.
#include "R0CHR_MotionStandIn.h"

void R0CHR_SetBlendSettings(int, int) {}
void R0CHR_SetDirection(int) {}
void R0CHR_SetInstanceTime(R0CHR_Instance*, float) {}
int R0CHR_UpdateMotion(R0CHR_Instance*, float, uint32_t, R0Anim*) { return 0; }
