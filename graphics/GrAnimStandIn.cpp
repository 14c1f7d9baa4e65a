// The draw-object calls of the controllers, the motion playback and the
// motion playback, on the draw objects and a side record for what they do
// not hold yet.
#include "GrAnimStandIn.h"

#include "PR_Memory.h"

#include <algorithm>
#include <map>

static GrAnimStandInState s_state = {-1, -1, -1};

GrAnimStandInState GrAnimStandInGet() { return s_state; }
void GrAnimStandInReset() { s_state = {-1, -1, -1}; }

static std::map<R0GrObject*, GrAnimObjectExtra>& Extras() {
  static std::map<R0GrObject*, GrAnimObjectExtra> extras;
  return extras;
}
GrAnimObjectExtra& GrAnimExtraOf(R0GrObject* object) { return Extras()[object]; }
void GrAnimForgetExtra(R0GrObject* object) { Extras().erase(object); }
R0GrBoneCallbackNode* GrAnimBoneCallbacks(R0GrObject* object) {
  return object ? static_cast<R0GrBoneCallbackNode*>(object->boneCallbacks) : nullptr;
}

// Stands in until draw objects exist: the object's character, if any.
R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject* object) { return object ? object->character : nullptr; }
// Stands in until draw objects exist: nothing keeps the frame yet.
void R0GrObjectSetCurrentFrame(R0GrObject*, int32_t) {}
// Stands in until draw objects exist: the pose key is kept on the object.
void R0GrObjectSetModelParams(R0GrObject* object, uint32_t value1, int32_t value2, uint32_t value3) {
  if (!object) return;
  uint32_t* params = GrAnimExtraOf(object).modelParams;
  params[0] = value1, params[1] = uint32_t(value2), params[2] = value3 & 0xFF;
}
// Stands in until flip-books exist: the frame index is remembered for the
// controllers' tests and kept as the sprite rule has it (negative gives 0,
// past the count the last).
void R0GrObjectSetFrame(R0GrObject* object, int32_t frame) {
  s_state.frame = frame;
  if (!object) return;
  uint32_t count = 0;
  R0GrObjectGetFrameRecords(object, &count);
  object->currentFrame = frame < 0 || !count ? 0 : std::min(uint32_t(frame), count - 1);
}
// Stands in until draw objects exist: selects the motion on the object's character.
void R0GrObjectSetCharacterFrame(R0GrObject* object, uint32_t index) {
  if (object && object->character) GrAnimSelectMotion(object->character, int(index));
}
// Stands in until draw objects exist: the animation numbers are only remembered.
void R0GrObjectSetCurrentAnim(R0GrObject*, uint32_t index) { s_state.currentAnim = int32_t(index); }
void R0GrObjectSetSecondAnim(R0GrObject*, uint32_t index) { s_state.secondAnim = int32_t(index); }

// Stands in until draw objects exist: one node per bone, in bone order; a
// null callback removes the bone's node.
int R0GrObjectSetBoneCallback(R0GrObject* object, uint32_t bone, R0CHR_BoneCallback callback, uint32_t user) {
  if (!object || !object->character) return 1;
  R0GrBoneCallbackNode** link = reinterpret_cast<R0GrBoneCallbackNode**>(&object->boneCallbacks);
  while (*link && (*link)->bone < bone) link = &(*link)->next;
  R0GrBoneCallbackNode* node = *link && (*link)->bone == bone ? *link : nullptr;
  if (!callback) {
    if (node) *link = node->next, PR_MemFree(node);
    return 0;
  }
  if (!node) {
    node = static_cast<R0GrBoneCallbackNode*>(PR_MemAllocZeroed(sizeof *node));
    if (!node) return 0;
    node->bone = bone, node->next = *link, *link = node;
  }
  node->callback = callback, node->user = user;
  return 0;
}

// Stands in until draw objects exist: the orientation is recorded.
int R0GrObjectOrientBone(R0GrObject* object, int bone, const float (*)[3], uint32_t flags) {
  if (object) GrAnimExtraOf(object).orientedBones.push_back(uint32_t(bone) << 8 | (flags & 0xFF));
  return 0;
}

