// Spline curves in memory: building points and tangents, the segment
// lookup, Hermite positions, rotations and matrices, length, duration and
// time, the nearest point and the script track.
#include "MpSpline.h"

#include "MpGeometryUtil.h"
#include "PR_Memory.h"
#include "R0Anim.h"

#include <cmath>

// Evaluates curves through points that each may hold a position, a rotation or both. A distance or
// time first becomes a fraction t, FindSegment turns t into two neighbouring points and a local u,
// and Hermite or a slerp blends between them. MpSplineComputeTangents prepares the tangents and
// inverse spans that this path reads, so it must run after any change to positions, rotations or
// parameters. The playback time is stored as a fraction too, and script keys live on a separate
// track counted in steps.
static MpVector3D Add(MpVector3D a, MpVector3D b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
static MpVector3D Sub(MpVector3D a, MpVector3D b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static MpVector3D Scale(MpVector3D a, float k) { return {a.x * k, a.y * k, a.z * k}; }
static float Length(MpVector3D a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// Works component by component, so the result is a rate of change and not a unit rotation.
static MpQuaternion HalfDifference(const MpQuaternion& a, const MpQuaternion& b) {
  return {(a.x - b.x) * 0.5f, (a.y - b.y) * 0.5f, (a.z - b.z) * 0.5f, (a.w - b.w) * 0.5f};
}

// An integer from a float that may be out of range or no number: 0 then.
static int64_t Truncate(double value) {
  // The bound lies just under the largest int64_t, about 9.22e18, so the cast below stays defined.
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return 0;
  return int64_t(value);
}

static void FreePoints(MpSpline* curve) {
  // The array may be missing or half filled after a failed allocation. Points are allocated
  // zeroed, so whatever was not reached is a null pointer.
  for (uint32_t i = 0; curve->points && i < curve->count; i++) {
    PR_MemFree(curve->points[i].position);
    PR_MemFree(curve->points[i].rotation);
  }
  PR_MemFree(curve->points);
  curve->points = nullptr;
  curve->count = 0;
}

// An owned curve's track is either its own controller or a private flat
// copy of a resource's (one block, see MpSplineCreateFromResource).
static void FreeTrack(MpSpline* curve) {
  if (!curve->track) return;
  if (curve->track->ownership == R0ANIM_IN_BLOCK) {
    PR_MemFree(curve->track);
  } else {
    R0AnimFree(curve->track);
  }
  curve->track = nullptr;
}

static R0Anim* NewTrack() {
  R0Anim* track = R0AnimCreate(R0ANIM_ACCEPTED);
  // The track's length is the same step count that MpSplineFindScriptKey scales by, so a t of 1
  // falls on the track's end.
  if (track) R0AnimSetLength(track, MP_SPLINE_STEPS);
  return track;
}

int MpSplineSetPoints(MpSpline* curve, uint32_t count, const MpVector3D* positions, const MpQuaternion* rotations,
                      const float* parameters, uint32_t flags) {
  // Only an owned curve frees its old points; otherwise the pointer is just dropped. The input
  // arrays are read after this, so they must not lie inside the old points.
  if (curve->flags & MP_SPLINE_OWNED) FreePoints(curve);
  curve->points = nullptr;
  curve->count = 0;
  curve->speed = 1.0f;
  // The flags are replaced, not merged: a caller must pass MP_SPLINE_OWNED again, or MpSplineFree
  // will ignore the curve. The position and rotation bits are added from the arrays given.
  curve->flags = flags | (positions ? uint32_t(MP_SPLINE_POSITIONS) : 0u) | (rotations ? uint32_t(MP_SPLINE_ROTATIONS) : 0u);
  if (count == 0) return 0;
  curve->points = static_cast<MpSplinePoint*>(PR_MemAllocZeroed(count * sizeof(MpSplinePoint)));
  if (!curve->points) return -1;
  // Set before the points are filled, so that after a failure further down FreePoints still visits
  // each point.
  curve->count = count;
  for (uint32_t i = 0; i < count; i++) {
    MpSplinePoint& p = curve->points[i];
    if (positions) {
      p.position = static_cast<MpSplinePosition*>(PR_MemAllocZeroed(sizeof(MpSplinePosition)));
      if (!p.position) return -1;
      p.position->position = positions[i];
    }
    if (rotations) {
      p.rotation = static_cast<MpSplineRotation*>(PR_MemAllocZeroed(sizeof(MpSplineRotation)));
      if (!p.rotation) return -1;
      p.rotation->rotation = rotations[i];
    }
    if (parameters) p.parameter = parameters[i];
  }
  MpSplineComputeTangents(curve);
  return 0;
}

// Changes values in place and allocates nothing: entries past the curve's count are ignored, as
// are values for a point without that part. The stored length is not measured again.
int MpSplineUpdatePoints(MpSpline* curve, uint32_t count, const MpVector3D* positions, const MpQuaternion* rotations) {
  for (uint32_t i = 0; i < count && i < curve->count; i++) {
    if (positions && curve->points[i].position) curve->points[i].position->position = positions[i];
    if (rotations && curve->points[i].rotation) curve->points[i].rotation->rotation = rotations[i];
  }
  MpSplineComputeTangents(curve);
  return 0;
}

MpSpline* MpSplineCreate(uint32_t count, const MpVector3D* positions, const MpQuaternion* rotations,
                         const float* parameters, uint32_t flags, float length) {
  MpSpline* curve = static_cast<MpSpline*>(PR_MemAllocZeroed(sizeof(MpSpline)));
  if (!curve) return nullptr;
  // Takes only these bits from the caller; ownership is forced on.
  uint32_t kept = (flags & (MP_SPLINE_CLOSED | MP_SPLINE_UNIFORM | MP_SPLINE_ORIENT | MP_SPLINE_TIMED)) | MP_SPLINE_OWNED;
  // Must be set before anything can fail, because MpSplineFree returns at once for a curve without
  // it and the block would leak.
  curve->flags = MP_SPLINE_OWNED;
  curve->track = NewTrack();
  if (!curve->track || MpSplineSetPoints(curve, count, positions, rotations, parameters, kept) != 0) {
    MpSplineFree(curve);
    return nullptr;
  }
  if (length > 0) {
    curve->length = length;
  } else {
    // A timed curve would report its last parameter, not what was travelled.
    uint32_t timed = curve->flags & MP_SPLINE_TIMED;
    curve->flags &= ~MP_SPLINE_TIMED;
    curve->length = MpSplineMeasureLength(curve, 10000);
    curve->flags |= timed;
  }
  return curve;
}

int MpSplineFree(MpSpline* curve) {
  if (!curve || !(curve->flags & MP_SPLINE_OWNED)) return 0;
  FreeTrack(curve);
  FreePoints(curve);
  // The curve's own block goes last, since the track and the points are reached through it.
  PR_MemFree(curve);
  return 0;
}

static bool HasPosition(const MpSplinePoint& p) { return p.position; }
static bool HasRotation(const MpSplinePoint& p) { return p.rotation; }

// Shortens a tangent to the chord and keeps its direction: (6, 8, 0) with a chord of 5 becomes (3,
// 4, 0). A short segment beside a long one thus gets no tangent longer than itself.
static MpVector3D CutToChord(MpVector3D tangent, float chord) {
  float length = Length(tangent);
  return length > chord && length > 0 ? Scale(tangent, chord / length) : tangent;
}

void MpSplineComputeTangents(MpSpline* curve) {
  uint32_t n = curve->count;
  if (n == 0 || !curve->points) return;
  MpSplinePoint* pts = curve->points;
  bool closed = curve->flags & MP_SPLINE_CLOSED;
  for (uint32_t i = 0; i < n; i++) {
    const MpSplinePoint& prev = pts[(i + n - 1) % n];
    const MpSplinePoint& next = pts[(i + 1) % n];
    MpSplinePoint& p = pts[i];
    if (HasPosition(prev) && HasPosition(p) && HasPosition(next)) {
      // Half the way between the two neighbours: with these at x = 0 and x = 10 the tangent is 5.
      // The in-tangent is only a holding place here, and the chord pass at the end makes the final
      // pair from it.
      p.position->in = Scale(Sub(next.position->position, prev.position->position), 0.5f);
    }
    if (HasRotation(prev) && HasRotation(p) && HasRotation(next)) {
      p.rotation->tangent = HalfDifference(next.rotation->rotation, prev.rotation->rotation);
    }
    // The first segment is measured from 0, not from the first point's parameter, because on a
    // closed curve that one holds the end of the loop. Closed parameters of 1, 0.25 and 0.6 give
    // spans of 0.25, 0.35 and 0.4.
    float span = i == 0 ? (n > 1 ? pts[1].parameter : 0) : i + 1 == n ? pts[0].parameter - p.parameter
                                                                     : next.parameter - p.parameter;
    // Points that share a parameter get 1, which avoids a division by zero.
    p.inverseSpan = std::fabs(span) < 0.00001f ? 1.0f : 1.0f / span;
  }
  // The wrapped neighbours above joined the two ends. An open curve has no such link, so its ends
  // are redone from their single neighbour.
  if (!closed && n > 1) {
    MpSplinePoint& first = pts[0];
    MpSplinePoint& last = pts[n - 1];
    if (HasPosition(first) && HasPosition(pts[1])) {
      first.position->in = Scale(Sub(pts[1].position->position, first.position->position), 0.5f);
    }
    if (HasPosition(last) && HasPosition(pts[n - 2])) {
      last.position->in = Scale(Sub(last.position->position, pts[n - 2].position->position), 0.5f);
    }
    if (HasRotation(first) && HasRotation(pts[1])) {
      first.rotation->tangent = HalfDifference(pts[1].rotation->rotation, first.rotation->rotation);
    }
    if (HasRotation(last) && HasRotation(pts[n - 2])) {
      last.rotation->tangent = HalfDifference(last.rotation->rotation, pts[n - 2].rotation->rotation);
    }
  }
  // Each point's tangent serves both segments that meet at it, cut to each
  // segment's chord: read them all before the in-tangents are overwritten.
  MpVector3D* tangents = static_cast<MpVector3D*>(PR_MemAlloc(n * sizeof(MpVector3D)));
  if (!tangents) return;
  for (uint32_t i = 0; i < n; i++) tangents[i] = HasPosition(pts[i]) ? pts[i].position->in : MpVector3D{0, 0, 0};
  // A closed curve has one segment more, from the last point back to the first.
  uint32_t segments = closed ? n : n - 1;
  for (uint32_t s = 0; s < segments; s++) {
    MpSplinePoint& a = pts[s];
    MpSplinePoint& b = pts[(s + 1) % n];
    if (!HasPosition(a) || !HasPosition(b)) continue;
    float chord = Length(Sub(b.position->position, a.position->position));
    a.position->out = CutToChord(tangents[s], chord);
    b.position->in = CutToChord(tangents[(s + 1) % n], chord);
  }
  PR_MemFree(tangents);
}

// The stretch of curve around a t: its two end points, which still belong to the curve, and u, the
// share of the way from p0 to p1.
struct Segment {
  const MpSplinePoint* p0;
  const MpSplinePoint* p1;
  float u;
};

static bool FindSegment(const MpSpline* curve, float t, Segment* seg) {
  uint32_t n = curve->count;
  // Written as a negated comparison so that a t that is not a number is refused too.
  if (n == 0 || !curve->points || !(t >= 0.0f) || t > 1.0f) return false;
  const MpSplinePoint* pts = curve->points;
  bool closed = curve->flags & MP_SPLINE_CLOSED;
  // Both ends are the same point with u = 0, so blending gives that point for each valid t.
  if (n == 1) {
    *seg = {pts, pts, 0.0f};
    return true;
  }
  if (curve->flags & MP_SPLINE_UNIFORM) {
    uint32_t spans = closed ? n : n - 1;
    // Four points on an open curve make 3 spans, so t = 0.5 gives a = 1.5: the second segment at u
    // = 0.5.
    float a = t * float(spans);
    uint32_t i = uint32_t(a);
    if (i >= spans) i = spans - 1;  // t = 1 is the end of the last segment
    *seg = {&pts[i], &pts[(i + 1) % n], a - float(i)};
    return true;
  }
  // Takes the first point whose parameter reaches t as the segment's end, so parameters must rise
  // from the second point on.
  for (uint32_t i = 1; i < n; i++) {
    if (t > pts[i].parameter) continue;
    // On a closed curve the first point's parameter is the loop's end, so the first segment counts
    // from 0. With the second point at 0.25 the inverse span is 4, and t = 0.1 gives u = 0.4.
    float u = closed && i == 1 ? t * pts[0].inverseSpan : (t - pts[i - 1].parameter) * pts[i - 1].inverseSpan;
    *seg = {&pts[i - 1], &pts[i], u};
    return true;
  }
  // Past the last point only a closed curve goes on, back to its first point. An open curve has no
  // result there.
  if (!closed || t > pts[0].parameter) return false;
  const MpSplinePoint& last = pts[n - 1];
  *seg = {&last, &pts[0], (t - last.parameter) * last.inverseSpan};
  return true;
}

// Both points must have positions; the callers check this. At u = 0 the result is p0 and at u = 1
// it is p1. At u = 0.5 the positions weigh 0.5 each and the tangents 0.125 and -0.125.
static MpVector3D Hermite(const Segment& s) {
  float u = s.u, u2 = u * u, u3 = u2 * u;
  MpVector3D r = Scale(s.p0->position->position, 2 * u3 - 3 * u2 + 1);
  r = Add(r, Scale(s.p1->position->position, 3 * u2 - 2 * u3));
  r = Add(r, Scale(s.p0->position->out, u3 - 2 * u2 + u));
  return Add(r, Scale(s.p1->position->in, u3 - u2));
}

int MpSplineGetPositionAt(const MpSpline* curve, float t, MpVector3D* out) {
  Segment s;
  if (!FindSegment(curve, t, &s) || !s.p0->position || !s.p1->position) return 1;
  *out = Hermite(s);
  return 0;
}

int MpSplineGetRotationAt(const MpSpline* curve, float t, MpQuaternion* out) {
  Segment s;
  if (!FindSegment(curve, t, &s) || !s.p0->rotation || !s.p1->rotation) return 1;
  MpQuaternionSlerp(&s.p0->rotation->rotation, &s.p1->rotation->rotation, s.u, out);
  return 0;
}

int MpSplineGetMatrixAt(const MpSpline* curve, float t, MpMatrix43* out) {
  Segment s;
  if (!FindSegment(curve, t, &s)) return 1;
  bool rotations = s.p0->rotation && s.p1->rotation;
  bool positions = s.p0->position && s.p1->position;
  if (!rotations && !positions) return 1;
  // Starts from identity axes, so a curve without rotations still yields a usable matrix.
  MpMatrix43 m{};
  m.right = {1, 0, 0};
  m.up = {0, 1, 0};
  m.at = {0, 0, 1};
  if (rotations) {
    MpQuaternion q;
    MpQuaternionSlerp(&s.p0->rotation->rotation, &s.p1->rotation->rotation, s.u, &q);
    MpQuaternionToMatrix43(&q, &m);
  }
  if (positions) {
    MpVector3D p = Hermite(s);
    if (!rotations && (curve->flags & MP_SPLINE_ORIENT)) {
      // The facing comes from a second sample 0.005 away. Close to the end that sample would pass
      // t = 1 and be refused, so it is taken behind and the difference is reversed.
      bool nearEnd = t > 0.995f;
      MpVector3D other;
      if (MpSplineGetPositionAt(curve, nearEnd ? t - 0.005f : t + 0.005f, &other) == 0) {
        MpVector3D dir = nearEnd ? Sub(p, other) : Sub(other, p);
        // A direction along y would be parallel to the usual up vector and leave the sideways axis
        // undefined, so x serves as up.
        bool vertical = std::fabs(dir.x) < 0.00001f && std::fabs(dir.z) < 0.00001f;
        MpVector3D up = vertical ? MpVector3D{1, 0, 0} : MpVector3D{0, 1, 0};
        MpMatrix43FromAtUp(&m, &dir, &up);
      }
    }
    m.translation = p;
  }
  *out = m;
  return 0;
}

// t of a distance or time on a whole of that measure; false without one.
static bool Fraction(float value, double whole, float* t) {
  if (!(whole > 0)) return false;
  *t = float(double(value) / whole);
  return true;
}

// Nothing is clamped: on a length of 200 a distance of 50 gives t = 0.25, but 250 gives 1.25,
// which is refused with a result of 1.
int MpSplineGetPositionAtDistance(const MpSpline* curve, float distance, MpVector3D* out) {
  float t;
  return Fraction(distance, curve->length, &t) ? MpSplineGetPositionAt(curve, t, out) : 1;
}

int MpSplineGetRotationAtDistance(const MpSpline* curve, float distance, MpQuaternion* out) {
  float t;
  return Fraction(distance, curve->length, &t) ? MpSplineGetRotationAt(curve, t, out) : 1;
}

int MpSplineGetMatrixAtDistance(const MpSpline* curve, float distance, MpMatrix43* out) {
  float t;
  return Fraction(distance, curve->length, &t) ? MpSplineGetMatrixAt(curve, t, out) : 1;
}

int MpSplineGetPositionAtTime(const MpSpline* curve, float ms, MpVector3D* out) {
  float t;
  return Fraction(ms, MpSplineGetDuration(curve), &t) ? MpSplineGetPositionAt(curve, t, out) : 1;
}

int MpSplineGetRotationAtTime(const MpSpline* curve, float ms, MpQuaternion* out) {
  float t;
  return Fraction(ms, MpSplineGetDuration(curve), &t) ? MpSplineGetRotationAt(curve, t, out) : 1;
}

int MpSplineGetMatrixAtTime(const MpSpline* curve, float ms, MpMatrix43* out) {
  float t;
  return Fraction(ms, MpSplineGetDuration(curve), &t) ? MpSplineGetMatrixAt(curve, t, out) : 1;
}

// The stored time is already a fraction of the curve, so it serves directly as t.
int MpSplineGetCurrentMatrix(const MpSpline* curve, MpMatrix43* out) { return MpSplineGetMatrixAt(curve, curve->time, out); }
int MpSplineGetCurrentPosition(const MpSpline* curve, MpVector3D* out) { return MpSplineGetPositionAt(curve, curve->time, out); }
int MpSplineGetCurrentRotation(const MpSpline* curve, MpQuaternion* out) { return MpSplineGetRotationAt(curve, curve->time, out); }

// The running arc length where each segment starts, from 9999 samples.
void MpSplineReparameterize(MpSpline* curve) {
  uint32_t n = curve->count;
  if (n < 2 || !curve->points[0].position) return;
  float* starts = static_cast<float*>(PR_MemAllocZeroed(n * sizeof(float)));
  if (!starts) return;
  MpVector3D last = curve->points[0].position->position;
  const MpSplinePoint* segment = curve->points;
  double total = 0;
  for (int32_t k = 1; k <= 9999; k++) {
    Segment s;
    // Samples without positions are skipped and last stays put, so the next good sample bridges
    // the gap with a straight line.
    if (!FindSegment(curve, float(k) * 0.0001f, &s) || !s.p0->position || !s.p1->position) continue;
    MpVector3D p = Hermite(s);
    total += Length(Sub(p, last));
    last = p;
    // The first sample in a new segment fixes where that segment starts, at most one sampling step
    // late.
    if (s.p0 != segment) {
      segment = s.p0;
      starts[segment - curve->points] = float(total);
    }
  }
  if (total > 0) {
    // Each parameter becomes a share of the total: a start at 30 of 120 gives 0.25. This waits
    // until the sampling is over, because FindSegment reads these parameters.
    for (uint32_t i = 1; i < n; i++) curve->points[i].parameter = float(starts[i] / total);
    curve->points[0].parameter = 0;
    if (curve->flags & MP_SPLINE_CLOSED) {
      // The closing segment ends at the first point, so that point carries the loop's end.
      curve->points[0].parameter = 1;
    } else {
      // Set to exactly 1, so that t = 1 still finds a segment.
      curve->points[n - 1].parameter = 1;
    }
    // The inverse spans still belong to the old parameters and must be rebuilt.
    MpSplineComputeTangents(curve);
  }
  PR_MemFree(starts);
}

// Encloses the points and not the curve, which can bulge beyond them. Without any position the
// result is 1 and both outputs stay untouched.
int MpSplineGetBounds(const MpSpline* curve, MpVector3D* max, MpVector3D* min) {
  bool any = false;
  for (uint32_t i = 0; i < curve->count; i++) {
    if (!curve->points[i].position) continue;
    const MpVector3D& p = curve->points[i].position->position;
    if (!any) *max = *min = p;
    any = true;
    *max = {std::fmax(max->x, p.x), std::fmax(max->y, p.y), std::fmax(max->z, p.z)};
    *min = {std::fmin(min->x, p.x), std::fmin(min->y, p.y), std::fmin(min->z, p.z)};
  }
  return any ? 0 : 1;
}

float MpSplineMeasureLength(MpSpline* curve, int32_t samples) {
  if (curve->flags & MP_SPLINE_TIMED) return curve->count ? curve->points[curve->count - 1].parameter : 0;
  if (!curve->count || !curve->points[0].position) return 0;
  MpVector3D last = curve->points[0].position->position;
  float length = 0;
  // Adds up straight chords between samples; with samples = 4 they are taken at t = 0.25, 0.5 and
  // 0.75. A t that cannot be evaluated is left out.
  for (int32_t k = 1; k < samples; k++) {
    MpVector3D p;
    if (MpSplineGetPositionAt(curve, float(k) / float(samples), &p) != 0) continue;
    length += Length(Sub(p, last));
    last = p;
  }
  return length;
}

float MpSplineGetLength(const MpSpline* curve) { return curve->length; }
uint32_t MpSplineGetPointCount(const MpSpline* curve) { return curve->count; }
// Points into the curve's own array, so the result is valid only until the points are replaced or
// freed.
MpSplinePoint* MpSplineGetPoint(const MpSpline* curve, uint32_t i) { return i < curve->count ? &curve->points[i] : nullptr; }
bool MpSplineIsTimed(const MpSpline* curve) { return curve->flags & MP_SPLINE_TIMED; }
uint32_t MpSplineGetFrameCount(const MpSpline* curve) { return curve->frameCount; }
void MpSplineSetFrameCount(MpSpline* curve, uint32_t frames) { curve->frameCount = frames; }

float MpSplineGetSpeed(MpSpline* curve) {
  // A speed of zero is replaced for good here, while MpSplineGetDuration treats it as 1 without
  // storing it.
  if (curve->speed == 0) curve->speed = 1;
  return curve->speed;
}

void MpSplineSetSpeed(MpSpline* curve, float speed) { curve->speed = speed; }

uint32_t MpSplineGetDuration(const MpSpline* curve) {
  float speed = curve->speed == 0 ? 1.0f : curve->speed;
  // A timed curve counts the gaps between frames: 31 frames at speed 30 last 1000 ms. Otherwise a
  // length of 50 at speed 10 takes 5000 ms. The conversion to double keeps a frame count of 0 from
  // wrapping round; it gives -1.
  double span = MpSplineIsTimed(curve) ? double(curve->frameCount) - 1.0 : double(curve->length);
  int64_t ms = Truncate(span * 1000.0 / speed);
  // A negative or too large result becomes 0, which the callers take as no duration.
  return ms < 0 || ms > int64_t(UINT32_MAX) ? 0 : uint32_t(ms);
}

// A curve without duration stays at its start.
static void PutTime(MpSpline* curve, double time) {
  if (!std::isfinite(time)) time = 0;
  // Drops whole rounds: 2.25 becomes 0.25. Exactly 1 is kept, so a curve can rest at its end.
  if (time > 1.0) time -= std::floor(time);
  curve->time = float(time);
}

void MpSplineSetTime(MpSpline* curve, float ms) {
  uint32_t duration = MpSplineGetDuration(curve);
  PutTime(curve, duration ? double(ms) / duration : 0.0);
}

void MpSplineAdvanceTime(MpSpline* curve, float ms) {
  uint32_t duration = MpSplineGetDuration(curve);
  // At 0.9 of a 1000 ms curve, 300 ms more make 1.2, which wraps to about 0.2.
  PutTime(curve, curve->time + (duration ? double(ms) / duration : 0.0));
}

uint32_t MpSplineGetTime(const MpSpline* curve) {
  int64_t ms = Truncate(double(curve->time) * MpSplineGetDuration(curve));
  return ms < 0 ? 0 : uint32_t(ms);
}

// Squared distances order the same way as real ones, so the search needs no square root.
static float Distance2(const MpVector3D& a, const MpVector3D& b) {
  MpVector3D d = Sub(a, b);
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Samples the segment from point i to the next; records any closer sample.
static void Refine(const MpSpline* curve, uint32_t i, const MpVector3D& point, float step, float* best, float* t) {
  uint32_t n = curve->count;
  if (!(step > 0) || n < 2) return;  // a step that never advances refines nothing
  // The last point of an open curve starts no segment.
  if (i + 1 >= n && !(curve->flags & MP_SPLINE_CLOSED)) return;
  const MpSplinePoint& p0 = curve->points[i];
  Segment s = {&p0, &curve->points[(i + 1) % n], 0};
  if (!s.p0->position || !s.p1->position) return;
  for (int64_t k = 0;; k++) {
    // Multiplying instead of adding step each time keeps rounding errors from piling up. The step
    // is a share of the segment, so 0.25 tries u = 0, 0.25, 0.5 and 0.75.
    s.u = float(k) * step;
    if (!(s.u < 1.0f)) break;
    float d = Distance2(Hermite(s), point);
    if (d < *best) {
      *best = d;
      *t = s.u / p0.inverseSpan + p0.parameter;
    }
  }
}

int MpSplineFindNearest(const MpSpline* curve, const MpVector3D* point, float step, bool coarse, float* t) {
  uint32_t n = curve->count;
  if (!n || !curve->points[0].position) return 1;
  float best = Distance2(curve->points[0].position->position, *point);
  *t = 0;
  // The full search samples each segment, so its cost grows with the point count and with a
  // smaller step.
  if (!coarse) {
    for (uint32_t i = 0; i < n; i++) Refine(curve, i, *point, step, &best, t);
    return 1;
  }
  // The coarse search picks the nearest point first and samples just the two segments that meet
  // there. It is quicker, but can miss a closer stretch of curve between points that lie further
  // away.
  uint32_t nearest = 0;
  float nearestD = best;
  for (uint32_t i = 1; i < n; i++) {
    if (!curve->points[i].position) continue;
    float d = Distance2(curve->points[i].position->position, *point);
    if (d < nearestD) nearestD = d, nearest = i;
  }
  *t = curve->points[nearest].parameter;
  Refine(curve, (nearest + n - 1) % n, *point, step, &best, t);
  Refine(curve, nearest, *point, step, &best, t);
  return 1;
}

R0AnimKey* MpSplineFindScriptKeySteps(const MpSpline* curve, int32_t from, int32_t delta, int32_t* steps) {
  if (!curve->track) {
    // Without a track there is no key to stop at, so the whole delta is travelled.
    if (steps) *steps = from + delta;
    return nullptr;
  }
  return R0AnimGetKeyAtTime(curve->track, from, delta, steps);
}

R0AnimKey* MpSplineFindScriptKey(const MpSpline* curve, float from, float delta, float* t) {
  int32_t steps = 0;
  R0AnimKey* key = MpSplineFindScriptKeySteps(curve, MpRoundProduct(from, float(MP_SPLINE_STEPS)),
                                              MpRoundProduct(delta, float(MP_SPLINE_STEPS)), &steps);
  // Turns steps back into a fraction: 50000 steps give 0.5.
  if (t) *t = float(steps) * 0.00001f;
  return key;
}

R0AnimKey* MpSplineGetDefaultScriptKey(const MpSpline* curve) {
  return curve->track ? R0AnimGetDefaultKey(curve->track) : nullptr;
}

int MpSplineSetDefaultScriptKey(MpSpline* curve, uint32_t selector, void* reference, uint32_t size) {
  return curve->track ? R0AnimSetDefaultKey(curve->track, selector, reference, size) : -1;
}

int MpSplineSetScriptKeyCount(MpSpline* curve, int32_t count) {
  if (!curve->track) return -1;
  R0AnimSetKeyCount(curve->track, count);
  return 0;
}

int MpSplineSetScriptKey(MpSpline* curve, int32_t i, int32_t steps, uint32_t selector, void* reference, uint32_t size) {
  if (!curve->track) return -1;
  // The step must not be negative: the cast would turn -1 into 4294967295.
  return R0AnimSetKey(curve->track, i, uint32_t(steps), selector, reference, size);
}
