// Building a segment's buffer entry from a checked buffer chunk: Direct3D
// vertex and index buffers for layouts 1 and 2, processor-side arrays for
// skinned batches. The entry is hung on the model before its batches are
// made, so a failure half-way leaves nothing that the model's free misses.
#include "PR_ReadPROInternal.h"

#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "PR_SkinnedBatch.h"
#include "R0Material.h"

#include <cstring>

// Turns each checked batch into a linked record, copying what it needs out of the file image, so
// the records hold no pointer into it. PR_BuildPROBuffers drives the work: it claims the segment's
// entry, then passes every batch to MakeBatch or MakeSkinnedBatch and adds up the entry's totals.
// Fields that are not set here must come zeroed from PR_AllocArray, since links, flags and
// pointers are tested later. PR_FreeSkinnedBatches releases only the skinned lists and leaves the
// groups themselves in place.
static const R0Material* Material(int32_t row) {
  return g_R0MaterialTable && row >= 0 && row < g_R0MaterialCount ? &g_R0MaterialTable[row] : nullptr;
}

// A group whose material names a vertex shader gets buffers for software
// vertex processing on a device without vertex shaders.
static bool NeedsSoftware(int32_t row) {
  const R0Material* m = Material(row);
  return m && m->vertexShaderName[0] && PR_GetHardwareState()->vertexShaderVersion < int(D3DVS_VERSION(1, 0));
}

// Reads through memcpy because the file image need not be aligned for the index type. With 2-byte
// indices, i = 3 reads bytes 6 and 7.
static uint32_t IndexAt(const PR_ProBatch& b, uint32_t i) {
  if (b.indexWidth == 4) {
    uint32_t v;
    memcpy(&v, b.indices + i * 4, 4);
    return v;
  }
  uint16_t v;
  memcpy(&v, b.indices + i * 2, 2);
  return v;
}

static PR_BonePalette* CopyPalette(const PR_ProBatch& b) {
  if (b.paletteSize == 0) return nullptr;
  PR_BonePalette* palette = PR_AllocArray<PR_BonePalette>(1);
  if (!palette) return nullptr;
  palette->segments = PR_AllocArray<int32_t>(b.paletteSize);
  if (palette->segments) memcpy(palette->segments, b.palette, b.paletteSize * 4);
  // If the segment list could not be allocated the count is 0, so a loop over the palette does
  // nothing.
  palette->count = palette->segments ? int32_t(b.paletteSize) : 0;
  palette->firstRegister = int32_t(b.firstRegister);
  return palette;
}

// A copy of the batch's indices, as wide as its index buffer.
static void* CopyIndices(const PR_ProBatch& b, uint32_t width) {
  void* copy = b.indexTotal ? PR_MemAlloc(b.indexTotal * width) : nullptr;
  for (uint32_t i = 0; copy && i < b.indexTotal; ++i) {
    // Goes entry by entry because the widths can differ: layout 1 stores 16-bit indices even for
    // more than 65535 vertices, and these are widened here to 32 bits.
    const uint32_t index = IndexAt(b, i);
    if (width == 4) memcpy(static_cast<uint8_t*>(copy) + i * 4, &index, 4);
    else static_cast<uint16_t*>(copy)[i] = uint16_t(index);
  }
  return copy;
}

static void FillVertexBuffer(PR_BufferBatch* batch, const PR_ProBatch& b, bool adjustColors) {
  uint8_t* data = static_cast<uint8_t*>(PR_LockVertexBuffer(batch->vertexBuffer));
  if (!data) return;
  memcpy(data, b.vertices, size_t(b.vertexCount) * b.stride);
  // The colour occupies bytes 24 to 27 of a vertex, so a shorter stride has no room for it.
  if (adjustColors && b.stride >= 28)
    for (uint32_t v = 0; v < b.vertexCount; ++v) {
      uint32_t argb;
      memcpy(&argb, data + size_t(v) * b.stride + 24, 4);
      argb = PR_AdjustModelColor(argb);
      memcpy(data + size_t(v) * b.stride + 24, &argb, 4);
    }
  PR_UnlockVertexBuffer(batch->vertexBuffer);
}

