// Conversion of a segment's faces into hardware buffers: faces sorted by
// material, corners merged into Direct3D vertices, and one or more batches
// per material group; skinned meshes are cut so that a batch needs at most
// 28 bones and their vertices carry blend weights and packed bone slots.
#include "PR_ConvertTnL.h"

#include "PR_Hardware.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "PR_Shader.h"
#include "R0CHR_WeightData.h"
#include "R0Material.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

// The work lists, group ranges and bone palette below are file-wide state shared by nearly every
// function here, so only one conversion can run at a time. StartGroups sorts a segment's faces and
// fills the ranges; the two convert functions then walk each range, gather corners and indices,
// and call Cut, which turns the lists into a batch through ConvertBufferToDX and clears them. The
// palette is copied into a batch as it is cut, so it may be emptied only afterwards. Tangent
// frames are computed in place on a finished buffer.
enum {
  kMaxBones = 28,
  kCutAt = 65532,  // 65535 - 3: a face's corners always fit
  kFirstPaletteRegister = 12,
};

// The work buffers live as long as the library, across memory contexts, so
// they come from the runtime's own heap; they only ever grow.
static PR_WorkVertex* s_vertices = nullptr;
static int            s_vertexCapacity = 0;
static int            s_vertexCount = 0;
static uint32_t*      s_indices = nullptr;
static int            s_indexCapacity = 0;
static int            s_indexCount = 0;
// Range g covers faces s_groupStart[g] up to but not including s_groupEnd[g]. Both arrays share
// s_groupCapacity.
static int*           s_groupStart = nullptr;
static int*           s_groupEnd = nullptr;
static int            s_groupCapacity = 0;

// The bone palette of the batch being built.
static int     s_paletteBones[256];
static int     s_paletteCount = 0;
// The inverse of s_paletteBones: the slot of each bone number, or -1 while the bone is not in the
// palette.
static int16_t s_paletteSlot[256];

// Makes room for needed elements by doubling from the larger of capacity and least. When realloc
// fails, block and capacity stay as they were, so the old contents remain usable. With capacity
// 256 and 600 needed the new size is 1024.
template <typename T>
static bool Grow(T*& block, int& capacity, int needed, int least) {
  if (needed <= capacity) return true;
  int size = capacity > least ? capacity : least;
  while (size < needed) size *= 2;
  T* grown = static_cast<T*>(realloc(block, size_t(size) * sizeof(T)));
  if (!grown) return false;
  block = grown;
  capacity = size;
  return true;
}

static bool GrowGroups(int needed) {
  // The first Grow updates a local copy, so the second still sees the old shared capacity and
  // enlarges its array too. Passing s_groupCapacity twice would make the second call return at
  // once with s_groupEnd too short.
  int capacity = s_groupCapacity;
  if (!Grow(s_groupStart, capacity, needed, 256)) return false;
  return Grow(s_groupEnd, s_groupCapacity, needed, 256);
}

void PR_FreeTnLWorkBuffers() {
  free(s_vertices), free(s_indices), free(s_groupStart), free(s_groupEnd);
  s_vertices = nullptr, s_indices = nullptr, s_groupStart = nullptr, s_groupEnd = nullptr;
  // The capacities must drop to 0 with the pointers; otherwise Grow would report room in blocks
  // that are gone. A later conversion simply allocates again.
  s_vertexCapacity = s_indexCapacity = s_groupCapacity = 0;
  s_vertexCount = s_indexCount = 0;
}

static const R0Material* Material(int row) {
  return g_R0MaterialTable && row >= 0 && row < g_R0MaterialCount ? &g_R0MaterialTable[row] : nullptr;
}

// Held to 0 through 7 because the face's own coordinates take set 0, which brings a vertex to at
// most 8 sets, the limit of an FVF code.
static int LayerCount(const PR_Segment* segment) {
  return segment->layerCount < 0 ? 0 : segment->layerCount > 7 ? 7 : segment->layerCount;
}

