// Walking, gathering and refreshing the vertices of hardware buffers. Views
// point straight into the locked buffers, so a walk reads and writes in
// place without copying.
#include "R0D3DVertex.h"

#include "PR_Object.h"

#include <d3d9.h>

// Later groups of a shared-vertex segment draw from the first batch's
// buffer; only batches with a buffer of their own hold vertices.
static bool OwnsVertices(const PR_BufferBatch* batch) { return batch->vertexBuffer != nullptr; }

// The fields are found by stepping through the flexible vertex format's fixed field order, so the
// order of these tests must not change. Position, normal, diffuse and one texture set give offsets
// 0, 12, 24 and 28. Point size and specular have no pointer in the view but still move the offset
// on. A position type other than plain XYZ returns a view with every pointer null.
static R0D3DVertexView ViewOf(uint8_t* vertex, uint32_t format) {
  R0D3DVertexView view = {};
  uint32_t at = 0;
  if ((format & D3DFVF_POSITION_MASK) == D3DFVF_XYZ) view.position = reinterpret_cast<float*>(vertex), at = 12;
  else return view;
  if (format & D3DFVF_NORMAL) view.normal = reinterpret_cast<float*>(vertex + at), at += 12;
  if (format & D3DFVF_PSIZE) at += 4;
  if (format & D3DFVF_DIFFUSE) view.color = reinterpret_cast<uint32_t*>(vertex + at), at += 4;
  if (format & D3DFVF_SPECULAR) at += 4;
  if ((format & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) view.uv = reinterpret_cast<float*>(vertex + at);
  return view;
}

// A field's pointer in vertex i: the first vertex's moved on by i strides;
// a field the format lacks stays null.
template <typename T> static T* Advanced(T* first, uint32_t bytes) {
  return first ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(first) + bytes) : nullptr;
}

// Every vertex's fields lie where the first one's do, a stride further each.
void R0D3DVisitRun(const R0D3DVertexRun* run, void* visit) {
  const R0D3DVertexVisit* v = static_cast<const R0D3DVertexVisit*>(visit);
  const R0D3DVertexView& first = run->first;
  for (int i = 0; i < run->count; ++i) {
    const uint32_t at = uint32_t(i) * run->stride;
    R0D3DVertexView view = {Advanced(first.position, at), Advanced(first.normal, at), Advanced(first.color, at),
                            Advanced(first.uv, at)};
    // The view is a local rebuilt for each vertex, so a callback may keep the field pointers only
    // while the buffer is locked, and the view pointer only during the call.
    v->callback(&view, run->index + i, v->data, run->fromHardware);
  }
}

// The format is read once a batch, the run handed out while it is locked.
static int WalkBatch(PR_BufferBatch* batch, R0D3DRunCallback operation, void* data, int index) {
  // A buffer that cannot be locked counts as 0 vertices, so the indices of the batches after it
  // move down. Counting without an operation never locks and adds the batch's vertexCount
  // regardless.
  auto* bytes = static_cast<uint8_t*>(PR_LockVertexBuffer(batch->vertexBuffer));
  if (!bytes) return 0;
  const R0D3DVertexRun run = {ViewOf(bytes, batch->format & ~1u), uint32_t(batch->stride), batch->vertexCount, index,
                              1};
  operation(&run, data);
  PR_UnlockVertexBuffer(batch->vertexBuffer);
  return batch->vertexCount;
}

// Only vertices actually visited advance the index; groups of another material leave no gap. With
// firstIndex 10 and two matching batches of 4 and 6 vertices, the runs start at 10 and 14 and the
// result is 10.
int R0D3DForEachRun(PR_SegmentBuffer* buffer, int materialRow, R0D3DRunCallback operation, void* data,
                    int firstIndex) {
  if (!buffer) return 0;
  int visited = 0;
  for (int g = 0; g < buffer->groupCount; ++g) {
    const PR_BufferGroup& group = buffer->groups[g];
    if (materialRow >= 0 && group.material != materialRow) continue;
    for (PR_BufferBatch* b = group.batches; b; b = b->next) {
      if (!OwnsVertices(b)) continue;
      visited += operation ? WalkBatch(b, operation, data, firstIndex + visited) : b->vertexCount;
    }
  }
  return visited;
}

// The index width follows from the vertex count: above 65535 vertices the same pointer is read as
// 32-bit indices, otherwise as 16-bit ones.
static uint32_t IndexAt(const PR_BufferBatch* batch, int i) {
  if (batch->vertexCount > 65535) return reinterpret_cast<const uint32_t*>(batch->indices)[i];
  return batch->indices[i];
}

// With a null output only the count advances, so counting and filling take the same path and agree
// on the number of triangles.
static int Emit(R0GrTriangle* output, int n, uint32_t a, uint32_t b, uint32_t c, int32_t base, int32_t material) {
  if (output) output[n] = {{int32_t(a) + base, int32_t(b) + base, int32_t(c) + base}, uint16_t(material)};
  return n + 1;
}

