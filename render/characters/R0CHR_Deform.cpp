// Skinned meshes follow their bones: each vertex is the weighted sum of its
// local points through the bones' world matrices, written straight into the
// segment's vertices and then into the locked hardware buffers.
#include "R0CHR_Deform.h"

#include "PR_Buffer.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "PR_SegmentBuffer.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Moves skinned meshes on the processor and builds vertex buffers for morph frames. CHR_DeformMesh
// blends the bone matrices into the segments' vertices, rebuilds the normals when wanted, and
// copies the result into the hardware buffers through each batch's source vertex table. It reads
// the world matrices as they stand, so the skeleton must be transformed before it is called.
// CHR_ConvertMRPToD3D stands apart: it runs ahead of playback and leaves one filled buffer per
// morph frame for the pose code to switch between.
static void DeformSegment(PR_Segment& segment, const R0CHR_SegmentWeights& weights, const PR_Object* skeleton) {
  for (int j = 0; j < segment.vertexCount; ++j) {
    const R0CHR_VertexWeights& vertex = weights.vertices[j];
    float x = 0, y = 0, z = 0;
    for (int i = 0; i < vertex.influenceCount; ++i) {
      const R0CHR_Influence& in = vertex.influences[i];
      // Compared as unsigned, so a bone number at or past the segment count drops out and its
      // weight is lost from the sum.
      if (in.bone >= uint32_t(skeleton->segmentCount)) continue;  // the weight reader keeps them inside
      const float(*m)[4] = skeleton->segments[in.bone].worldMatrix.m;
      const float* p = in.position;
      // Row vector times matrix, with the translation in the fourth row. The sum is not divided by
      // the total weight, so the weights should add up to 1: x values of 4 and 8 weighted 0.75 and
      // 0.25 give 3 + 2 = 5.
      x += in.weight * (p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0]);
      y += in.weight * (p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1]);
      z += in.weight * (p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]);
    }
    // The local points live in the weights, so overwriting the mesh vertex builds up no error from
    // frame to frame. A vertex without influences lands on the origin.
    segment.vertices[j].x = x, segment.vertices[j].y = y, segment.vertices[j].z = z;
  }
}

// Buffer vertex k takes the position (and the normal) of the segment vertex
// it was made from; the rest of the buffer vertex keeps its bytes.
static void RefreshBatch(PR_BufferBatch& batch, const PR_Segment& segment, bool normals) {
  // Position and normal take the first 24 bytes of a buffer vertex, position alone the first 12; a
  // shorter stride would make the copy run into the next vertex.
  if (!batch.vertexBuffer || !batch.sourceVertices || batch.stride < int(normals ? 24 : 12)) return;
  uint8_t* out = static_cast<uint8_t*>(PR_LockVertexBuffer(batch.vertexBuffer));
  if (!out) return;
  for (int k = 0; k < batch.vertexCount; ++k, out += batch.stride) {
    const uint32_t source = batch.sourceVertices[k];
    // The loop header advances the output pointer, so a skipped vertex still keeps the later ones
    // in step.
    if (source >= uint32_t(segment.vertexCount)) continue;
    const PR_Vertex& v = segment.vertices[source];
    // Normals go from 1/1024 units to floats: -512 becomes -0.5.
    float values[6] = {v.x, v.y, v.z, v.normal[0] / 1024.0f, v.normal[1] / 1024.0f, v.normal[2] / 1024.0f};
    memcpy(out, values, normals ? 24 : 12);
  }
  PR_UnlockVertexBuffer(batch.vertexBuffer);
}

static void RefreshBuffers(PR_Object* mesh, int segments, bool normals) {
  if (!mesh->segmentBuffers) return;
  for (int i = 0; i < segments; ++i) {
    PR_SegmentBuffer& buffer = mesh->segmentBuffers[i];
    for (int g = 0; g < buffer.groupCount; ++g)
      for (PR_BufferBatch* batch = buffer.groups[g].batches; batch; batch = batch->next)
        RefreshBatch(*batch, mesh->segments[i], normals);
  }
}

void CHR_DeformMesh(PR_Object* mesh, PR_Entity* bones, const R0CHR_WeightData* weights, int omitNormals) {
  // The smaller count keeps both arrays in range; mesh segments past it keep their old vertices.
  const int segments = weights->segmentCount < mesh->segmentCount ? weights->segmentCount : mesh->segmentCount;
  for (int i = 0; i < segments; ++i) {
    PR_Segment& segment = mesh->segments[i];
    // DeformSegment indexes the weights by the mesh's vertex number, so a larger mesh count would
    // read past the weight rows.
    if (segment.vertexCount != weights->segments[i].vertexCount) {
      char text[256];
      snprintf(text, sizeof text,
               "Number of vertices in mesh doesn't match animation data.  Was expecting %i but got %i from segment %s.",
               int(weights->segments[i].vertexCount), int(segment.vertexCount), segment.name ? segment.name : "");
      PR_FatalError(text, "CHR_DeformMesh");
      return;
    }
    DeformSegment(segment, weights->segments[i], bones->model);
  }
  // Face normals come first because the vertex normals are averaged from them. When omitted, the
  // buffers receive positions alone and keep their normals.
  if (!omitNormals) {
    CHR_InitializeFaceNormals(mesh);
    CHR_InitializeVertexNormals(mesh);
  }
  RefreshBuffers(mesh, segments, !omitNormals);
}

