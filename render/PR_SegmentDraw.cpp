// Drawing of converted or loaded segment buffers: per material group the
// Direct3D material, the graphics services' material callback, the vertex
// and pixel shaders, the bone palette, wireframe lines for line materials,
// and the overlay chain of materials drawn over a group.
#include "PR_SegmentBuffer.h"

#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_HardwareLight.h"
#include "PR_Memory.h"
#include "PR_Shader.h"
#include "R0CHR_WeightData.h"
#include "R0Material.h"

#include <cstring>

static PR_DrawState s_state;

PR_DrawState* PR_GetDrawState() { return &s_state; }
void PR_ResetDrawState() { s_state = PR_DrawState{}; }
void PR_SetVertexShaderSwitch(int on) { s_state.vertexShaderSwitch = on; }
void PR_SetMaterialCallback(PR_MaterialCallback callback) { s_state.materialCallback = callback; }
void PR_SetPixelShaderCallback(PR_PixelShaderCallback callback) { s_state.pixelShaderCallback = callback; }
void PR_SetBatchColorMode(int on) { s_state.batchColorMode = on; }
void PR_ResetBatchColorCounter() { s_state.batchColorCounter = 0; }

void PR_SetSkinningContext(PR_Segment* bones, int count, R0CHR_WeightData* skin) {
  s_state.boneSegments = bones;
  s_state.boneSegmentCount = bones ? count : 0;
  s_state.skin = skin;
}

// A row of the material table, or null for a row outside it.
static R0Material* MaterialRow(int row) {
  return g_R0MaterialTable && row >= 0 && row < g_R0MaterialCount ? &g_R0MaterialTable[row] : nullptr;
}

static IDirect3DDevice9* Device() { return PR_GetHardwareState()->device; }

void SetD3DMaterial(int material) {
  const R0Material* m = MaterialRow(material);
  IDirect3DDevice9* device = Device();
  if (!m || !device) return;
  const D3DCOLORVALUE colour = {m->color[0] / 255.0f, m->color[1] / 255.0f, m->color[2] / 255.0f,
                                m->color[3] / 255.0f};
  D3DMATERIAL9 d = {};
  d.Ambient = {1, 1, 1, 1};
  if (m->lit == 0) {
    d.Emissive = colour;
    d.Diffuse = {0, 0, 0, colour.a};
  } else {
    d.Diffuse = colour;
  }
  d.Power = m->specularPower;
  device->SetMaterial(&d);
  PR_SetRenderState(D3DRS_SPECULARENABLE, m->specularPower != 0.0f ? TRUE : FALSE);
}

// Inverse bind matrix then bone world matrix; identity for a bone the
// skinning context does not hold.
static PR_Matrix BoneMatrix(int bone) {
  PR_Matrix out = {};
  const R0CHR_WeightData* skin = s_state.skin;
  if (!skin || !skin->matrices || bone < 0 || bone >= skin->matrixCount || !s_state.boneSegments ||
      bone >= s_state.boneSegmentCount) {
    for (int i = 0; i < 4; ++i) out.m[i][i] = 1.0f;
    return out;
  }
  const PR_Matrix& a = skin->matrices[bone];
  const PR_Matrix& b = s_state.boneSegments[bone].worldMatrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
  return out;
}

void PR_SetMatrixPalette(const PR_BonePalette* palette) {
  if (!palette || !palette->segments) return;
  for (int j = 0; j < palette->count; ++j) {
    const PR_Matrix m = BoneMatrix(palette->segments[j]);
    float rows[3][4];  // the first three rows of the transpose
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) rows[r][c] = m.m[c][r];
    PR_SetVertexShaderConstant(palette->firstRegister + 3 * j, &rows[0][0], 3);
  }
}

static bool IsNamed(const PR_VertexShader* shader, const char* name) {
  for (int i = 0; i < 31; ++i) {
    const char a = char(toupper(static_cast<unsigned char>(shader->name[i])));
    const char b = char(toupper(static_cast<unsigned char>(name[i])));
    if (a != b) return false;
    if (!a) return true;
  }
  return true;
}

