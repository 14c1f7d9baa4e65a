// What the PRO reader's files share: the load's working state and the
// readers of the buffer and shader chunks. A reader returns false when the
// chunk is malformed; the whole file is then refused.
#pragma once
#include "PR_Object.h"
#include "PR_ReadPRO.h"
#include "PR_Span.h"

#include <vector>

struct PR_ProLoad {
  PR_Object* model;
  int        segment;      // index of the segment started last, -1 before the first
  int32_t    translation[PR_PRO_MAX_MATERIALS];
  int        translationCount;
  uint32_t   materialKey;  // the key read last in the material list
  int32_t    lastKeyTime;
  bool       skinned;      // a skinned-buffer chunk was read
};

// One batch of a buffer chunk as the file holds it, checked; the pointers
// reach into the file image and live as long as the load.
struct PR_ProBatch {
  uint32_t       vertexCount;
  int32_t        indexCount;  // negative: one strip of |count| indices
  uint32_t       indexTotal;  // |indexCount|
  uint32_t       format, stride;
  const uint8_t* sources;     // vertexCount u32, null in layout 1 and shared groups
  const uint8_t* vertices;    // vertexCount x stride, null in shared groups
  const uint8_t* indices;     // indexTotal entries of indexWidth bytes
  uint32_t       indexWidth;
  uint32_t       paletteSize, firstRegister;
  const uint8_t* palette;     // paletteSize u32 segment numbers
  uint32_t       lowest, highest;
  uint32_t       words[2];    // skinned batches only
};

struct PR_ProGroup {
  int32_t                  material;  // row of the material table
  std::vector<PR_ProBatch> batches;
};

// The material row that file material m stands for.
int32_t PR_ProTranslateMaterial(const PR_ProLoad& load, uint32_t m);

bool PR_ReadPROBuffers(PR_ProLoad& load, uint16_t id, PR_Span body);
// Checks a shader chunk and queues its shaders; the queue joins the
// library's lists only when the file is taken whole.
bool PR_ReadPROShaders(uint16_t id, PR_Span body);
void PR_RegisterPROShaders();
void PR_DropPROShaders();
// Builds the current segment's buffer entry from a checked buffer chunk.
bool PR_BuildPROBuffers(PR_ProLoad& load, uint16_t id, bool shared, const PR_ProGroup* groups, uint32_t count);
