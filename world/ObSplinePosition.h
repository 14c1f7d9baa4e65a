// A follower's place on its spline: the distance along the curve and the
// same place in 1/100000 steps of the curve, kept consistent, and the move
// along the curve that runs the script keys it passes.
#pragma once
#include <cstdint>

class ObBase;
class ObPosition;
struct MpSpline;
struct R0AnimKey;

struct ObSplinePosition {
  float distance;
  uint32_t steps;
  bool* destroyed;  // while a move runs: set if a key's script destroys the follower
};

enum : int { OB_MOVE_FRACTION = 0, OB_MOVE_DISTANCE = 1, OB_MOVE_SECONDS = 2 };

// value x 100000 / whole, truncated: the steps of a distance (whole = the
// length) or of a time (whole = the duration); 0 when whole is not above 0
// or the result is no number.
int64_t ObSplineToSteps(double value, double whole);

// The follower's record, made at the start of the curve on first use; null
// without memory.
ObSplinePosition* ObSplinePositionGet(ObPosition* object);
void ObSplinePositionFree(ObPosition* object);

// Readers of the record, 0 when it cannot be made.
float ObSplinePositionGetFraction(ObPosition* object);
float ObSplinePositionGetDistance(ObPosition* object);
uint32_t ObSplinePositionGetSteps(ObPosition* object);

// -1400 without a curve, -6 outside the curve, else 0.
int ObSplinePositionSet(ObSplinePosition* position, const MpSpline* curve, int64_t steps);
int ObSplinePositionSetDistance(ObSplinePosition* position, const MpSpline* curve, float distance);

// Moves by a fraction of the curve, a distance or seconds (the modes
// above), running the keys passed in passing order; with loop the move
// wraps at the ends. -1400 without a curve, else 0. A key whose script
// moves, removes or destroys the follower ends the move.
int ObSplinePositionMove(ObSplinePosition* position, ObPosition* object, MpSpline* curve, float value, int mode,
                         bool loop);

// The key walk of a move: f steps from the current place, stopping at each
// key passed to place the walker and run the key's script, wrapping at the
// ends when looping. Moves and the spline's own script runs place different
// records, so each walker says how it places itself and whether a key's
// script left the place alone.
class ObSplineKeyWalk {
public:
  ObSplineKeyWalk(ObBase* object, const MpSpline* curve, int32_t steps) : object(object), curve(curve), steps(steps) {}
  virtual ~ObSplineKeyWalk() = default;
  // False when a key's script ended the walk.
  bool Move(int64_t f, bool loop);

protected:
  virtual void Place(int32_t at) = 0;
  virtual bool Kept(int32_t at) = 0;  // after a key's script: may the walk go on?

  ObBase* object;
  const MpSpline* curve;
  int32_t steps;

private:
  bool RunKeysTo(int32_t target);
};

// Runs a passed key's script for the object: the key's script reference
// when it has one, else the script function its selector names. Tests put
// their own runner in its place to watch the keys; null puts the scripting
// manager back.
typedef int (*ObSplineKeyRunner)(ObBase* object, const R0AnimKey* key);
void ObSplineSetKeyRunner(ObSplineKeyRunner runner);
int ObSplineRunKey(ObBase* object, const R0AnimKey* key);
