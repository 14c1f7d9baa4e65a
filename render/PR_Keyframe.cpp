// Keyframe tracks: key search, slerp for rotations, linear or Hermite
// curves for positions and scales, and the store and blend variants built
// on one evaluation per segment.
#include "PR_Keyframe.h"

#include <algorithm>

// Poses an entity's segments from the keyframe tracks of its model. PRKF_BuildRotMatrix has to run
// before sampling: it chains the relative rotation of each key onto the absolute one before it,
// and sampling reads the absolute values. The public animate functions just choose pose arrays for
// Animate, which takes one segment at a time through Evaluate, an optional blend, optional stores
// and Apply. PR_SetEntityPose skips the sampling and sends stored arrays through the same Apply.
// Tracks without keys leave their part of the segment untouched throughout.
void PRKF_BuildRotMatrix(PR_Entity* entity) {
  PR_Object* model = entity->model;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    // Key 0 is read without a further check, so segments with no rotation keys must be skipped.
    if (segment.rotationKeyCount <= 0) continue;
    segment.rotationKeys[0].absolute = segment.rotationKeys[0].relative;
    // The loop must run upward, since key j needs the finished absolute value of key j - 1; key 2
    // thus combines the relative rotations 0, 1 and 2.
    for (int j = 1; j < segment.rotationKeyCount; ++j)
      PR_QuaternionMultiply(&segment.rotationKeys[j].absolute, &segment.rotationKeys[j - 1].absolute,
                            &segment.rotationKeys[j].relative);
  }
}

// The latest key time over the three tracks, which relies on keys being sorted by time. Last keys
// at 30 and 45 with no scale track give 45; no keys at all give 0.
static int CycleLength(const PR_Segment* s) {
  int length = 0;
  if (s->rotationKeyCount > 0) length = std::max(length, int(s->rotationKeys[s->rotationKeyCount - 1].time));
  if (s->positionKeyCount > 0) length = std::max(length, int(s->positionKeys[s->positionKeyCount - 1].time));
  if (s->scaleKeyCount > 0) length = std::max(length, int(s->scaleKeys[s->scaleKeyCount - 1].time));
  return length;
}

float PRKF_LocalTime(const PR_Segment* segment, float time) {
  int length = CycleLength(segment);
  // A time equal to the cycle length is not wrapped, so the last key is reached. The length test
  // also keeps the modulo below from dividing by 0.
  if (!(time > float(length)) || length <= 0 || !(segment->flags & PR_SEGMENT_LOOPING)) return time;
  // The whole part wraps and the fraction is added back: with a length of 30, 75.5 becomes 75 % 30
  // + 0.5 = 15.5.
  int whole = int(time);
  return float(whole % length) + (time - float(whole));
}

// The bracketing keys lo and hi of a track of n keys at local time t, and
// the factor between them.
struct Bracket {
  int lo, hi;
  float u;
};

template <typename Key>
static Bracket FindKeys(const Key* keys, int n, float t) {
  // The search compares whole times, and the fraction of t comes back in the factor. With keys at
  // 0, 10 and 20 and t = 12.5, k is 12, lo is 1, hi is 2 and the factor is 2.5 / 10 = 0.25.
  const int k = int(t);
  int lo = 0, first = 0, last = n - 1;
  while (first <= last) {  // the largest index whose time is at most k
    int middle = (first + last) / 2;
    if (keys[middle].time == k) {
      lo = middle;
      break;
    }
    if (keys[middle].time < k) lo = middle, first = middle + 1;
    else last = middle - 1;
  }
  // From the last key on, hi equals lo and the span is 0; the factor 0 then holds that key instead
  // of dividing by zero.
  int hi = std::min(lo + 1, n - 1);
  float span = float(keys[hi].time - keys[lo].time);
  return {lo, hi, span != 0.0f ? (t - float(keys[lo].time)) / span : 0.0f};
}

