// The mean time of a piece of work over a number of runs, for the
// benchmarks that compare it with a reference measured the same way.
#pragma once
#include "R0Time.h"

#include <algorithm>
#include <vector>

template <typename Body> double BenchMsPerRun(int runs, Body body) {
  const uint64_t start = R0TimeGetMicroseconds();
  for (int i = 0; i < runs; ++i) body();
  return double(R0TimeGetMicroseconds() - start) / 1000.0 / runs;
}

// The median of rounds of that mean, for figures that a busy machine's
// stray slow round does not move.
template <typename Body> double BenchMedianMsPerRun(int rounds, int runs, Body body) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) times.push_back(BenchMsPerRun(runs, body));
  std::sort(times.begin(), times.end());
  return times[size_t(rounds / 2)];
}