static void SwapFaces(PR_Segment* segment, int a, int b) {
  PR_Face t = segment->faces[a];
  segment->faces[a] = segment->faces[b];
  segment->faces[b] = t;
  // Each layer keeps six floats per face in face order, three u then three v, so the rows must
  // move with the faces or the layer coordinates would end up on other faces.
  for (int s = 0; s < LayerCount(segment); ++s) {
    float* rows = segment->layers[s];
    if (!rows) continue;
    float row[6];
    memcpy(row, rows + 6 * a, sizeof row);
    memcpy(rows + 6 * a, rows + 6 * b, sizeof row);
    memcpy(rows + 6 * b, row, sizeof row);
  }
}

// Reorders the segment's own faces by ascending material with a shell sort: each gap is swept
// until a sweep exchanges nothing, and the last gap of 1 leaves the whole list in order. The test
// is strictly less, so equal materials never swap and the sweeps end. Materials 3, 1, 2 become 1,
// 3, 2 and then 1, 2, 3 in the first sweep; the second finds nothing to do.
void PR_SortMaterials(PR_Segment* segment) {
  if (!segment || !segment->faces) return;
  const int count = segment->faceCount;
  for (int gap = count / 2; gap > 0; gap /= 2) {
    bool exchanged;
    do {
      exchanged = false;
      for (int i = 0; i + gap < count; ++i) {
        if (segment->faces[i + gap].material < segment->faces[i].material) {
          SwapFaces(segment, i, i + gap);
          exchanged = true;
        }
      }
    } while (exchanged);
  }
}

// Counts runs of equal neighbours, which is the number of materials only once the faces are
// sorted: 1, 2, 1 gives 3.
int ReturnNumberOfMaterials(const PR_Segment* segment) {
  if (!segment || !segment->faces || segment->faceCount <= 0) return 0;
  int runs = 1;
  for (int f = 1; f < segment->faceCount; ++f)
    if (segment->faces[f].material != segment->faces[f - 1].material) ++runs;
  return runs;
}

// The influences of a segment's vertex in the skin record, or null.
static const R0CHR_VertexWeights* Influences(const R0CHR_WeightData* skin, int segment, int vertex) {
  if (!skin || !skin->segments || segment < 0 || segment >= skin->segmentCount) return nullptr;
  const R0CHR_SegmentWeights& s = skin->segments[segment];
  if (!s.vertices || vertex < 0 || vertex >= s.vertexCount) return nullptr;
  const R0CHR_VertexWeights* v = &s.vertices[vertex];
  return v->influences && v->influenceCount > 0 ? v : nullptr;
}

// Four is what the packed bone index can hold, one byte each; further influences are dropped. Null
// counts as none, so callers need no check of their own.
static int UsedInfluences(const R0CHR_VertexWeights* w) {
  return !w ? 0 : w->influenceCount > 4 ? 4 : w->influenceCount;
}

// Bones of 256 and above have no palette slot and are ignored.
static bool Usable(uint32_t bone) { return bone < 256; }

// Counts without adding, so a bone shared by two corners of a face is counted for both and the sum
// over a face is an upper bound. That sum is at most 12, so a face always fits an empty palette.
int CountNewMatrices(const R0CHR_VertexWeights* influences) {
  int count = 0;
  for (int i = 0; i < UsedInfluences(influences); ++i) {
    const uint32_t bone = influences->influences[i].bone;
    if (Usable(bone) && s_paletteSlot[bone] < 0) ++count;
  }
  return count;
}

// Gives each new bone the next free slot in order of first use. Bones 9, 4, 9 on an empty palette
// put 9 in slot 0 and 4 in slot 1, and the repeat is skipped. Since a bone enters at most once and
// is below 256, s_paletteBones cannot overflow.
void AddNewMatrices(const R0CHR_VertexWeights* influences) {
  for (int i = 0; i < UsedInfluences(influences); ++i) {
    const uint32_t bone = influences->influences[i].bone;
    if (!Usable(bone) || s_paletteSlot[bone] >= 0) continue;
    s_paletteSlot[bone] = int16_t(s_paletteCount);
    s_paletteBones[s_paletteCount++] = int(bone);
  }
}

static void EmptyPalette() {
  s_paletteCount = 0;
  // Bytes of 0xFF make every 16-bit entry -1, the mark for no slot.
  memset(s_paletteSlot, 0xFF, sizeof s_paletteSlot);
}

