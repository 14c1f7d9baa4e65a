// Software transform and culling of segments through the active camera.
#include "PR_Transform.h"

#include "PR_Camera.h"
#include "PR_Math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Carries an entity's segments from model space to clipped screen positions on the processor.
// PR_TransformEntity hands each shown segment of the model to the segment or the sprite path; both
// follow the sibling with the parent's matrices and the child with their own world matrix before
// they deal with themselves. A segment then culls its box and, unless it has the hardware flag,
// projects its vertices; a sprite culls by depth and projects four corners. Camera, view matrix
// and viewport are the current ones, so they must be set first.
static uint32_t s_clippedVertices;

uint32_t PR_GetClippedVertices() { return s_clippedVertices; }

// The clip tests compare IEEE bit patterns as signed integers: for
// non-negative floats the order is the same, and a point behind the eye
// (negative z, a negative pattern) falls outside both side planes.
static int32_t Bits(float f) {
  int32_t i;
  // Copying the bytes keeps the bit pattern; a cast would convert the value, and reading through
  // an int pointer would break the aliasing rules.
  memcpy(&i, &f, sizeof i);
  return i;
}

uint16_t PR_ClipCode(float x, float y, float z, float farZ, float* factor) {
  const int32_t depth = Bits(z);
  // Returning before the division leaves *factor as the caller had it. Negative zero has another
  // pattern and goes on.
  if (depth == 0) return PR_CLIP_FAR;
  *factor = 1.0f / z;
  uint16_t code = 0;
  const int32_t bx = Bits(x), by = Bits(y);
  // Masking the sign bit gives the pattern of |x|. With z = 2 and x = -3, 0x40400000 exceeds
  // 0x40000000 and the sign picks the left plane; x = -2 gives equal patterns and counts as
  // inside.
  if ((bx & 0x7FFFFFFF) > depth) code |= bx < 0 ? PR_CLIP_LEFT : PR_CLIP_RIGHT;
  if ((by & 0x7FFFFFFF) > depth) code |= by < 0 ? PR_CLIP_BOTTOM : PR_CLIP_TOP;
  if (depth > Bits(farZ)) code |= PR_CLIP_FAR;
  return code;
}

struct Depths {
  float nearZ, farZ;
};

// Without an active camera the range is open: from depth 0 to the largest finite float.
static Depths CameraDepths() {
  const PR_Camera* camera = PR_GetActiveCamera();
  return camera ? Depths{camera->nearZ, camera->farZ} : Depths{0.0f, FLT_MAX};
}

static uint16_t OrthographicCode(const PR_Camera* camera, float x, float y, float z) {
  const float left = camera->ortho[0], right = camera->ortho[1], bottom = camera->ortho[2], top = camera->ortho[3];
  uint16_t code = 0;
  if (y > top) code |= PR_CLIP_BOTTOM;
  if (y < bottom) code |= PR_CLIP_TOP;
  if (x < left) code |= PR_CLIP_LEFT;
  if (x > right) code |= PR_CLIP_RIGHT;
  if (z < camera->nearZ) code |= PR_CLIP_NEAR;
  else if (z > camera->farZ) code |= PR_CLIP_FAR;
  return code;
}

void PR_TransformBoundingBox(const float (*corners)[3], float (*out)[3], uint32_t* codes, int count,
                             const PR_Matrix* modelView) {
  const PR_Camera* camera = PR_GetActiveCamera();
  const bool orthographic = camera && (camera->mode & PR_CAMERA_ORTHOGRAPHIC);
  const Depths depths = CameraDepths();
  for (int i = 0; i < count; ++i) {
    PR_ScreenVertex point{};
    PR_Math.TransformPoint(corners[i], modelView, &point);
    out[i][0] = point.x, out[i][1] = point.y, out[i][2] = point.z;
    if (orthographic) {
      codes[i] = OrthographicCode(camera, point.x, point.y, point.z);
      continue;
    }
    float factor;
    codes[i] = PR_ClipCode(point.x, point.y, point.z, depths.farZ, &factor);
    // Added to the side codes instead of replacing them as in Project, because PR_TransformSegment
    // ANDs the corners' codes and needs each plane a corner lies beyond.
    if (point.z < depths.nearZ) codes[i] |= PR_CLIP_NEAR;
  }
}

