// Models and segments: counts, face and vertex normals, winding, face flags,
// bounding boxes, segment records, destruction, segment search and the
// cube-radius tests.
#include "PR_Object.h"

#include "PR_Entity.h"
#include "PR_Hardware.h"
#include "PR_Log.h"
#include "PR_Math.h"
#include "PR_Memory.h"
#include "PR_SegmentBuffer.h"

#include "R0MemFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Pointer arguments are checked only in debug builds of the caller's
// settings; the check also keeps a null from going further.
static bool Missing(const char* operation, const void* argument, int number) {
  if (argument) return false;
  if (PR_GetSettings()->debug) PR_LogMessage(PR_LOG_ERROR, "%s Parameter %i is NULL", operation, number);
  return true;
}

// Sums the segments' counts; a null model or one without segments gives 0.
int PR_GetObjectFaces(const PR_Object* model) {
  if (!model || !model->segments) return 0;
  int total = 0;
  for (int i = 0; i < model->segmentCount; ++i) total += model->segments[i].faceCount;
  return total;
}

int PR_GetObjectVertices(const PR_Object* model) {
  if (!model || !model->segments) return 0;
  int total = 0;
  for (int i = 0; i < model->segmentCount; ++i) total += model->segments[i].vertexCount;
  return total;
}

// Lets x, y and z be read as an array of three floats, so they must stay adjacent and in this
// order in PR_Vertex.
static const float* Position(const PR_Vertex* v) { return &v->x; }

// Derives each normal from the face's three corners in their stored order, so it must run again
// after vertices move unevenly or the winding is flipped. PR_InitializeVertexNormals reads the
// results and has to come after it.
void PR_InitializeFaceNormals(PR_Object* model) {
  if (Missing("PR_InitializeFaceNormals", model, 1)) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    for (int f = 0; f < segment.faceCount; ++f) {
      PR_Face& face = segment.faces[f];
      PR_CalcNormal(Position(face.vertices[0]), Position(face.vertices[1]), Position(face.vertices[2]),
                    &face.normal[0], &face.normal[1], &face.normal[2]);
    }
  }
}

// The sums are kept in floats: a vertex shared by many faces would overflow
// the 16-bit normal fields.
static void SegmentVertexNormals(PR_Segment& segment) {
  if (segment.vertexCount <= 0) return;
  float* sums = static_cast<float*>(PR_MemAllocZeroed(uint32_t(segment.vertexCount) * 3 * sizeof(float)));
  if (!sums) return;
  for (int v = 0; v < segment.vertexCount; ++v) {
    std::fill_n(segment.vertices[v].normal, 3, int16_t(0));
    // The screen vertex's marker is borrowed as a count of the faces that use this vertex, so it
    // must start at zero.
    if (segment.vertices[v].screen) segment.vertices[v].screen->marker = 0;
  }
  for (int f = 0; f < segment.faceCount; ++f) {
    const PR_Face& face = segment.faces[f];
    for (PR_Vertex* vertex : face.vertices) {
      // The sum is found by pointer difference, which holds only while a face's vertices point
      // into this segment's own array.
      float* sum = sums + 3 * PR_GetVertexNumber(segment.vertices, vertex);
      for (int k = 0; k < 3; ++k) sum[k] += face.normal[k];
      if (vertex->screen) ++vertex->screen->marker;
    }
  }
  for (int v = 0; v < segment.vertexCount; ++v) {
    PR_Vertex& vertex = segment.vertices[v];
    int count = vertex.screen ? vertex.screen->marker : 0;
    // A vertex used by no face, or one without a screen vertex to count in, keeps the zero normal
    // set above.
    if (count <= 0) continue;
    float n[3];
    // Averages the face normals and undoes their 1024 scale. Two faces with (1024, 0, 0) and (0,
    // 1024, 0) give (0.5, 0.5, 0), which normalizes to about (0.707, 0.707, 0) and is stored as
    // (724, 724, 0).
    for (int k = 0; k < 3; ++k) n[k] = sums[3 * v + k] * (1.0f / 1024.0f) / float(count);
    PR_Math.Normalize(n);
    for (int k = 0; k < 3; ++k) vertex.normal[k] = int16_t(n[k] * 1024.0f);
  }
  PR_MemFree(sums);
}

