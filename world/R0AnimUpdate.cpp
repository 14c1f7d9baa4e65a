// Controllers driving their draw objects: a step clamped to the animation's
// frames and applied by kind, posing at a position, single tracks of a
// track set, and the track questions every kind answers.
#include "R0Anim.h"
#include "R0AnimTrack.h"
#include "R0CHR_Motion.h"
#include "R0GrCharacter.h"

#include <cmath>

// Moves or poses a controller's draw object and answers questions about its tracks. R0AnimUpdate
// records position and time on the controller, then hands a nonzero step to Advance and a zero
// step to Pose; both choose the effect by kind. Stepping goes through Clamp, which separates the
// position returned from the frame shown. The track functions go to the track set when there is
// one and otherwise treat the controller as its own single track.
static bool IsCharacter(const R0Anim* anim) { return anim->kind == R0ANIM_SKINNED || anim->kind == R0ANIM_MORPH; }

// A time as a frame index; no number or one out of range gives 0.
static int32_t FrameIndex(float time) {
  // 2147483520 is the largest float below 2^31. The test comes before the cast because converting
  // a float outside the int32_t range is undefined.
  if (!std::isfinite(time) || std::fabs(time) >= 2147483520.0f) return 0;
  return int32_t(time);
}

static int32_t Clamp32(int64_t q) { return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : int32_t(q); }

// The stepped position clamped to the frames; *frame the frame to show.
static int32_t Clamp(int64_t q, int32_t step, int32_t length, int32_t* frame) {
  // Backwards stops at 0. Forwards ends at the length, yet the frame shown stays on the last real
  // one: with length 10, position 8 and step 5, q is 13, so 10 is returned and *frame is 9. With
  // position 3 and step -5 both are 0.
  if (step < 0) {
    if (q <= 0) return *frame = 0;
    return *frame = Clamp32(q);
  }
  if (q < length) return *frame = Clamp32(q);
  *frame = length > 0 ? length - 1 : 0;
  return length;
}

static int32_t Advance(R0Anim* anim, R0CHR_Instance* instance, int32_t position, int32_t step, uint32_t argument) {
  anim->step = step;
  int32_t frame;
  // The sum is taken in 64 bits so that a position near the int32_t limit cannot overflow before
  // it is clamped.
  int32_t q = Clamp(int64_t(position) + step, step, anim->length, &frame);
  if (IsCharacter(anim) && instance) {
    R0CHR_SetDirection(step > 0);
    // Reaching either end switches the blend off, so the next update passes it as off to
    // R0CHR_SetBlendSettings.
    if (q == 0 || q == anim->length) R0AnimSetBlend(anim, false);
    // Time comes from the clamped frame, not from q: start 100, rate 2 and frame 9 give 118 even
    // when q is already 10.
    R0CHR_SetInstanceTime(instance, float(frame) * anim->rate + anim->start);
    R0CHR_UpdateMotion(instance, anim->rate, argument, anim);
  } else if (anim->kind == R0ANIM_FRAME) {
    R0GrObjectSetFrame(anim->owner, FrameIndex(float(frame) * anim->rate + anim->start));
  } else if (anim->kind == R0ANIM_TRACK_SET) {
    R0AnimUpdateTrackSet(anim, step, frame);
  }
  return q;
}

static void Pose(R0Anim* anim, R0CHR_Instance* instance, uint32_t argument) {
  anim->step = 0;
  if (IsCharacter(anim) && instance) {
    R0GrObjectSetCharacterFrame(instance, anim->index);
    R0CHR_SetInstanceTime(instance, anim->time);
    R0CHR_UpdateMotion(instance, 0, argument, anim);
  } else if (anim->kind == R0ANIM_FRAME) {
    R0GrObjectSetFrame(anim->owner, FrameIndex(anim->time));
  }
}

