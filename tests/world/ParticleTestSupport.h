// For the particle tests: definitions written field by field, a fresh pool
// for each test, and the maths' random source seeded.
#pragma once
#include "MpRandom.h"
#include "R0Emitter.h"
#include "R0Particle.h"
#include "RsBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

struct Definition {
  R0EmitterDefinition d = {};
  std::vector<R0EmitterKey> keys;
  Definition() { Put<int16_t>(R0_EMDEF_SLOT, -1); }
  template <class T> Definition& Put(uint32_t at, T v) {
    R0EmitterDefinitionPut<T>(&d, at, v);
    return *this;
  }
  Definition& Flags(uint32_t f) { return Put<uint32_t>(R0_EMDEF_FLAGS, f); }
  Definition& Rate(float perSecond) { return Put<float>(R0_EMDEF_RATE, perSecond); }
  Definition& Life(int32_t ms) { return Put<int32_t>(R0_EMDEF_LIFE, ms); }
  Definition& Vector(uint32_t at, float x, float y, float z) {
    return Put<float>(at, x).Put<float>(at + 4, y).Put<float>(at + 8, z);
  }
  Definition& Keys(std::vector<R0EmitterKey> k) {
    keys = std::move(k);
    Put<uint16_t>(R0_EMDEF_KEY_COUNT, uint16_t(keys.size()));
    return Put<R0EmitterKey*>(R0_EMDEF_KEYS, keys.empty() ? nullptr : keys.data());
  }
  R0EmitterDefinition* get() { return &d; }
};

// An emitter resource: head, definition (keys offset 570), keys, then a
// sprite draw object of that texture.
inline std::vector<uint32_t> EmitterResource(Definition& d, int32_t texture = 0) {
  const uint32_t keys = uint32_t(d.keys.size() * sizeof(R0EmitterKey));
  const uint32_t size = 570 + keys + 44;
  std::vector<uint32_t> words((8 + size + 3) / 4, 0);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(words.data());
  bytes[0] = RS_BLOB_EMITTER;
  memcpy(bytes + 4, &size, 4);
  memcpy(bytes + 8, d.d.bytes, 570);
  const uint32_t offset = keys ? 570 : 0;
  memcpy(bytes + 8 + R0_EMDEF_KEYS, &offset, 4);
  if (keys) memcpy(bytes + 8 + 570, d.keys.data(), keys);
  uint8_t* sprite = bytes + 8 + 570 + keys;
  sprite[0] = RS_BLOB_DRAW_OBJECT, sprite[1] = 64;
  const uint32_t spriteSize = 36;
  memcpy(sprite + 4, &spriteSize, 4);
  memcpy(sprite + 28, &texture, 4);
  return words;
}

inline uint32_t g_particleSeed = 1;
inline int SeededRandom() {
  g_particleSeed = g_particleSeed * 1103515245u + 12345u;
  return int((g_particleSeed >> 16) & 0x7FFF);
}

// A fresh pool and the seeded random source, and both put back after.
inline void ParticleTestBegin() {
  R0ParticleSystemShutDown();
  ASSERT_EQ(R0ParticleSystemInit(R0_PARTICLE_COUNT, R0_EMITTER_SLOT_COUNT), 0);
  g_particleSeed = 1;
  MpRandomSetSource(SeededRandom);
}

inline void ParticleTestEnd() {
  R0ParticleSystemShutDown();
  MpRandomSetSource(nullptr);
}

class ParticleTest : public ::testing::Test {
protected:
  void SetUp() override { ParticleTestBegin(); }
  void TearDown() override {
    for (R0Emitter* e : made) R0EmitterDelete(e);
    ParticleTestEnd();
  }
  // Definitions live as long as the test's emitters, which go first.
  Definition& NewDefinition() { return definitions.emplace_back(); }
  R0Emitter* Make(Definition& definition) {
    R0Emitter* e = R0EmitterCreate(definition.get());
    if (e) made.push_back(e);
    return e;
  }
  static MpMatrix43 Identity() {
    MpMatrix43 m;
    MpMatrix43Identity(&m);
    return m;
  }
  // Live particles of one emitter, newest first.
  static std::vector<R0Particle*> Live(const R0Emitter* e) {
    std::vector<R0Particle*> out;
    for (int32_t i = R0ParticleGetLiveHead(); i >= 0; i = R0ParticleGet(i)->next)
      if (R0ParticleGet(i)->emitter == e) out.push_back(R0ParticleGet(i));
    return out;
  }
  std::deque<Definition> definitions;
  std::vector<R0Emitter*> made;
  const MpVector3D unit = {1, 1, 1};
};
