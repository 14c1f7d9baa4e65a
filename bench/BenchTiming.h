// The mean time of a piece of work over a number of runs, for the
// benchmarks that compare it with a reference measured the same way.
#pragma once
#include "R0Time.h"

template <typename Body> double BenchMsPerRun(int runs, Body body) {
  const uint64_t start = R0TimeGetMicroseconds();
  for (int i = 0; i < runs; ++i) body();
  return double(R0TimeGetMicroseconds() - start) / 1000.0 / runs;
}