void PR_InitializeVertexNormals(PR_Object* model) {
  if (Missing("PR_InitializeVertexNormals", model, 1)) return;
  for (int s = 0; s < model->segmentCount; ++s) SegmentVertexNormals(model->segments[s]);
}

// Swapping corners 0 and 2 reverses the winding, and the texture coordinates and colours move
// along so that each corner keeps its look. The stored normals are not touched;
// PR_InitializeFaceNormals and then PR_InitializeVertexNormals bring them into line.
void PR_FlipFaceNormals(PR_Object* model) {
  if (Missing("PR_FlipFaceNormals", model, 1)) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    for (int f = 0; f < segment.faceCount; ++f) {
      PR_Face& face = segment.faces[f];
      std::swap(face.vertices[0], face.vertices[2]);
      std::swap(face.u[0], face.u[2]);
      std::swap(face.v[0], face.v[2]);
      std::swap(face.colors[0], face.colors[2]);
    }
  }
}

void PR_SetObjectFaceFlags(PR_Object* model, uint8_t bits, int mode) {
  if (Missing("PR_SetObjectFaceFlags", model, 1)) return;
  if (mode < 0 || mode > 2) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    for (int f = 0; f < segment.faceCount; ++f) {
      uint8_t& flags = segment.faces[f].flags;
      // With flags 0x05 and bits 0x04, mode 0 leaves 0x05, mode 1 gives 0x01 and mode 2 gives
      // 0x04.
      if (mode == 0) flags |= bits;
      else if (mode == 1) flags &= uint8_t(~bits);
      else flags = bits;
    }
  }
}

// Moves only the vertices in the segments' arrays. Bounding boxes keep their old values until
// PR_ObjectCalcBoundingBox runs; normals are unaffected by a shift.
void PR_TranslateObjectVertices(PR_Object* model, float x, float y, float z) {
  if (Missing("PR_TranslateObjectVertices", model, 1)) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    for (int v = 0; v < segment.vertexCount; ++v) {
      segment.vertices[v].x += x;
      segment.vertices[v].y += y;
      segment.vertices[v].z += z;
    }
  }
}

// Takes the largest distance from the centre to a side, not to a corner: a 4 by 2 by 2 box has
// radius 2 although its corners lie about 2.45 away. The centre must be set first.
float PR_CalcBoundingBoxRadius(const PR_BoundingBox* box) {
  const float* c = box->center;
  return std::max({c[0] - box->minX, c[1] - box->minY, c[2] - box->minZ,  //
                   box->maxX - c[0], box->maxY - c[1], box->maxZ - c[2]});
}

// Corners, centre and radius from the six extremes.
static void CompleteBox(PR_BoundingBox& box) {
  // Each row of pick selects the minimum (0) or maximum (1) per axis, so {1, 1, 0} becomes (maxX,
  // maxY, minZ). The rows must keep the corner order documented for PR_BoundingBox.
  const float xs[2] = {box.minX, box.maxX}, ys[2] = {box.minY, box.maxY}, zs[2] = {box.minZ, box.maxZ};
  static const int pick[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int i = 0; i < 8; ++i) {
    box.corners[i][0] = xs[pick[i][0]];
    box.corners[i][1] = ys[pick[i][1]];
    box.corners[i][2] = zs[pick[i][2]];
  }
  // From -2 to 6 the centre is -2 + 8 * 0.5 = 2, and that axis contributes 4 to the radius.
  box.center[0] = box.minX + (box.maxX - box.minX) * 0.5f;
  box.center[1] = box.minY + (box.maxY - box.minY) * 0.5f;
  box.center[2] = box.minZ + (box.maxZ - box.minZ) * 0.5f;
  box.radius = PR_CalcBoundingBoxRadius(&box);
}

// Works in the segment's stored coordinates, with no matrix applied. A segment without vertices
// keeps the box it had.
void PR_SegmentCalcBoundingBox(PR_Segment* segment) {
  if (Missing("PR_SegmentCalcBoundingBox", segment, 1)) return;
  if (segment->vertexCount <= 0 || !segment->vertices) return;
  PR_BoundingBox& box = segment->box;
  const PR_Vertex* v = segment->vertices;
  // Starting from a real vertex rather than zero keeps the origin out of a box that lies wholly to
  // one side of it.
  box.minX = box.maxX = v[0].x;
  box.minY = box.maxY = v[0].y;
  box.minZ = box.maxZ = v[0].z;
  for (int i = 1; i < segment->vertexCount; ++i) {
    box.minX = std::min(box.minX, v[i].x), box.maxX = std::max(box.maxX, v[i].x);
    box.minY = std::min(box.minY, v[i].y), box.maxY = std::max(box.maxY, v[i].y);
    box.minZ = std::min(box.minZ, v[i].z), box.maxZ = std::max(box.maxZ, v[i].z);
  }
  CompleteBox(box);
}

