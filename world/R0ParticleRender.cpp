// Drawing the particles: each slot's quads in one indexed call, with the
// shared particle material (vertex colours, two-sided, clamped texture) and
// the slot's texture; and the frame entry the render pass calls.
#include "R0ParticleInternal.h"

#include "PR_Hardware.h"
#include "R0GrFrame.h"
#include "R0MaterialApply.h"
#include "R0Memory.h"

#include <cstring>

static R0Material* s_material = nullptr;  // made on first draw

enum : uint32_t { R0_PARTICLE_MATERIAL_TYPE = 0x10005, R0_ADDRESS_CLAMP = 3 };
enum : int32_t { R0_NO_TEXTURE = -4 };

static R0Material* Material() {
  if (s_material) return s_material;
  // The global heap: the material outlives the level that drew first.
  s_material = static_cast<R0Material*>(R0MemoryAllocZeroedFromHeap(sizeof(R0Material), R0_HEAP_GLOBAL));
  if (!s_material) return nullptr;
  s_material->typeWord = R0_PARTICLE_MATERIAL_TYPE;
  s_material->stageCount = 1;
  s_material->twoSided = 1;
  s_material->vertexColor = 1;
  s_material->stage[0].addressU = s_material->stage[0].addressV = R0_ADDRESS_CLAMP;
  return s_material;
}

void R0ParticleReleaseMaterial() {
  R0MemoryFreeToHeap(s_material, R0_HEAP_GLOBAL);
  s_material = nullptr;
}

static void DrawSlot(R0Particle& slot, R0Material* material) {
  material->stageTexture[0] = slot.slotTexture ? slot.slotTexture : R0_NO_TEXTURE;
  if (IDirect3DDevice9* device = PR_GetHardwareState()->device) {
    device->SetVertexShader(nullptr);
    device->SetFVF(R0_PARTICLE_FVF);
  }
  R0GrMatrix43 identity;
  R0GrMatrixIdentity(&identity);
  R0GrSetWorldMatrix(&identity);
  R0MaterialApply(material);
  PR_DrawVertexListIndexed(&slot.slotVertices, g_R0Particles.indices);
}

void R0ParticleRenderAll() {
  R0ParticleSystem& s = g_R0Particles;
  for (uint32_t i = 0; i < s.slotCount; ++i) {
    R0Particle& slot = s.slots[i];
    if (!slot.inUse || PR_GetVertexListCount(&slot.slotVertices) == 0) continue;
    if (R0Material* material = Material()) DrawSlot(slot, material);
  }
}

void R0EmitterSetTime(uint32_t ms) { g_R0Particles.frameMs = ms; }

void R0EmitterUpdateAll() {
  R0ParticleUpdateAll(g_R0Particles.frameMs);
  R0ParticleRenderAll();
}
