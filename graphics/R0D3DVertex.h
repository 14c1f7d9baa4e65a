// Vertex helpers of draw objects over a model's hardware buffers: walking
// their vertices through views that point into the locked buffers, the
// triangles of their index buffers, and refreshing them from the model's
// own vertex records.
#pragma once
#include "PR_SegmentBuffer.h"

#include <cstdint>

struct PR_Object;

// Pointers to one vertex's fields; a field the vertex does not hold is null.
// A walk over a model's own records hands out views whose position pointer
// is the PR_Vertex itself and whose other pointers are null.
struct R0D3DVertexView {
  float*    position;  // three floats
  float*    normal;    // three floats
  uint32_t* color;     // A in the top byte, then R, G, B
  float*    uv;        // u, v
};

// A per-vertex callback: the view, the running index, the caller's data and
// 1 when the view points into a hardware buffer. Its result is not read.
typedef int (*R0D3DVertexCallback)(R0D3DVertexView* view, int index, void* data, int fromHardware);
// The two counting operations a walk takes in place of a callback.
inline R0D3DVertexCallback R0D3DVertexCountMode(int mode) {
  return reinterpret_cast<R0D3DVertexCallback>(static_cast<uintptr_t>(mode));
}
inline bool R0D3DIsCountMode(R0D3DVertexCallback operation) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(operation);
  return v == 1 || v == 2;
}

// The triangle record of draw objects, grid maps and trees.
struct R0GrTriangle {
  int32_t  vertices[3];
  uint16_t material;
};
static_assert(sizeof(R0GrTriangle) == 16);

// A run of vertices laid out alike, handed over at once: the first one's
// view, the bytes from each vertex to the next, how many there are, the walk
// index of the first, and 1 when the run lies in a hardware buffer.
struct R0D3DVertexRun {
  R0D3DVertexView first;
  uint32_t stride;
  int count;
  int index;
  int fromHardware;
};
typedef void (*R0D3DRunCallback)(const R0D3DVertexRun* run, void* data);

// Visits (or, with a null operation, counts) the vertices of one segment's
// buffers drawn with material row (-1: every row), a batch at a time, each
// locked while its run is handed out; indices run from firstIndex in walk
// order. Returns the number of vertices.
int R0D3DForEachRun(PR_SegmentBuffer* buffer, int materialRow, R0D3DRunCallback operation, void* data,
                    int firstIndex = 0);
// A per-vertex callback over runs: R0D3DVisitRun, given one of these as its
// data, calls the callback for every vertex of a run, in order.
struct R0D3DVertexVisit {
  R0D3DVertexCallback callback;
  void* data;
};
void R0D3DVisitRun(const R0D3DVertexRun* run, void* visit);
// The vertices of a model's hardware buffers, of one segment or of all (-1),
// visited one by one with indices from 0 in walk order, or only counted in
// count modes 1 and 2. Returns the number of vertices.
int R0D3DForEachVertex(PR_Object* model, int segment, R0D3DVertexCallback operation, void* data);
// The triangles of one segment's index buffers (with output null only
// counted), each index plus *base; *base then grows by the segment's vertex
// count. Strips give their first triangle and each later triple of three
// different indices, the winding alternating.
int R0D3DGatherTriangles(const PR_SegmentBuffer* buffer, R0GrTriangle* output, int32_t* base);
// Positions and normals (x 1/1024) of every buffer vertex from the segment
// vertex it was made from.
void R0D3DUploadVerticesAll(PR_Object* model);
