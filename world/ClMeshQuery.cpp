// The mesh queries' shared state and their per-triangle steps: trees and
// grid maps walk their own structures and hand each triangle here.
#include "ClMeshQuery.h"

#include <cmath>
#include <cstring>

// Holds the one query state that trees and grid maps share, and the steps that work on it. A
// beginning clears the counts, copies the primitive in and returns the box to walk; the walker
// then passes each triangle to the matching step until one returns false. Sphere and box steps
// write straight to the caller's output, the ray step keeps its nearest hit, and the sweep steps
// gather records that a finish filters and copies out. The gathered tests reuse those records
// afterwards, so they depend on no other query having begun since the sweep.
ClMeshQuery g_ClMeshQuery;

static constexpr float kWindow = 0.01f;  // swept contacts this close to the best are kept

void ClMeshQueryReset() { memset(&g_ClMeshQuery, 0, sizeof g_ClMeshQuery); }

// Old records stay in the list; the zero count alone makes them void. The best distance is not
// reset here: the sweeps set their own, and the ray reads it only after a first hit.
static void Begin(ClContactSet* output) {
  ClMeshQuery& q = g_ClMeshQuery;
  q.found = 0;
  q.gathered = 0;
  q.output = output;
  if (output) output->count = 0;
}

// A null output is never full, so a query without one is not stopped by lack of room.
static bool Full(const ClContactSet* output) {
  return output && output->count >= output->capacity;
}

MpAabb ClMeshQueryBeginSphere(const MpBoundSphere* sphere, ClContactSet* output) {
  Begin(output);
  g_ClMeshQuery.sphere = *sphere;
  MpAabb box;
  MpBoundSphereGetBox(sphere, &box);
  return box;
}

MpAabb ClMeshQueryBeginBox(const MpObb* box, ClContactSet* output) {
  Begin(output);
  g_ClMeshQuery.boxMatrix = *box->matrix;
  // The box points at the copied matrix, not at the caller's, which may therefore change or go
  // away before the steps run.
  g_ClMeshQuery.box = {box->minimum, box->maximum, &g_ClMeshQuery.boxMatrix};
  MpAabb bounds;
  MpObbGetBounds(box, &bounds);
  return bounds;
}

MpAabb ClMeshQueryBeginSweepSphere(const MpSegment* path, float radius, ClContactSet* output) {
  Begin(output);
  g_ClMeshQuery.segment = *path;
  g_ClMeshQuery.radius = radius;
  // Only a starting value: the first contact found replaces it, whatever its distance.
  g_ClMeshQuery.best = path->length;
  MpAabb box;
  MpSegmentGetBounds(path, &box);
  box.minimum -= MpVector3D{radius, radius, radius};
  box.maximum += MpVector3D{radius, radius, radius};
  return box;
}

MpAabb ClMeshQueryBeginSweepBox(const MpObb* box, const MpMatrix43* endMatrix, ClContactSet* output) {
  MpAabb start = ClMeshQueryBeginBox(box, output), moved = start;
  // Only the translation of the end matrix is read, so the box keeps its starting rotation for the
  // whole sweep.
  MpSegmentInit(&g_ClMeshQuery.segment, &box->matrix->translation, &endMatrix->translation);
  g_ClMeshQuery.best = g_ClMeshQuery.segment.length;
  moved.minimum += g_ClMeshQuery.segment.delta;
  moved.maximum += g_ClMeshQuery.segment.delta;
  // Covers the start, the end and all between: bounds of 0 to 2 moved by 5 give 5 to 7, and the
  // walk takes 0 to 7.
  MpAabbUnion(&start, &moved, &start);
  return start;
}

MpAabb ClMeshQueryBeginRay(const MpSegment* segment) {
  Begin(nullptr);
  g_ClMeshQuery.segment = *segment;
  MpAabb box;
  MpSegmentGetBounds(segment, &box);
  return box;
}

int ClMeshQueryFinishRay(MpVector3D* point, MpVector3D* normal, uint32_t* surface) {
  const ClMeshQuery& q = g_ClMeshQuery;
  // On a miss the caller's outputs keep their old values.
  if (!q.found) return 0;
  if (point) *point = q.point;
  if (normal) *normal = q.normal;
  if (surface) *surface = q.surface;
  return 1;
}

// Fills a record's triangle fields.
static void Describe(ClContact* c, const ClTriangle* triangle, uint32_t surface) {
  c->plane = triangle->plane;
  c->surface = int32_t(surface);
  c->triangle = *triangle;
}

bool ClMeshQuerySphere(const ClTriangle* triangle, uint32_t surface) {
  ClMeshQuery& q = g_ClMeshQuery;
  ClContactSet* out = q.output;
  // Tested before the triangle so that a set without room is never written past its end. Contacts
  // are stored in walk order, not by depth.
  if (Full(out)) return false;
  MpVector3D point, normal;
  float depth;
  if (!ClTriangleSphereContact(triangle, &q.sphere, &point, &normal, &depth)) return true;
  q.found = 1;
  if (!out) return true;
  ClContact* c = &out->contacts[out->count++];
  Describe(c, triangle, surface);
  c->point = point, c->normal = normal, c->depth = depth;
  return !Full(out);
}