// The material's vertex shader when it can be used for the group. A shader
// without compiled code is drawn around: the group goes through the fixed
// pipeline.
static PR_VertexShader* GroupVertexShader(const R0Material* m, const PR_BufferBatch* first) {
  auto* shader = static_cast<PR_VertexShader*>(m->vertexShader);
  if (!shader || !s_state.vertexShaderSwitch) return nullptr;
  if (IsNamed(shader, "TweenShade") && !first->vertexBuffer2) return nullptr;
  if (!shader->shader) return nullptr;
  return shader;
}

// The line list of a batch: from a list every triangle's three edges, from
// a strip two edges of every triangle with distinct corners and the line
// that joins its last two indices.
static int WireIndices(const PR_BufferBatch* b, uint32_t* out) {
  const uint16_t* idx = b->indices;
  int n = 0;
  if (b->flags & PR_BATCH_STRIP) {
    for (int k = 0; k + 2 < b->indexCount; ++k) {
      const uint32_t p = idx[k], q = idx[k + 1], r = idx[k + 2];
      if (p == q || q == r || p == r) continue;
      if (out) out[n] = p, out[n + 1] = q, out[n + 2] = p, out[n + 3] = r;
      n += 4;
    }
    if (b->indexCount >= 2) {
      if (out) out[n] = idx[b->indexCount - 2], out[n + 1] = idx[b->indexCount - 1];
      n += 2;
    }
  } else {
    for (int k = 0; k + 2 < b->indexCount; k += 3) {
      const uint32_t p = idx[k], q = idx[k + 1], r = idx[k + 2];
      if (out) out[n] = p, out[n + 1] = q, out[n + 2] = p, out[n + 3] = r, out[n + 4] = r, out[n + 5] = q;
      n += 6;
    }
  }
  return n / 2;
}

static void MakeWireBuffer(PR_BufferBatch* b) {
  IDirect3DDevice9* device = Device();
  const int lines = b->indices ? WireIndices(b, nullptr) : 0;
  if (!device || lines == 0) return;
  const DWORD usage = (b->flags & PR_BATCH_SOFTWARE) || !PR_GetHardwareState()->hardwareTnL
                        ? D3DUSAGE_SOFTWAREPROCESSING : 0;
  HRESULT hr = device->CreateIndexBuffer(UINT(lines * 2 * 4), usage, D3DFMT_INDEX32, D3DPOOL_MANAGED,
                                         &b->wireIndexBuffer, nullptr);
  if (FAILED(hr)) {
    b->wireIndexBuffer = nullptr;
    PR_Error(PR_ERROR_INDEX_BUFFER, PR_GetErrorString(hr), "MakeIndexBuffer");
    return;
  }
  void* data = PR_LockIndexBuffer(b->wireIndexBuffer, lines * 2 * 4);
  if (data) WireIndices(b, static_cast<uint32_t*>(data));
  PR_UnlockIndexBuffer(b->wireIndexBuffer);
  b->wireLineCount = lines;
}

static void DrawWireframe(PR_BufferBatch* b, int usedVertices) {
  IDirect3DDevice9* device = Device();
  if (s_state.batchColorMode) {
    const uint32_t n = s_state.batchColorCounter++;
    D3DMATERIAL9 d = {};
    d.Emissive = {(n & 1) ? 0.0f : 1.0f, (n & 2) ? 0.0f : 1.0f, (n & 4) ? 0.0f : 1.0f, 1.0f};
    device->SetMaterial(&d);
  }
  if (!b->wireIndexBuffer) MakeWireBuffer(b);
  if (!b->wireIndexBuffer) return;
  device->SetIndices(b->wireIndexBuffer);
  device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 0, UINT(usedVertices), 0, UINT(b->wireLineCount));
}

static void DrawTriangles(const PR_BufferBatch* b, int usedVertices) {
  IDirect3DDevice9* device = Device();
  if (!b->indexBuffer) return;
  device->SetIndices(b->indexBuffer);
  int triangles;
  if (b->flags & PR_BATCH_STRIP) {
    triangles = b->indexCount - 2;
    if (triangles <= 0) return;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, UINT(b->minIndex), UINT(b->maxIndex - b->minIndex + 1), 0,
                                 UINT(triangles));
  } else {
    triangles = b->indexCount / 3;
    if (triangles <= 0) return;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(usedVertices), 0, UINT(triangles));
  }
  PR_GetHardwareState()->trianglesDrawn += uint32_t(triangles);
}