static PR_BufferBatch* MakeBatch(const PR_ProBatch& b, bool layout1, bool software) {
  PR_BufferBatch* batch = PR_AllocArray<PR_BufferBatch>(1);
  if (!batch) return nullptr;
  // The same limit as in ReadBatch2: 65535 vertices keep 2-byte indices, 65536 take 4-byte ones.
  const bool wide = b.vertexCount > 65535;
  // Set before MakeIndexBuffer, which is passed a count but no index width.
  PR_GetSettings()->index32 = wide;
  batch->vertexCount = int32_t(b.vertexCount);
  batch->indexCount = int32_t(b.indexTotal);
  batch->format = b.format;
  batch->stride = int32_t(b.stride);
  batch->flags = (software ? uint32_t(PR_BATCH_SOFTWARE) : 0u) | (b.indexCount < 0 ? uint32_t(PR_BATCH_STRIP) : 0u);
  // Layout 1 stores no index range, so the whole buffer is taken: 100 vertices give 0 to 99.
  // Strips are drawn with this range.
  batch->minIndex = layout1 ? 0 : int32_t(b.lowest);
  batch->maxIndex = layout1 ? int32_t(b.vertexCount) - 1 : int32_t(b.highest);
  // Later groups of a shared chunk have no vertices. Their vertexBuffer stays null, and drawing
  // keeps the stream set by the first group.
  if (b.vertices && b.vertexCount) {
    batch->vertexBuffer = MakeVertexBuffer(b.format, int32_t(b.stride), int32_t(b.vertexCount), software);
    if (batch->vertexBuffer) FillVertexBuffer(batch, b, !layout1);
    batch->sourceVertices = PR_AllocArray<uint32_t>(b.vertexCount);
    if (batch->sourceVertices && b.sources) memcpy(batch->sourceVertices, b.sources, b.vertexCount * 4);
  }
  const uint32_t width = wide ? 4 : 2;
  batch->indices = static_cast<uint16_t*>(CopyIndices(b, width));
  if (b.indexTotal) batch->indexBuffer = MakeIndexBuffer(int32_t(b.indexTotal), software);
  if (batch->indexBuffer && batch->indices) {
    void* data = PR_LockIndexBuffer(batch->indexBuffer, int32_t(b.indexTotal * width));
    if (data) memcpy(data, batch->indices, b.indexTotal * width);
    if (data) PR_UnlockIndexBuffer(batch->indexBuffer);
  }
  batch->palette = CopyPalette(b);
  return batch;
}

// Positions and normals of a skinned batch, taken from its vertex data.
static PR_SkinnedBatch* MakeSkinnedBatch(const PR_ProBatch& b, const PR_SkinnedBatch* first) {
  PR_SkinnedBatch* batch = PR_AllocArray<PR_SkinnedBatch>(1);
  if (!batch) return nullptr;
  batch->vertexCount = int32_t(b.vertexCount);
  batch->indexCount = int32_t(b.indexTotal);
  batch->format = b.format;
  batch->stride = int32_t(b.stride);
  batch->flags = b.indexCount < 0 ? uint32_t(PR_BATCH_STRIP) : 0u;
  batch->indexWidth = int32_t(b.indexWidth);
  batch->words[0] = b.words[0], batch->words[1] = b.words[1];
  // A batch without vertices borrows the arrays of the chunk's first batch. ownsArrays stays 0, so
  // they are freed once, with their owner.
  if (b.vertexCount == 0) {
    if (first) batch->positions = first->positions, batch->normals = first->normals;
  } else {
    batch->ownsArrays = 1;
    batch->positions = PR_AllocArray<float>(b.vertexCount * 3);
    batch->normals = PR_AllocArray<float>(b.vertexCount * 3);
    for (uint32_t v = 0; batch->positions && batch->normals && v < b.vertexCount; ++v) {
      // Position is bytes 0 to 11 and normal 12 to 23; the reader has already refused strides
      // below 24.
      memcpy(batch->positions + v * 3, b.vertices + size_t(v) * b.stride, 12);
      memcpy(batch->normals + v * 3, b.vertices + size_t(v) * b.stride + 12, 12);
    }
  }
  batch->indices = CopyIndices(b, b.indexWidth);
  batch->palette = CopyPalette(b);
  return batch;
}