// The box test into a local output of 4 records with the caller's flags.
static int LocalBoxTest(const ClTriangle* triangle, const MpVector3D* motion, ClContact local[4]) {
  ClMeshQuery& q = g_ClMeshQuery;
  // The triangle's results land in a set of their own, so they can be added behind contacts
  // already in the output. The caller's flags are passed on; without an output they are 0.
  ClContactSet set = {q.output ? q.output->flags : 0, 4, 0, -1, -1, nullptr, local};
  return ClTriangleBoxTest(triangle, &q.box, motion, &set) ? set.count : 0;
}

bool ClMeshQueryBox(const ClTriangle* triangle, uint32_t surface) {
  ClMeshQuery& q = g_ClMeshQuery;
  ClContactSet* out = q.output;
  if (Full(out)) return false;
  ClContact local[4];
  int n = LocalBoxTest(triangle, nullptr, local);
  if (n == 0) return true;
  q.found = 1;
  // A triangle may be cut short: with capacity 6 and four contacts from each of two triangles, the
  // second adds only two and the step then returns false.
  for (int k = 0; out && k < n && !Full(out); k++) {
    ClContact* c = &out->contacts[out->count++];
    *c = local[k];
    // Has to follow the copy, which would otherwise overwrite the plane, surface and triangle.
    Describe(c, triangle, surface);
  }
  return !Full(out);
}

// Takes the next slot without a bounds test; both sweep steps check that the list has room before
// they call it.
static ClContact* Gather(const ClTriangle* triangle, uint32_t surface) {
  ClMeshQuery& q = g_ClMeshQuery;
  ClContact* c = &q.list[q.gathered++];
  Describe(c, triangle, surface);
  c->segment = q.segment;
  return c;
}

bool ClMeshQuerySweepSphere(const ClTriangle* triangle, uint32_t surface) {
  ClMeshQuery& q = g_ClMeshQuery;
  if (q.gathered >= CL_QUERY_MOST_CONTACTS) return false;
  MpVector3D centre, normal;
  float distance;
  if (!ClTriangleSweepSphere(triangle, &q.segment, q.radius, &centre, &distance, &normal)) return true;
  ClContact* c = Gather(triangle, surface);
  c->normal = normal;
  c->sphereCentre = centre;
  // The point lies on the sphere's surface towards the triangle: centre height 3, an upward normal
  // and radius 0.5 give 2.5.
  c->point = centre - normal * q.radius;
  c->sweep = distance;
  // The found test lets the first contact set the best even when it is no nearer than the starting
  // value.
  if (!q.found || distance < q.best) q.best = distance;
  q.found = 1;
  return q.gathered < CL_QUERY_MOST_CONTACTS;
}

bool ClMeshQuerySweepBox(const ClTriangle* triangle, uint32_t surface) {
  ClMeshQuery& q = g_ClMeshQuery;
  if (q.gathered >= CL_QUERY_MOST_CONTACTS) return false;
  ClContact local[4];
  // Gives both fields a defined value in case the box test leaves them unwritten, since whole
  // records are copied into the list.
  for (ClContact& c : local) c.sweep = 0.0f, c.sphereCentre = q.box.matrix->translation;
  int n = LocalBoxTest(triangle, &q.segment.delta, local);
  for (int k = 0; k < n && q.gathered < CL_QUERY_MOST_CONTACTS; k++) {
    // Points at the slot Gather is about to take. The copy goes first, then Gather fills in the
    // triangle fields and the segment of that same record and counts it.
    ClContact* c = &q.list[q.gathered];
    *c = local[k];
    Gather(triangle, surface);
    if (!q.found || c->sweep < q.best) q.best = c->sweep;
    q.found = 1;
  }
  return q.gathered < CL_QUERY_MOST_CONTACTS;
}

bool ClMeshQueryRay(const ClTriangle* triangle, uint32_t surface) {
  ClMeshQuery& q = g_ClMeshQuery;
  float t;
  // Of equal hits the first stays: values 7, 3 and 3 keep the first 3. The step always returns
  // true because a later triangle may still be nearer.
  if (!MpSegmentTriangleTest(&q.segment, triangle, &t) || (q.found && !(t < q.best))) return true;
  q.found = 1;
  q.best = t;
  MpSegmentPointAt(&q.segment, t, &q.point);
  q.normal = triangle->plane.normal;
  q.surface = surface;
  return true;
}

// Finishing -----------------------------------------------------------------

static ClContact* Next(ClContactSet* out) {
  // Claims the slot as it returns it, so the caller must fill it; null means there is no output or
  // no room left.
  return out && out->count < out->capacity ? &out->contacts[out->count++] : nullptr;
}

