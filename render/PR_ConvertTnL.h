// Conversion of models built in code or loaded without buffers into the
// hardware draw buffers of PR_SegmentBuffer.h.
#pragma once
#include "PR_SegmentBuffer.h"

#include <cstdint>

struct R0CHR_VertexWeights;

// One distinct corner of the batch being built.
struct PR_WorkVertex {
  float    position[3];
  float    normal[3];
  uint32_t color;  // A8R8G8B8
  float    u[8], v[8];
  uint32_t source;  // the segment vertex it came from
  int32_t  bones[4];  // palette slots of its influences
  float    weights[4];
  int32_t  influenceCount;
};

void PR_ConvertObjectToTnL(PR_Object* model);  // with the skinning context's skin record
void PR_ConvertSegmentToTnL(PR_Segment* segment, PR_SegmentBuffer* entry, R0CHR_WeightData* skin);
void PR_ConvertObjectToTnLFast(PR_Object* model);
void PR_ConvertSegmentToTnLFast(PR_Segment* segment, PR_SegmentBuffer* entry);
void PR_SortMaterials(PR_Segment* segment);
int  ReturnNumberOfMaterials(const PR_Segment* segment);
// A new batch at the end of the group's list from the given work lists.
void ConvertBufferToDX(PR_BufferGroup* group, int vertexTotal, const PR_Segment* segment, const PR_WorkVertex* vertices,
                       int vertexCount, const uint32_t* indices, int indexCount);
uint32_t MakePackedBoneIndex(const PR_WorkVertex* vertex);  // 0 without skin data
int  CountNewMatrices(const R0CHR_VertexWeights* influences);
void AddNewMatrices(const R0CHR_VertexWeights* influences);
void PR_ComputeTangentFrames(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices);
// Releases the work buffers (the character system's shutdown).
void PR_FreeTnLWorkBuffers();