// Each used influence becomes its slot plus 4, and an unused one becomes 0, so slot 0 stays
// distinct from none. Influences 0, 1, 2 and 3 go to the red, green, blue and alpha bytes of a
// D3DCOLOR, which a shader reads as x, y, z and w. Two influences in slots 0 and 5 give bytes 4
// and 9, packed as 0x00040900.
uint32_t MakePackedBoneIndex(const PR_WorkVertex* v) {
  const int k = v->influenceCount;
  auto byte = [&](int slot) { return slot < k ? uint32_t(v->bones[slot] + 4) & 0xFF : 0u; };
  return byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
}

// The work vertex of a face's corner.
static PR_WorkVertex Corner(const PR_Segment* segment, int f, int k, const R0CHR_WeightData* skin) {
  const PR_Face& face = segment->faces[f];
  PR_WorkVertex w = {};
  const PR_Vertex* vertex = face.vertices[k];
  // The vertex number comes from the pointer when there is one, otherwise from the face's index.
  // The skin lookup below and the batch's sourceVertices both rely on it.
  w.source = vertex && segment->vertices ? uint32_t(vertex - segment->vertices) : uint32_t(face.indices[k]);
  if (vertex) {
    w.position[0] = vertex->x, w.position[1] = vertex->y, w.position[2] = vertex->z;
    // Normals are stored as fixed point with 1024 for 1.0, so 512 becomes 0.5.
    for (int i = 0; i < 3; ++i) w.normal[i] = float(vertex->normal[i]) / 1024.0f;
  }
  w.color = 0xFF000000u | uint32_t(face.colors[k][0]) << 16 | uint32_t(face.colors[k][1]) << 8 | face.colors[k][2];
  w.u[0] = face.u[k], w.v[0] = face.v[k];
  for (int s = 0; s < LayerCount(segment); ++s) {
    const float* row = segment->layers[s] ? segment->layers[s] + 6 * f : nullptr;
    w.u[s + 1] = row ? row[k] : 0.0f;
    w.v[s + 1] = row ? row[3 + k] : 0.0f;
  }
  const R0CHR_VertexWeights* influences = Influences(skin, segment->index, int(w.source));
  for (int i = 0; i < UsedInfluences(influences); ++i) {
    const uint32_t bone = influences->influences[i].bone;
    w.weights[w.influenceCount] = influences->influences[i].weight;
    // Reads the slot as the palette stands now, so the face's bones must have gone through
    // AddNewMatrices before its corners are made.
    w.bones[w.influenceCount++] = Usable(bone) ? s_paletteSlot[bone] : 0;
  }
  return w;
}

// Compares position and texture coordinates exactly. Normal, colour and weights take no part, so a
// merged vertex keeps those of the first corner that made it.
static bool SameCorner(const PR_WorkVertex& a, const PR_WorkVertex& b, int sets) {
  if (a.position[0] != b.position[0] || a.position[1] != b.position[1] || a.position[2] != b.position[2]) return false;
  for (int s = 0; s < sets; ++s)
    if (a.u[s] != b.u[s] || a.v[s] != b.v[s]) return false;
  return true;
}

// The work vertex that holds the corner, appended unless an equal one is there.
static int AddCorner(const PR_WorkVertex& corner, int sets) {
  // A linear search over the current batch only, as Cut empties the list; bone slots of an earlier
  // palette are therefore never matched. The caller must already have made room for one more
  // vertex.
  for (int i = 0; i < s_vertexCount; ++i)
    if (SameCorner(s_vertices[i], corner, sets)) return i;
  s_vertices[s_vertexCount] = corner;
  return s_vertexCount++;
}

// Format and stride of a group's batches: the material's shader FVF text
// when it has one, else position, normal, colour and the segment's sets.
static uint32_t ChooseFormat(const R0Material* m, int sets, int* stride) {
  const auto* shader = m ? static_cast<const PR_VertexShader*>(m->vertexShader) : nullptr;
  if (shader && shader->fvfText && shader->fvfText[0]) return PR_ParseFVF(shader->fvfText, stride);
  *stride = 28 + 8 * sets;
  // Position, normal and diffuse colour are 12 + 12 + 4 = 28 bytes and FVF bits 0x52; the number
  // of sets sits from bit 8 up. Two sets give a stride of 44 and format 0x252.
  return 0x52u | uint32_t(sets) << 8;
}

