// The library's tick timer over the performance counter.
#include "PR_Hardware.h"

// Measures the ticks between successive PR_GetElapsedTicks calls against one stored sample and
// sums them, so the total moves on only when that function is called.
static float         s_rate = 0.0f;
static bool          s_counter = false;
static LARGE_INTEGER s_frequency;
static LARGE_INTEGER s_sample;
static float         s_total = 0.0f;

void PR_InitializeTimer(int ticksPerSecond) {
  s_rate = float(ticksPerSecond);
  s_counter = QueryPerformanceFrequency(&s_frequency) && s_frequency.QuadPart > 0;
  QueryPerformanceCounter(&s_sample);
}

float PR_GetElapsedTicks() {
  // Stands for one tick per call when the rate is zero or the counter unusable.
  float elapsed = 1.0f;
  if (s_rate != 0.0f && s_counter) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    elapsed = float(double(now.QuadPart - s_sample.QuadPart) / double(s_frequency.QuadPart) * s_rate);
    s_sample = now;
  }
  s_total += elapsed;
  return elapsed;
}

float PR_GetTotalTicks() { return s_total; }
