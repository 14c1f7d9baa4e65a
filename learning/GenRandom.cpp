// The generators' random source.
#include "GenRandom.h"

#include <cstdlib>

// Sends each draw through one replaceable function pointer and its user value, folds negative
// results, and scales them to a bound.
static int RuntimeRand(void*) { return rand(); }

static GenRandomSource s_source = RuntimeRand;
static void* s_user = nullptr;

void GenSetRandomSource(GenRandomSource source, void* user) {
  s_source = source ? source : RuntimeRand;
  s_user = source ? user : nullptr;
}

int GenRand() {
  int value = s_source(s_user);
  // Maps -1 to 0 and INT_MIN to INT_MAX, where plain negation would overflow.
  return value < 0 ? -(value + 1) : value;
}

int32_t GenRandBelow(int64_t n) {
  if (n <= 0) return 0;
  return int32_t(GenRand() % n);
}

int32_t GenRandRange(int32_t lo, int32_t hi) {
  if (hi <= lo) return lo;
  return int32_t(lo + GenRand() % (int64_t(hi) - lo + 1));
}
