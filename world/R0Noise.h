// Turbulence for particle births: integer value noise, smoothed over its
// neighbours, blended with a cosine curve and summed over three octaves.
#pragma once
#include <cstdint>

// In unsigned 32-bit arithmetic, so that the overflow of the hash is defined.
float R0Noise(int32_t n);
float R0SmoothNoise(int32_t n);
float R0CosineInterpolate(float a, float b, float t);
float R0InterpolatedNoise(float x);
// Sum over the three octaves of noise at x x frequency, times amplitude.
float R0Turbulence(float x, const float frequencies[3], const float amplitudes[3]);
