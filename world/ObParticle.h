// ObParticle: the handle on one particle that an emitter object's particle
// callback is given.
#pragma once
#include "MpVector3D.h"

#include <cstdint>

struct R0Particle;

class ObParticle {
public:
  explicit ObParticle(R0Particle* particle) : particle(particle) {}

  int32_t GetLife();  // milliseconds left
  // The orientation: right, up and at rows, 9 floats.
  int GetMatrix(float out[9]);
  int SetMatrix(const float matrix[9]);
  int GetPosition(MpVector3D* out);
  int SetPosition(const MpVector3D* position);
  int GetVelocity(MpVector3D* out);
  int SetVelocity(const MpVector3D* velocity);
  // The size (quad width) and the second size (quad height); either may be null.
  int GetSize(float* size, float* secondSize);
  int SetSize(float size, float secondSize);
  // Red, green, blue and alpha, 0 to 1.
  int GetColor(float rgba[4]);
  int SetColor(const float rgba[4]);

  R0Particle* particle;
};
