// Character motion playback. The two drivers (a controller, or the instance
// itself) share the steps and differ in how a skinned layer blends, when the
// mesh is deformed, and in what ends a motion; see Drive.
#include "R0CHR_Motion.h"

#include "PR_Shader.h"
#include "PR_SegmentBuffer.h"
#include "R0AnimRecord.h"
#include "R0CHR_Deform.h"

#include <algorithm>
#include <cstring>

// Poses a character instance at its current time and then moves that time on. Both entry points at
// the end pack a Drive and hand it to Play, which sends the visible layers to PoseLayer and steps
// the clock with Advance. A skinned layer runs from the blend in AnimateBones through the bone
// tree to the deformed mesh; a morph layer switches vertex buffers instead. The hooks, the
// direction and the blend settings are globals shared by all instances, so they should be set
// before a motion is played.
static R0CHR_DrawObjectHooks s_hooks;
static int s_forward = 1;

// The table is copied, so the caller need not keep it; null clears all entries.
void R0CHR_SetDrawObjectHooks(const R0CHR_DrawObjectHooks* hooks) { s_hooks = hooks ? *hooks : R0CHR_DrawObjectHooks{}; }

void R0CHR_SetBlendSettings(int enabled, int frames) {
  R0CHR_MotionBlendOn = enabled;
  R0CHR_MotionBlendFrames = frames;
}

// Read by Elapsed alone. The sign of the step, not this flag, decides which way the time moves.
void R0CHR_SetDirection(int forward) { s_forward = forward; }

void R0CHR_SetInstanceTime(R0CHR_Instance* instance, float time) {
  if (instance) instance->time = time;
}

// Skeleton ------------------------------------------------------------------

static PR_Matrix Translation(const float v[3], float sign) {
  PR_Matrix m;
  return *PR_MakeTranslationMatrix(&m, sign * v[0], sign * v[1], sign * v[2]);
}

static void ToRows(const PR_Matrix& m, float rows[4][3]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) rows[r][c] = m.m[r][c];
}

