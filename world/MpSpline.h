// Spline curves: control points with positions and optional rotations,
// evaluated as cubic Hermite segments over a parameter from 0 to 1, with an
// arc length, an optional duration, a current time and a script track whose
// keys (in 1/100000 steps of the curve) name scripts to run on passing them.
// The same 32-byte record lies inside the flat spline blocks of resources
// and files.
#pragma once
#include "MpMatrix43.h"
#include "MpQuaternion.h"
#include "MpVector3D.h"

#include <cstdint>

struct R0Anim;
struct R0AnimKey;

enum : uint32_t {
  MP_SPLINE_CLOSED = 0x8,
  MP_SPLINE_POSITIONS = 0x10,
  MP_SPLINE_ROTATIONS = 0x20,
  MP_SPLINE_UNIFORM = 0x40,
  MP_SPLINE_ORIENT = 0x80,
  MP_SPLINE_TIMED = 0x100,
  MP_SPLINE_OWNED = 0x1000,
};

constexpr int32_t MP_SPLINE_STEPS = 100000;  // script track steps over the whole curve

struct MpSplinePosition {
  MpVector3D position;
  MpVector3D in;
  MpVector3D out;
};
static_assert(sizeof(MpSplinePosition) == 36);

struct MpSplineRotation {
  MpQuaternion rotation;
  MpQuaternion tangent;
};
static_assert(sizeof(MpSplineRotation) == 32);

struct MpSplinePoint {
  MpSplinePosition* position;
  MpSplineRotation* rotation;
  float parameter;
  float inverseSpan;
};
static_assert(sizeof(MpSplinePoint) == 16);

struct MpSpline {
  uint32_t flags;
  uint32_t count;
  float length;
  uint32_t frameCount;
  MpSplinePoint* points;
  float speed;  // 0 is read as 1
  float time;  // current fraction
  R0Anim* track;  // kind 4, MP_SPLINE_STEPS long
};
static_assert(sizeof(MpSpline) == 32);

// Resource blobs and files. Preparing checks the block against the bytes
// held: 0, -1 when it was prepared before, RS_BLOB_BAD (left as it was).
int MpSplinePrepare(void* blob, uint32_t length);
MpSpline* MpSplineFromResource(void* blob);
MpSpline* MpSplineCreateFromResource(void* blob, uint32_t length);
uint32_t MpSplineGetSerializedSize(const MpSpline* curve);
// The bytes written, 0 when the buffer is smaller.
uint32_t MpSplineSerialize(const MpSpline* curve, void* buffer, uint32_t bufferSize);
MpSpline* MpSplineLoadFile(const char* path);
int MpSplineSaveFile(const MpSpline* curve, const char* path);  // 0, or -1 when not written

// Each array may be null; a length not above 0 is measured.
MpSpline* MpSplineCreate(uint32_t count, const MpVector3D* positions, const MpQuaternion* rotations,
                         const float* parameters, uint32_t flags, float length);
int MpSplineSetPoints(MpSpline* curve, uint32_t count, const MpVector3D* positions, const MpQuaternion* rotations,
                      const float* parameters, uint32_t flags);
int MpSplineUpdatePoints(MpSpline* curve, uint32_t count, const MpVector3D* positions, const MpQuaternion* rotations);
int MpSplineFree(MpSpline* curve);
void MpSplineComputeTangents(MpSpline* curve);
float MpSplineMeasureLength(MpSpline* curve, int32_t samples);

