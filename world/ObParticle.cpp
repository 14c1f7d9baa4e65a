// The particle handle's accessors.
#include "ObParticle.h"

#include "R0Particle.h"

#include <cstring>

// Gives callers a view on one live particle: getters copy its fields out and setters write
// straight into it, so changes made in an emitter callback take effect at once. The handle owns
// nothing, and its pointer must be valid for as long as it is used.
int32_t ObParticle::GetLife() { return particle->life; }

int ObParticle::GetMatrix(float out[9]) {
  // The size is taken from the particle's field, since an array parameter is really a pointer and
  // sizeof would give the pointer's size.
  memcpy(out, particle->orientation, sizeof particle->orientation);
  return 0;
}

int ObParticle::SetMatrix(const float matrix[9]) {
  memcpy(particle->orientation, matrix, sizeof particle->orientation);
  return 0;
}

int ObParticle::GetPosition(MpVector3D* out) {
  *out = particle->position;
  return 0;
}

int ObParticle::SetPosition(const MpVector3D* position) {
  particle->position = *position;
  return 0;
}

int ObParticle::GetVelocity(MpVector3D* out) {
  *out = particle->velocity;
  return 0;
}

int ObParticle::SetVelocity(const MpVector3D* velocity) {
  particle->velocity = *velocity;
  return 0;
}

int ObParticle::GetSize(float* size, float* secondSize) {
  if (size) *size = particle->size;
  if (secondSize) *secondSize = particle->secondSize;
  return 0;
}

int ObParticle::SetSize(float size, float secondSize) {
  particle->size = size;
  particle->secondSize = secondSize;
  return 0;
}

int ObParticle::GetColor(float rgba[4]) {
  const uint8_t bytes[4] = {particle->red, particle->green, particle->blue, particle->alpha};
  // Byte 255 gives 1.0 and 128 about 0.502.
  for (int i = 0; i < 4; ++i) rgba[i] = float(bytes[i]) / 255.0f;
  return 0;
}

// x 255 and truncated; a value outside 0..1 stops at its end of the byte.
static uint8_t ToByte(float v) {
  const float scaled = v * 255.0f;
  // 0.5 gives 127.5 and is stored as 127. NaN fails both comparisons and becomes 0.
  return scaled >= 255.0f ? 255 : scaled > 0 ? uint8_t(scaled) : 0;
}

int ObParticle::SetColor(const float rgba[4]) {
  particle->red = ToByte(rgba[0]);
  particle->green = ToByte(rgba[1]);
  particle->blue = ToByte(rgba[2]);
  particle->alpha = ToByte(rgba[3]);
  return 0;
}
