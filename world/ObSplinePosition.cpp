// Followers' places on their splines and the moves along the curve, with
// the script keys passed on the way.
#include "ObSplinePosition.h"

#include "MpSpline.h"
#include "ObPosition.h"
#include "R0Anim.h"
#include "ScScriptingManager.h"

#include <cmath>

// Far beyond any move, and still exact in an int64_t.
static constexpr double kStepLimit = 4.0e9;

int64_t ObSplineToSteps(double value, double whole) {
  double steps = whole > 0 ? value * MP_SPLINE_STEPS / whole : 0;
  if (!std::isfinite(steps)) return 0;
  return steps > kStepLimit ? int64_t(kStepLimit) : steps < -kStepLimit ? -int64_t(kStepLimit) : int64_t(steps);
}

static double Length(const MpSpline* curve) {
  float length = MpSplineGetLength(curve);
  return std::isfinite(length) && length > 0 ? length : 0;
}

static float DistanceAt(const MpSpline* curve, int64_t steps) {
  return float(Length(curve) * double(steps) / MP_SPLINE_STEPS);
}

// A curve without length has every distance at its start.
static int64_t StepsAt(const MpSpline* curve, double distance) { return ObSplineToSteps(distance, Length(curve)); }

ObSplinePosition* ObSplinePositionGet(ObPosition* object) {
  if (!object->splinePosition) object->splinePosition = new ObSplinePosition{0, 0, nullptr};
  return object->splinePosition;
}

void ObSplinePositionFree(ObPosition* object) {
  ObSplinePosition* position = object->splinePosition;
  if (!position) return;
  if (position->destroyed) *position->destroyed = true;
  delete position;
  object->splinePosition = nullptr;
}

float ObSplinePositionGetFraction(ObPosition* object) {
  ObSplinePosition* position = ObSplinePositionGet(object);
  return position ? float(position->steps) * 0.00001f : 0;
}

float ObSplinePositionGetDistance(ObPosition* object) {
  ObSplinePosition* position = ObSplinePositionGet(object);
  return position ? position->distance : 0;
}

uint32_t ObSplinePositionGetSteps(ObPosition* object) {
  ObSplinePosition* position = ObSplinePositionGet(object);
  return position ? position->steps : 0;
}

int ObSplinePositionSet(ObSplinePosition* position, const MpSpline* curve, int64_t steps) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  if (steps < 0 || steps > MP_SPLINE_STEPS) return -6;
  position->steps = uint32_t(steps);
  position->distance = DistanceAt(curve, steps);
  return 0;
}

int ObSplinePositionSetDistance(ObSplinePosition* position, const MpSpline* curve, float distance) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  if (!(distance >= 0) || distance > MpSplineGetLength(curve)) return -6;
  position->distance = distance;
  position->steps = uint32_t(StepsAt(curve, distance));
  return 0;
}

// Keys ------------------------------------------------------------------------------

// A reference too short to be one (a stored key can say so) is not read.
static int RunWithScriptingManager(ObBase* object, const R0AnimKey* key) {
  const ScObjectScriptRef* reference = static_cast<const ScObjectScriptRef*>(key->reference);
  if (reference && key->size >= sizeof(ScObjectScriptRef)) {
    return ScScriptingManager::RunObjectScript(object, reference);
  }
  return ScScriptingManager::CallFunction(object, int32_t(key->selector), 0);
}

static ObSplineKeyRunner s_runner = RunWithScriptingManager;

void ObSplineSetKeyRunner(ObSplineKeyRunner runner) { s_runner = runner ? runner : RunWithScriptingManager; }

int ObSplineRunKey(ObBase* object, const R0AnimKey* key) { return s_runner(object, key); }

