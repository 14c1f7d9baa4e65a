// Value noise for the particles' turbulence.
#include "R0Noise.h"

#include <cmath>

float R0Noise(int32_t n) {
  uint32_t u = uint32_t(n);
  u ^= u << 13;
  const uint32_t hashed = (u * (u * u * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  return float(1.0 - double(hashed) / 1073741824.0);
}

float R0SmoothNoise(int32_t n) {
  return R0Noise(n - 1) * 0.25f + R0Noise(n) * 0.5f + R0Noise(n + 1) * 0.25f;
}

float R0CosineInterpolate(float a, float b, float t) {
  const float w = (1.0f - std::cos(t * 3.1415927f)) * 0.5f;
  return a * (1.0f - w) + b * w;
}

float R0InterpolatedNoise(float x) {
  // Far outside the integers' range the noise is as good as any: clamp
  // rather than convert out of range.
  if (!(x > -2.0e9f)) x = -2.0e9f;
  if (!(x < 2.0e9f)) x = 2.0e9f;
  const int32_t i = int32_t(x);
  return R0CosineInterpolate(R0SmoothNoise(i), R0SmoothNoise(i + 1), x - float(i));
}

float R0Turbulence(float x, const float frequencies[3], const float amplitudes[3]) {
  float sum = 0;
  for (int k = 0; k < 3; ++k) sum += R0InterpolatedNoise(x * frequencies[k]) * amplitudes[k];
  return sum;
}