static R0CHR_BoneCallback FindBoneCallback(R0GrObject* object, uint32_t bone, uint32_t* user) {
  for (R0GrBoneCallbackNode* node = GrAnimBoneCallbacks(object); node && node->bone <= bone; node = node->next)
    if (node->bone == bone) return *user = node->user, node->callback;
  return nullptr;
}

static bool PoseArrays(R0GrObject* object, PR_Quaternion** r, PR_PoseVector** p, PR_PoseVector** s) {
  const auto found = object ? Extras().find(object) : Extras().end();
  if (found == Extras().end() || !found->second.poseRotations) return false;
  const GrAnimObjectExtra& extra = found->second;
  *r = extra.poseRotations, *p = extra.posePositions, *s = extra.poseScales;
  return true;
}

static const R0CHR_AnimMotion* Motion(R0CHR_CharacterType* type, int layer, int motion) {
  if (!type || layer < 0 || layer >= type->layerCount) return nullptr;
  const R0CHR_AnimData* data = type->layers[layer].motionData;
  if (!data || motion < 0 || motion >= data->motionCount) return nullptr;
  if (type->loadedMotion == motion) return nullptr;  // handed over already
  type->loadedMotion = motion;
  return &data->motions[motion];
}

// Stands in until draw objects exist: the compact keys of each track are
// expanded into the bone's key buffers, which hold the largest track of
// the layer's motions; a segment without buffers takes no keys.
void R0GrObjectSetBoneMotion(R0CHR_CharacterType* type, int layer, PR_Object* bones, int motion) {
  const R0CHR_AnimMotion* m = Motion(type, layer, motion);
  if (!m || !bones) return;
  for (int s = 0; s < bones->segmentCount; ++s) {
    PR_Segment& segment = bones->segments[s];
    const R0CHR_AnimTrack* track = s < m->trackCount ? &m->tracks[s] : nullptr;
    const int rotations = track && segment.rotationKeys ? track->rotationCount : 0;
    const int positions = track && segment.positionKeys ? track->positionCount : 0;
    const int scales = track && segment.scaleKeys ? track->scaleCount : 0;
    const R0CHR_RotationKey* r = rotations ? static_cast<const R0CHR_RotationKey*>(track->rotationKeys) : nullptr;
    for (int k = 0; k < rotations; ++k) {
      PR_Keyframe& key = segment.rotationKeys[k];
      key.time = r[k].time;
      key.flags = (track->linearFlags & R0CHR_LINEAR_ROTATION) ? PR_KEY_LINEAR : 0;
      key.relative = key.absolute = {r[k].rotation[0], r[k].rotation[1], r[k].rotation[2], r[k].rotation[3]};
    }
    auto vectors = [&](PR_VectorKeyframe* out, int count, const void* keys, uint32_t linear) {
      const R0CHR_VectorKey* v = static_cast<const R0CHR_VectorKey*>(keys);
      for (int k = 0; k < count; ++k) {
        out[k].time = v[k].time;
        out[k].flags = (track->linearFlags & linear) ? PR_KEY_LINEAR : 0;
        std::copy_n(v[k].value, 3, out[k].value);
      }
    };
    if (positions) vectors(segment.positionKeys, positions, track->positionKeys, R0CHR_LINEAR_POSITION);
    if (scales) vectors(segment.scaleKeys, scales, track->scaleKeys, R0CHR_LINEAR_SCALE);
    segment.rotationKeyCount = rotations, segment.positionKeyCount = positions, segment.scaleKeyCount = scales;
  }
  bones->lastKeyTime = m->lastKeyTime;
}

// Stands in until draw objects exist: each segment takes its track's key
// arrays, which stay the motion's.
void R0GrObjectSetKeyframeMotion(R0CHR_CharacterType* type, int layer, PR_Object* model, int motion) {
  const R0CHR_AnimMotion* m = Motion(type, layer, motion);
  if (!m || !model) return;
  for (int s = 0; s < model->segmentCount; ++s) {
    PR_Segment& segment = model->segments[s];
    const R0CHR_AnimTrack* track = s < m->trackCount ? &m->tracks[s] : nullptr;
    segment.rotationKeys = track ? static_cast<PR_Keyframe*>(track->rotationKeys) : nullptr;
    segment.positionKeys = track ? static_cast<PR_VectorKeyframe*>(track->positionKeys) : nullptr;
    segment.scaleKeys = track ? static_cast<PR_VectorKeyframe*>(track->scaleKeys) : nullptr;
    segment.rotationKeyCount = track ? track->rotationCount : 0;
    segment.positionKeyCount = track ? track->positionCount : 0;
    segment.scaleKeyCount = track ? track->scaleCount : 0;
  }
  model->lastKeyTime = m->lastKeyTime;
}