// Interpolates a position or scale track between its bracketing keys. It needs at least one key,
// which Evaluate checks.
static void EvaluateVector(const PR_VectorKeyframe* keys, int n, float t, float out[3]) {
  if (n == 1) {
    std::copy_n(keys[0].value, 3, out);
    return;
  }
  const Bracket b = FindKeys(keys, n, t);
  const float* lo = keys[b.lo].value;
  const float* hi = keys[b.hi].value;
  const float u = b.u;
  // The flag of the later key decides how the stretch leading up to it is interpolated.
  if (keys[b.hi].flags & PR_KEY_LINEAR) {
    for (int k = 0; k < 3; ++k) out[k] = lo[k] + (hi[k] - lo[k]) * u;
    return;
  }
  const float u2 = u * u, u3 = u2 * u;
  // Hermite weights. h00 and h01 add up to 1, so a constant track stays constant; at u = 0.5 the
  // four weights h00, h01, h10 and h11 are 0.5, 0.5, 0.125 and -0.125.
  const float h01 = 3 * u2 - 2 * u3, h00 = 1 - h01, h10 = u - 2 * u2 + u3, h11 = u3 - u2;
  for (int k = 0; k < 3; ++k) {
    // An inner key's tangent is half the difference of its neighbours, and an end key uses the
    // plain difference of the pair. For values 0, 10 and 30 between the last two keys, the
    // tangents are 15 and 20, which gives 19.375 at u = 0.5. Key times do not enter the tangents.
    float tangentLo = b.lo > 0 ? (hi[k] - keys[b.lo - 1].value[k]) * 0.5f : hi[k] - lo[k];
    float tangentHi = b.hi < n - 1 ? (keys[b.hi + 1].value[k] - lo[k]) * 0.5f : hi[k] - lo[k];
    out[k] = h00 * lo[k] + h01 * hi[k] + h10 * tangentLo + h11 * tangentHi;
  }
}

// One segment's keys at a time; a track without keys leaves its part unset.
struct Sample {
  bool hasRotation, hasPosition, hasScale;
  PR_Quaternion rotation;
  float position[3];  // raw key value
  float scale[3];
};

static Sample Evaluate(const PR_Segment& segment, float time) {
  Sample out{};
  // The three tracks share one local time based on the longest of them, so a shorter track holds
  // its last key until the cycle ends.
  const float t = PRKF_LocalTime(&segment, time);
  if (segment.rotationKeyCount > 0) {
    const Bracket b = FindKeys(segment.rotationKeys, segment.rotationKeyCount, t);
    PR_Quaternion a = segment.rotationKeys[b.lo].absolute, c = segment.rotationKeys[b.hi].absolute;
    PR_QuaternionSlerp(&out.rotation, &a, &c, b.u, 0);
    out.hasRotation = true;
  }
  if (segment.positionKeyCount > 0) {
    EvaluateVector(segment.positionKeys, segment.positionKeyCount, t, out.position);
    out.hasPosition = true;
  }
  if (segment.scaleKeyCount > 0) {
    EvaluateVector(segment.scaleKeys, segment.scaleKeyCount, t, out.scale);
    out.hasScale = true;
  }
  return out;
}

static void Apply(PR_Entity* entity, int s, Sample& pose) {
  const PR_Segment& segment = entity->model->segments[s];
  if (pose.hasRotation) {
    PR_QuaternionToMatrix(&pose.rotation, &entity->segmentStates[s].rotation);
    // The matrix is written directly, so the change has to be flagged here; position and scale go
    // through the entity functions.
    entity->segmentFlags[s] |= PR_ENTITY_CHANGED;
  }
  // The pivot is subtracted here and not in Evaluate, so stored poses stay raw and are not shifted
  // twice when applied again. A key value of 10 with a pivot of 4 places the segment at 6.
  if (pose.hasPosition)
    PR_PositionSegment(entity, s, pose.position[0] - segment.pivot[0], pose.position[1] - segment.pivot[1],
                       pose.position[2] - segment.pivot[2]);
  if (pose.hasScale) PR_ScaleSegmentAbs(entity, s, pose.scale[0], pose.scale[1], pose.scale[2]);
}

// Elements whose track has no keys keep what the caller's arrays held before.
static void Store(const Sample& pose, int s, PR_Quaternion* rotations, PR_PoseVector* positions,
                  PR_PoseVector* scales) {
  if (pose.hasRotation) rotations[s] = pose.rotation;
  if (pose.hasPosition) std::copy_n(pose.position, 3, positions[s]);
  if (pose.hasScale) std::copy_n(pose.scale, 3, scales[s]);
}

// Every animate variant: evaluate, optionally blend from a stored pose,
// store to up to two sets of arrays, apply.
struct PoseArrays {
  PR_Quaternion* rotations;
  PR_PoseVector* positions;
  PR_PoseVector* scales;
};