static int GatherBatch(const PR_BufferBatch* batch, R0GrTriangle* output, int n, int32_t base, int32_t material) {
  if (!batch->indices) return n;
  // A negative index count marks a strip just as the flag does, and its magnitude is the number of
  // indices.
  const int count = batch->indexCount < 0 ? -batch->indexCount : batch->indexCount;
  if (!(batch->flags & PR_BATCH_STRIP) && batch->indexCount >= 0) {
    // Leftover indices that do not fill a triple are ignored: 7 indices give 2 triangles.
    for (int i = 0; i + 2 < count; i += 3)
      n = Emit(output, n, IndexAt(batch, i), IndexAt(batch, i + 1), IndexAt(batch, i + 2), base, material);
    return n;
  }
  for (int i = 0; i + 2 < count; ++i) {
    const uint32_t a = IndexAt(batch, i), b = IndexAt(batch, i + 1), c = IndexAt(batch, i + 2);
    if (i > 0 && (a == b || b == c || a == c)) continue;
    // The winding follows the position in the strip and not the number of triangles written, so
    // skipped triples still count towards the alternation. Indices 0 1 2 3 give (0, 1, 2) and then
    // (2, 1, 3).
    n = (i & 1) ? Emit(output, n, b, a, c, base, material) : Emit(output, n, a, b, c, base, material);
  }
  return n;
}

int R0D3DGatherTriangles(const PR_SegmentBuffer* buffer, R0GrTriangle* output, int32_t* base) {
  if (!buffer) return 0;
  int n = 0;
  int32_t offset = 0, sharedStart = 0;
  for (int g = 0; g < buffer->groupCount; ++g) {
    const PR_BufferGroup& group = buffer->groups[g];
    for (const PR_BufferBatch* b = group.batches; b; b = b->next) {
      const bool own = OwnsVertices(b);
      // Batches with their own buffer are offset by the vertices gathered before them; the others
      // index the first batch's vertices. With *base 100 and a first batch of 30 vertices, index 5
      // becomes 135 in a second batch that has its own buffer, and 105 in one that shares. *base
      // must stay unchanged until the loops end.
      n = GatherBatch(b, output ? output + n : nullptr, 0, *base + (own ? offset : sharedStart), group.material) + n;
      if (g == 0 && b == group.batches) sharedStart = offset;
      if (own) offset += b->vertexCount;
    }
  }
  *base += offset;
  return n;
}

// Each buffer vertex names the segment vertex it came from, so one segment vertex can feed several
// buffer vertices. Colours and texture coordinates are left as they are.
static void UploadBatch(PR_BufferBatch* batch, const PR_Segment& segment) {
  if (!batch->sourceVertices) return;
  auto* bytes = static_cast<uint8_t*>(PR_LockVertexBuffer(batch->vertexBuffer));
  if (!bytes) return;
  const uint32_t format = batch->format & ~1u;
  for (int i = 0; i < batch->vertexCount; ++i) {
    const uint32_t source = batch->sourceVertices[i];
    // An index outside the segment's vertices is skipped, and that buffer vertex keeps its old
    // contents.
    if (source >= uint32_t(segment.vertexCount)) continue;
    const PR_Vertex& v = segment.vertices[source];
    R0D3DVertexView view = ViewOf(bytes + i * batch->stride, format);
    if (view.position) view.position[0] = v.x, view.position[1] = v.y, view.position[2] = v.z;
    // Normals are stored scaled by 1024, so a component of -512 is uploaded as -0.5.
    if (view.normal)
      for (int k = 0; k < 3; ++k) view.normal[k] = v.normal[k] * (1.0f / 1024.0f);
  }
  PR_UnlockVertexBuffer(batch->vertexBuffer);
}

void R0D3DUploadVerticesAll(PR_Object* model) {
  if (!model || !model->segmentBuffers) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    const PR_SegmentBuffer& buffer = model->segmentBuffers[s];
    // Buffers and segments are matched by the same index; a segment without vertex records has
    // nothing to upload from.
    if (!model->segments[s].vertices) continue;
    for (int g = 0; g < buffer.groupCount; ++g)
      for (PR_BufferBatch* b = buffer.groups[g].batches; b; b = b->next)
        if (OwnsVertices(b)) UploadBatch(b, model->segments[s]);
  }
}

int R0D3DForEachVertex(PR_Object* model, int segment, R0D3DVertexCallback operation, void* data) {
  if (!model || !model->segmentBuffers) return 0;
  R0D3DVertexVisit visit = {operation, data};
  // Count modes are small numbers cast to a function pointer and must never be called, so they
  // become a null walk, which only counts.
  const R0D3DRunCallback walk = R0D3DIsCountMode(operation) ? nullptr : R0D3DVisitRun;
  int index = 0;
  for (int s = 0; s < model->segmentCount; ++s)
    if (segment < 0 || s == segment) index += R0D3DForEachRun(&model->segmentBuffers[s], -1, walk, &visit, index);
  return index;
}