// Writes one work vertex at the format's layout. Fields that the stride
// has no room for are left out, so a format text that understates its
// size cannot write past the vertex.
static void WriteVertex(uint8_t* out, int stride, uint32_t format, const PR_WorkVertex& w, int sets) {
  int at = 0;
  // The offset advances even when a field is skipped or has no data, so later fields keep their
  // place. A null pointer reserves space that stays 0 from the memset.
  auto put = [&](const void* data, int bytes) {
    if (data && at + bytes <= stride) memcpy(out + at, data, size_t(bytes));
    at += bytes;
  };
  memset(out, 0, size_t(stride));
  put(w.position, 12);
  const uint32_t position = format & 0xE;
  // The FVF position codes from 0x6 upwards carry one more blend value per step of 2, and the last
  // value holds the packed bone index. Code 0xC gives 4 values: three weights and the index. The
  // transformed position code 0x4 carries none.
  const int blendValues = position >= 0x6 ? int(position - 0x4) / 2 : 0;
  for (int i = 0; i + 1 < blendValues; ++i) put(&w.weights[i], 4);  // missing weights are 0
  if (blendValues > 0) {
    const uint32_t packed = MakePackedBoneIndex(&w);
    put(&packed, 4);
  }
  if (format & 0x10) put(w.normal, 12);
  if (format & 0x20) put(nullptr, 4);
  if (format & 0x40) put(&w.color, 4);
  if (format & 0x80) put(nullptr, 4);
  const int formatSets = int((format >> 8) & 0xF);
  // Sets that the format names beyond those of the segment are left as zeros.
  for (int s = 0; s < formatSets && s < sets; ++s) {
    const float uv[2] = {w.u[s], w.v[s]};
    put(uv, 8);
  }
}

static bool FillVertexBuffer(IDirect3DVertexBuffer9* vb, const PR_WorkVertex* vertices, int count, int stride,
                             uint32_t format, int sets) {
  auto* data = static_cast<uint8_t*>(PR_LockVertexBuffer(vb));
  if (!data) return false;
  for (int i = 0; i < count; ++i) WriteVertex(data + i * stride, stride, format, vertices[i], sets);
  PR_UnlockVertexBuffer(vb);
  return true;
}

static bool FillIndexBuffer(IDirect3DIndexBuffer9* ib, const uint32_t* indices, int count) {
  // The setting decides the element size written here, so it must agree with the format the buffer
  // was made with. PR_ComputeTangentFrames asks the buffer itself instead.
  const bool wide = PR_GetSettings()->index32 != 0;
  void* data = PR_LockIndexBuffer(ib, count * (wide ? 4 : 2));
  if (!data) return false;
  for (int i = 0; i < count; ++i) {
    if (wide) static_cast<uint32_t*>(data)[i] = indices[i];
    else static_cast<uint16_t*>(data)[i] = uint16_t(indices[i]);
  }
  PR_UnlockIndexBuffer(ib);
  return true;
}

// The low word of a Direct3D shader version is major and minor, so the mask strips the 0xFFFE mark
// above it. 0xFFFE0200 passes with 0x200, while 0xFFFE0000 means no vertex shaders.
static bool ShadersInHardware() { return (uint32_t(PR_GetHardwareState()->vertexShaderVersion) & 0xFFFF) >= 0x100; }

// Appends at the tail, so a group's batches stay in the order they were cut. The group owns the
// batch from here on.
static void AppendBatch(PR_BufferGroup* group, PR_BufferBatch* batch) {
  PR_BufferBatch** tail = &group->batches;
  while (*tail) tail = &(*tail)->next;
  *tail = batch;
}

// Snapshots the palette of the batch being cut; null means the batch has no bones. If the bone
// list cannot be allocated the count is 0, so the count never promises entries that are absent.
static PR_BonePalette* CopyPalette() {
  if (s_paletteCount == 0) return nullptr;
  auto* palette = static_cast<PR_BonePalette*>(PR_MemAllocZeroed(sizeof(PR_BonePalette)));
  if (!palette) return nullptr;
  palette->segments = static_cast<int32_t*>(PR_MemAlloc(uint32_t(s_paletteCount) * 4));
  if (palette->segments) memcpy(palette->segments, s_paletteBones, size_t(s_paletteCount) * 4);
  palette->count = palette->segments ? s_paletteCount : 0;
  palette->firstRegister = kFirstPaletteRegister;
  return palette;
}

