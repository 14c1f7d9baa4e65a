// Spline objects: the curve from the record's second part, the curve in
// world space, followers added at a place on the curve, and the key runs of
// moves that keep their place themselves.
#include "ObSpline.h"

#include "MpSpline.h"
#include "ObSplinePosition.h"
#include "R0Debug.h"
#include "RsObjectRecords.h"

#include <cmath>

// Turns values on a curve into world-space places. Most queries read the curve in its own space
// and pass the result through ToWorld, which applies the object's scale and world matrix.
// Followers are ordinary children that also get a place on the curve, kept in their own
// splinePosition. The two RunSplineScripts overloads convert a distance or a time to steps,
// MP_SPLINE_STEPS for the whole curve, and share RunFrom, which walks the keys with a CallerWalk.
static ObClassHook s_createHook = nullptr;
static ObClassHook s_destroyHook = nullptr;

int ObSpline::SetCreateHook(ObClassHook hook) {
  s_createHook = hook;
  return 0;
}

int ObSpline::SetDestroyHook(ObClassHook hook) {
  s_destroyHook = hook;
  return 0;
}

ObSpline::ObSpline(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts,
                   RsTableEntry** held)
    : ObPosition(typeId, record, creation, parts, held), curve(nullptr) {
  // ObSplineCurveOf casts on this bit alone, so it may be set only on objects that really are an
  // ObSpline.
  AddKindFlags(OB_KIND_SPLINE);
  const RsObjectRecord* header = static_cast<const RsObjectRecord*>(record);
  // The count is tested before parts[1] is read; with no second part the curve stays null and the
  // object still works as a plain positioned one.
  if (header && header->handleCount > 1 && parts && parts[1].data) curve = MpSplineFromResource(parts[1].data);
  if (s_createHook) s_createHook(this);
}

// Only a curve the program built is freed; a level's lives in its resources.
ObSpline::~ObSpline() {
  if (s_destroyHook) s_destroyHook(this);
  MpSplineFree(curve);
}

uint16_t ObSpline::GetClass() { return OB_SPLINE; }

MpSpline* ObSplineCurveOf(ObBase* parent) {
  if (!parent || !(parent->GetKindFlags() & OB_KIND_SPLINE)) return nullptr;
  return static_cast<ObSpline*>(parent)->GetSpline();
}

MpSpline* ObSpline::GetSpline() { return curve; }

// Followers ---------------------------------------------------------------------------

int ObSpline::RemoveChild(ObBase* child) {
  // The place is cleared but its record stays with the child, so a child added to a spline again
  // doesn't start from its old place.
  if (ObIsPositioned(child)) {
    ObSplinePosition* position = static_cast<ObPosition*>(child)->splinePosition;
    if (position) position->steps = 0, position->distance = 0;
  }
  return ObPosition::RemoveChild(child);
}

int ObSpline::AddFollowerAt(ObBase* child, const MpVector3D* offset, float t) {
  // The qualified call is needed: this class's AddChildAt comes back here and would recurse
  // without end. If setting the place then fails, the child stays added.
  int result = ObPosition::AddChildAt(child, offset);
  if (result < 0 || !ObIsPositioned(child)) return result;
  return static_cast<ObPosition*>(child)->SetPositionOnSpline(t, OB_MOVE_FRACTION);
}

int ObSpline::AddFollower(ObBase* child, float t) {
  const MpVector3D zero = {0, 0, 0};
  return AddFollowerAt(child, &zero, t);
}

int ObSpline::AddChildAt(ObBase* child, const MpVector3D* offset) { return AddFollowerAt(child, offset, 0); }

// The curve in world space --------------------------------------------------------------

// m = m x scale x world.
int ObSpline::ToWorld(MpMatrix43* m) {
  MpMatrix43 scaling, world, scaled;
  int result = GetWorldMatrix(&world);
  if (result < 0) return result;
  MpMatrix43Scaling(&scaling, &scale);
  MpMatrix43Multiply(m, &scaling, &scaled);
  return MpMatrix43Multiply(&scaled, &world, m);
}

// The unit depends on the curve: a timed one gives seconds, so 2500 ms returns 2.5; any other
// gives its length without the object's scale.
float ObSpline::GetLength() {
  if (!curve) return 0;
  return MpSplineIsTimed(curve) ? float(MpSplineGetDuration(curve)) / 1000.0f : MpSplineGetLength(curve);
}

int ObSpline::GetMatrixAt(float t, MpMatrix43* out) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  // Worked out in a local, so out keeps its value on every failure.
  MpMatrix43 m;
  int result = MpSplineGetMatrixAt(curve, t, &m);
  if (result != 0) return result;
  result = ToWorld(&m);
  if (result >= 0) *out = m;
  return result;
}

static MpMatrix43 At(const MpVector3D& point) {
  MpMatrix43 m;
  MpMatrix43Translation(&m, &point);
  return m;
}