// store1 receives the pose as sampled, store2 the pose after blending. A segment's stored pose is
// read before store2 writes it, so blending in place into the same arrays works.
static void Animate(PR_Entity* entity, float time, const PoseArrays* blendFrom, float weight,
                    const PoseArrays* store1, const PoseArrays* store2) {
  const PR_Object* model = entity->model;
  for (int s = 0; s < model->segmentCount; ++s) {
    Sample pose = Evaluate(model->segments[s], time);
    if (store1) Store(pose, s, store1->rotations, store1->positions, store1->scales);
    if (blendFrom) {
      if (pose.hasRotation) {
        PR_Quaternion from = blendFrom->rotations[s], to = pose.rotation;
        PR_QuaternionSlerp(&pose.rotation, &from, &to, weight, 0);
      }
      // With a stored value of 10, a sampled 20 and a weight of 0.25, the result is 12.5. Stored
      // elements are read just for tracks that have keys.
      for (int k = 0; k < 3; ++k) {
        if (pose.hasPosition) pose.position[k] = blendFrom->positions[s][k] + (pose.position[k] - blendFrom->positions[s][k]) * weight;
        if (pose.hasScale) pose.scale[k] = blendFrom->scales[s][k] + (pose.scale[k] - blendFrom->scales[s][k]) * weight;
      }
    }
    if (store2) Store(pose, s, store2->rotations, store2->positions, store2->scales);
    Apply(entity, s, pose);
  }
}

void PR_AnimateEntity(PR_Entity* entity, float time) { Animate(entity, time, nullptr, 0, nullptr, nullptr); }

void PR_AnimateEntityAndStore(PR_Entity* entity, float time, int store, PR_Quaternion* rotations,
                              PR_PoseVector* positions, PR_PoseVector* scales) {
  const PoseArrays arrays{rotations, positions, scales};
  // With store 0 the arrays are not touched, and the call equals PR_AnimateEntity.
  Animate(entity, time, nullptr, 0, store ? &arrays : nullptr, nullptr);
}

void PR_AnimateEntityStore(PR_Entity* entity, float time, PR_Quaternion* rotations, PR_PoseVector* positions,
                           PR_PoseVector* scales) {
  const PoseArrays arrays{rotations, positions, scales};
  Animate(entity, time, nullptr, 0, &arrays, nullptr);
}

void PR_AnimateEntityStoreTwice(PR_Entity* entity, float time, PR_Quaternion* rotations, PR_PoseVector* positions,
                                PR_PoseVector* scales, int second, PR_Quaternion* rotations2,
                                PR_PoseVector* positions2, PR_PoseVector* scales2) {
  const PoseArrays first{rotations, positions, scales}, other{rotations2, positions2, scales2};
  // Nothing is blended in between, so both sets receive the same pose.
  Animate(entity, time, nullptr, 0, &first, second ? &other : nullptr);
}

void PR_AnimateEntityBlend(PR_Entity* entity, float time, PR_Quaternion* rotations, PR_PoseVector* positions,
                           PR_PoseVector* scales, float weight) {
  const PoseArrays stored{rotations, positions, scales};
  Animate(entity, time, &stored, weight, nullptr, nullptr);
}

void PR_AnimateEntityBlendAndStore(PR_Entity* entity, float time, PR_Quaternion* rotations,
                                   PR_PoseVector* positions, PR_PoseVector* scales, float weight, int store,
                                   PR_Quaternion* rotations2, PR_PoseVector* positions2, PR_PoseVector* scales2) {
  const PoseArrays stored{rotations, positions, scales}, blended{rotations2, positions2, scales2};
  // The second set receives the blended pose, not the sampled keys, which lets a further blend
  // start from what was shown.
  Animate(entity, time, &stored, weight, nullptr, store ? &blended : nullptr);
}

void PR_SetEntityPose(PR_Entity* entity, PR_Quaternion* rotations, PR_PoseVector* positions, PR_PoseVector* scales) {
  const PR_Object* model = entity->model;
  for (int s = 0; s < model->segmentCount; ++s) {
    const PR_Segment& segment = model->segments[s];
    // Which parts to apply comes from the model's key counts, as in Evaluate, so the arrays must
    // have been filled for a model with the same segments and tracks.
    Sample pose{segment.rotationKeyCount > 0, segment.positionKeyCount > 0, segment.scaleKeyCount > 0, {}, {}, {}};
    if (pose.hasRotation) pose.rotation = rotations[s];
    if (pose.hasPosition) std::copy_n(positions[s], 3, pose.position);
    if (pose.hasScale) std::copy_n(scales[s], 3, pose.scale);
    Apply(entity, s, pose);
  }
}