int32_t R0AnimUpdate(R0Anim* anim, int32_t position, int32_t step, uint32_t argument) {
  if (!anim->owner) return 0;
  R0CHR_Instance* instance = R0GrObjectGetCharacterInstance(anim->owner);
  if (IsCharacter(anim) && instance) {
    // Read before Advance, which may clear the blend at an end of the animation; this update still
    // uses the old setting.
    R0CHR_SetBlendSettings(R0AnimIsBlending(anim), FrameIndex(anim->blendDuration));
    int32_t target = Clamp32(int64_t(position) + step);
    R0GrObjectSetCurrentFrame(anim->owner, target);
    R0GrObjectSetModelParams(anim->owner, anim->index, target, argument);
  }
  // Stores the position before the step; the stepped one is just returned, so the caller has to
  // pass it back in next time. The time must be set before Pose, which reads it.
  anim->position = position;
  anim->time = anim->start + anim->rate * float(position);
  int32_t result = 0;
  if (step != 0) {
    result = Advance(anim, instance, position, step, argument);
  } else {
    Pose(anim, instance, argument);
  }
  if (IsCharacter(anim) && !instance) return result;  // nothing to name the motion on
  if (anim->kind == R0ANIM_MORPH) {
    R0GrObjectSetSecondAnim(anim->owner, anim->index);
  } else if (anim->kind == R0ANIM_SKINNED || anim->kind == R0ANIM_FRAME || anim->kind == R0ANIM_ACCEPTED ||
             anim->kind == R0ANIM_TRACK_SET) {
    R0GrObjectSetCurrentAnim(anim->owner, anim->index);
  }
  return result;
}

int32_t R0AnimStep(R0Anim* anim, int32_t position, int32_t step) { return R0AnimUpdate(anim, position, step, 0); }

enum : int32_t { WHOLE_CONTROLLER = 0x8000 };

int32_t R0AnimAdvanceTrack(R0Anim* anim, int32_t track, int32_t position, int32_t step) {
  if (anim->kind != R0ANIM_TRACK_SET || (track & WHOLE_CONTROLLER)) return R0AnimUpdate(anim, position, step, 0);
  // A stored length above INT32_MAX would turn negative in the cast and make Clamp return a
  // negative position, so it is capped first.
  uint32_t stored = R0AnimGetTrackLength(anim->trackSet, track);
  int32_t length = stored > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(stored);
  int32_t frame;
  int32_t q = Clamp(int64_t(position) + step, step, length, &frame);
  R0AnimUpdateTrack(anim, track, step, frame);
  return q;
}

void R0AnimSetTrackSet(R0Anim* anim, R0AnimTrackSet* set) {
  anim->kind = R0ANIM_TRACK_SET;
  anim->trackSet = set;
  uint32_t length = R0AnimGetTrackSetLength(set);
  anim->length = length > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(length);
}

// Kind 8 alone is not enough: serialising drops the set pointer, so a relocated controller of that
// kind answers for itself until a set is attached.
static bool HasSet(const R0Anim* anim) { return anim->kind == R0ANIM_TRACK_SET && anim->trackSet; }

int32_t R0AnimCountTracks(const R0Anim* anim) { return HasSet(anim) ? R0AnimGetTrackCount(anim->trackSet) : 1; }

int32_t R0AnimGetTrackKind(const R0Anim* anim, int32_t track) {
  return HasSet(anim) ? R0AnimGetTrackType(anim->trackSet, track) : 0;
}

int32_t R0AnimGetTrackFrames(const R0Anim* anim, int32_t track) {
  return HasSet(anim) ? int32_t(R0AnimGetTrackLength(anim->trackSet, track)) : anim->length;
}

void R0AnimSetTrackFrames(R0Anim* anim, int32_t track, int32_t frames) {
  if (HasSet(anim)) {
    R0AnimSetTrackLength(anim->trackSet, track, uint32_t(frames));
  } else {
    // Changes the length alone. A later R0AnimSetTrackSpeed on such a controller goes through
    // R0AnimSetRate, which recomputes the length from range and rate and so replaces this value.
    anim->length = frames;
  }
}

float R0AnimGetTrackSpeed(const R0Anim* anim, int32_t track) {
  return HasSet(anim) ? R0AnimGetTrackRate(anim->trackSet, track) : R0AnimGetRate(anim);
}

void R0AnimSetTrackSpeed(R0Anim* anim, int32_t track, float speed) {
  if (HasSet(anim)) {
    R0AnimSetTrackRate(anim->trackSet, track, speed);
  } else {
    R0AnimSetRate(anim, speed);
  }
}

bool R0AnimIsTrackLooping(const R0Anim* anim, int32_t track) {
  return HasSet(anim) && R0AnimIsTrackSetTrackLooping(anim->trackSet, track);
}
