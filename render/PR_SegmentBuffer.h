// Hardware draw buffers of a model's segments: per segment its faces grouped
// by material, each group a list of batches with a vertex and an index
// buffer; the drawing of those groups and the library state it reads.
#pragma once
#include "PR_Buffer.h"
#include "PR_Entity.h"

#include <d3d9.h>

#include <cstdint>

struct PR_SkinnedBatch;  // skinned-buffer batches of model files, not drawn here
struct R0CHR_WeightData;

struct PR_BonePalette {
  int32_t* segments;  // the bones, as segment numbers
  int32_t  count;
  int32_t  firstRegister;
};

enum : uint32_t {
  PR_BATCH_SOFTWARE = 0x1,  // buffers made for software vertex processing
  PR_BATCH_STRIP = 0x2,     // the indices form one triangle strip
};

struct PR_BufferBatch {
  int32_t                 vertexCount;
  int32_t                 indexCount;
  IDirect3DVertexBuffer9* vertexBuffer;  // null in shared groups after the first
  IDirect3DVertexBuffer9* vertexBuffer2;
  IDirect3DIndexBuffer9*  indexBuffer;
  IDirect3DIndexBuffer9*  wireIndexBuffer;  // made on the first wireframe draw
  int32_t                 wireLineCount;
  uint16_t*               indices;  // system-memory copy
  uint32_t                format;   // FVF; bit 0: the shader's declaration describes the data
  int32_t                 stride;
  PR_BufferBatch*         next;
  int32_t                 vertexOffset;  // converted vertices of the segment before a cut batch
  uint32_t                flags;
  uint32_t*               sourceVertices;  // the segment vertex of each buffer vertex
  int32_t                 minIndex, maxIndex;
  PR_BonePalette*         palette;
};

struct PR_BufferGroup {
  int32_t          material;  // row of the material table
  PR_BufferBatch*  batches;
  PR_SkinnedBatch* skinnedBatches;
};

struct PR_SegmentBuffer {
  int32_t         groupCount;
  PR_BufferGroup* groups;
  int32_t         vertexTotal, triangleTotal;
  int16_t         translucent;
  int16_t         sharedVertices;  // later groups draw from the first group's first batch's vertex buffer
};

// Drawing.
typedef int (*PR_MaterialCallback)(int material);
typedef void (*PR_PixelShaderCallback)(int fixedPipeline);
void SetD3DMaterial(int material);
void PR_SetMatrixPalette(const PR_BonePalette* palette);
void PR_DrawSegmentBuffer(PR_SegmentBuffer* buffer);
void PR_RenderSegmentTnL(PR_Entity* entity, PR_Segment* segment);
void PR_RenderEntityTnL(PR_Entity* entity);
void PR_FreeD3DSegmentBuffer(PR_Object* model);
void PR_SetMaterialCallback(PR_MaterialCallback callback);
void PR_SetPixelShaderCallback(PR_PixelShaderCallback callback);
void PR_SetBatchColorMode(int on);
void PR_ResetBatchColorCounter();
void PR_SegmenBufferCalcBoundingBox(PR_Segment* segment, PR_SegmentBuffer* buffer);

// The drawing state of the library: switches, the skinning context and what
// the material callback and the shader constants read.
struct PR_DrawState {
  int                     vertexShaderSwitch;  // off after start-up; the graphics device switches it on
  int                     pixelShaderSwitch;
  PR_MaterialCallback     materialCallback;
  PR_PixelShaderCallback  pixelShaderCallback;
  PR_Segment*             boneSegments;  // skinning context: the bones' world matrices
  int32_t                 boneSegmentCount;
  R0CHR_WeightData*       skin;  // the layer's weight data: inverse bind matrices, influences
  int32_t                 currentMaterial;
  int32_t                 passCount;
  int32_t                 selectedLayer;
  int                     batchColorMode;
  uint32_t                batchColorCounter;
};
PR_DrawState* PR_GetDrawState();
void PR_ResetDrawState();  // the start-up state
void PR_SetVertexShaderSwitch(int on);
void PR_SetSkinningContext(PR_Segment* bones, int count, R0CHR_WeightData* skin);