int ObSpline::GetPositionAt(float t, MpVector3D* out) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  MpVector3D p;
  int result = MpSplineGetPositionAt(curve, t, &p);
  if (result != 0) return result;
  MpMatrix43 m = At(p);
  result = ToWorld(&m);
  if (result >= 0) *out = m.translation;
  return result;
}

int ObSpline::FindNearest(const MpVector3D* point, float step, float* t) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  // The search runs in the curve's own space; the copy keeps the caller's point unchanged.
  MpVector3D local = *point;
  WorldToObjectPoint(&local);
  return MpSplineFindNearest(curve, &local, step, false, t);
}

uint32_t ObSpline::GetTime() { return curve ? MpSplineGetTime(curve) : 0; }

int ObSpline::SetTime(float ms) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  MpSplineSetTime(curve, ms);
  return 0;
}

int ObSpline::AdvanceTime(float ms) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  MpSplineAdvanceTime(curve, ms);
  return 0;
}

uint32_t ObSpline::GetPointCount() { return curve ? MpSplineGetPointCount(curve) : 0; }

// A point without rotation stands unturned; one without position at the origin.
int ObSpline::GetPointMatrix(uint32_t i, MpMatrix43* out) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  const MpSplinePoint* point = MpSplineGetPoint(curve, i);
  // Positive, unlike the other errors, so a test for < 0 alone would take out as filled.
  if (!point) return 1;
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  if (point->rotation) MpQuaternionToMatrix43(&point->rotation->rotation, &m);
  if (point->position) m.translation = point->position->position;
  int result = ToWorld(&m);
  if (result >= 0) *out = m;
  return result;
}

int ObSpline::GetPointPosition(uint32_t i, MpVector3D* out) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  const MpSplinePoint* point = MpSplineGetPoint(curve, i);
  // Stricter than GetPointMatrix: a point without a position gives 1 here, not the origin.
  if (!point || !point->position) return 1;
  MpMatrix43 m = At(point->position->position);
  int result = ToWorld(&m);
  if (result >= 0) *out = m.translation;
  return result;
}

// Key runs on a caller's place --------------------------------------------------------

namespace {

// The caller's place as a distance or a time; a key's script that changes
// it ends the run.
class CallerWalk : public ObSplineKeyWalk {
public:
  CallerWalk(ObBase* object, const MpSpline* curve, int32_t steps, float* distance, uint32_t* ms)
      : ObSplineKeyWalk(object, curve, steps), distance(distance), ms(ms) {}

protected:
  // At step 30000 of 100000, a length of 50 gives 15, and a duration of 1001 ms gives 300, the
  // fraction dropped. The same value is remembered for Kept.
  void Place(int32_t at) override {
    if (distance) *distance = written = float(double(MpSplineGetLength(curve)) * at / MP_SPLINE_STEPS);
    if (ms) *ms = writtenMs = uint32_t(double(MpSplineGetDuration(curve)) * at / MP_SPLINE_STEPS);
  }
  bool Kept(int32_t) override {
    // Exact comparison works because both sides were stored from one value; comparing steps would
    // trip over the rounding.
    if ((distance && *distance == written) || (ms && *ms == writtenMs)) return true;
    R0DebugPrintf("NOTE: ObSpline::RunSplineScripts -> Script modified spline offset, method terminated.\n");
    return false;
  }

private:
  float* distance;
  uint32_t* ms;
  float written = 0;
  uint32_t writtenMs = 0;
};

int RunFrom(ObBase* object, const MpSpline* curve, int64_t from, int64_t f, int32_t traced, float* distance,
            uint32_t* ms) {
  // On a length of 1000 one step is 0.01, so a far smaller delta can come to none; the caller's
  // place is then left alone.
  if (f == 0) {
    R0DebugPrintf("WARNING: ObSpline::RunSplineScripts -> Delta too small for scripting resolution: %d.\n", traced);
    return 0;
  }
  // Only the start is clamped to the curve, 120000 becoming 100000, which also makes the narrowing
  // to 32 bits lossless.
  from = from < 0 ? 0 : from > MP_SPLINE_STEPS ? MP_SPLINE_STEPS : from;
  CallerWalk walk(object, curve, int32_t(from), distance, ms);
  walk.Move(f, false);
  return 0;
}

}  // namespace

int ObSpline::RunSplineScripts(float* distance, float delta) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  double length = MpSplineGetLength(curve);
  // Used for the warning only. Converting a float outside the int range is undefined, so such
  // values and NaN are shown as 0.
  int32_t traced = std::isfinite(delta) && std::fabs(delta) < 2.0e9f ? int32_t(delta) : 0;
  int64_t from = ObSplineToSteps(*distance, length);
  return RunFrom(this, curve, from, ObSplineToSteps(delta, length), traced, distance, nullptr);
}

int ObSpline::RunSplineScripts(uint32_t* ms, int32_t delta) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  // Milliseconds, like ms and delta, so no factor is needed: 600 of 2000 ms is 30000 steps.
  double duration = MpSplineGetDuration(curve);
  return RunFrom(this, curve, ObSplineToSteps(*ms, duration), ObSplineToSteps(delta, duration), delta, nullptr, ms);
}
