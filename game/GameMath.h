// Small arithmetic of the game's levels: a random whole number and a
// point-in-rectangle test.
#pragma once
#include <cstdint>

// 0 to n - 1 from a draw of 0 to 32767, scaled in floating point and
// truncated; 0 for n of 0 or less.
int RandomInt(int n);
// Edges included: left <= x <= left + width, top <= y <= top + height.
bool PointInRect(uint32_t x, uint32_t y, uint32_t left, uint32_t top, uint32_t width, uint32_t height);

// Where the draws come from: the process-wide generator (rand), which the
// levels seed with the engine time. Tests script their own; null puts
// rand back.
typedef int (*GameRandomSource)();
void GameSetRandomSource(GameRandomSource source);
