// Bounds of draw objects (bone boxes and spheres, the bounding sphere at a
// placement), picking by ray or screen point, sprite rectangles, the
// generated box and sphere models, and debug drawing of shapes and boxes.
#include "ClCollisionShape.h"
#include "ClContact.h"
#include "ClDrawObjectBounds.h"
#include "ClDrawObjectQuery.h"
#include "MpAabb.h"
#include "MpSegment.h"
#include "PR_ConvertTnL.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "R0GrDebugDraw.h"
#include "R0GrObjectGeometry.h"
#include "R0CHR_Instance.h"
#include "R0GrObjectInternal.h"
#include "R0TextureEdit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// Boxes and spheres. A character's bone is measured by the stored positions
// of the first layer's influences that name it with a weight above 0.3.

static const R0CHR_Layer* FirstLayer(const R0GrObject* object) {
  // Gives null at each gap in the chain (no character, no type, no layers), so callers test one
  // pointer. Later layers are not measured.
  const R0CHR_Instance* in = object->character;
  return in && in->type && in->type->layerCount > 0 ? &in->type->layers[0] : nullptr;
}

// Calls f(position) for every influence of the bone weighing above 0.3.
template <typename F> static void ForEachInfluence(const R0GrObject* object, int bone, F f) {
  // A missing layer or missing weights means no calls at all, so callers must set their results
  // for the empty case beforehand.
  const R0CHR_Layer* layer = FirstLayer(object);
  const R0CHR_WeightData* weights = layer ? layer->weights : nullptr;
  for (int s = 0; weights && s < weights->segmentCount; ++s)
    for (int v = 0; v < weights->segments[s].vertexCount; ++v) {
      // The limit is strict and tested per influence: with weights 0.5, 0.3 and 0.2 a vertex
      // counts for the first bone only, while 0.5 and 0.5 make it count for both. The position is
      // taken from the influence, not from the vertex.
      const R0CHR_VertexWeights& vertex = weights->segments[s].vertices[v];
      for (int i = 0; i < vertex.influenceCount; ++i)
        if (vertex.influences[i].bone == uint32_t(bone) && vertex.influences[i].weight > 0.3f) {
          const float* p = vertex.influences[i].position;
          f(MpVector3D{p[0], p[1], p[2]});
        }
    }
}

// The maximum comes before the minimum here and in R0GrObjectGetBoneBounds; swapped arguments
// would compile and turn the box inside out.
static void BoxCorners(const PR_BoundingBox& box, MpVector3D* max, MpVector3D* min) {
  *max = {box.maxX, box.maxY, box.maxZ};
  *min = {box.minX, box.minY, box.minZ};
}

// A plain model answers with its whole box whatever the bone. A character answers with its first
// layer's mesh box for bone -1 and otherwise with the box round the bone's influences. The result
// is 0 in every case, so a bone without influences shows only as a box of zeros.
int R0GrObjectGetBoneBounds(const R0GrObject* object, int bone, MpVector3D* max, MpVector3D* min) {
  *max = *min = {0, 0, 0};
  if (object->model) return BoxCorners(object->model->box, max, min), 0;
  const R0CHR_Layer* layer = object->character ? FirstLayer(object) : nullptr;
  if (!layer) return 0;
  // The cast lets 65535, a 16-bit -1, count as "whole object" too.
  if (int16_t(bone) == -1) {
    if (layer->mesh) BoxCorners(layer->mesh->box, max, min);
    return 0;
  }
  // The first point replaces the zero box. Without this the origin would be part of every box:
  // points with x from 5 to 7 would give 0 to 7.
  bool first = true;
  ForEachInfluence(object, bone, [&](const MpVector3D& p) {
    if (first) *max = *min = p, first = false;
    max->x = std::max(max->x, p.x), max->y = std::max(max->y, p.y), max->z = std::max(max->z, p.z);
    min->x = std::min(min->x, p.x), min->y = std::min(min->y, p.y), min->z = std::min(min->z, p.z);
  });
  return 0;
}

