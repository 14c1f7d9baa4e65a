// Small arithmetic of the game's levels: a random whole number and a
// point-in-rectangle test.
#include "GameMath.h"

#include <cstdlib>

static int DefaultSource() { return rand(); }

static GameRandomSource s_source = DefaultSource;

void GameSetRandomSource(GameRandomSource source) { s_source = source ? source : DefaultSource; }

int RandomInt(int n) {
  if (n <= 0) return 0;
  double draw = double(s_source());
  return int(draw * (1.0 / 32768.0) * double(n));
}

bool PointInRect(uint32_t x, uint32_t y, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return left <= x && x <= left + width && top <= y && y <= top + height;
}
