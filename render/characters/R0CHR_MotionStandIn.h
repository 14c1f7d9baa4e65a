// What the animation controllers call of the character motion playback: the
// blend and direction settings of the next update, the instance's time and
// the update itself. These stand in until motion playback exists.
#pragma once
#include <cstdint>

struct R0CHR_Instance;
struct R0Anim;

void R0CHR_SetBlendSettings(int enabled, int frames);
void R0CHR_SetDirection(int forward);
void R0CHR_SetInstanceTime(R0CHR_Instance* instance, float time);
int R0CHR_UpdateMotion(R0CHR_Instance* instance, float step, uint32_t deform, R0Anim* controller);