// Does the same for vertices held in hardware buffers, walking each group's chain of batches. The
// position is taken to be the first three floats of each vertex.
void PR_SegmenBufferCalcBoundingBox(PR_Segment* segment, PR_SegmentBuffer* buffer) {
  if (!segment || !buffer || buffer->groupCount <= 0 || !buffer->groups) return;
  PR_BoundingBox& box = segment->box;
  bool empty = true;
  // If no vertex can be read, these reversed limits remain. When PR_ObjectCalcBoundingBox merges
  // them, another segment's limits win as long as they lie within 9999.99 of zero.
  box.minX = box.minY = box.minZ = 9999.99f;
  box.maxX = box.maxY = box.maxZ = -9999.99f;
  for (int g = 0; g < buffer->groupCount; ++g) {
    for (const PR_BufferBatch* b = buffer->groups[g].batches; b; b = b->next) {
      // Three floats take 12 bytes, so a smaller stride cannot hold a position.
      if (!b->vertexBuffer || b->stride < 12) continue;
      const auto* data = static_cast<const uint8_t*>(PR_LockVertexBuffer(b->vertexBuffer));
      if (!data) continue;
      for (int i = 0; i < b->vertexCount; ++i) {
        float p[3];
        memcpy(p, data + size_t(i) * size_t(b->stride), sizeof p);
        // The first vertex read replaces the starting limits, so coordinates beyond 9999.99 are
        // still measured correctly.
        if (empty) {
          box.minX = box.maxX = p[0], box.minY = box.maxY = p[1], box.minZ = box.maxZ = p[2];
          empty = false;
        }
        box.minX = std::min(box.minX, p[0]), box.maxX = std::max(box.maxX, p[0]);
        box.minY = std::min(box.minY, p[1]), box.maxY = std::max(box.maxY, p[1]);
        box.minZ = std::min(box.minZ, p[2]), box.maxZ = std::max(box.maxZ, p[2]);
      }
      PR_UnlockVertexBuffer(b->vertexBuffer);
    }
  }
  CompleteBox(box);
}

// Refreshes every segment's box first, then merges them into the model's box, whose corners,
// centre and radius are worked out anew from the merged limits.
void PR_ObjectCalcBoundingBox(PR_Object* model) {
  if (Missing("PR_ObjectCalcBoundingBox", model, 1)) return;
  if (model->segmentCount <= 0 || !model->segments) return;
  // A segment drawn only from hardware buffers takes its box from them.
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    if (segment.vertexCount > 0 || !model->segmentBuffers) PR_SegmentCalcBoundingBox(&segment);
    else PR_SegmenBufferCalcBoundingBox(&segment, &model->segmentBuffers[s]);
  }
  PR_BoundingBox& box = model->box;
  // Segment 0 seeds the limits, which is why the merging loop starts at 1.
  const PR_BoundingBox& first = model->segments[0].box;
  box.minX = first.minX, box.maxX = first.maxX;
  box.minY = first.minY, box.maxY = first.maxY;
  box.minZ = first.minZ, box.maxZ = first.maxZ;
  for (int s = 1; s < model->segmentCount; ++s) {
    const PR_BoundingBox& b = model->segments[s].box;
    box.minX = std::min(box.minX, b.minX), box.maxX = std::max(box.maxX, b.maxX);
    box.minY = std::min(box.minY, b.minY), box.maxY = std::max(box.maxY, b.maxY);
    box.minZ = std::min(box.minZ, b.minZ), box.maxZ = std::max(box.maxZ, b.maxZ);
  }
  CompleteBox(box);
}

// Frees a block through the library's hook and forgets it.
template <typename T>
static void Release(T*& block) {
  if (block) PR_MemFree(block);
  block = nullptr;
}

