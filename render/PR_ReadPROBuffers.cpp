// The ready-made buffer chunks of a PRO segment (layouts 1 and 2 and the
// skinned layout). A chunk is checked whole - every size against the
// chunk, every index against its batch and every source vertex against
// the segment - before anything is built from it. Palette bones are not
// checked: a skinned mesh names the segments of its skeleton, another
// model, and a bone the skeleton lacks draws with the identity.
#include "PR_ReadPROInternal.h"

#include <vector>

static bool ReadIndices(PR_Span& body, PR_ProBatch& batch, uint32_t width, uint32_t vertexLimit) {
  if (!body.Holds(batch.indexTotal, width)) return false;
  batch.indices = body.Here();
  batch.indexWidth = width;
  for (uint32_t i = 0; i < batch.indexTotal; ++i) {
    const uint32_t index = width == 4 ? body.U32() : body.U16();
    if (index >= vertexLimit) return false;
  }
  return !body.failed;
}

static bool ReadPalette(PR_Span& body, PR_ProBatch& batch) {
  batch.paletteSize = body.U32();
  if (batch.paletteSize == 0) return !body.failed;
  batch.firstRegister = body.U32();
  if (!body.Holds(batch.paletteSize, 4)) return false;
  batch.palette = body.Here();
  return body.Skip(uint64_t(batch.paletteSize) * 4);
}

// One batch of layout 2 or the skinned layout. limit is the vertex count of
// the chunk's first batch, which the indices address in shared groups and
// in skinned batches without vertices of their own.
static bool ReadBatch2(PR_Span& body, PR_ProBatch& batch, const PR_Segment& segment, bool ownVertices,
                       uint32_t limit, bool skinned) {
  if (ownVertices) {
    if (!body.Holds(batch.vertexCount, 4)) return false;
    batch.sources = body.Here();
    for (uint32_t i = 0; i < batch.vertexCount; ++i) {
      const uint32_t source = body.U32();
      // Deformation maps buffer vertices back to these segment vertices.
      if (!skinned && segment.vertexCount > 0 && source >= uint32_t(segment.vertexCount)) return false;
    }
    if (!body.Holds(batch.vertexCount, batch.stride)) return false;
    batch.vertices = body.Here();
    body.Skip(uint64_t(batch.vertexCount) * batch.stride);
    if (batch.vertexCount || !skinned) limit = batch.vertexCount;
  }
  if (!ReadIndices(body, batch, batch.vertexCount > 65535 ? 4 : 2, limit)) return false;
  if (!ReadPalette(body, batch)) return false;
  if (skinned) {
    batch.words[0] = body.U32(), batch.words[1] = body.U32();
  } else {
    batch.lowest = body.U32(), batch.highest = body.U32();
    if (limit > 0 && (batch.lowest > batch.highest || batch.highest >= limit)) return false;
  }
  return !body.failed;
}

static bool ReadBatch1(PR_Span& body, PR_ProBatch& batch) {
  if (!body.Holds(batch.vertexCount, batch.stride)) return false;
  batch.vertices = body.Here();
  body.Skip(uint64_t(batch.vertexCount) * batch.stride);
  return ReadIndices(body, batch, 2, batch.vertexCount);
}

bool PR_ReadPROBuffers(PR_ProLoad& load, uint16_t id, PR_Span body) {
  const PR_Object* model = load.model;
  const PR_Segment& segment = model->segments[load.segment];
  const bool layout1 = id == PR_CHUNK_BUFFERS1, skinned = id == PR_CHUNK_SKINNED;
  body.U32();  // not used
  const uint32_t shared = layout1 ? 0 : body.U32();
  const uint32_t groupCount = body.U32();
  if (body.failed || !body.Holds(groupCount, 8)) return false;
  std::vector<PR_ProGroup> groups(groupCount);
  uint32_t firstVertexCount = 0;  // of the first group's first batch; of the chunk's first in skinned chunks
  bool     firstSeen = false;
  for (uint32_t g = 0; g < groupCount; ++g) {
    PR_ProGroup& group = groups[g];
    const uint32_t material = body.U32();
    const uint32_t batchCount = body.U32();
    if (body.failed || material >= PR_PRO_MAX_MATERIALS || !body.Holds(batchCount, 16)) return false;
    group.material = load.translation[material];
    group.batches.resize(batchCount);
    for (uint32_t b = 0; b < batchCount; ++b) {
      PR_ProBatch& batch = group.batches[b];
      batch.vertexCount = body.U32();
      batch.indexCount = body.S32();
      batch.format = body.U32();
      batch.stride = body.U32();
      batch.indexTotal = uint32_t(batch.indexCount < 0 ? -int64_t(batch.indexCount) : batch.indexCount);
      if (body.failed || (batch.vertexCount && batch.stride == 0)) return false;
      if (skinned && batch.vertexCount && batch.stride < 24) return false;  // a position and a normal each
      // Skinned batches carry their vertex records whatever the flag says.
      const bool own = skinned || !shared || g == 0;
      if (!firstSeen && (g == 0 || skinned)) firstVertexCount = batch.vertexCount, firstSeen = true;
      if (!own && firstVertexCount == 0 && batch.indexTotal) return false;  // nothing to share
      const bool ok = layout1 ? ReadBatch1(body, batch)
                              : ReadBatch2(body, batch, segment, own, firstVertexCount, skinned);
      if (!ok) return false;
    }
  }
  if (skinned) load.skinned = true;
  return PR_BuildPROBuffers(load, id, shared != 0, groups.data(), groupCount);
}