bool ObSplineKeyWalk::RunKeysTo(int32_t target) {
  while (steps != target) {
    int32_t next = target;
    R0AnimKey* key = MpSplineFindScriptKeySteps(curve, steps, target - steps, &next);
    if (!key) break;
    // Each key moves the walk on, even past keys that share a step or a
    // track whose keys are out of order.
    if (target > steps) next = next <= steps ? steps + 1 : next > target ? target : next;
    if (target < steps) next = next >= steps ? steps - 1 : next < target ? target : next;
    steps = next;
    Place(steps);
    ObSplineRunKey(object, key);
    if (!Kept(steps)) return false;
  }
  steps = target;
  Place(steps);
  return true;
}

bool ObSplineKeyWalk::Move(int64_t f, bool loop) {
  while (f != 0) {
    int64_t target, rest = 0;
    if (f > 0) {
      target = steps + f <= MP_SPLINE_STEPS ? steps + f : MP_SPLINE_STEPS;
      if (target == MP_SPLINE_STEPS) rest = f - (MP_SPLINE_STEPS - steps);
    } else {
      target = -f <= steps ? steps + f : 0;
      if (target == 0) rest = f + steps;
    }
    if (!RunKeysTo(int32_t(target))) return false;
    if (!loop || rest == 0) break;
    steps = rest < 0 ? MP_SPLINE_STEPS : 0;
    Place(steps);
    f = rest;
  }
  return true;
}

// Moves ------------------------------------------------------------------------------

namespace {

// A follower's walk: its record follows every step, and a key's script that
// moves the follower on the curve, takes it off its parent, deletes or
// destroys it ends the walk.
class FollowerWalk : public ObSplineKeyWalk {
public:
  FollowerWalk(ObSplinePosition* position, ObPosition* object, const MpSpline* curve)
      : ObSplineKeyWalk(object, curve, int32_t(position->steps)), position(position), parent(object->parent) {
    outer = position->destroyed;
    position->destroyed = &destroyed;
  }
  ~FollowerWalk() override {
    if (destroyed) {
      if (outer) *outer = true;  // a move of the same follower is running around this one
    } else {
      position->destroyed = outer;
    }
  }
  bool Gone() const { return destroyed; }

protected:
  void Place(int32_t at) override {
    position->steps = uint32_t(at);
    position->distance = DistanceAt(curve, at);
  }
  bool Kept(int32_t at) override {
    if (destroyed || (object->flags & OB_FLAG_DELETING)) return false;
    return object->parent == parent && position->steps == uint32_t(at);
  }

private:
  ObSplinePosition* position;
  ObBase* parent;
  bool destroyed = false;
  bool* outer;
};

}  // namespace

static double Duration(const MpSpline* curve) { return double(MpSplineGetDuration(curve)); }

// The final distance of a distance move: wrapped into the curve when
// looping, else held at its ends.
static float FinalDistance(double n, double length, bool loop) {
  if (n >= 0 && n <= length) return float(n);
  if (!loop) return n > length ? float(length) : 0;
  double wrapped = std::fmod(n, length);
  return float(n > length ? wrapped : length + wrapped);
}

int ObSplinePositionMove(ObSplinePosition* position, ObPosition* object, MpSpline* curve, float value, int mode,
                         bool loop) {
  if (!curve) return OB_RESULT_NO_SPLINE;
  double length = Length(curve);
  int64_t f = 0;
  float final = 0;
  if (mode == OB_MOVE_FRACTION) {
    f = ObSplineToSteps(value, 1);
  } else if (mode == OB_MOVE_SECONDS) {
    f = ObSplineToSteps(value, Duration(curve) * 0.001);
  } else if (mode == OB_MOVE_DISTANCE) {
    if (length <= 0 || !std::isfinite(value)) return 0;  // nothing to move along
    double n = double(position->distance) + value;
    f = ObSplineToSteps(n, length) - position->steps;
    final = FinalDistance(n, length, loop);
  }
  FollowerWalk walk(position, object, curve);
  if (!walk.Move(f, loop)) return 0;
  if (mode == OB_MOVE_DISTANCE) {
    position->distance = final;
    position->steps = uint32_t(StepsAt(curve, final));
  }
  return 0;
}