// Measures an upright shape about the y axis: the radius is the larger half side in x and z, the
// half height comes from y. A box from (0, 0, 0) to (4, 10, 6) gives centre (2, 5, 3), radius 3
// and half height 5. The box's upright edges lie outside that radius.
int R0GrObjectGetBoneSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius,
                            float* halfHeight) {
  MpVector3D max, min;
  R0GrObjectGetBoneBounds(object, bone, &max, &min);
  *centre = {(max.x + min.x) / 2, (max.y + min.y) / 2, (max.z + min.z) / 2};
  *radius = std::max((max.x - min.x) / 2, (max.z - min.z) / 2);
  *halfHeight = (max.y - min.y) / 2;
  return 0;
}

int R0GrObjectComputeSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius, int extent) {
  // Only a single bone of a character is measured point by point; a model, or bone -1, goes
  // through the box below.
  if (!object->model && int16_t(bone) != -1) {
    // With neither model nor character the outputs stay unwritten although the result is 0.
    if (!object->character) return 0;
    MpVector3D sum = {0, 0, 0};
    int n = 0;
    // The first pass finds the average position, the second the farthest point from it. Every
    // influence counts the same, so a dense cluster pulls the centre towards itself and the sphere
    // need not be the smallest one. Points at x 0, 0 and 3 give centre 1 and radius 2.
    ForEachInfluence(object, bone, [&](const MpVector3D& p) { sum.x += p.x, sum.y += p.y, sum.z += p.z, ++n; });
    *centre = n ? MpVector3D{sum.x / float(n), sum.y / float(n), sum.z / float(n)} : MpVector3D{0, 0, 0};
    // Squared distances are compared, so one square root at the end is enough; without influences
    // the radius stays 0.
    float most = 0;
    ForEachInfluence(object, bone, [&](const MpVector3D& p) {
      const float dx = p.x - centre->x, dy = p.y - centre->y, dz = p.z - centre->z;
      most = std::max(most, dx * dx + dy * dy + dz * dz);
    });
    *radius = std::sqrt(most);
    return 0;
  }
  MpAabb box;
  R0GrObjectGetBoneBounds(object, bone, &box.maximum, &box.minimum);
  // The extent choice matters only on this path; the bone path above ignores it.
  if (extent) MpAabbGetExtentSphere(&box, centre, radius);
  else MpAabbGetBoundingSphere(&box, centre, radius);
  return 0;
}

int R0GrObjectGetBoneBoundingSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius) {
  return R0GrObjectComputeSphere(object, bone, centre, radius, 0);
}

int R0GrObjectGetBoneExtentSphere(const R0GrObject* object, int bone, MpVector3D* centre, float* radius) {
  return R0GrObjectComputeSphere(object, bone, centre, radius, 1);
}

int R0GrObjectGetBoundingSphere(const R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale,
                                MpVector3D* centre, float* radius) {
  MpVector3D scaled = object->sphereCentre;
  float factor = 1.0f;
  // The centre is scaled in the object's own space, before the matrix moves it. The radius takes
  // the largest component so that an uneven scale still stays inside the sphere: radius 2 under
  // scale (1, 2, 3) becomes 6. A null scale leaves both as they are.
  if (scale) scaled.ScaleBy(*scale), factor = std::max({scale->x, scale->y, scale->z});
  MpMatrix43TransformPoint(matrix, &scaled, centre);
  *radius = object->sphereRadius * factor;
  return 0;
}

// The radius is passed on unchanged, so a scale held in the matrix moves the centre but does not
// widen the sphere.
int R0GrObjectGetWorldSphere(const R0GrObject* object, const MpMatrix43* matrix, MpVector3D* centre, float* radius) {
  MpMatrix43TransformPoint(matrix, &object->sphereCentre, centre);
  *radius = object->sphereRadius;
  return 0;
}

float R0GrObjectGetCollisionRadius(const R0GrObject* object) { return object->shape ? object->shape->radius : 0.0f; }

