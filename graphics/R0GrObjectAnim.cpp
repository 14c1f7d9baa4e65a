// The animation controllers of draw objects: the set an object keeps and
// binds to itself, the queries and starts of its animations, what the
// controllers set on it while they play, and the pose key that spares a
// character a second pose in the same frame.
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObjectInternal.h"

#include "R0CHR_Motion.h"

#include <algorithm>

static R0AnimSet* Set(const R0GrObject* object) { return static_cast<R0AnimSet*>(object->animationSet); }

// Checks n against both counts, because a set is made with room for more controllers than are in
// use. After one add into a new set made for ten, index 3 gives null although the slot exists.
static R0Anim* Controller(const R0GrObject* object, int n) {
  const R0AnimSet* set = Set(object);
  return set && n >= 0 && uint32_t(n) < object->animationCount && uint32_t(n) < set->count ? set->anims[n] : nullptr;
}

R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject* object) { return object ? object->character : nullptr; }

void R0GrObjectSetCurrentFrame(R0GrObject* object, int32_t frame) {
  if (object) object->currentFrame = uint32_t(frame);
}

void R0GrObjectSetCurrentAnim(R0GrObject* object, uint32_t index) {
  if (object) object->currentAnimation = int32_t(index);
}

void R0GrObjectSetSecondAnim(R0GrObject* object, uint32_t index) {
  if (object) object->secondAnimation = int32_t(index);
}

void R0GrObjectSetFrame(R0GrObject* object, int32_t frame) {
  if (!object) return;
  uint32_t count = 0;
  R0GrObjectGetFrameRecords(object, &count);
  // With 8 frames, 12 gives 7 and -3 gives 0. The test for no frames comes first because count - 1
  // would wrap round to the largest unsigned value.
  object->currentFrame = frame < 0 || !count ? 0 : std::min(uint32_t(frame), count - 1);
}

// Pose key -------------------------------------------------------------------------

void R0GrObjectSetModelParams(R0GrObject* object, uint32_t value1, int32_t value2, uint32_t value3) {
  R0CHR_Instance* in = R0GrObjectGetCharacterInstance(object);
  if (!in || !in->type) return;
  // The key belongs to the character type, so instances that point to the same type share it, and
  // the last one written decides whether the next is posed.
  float* key = in->type->modelParams;
  key[0] = float(value1), key[1] = float(uint32_t(value2)), key[2] = float(uint8_t(value3));
}

int R0GrObjectPoseChanged(R0GrObject* object, uint32_t marker) {
  R0CHR_Instance* in = R0GrObjectGetCharacterInstance(object);
  if (!in || !in->type || object->frameCallbacks) return 1;
  const float* key = in->type->modelParams;
  // The casts must match those in R0GrObjectSetModelParams: animation -1 turns into the same large
  // float on both sides, and a marker of 256 compares as 0.
  const bool same = key[0] == float(uint32_t(object->currentAnimation)) && key[1] == float(object->currentFrame) &&
                    key[2] == float(uint8_t(marker));
  return same ? 0 : 1;
}

// Posing runs the skeleton, whose bone callbacks may ask for a bone's
// matrix: the pose being made then answers as it stands.
static bool s_applying = false;

// Returns 1 when the current animation was updated, and 0 both when the pose is kept and when the
// first controller stood in for a missing current one.
int R0GrObjectApplyAnimation(R0GrObject* object, uint32_t marker) {
  if (s_applying || !R0GrObjectPoseChanged(object, marker)) return 0;
  s_applying = true;
  int result = 0;
  if (R0Anim* current = R0GrObjectGetCurrentAnim(object)) {
    // A position of -1 marks a controller that was just started or rewound; it is posed at 0.
    R0AnimUpdate(current, std::max(current->position, 0), 0, marker);
    result = 1;
  } else if (R0Anim* first = Controller(object, 0)) {
    R0AnimSetBlend(first, false);
    R0AnimUpdate(first, 0, 0, marker);
  }
  s_applying = false;
  return result;
}

// Animations -----------------------------------------------------------------------

uint32_t R0GrObjectGetAnimCount(const R0GrObject* object) { return object->animationCount; }

int R0GrObjectIsAnimValid(const R0GrObject* object, int n) { return n >= 0 && uint32_t(n) < object->animationCount; }

// This rewinds the controller as well as finding it: blending goes off and the position back to
// -1. R0GrObjectGetCurrentAnim looks at a playing animation without disturbing it.
R0Anim* R0GrObjectGetAnim(R0GrObject* object, int n) {
  R0Anim* c = Controller(object, n);
  if (!c) return nullptr;
  R0AnimSetBlend(c, false);
  c->blendDuration = 0;
  c->position = -1;
  return c;
}

int R0GrObjectFindAnimByName(const R0GrObject* object, const char* name) {
  return Set(object) && object->animationCount ? R0AnimSetFind(Set(object), name) : -1;
}

int R0GrObjectFindAnimID(const R0GrObject* object, uint32_t id) {
  for (uint32_t i = 0; i < object->animationCount; ++i)
    if (const R0Anim* c = Controller(object, int(i)); c && c->key == id) return int(i);
  return -1;
}