// The vertex shader and layout of one batch; false: the fixed pipeline.
static bool BindVertexShader(PR_VertexShader* shader, const PR_BufferBatch* b) {
  IDirect3DDevice9* device = Device();
  if (!shader || !PR_SetVertexProcessing(1, b->flags)) return false;
  PR_UploadVertexShaderConstants(shader);
  device->SetVertexShader(shader->shader);
  // Only data made for the shader's declaration is described by it; the
  // conversion's own layout (colour as D3DCOLOR, sets from 28) is not.
  if ((b->format & 1) && shader->declaration) device->SetVertexDeclaration(shader->declaration);
  else device->SetFVF(b->format & ~1u);
  if (b->palette) PR_SetMatrixPalette(b->palette);
  return true;
}

// The pixel-shader step; true when the material callback asked to draw
// nothing with this material.
static bool BindPixelShader(int row, const R0Material* m, bool vertexShader) {
  IDirect3DDevice9* device = Device();
  auto* pixel = static_cast<PR_PixelShader*>(m->pixelShader);
  if (s_state.pixelShaderSwitch && pixel && pixel->shader) {
    if (s_state.pixelShaderCallback) s_state.pixelShaderCallback(vertexShader ? 0 : 1);
    if (pixel->sourceKind == PR_SHADER_ASSEMBLY || pixel->sourceKind == PR_SHADER_HLSL) {
      PR_UploadPixelShaderConstants(pixel);
      device->SetPixelShader(pixel->shader);
    }
    return false;
  }
  device->SetPixelShader(nullptr);
  return s_state.materialCallback && s_state.materialCallback(row) != 0;
}

// One material pass over a group's batches.
static void DrawGroupPass(const PR_SegmentBuffer* buffer, const PR_BufferGroup& group, int row, R0Material* m) {
  IDirect3DDevice9* device = Device();
  PR_BufferBatch* first = group.batches;
  s_state.currentMaterial = row;
  SetD3DMaterial(row);
  s_state.passCount = 1;
  PR_VertexShader* shader = GroupVertexShader(m, first);
  if (shader && (first->format & 1)) {
    const int sets = int(shader->declarationCode & 15) - 1;
    s_state.selectedLayer = sets > 0 ? sets : 0;
  }
  const bool drawNothing = BindPixelShader(row, m, shader != nullptr);
  const PR_BufferBatch* shared = buffer->groups[0].batches;
  for (PR_BufferBatch* b = first; b; b = b->next) {
    const int used = buffer->sharedVertices && shared ? shared->vertexCount : b->vertexCount;
    if (!BindVertexShader(shader, b)) {
      PR_SetVertexProcessing(0, b->flags);
      device->SetVertexShader(nullptr);
      device->SetFVF(b->format & ~1u);
    }
    if (b->vertexBuffer) PR_SetStreamSource(0, b->vertexBuffer, UINT(b->stride));
    if (b->vertexBuffer2) PR_SetStreamSource(1, b->vertexBuffer2, UINT(b->stride));
    if (drawNothing) break;
    if (m->typeWord == 2) DrawWireframe(b, used);
    else DrawTriangles(b, used);
  }
  if (m->vertexColor && PR_GetHardwareState()->renderStates[D3DRS_COLORVERTEX] == TRUE)
    PR_SetRenderState(D3DRS_COLORVERTEX, FALSE);
}

enum { kMaxMaterialsPerGroup = 16 };

// A group and the materials chained over it. An empty group or a material
// row outside the table skips the group; the next groups still draw.
static void DrawGroup(const PR_SegmentBuffer* buffer, const PR_BufferGroup& group) {
  if (!group.batches) return;
  int row = group.material;
  for (int drawn = 0; drawn < kMaxMaterialsPerGroup; ++drawn) {
    R0Material* m = MaterialRow(row);
    if (!m) return;
    DrawGroupPass(buffer, group, row, m);
    if (m->overlayKey == 0) return;
    if (m->overlayIndex < 0) m->overlayIndex = R0MaterialFindByKey(m->overlayKey);
    if (m->overlayIndex < 0) return;
    row = m->overlayIndex;
  }
}