// For a batch that has not joined its group yet: some of its pieces may be missing, and it has no
// palette, since that is copied only after the append.
static void FreePartialBatch(PR_BufferBatch* b) {
  PR_FreeVertexBuffer(b->vertexBuffer);
  PR_FreeIndexBuffer(b->indexBuffer);
  if (b->indices) PR_MemFree(b->indices);
  if (b->sourceVertices) PR_MemFree(b->sourceVertices);
  PR_MemFree(b);
}

// Builds one batch from the lists and appends it only when all its buffers exist and are filled;
// on failure the group is left unchanged and the caller is not told. The bones come from the
// shared palette rather than a parameter, so the palette must still be the one the vertices were
// made with.
void ConvertBufferToDX(PR_BufferGroup* group, int vertexTotal, const PR_Segment* segment, const PR_WorkVertex* vertices,
                       int vertexCount, const uint32_t* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  const R0Material* m = Material(group->material);
  const int sets = LayerCount(segment) + 1;
  int stride = 0;
  const uint32_t format = ChooseFormat(m, sets, &stride);
  if (stride <= 0) return;
  const bool namesShader = m && (m->vertexShader || m->vertexShaderName[0]);
  // A material that names a vertex shader gets software buffers when the device has no vertex
  // shaders of its own.
  const int software = namesShader && !ShadersInHardware() ? 1 : 0;

  auto* b = static_cast<PR_BufferBatch*>(PR_MemAllocZeroed(sizeof(PR_BufferBatch)));
  if (!b) return;
  b->vertexCount = vertexCount;
  b->indexCount = indexCount;
  b->format = format;
  b->stride = stride;
  b->vertexOffset = vertexTotal;
  b->flags = software ? uint32_t(PR_BATCH_SOFTWARE) : 0u;
  b->minIndex = 0;
  b->maxIndex = vertexCount - 1;
  b->vertexBuffer = MakeVertexBuffer(format, stride, vertexCount, software);
  b->indexBuffer = MakeIndexBuffer(indexCount, software);
  b->indices = static_cast<uint16_t*>(PR_MemAlloc(uint32_t(indexCount) * 2));
  b->sourceVertices = static_cast<uint32_t*>(PR_MemAlloc(uint32_t(vertexCount) * 4));
  // The order matters: the fills run only after the checks before them have shown that every piece
  // exists.
  if (!b->vertexBuffer || !b->indexBuffer || !b->indices || !b->sourceVertices ||
      !FillVertexBuffer(b->vertexBuffer, vertices, vertexCount, stride, format, sets) ||
      !FillIndexBuffer(b->indexBuffer, indices, indexCount)) {
    FreePartialBatch(b);
    return;
  }
  for (int i = 0; i < indexCount; ++i) b->indices[i] = uint16_t(indices[i]);
  for (int i = 0; i < vertexCount; ++i) b->sourceVertices[i] = vertices[i].source;
  AppendBatch(group, b);
  // Runs after the fill because it reads positions and coordinates back from the buffers. The
  // stride test guards the cast to TangentVertex, which is 72 bytes.
  if ((format & 1) && m && m->typeWord == 131 && stride == 72) PR_ComputeTangentFrames(b->vertexBuffer, b->indexBuffer);
  b->palette = CopyPalette();
}

// Cuts the work lists into a batch and counts them into the entry.
static void Cut(PR_SegmentBuffer* entry, PR_BufferGroup* group, const PR_Segment* segment, bool last) {
  ConvertBufferToDX(group, last ? 0 : entry->vertexTotal, segment, s_vertices, s_vertexCount, s_indices, s_indexCount);
  entry->triangleTotal += s_indexCount / 3;
  // The totals grow by the size of the lists whether or not a batch came out of them. The palette
  // is left alone, so a caller that wants a fresh one must empty it after this call.
  entry->vertexTotal += s_vertexCount;
  s_vertexCount = 0;
  s_indexCount = 0;
}