// ---------------------------------------------------------------------------
// Picking.

float R0GrObjectWrapUV(float value) {
  // The cast truncates toward zero, so a negative value leaves a fraction at or below 0 that needs
  // 1 added: -1.25 leaves -0.25 and gives 0.75. The value must fit an int.
  float wrapped = value - float(int(value));
  return value < 0 ? wrapped + 1.0f : wrapped;
}

// The current frame's texture and hotspot and the sprite's scale factors.
struct SpritePlace {
  R0TextureHandle texture;
  float tw, th, sx, sy;
  int left, top;
};

static bool PlaceSprite(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale, SpritePlace* out) {
  uint32_t count = 0;
  const R0GrSpriteFrame* frames = R0GrObjectGetFrameRecords(object, &count);
  if (!frames || count == 0) return false;
  // A current frame past the end is held to the last one; the empty list was turned away above,
  // since count - 1 would wrap round.
  const R0GrSpriteFrame& frame = frames[std::min(object->currentFrame, count - 1)];
  const uint32_t tw = R0TextureGetWidth(frame.texture), th = R0TextureGetHeight(frame.texture);
  out->texture = frame.texture;
  out->tw = float(tw), out->th = float(th);
  out->sx = out->sy = 1.0f;
  // A texture with a zero side skips this step, as its size is the divisor below.
  if (object->sizeToLargest && tw && th) {
    int32_t w, h;
    R0GrObjectGetSpriteSize(object, &w, &h);
    // The division is done on whole numbers before the conversion, so the factor is a whole
    // multiple: a largest width of 100 over a frame of 40 gives 2, not 2.5.
    out->sx = float(uint32_t(w) / tw), out->sy = float(uint32_t(h) / th);
  }
  if (scale) out->sx *= scale->x, out->sy *= scale->y;
  // The position is cut to a whole pixel before the scaled hotspot is taken off: x 100.7 with
  // hotspot 8 and factor 2 gives 100 - 16 = 84.
  out->left = int(float(int(matrix->translation.x)) - frame.hotspotX * out->sx);
  out->top = int(float(int(matrix->translation.y)) - frame.hotspotY * out->sy);
  return true;
}

static int TestSprite(R0GrObject* object, int x, int y, const MpMatrix43* matrix, const MpVector3D* scale,
                      uint32_t flags) {
  SpritePlace place;
  if (!PlaceSprite(object, matrix, scale, &place)) return 0;
  const int px = x - place.left, py = y - place.top;
  // The left and top edges belong to the sprite, the right and bottom ones do not: width 32 at
  // factor 2 accepts px from 0 to 63.
  if (px < 0 || py < 0 || px >= int(place.tw * place.sx) || py >= int(place.th * place.sy)) return 0;
  // Without flag 0x20 the rectangle alone decides. A hit is -1 and a miss 0, as in TestMesh.
  if (!(flags & 0x20)) return -1;
  // Dividing by the factor leads back to the texture's own pixels: px 63 at factor 2 gives 31, the
  // last column of a 32-wide texture.
  return R0TextureHitTest(place.texture, int(px / place.sx), int(py / place.sy)) ? -1 : 0;
}