static void FromRows(const float rows[4][3], PR_Matrix* m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m->m[r][c] = rows[r][c];
    // The callback's rows have no fourth column, so it is restored to 0, 0, 0, 1 to keep the
    // matrix affine.
    m->m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

// A callback may replace the world matrix; any answer but 0 also marks the
// pose changed, and an answer other than 1 orients the bone by its flags.
static void CallBone(R0GrObject* object, int bone, PR_Matrix* world) {
  if (!object || !s_hooks.findBoneCallback) return;
  uint32_t user = 0;
  R0CHR_BoneCallback callback = s_hooks.findBoneCallback(object, uint32_t(bone), &user);
  if (!callback) return;
  float rows[4][3];
  ToRows(*world, rows);
  const int answer = callback(0, rows, uint32_t(bone), user);
  // The callback worked on a copy, so with an answer of 0 whatever it wrote there is dropped.
  if (answer == 0) return;
  if (s_hooks.setModelParams) s_hooks.setModelParams(object, uint32_t(-2), 0, 0);
  FromRows(rows, world);
  if (answer != 1 && s_hooks.orientBone) s_hooks.orientBone(object, bone, rows, uint32_t(answer));
}

// What stays the same through the whole recursion; overrides is null when they are switched off.
struct SkeletonPass {
  PR_Entity*       entity;
  const PR_Matrix* overrides;
  R0GrObject*      object;
};

// Siblings first with the same parent, then the bone, then its children.
static void TransformBone(const SkeletonPass& pass, PR_Segment* bone, const PR_Matrix& parent,
                          const PR_Matrix& parentRotation) {
  if (bone->sibling) TransformBone(pass, bone->sibling, parent, parentRotation);
  const PR_SegmentState& state = pass.entity->segmentStates[bone->index];
  // Scale and rotation act about the pivot: move it to the origin, scale, rotate, move back, then
  // add the animated position. With pivot x 2, scale 2, no rotation and position 5, a point at 3
  // goes to 1, 2, 4 and ends at 9.
  PR_Matrix local = Translation(bone->pivot, -1), step;
  PR_MatrixThen(&local, PR_MakeScaleMatrix(&step, state.scale[0], state.scale[1], state.scale[2]), &local);
  PR_MatrixThen(&local, &state.rotation, &local);
  step = Translation(bone->pivot, 1);
  PR_MatrixThen(&local, &step, &local);
  step = Translation(state.position, 1);
  PR_MatrixThen(&local, &step, &local);
  PR_Matrix world, rotation;
  PR_MatrixThen(&local, &parent, &world);
  // The override comes before the callback, so the callback sees the overridden matrix and has the
  // last word.
  if (pass.overrides) PR_MatrixThen(&world, &pass.overrides[bone->index], &world);
  CallBone(pass.object, bone->index, &world);
  // Chained from the pose rotations alone, so scale and translation stay out of the normal matrix.
  PR_MatrixThen(&state.rotation, &parentRotation, &rotation);
  bone->worldMatrix = world;
  bone->normalMatrix = rotation;
  // Children start from the final world matrix and so follow an override or a callback's change to
  // their parent.
  if (bone->child) TransformBone(pass, bone->child, world, rotation);
}

void R0CHR_TransformSkeleton(PR_Entity* bones, const PR_Matrix* overrides, int overridesOn, R0GrObject* object) {
  if (!bones || !bones->model) return;
  const SkeletonPass pass{bones, overridesOn ? overrides : nullptr, object};
  PR_Matrix identity;
  PR_MakeIdentityMatrix(&identity);
  PR_Object* model = bones->model;
  // A segment not flagged hidden is started as a root under the identity; a hidden one is reached
  // just through child and sibling links.
  for (int s = 0; s < model->segmentCount; ++s) {
    if (model->segments[s].flags & PR_SEGMENT_HIDDEN) continue;
    TransformBone(pass, &model->segments[s], identity, identity);
  }
}

// Morph frames ----------------------------------------------------------------

int R0CHR_FindMorphFrame(int time, const R0CHR_MorphTarget* target) {
  // Finds the frame that starts the interval around the time; times must ascend. With frames at 0,
  // 10 and 20, time 12 counts two and returns 1. Time 25 also returns 1, since the count stops at
  // n - 1, which leaves a following frame to blend with.
  const int n = target->frameCount;
  if (n <= 1) return 0;
  int count = 0;
  while (count < n - 1 && target->frames[count].time <= time) ++count;
  return std::max(count - 1, 0);
}

// Frames k and k + 1 of each target feed the two streams of its segment's
// buffer; the vertex shader blends them by (w, 1 - w) in register 9.
static void PoseMorph(const R0CHR_Layer& layer, float time) {
  const R0CHR_MorphData* morph = static_cast<const R0CHR_MorphData*>(layer.morphData);
  const PR_Object* mesh = layer.mesh;
  if (!morph || !mesh || !mesh->segmentBuffers) return;
  for (int j = 0; j < morph->targetCount && j < mesh->segmentCount; ++j) {
    const R0CHR_MorphTarget& target = morph->targets[j];
    if (target.frameCount <= 0 || !target.frames) continue;
    const int k = R0CHR_FindMorphFrame(int(time), &target);
    const int next = std::min(k + 1, target.frameCount - 1);  // one frame blends with itself
    const R0CHR_MorphFrame &a = target.frames[k], &b = target.frames[next];
    const float span = float(b.time - a.time);
    // The whole-number time picks the frame but the weight keeps the fraction: between frames at
    // 10 and 20, time 12.5 gives 0.25. A zero span, as with one frame, gives 0 instead of
    // dividing.
    const float w = span != 0 ? (time - float(a.time)) / span : 0.0f;
    const PR_SegmentBuffer& buffer = mesh->segmentBuffers[j];
    if (buffer.groupCount > 0 && buffer.groups[0].batches && a.data && b.data) {
      // The mesh belongs to the type, so these buffers stand for all its instances until the next
      // pose replaces them.
      buffer.groups[0].batches->vertexBuffer = a.data->buffer;
      buffer.groups[0].batches->vertexBuffer2 = b.data->buffer;
    }
    const float weights[4] = {w, 1 - w, 0, 0};
    PR_SetVertexShaderConstant(9, weights, 1);
  }
}

// The drivers -----------------------------------------------------------------

struct Drive {
  R0CHR_Instance* instance;
  R0GrObject*     object;
  const R0Anim*   controller;  // null: the instance drives itself
  bool            deform;
};

static float Clamp01(float w) { return w < 0 ? 0.0f : w > 1 ? 1.0f : w; }

static const R0CHR_MotionInfo* Info(const R0CHR_Layer& layer, int motion) {
  const R0CHR_MotionBlock* block = layer.motionInfo;
  // Tested against both the loaded count and the fixed array size; negative numbers such as -2 for
  // no motion also give null.
  if (!block || motion < 0 || uint32_t(motion) >= block->count || motion >= R0CHR_MAX_MOTIONS) return nullptr;
  return &block->motions[motion];
}

static int Kind(const R0CHR_Layer& layer, const R0CHR_MotionInfo& info) {
  // Type 1024 defers to the layer's own animation kind; other values are taken as the kind itself.
  return info.type == 1024 ? layer.animationKind : info.type;
}

// How far into the blend the controller's motion is, in frames.
static float Elapsed(const R0CHR_Instance* instance, const R0Anim* controller) {
  // Forward, a controller time of 10 and an instance time of 13 give 3 frames. Backward, a
  // controller still at its start counts from the frame before its end: with end 30 and instance
  // time 27, 29 - 27 gives 2.
  if (s_forward) return instance->time - controller->time;
  const float from = controller->time == controller->start ? controller->end - 1 : controller->time;
  return from - instance->time;
}

static void AnimateBones(const Drive& drive, PR_Entity* bones) {
  R0CHR_Instance* in = drive.instance;
  const float time = in->time;
  const float frames = float(R0CHR_MotionBlendFrames);
  if (drive.controller) {
    const float elapsed = Elapsed(in, drive.controller);
    // Inside the window the weight is the share already elapsed: 4 of 10 frames gives 0.4. From
    // frame 10 on, the plain branch takes over.
    if (R0CHR_MotionBlendOn && frames > elapsed) {
      PR_Quaternion* rotations = nullptr;
      PR_PoseVector *positions = nullptr, *scales = nullptr;
      // Without the hook, or when it answers false, nothing is stored to the object and the null
      // arrays go along with store off.
      const bool store = s_hooks.poseArrays && s_hooks.poseArrays(drive.object, &rotations, &positions, &scales);
      PR_AnimateEntityBlendAndStore(bones, time, in->poseRotations, in->posePositions, in->poseScales,
                                    Clamp01(elapsed / frames), store, rotations, positions, scales);
    } else {
      // Past the blend the pose is saved in the instance's arrays, where the next blend finds its
      // starting pose.
      PR_AnimateEntityAndStore(bones, time, 1, in->poseRotations, in->posePositions, in->poseScales);
    }
    return;
  }
  // Driving itself, the instance measures the blend from time zero, as there is no controller time
  // to subtract.
  if (!R0CHR_MotionBlendOn) {
    PR_AnimateEntity(bones, time);
  } else if (time < frames) {
    PR_AnimateEntityBlend(bones, time, in->poseRotations, in->posePositions, in->poseScales, Clamp01(time / frames));
  } else {
    PR_AnimateEntityStore(bones, time, in->poseRotations, in->posePositions, in->poseScales);
  }
}

static void FinishSkinned(const Drive& drive, int j, PR_Entity* bones) {
  R0CHR_Instance* in = drive.instance;
  const R0CHR_Layer& layer = in->type->layers[j];
  // Must come before the deformation, which reads the world matrices written here.
  R0CHR_TransformSkeleton(bones, in->boneOverrides, in->overridesOn, drive.object);
  if (drive.deform && layer.weights && in->parts[j])
    CHR_DeformMesh(in->parts[j]->model, bones, layer.weights, int(in->type->flags & R0CHR_OMIT_NORMALS));
  // A self-driven instance also passes its bones and weights on as the skinning context, whether
  // or not the mesh was deformed here.
  if (!drive.controller) PR_SetSkinningContext(bones->model->segments, bones->model->segmentCount, layer.weights);
}

static PR_Entity* Bones(const R0CHR_Instance* in, int j) { return in->bones ? in->bones[j] : nullptr; }

// An instance without a visibility array shows all its layers.
static bool Active(const R0CHR_Instance* in, int j) { return in->layerVisible ? in->layerVisible[j] != 0 : true; }

static void PoseLayer(const Drive& drive, int j, int motion) {
  R0CHR_Instance* in = drive.instance;
  R0CHR_Layer& layer = in->type->layers[j];
  // The const is cast away because the keyframe branch below writes the motion's last frame.
  R0CHR_MotionInfo* info = const_cast<R0CHR_MotionInfo*>(Info(layer, motion));
  if (!info) return;
  const int kind = Kind(layer, *info);
  if (kind == R0CHR_KIND_MRP) {
    PoseMorph(layer, in->time);
  } else if (kind == R0CHR_KIND_ANB) {
    PR_Entity* bones = Bones(in, j);
    if (!bones) return;
    // The motion has to be selected on the bones' model before the animation step poses it.
    if (s_hooks.setBoneMotion) s_hooks.setBoneMotion(in->type, j, bones->model, motion);
    AnimateBones(drive, bones);
    FinishSkinned(drive, j, bones);
  } else if (kind == R0CHR_KIND_ANM && !drive.controller && in->parts[j]) {
    PR_Object* model = in->parts[j]->model;
    if (s_hooks.setKeyframeMotion) s_hooks.setKeyframeMotion(in->type, j, model, motion);
    // The length comes from the model once its motion is set. PoseLayer runs before Advance, so
    // for layer 0 the clock is already bounded by the new value in the same call.
    info->lastFrame = model->lastKeyTime;
    PR_AnimateEntity(in->parts[j], in->time);
  }
}

// An ended motion of a skinned character keeps the last pose of the one before.
static void HoldLastPose(const Drive& drive) {
  R0CHR_Instance* in = drive.instance;
  // Needs an earlier motion to show; Advance records it when a motion runs out. The time is not
  // stepped here, so the same frame is posed again on later calls.
  if (!in->initialised || in->previousMotion < 0) return;
  for (int j = 0; j < in->type->layerCount; ++j) {
    PR_Entity* bones = Bones(in, j);
    if (!Active(in, j) || !bones) continue;
    if (s_hooks.setBoneMotion) s_hooks.setBoneMotion(in->type, j, bones->model, in->previousMotion);
    PR_AnimateEntityAndStore(bones, in->time, drive.deform, in->poseRotations, in->posePositions, in->poseScales);
    FinishSkinned(drive, j, bones);
  }
}

// The time after a step, held at the block frame and kept within the
// motion's frames; true when it reached the last frame.
static bool Advance(R0CHR_Instance* in, const R0CHR_MotionInfo& info, float step) {
  in->time += step;
  // Checked before the end of the motion, so a held block does not run out: with block frame 12,
  // time 11.5 and step 1, 12.5 is pulled back to 12.
  if (info.blockFlag && in->time > float(info.blockFrame) && in->holdAtBlock) in->time = float(info.blockFrame);
  // Landing exactly on the last frame does not end the motion; with last frame 20, a step from 19
  // to 20 returns false and the next one returns true.
  if (in->time > float(info.lastFrame)) {
    in->time = float(info.lastFrame);
    in->previousMotion = in->currentMotion;
    return true;
  }
  // Running below the first frame clamps and records the motion but still returns false, so
  // playing backward does not end a self-driven motion.
  if (in->time < float(info.firstFrame)) {
    in->time = float(info.firstFrame);
    in->previousMotion = in->currentMotion;
  }
  return false;
}

static bool FirstLayerSkinned(const R0CHR_Instance* in) {
  return in->type->layerCount > 0 && in->type->layers[0].animationKind == R0CHR_KIND_ANB;
}

static void Play(const Drive& drive, float step) {
  R0CHR_Instance* in = drive.instance;
  if (!in || !in->type || in->type->layerCount <= 0) return;
  // Tested ahead of the controller check, so an ended skinned character is posed again under
  // either driver.
  if (in->currentMotion == -2 && FirstLayerSkinned(in)) {
    HoldLastPose(drive);
    return;
  }
  // The controller's index is not taken over while the motion is -2; currentMotion must be set to
  // something else before a controller can play.
  if (drive.controller && in->currentMotion == -2) return;
  if (drive.controller) in->currentMotion = drive.controller->index;
  // A self-driven character that is not skinned keeps showing its previous motion after the end.
  const int motion = in->currentMotion == -2 ? in->previousMotion : in->currentMotion;
  // Before the instance is initialised nothing is posed, yet the time still advances below.
  if (in->initialised)
    for (int j = 0; j < in->type->layerCount; ++j)
      if (Active(in, j)) PoseLayer(drive, j, motion);
  // Layer 0 alone supplies the timing for all layers. The lookup uses currentMotion, so at -2 it
  // finds nothing and the clock stands still.
  const R0CHR_MotionInfo* info = Info(in->type->layers[0], in->currentMotion);
  if (!info) return;
  // Stepping comes after posing, so this call shows the time before the step. Only a self-driven
  // motion is marked as ended; under a controller the index stays.
  if (Advance(in, *info, step) && !drive.controller) in->currentMotion = -2;
}

// The caller chooses whether to deform, and the hooks receive the controller's owner as the
// object. The result is 0 in all cases.
int R0CHR_UpdateMotion(R0CHR_Instance* instance, float step, uint32_t deform, R0Anim* controller) {
  if (!controller) return 0;
  Play({instance, controller->owner, controller, deform != 0}, step);
  return 0;
}

void R0AnimUpdateCharacter(R0CHR_Instance* instance, float step, R0GrObject* object) {
  if (!instance || !instance->type) return;
  // With hardware skinning flagged, the vertices are left alone and just the bones are posed.
  Play({instance, object, nullptr, !(instance->type->flags & R0CHR_HARDWARE_SKINNING)}, step);
}
