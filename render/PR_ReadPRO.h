// Reading PRO model files: the chunk reader that turns a file image into a
// PR_Object with its segments, keys, material numbers, shaders and
// ready-made buffers, and the vertex-colour adjustment applied to loaded
// vertex data.
#pragma once
#include "PR_Object.h"

#include <cstdint>

struct R0MemFile;

// Chunk ids of the format.
enum : uint16_t {
  PR_CHUNK_VERSION = 0x0000,
  PR_CHUNK_ROOT = 0x0303,
  PR_CHUNK_NAME = 0x0100,
  PR_CHUNK_OBJECT = 0x1000,
  PR_CHUNK_SEGMENT = 0x1010,
  PR_CHUNK_FLAGS = 0x1020,
  PR_CHUNK_SEGMENT_BOX = 0x1022,
  PR_CHUNK_VERTICES = 0x1030,
  PR_CHUNK_FACES = 0x1040,
  PR_CHUNK_BUFFERS1 = 0x1050,
  PR_CHUNK_SKINNED = 0x1051,
  PR_CHUNK_BUFFERS2 = 0x1052,
  PR_CHUNK_PIVOT = 0x1F00,
  PR_CHUNK_BASE_MATRIX = 0x1F10,
  PR_CHUNK_ROTATION_KEYS = 0x1F20,
  PR_CHUNK_POSITION_KEYS = 0x1F30,
  PR_CHUNK_SCALE_KEYS = 0x1F40,
  PR_CHUNK_LINKS = 0x1F50,
  PR_CHUNK_LAYERS = 0x4000,
  PR_CHUNK_MATERIALS = 0x2100,
  PR_CHUNK_MATERIAL_KEY = 0x2119,
  PR_CHUNK_MATERIAL_END = 0x2199,
  PR_CHUNK_BOX = 0x3010,
  PR_CHUNK_VSHADERS1 = 0x3100,
  PR_CHUNK_VSHADERS2 = 0x3101,
  PR_CHUNK_VSHADERS3 = 0x3102,
  PR_CHUNK_PSHADERS1 = 0x3200,
  PR_CHUNK_PSHADERS2 = 0x3202,
  PR_CHUNK_PSHADERS3 = 0x3203,
};

enum {
  PR_PRO_MAX_MATERIALS = 512,
  PR_PRO_MAX_STRING = 128,  // with the terminator
  PR_PRO_MAX_LAYERS = 7,
};

// Loads a PRO file by name (through the memory files, so from the active
// archive when one is begun) without the model cache; null when the file
// cannot be opened or is not a well-formed PRO file.
PR_Object* PR_ReadPROFile(const char* fileName);
// Reads the model of one file image; null for a refused image.
PR_Object* LoadPRO(R0MemFile* file);

// The material rows of the model loaded last (its translation list), for
// the graphics services' per-model material slots.
const int32_t* PR_GetLoadedMaterials(int* count);

// Vertex-colour adjustment of loaded layout-2 vertex data: mode 0 leaves it,
// 1 multiplies each channel by the colour, 2 adds the colour times 255.
void PR_SetModelColorMode(int mode, const float* rgba);
// The adjustment of one A8R8G8B8 colour by the current mode.
uint32_t PR_AdjustModelColor(uint32_t argb);
