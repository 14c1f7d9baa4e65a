// R0EmitterDefinition: what a particle effect is made of, 570 bytes laid out
// as resources and files store them (little-endian, some floats at 2-byte
// alignment). The fields are read and written at their offsets, never
// through a struct cast. Definitions come from emitter resources (blob
// type 9: the definition, its keys, then a draw-object resource) and from
// emitter files (the definition, then its keys).
#pragma once
#include <cstdint>
#include <cstring>

struct R0GrObject;

struct R0EmitterDefinition {
  uint8_t bytes[570];
};
static_assert(sizeof(R0EmitterDefinition) == 570);

// Field offsets.
enum : uint32_t {
  R0_EMDEF_FLAGS = 0,
  R0_EMDEF_RATE = 4,             // f32 particles per second
  R0_EMDEF_DURATION = 8,         // u32 ms, with flag 0x10
  R0_EMDEF_BLEND_TYPE = 12,      // u32
  R0_EMDEF_LIFE = 16,            // i32 ms
  R0_EMDEF_LIFE_VARIATION = 20,  // i32
  R0_EMDEF_LIFE_RANGE = 24,      // u32
  R0_EMDEF_KEY_COUNT = 28,       // u16
  R0_EMDEF_SPAWN_DISTANCE = 30,  // f32
  R0_EMDEF_SPAWN_RANGE = 38,     // u16
  R0_EMDEF_CONE_SPREAD = 40,     // f32
  R0_EMDEF_CONE_RANGE = 44,      // u16
  R0_EMDEF_SPEED = 46,           // f32
  R0_EMDEF_SPEED_VARIATION = 50, // f32
  R0_EMDEF_SPEED_RANGE = 54,     // u16
  R0_EMDEF_SIZE_RANGE = 56,      // f32
  R0_EMDEF_SECOND_SIZE_RANGE = 60,
  R0_EMDEF_SIZE_FACTOR = 64,
  R0_EMDEF_SECOND_SIZE_FACTOR = 68,
  R0_EMDEF_AXIS_SCALE = 72,      // 3 x f32
  R0_EMDEF_DIRECTION = 84,       // 3 x f32
  R0_EMDEF_GRAVITY = 96,
  R0_EMDEF_GROWTH = 100,         // 3 x f32
  R0_EMDEF_DRAG = 112,           // x at 112, z at 120
  R0_EMDEF_TURBULENCE_FREQUENCIES = 124,
  R0_EMDEF_TURBULENCE_AMPLITUDES = 140,
  R0_EMDEF_RED = 172,            // 32 x byte each
  R0_EMDEF_GREEN = 204,
  R0_EMDEF_BLUE = 236,
  R0_EMDEF_ALPHA = 268,
  R0_EMDEF_SIZES = 300,          // 32 x f32
  R0_EMDEF_SECOND_SIZES = 428,   // 32 x f32
  R0_EMDEF_KEYS = 556,           // pointer; offset 570 or 0 while flat
  R0_EMDEF_DRAW_OBJECT = 560,    // pointer, run-time
  R0_EMDEF_OWNER = 564,          // owner bits (low 16), reference count (high 16)
  R0_EMDEF_SLOT = 568,           // i16, -1 none
  R0_EMDEF_SIZE = 570,
};

// Definition flags.
enum : uint32_t {
  R0_EMIT_POINT = 0x1,
  R0_EMIT_RANDOM_POINT = 0x2,  // with moving particles also a random direction
  R0_EMIT_BOX = 0x4,
  R0_EMIT_OVER_TIME = 0x8,
  R0_EMIT_DURATION = 0x10,
  R0_EMIT_STOPPED = 0x20,      // instances only
  R0_EMIT_KEY_RATES = 0x40,
  R0_EMIT_MOVING = 0x80,
  R0_EMIT_FACE_CAMERA = 0x400,
  R0_EMIT_GRAVITY = 0x800,
  R0_EMIT_DRAG = 0x1000,
  R0_EMIT_GROWTH = 0x2000,
  R0_EMIT_TURBULENCE = 0x4000,
  R0_EMIT_ALPHA_OVER_LIFE = 0x8000,
  R0_EMIT_COLOR_OVER_LIFE = 0x10000,
  R0_EMIT_SIZE_OVER_LIFE = 0x20000,
  R0_EMIT_RANDOM_SIZE = 0x40000,
  R0_EMIT_RANDOM_SECOND_SIZE = 0x80000,
  R0_EMIT_SECOND_SIZE_OVER_LIFE = 0x100000,
  R0_EMIT_SIZE_FACTOR = 0x200000,
  R0_EMIT_SECOND_SIZE_FACTOR = 0x400000,
  R0_EMIT_SPAWN_OFFSET = 0x800000,
  R0_EMIT_KEYS = 0x2000000,
  R0_EMIT_GROWTH_NEGATIVE_X = 0x20000000,
  R0_EMIT_GROWTH_NEGATIVE_Y = 0x40000000,
  R0_EMIT_GROWTH_NEGATIVE_Z = 0x80000000,
};