// Frees what the segment owns but not the record itself, since a model's segments sit in one array
// that PR_FreeObject releases. Child and sibling links are not followed.
void PR_FreeSegment(PR_Segment* segment) {
  if (Missing("PR_FreeSegment", segment, 1)) return;
  Release(segment->name);
  Release(segment->faces);
  Release(segment->vertices);
  Release(segment->screenVertices);
  Release(segment->rotationKeys);
  Release(segment->positionKeys);
  Release(segment->scaleKeys);
  // The second test keeps the loop inside the seven-entry array even if layerCount is larger.
  for (int k = 0; k < segment->layerCount && k < 7; ++k) Release(segment->layers[k]);
  std::fill_n(segment->layers, 7, nullptr);
  // The segment's own lights would otherwise outlive it.
  Release(segment->lights.lights);
  segment->layerCount = 0;
  segment->lights = PR_LightList{};
}

// The record comes back zeroed, so its pointers are null and PR_FreeSegment can be called on it
// before anything is filled in. Returns null when memory runs out.
PR_Segment* PR_AllocSegment() {
  PR_Segment* segment = static_cast<PR_Segment*>(PR_MemAllocZeroed(sizeof(PR_Segment)));
  if (segment) segment->flags = PR_SEGMENT_NEW;
  return segment;
}

// Counts in whole vertices and checks no bounds; PR_GetVertexNumber is the inverse and needs a
// vertex from the same array.
PR_Vertex* PR_GetVertexPointer(PR_Vertex* vertices, int n) { return vertices + n; }

int PR_GetVertexNumber(const PR_Vertex* vertices, const PR_Vertex* vertex) { return int(vertex - vertices); }

void PR_FreeObject(PR_Object* model) {
  if (!model) return;
  // The hardware buffers go first, while the model still has its segments and their count. After
  // that each segment's contents go before the array that holds them, and the model record goes
  // last.
  PR_FreeD3DSegmentBuffer(model);
  if (model->segments)
    for (int s = 0; s < model->segmentCount; ++s) PR_FreeSegment(&model->segments[s]);
  Release(model->segments);
  Release(model->name);
  PR_MemFree(model);
}

// An empty prefix matches any text. The casts are needed because toupper is undefined for negative
// char values.
static bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix)))
      return false;  // also stops at the end of the text
  }
  return true;
}

// Returns the first match in array order, skipping unnamed segments; a null entity, name or model
// gives null. The result points into the model, so it is valid only as long as the model is.
template <typename Match>
static PR_Segment* Find(const PR_Entity* entity, const char* name, Match match) {
  if (!entity || !name || !entity->model) return nullptr;
  const PR_Object* model = entity->model;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    if (segment.name && match(segment.name, name)) return &segment;
  }
  return nullptr;
}

// The name \"arm\" finds \"ARM_left\" as well as \"Armor\", whichever comes first in the model.
PR_Segment* PR_FindSegment(const PR_Entity* entity, const char* name) {
  return Find(entity, name, StartsWithNoCase);
}

PR_Segment* PR_FindSegmentExact(const PR_Entity* entity, const char* name) {
  return Find(entity, name, [](const char* a, const char* b) { return R0CStrCompareNoCase(a, b) == 0; });
}

// A cube test: each axis difference within the summed radius, inclusive.
static int WithinCube(const float a[3], const float b[3], float r) {
  // With r = 3, centres at (0, 0, 0) and (3, 3, 3) count as touching, although they are about 5.2
  // apart; a true sphere test would reject them.
  for (int k = 0; k < 3; ++k) {
    float d = a[k] - b[k];
    if (d < -r || d > r) return 0;
  }
  return 1;
}

// Compares the transformed centres, which the bounding box functions here do not fill in, so they
// must be current before the call.
int PR_SegmentCollideRadius(const PR_Segment* a, const PR_Segment* b) {
  return WithinCube(a->box.transformedCenter, b->box.transformedCenter, a->box.radius + b->box.radius);
}

// Measures from the entities' positions, not from their box centres. Both entities must have a
// model.
int PR_EntityCollideRadius(const PR_Entity* a, const PR_Entity* b) {
  return WithinCube(a->placement.position, b->placement.position, a->model->box.radius + b->model->box.radius);
}

// The sphere is treated as a cube with the given radius as half its side, so points near the
// cube's corners also count as inside.
int PR_SphereInEntity(const PR_Entity* entity, float x, float y, float z, float radius) {
  const float point[3] = {x, y, z};
  return WithinCube(entity->placement.position, point, entity->model->box.radius + radius);
}
