// Skinning weights and the bones' inverse bind matrices ("matrices.dat").
// A weight file is refused whole when a count runs past its bytes, when it
// names more segments than the mesh has or a bone the skeleton lacks: the
// layer then has no weight data, as when the file is missing.
#include "R0CHR_CharacterType.h"

#include "PR_Error.h"
#include "PR_Memory.h"
#include "PR_Span.h"
#include "R0CHR_WeightData.h"
#include "R0MemFile.h"

// Builds a layer's weight tree, from segments through vertices to influences, and loads the bone
// matrices into it as a separate step. ReadSegment and ReadVertex attach each array before setting
// its count, so R0CHR_FreeWeights can release a tree that was cut short. R0CHR_ReadWeights returns
// a whole tree or null, and R0CHR_ReadMatrices needs such a tree to store its matrices in.
static_assert(sizeof(R0CHR_Influence) == 20, "influences are read as the file stores them");

void R0CHR_FreeWeights(R0CHR_WeightData* weights) {
  if (!weights) return;
  for (int s = 0; weights->segments && s < weights->segmentCount; ++s) {
    R0CHR_SegmentWeights& segment = weights->segments[s];
    for (int v = 0; segment.vertices && v < segment.vertexCount; ++v) PR_MemFree(segment.vertices[v].influences);
    PR_MemFree(segment.vertices);
  }
  PR_MemFree(weights->segments);
  PR_MemFree(weights->matrices);
  PR_MemFree(weights);
}

static bool ReadVertex(PR_Span& in, R0CHR_VertexWeights& vertex, uint32_t boneCount) {
  const uint32_t count = in.U32();
  if (!in.Holds(count, 20)) return false;
  vertex.influences = PR_AllocArray<R0CHR_Influence>(count);
  if (count && !vertex.influences) return false;
  vertex.influenceCount = int32_t(count);
  // One copy for all influences: bone 4 bytes, position 12, weight 4. The product fits, as Holds
  // has already found that many bytes.
  in.Take(vertex.influences, count * 20);
  // Without a bones model boneCount is 0, and a single influence fails the file.
  for (uint32_t i = 0; i < count; ++i)
    if (vertex.influences[i].bone >= boneCount) return false;
  return !in.failed;
}

static bool ReadSegment(PR_Span& in, R0CHR_SegmentWeights& segment, uint32_t boneCount) {
  const uint32_t count = in.U32();
  // A vertex takes at least its own 4-byte influence count.
  if (!in.Holds(count, 4)) return false;
  segment.vertices = PR_AllocArray<R0CHR_VertexWeights>(count);
  if (count && !segment.vertices) return false;
  segment.vertexCount = int32_t(count);
  for (uint32_t v = 0; v < count; ++v)
    if (!ReadVertex(in, segment.vertices[v], boneCount)) return false;
  return true;
}

R0CHR_WeightData* R0CHR_ReadWeights(const char* fileName, const PR_Object* mesh, const PR_Object* bones) {
  R0MemFile* file = fileName && *fileName ? R0MemFileOpen(fileName) : nullptr;
  if (!file) return nullptr;
  PR_Span in = PR_MakeSpan(file->data, uint32_t(file->size));
  const uint32_t segments = in.U32();
  const uint32_t meshSegments = mesh ? uint32_t(mesh->segmentCount) : 0;
  const uint32_t boneCount = bones ? uint32_t(bones->segmentCount) : 0;
  R0CHR_WeightData* weights = PR_AllocArray<R0CHR_WeightData>(1);
  // The file may cover fewer segments than the mesh, say 2 of 3; segmentCount is then 2, and users
  // of the tree must go by it. A null mesh counts as 0 segments.
  bool ok = weights && !in.failed && segments <= meshSegments && in.Holds(segments, 4);
  if (ok) ok = segments == 0 || (weights->segments = PR_AllocArray<R0CHR_SegmentWeights>(segments)) != nullptr;
  if (ok) weights->segmentCount = int32_t(segments);
  for (uint32_t s = 0; ok && s < segments; ++s) ok = ReadSegment(in, weights->segments[s], boneCount);
  R0MemFileClose(file);
  if (ok) return weights;
  R0CHR_FreeWeights(weights);
  return nullptr;
}

int R0CHR_ReadMatrices(R0CHR_WeightData* weights) {
  R0MemFile* file = R0MemFileOpen("matrices.dat");
  if (!file) {
    PR_Error(PR_ERROR_FILE, "Cannot open matrices.dat file", "matrices.dat");
    return -1;
  }
  PR_Span in = PR_MakeSpan(file->data, uint32_t(file->size));
  const int32_t stored = in.S32();
  // Negated as unsigned: -40 gives 40, and INT32_MIN gives 2147483648 without signed overflow.
  const uint32_t count = stored < 0 ? 0u - uint32_t(stored) : uint32_t(stored);  // a negative count is its size
  PR_Matrix* matrices = nullptr;
  const bool ok = weights && in.Holds(count, 64) && (count == 0 || (matrices = PR_AllocArray<PR_Matrix>(count)));
  if (ok) {
    in.Take(matrices, count * 64);
    // The old matrices go only after the new ones are read, so a failed read keeps them.
    PR_MemFree(weights->matrices);
    weights->matrices = matrices;
    weights->matrixCount = int32_t(count);
  }
  R0MemFileClose(file);
  return ok ? 0 : -1;
}