// Marker, near test, clip code and, for a point inside the view, the screen
// position clamped to the viewport's pixels. Returns the code.
static uint16_t Project(PR_ScreenVertex& v, const Depths& depths) {
  v.marker = PR_SCREEN_MARKER;
  // A vertex nearer than the near plane gets this code alone; its factor and screen position are
  // not written.
  if (v.z < depths.nearZ) return v.clipCode = PR_CLIP_NEAR;
  v.clipCode = PR_ClipCode(v.x, v.y, v.z, depths.farZ, &v.factor);
  v.factorCopy = v.factor;
  if (v.clipCode) return v.clipCode;
  const PR_Viewport* view = PR_GetCurrentViewport();
  // Inside the view x * factor lies in -1 to 1. With centre 320, half width 320, x = 1 and z = 2
  // the result is 320 + 0.5 * 320 = 480.
  v.screenX = std::clamp(view->centerX + v.x * v.factor * view->halfWidth, float(view->x1), float(view->x2));
  // Subtracted because screen rows grow downward while camera y grows upward.
  v.screenY = std::clamp(view->centerY - v.y * v.factor * view->halfHeight, float(view->y1), float(view->y2));
  return 0;
}

static void Accumulate(uint16_t code) {
  if (code != PR_CLIP_NEAR) s_clippedVertices |= code;
}

void PR_TransformVertexList(const PR_Vertex* vertices, PR_ScreenVertex* screen, int count,
                            const PR_Matrix* modelView) {
  // The total covers one list only, so it must be read before the next list is transformed.
  s_clippedVertices = 0;
  const Depths depths = CameraDepths();
  for (int i = 0; i < count; ++i) {
    PR_Math.TransformPoint(&vertices[i].x, modelView, &screen[i]);
    Accumulate(Project(screen[i], depths));
  }
}

static void TransformAny(PR_Entity* entity, PR_Segment* segment, const PR_Matrix* parent,
                         const PR_Matrix* parentRotation, const PR_Matrix* view) {
  if (segment->flags & PR_SEGMENT_SPRITE) PR_TransformSprite(entity, segment, parent, parentRotation, view);
  else PR_TransformSegment(entity, segment, parent, parentRotation, view);
}

// Puts the lights into camera space. Both callers do this before they cull, so a segment out of
// view still lights the scene.
static void MoveLightsToScene(PR_Segment* segment, const PR_Matrix& modelView) {
  PR_LightList& list = segment->lights;
  for (int i = 0; i < list.inUse && i < list.capacity; ++i) {
    PR_ScreenVertex point{};
    PR_Math.TransformPoint(list.lights[i].position, &modelView, &point);
    list.lights[i].transformed[0] = point.x;
    list.lights[i].transformed[1] = point.y;
    list.lights[i].transformed[2] = point.z;
  }
  PR_AddLightsToScene(&list);
}

static PR_Matrix Translation(float x, float y, float z) {
  PR_Matrix m;
  return *PR_MakeTranslationMatrix(&m, x, y, z);
}

