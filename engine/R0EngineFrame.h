// The frame loop and the minimum frame time the message pump paces to.
// Only the spine is here so far: the pump, the clock and the input devices;
// the rest of a frame's steps join it as the managers they call are built.
#pragma once
#include <cstdint>

// Minimum frame time in ticks of the 3D library's timer (120 a second).
extern float g_R0MinFrameTime;

int R0EngineRun(uint32_t context);
// 0 to go on; the pump's -2 when quit was requested.
int R0EngineFrame(uint32_t context);

uint32_t R0SystemGetMinFrameTime();  // whole milliseconds
void     R0SystemSetMinFrameTime(uint32_t milliseconds);
void     R0SystemResetMinFrameTime();
