// Deformation of a skinned mesh of 5,000 vertices with two to four bone
// influences each (positions, face and vertex normals, the refresh of its
// vertex buffer) against a plain loop computing the same weighted sums over
// flat arrays, in the same run: the median ratio of several rounds.
// Build with optimisation (scripts/bench CharacterDeformBench).
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "PR_Buffer.h"
#include "PR_Entity.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "PR_SegmentBuffer.h"
#include "R0CHR_Deform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Nine rounds is an odd number, so after sorting, index kRounds / 2 = 4 is the middle ratio, with
// four on either side.
constexpr int kColumns = 50, kRows = 100, kVertices = kColumns * kRows, kBones = 20, kRounds = 9, kRuns = 20;

// Fields that the setup below doesn't assign rely on this block starting out as zeros and null
// pointers.
template <typename T>
T* Zeroed(int count) {
  return static_cast<T*>(PR_MemAllocZeroed(uint32_t(count) * sizeof(T)));
}

// The influences of vertex v are entries first[v] to first[v] + count[v] - 1 of bone and weight.
// local holds three floats per influence and out three per vertex.
struct Flat {  // the same weights as plain arrays
  std::vector<int> first, count, bone;
  std::vector<float> local, weight, out;
};

}  // namespace

int main() {
  PR_InitializeMathTable();
  HWND window = BenchWindow("CharacterDeformBench");
  if (!BenchStartDevice(window, "CharacterDeformBench")) return 1;

  PR_Object bones{};
  bones.segmentCount = kBones;
  bones.segments = Zeroed<PR_Segment>(kBones);
  // Each bone gets its own rotation and an offset along x, so no two matrices are alike. Row 3
  // holds the translation, which is where the plain loop reads it too.
  for (int b = 0; b < kBones; ++b) {
    PR_MakeRotationMatrix(&bones.segments[b].worldMatrix, float(b), float(2 * b), 0);
    bones.segments[b].worldMatrix.m[3][0] = float(b);
  }
  PR_Entity skeleton{};
  skeleton.model = &bones;

  PR_Object mesh{};
  mesh.segmentCount = 1;
  mesh.segments = Zeroed<PR_Segment>(1);
  PR_Segment& s = mesh.segments[0];
  s.name = const_cast<char*>("grid");
  s.vertexCount = kVertices;
  s.vertices = Zeroed<PR_Vertex>(kVertices);
  s.faceCount = 2 * (kColumns - 1) * (kRows - 1);
  s.faces = Zeroed<PR_Face>(s.faceCount);
  int f = 0;
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c + 1 < kColumns; ++c) {
      PR_Vertex* v = s.vertices + r * kColumns + c;
      // f advances only in the third assignment of each line, so all three corners go to one face.
      // Cell 0 gives faces 0, 1, 50 and 1, 51, 50; the whole grid gives 2 * 49 * 99 = 9702.
      s.faces[f].vertices[0] = v, s.faces[f].vertices[1] = v + 1, s.faces[f++].vertices[2] = v + kColumns;
      s.faces[f].vertices[0] = v + 1, s.faces[f].vertices[1] = v + kColumns + 1, s.faces[f++].vertices[2] = v + kColumns;
    }

  // Two to four influences a vertex, in the bones' spaces.
  std::vector<R0CHR_Influence> influences;
  std::vector<R0CHR_VertexWeights> perVertex(kVertices);
  Flat flat;
  // Vertices 0, 1 and 2 get 2, 3 and 4 influences, and the pattern repeats. Steps of 7 modulo 20
  // keep a vertex's bones distinct: vertex 14 uses 14, 1, 8 and 15. Equal weights of 1 / n add up
  // to 1.
  for (int v = 0; v < kVertices; ++v) {
    const int n = 2 + v % 3;
    flat.first.push_back(int(influences.size())), flat.count.push_back(n);
    for (int i = 0; i < n; ++i) {
      const R0CHR_Influence in = {uint32_t((v + 7 * i) % kBones), {float(v % kColumns), float(v / kColumns), float(i)},
                                  1.0f / float(n)};
      influences.push_back(in);
      flat.bone.push_back(int(in.bone)), flat.weight.push_back(in.weight);
      flat.local.insert(flat.local.end(), in.position, in.position + 3);
    }
  }
  // The pointers are taken in a second pass because influences may move its storage while it
  // grows. at must advance before v does, so that it adds the count of the vertex just handled.
  for (int v = 0, at = 0; v < kVertices; at += flat.count[v], ++v) perVertex[v] = {flat.count[v], &influences[size_t(at)]};
  R0CHR_SegmentWeights segment = {kVertices, perVertex.data()};
  R0CHR_WeightData weights = {1, &segment, 0, nullptr};
  flat.out.resize(size_t(kVertices) * 3);

  // One buffer of position and normal per vertex, in vertex order.
  PR_BufferBatch batch{};
  batch.vertexCount = kVertices;
  // 24 bytes are three floats of position and three of normal, matching the format on the next
  // line.
  batch.stride = 24;
  batch.format = D3DFVF_XYZ | D3DFVF_NORMAL;
  batch.vertexBuffer = MakeVertexBuffer(batch.format, batch.stride, kVertices, 0);
  batch.sourceVertices = Zeroed<uint32_t>(kVertices);
  for (int v = 0; v < kVertices; ++v) batch.sourceVertices[v] = uint32_t(v);
  PR_BufferGroup group = {0, &batch, nullptr};
  PR_SegmentBuffer buffers{};
  buffers.groupCount = 1, buffers.groups = &group;
  mesh.segmentBuffers = &buffers;
  if (!batch.vertexBuffer) return printf("CharacterDeformBench: no vertex buffer\n"), 1;

  // Each influence's position is multiplied as a row vector by its bone's matrix, moved by row 3,
  // then scaled by its weight. It reads the same matrices as the deformer, so changing a bone
  // affects both sides.
  auto plain = [&] {
    const PR_Segment* bone = bones.segments;
    for (int v = 0; v < kVertices; ++v) {
      float x = 0, y = 0, z = 0;
      for (int i = flat.first[v], end = i + flat.count[v]; i < end; ++i) {
        const float(*m)[4] = bone[flat.bone[i]].worldMatrix.m;
        const float* p = &flat.local[size_t(i) * 3];
        const float w = flat.weight[i];
        x += w * (p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0]);
        y += w * (p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1]);
        z += w * (p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]);
      }
      flat.out[size_t(v) * 3] = x, flat.out[size_t(v) * 3 + 1] = y, flat.out[size_t(v) * 3 + 2] = z;
    }
  };
  std::vector<double> full, positions;
  double plainMs = 0, fullMs = 0, positionsMs = 0;
  // All three are timed within a round and divided by that round's own plain time, so a slowdown
  // lasting a whole round largely cancels out of the ratio.
  for (int round = 0; round < kRounds; ++round) {
    const double p = BenchMsPerRun(kRuns, plain);
    const double d = BenchMsPerRun(kRuns, [&] { CHR_DeformMesh(&mesh, &skeleton, &weights, 0); });
    const double o = BenchMsPerRun(kRuns, [&] { CHR_DeformMesh(&mesh, &skeleton, &weights, 1); });
    full.push_back(d / p), positions.push_back(o / p);
    // The times are averaged while the ratios are reduced to a median, so a printed ratio need not
    // equal the quotient of the printed times.
    plainMs += p / kRounds, fullMs += d / kRounds, positionsMs += o / kRounds;
  }
  std::sort(full.begin(), full.end());
  std::sort(positions.begin(), positions.end());
  printf("CharacterDeformBench: %d vertices, 2-4 influences, %d faces\n", kVertices, s.faceCount);
  printf("  plain weighted sums:                     %.3f ms\n", plainMs);
  printf("  deform, normals, buffer refresh:         %.3f ms  (median ratio %.2f)\n", fullMs, full[kRounds / 2]);
  printf("  deform, buffer positions (omit normals): %.3f ms  (median ratio %.2f)\n", positionsMs,
         positions[kRounds / 2]);
  // Printing the x of vertex 1 from both sides uses the results, so the plain loop's work cannot
  // be dropped as unused.
  printf("  check %.1f\n", double(flat.out[3] + s.vertices[1].x));
  PR_FreeVertexBuffer(batch.vertexBuffer);
  PR_ShutdownLibrary();
  DestroyWindow(window);
  return 0;
}