// Sorts, finds the group ranges and makes the entry's groups; false when
// the segment has no faces or nothing could be allocated.
static bool StartGroups(PR_Segment* segment, PR_SegmentBuffer* entry, int* groupCount) {
  // Sorting must come first, since both the count and the ranges treat a change between neighbours
  // as a new group. Materials 2, 2, 5 give the ranges 0 to 2 and 2 to 3.
  PR_SortMaterials(segment);
  const int count = ReturnNumberOfMaterials(segment);
  *groupCount = 0;
  if (count == 0 || !GrowGroups(count)) return false;
  entry->groups = static_cast<PR_BufferGroup*>(PR_MemAllocZeroed(uint32_t(count) * sizeof(PR_BufferGroup)));
  if (!entry->groups) return false;
  entry->groupCount = count;
  int g = 0;
  s_groupStart[0] = 0;
  for (int f = 1; f < segment->faceCount; ++f) {
    if (segment->faces[f].material == segment->faces[f - 1].material) continue;
    s_groupEnd[g++] = f;
    s_groupStart[g] = f;
  }
  s_groupEnd[g] = segment->faceCount;
  *groupCount = count;
  return true;
}

static bool IsTranslucent(int row) {
  const R0Material* m = Material(row);
  return m && m->translucent != 0;
}

// Translucent groups' face ranges move to the end, so they draw last.
static void MoveTranslucentLast(const PR_Segment* segment, PR_SegmentBuffer* entry, int count) {
  // Walks from the back, and endAt is the last place not yet taken by a translucent group, so
  // whatever is swapped down from it has been checked already. Opaque A, translucent T, opaque B,
  // translucent U: U stays, T trades with B, giving A, B, T, U. Translucent groups keep their
  // order among themselves. This must run before the groups take their materials from the ranges.
  int endAt = count - 1;
  for (int g = count - 1; g >= 0; --g) {
    if (!IsTranslucent(segment->faces[s_groupStart[g]].material)) continue;
    const int start = s_groupStart[g], end = s_groupEnd[g];
    s_groupStart[g] = s_groupStart[endAt], s_groupEnd[g] = s_groupEnd[endAt];
    s_groupStart[endAt] = start, s_groupEnd[endAt] = end;
    --endAt;
    entry->translucent = 1;
  }
}

// Overwrites the entry without freeing what it held, so old buffers must be released first, as
// ConvertObject does. For each face the order is fixed: count its new bones, cut if they don't
// fit, add them, then make the corners.
void PR_ConvertSegmentToTnL(PR_Segment* segment, PR_SegmentBuffer* entry, R0CHR_WeightData* skin) {
  if (!segment || !entry) return;
  *entry = PR_SegmentBuffer{};
  int count = 0;
  if (StartGroups(segment, entry, &count)) {
    MoveTranslucentLast(segment, entry, count);
    const int sets = LayerCount(segment) + 1;
    EmptyPalette();
    for (int g = 0; g < count; ++g) {
      PR_BufferGroup* group = &entry->groups[g];
      group->material = segment->faces[s_groupStart[g]].material;
      s_vertexCount = s_indexCount = 0;
      for (int f = s_groupStart[g]; f < s_groupEnd[g]; ++f) {
        // If memory runs out the group's remaining faces are dropped, and those gathered so far
        // still become a batch.
        if (!Grow(s_vertices, s_vertexCapacity, s_vertexCount + 3, 65535) ||
            !Grow(s_indices, s_indexCapacity, s_indexCount + 3, 30000))
          break;
        if (skin) {
          const R0CHR_VertexWeights* w[3];
          int added = 0;
          for (int k = 0; k < 3; ++k) {
            const PR_Vertex* v = segment->faces[f].vertices[k];
            const int number = v && segment->vertices ? int(v - segment->vertices) : segment->faces[f].indices[k];
            w[k] = Influences(skin, segment->index, number);
            added += CountNewMatrices(w[k]);
          }
          // Cuts before the face is added, so all three corners land in the same batch. With 26
          // bones in the palette and 3 counted, 29 exceeds 28: the batch closes with 26 and the
          // face starts the next one.
          if (s_paletteCount > 0 && s_paletteCount + added > kMaxBones) {
            Cut(entry, group, segment, false);
            EmptyPalette();
          }
          for (int k = 0; k < 3; ++k) AddNewMatrices(w[k]);
        }
        for (int k = 0; k < 3; ++k) s_indices[s_indexCount++] = uint32_t(AddCorner(Corner(segment, f, k, skin), sets));
        // Tested after each whole face: from 65531 vertices a face can reach 65534 at most, so
        // indices still fit 16 bits.
        if (s_vertexCount >= kCutAt) {
          Cut(entry, group, segment, false);
          if (skin) EmptyPalette();
        }
      }
      if (s_vertexCount > 0) Cut(entry, group, segment, true);
      // Each group starts its own palette: bones of the last group's batch
      // would otherwise crowd the next group's first batch.
      if (skin) EmptyPalette();
    }
  }
  // Set even when no group was made, so the flag alone doesn't mean that the entry has batches.
  segment->flags |= PR_SEGMENT_HARDWARE;
}