// A control point's position, rotation and parameter: 0, or 1 when the
// point or its block is missing (the output is left). Setting recomputes
// the tangents.
int MpSplineGetPointPosition(const MpSpline* curve, uint32_t i, MpVector3D* out);
int MpSplineSetPointPosition(MpSpline* curve, uint32_t i, const MpVector3D* position);
int MpSplineGetPointRotation(const MpSpline* curve, uint32_t i, MpQuaternion* out);
int MpSplineSetPointRotation(MpSpline* curve, uint32_t i, const MpQuaternion* rotation);
int MpSplineGetPointParameter(const MpSpline* curve, uint32_t i, float* out);
int MpSplineSetPointParameter(MpSpline* curve, uint32_t i, float parameter);
// Spreads the points' parameters by the arc length up to each point.
void MpSplineReparameterize(MpSpline* curve);
// Draws the curve as lines between samples (every 1/samples of it; with 0
// samples finer the nearer the camera point) and a marker at every control
// point; each sample scaled and transformed when a scale and a matrix are
// given.
void MpSplineDebugDraw(const MpSpline* curve, uint32_t samples, const MpVector3D* camera, const MpMatrix43* matrix,
                       const MpVector3D* scale);

float MpSplineGetLength(const MpSpline* curve);
uint32_t MpSplineGetPointCount(const MpSpline* curve);
MpSplinePoint* MpSplineGetPoint(const MpSpline* curve, uint32_t i);
bool MpSplineIsTimed(const MpSpline* curve);
uint32_t MpSplineGetFrameCount(const MpSpline* curve);
void MpSplineSetFrameCount(MpSpline* curve, uint32_t frames);
float MpSplineGetSpeed(MpSpline* curve);
void MpSplineSetSpeed(MpSpline* curve, float speed);
uint32_t MpSplineGetDuration(const MpSpline* curve);  // milliseconds, 0 for an empty curve

// 0, or 1 when the curve lacks what is asked or t lies outside it.
int MpSplineGetPositionAt(const MpSpline* curve, float t, MpVector3D* out);
int MpSplineGetRotationAt(const MpSpline* curve, float t, MpQuaternion* out);
int MpSplineGetMatrixAt(const MpSpline* curve, float t, MpMatrix43* out);
// At a distance along the curve (t = distance / length) or a time in
// milliseconds (t = ms / duration); 1 as above, and for a curve without
// length or duration.
int MpSplineGetPositionAtDistance(const MpSpline* curve, float distance, MpVector3D* out);
int MpSplineGetRotationAtDistance(const MpSpline* curve, float distance, MpQuaternion* out);
int MpSplineGetMatrixAtDistance(const MpSpline* curve, float distance, MpMatrix43* out);
int MpSplineGetPositionAtTime(const MpSpline* curve, float ms, MpVector3D* out);
int MpSplineGetRotationAtTime(const MpSpline* curve, float ms, MpQuaternion* out);
int MpSplineGetMatrixAtTime(const MpSpline* curve, float ms, MpMatrix43* out);
int MpSplineGetCurrentMatrix(const MpSpline* curve, MpMatrix43* out);
int MpSplineGetCurrentPosition(const MpSpline* curve, MpVector3D* out);
int MpSplineGetCurrentRotation(const MpSpline* curve, MpQuaternion* out);
// The box of the control points' positions; 1 when no point has one.
int MpSplineGetBounds(const MpSpline* curve, MpVector3D* max, MpVector3D* min);

void MpSplineSetTime(MpSpline* curve, float ms);
void MpSplineAdvanceTime(MpSpline* curve, float ms);
uint32_t MpSplineGetTime(const MpSpline* curve);

int MpSplineFindNearest(const MpSpline* curve, const MpVector3D* point, float step, bool coarse, float* t);

// The next script key passed moving `delta` steps from `from`, or null;
// *steps is where the move stops short or ends.
R0AnimKey* MpSplineFindScriptKeySteps(const MpSpline* curve, int32_t from, int32_t delta, int32_t* steps);
R0AnimKey* MpSplineFindScriptKey(const MpSpline* curve, float from, float delta, float* t);
R0AnimKey* MpSplineGetDefaultScriptKey(const MpSpline* curve);
int MpSplineSetDefaultScriptKey(MpSpline* curve, uint32_t selector, void* reference, uint32_t size);
int MpSplineSetScriptKeyCount(MpSpline* curve, int32_t count);
int MpSplineSetScriptKey(MpSpline* curve, int32_t i, int32_t steps, uint32_t selector, void* reference, uint32_t size);