void PR_DrawSegmentBuffer(PR_SegmentBuffer* buffer) {
  if (!buffer || !buffer->groups || !Device()) return;
  for (int g = 0; g < buffer->groupCount; ++g) DrawGroup(buffer, buffer->groups[g]);
}

static bool NeedsRenormalising(const PR_Matrix& m) {
  for (int r = 0; r < 3; ++r) {
    const float squared = m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2];
    const float off = 1.0f - squared;
    if (off >= 0.000001f || off <= -0.000001f) return true;
  }
  return false;
}

void PR_RenderSegmentTnL(PR_Entity* entity, PR_Segment* segment) {
  if (!entity || !segment || !(segment->flags & PR_SEGMENT_VISIBLE)) return;
  PR_Object* model = entity->model;
  if (!model || !model->segmentBuffers || !model->segments) return;
  const int index = int(segment - model->segments);
  if (index < 0 || index >= model->segmentCount) return;
  PR_UploadSceneLights();
  SetTnLWorldMatrix(&segment->worldMatrix);
  const bool renormalise = NeedsRenormalising(segment->worldMatrix);
  if (renormalise) PR_SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  PR_DrawSegmentBuffer(&model->segmentBuffers[index]);
  if (renormalise) PR_SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
}

void PR_RenderEntityTnL(PR_Entity* entity) {
  if (!entity || (entity->flags & PR_ENTITY_NOT_DRAWN) || !entity->model) return;
  PR_Object* model = entity->model;
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  PR_SetRenderState(D3DRS_COLORVERTEX, FALSE);
  PR_SetRenderState(D3DRS_LIGHTING, TRUE);
  if (model->segmentBuffers) {
    for (int pass = 0; pass < 2; ++pass)
      for (int s = 0; s < model->segmentCount; ++s)
        if ((model->segmentBuffers[s].translucent != 0) == (pass == 1))
          PR_RenderSegmentTnL(entity, &model->segments[s]);
  } else {
    for (int s = 0; s < model->segmentCount; ++s) PR_RenderSegmentTnL(entity, &model->segments[s]);
  }
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

template <typename T>
static void FreeBlock(T*& block) {
  if (block) PR_MemFree(block);
  block = nullptr;
}

// A shared vertex buffer and its source numbers belong to the first
// group's first batch and are released with it only.
static void FreeBatch(PR_BufferBatch* b, const PR_BufferBatch* owner) {
  const bool sharedCopy = owner && b != owner && b->vertexBuffer == owner->vertexBuffer;
  if (!sharedCopy) {
    PR_FreeVertexBuffer(b->vertexBuffer);
    PR_FreeVertexBuffer(b->vertexBuffer2);
    if (!owner || b == owner || b->sourceVertices != owner->sourceVertices) FreeBlock(b->sourceVertices);
  }
  PR_FreeIndexBuffer(b->indexBuffer);
  PR_FreeIndexBuffer(b->wireIndexBuffer);
  FreeBlock(b->indices);
  if (b->palette) FreeBlock(b->palette->segments);
  FreeBlock(b->palette);
  PR_MemFree(b);
}

void PR_FreeD3DSegmentBuffer(PR_Object* model) {
  if (!model || !model->segmentBuffers) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_SegmentBuffer& entry = model->segmentBuffers[s];
    const PR_BufferBatch* owner =
      entry.sharedVertices && entry.groupCount > 0 && entry.groups ? entry.groups[0].batches : nullptr;
    for (int g = 0; g < entry.groupCount && entry.groups; ++g) {
      PR_BufferBatch* b = entry.groups[g].batches;
      // The owner goes last so that the later groups can still compare with it.
      if (g == 0 && owner) b = b->next;
      while (b) {
        PR_BufferBatch* next = b->next;
        FreeBatch(b, owner);
        b = next;
      }
    }
    if (owner) FreeBatch(const_cast<PR_BufferBatch*>(owner), nullptr);
    FreeBlock(entry.groups);
    entry = PR_SegmentBuffer{};
  }
  FreeBlock(model->segmentBuffers);
}