// Skips the merging: the segment's vertex numbers serve directly as indices, and each batch
// carries the full vertex array. A vertex has one colour and one set of coordinates per layer,
// those of the last corner written to it, so this suits segments whose faces agree on them. It
// neither fills nor empties the bone palette and relies on finding it empty, or its batches would
// carry foreign bones.
void PR_ConvertSegmentToTnLFast(PR_Segment* segment, PR_SegmentBuffer* entry) {
  if (!segment || !entry) return;
  *entry = PR_SegmentBuffer{};
  int count = 0;
  const int vertices = segment->vertexCount > 0 ? segment->vertexCount : 0;
  if (vertices > 0 && StartGroups(segment, entry, &count) && Grow(s_vertices, s_vertexCapacity, vertices, 65535)) {
    // Vertices that no face uses stay all 0 but still take their place, which keeps index and
    // vertex number equal.
    memset(s_vertices, 0, size_t(vertices) * sizeof(PR_WorkVertex));
    for (int g = 0; g < count; ++g) {
      PR_BufferGroup* group = &entry->groups[g];
      group->material = segment->faces[s_groupStart[g]].material;
      s_indexCount = 0;
      int corners = 0;
      for (int f = s_groupStart[g]; f < s_groupEnd[g]; ++f) {
        if (!Grow(s_indices, s_indexCapacity, s_indexCount + 3, 30000)) break;
        for (int k = 0; k < 3; ++k) {
          const PR_WorkVertex corner = Corner(segment, f, k, nullptr);
          // The number is unsigned here, so one below zero becomes very large and is caught by the
          // same test.
          if (corner.source >= uint32_t(vertices)) continue;  // a face naming no vertex of the segment
          s_vertices[corner.source] = corner;
          s_indices[s_indexCount++] = corner.source;
        }
        corners += 3;
        if (corners >= kCutAt) {
          // Cut resets the count, so it must be set again before each one. The limit is on corners
          // here, 65532 or 21844 faces, because the vertex count never changes.
          s_vertexCount = vertices;
          Cut(entry, group, segment, false);
          corners = 0;
        }
      }
      s_vertexCount = vertices;
      if (s_indexCount > 0) Cut(entry, group, segment, true);
      s_vertexCount = 0;
    }
  }
  segment->flags |= PR_SEGMENT_HARDWARE;
}

template <typename Convert>
static void ConvertObject(PR_Object* model, Convert convert) {
  if (!model || model->segmentCount <= 0 || !model->segments) return;
  // The old buffers go first, as the pointer to them is overwritten next. If the new array cannot
  // be allocated, the model is left without buffers and its segments are not visited.
  PR_FreeD3DSegmentBuffer(model);
  model->segmentBuffers =
    static_cast<PR_SegmentBuffer*>(PR_MemAllocZeroed(uint32_t(model->segmentCount) * sizeof(PR_SegmentBuffer)));
  if (!model->segmentBuffers) return;
  for (int s = 0; s < model->segmentCount; ++s) convert(&model->segments[s], &model->segmentBuffers[s]);
}

void PR_ConvertObjectToTnL(PR_Object* model) {
  // The skin is taken from the draw state, so it must be set there before the call; without one
  // the vertices get no weights and batches are cut by size alone.
  R0CHR_WeightData* skin = PR_GetDrawState()->skin;
  ConvertObject(model, [skin](PR_Segment* s, PR_SegmentBuffer* e) { PR_ConvertSegmentToTnL(s, e, skin); });
}