// The normal is the cross product of edges pq and qr, scaled to length 1024. Points (0,0,0),
// (1,0,0), (0,1,0) give (0,0,1) and so (0,0,1024); reversing the vertex order flips the sign.
void CHR_InitializeFaceNormals(PR_Object* model) {
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    for (int f = 0; f < segment.faceCount; ++f) {
      PR_Face& face = segment.faces[f];
      const PR_Vertex &p = *face.vertices[0], &q = *face.vertices[1], &r = *face.vertices[2];
      const float a[3] = {q.x - p.x, q.y - p.y, q.z - p.z}, b[3] = {r.x - q.x, r.y - q.y, r.z - q.z};
      const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
      // A face without area has no direction; it gets a zero normal instead of a division by zero.
      const float scale = squared > 0 ? 1024.0f / PR_Math.Sqrt(squared) : 0.0f;
      for (int k = 0; k < 3; ++k) face.normal[k] = int16_t(n[k] * scale);
    }
  }
}

// The sums are kept in 32 bits: many faces around one vertex would wrap 16.
void CHR_InitializeVertexNormals(PR_Object* model) {
  // Static so that its capacity is reused from call to call; the assign below clears the sums for
  // each segment.
  static std::vector<int32_t> sums;  // x, y, z, faces per vertex; the engine thread only
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    if (segment.vertexCount <= 0) continue;
    sums.assign(size_t(segment.vertexCount) * 4, 0);
    for (int f = 0; f < segment.faceCount; ++f) {
      const PR_Face& face = segment.faces[f];
      for (const PR_Vertex* vertex : face.vertices) {
        const int v = PR_GetVertexNumber(segment.vertices, vertex);
        if (v < 0 || v >= segment.vertexCount) continue;
        int32_t* sum = &sums[size_t(v) * 4];
        for (int k = 0; k < 3; ++k) sum[k] += face.normal[k];
        ++sum[3];
      }
    }
    for (int v = 0; v < segment.vertexCount; ++v) {
      const int32_t* sum = &sums[size_t(v) * 4];
      // Faces (0,0,1024) and (1024,0,0) average to (512,0,512). A vertex that no face uses gets
      // zero, which also avoids dividing by its count.
      for (int k = 0; k < 3; ++k) segment.vertices[v].normal[k] = int16_t(sum[3] ? sum[k] / sum[3] : 0);
    }
  }
}

// The low word holds the major version in its high byte and the minor in its low byte, so a value
// below 0x100 means no vertex shader 1.0 in hardware.
static bool SoftwareVertexShaders() { return (uint32_t(PR_GetHardwareState()->vertexShaderVersion) & 0xFFFF) < 0x100; }

// A copy of the source buffer with the frame's positions and normals.
static IDirect3DVertexBuffer9* FrameBuffer(const PR_BufferBatch& source, const R0CHR_MorphFrame& frame, int vertices) {
  if (source.stride < 24 || !source.sourceVertices) return nullptr;
  IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(source.format, source.stride, source.vertexCount, SoftwareVertexShaders());
  if (!buffer) return nullptr;
  const uint8_t* from = static_cast<const uint8_t*>(PR_LockVertexBuffer(source.vertexBuffer));
  uint8_t* to = static_cast<uint8_t*>(PR_LockVertexBuffer(buffer));
  if (from && to) {
    // The whole vertex is copied first so that the bytes after position and normal, and vertices
    // with an out-of-range source, keep the source's values.
    memcpy(to, from, size_t(source.vertexCount) * size_t(source.stride));
    for (int k = 0; k < source.vertexCount; ++k) {
      const uint32_t v = source.sourceVertices[k];
      if (v >= uint32_t(vertices)) continue;
      float values[6];
      for (int c = 0; c < 3; ++c) {
        values[c] = frame.positions ? frame.positions[3 * v + c] : 0.0f;
        values[3 + c] = frame.normals ? frame.normals[3 * v + c] / 1024.0f : 0.0f;
      }
      memcpy(to + size_t(k) * size_t(source.stride), values, sizeof values);
    }
  }
  if (to) PR_UnlockVertexBuffer(buffer);
  if (from) PR_UnlockVertexBuffer(source.vertexBuffer);
  return buffer;
}

// Target i belongs to mesh segment i, and just the first batch of the segment's first group is
// converted, the same one PoseMorph later switches.
void CHR_ConvertMRPToD3D(R0CHR_MorphData* morph, int typeIndex, int layerIndex) {
  const R0CHR_CharacterType* type = R0CHR_GetCharacterType(typeIndex);
  if (!morph || !type || layerIndex < 0 || layerIndex >= type->layerCount) return;
  PR_Object* mesh = type->layers[layerIndex].mesh;
  if (!mesh || !mesh->segmentBuffers) return;
  for (int i = 0; i < morph->targetCount && i < mesh->segmentCount; ++i) {
    const PR_SegmentBuffer& buffer = mesh->segmentBuffers[i];
    if (buffer.groupCount <= 0 || !buffer.groups[0].batches || !buffer.groups[0].batches->vertexBuffer) continue;
    const PR_BufferBatch& source = *buffer.groups[0].batches;
    R0CHR_MorphTarget& target = morph->targets[i];
    // Kept because PoseMorph replaces the batch's own pointer with frame buffers.
    target.source = source.vertexBuffer;
    for (int f = 0; f < target.frameCount; ++f) {
      R0CHR_MorphFrameData* data = static_cast<R0CHR_MorphFrameData*>(PR_MemAllocZeroed(sizeof(R0CHR_MorphFrameData)));
      if (!data) return;
      data->buffer = FrameBuffer(source, target.frames[f], mesh->segments[i].vertexCount);
      target.frames[f].data = data;
    }
  }
}
