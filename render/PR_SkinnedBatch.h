// Skinned batches of model files: vertex data the character system deforms
// on the processor, so no Direct3D buffers are made for them. A batch with
// no vertices of its own uses the arrays of its chunk's first batch.
#pragma once
#include "PR_SegmentBuffer.h"

#include <cstdint>

struct PR_SkinnedBatch {
  int32_t          vertexCount;
  int32_t          indexCount;
  uint32_t         format;
  int32_t          stride;
  uint32_t         flags;        // PR_BATCH_STRIP
  float*           positions;    // three floats per vertex
  float*           normals;      // three floats per vertex
  uint32_t*        colors;       // when present
  float*           texCoords;    // when present
  void*            indices;      // indexWidth bytes each
  int32_t          indexWidth;   // 2, or 4 above 65535 vertices
  PR_BonePalette*  palette;
  uint32_t         words[2];     // kept with the batch
  int32_t          ownsArrays;   // 0: the arrays belong to the chunk's first batch
  PR_SkinnedBatch* next;
};

// Releases every skinned batch of every group of the model's buffer table.
void PR_FreeSkinnedBatches(PR_Object* model);