static int TestMesh(R0GrObject* object, const MpSegment* segment, const MpMatrix43* matrix, const MpVector3D* scale,
                    ClContactSet* contacts, uint32_t flags) {
  MpMatrix43 inverse;
  // The segment is brought into the object's space instead of moving every vertex out. The inverse
  // holds for rotation and translation only, so a scale has to come in through its own argument.
  MpMatrix43InvertRigid(matrix, &inverse);
  MpVector3D start, end;
  MpMatrix43TransformPoint(&inverse, &segment->start, &start);
  MpMatrix43TransformPoint(&inverse, &segment->end, &end);
  if (scale) {
    // Placing an object scales first and then applies the matrix, so undoing it divides by the
    // scale last. No component of the scale may be 0.
    const MpVector3D shrink = {1 / scale->x, 1 / scale->y, 1 / scale->z};
    start.ScaleBy(shrink), end.ScaleBy(shrink);
  }
  MpSegment local;
  MpSegmentInit(&local, &start, &end);
  // Coordinates are requested only for the texture test or when the contact set wants them;
  // otherwise u and v stay 0, and those zeros are what the contact receives.
  const bool wantUV = (flags & 0x20) || (contacts && (contacts->flags & 0x8));
  MpVector3D point, normal;
  float u = 0, v = 0;
  uint32_t material = 0;
  if (!ClDrawObjectRayTest(object, &local, &point, &normal, wantUV ? &u : nullptr, wantUV ? &v : nullptr, &material))
    return 0;
  if (flags & 0x20) {
    // The hit reports a material row, while textures are kept by slot, hence the lookup. A row
    // without a slot gives -1, which yields no texture, and the hit then stands without a texture
    // test.
    const R0TextureHandle texture = R0GrObjectGetTexture(object, R0GrObjectFindMaterialByIndex(object, int(material)));
    if (texture) {
      u = R0GrObjectWrapUV(u), v = R0GrObjectWrapUV(v);
      // A miss on the texture ends the test before the contact set is touched, so the caller's
      // contacts keep their earlier content.
      if (!R0TextureHitTestScaled(texture, u, v)) return 0;
    }
  }
  if (contacts) {
    // Count and parts are filled in even when the set has no contact array; the details need one.
    contacts->count = 1;
    contacts->part = contacts->otherPart = -1;
    if (ClContact* c = contacts->contacts) {
      c->point = point, c->normal = normal, c->surface = int32_t(material);
      // The coordinates travel as raw floats in the contact's spare bytes, u in bytes 0 to 3 and v
      // in bytes 4 to 7. If the texture was tested they are the wrapped values.
      memcpy(c->unused, &u, 4), memcpy(c->unused + 4, &v, 4);
    }
  }
  return -1;
}

// Sprites are tested with the screen point and ignore the segment and contacts; models and
// characters use the segment and ignore x and y. The result is -1 for a hit, 0 for a miss or any
// other kind.
int R0GrObjectTestRay(R0GrObject* object, const MpSegment* segment, int x, int y, const MpMatrix43* matrix,
                      const MpVector3D* scale, ClContactSet* contacts, uint32_t flags) {
  switch (R0GrObjectGetKind(object)) {
    case R0GROBJ_SPRITE: return TestSprite(object, x, y, matrix, scale, flags);
    case R0GROBJ_MODEL:
    case R0GROBJ_CHARACTER: return TestMesh(object, segment, matrix, scale, contacts, flags);
    default: return 0;
  }
}

// Only a sprite with frames fills the rectangle. Models and characters return 1 and leave it
// alone; other kinds and sprites without frames return 0 and leave it alone too, so callers should
// set the four values beforehand.
int R0GrObjectGetScreenRect(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale, int* left,
                            int* top, int* right, int* bottom) {
  const int kind = R0GrObjectGetKind(object);
  if (kind == R0GROBJ_MODEL || kind == R0GROBJ_CHARACTER) return 1;
  SpritePlace place;
  if (kind != R0GROBJ_SPRITE || !PlaceSprite(object, matrix, scale, &place)) return 0;
  *left = place.left, *top = place.top;
  *right = int(place.tw * place.sx + float(place.left));
  *bottom = int(place.th * place.sy + float(place.top));
  return 0;
}

// ---------------------------------------------------------------------------
// Generated models: one named segment of own vertex records, faces with
// both material numbers set, flag byte 2 and the first texture set.