int ClMeshQueryFinishSweepSphere() {
  ClMeshQuery& q = g_ClMeshQuery;
  for (uint32_t k = 0; k < q.gathered; k++) {
    const ClContact& g = q.list[k];
    // The window is measured from the final best, which is why this waits until the walk is over.
    // Sweeps of 2, 2.004 and 2.5 keep the first two.
    if (g.sweep - q.best >= kWindow) continue;
    ClContact* c = Next(q.output);
    if (!c) break;
    *c = g;
    MpSegmentPointAt(&q.segment, g.sweep, &c->sphereCentre);
    c->normal = g.plane.normal;
    // The radius less the signed distance of the path's end from the plane. For a plane at height
    // 0 facing up and radius 0.5, an end at 0.2 gives 0.3 and an end at -1 gives 1.5.
    c->depth = q.radius - (MpVector3DDot(&g.plane.normal, &q.segment.end) + g.plane.d);
  }
  return q.gathered > 0;
}

int ClMeshQueryFinishSweepBoxFirst() {
  ClMeshQuery& q = g_ClMeshQuery;
  for (uint32_t k = 0; k < q.gathered; k++) {
    ClContact* c = Next(q.output);
    if (!c) break;
    *c = q.list[k];
    // What is left of the path after the touch: length 5 and sweep 2 give 3. No window applies, so
    // records go out in the order gathered until the output is full.
    c->depth = q.segment.length - c->sweep;
  }
  return q.gathered > 0;
}

int ClMeshQueryFinishSweepBoxBest() {
  ClMeshQuery& q = g_ClMeshQuery;
  for (uint32_t k = 0; k < q.gathered; k++) {
    if (q.list[k].sweep - q.best >= kWindow) continue;
    ClContact* c = Next(q.output);
    if (!c) break;
    *c = q.list[k];
  }
  // Tells whether the sweep touched anything, not how many records fitted, so it is also right for
  // a null output.
  return q.gathered > 0;
}

// Second phase ----------------------------------------------------------------

// Copies the plane contacts of the gathered triangles the sphere touches;
// with requireTriangle false, every plane the sphere touches counts.
static int SpherePlaneContacts(const MpBoundSphere* sphere, ClContactSet* output, bool requireTriangle) {
  ClMeshQuery& q = g_ClMeshQuery;
  int taken = 0;
  for (uint32_t k = 0; k < q.gathered; k++) {
    const ClContact& g = q.list[k];
    MpVector3D point, normal;
    float depth;
    if (requireTriangle && !ClTriangleSphereContact(&g.triangle, sphere, &point, &normal, &depth)) continue;
    if (!MpPlaneEquationSphereContact(&g.plane, sphere, &point, &normal, &depth)) continue;
    // Counted before room is sought, so that a touch without a free slot still keeps the caller
    // from falling back to bare planes.
    taken++;
    ClContact* c = Next(output);
    if (!c) break;
    *c = g;
    c->point = point, c->normal = normal, c->depth = depth;
  }
  return taken;
}

int ClMeshQuerySphereGathered(const MpBoundSphere* sphere, ClContactSet* output) {
  if (output) output->count = 0;
  if (!g_ClMeshQuery.found) return 0;
  // The second pass starts on an empty output, because a first pass that counts 0 has written
  // nothing.
  if (SpherePlaneContacts(sphere, output, true) == 0) SpherePlaneContacts(sphere, output, false);
  return output && output->count > 0;
}

int ClMeshQueryBoxGathered(const MpObb* box, ClContactSet* output) {
  if (output) output->count = 0;
  ClMeshQuery& q = g_ClMeshQuery;
  if (!q.found) return 0;
  // The triangles are tested afresh against the box as placed now; the gathered sweep and depth
  // play no part.
  for (uint32_t k = 0; k < q.gathered && !Full(output); k++) {
    const ClContact& g = q.list[k];
    ClContact local[4];
    ClContactSet set = {output ? output->flags : 0, 4, 0, -1, -1, nullptr, local};
    if (!ClTriangleBoxTest(&g.triangle, box, nullptr, &set)) continue;
    for (int i = 0; i < set.count; i++) {
      ClContact* c = Next(output);
      if (!c) break;
      *c = local[i];
      Describe(c, &g.triangle, uint32_t(g.surface));
    }
  }
  return output && output->count > 0;
}

int ClMeshQueryBoxPlanesGathered(const MpObb* box, ClContactSet* output) {
  if (output) output->count = 0;
  ClMeshQuery& q = g_ClMeshQuery;
  if (!q.found) return 0;
  for (uint32_t k = 0; k < q.gathered && !Full(output); k++) {
    const ClContact& g = q.list[k];
    ClContact local[3];
    ClContactSet set = {output ? output->flags : 0, 3, 0, -1, -1, nullptr, local};
    // The plane has no edges, so a box beside the triangle can touch it too; each plane yields at
    // most three contacts.
    if (!MpPlaneEquationBoxContacts(&g.plane, box, &set)) continue;
    for (int i = 0; i < set.count; i++) {
      ClContact* c = Next(output);
      if (!c) break;
      *c = local[i];
      Describe(c, &g.triangle, uint32_t(g.surface));
      // The plane test knows nothing of the sweep, so these two are carried over from the gathered
      // record.
      c->sphereCentre = g.sphereCentre;
      c->sweep = g.sweep;
    }
  }
  return output && output->count > 0;
}