void GrAnimInstallCharacterHooks() {
  const R0CHR_DrawObjectHooks hooks = {FindBoneCallback, PoseArrays, R0GrObjectSetBoneMotion,
                                       R0GrObjectSetKeyframeMotion, R0GrObjectSetModelParams, R0GrObjectOrientBone};
  R0CHR_SetDrawObjectHooks(&hooks);
}

// Character instances ------------------------------------------------------------

// Stands in until draw objects exist: an instance made as the character
// instances will make it, without the fatal paths.
R0CHR_Instance* GrAnimCreateCharacterInstance(int typeIndex) {
  R0CHR_CharacterType* type = R0CHR_GetCharacterType(typeIndex);
  if (!type || type->layerCount <= 0) return nullptr;
  R0CHR_Instance* in = static_cast<R0CHR_Instance*>(PR_MemAllocZeroed(sizeof(R0CHR_Instance)));
  if (!in) return nullptr;
  const uint32_t layers = uint32_t(type->layerCount);
  in->type = type;
  in->currentMotion = in->previousMotion = -2;
  in->parts = PR_AllocArray<PR_Entity*>(layers);
  in->layerVisible = PR_AllocArray<uint32_t>(layers);
  PR_Object* skeleton = type->layers[0].animationKind == R0CHR_KIND_ANB ? type->layers[0].bones : nullptr;
  if (skeleton && skeleton->segmentCount > 0) {
    const uint32_t n = uint32_t(skeleton->segmentCount);
    in->bones = PR_AllocArray<PR_Entity*>(layers);
    in->poseRotations = PR_AllocArray<PR_Quaternion>(n);
    in->posePositions = PR_AllocArray<PR_PoseVector>(n);
    in->poseScales = PR_AllocArray<PR_PoseVector>(n);
    in->boneOverrides = PR_AllocArray<PR_Matrix>(n);
    for (uint32_t b = 0; in->boneOverrides && b < n; ++b) PR_MakeIdentityMatrix(&in->boneOverrides[b]);
  }
  for (int j = 0; in->parts && in->layerVisible && j < type->layerCount; ++j) {
    const R0CHR_Layer& layer = type->layers[j];
    in->layerVisible[j] = layer.active;
    if (layer.mesh) in->parts[j] = PR_CreateEntity(layer.mesh, "Character");
    if (in->bones && layer.bones) in->bones[j] = PR_CreateEntity(layer.bones, "Character");
  }
  in->initialised = 1;
  return in;
}

void GrAnimFreeCharacterInstance(R0CHR_Instance* in) {
  if (!in) return;
  for (int j = 0; j < in->type->layerCount; ++j) {
    if (in->parts) PR_FreeEntity(in->parts[j]);
    if (in->bones) PR_FreeEntity(in->bones[j]);
  }
  PR_MemFree(in->parts), PR_MemFree(in->bones), PR_MemFree(in->layerVisible);
  PR_MemFree(in->poseRotations), PR_MemFree(in->posePositions), PR_MemFree(in->poseScales);
  PR_MemFree(in->boneOverrides);
  PR_MemFree(in);
}

// Stands in until draw objects exist: the motion selection of a character.
void GrAnimSelectMotion(R0CHR_Instance* in, int motion) {
  if (!in || motion < 0) return;
  in->previousMotion = in->currentMotion;
  in->currentMotion = motion;
  in->progress[0] = in->progress[1] = 0;
  const R0CHR_Layer& first = in->type->layers[0];
  const bool morph = first.animationKind == R0CHR_KIND_MRP;
  const R0CHR_MotionBlock* block = first.motionInfo;
  const R0CHR_MotionInfo* info = block && uint32_t(motion) < block->count ? &block->motions[motion] : nullptr;
  in->time = morph && info ? float(info->firstFrame) : 0.0f;
  if (info && info->blockFlag == 1) in->holdAtBlock = 1;
}