// Must run before PR_FreeD3DSegmentBuffer, which frees the groups holding these list heads without
// walking them.
void PR_FreeSkinnedBatches(PR_Object* model) {
  if (!model || !model->segmentBuffers) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_SegmentBuffer& entry = model->segmentBuffers[s];
    for (int g = 0; entry.groups && g < entry.groupCount; ++g) {
      PR_SkinnedBatch* batch = entry.groups[g].skinnedBatches;
      // Clearing the head lets a second call find an empty list.
      entry.groups[g].skinnedBatches = nullptr;
      while (batch) {
        PR_SkinnedBatch* next = batch->next;
        if (batch->ownsArrays) {
          PR_MemFree(batch->positions), PR_MemFree(batch->normals);
          PR_MemFree(batch->colors), PR_MemFree(batch->texCoords);
        }
        PR_MemFree(batch->indices);
        if (batch->palette) PR_MemFree(batch->palette->segments);
        PR_MemFree(batch->palette);
        PR_MemFree(batch);
        batch = next;
      }
    }
  }
}

// Texture coordinate sets from bits 8 to 11 of the FVF: 0x212 gives 2. A count above 8 is treated
// as none.
static int SetCount(uint32_t format) {
  const int sets = int((format >> 8) & 0xF);
  return sets >= 1 && sets <= 8 ? sets : 0;
}

bool PR_BuildPROBuffers(PR_ProLoad& load, uint16_t id, bool shared, const PR_ProGroup* groups, uint32_t count) {
  PR_Object* model = load.model;
  if (!model->segmentBuffers) {
    model->segmentBuffers = PR_AllocArray<PR_SegmentBuffer>(uint32_t(model->segmentCount));
    if (!model->segmentBuffers) return false;
  }
  PR_Segment& segment = model->segments[load.segment];
  PR_SegmentBuffer& entry = model->segmentBuffers[load.segment];
  if (entry.groups) return false;  // one buffer chunk per segment
  entry.groups = PR_AllocArray<PR_BufferGroup>(count);
  if (count && !entry.groups) return false;
  entry.groupCount = int32_t(count);
  entry.sharedVertices = shared ? 1 : 0;
  const bool layout1 = id == PR_CHUNK_BUFFERS1, skinned = id == PR_CHUNK_SKINNED;
  const PR_SkinnedBatch* firstSkinned = nullptr;
  for (uint32_t g = 0; g < count; ++g) {
    PR_BufferGroup& group = entry.groups[g];
    group.material = groups[g].material;
    const R0Material* material = Material(group.material);
    // One translucent group moves the whole segment to the second pass of PR_RenderEntityTnL.
    if (material && material->translucent) entry.translucent = 1;
    const bool software = NeedsSoftware(group.material);
    // Appending at the tail keeps file order, so the batch owning a shared vertex buffer stays at
    // the head of the first group, where drawing and freeing look for it.
    PR_BufferBatch** tail = &group.batches;
    PR_SkinnedBatch** skinnedTail = &group.skinnedBatches;
    for (const PR_ProBatch& b : groups[g].batches) {
      if (skinned) {
        PR_SkinnedBatch* batch = MakeSkinnedBatch(b, firstSkinned);
        if (!batch) return false;
        // Kept across groups, matching the reader, which checked the indices of vertexless batches
        // against this batch's vertex count.
        if (!firstSkinned) firstSkinned = batch;
        *skinnedTail = batch, skinnedTail = &batch->next;
      } else {
        PR_BufferBatch* batch = MakeBatch(b, layout1, software);
        if (!batch) return false;
        *tail = batch, tail = &batch->next;
      }
      entry.vertexTotal += int32_t(b.vertexCount);
      // A strip of 5 indices counts 3 triangles, a list of 9 also 3. The test for 2 keeps the
      // unsigned subtraction from wrapping on shorter strips.
      entry.triangleTotal += int32_t(b.indexCount < 0 ? (b.indexTotal >= 2 ? b.indexTotal - 2 : 0) : b.indexTotal / 3);
      // layerCount holds the highest layer number, so 3 sets give 2, and a batch with fewer sets
      // never lowers it.
      if (SetCount(b.format) - 1 > segment.layerCount) segment.layerCount = SetCount(b.format) - 1;
    }
  }
  return true;
}