int32_t R0GrObjectGetAnimLength(const R0GrObject* object, int n) {
  const R0Anim* c = Controller(object, n);
  return c ? c->length : 0;
}

R0Anim* R0GrObjectGetCurrentAnim(R0GrObject* object) { return Controller(object, object->currentAnimation); }

int R0GrObjectAddAnimation(R0GrObject* object, const R0Anim* record) {
  if (!record) return -1;
  R0AnimSet* set = Set(object);
  const uint32_t n = object->animationCount;
  if (!set) {
    set = R0AnimSetCreate(10);
    if (!set) return -1;
    object->animationSet = set;
  } else if (n >= set->count && R0AnimSetGrow(set, set->count + 10) != 0) {
    return -1;
  }
  // The copy is made before the slot is emptied and the count raised, so a failure leaves the
  // object's animations as they were. The caller keeps its record.
  R0Anim* copy = R0AnimCopy(record);
  if (!copy) return -1;
  R0AnimFree(set->anims[n]);
  set->anims[n] = copy;
  object->animationCount = n + 1;
  R0GrObjectBindAnimation(copy, n, object);
  return int(n);
}

// The per-bone overrides go into the pose an instance blends from.
static void TakeOverrides(const R0GrObject* object, R0CHR_Instance* in) {
  if (!in || !in->bones || !in->poseRotations || !object->boneOverrideFlags) return;
  if (in->layerVisible && !in->layerVisible[0]) return;
  const int own = in->bones[0] ? in->bones[0]->model->segmentCount : 0;
  // A level's character may have fewer bones than the main one, whose bone count sizes the
  // override arrays. With 20 bones here and 30 there, the first 20 are visited.
  const int count = std::min(own, R0GrObjectGetOverrideCount(object));
  for (int b = 0; b < count; ++b) {
    if (!object->boneOverrideFlags[b]) continue;
    // Any flag makes the bone take all three values, so a position override also brings the
    // rotation and scale the arrays hold, by default identity and 1.
    in->poseRotations[b] = object->boneRotations[b];
    std::copy_n(object->bonePositions[b], 3, in->posePositions[b]);
    std::copy_n(object->boneScales[b], 3, in->poseScales[b]);
  }
}

R0Anim* R0GrObjectStartAnim(R0GrObject* object, int n, int, float offset) {
  TakeOverrides(object, object->mainCharacter);
  if (object->character != object->mainCharacter) TakeOverrides(object, object->character);
  R0Anim* c = Controller(object, n);
  if (!c) return nullptr;
  R0AnimSetBlend(c, true);
  c->blendDuration = c->rate * offset;
  c->position = -1;
  return c;
}

// 2147483520 is the largest float below the int32 limit; converting a value past that limit is
// undefined. Such values give 0, and so does NaN, which fails the comparison.
static int32_t Truncated(float value) {
  return value >= -2147483520.0f && value <= 2147483520.0f ? int32_t(value) : 0;
}

void R0GrObjectBindAnimation(R0Anim* c, uint32_t index, R0GrObject* object) {
  if (!c) return;
  c->index = uint16_t(index);
  c->owner = object;
  // The lengths below are divided by the rate, so it must not stay 0.
  if (c->rate == 0) c->rate = 0.01f;
  c->position = -1;
  if (c->kind != R0ANIM_PLAIN || !object) return;
  R0CHR_Instance* main = object->mainCharacter;
  const R0CHR_CharacterType* type = main ? main->type : nullptr;
  const R0CHR_MotionBlock* block = type && type->layerCount > 0 ? type->layers[0].motionInfo : nullptr;
  if (block && index < block->count && index < uint32_t(R0CHR_MAX_MOTIONS)) {
    R0GrObjectSetCharacterFrame(main, int(index));
    const R0CHR_MotionInfo& info = block->motions[index];
    c->start = float(info.firstFrame), c->end = float(info.lastFrame);
    // Frames 0 to 31 at rate 0.5 give 30 / 0.5 = 60.
    c->length = Truncated(float(info.lastFrame - info.firstFrame - 1) / c->rate);
    // 1024 in the motion defers to the kind of the first layer. A kind other than the two tested
    // leaves the controller plain, with its length set.
    const int kind = info.type == 1024 ? type->layers[0].animationKind : info.type;
    if (kind == R0CHR_KIND_ANB) c->kind = R0ANIM_SKINNED;
    else if (kind == R0CHR_KIND_MRP) c->kind = R0ANIM_MORPH;
  } else if (object->frameCount > 0 || object->uvAnimation) {
    c->kind = R0ANIM_FRAME;
    // The end frame counts here: 0 to 7 at rate 0.5 gives 8 / 0.5 = 16.
    c->length = Truncated((c->end - c->start + 1) / c->rate);
  }
}

// The object's own copy of a set, every controller bound to it.
void R0GrObjectTakeAnimationSet(R0GrObject* object, const R0AnimSet* set) {
  if (!set) return;
  R0AnimSet* copy = R0AnimSetCopy(set);
  if (!copy) return;
  object->animationSet = copy;
  object->animationCount = copy->count;
  for (uint32_t i = 0; i < copy->count; ++i) R0GrObjectBindAnimation(copy->anims[i], i, object);
}