// Owner bits.
enum : uint32_t { R0_EMDEF_FROM_FILE = 0x1, R0_EMDEF_OWNS_DRAW_OBJECT = 0x2 };

// A key: a point (and, with per-key rates, particles per tick in w).
struct R0EmitterKey {
  float x, y, z, w;
};
static_assert(sizeof(R0EmitterKey) == 16);

template <class T>
inline T R0EmitterDefinitionGet(const R0EmitterDefinition* d, uint32_t offset) {
  T value;
  memcpy(&value, d->bytes + offset, sizeof value);
  return value;
}
template <class T>
inline void R0EmitterDefinitionPut(R0EmitterDefinition* d, uint32_t offset, T value) {
  memcpy(d->bytes + offset, &value, sizeof value);
}
inline uint32_t R0EmitterDefinitionGetFlags(const R0EmitterDefinition* d) {
  return R0EmitterDefinitionGet<uint32_t>(d, R0_EMDEF_FLAGS);
}
inline float R0EmitterDefinitionGetFloat(const R0EmitterDefinition* d, uint32_t offset) {
  return R0EmitterDefinitionGet<float>(d, offset);
}
inline uint16_t R0EmitterDefinitionGetKeyCount(const R0EmitterDefinition* d) {
  return R0EmitterDefinitionGet<uint16_t>(d, R0_EMDEF_KEY_COUNT);
}
inline R0EmitterKey* R0EmitterDefinitionGetKeys(const R0EmitterDefinition* d) {
  return R0EmitterDefinitionGet<R0EmitterKey*>(d, R0_EMDEF_KEYS);
}
inline R0GrObject* R0EmitterDefinitionGetDrawObject(const R0EmitterDefinition* d) {
  return R0EmitterDefinitionGet<R0GrObject*>(d, R0_EMDEF_DRAW_OBJECT);
}
inline int16_t R0EmitterDefinitionGetSlot(const R0EmitterDefinition* d) {
  return R0EmitterDefinitionGet<int16_t>(d, R0_EMDEF_SLOT);
}

// Blob type 9, of length bytes held: once (1 when prepared already, else 0;
// -3010 when the definition, its keys or the draw-object resource after
// them do not fit the blob, which is then left as it was). The keys offset
// becomes a pointer, owner bits and count 0, slot -1; the draw-object
// resource is prepared and the pointer left null. The second form stores
// the given draw object instead and sets it up for the particles.
int R0EmitterDefinitionPrepare(void* blob, uint32_t length);
int R0EmitterDefinitionPrepare(void* blob, uint32_t length, R0GrObject* drawObject);
// The definition inside a prepared emitter blob, or null.
R0EmitterDefinition* R0EmitterDefinitionFromResource(void* blob);
// The draw-object resource after the keys of a prepared emitter blob, or null.
void* R0EmitterDefinitionGetDrawObjectBlob(void* blob);
// A model's blend type becomes the definition's and the material of its
// first segment opaque.
void R0EmitterDefinitionSetUpDrawObject(R0EmitterDefinition* definition, R0GrObject* drawObject);
// The material row of the draw object's first segment, -1 when it has no model.
int R0EmitterDefinitionGetModelMaterial(R0GrObject* drawObject);

// The file form: the definition (keys offset 570 or 0, no run-time fields,
// slot -1) followed by the keys.
uint32_t R0EmitterDefinitionGetSize(const R0EmitterDefinition* definition);
// Writes the file form into out (GetSize bytes); 570.
uint32_t R0EmitterDefinitionSerialize(const R0EmitterDefinition* definition, void* out);
// A new definition in the caller's heap that frees itself with its last
// reference; null without a draw object, or when the file cannot be opened
// or does not hold the keys it counts.
R0EmitterDefinition* R0EmitterDefinitionLoad(const char* path, R0GrObject* drawObject);
// Reads a file's definition into a caller's record, whose 570 bytes have no
// room for keys: it gets no keys and no run-time fields. 0; 1 when the file
// cannot be opened or is short.
int R0EmitterDefinitionRead(R0EmitterDefinition* definition, const char* path);
// 0; 1 when the file cannot be made or written.
int R0EmitterDefinitionSave(const R0EmitterDefinition* definition, const char* path);
// Drops one reference; the last frees the emitter slot, the draw object
// when owned, and a definition loaded from a file.
void R0EmitterDefinitionRelease(R0EmitterDefinition* definition);