// Pivot-centred scale and rotation, then the position; cached until the
// segment's pose changes.
static const PR_Matrix& LocalMatrix(PR_Entity* entity, int index, const PR_Segment* segment) {
  PR_Matrix& local = entity->segmentMatrices[index];
  // The cached matrix is returned unchecked: whoever alters a segment's scale, rotation or
  // position must set PR_ENTITY_CHANGED for its index, or the old pose stays.
  if (!(entity->segmentFlags[index] & PR_ENTITY_CHANGED)) return local;
  const PR_SegmentState& state = entity->segmentStates[index];
  const float* p = segment->pivot;
  PR_Matrix step;
  // With pivot x = 1, scale 2, no rotation and position 5, a vertex at x = 2 goes to 1, 2, 3 and
  // then 8. The pivot itself is moved only by the position.
  local = Translation(-p[0], -p[1], -p[2]);
  PR_MatrixThen(&local, PR_MakeScaleMatrix(&step, state.scale[0], state.scale[1], state.scale[2]), &local);
  PR_MatrixThen(&local, &state.rotation, &local);
  step = Translation(p[0], p[1], p[2]);
  PR_MatrixThen(&local, &step, &local);
  step = Translation(state.position[0], state.position[1], state.position[2]);
  PR_MatrixThen(&local, &step, &local);
  entity->segmentFlags[index] &= ~PR_ENTITY_CHANGED;
  return local;
}

// Reads the model's normals and writes only rotatedNormal, so rounding does not build up from
// frame to frame.
static void RotateNormals(PR_Segment* segment, const PR_Matrix& n) {
  for (int i = 0; i < segment->vertexCount; ++i) {
    PR_Vertex& v = segment->vertices[i];
    for (int k = 0; k < 3; ++k)
      v.rotatedNormal[k] =
          int16_t(std::lround(v.normal[0] * n.m[0][k] + v.normal[1] * n.m[1][k] + v.normal[2] * n.m[2][k]));
  }
}

void PR_TransformSegment(PR_Entity* entity, PR_Segment* segment, const PR_Matrix* parent,
                         const PR_Matrix* parentRotation, const PR_Matrix* view) {
  const bool software = !(segment->flags & PR_SEGMENT_HARDWARE);
  if (software) segment->normalMatrix = *parentRotation;
  // A sibling hangs from the same parent, so it gets the parent's matrices untouched.
  if (segment->sibling) TransformAny(entity, segment->sibling, parent, parentRotation, view);

  PR_Matrix world, normal, modelView;
  PR_MatrixThen(&LocalMatrix(entity, segment->index, segment), parent, &world);
  // Filled for software segments only, which is why the child call below tests software before it
  // passes this matrix on.
  if (software) PR_MatrixThen(&entity->segmentStates[segment->index].rotation, parentRotation, &normal);
  if (PR_Segment* child = segment->child) {
    // A sprite child turns with this segment; a segment child takes the
    // rotation this segment was given.
    const bool sprite = child->flags & PR_SEGMENT_SPRITE;
    TransformAny(entity, child, &world, sprite && software ? &normal : parentRotation, view);
  }
  PR_MatrixThen(&world, view, &modelView);
  segment->worldMatrix = world;
  MoveLightsToScene(segment, modelView);

  uint32_t codes[8], centreCode;
  PR_TransformBoundingBox(segment->box.corners, segment->box.transformedCorners, codes, 8, &modelView);
  PR_TransformBoundingBox(&segment->box.center, &segment->box.transformedCenter, &centreCode, 1, &modelView);
  // A bit survives the AND only when all eight corners lie beyond the same plane. Corners coded
  // 0x08 and 0x10 leave 0, so a box that spans the view is kept.
  uint32_t outside = codes[0];
  for (int i = 1; i < 8; ++i) outside &= codes[i];
  if (!(segment->flags & PR_SEGMENT_NEVER_CULLED) && outside) {
    segment->flags &= ~PR_SEGMENT_VISIBLE;
    // The child and sibling were transformed above, so culling this segment does not cull them.
    return;
  }
  segment->flags |= PR_SEGMENT_VISIBLE;
  if (!software) return;
  PR_TransformVertexList(segment->vertices, segment->screenVertices, segment->vertexCount, &modelView);
  // The total is still this segment's own, since its relatives were transformed before its vertex
  // list.
  if (s_clippedVertices == 0) segment->flags |= PR_SEGMENT_UNCLIPPED;
  else segment->flags &= ~PR_SEGMENT_UNCLIPPED;
  if (segment->flags & PR_SEGMENT_ROTATE_NORMALS) RotateNormals(segment, normal);
}