static PR_Object* NewModel(int vertexCount, int faceCount, const char* segmentName) {
  // Zeroed memory keeps the pointers not yet set null, so a half-built model can be handed to
  // PR_FreeObject on the failure paths below.
  auto* model = static_cast<PR_Object*>(PR_MemAllocZeroed(sizeof(PR_Object)));
  if (!model) return nullptr;
  model->lastKeyTime = -1;
  model->segments = static_cast<PR_Segment*>(PR_MemAllocZeroed(sizeof(PR_Segment)));
  if (!model->segments) return PR_FreeObject(model), nullptr;
  model->segmentCount = 1;
  PR_Segment& s = model->segments[0];
  const size_t nameBytes = strlen(segmentName) + 1;
  s.name = static_cast<char*>(PR_MemAlloc(uint32_t(nameBytes)));
  s.vertices = static_cast<PR_Vertex*>(PR_MemAllocZeroed(vertexCount * sizeof(PR_Vertex)));
  s.screenVertices = static_cast<PR_ScreenVertex*>(PR_MemAllocZeroed(vertexCount * sizeof(PR_ScreenVertex)));
  s.faces = static_cast<PR_Face*>(PR_MemAllocZeroed(faceCount * sizeof(PR_Face)));
  if (!s.name || !s.vertices || !s.screenVertices || !s.faces) return PR_FreeObject(model), nullptr;
  memcpy(s.name, segmentName, nameBytes);
  // The counts are set only after all four arrays exist, so a model freed early never claims
  // vertices or faces it does not have.
  s.vertexCount = vertexCount, s.faceCount = faceCount;
  // Each vertex points at the screen vertex of the same index in the parallel array.
  for (int v = 0; v < vertexCount; ++v) s.vertices[v].screen = &s.screenVertices[v];
  return model;
}

static void SetFace(PR_Segment& s, int f, int a, int b, int c, int material, const float uv[3][2]) {
  PR_Face& face = s.faces[f];
  const int corner[3] = {a, b, c};
  face.material = face.material2 = uint16_t(material);
  face.flags = 2;
  for (int k = 0; k < 3; ++k) {
    // A corner is stored both as an index and as a pointer into the segment's vertex array. The
    // two must agree, and the array must not move afterwards.
    face.indices[k] = corner[k];
    face.vertices[k] = &s.vertices[corner[k]];
    face.u[k] = uv[k][0], face.v[k] = uv[k][1];
  }
}

// Runs last: the box and the normals are derived from positions and faces, which must all be in
// place by then.
static void FinishModel(PR_Object* model) {
  PR_ObjectCalcBoundingBox(model);
  PR_InitializeFaceNormals(model);
  PR_InitializeVertexNormals(model);
}

