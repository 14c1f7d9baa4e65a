// The weight record of a character layer: per segment and vertex the bones
// that move it, and per bone its inverse bind matrix. The hardware bone
// palette and the conversion of skinned meshes read it as the skin record.
#pragma once
#include "PR_Matrix.h"

#include <cstdint>

struct R0CHR_Influence {
  uint32_t bone;         // segment number in the bones model
  float    position[3];  // the vertex in that bone's space
  float    weight;
};

struct R0CHR_VertexWeights {
  int32_t          influenceCount;
  R0CHR_Influence* influences;
};

struct R0CHR_SegmentWeights {
  int32_t              vertexCount;
  R0CHR_VertexWeights* vertices;
};

struct R0CHR_WeightData {
  int32_t               segmentCount;
  R0CHR_SegmentWeights* segments;
  int32_t               matrixCount;
  PR_Matrix*            matrices;  // inverse bind matrix of each bone, in bone order
};
