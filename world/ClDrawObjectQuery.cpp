// The draw-object queries: each begins a mesh query, walks the draw
// object's faces through one of the per-triangle steps and finishes as the
// trees do.
#include "ClDrawObjectQuery.h"

#include "ClMeshQuery.h"
#include "MpAabb.h"
#include "R0GrObjectGeometry.h"

#include <cstring>

// The face walk goes on to its end whatever a callback answers: once a step
// has said stop (its output full), the remaining faces are skipped here.
static bool (*s_step)(const ClTriangle*, uint32_t) = nullptr;
static bool s_stopped = false;

static int StepFace(R0GrObject*, const ClTriangle* triangle, const PR_Face* face) {
  if (!s_stopped && !s_step(triangle, face->material)) s_stopped = true;
  return s_stopped ? 0 : 1;
}

// The face callback takes no context argument, so the step travels in s_step. Callers pass the
// region from a ClMeshQueryBegin call, which therefore runs before the first face arrives. A null
// object walks nothing.
static void WalkFaces(R0GrObject* object, const MpAabb& region, bool (*step)(const ClTriangle*, uint32_t)) {
  s_step = step;
  s_stopped = false;
  if (object) R0GrObjectForEachFace(object, &region, StepFace);
  s_step = nullptr;
}

// The ray's best face, with what the texture coordinates need.
static struct {
  // Holds a face only once RayFace has taken one, and may still carry an earlier ray's, so read it
  // only after a hit.
  ClTriangle triangle;
  float u[3], v[3];
} s_rayFace;

// Learns whether ClMeshQueryRay accepted this face by comparing the query before and after: a
// first hit, or best falling from say 5 to 3, saves the face. A tie keeps the earlier one.
static int RayFace(R0GrObject*, const ClTriangle* triangle, const PR_Face* face) {
  const ClMeshQuery& q = g_ClMeshQuery;
  const int foundBefore = q.found;
  const float bestBefore = q.best;
  ClMeshQueryRay(triangle, face->material);
  if (q.found && (!foundBefore || q.best < bestBefore)) {
    s_rayFace.triangle = *triangle;
    memcpy(s_rayFace.u, face->u, sizeof s_rayFace.u);
    memcpy(s_rayFace.v, face->v, sizeof s_rayFace.v);
  }
  return 1;
}

int ClDrawObjectRayTest(R0GrObject* object, const MpSegment* segment, MpVector3D* point, MpVector3D* normal,
                        float* u, float* v, uint32_t* material) {
  const MpAabb region = ClMeshQueryBeginRay(segment);
  // Starts beyond the segment's end: with length 10 best is 11, so a hit at 10 still compares as
  // nearer.
  g_ClMeshQuery.best = segment->length + 1;
  if (object) R0GrObjectForEachFace(object, &region, RayFace);
  if (!ClMeshQueryFinishRay(point, normal, material)) return 0;
  float weights[3];
  // Uses the query's own hit point because the caller's point may be null. When the weights cannot
  // be computed, u and v stay untouched and the hit is still reported.
  if (u && v && ClTriangleBarycentric(&s_rayFace.triangle, &g_ClMeshQuery.point, weights) == 0) {
    *u = ClTriangleInterpolate(weights, s_rayFace.u[0], s_rayFace.u[1], s_rayFace.u[2]);
    *v = ClTriangleInterpolate(weights, s_rayFace.v[0], s_rayFace.v[1], s_rayFace.v[2]);
  }
  return 1;
}

int ClDrawObjectSphereTest(R0GrObject* object, const MpBoundSphere* sphere, ClContactSet* output) {
  WalkFaces(object, ClMeshQueryBeginSphere(sphere, output), ClMeshQuerySphere);
  return g_ClMeshQuery.found;
}

int ClDrawObjectBoxTest(R0GrObject* object, const MpObb* box, ClContactSet* output) {
  WalkFaces(object, ClMeshQueryBeginBox(box, output), ClMeshQueryBox);
  return g_ClMeshQuery.found;
}

int ClDrawObjectSweepSphere(R0GrObject* object, const MpSegment* segment, float radius, ClContactSet* output) {
  const MpAabb region = ClMeshQueryBeginSweepSphere(segment, radius, output);
  // The object's bounding sphere is checked against the swept region first, sparing the face walk
  // when they are apart.
  const MpBoundSphere reach = {object ? object->sphereCentre : MpVector3D{}, object ? object->sphereRadius : 0};
  if (!object || MpAabbClassifySphere(&region, &reach) == -1) return 0;
  WalkFaces(object, region, ClMeshQuerySweepSphere);
  return ClMeshQueryFinishSweepSphere();
}

// The object is ignored: the faces come from those gathered by the preceding sphere sweep, so no
// other query may run in between.
int ClDrawObjectSweepSphereContacts(R0GrObject*, const MpBoundSphere* sphere, ClContactSet* output) {
  return ClMeshQuerySphereGathered(sphere, output);
}

// The path runs from the box's own matrix to endMatrix; the answer comes from the finishing step,
// once the faces have been walked.
int ClDrawObjectSweepBox(R0GrObject* object, const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output) {
  WalkFaces(object, ClMeshQueryBeginSweepBox(box, endMatrix, output), ClMeshQuerySweepBox);
  return ClMeshQueryFinishSweepBoxBest();
}

// Depends on the preceding box sweep's gathered faces in the same way, with the box given at its
// resolved placement.
int ClDrawObjectSweepBoxContacts(R0GrObject*, const MpObb* box, ClContactSet* output) {
  return ClMeshQueryBoxGathered(box, output);
}