void PR_TransformSprite(PR_Entity* entity, PR_Segment* segment, const PR_Matrix* parent,
                        const PR_Matrix* parentRotation, const PR_Matrix* view) {
  segment->normalMatrix = *parentRotation;
  if (segment->sibling) TransformAny(entity, segment->sibling, parent, parentRotation, view);

  const PR_SegmentState& state = entity->segmentStates[segment->index];
  PR_Matrix local = Translation(state.position[0], state.position[1], state.position[2]);
  PR_Matrix world, modelView;
  PR_MatrixThen(&local, &state.rotation, &local);
  PR_MatrixThen(&local, parent, &world);
  if (segment->child) TransformAny(entity, segment->child, &world, parentRotation, view);
  PR_MatrixThen(&world, view, &modelView);
  segment->worldMatrix = world;
  MoveLightsToScene(segment, modelView);
  if (segment->vertexCount < 5) {  // a centre and four corners
    segment->flags &= ~PR_SEGMENT_VISIBLE;
    return;
  }

  PR_ScreenVertex* screen = segment->screenVertices;
  // The centre is only the anchor for the corners; it is not passed to Project and gets no clip
  // code here.
  PR_Math.TransformPoint(&segment->vertices[0].x, &modelView, &screen[0]);
  const float centre[3] = {screen[0].x, screen[0].y, screen[0].z};
  std::copy_n(centre, 3, segment->box.transformedCenter);
  const Depths depths = CameraDepths();
  const float r = segment->box.radius;
  // Only depth is tested, so a sprite beside the view stays visible and its corners carry the side
  // codes. With the near plane at 1, a centre at 0.5 with radius 0.5 just reaches 1 and is culled.
  if (!(segment->flags & PR_SEGMENT_NEVER_CULLED) && (centre[2] + r <= depths.nearZ || centre[2] - r >= depths.farZ)) {
    segment->flags &= ~PR_SEGMENT_VISIBLE;
    return;
  }
  segment->flags |= PR_SEGMENT_VISIBLE;

  // The screen-plane matrix: the camera's roll and the sprite's own turn,
  // its scale, then the view's 2x2 part.
  const PR_Camera* camera = PR_GetActiveCamera();
  const float degrees = (camera ? camera->roll : 0.0f) + state.angles[2];
  float cs[2];
  PR_Math.SinCos(degrees * 3.14159265f / 180.0f, cs);
  // Each column holds one scale factor, so the scale acts after the turn.
  const float turn[2][2] = {{cs[0] * state.scale[0], cs[1] * state.scale[1]},
                            {-cs[1] * state.scale[0], cs[0] * state.scale[1]}};
  float plane[2][2];
  for (int r2 = 0; r2 < 2; ++r2)
    for (int k = 0; k < 2; ++k) plane[r2][k] = turn[r2][0] * view->m[0][k] + turn[r2][1] * view->m[1][k];
  for (int i = 1; i <= 4; ++i) {
    const PR_Vertex& corner = segment->vertices[i];
    screen[i].x = centre[0] + corner.x * plane[0][0] + corner.y * plane[1][0];
    screen[i].y = centre[1] + corner.x * plane[0][1] + corner.y * plane[1][1];
    // The corners share the centre's depth, which keeps the sprite facing the camera; their own z
    // is ignored.
    screen[i].z = centre[2];
    Project(screen[i], depths);
  }
}

void PR_TransformEntity(PR_Entity* entity) {
  if (entity->flags & PR_ENTITY_HIDDEN) return;
  // Clears the entity's own mark; LocalMatrix clears the segments' marks one by one as it
  // rebuilds.
  entity->flags &= ~PR_ENTITY_CHANGED;
  const PR_Matrix* view = PR_GetViewMatrix();
  PR_Object* model = entity->model;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment* segment = &model->segments[s];
    // The sibling and child links of a hidden segment are not followed from here either.
    if (segment->flags & PR_SEGMENT_HIDDEN) continue;
    TransformAny(entity, segment, &entity->worldMatrix, &entity->placement.rotation, view);
  }
}
