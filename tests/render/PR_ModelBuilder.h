// Models built in code for the 3D library's tests, every block taken from
// the library's allocation hook so that PR_FreeObject can release them.
#pragma once
#include "PR_Memory.h"
#include "PR_Object.h"

#include <array>
#include <cstring>
#include <vector>

struct PR_SegmentSpec {
  const char* name;
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<int, 3>> faces;
};

template <typename T>
inline T* PR_TestArray(size_t count) {
  // A count of 0 still takes one element, so an empty segment list or face list gets a real block
  // to free. No constructor runs, so T must be valid as all zero bytes.
  return static_cast<T*>(PR_MemAllocZeroed(uint32_t(count ? count : 1) * sizeof(T)));
}

inline char* PR_TestString(const char* text) {
  char* copy = PR_TestArray<char>(strlen(text) + 1);
  strcpy(copy, text);
  return copy;
}

// The arrays are allocated at their final size before pointers into them are stored, and must not
// be moved afterwards. Face indices have to lie within spec.points, as nothing here checks them.
inline void PR_FillTestSegment(PR_Segment& segment, int index, const PR_SegmentSpec& spec) {
  segment.name = PR_TestString(spec.name);
  segment.index = index;
  segment.vertexCount = int32_t(spec.points.size());
  segment.faceCount = int32_t(spec.faces.size());
  segment.vertices = PR_TestArray<PR_Vertex>(spec.points.size());
  segment.screenVertices = PR_TestArray<PR_ScreenVertex>(spec.points.size());
  segment.faces = PR_TestArray<PR_Face>(spec.faces.size());
  for (size_t v = 0; v < spec.points.size(); ++v) {
    PR_Vertex& vertex = segment.vertices[v];
    vertex.x = spec.points[v][0], vertex.y = spec.points[v][1], vertex.z = spec.points[v][2];
    vertex.screen = &segment.screenVertices[v];
  }
  for (size_t f = 0; f < spec.faces.size(); ++f) {
    for (int k = 0; k < 3; ++k) {
      segment.faces[f].indices[k] = spec.faces[f][k];
      // A face holds each corner twice, as an index and as a pointer, and the two must agree.
      segment.faces[f].vertices[k] = &segment.vertices[spec.faces[f][k]];
    }
  }
}

inline PR_Object* PR_BuildTestModel(const char* name, const std::vector<PR_SegmentSpec>& specs) {
  PR_Object* model = PR_TestArray<PR_Object>(1);
  model->name = PR_TestString(name);
  model->segmentCount = int32_t(specs.size());
  model->segments = PR_TestArray<PR_Segment>(specs.size());
  model->lastKeyTime = -1;
  for (size_t s = 0; s < specs.size(); ++s) PR_FillTestSegment(model->segments[s], int(s), specs[s]);
  return model;
}

// A cube from -1 to 1 whose triangles wind outward: corner i has x from
// bit 0, y from bit 1 and z from bit 2.
inline PR_SegmentSpec PR_CubeSpec(const char* name, float half = 1.0f) {
  PR_SegmentSpec spec{name, {}, {}};
  // Corner 5 is binary 101, so it lies at (half, -half, half).
  for (int i = 0; i < 8; ++i) spec.points.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  const int quads[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  // Both triangles keep the quad's winding. For {1, 3, 7, 5} at half 1, the first has edges (0, 2,
  // 0) and (0, 0, 2), whose cross product (4, 0, 0) points out of the +x side.
  for (const auto& q : quads) {
    spec.faces.push_back({q[0], q[1], q[2]});
    spec.faces.push_back({q[0], q[2], q[3]});
  }
  return spec;
}