void PR_ConvertObjectToTnLFast(PR_Object* model) { ConvertObject(model, PR_ConvertSegmentToTnLFast); }

// Tangent frames of 72-byte vertices: position, normal, colour, one set of
// texture coordinates, then tangent, binormal and third axis.
struct TangentVertex {
  float    position[3];
  float    normal[3];
  uint32_t color;
  float    s, t;
  float    tangent[3];
  float    binormal[3];
  float    third[3];
};
static_assert(sizeof(TangentVertex) == 72);

static void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// For each axis the edges in (position, s, t) span a plane with normal n, and the position changes
// by -n[1]/n[0] per s and -n[2]/n[0] per t. With x going from 0 to 2 along s and constant along t,
// n is (1, -2, 0), so the tangent gains 2 in x and the binormal 0. The results add to what the
// vertices already hold.
static void AccumulateTriangle(TangentVertex* v, const uint32_t corner[3]) {
  TangentVertex& a = v[corner[0]];
  TangentVertex& b = v[corner[1]];
  TangentVertex& c = v[corner[2]];
  for (int axis = 0; axis < 3; ++axis) {
    const float e1[3] = {b.position[axis] - a.position[axis], b.s - a.s, b.t - a.t};
    const float e2[3] = {c.position[axis] - a.position[axis], c.s - a.s, c.t - a.t};
    float n[3];
    Cross(e1, e2, n);
    // n[0] is twice the triangle's area in texture space; near 0 the division is meaningless and
    // the axis is skipped. The negated test also rejects NaN.
    if (!(n[0] > 1e-12f || n[0] < -1e-12f)) continue;
    for (TangentVertex* x : {&a, &b, &c}) {
      x->tangent[axis] -= n[1] / n[0];
      x->binormal[axis] -= n[2] / n[0];
    }
  }
}

void PR_ComputeTangentFrames(IDirect3DVertexBuffer9* vb, IDirect3DIndexBuffer9* ib) {
  if (!vb || !ib) return;
  D3DVERTEXBUFFER_DESC vd;
  D3DINDEXBUFFER_DESC id;
  if (FAILED(vb->GetDesc(&vd)) || FAILED(ib->GetDesc(&id))) return;
  // Both counts come from the buffers' byte sizes, so the whole vertex buffer must consist of
  // 72-byte vertices.
  const int vertexCount = int(vd.Size / sizeof(TangentVertex));
  const bool wide = id.Format == D3DFMT_INDEX32;
  const int indexCount = int(id.Size / (wide ? 4 : 2));
  auto* v = static_cast<TangentVertex*>(PR_LockVertexBuffer(vb));
  if (!v) return;
  void* data = PR_LockIndexBuffer(ib, 0);
  if (data) {
    for (int i = 0; i + 2 < indexCount; i += 3) {
      uint32_t corner[3];
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        corner[k] = wide ? static_cast<uint32_t*>(data)[i + k] : static_cast<uint16_t*>(data)[i + k];
        inside = inside && corner[k] < uint32_t(vertexCount);
      }
      // A triangle with a corner past the last vertex is left out, as it would write outside the
      // locked buffer.
      if (inside) AccumulateTriangle(v, corner);
    }
    PR_UnlockIndexBuffer(ib);
  }
  for (int i = 0; i < vertexCount; ++i) {
    TangentVertex& x = v[i];
    // Normalizing the sums gives the average direction over the triangles that share the vertex.
    PR_Math.Normalize(x.tangent);
    PR_Math.Normalize(x.binormal);
    Cross(x.tangent, x.binormal, x.third);
    PR_Math.Normalize(x.normal);
    // Mirrored texture coordinates turn the cross product away from the surface. Tangent (1, 0, 0)
    // and binormal (0, -1, 0) give (0, 0, -1), which against normal (0, 0, 1) is flipped to (0, 0,
    // 1); tangent and binormal stay as they are.
    if (x.third[0] * x.normal[0] + x.third[1] * x.normal[1] + x.third[2] * x.normal[2] < 0)
      for (float& c : x.third) c = -c;
  }
  PR_UnlockVertexBuffer(vb);
}