// The output is written even on failure, as null beside the result -1.
int R0GrObjectBuildCubeModel(PR_Object** out, const MpVector3D* min, const MpVector3D* max, int material) {
  PR_Object* model = NewModel(8, 12, "box");
  *out = model;
  if (!model) return -1;
  PR_Segment& s = model->segments[0];
  const float x[2] = {min->x, max->x}, y[2] = {min->y, max->y}, z[2] = {min->z, max->z};
  // Each entry picks the minimum (0) or maximum (1) per axis. Corners 0 to 3 lie at the largest z
  // and 4 to 7 at the smallest; corner 6, {1, 1, 0}, is at largest x, largest y and smallest z.
  const int corners[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int v = 0; v < 8; ++v)
    s.vertices[v].x = x[corners[v][0]], s.vertices[v].y = y[corners[v][1]], s.vertices[v].z = z[corners[v][2]];
  // Each side lists its corners in order round the edge, counter-clockwise seen from outside, so
  // all twelve triangles wind the same way. Changing the order of one side would turn it inward.
  static const int sides[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}, {4, 5, 1, 0}, {3, 2, 6, 7}};
  // A side is cut along the diagonal from its first to its third corner, and both halves give
  // those two corners the same coordinates, so the texture meets there. Coordinates sit on the
  // faces because each of the eight vertices serves three sides.
  static const float firstUV[3][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}};
  static const float secondUV[3][2] = {{0.01f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
  for (int side = 0; side < 6; ++side) {
    const int* q = sides[side];
    SetFace(s, 2 * side, q[0], q[1], q[2], material, firstUV);
    SetFace(s, 2 * side + 1, q[0], q[2], q[3], material, secondUV);
  }
  FinishModel(model);
  return 0;
}

int R0GrObjectBuildSphereModel(PR_Object** out, const MpVector3D* centre, float radius, int material) {
  // Two poles and 8 rings of 16 make 130 vertices. The caps take 16 faces each and the 7 bands
  // between rings 32 each: 16 + 224 + 16 = 256. Both counts must change along with the loops.
  PR_Object* model = NewModel(130, 256, "sphere");
  *out = model;
  if (!model) return -1;
  PR_Segment& s = model->segments[0];
  float uv[130][2] = {{0, 0}, {0, 1}};
  s.vertices[0].x = centre->x, s.vertices[0].y = centre->y + radius, s.vertices[0].z = centre->z;
  s.vertices[1].x = centre->x, s.vertices[1].y = centre->y - radius, s.vertices[1].z = centre->z;
  // Rings count from 1 and follow the two poles: P(1, 0) is 2 and P(8, 15) is 129, the last
  // vertex.
  auto P = [](int j, int k) { return 2 + 16 * (j - 1) + k; };
  for (int j = 1; j <= 8; ++j)
    for (int k = 0; k < 16; ++k) {
      // The steps are 20 and 22.5 degrees, so the rings lie at 20 to 160 degrees from the top pole
      // and 16 steps close the circle.
      const float a = float(j) * 0.3490655720233917f, b = float(k) * 0.3926987648010254f;
      PR_Vertex& v = s.vertices[P(j, k)];
      v.x = centre->x + radius * std::sin(b) * std::sin(a);
      v.y = centre->y + radius * std::cos(a);
      v.z = centre->z + radius * std::cos(b) * std::sin(a);
      // u falls from 1 at k 0 to 0 at k 8, then from 0.875 at k 9 to 0.125 at k 15, so the texture
      // runs round the sphere twice.
      uv[P(j, k)][0] = k <= 8 ? 1.0f - float(k) / 8 : 2.0f - float(k) / 8;
      uv[P(j, k)][1] = float(j - 1) / 8;
    }
  int f = 0;
  // Copies each vertex's coordinates to the face corner and moves f on, so the calls below fill
  // the face array in order without gaps.
  auto face = [&](int a, int b, int c) {
    const float corners[3][2] = {{uv[a][0], uv[a][1]}, {uv[b][0], uv[b][1]}, {uv[c][0], uv[c][1]}};
    SetFace(s, f++, a, b, c, material, corners);
  };
  // The remainder joins the last vertex of a ring to its first: k 15 pairs with 0.
  for (int k = 0; k < 16; ++k) face(0, P(1, k), P(1, (k + 1) % 16));
  for (int j = 1; j <= 7; ++j)
    for (int k = 0; k < 16; ++k) {
      const int k1 = (k + 1) % 16;
      // Each four-cornered patch between two rings becomes two triangles sharing the edge from P(j
      // + 1, k) to P(j, k1).
      face(P(j, k), P(j + 1, k), P(j, k1));
      face(P(j + 1, k), P(j + 1, k1), P(j, k1));
    }
  // The ring vertices come in the opposite order to the top cap, because this cap is seen from
  // below; this keeps its faces turned outward.
  for (int k = 0; k < 16; ++k) face(1, P(8, (k + 1) % 16), P(8, k));
  FinishModel(model);
  return 0;
}

// With a device the generated model gets its drawing buffers at once.
static R0GrObject* AdoptForDrawing(PR_Object* model) {
  if (model && PR_GetHardwareState()->device) PR_ConvertObjectToTnL(model);
  return R0GrObjectAdoptModel(model);
}

R0GrObject* R0GrObjectCreateCube(const MpVector3D* min, const MpVector3D* max) {
  PR_Object* model = nullptr;
  // The result can be ignored because a failed build leaves the model null, which AdoptForDrawing
  // tests before converting.
  R0GrObjectBuildCubeModel(&model, min, max, 0);
  return AdoptForDrawing(model);
}

R0GrObject* R0GrObjectCreateSphere(const MpVector3D* centre, float radius, int material) {
  PR_Object* model = nullptr;
  R0GrObjectBuildSphereModel(&model, centre, radius, material);
  return AdoptForDrawing(model);
}

// ---------------------------------------------------------------------------
// Debug drawing.

static const R0GrMatrix43* AsGr(const MpMatrix43* m) { return reinterpret_cast<const R0GrMatrix43*>(m); }

int R0GrObjectDrawCollisionShape(int kind, const MpVector3D* centre, float radius, float secondRadius,
                                 const MpVector3D* min, const MpVector3D* max, const MpMatrix43* matrix,
                                 const MpVector3D* scale, int flags) {
  // The matrix and both corners are read before the kind is known, so they must be valid pointers
  // even for a sphere.
  MpMatrix43 m = *matrix;
  MpVector3D corners[2] = {*min, *max};
  float factor = 1.0f;
  if (scale) {
    MpMatrix43 scaling;
    MpMatrix43Scaling(&scaling, scale);
    // The scale is put in front of the placement, so it acts in the shape's own space.
    MpMatrix43Multiply(&scaling, matrix, &m);
    corners[0].ScaleBy(*scale), corners[1].ScaleBy(*scale);
    // A sphere's radius follows the x scale alone: radius 1 under scale (2, 5, 5) is drawn as 2.
    factor = scale->x;
  }
  switch (kind) {
    case CL_SHAPE_SPHERE: {
      MpVector3D at;
      MpMatrix43TransformPoint(&m, centre, &at);
      return R0GrDrawSphere(&at, radius * factor, flags), 0;
    }
    case CL_SHAPE_BOX:
      // This box stays parallel to the world axes: its corners are scaled and shifted, and the
      // matrix's rotation is not used. A corner at -1 with scale 2 and translation 10 ends at 8.
      corners[0] += m.translation, corners[1] += m.translation;
      return R0GrDrawBox(corners, nullptr, flags), 0;
    case CL_SHAPE_ORIENTED_BOX: {
      // Takes the unscaled corners, since m already holds the scale and the scaled copies would
      // apply it twice.
      const MpVector3D plain[2] = {*min, *max};
      return R0GrDrawBox(plain, AsGr(&m), flags), 0;
    }
    case CL_SHAPE_ELLIPSOID:
      // The drawing matrix carries the scale already, as for the oriented
      // box: scaled radii under it would draw the ellipsoid scaled twice.
      return R0GrDrawEllipsoidAt(centre, radius, secondRadius, radius, 16, AsGr(&m)), 0;
    default: return 0;
  }
}

// A character's boxes are those of its part models' segments.
int R0GrObjectDrawSegmentBoxes(R0GrObject* object, const float colour[4]) {
  R0GrSetDrawColor(colour);
  PR_Object* models[256];
  // A plain model is treated as a list of one; for a character, level -1 picks the current
  // instance and at most 256 part models are drawn.
  const int count = object->model ? (models[0] = object->model, 1) : R0GrObjectContentModels(object, -1, models, 256);
  for (int m = 0; m < count; ++m)
    for (int s = 0; s < models[m]->segmentCount; ++s) {
      const PR_Segment& seg = models[m]->segments[s];
      ClBounds bounds = {{seg.box.minX, seg.box.minY, seg.box.minZ}, {seg.box.maxX, seg.box.maxY, seg.box.maxZ}, {}};
      const float* w = seg.worldMatrix.m[0];
      // Takes the first three floats of each of the four rows and drops the fourth, so row 3 reads
      // w[12] to w[14]. Indexing from right relies on the four vectors of the bounds matrix lying
      // one after another.
      for (int r = 0; r < 4; ++r) (&bounds.matrix.right)[r] = {w[4 * r], w[4 * r + 1], w[4 * r + 2]};
      ClBoundsDebugDraw(&bounds, 1);
    }
  return 0;
}
