// Character instances of draw objects: made from a loaded character type,
// one entity per layer (and a bones entity per skinned layer), motions
// selected on them, and the keys of a motion handed to a layer's models.
#include "R0GrCharacter.h"

#include "PR_Error.h"
#include "PR_Keyframe.h"
#include "PR_Memory.h"
#include "R0CHR_Motion.h"

#include <algorithm>
#include <cstring>

// Builds character instances from a loaded type, starts them on motion 0 and switches the motion
// that their models play. Creation looks the type up by name, allocates a zeroed instance, fills
// it with entities and pose arrays, and then selects a motion through the same function that later
// changes use. Selection walks the visible layers, matches the motion's name to a row of the
// layer's motion data and gives that row's keys to the entity's model. The type's loadedMotion,
// shared by its instances, records the row handed over last.
static const char kInitCaption[] = "R0CHR_InitializeCharacterData";

// Layer 0 alone decides whether the character has a skeleton; a null result also covers a missing
// bones object or one without segments.
static PR_Object* Skeleton(const R0CHR_CharacterType* type) {
  if (type->layerCount <= 0 || type->layers[0].animationKind != R0CHR_KIND_ANB) return nullptr;
  PR_Object* bones = type->layers[0].bones;
  return bones && bones->segmentCount > 0 ? bones : nullptr;
}

// A fresh bones entity: every bone at the origin, unit scale, turned by the
// type's rotation.
static void ResetBones(PR_Entity* entity, const R0CHR_CharacterType* type) {
  for (int s = 0; s < entity->model->segmentCount; ++s) {
    PR_PositionSegment(entity, s, 0, 0, 0);
    PR_ScaleSegmentAbs(entity, s, 1, 1, 1);
    PR_RotateSegmentAbs(entity, s, type->rotation[0], type->rotation[1], type->rotation[2]);
  }
}

// Expects a zeroed instance, since the bone fields are set only when there is a skeleton. On
// failure it returns 0 with the instance half built, and the caller must free it.
int R0CHR_InitializeCharacterData(R0CHR_Instance* in, R0CHR_CharacterType* type) {
  if (!in || !type || type->layerCount <= 0) return 0;
  const uint32_t layers = uint32_t(type->layerCount);
  // No selection can produce -2, because negative motions are refused. The first selection moves
  // it into previousMotion.
  in->currentMotion = -2;
  // The type is stored before anything is allocated because the freeing function reads the layer
  // count from it.
  in->type = type;
  in->parts = PR_AllocArray<PR_Entity*>(layers);
  in->layerVisible = PR_AllocArray<uint32_t>(layers);
  if (!in->parts || !in->layerVisible) return 0;
  PR_Object* skeleton = Skeleton(type);
  const uint32_t boneCount = skeleton ? uint32_t(skeleton->segmentCount) : 0;
  // The bones array has one entry per layer, while the pose arrays have one entry per bone of
  // layer 0's skeleton. Without that skeleton the bones array stays null, and later layers get no
  // bones entity either.
  if (skeleton) {
    in->bones = PR_AllocArray<PR_Entity*>(layers);
    in->poseRotations = PR_AllocArray<PR_Quaternion>(boneCount);
    in->posePositions = PR_AllocArray<PR_PoseVector>(boneCount);
    in->poseScales = PR_AllocArray<PR_PoseVector>(boneCount);
    if (!in->bones || !in->poseRotations || !in->posePositions || !in->poseScales) return 0;
  }
  for (int j = 0; j < type->layerCount; ++j) {
    const R0CHR_Layer& layer = type->layers[j];
    in->parts[j] = layer.mesh ? PR_CreateEntity(layer.mesh, "Character") : nullptr;
    if (!in->parts[j]) {
      PR_FatalError("Cannot create entity.  Object was probably not loaded", kInitCaption);
      return 0;
    }
    if (in->bones && layer.animationKind == R0CHR_KIND_ANB) {
      in->bones[j] = layer.bones ? PR_CreateEntity(layer.bones, "Character") : nullptr;
      if (!in->bones[j]) {
        PR_FatalError("Cannot create bones entity.  Bones Object was probably not loaded", kInitCaption);
        return 0;
      }
      ResetBones(in->bones[j], type);
    }
    PR_ScaleEntity(in->parts[j], type->scale[0], type->scale[1], type->scale[2]);
    PR_RotateEntity(in->parts[j], type->rotation[0], type->rotation[1], type->rotation[2]);
    // Visibility starts from the layer's active flag, and a layer with 0 here is passed over when
    // a motion is selected.
    in->layerVisible[j] = uint32_t(layer.active);
  }
  if (skeleton) {
    in->boneOverrides = PR_AllocArray<PR_Matrix>(boneCount);
    if (!in->boneOverrides) return 0;
    for (uint32_t b = 0; b < boneCount; ++b) PR_MakeIdentityMatrix(&in->boneOverrides[b]);
  }
  // Set last, so an instance carries this mark only when every allocation and entity above
  // succeeded.
  in->initialised = 1;
  return 1;
}

R0CHR_Instance* R0GrObjectCreateCharacterInstance(const char* name, R0GrObject* object) {
  R0CHR_CharacterType* type = R0CHR_GetCharacterType(R0CHR_FindCharacterType(name));
  if (!type) return nullptr;
  auto* in = static_cast<R0CHR_Instance*>(PR_MemAllocZeroed(sizeof(R0CHR_Instance)));
  if (!in) return nullptr;
  if (!R0CHR_InitializeCharacterData(in, type)) {
    R0GrObjectFreeCharacterInstance(in);
    return nullptr;
  }
  // No row is numbered -1, so clearing the cache makes the selection below hand its keys over even
  // if an earlier instance had loaded the same row.
  type->loadedMotion = -1;
  R0GrObjectSetCharacterFrame(in, 0);
  // The skeleton test must come first, as in->bones exists only with a skeleton. The pose is
  // stored after motion 0 is selected, because that sets the time and the keys it is taken from.
  if (Skeleton(type) && in->bones[0] && R0CHR_MotionBlendOn)
    PR_AnimateEntityStore(in->bones[0], in->time, in->poseRotations, in->posePositions, in->poseScales);
  R0AnimUpdateCharacter(in, 0, object);
  return in;
}

// Also takes a partly built instance. The entities go before the arrays that hold their pointers,
// and the type is left alone because other instances may use it.
void R0GrObjectFreeCharacterInstance(R0CHR_Instance* in) {
  if (!in) return;
  const int layers = in->type ? in->type->layerCount : 0;
  for (int j = 0; j < layers; ++j) {
    if (in->parts) PR_FreeEntity(in->parts[j]);
    if (in->bones) PR_FreeEntity(in->bones[j]);
  }
  PR_MemFree(in->boneOverrides);
  PR_MemFree(in->parts), PR_MemFree(in->bones), PR_MemFree(in->layerVisible);
  PR_MemFree(in->poseRotations), PR_MemFree(in->posePositions), PR_MemFree(in->poseScales);
  PR_MemFree(in);
}

// Motion selection ----------------------------------------------------------------

static const R0CHR_MotionInfo* Info(const R0CHR_Layer& layer, int motion) {
  const R0CHR_MotionBlock* block = layer.motionInfo;
  // The cast also rejects negative motions: -1 becomes 4294967295, which is not below the block's
  // count.
  return block && uint32_t(motion) < block->count && motion < R0CHR_MAX_MOTIONS ? &block->motions[motion] : nullptr;
}

// The row of the layer's motions with that name, -1 for none.
static int FindLayerMotion(const R0CHR_Layer& layer, const char* name) {
  const R0CHR_AnimData* data = layer.motionData;
  for (int m = 0; data && m < data->motionCount; ++m)
    if (!strncmp(data->motions[m].name, name, R0CHR_NAME)) return m;
  return -1;
}

// A negative motion is ignored and leaves the current selection as it was. Otherwise the motion
// number indexes the layer's info table, and the name found there leads to the row of the motion
// data, so the two numbers can differ.
void R0GrObjectSetCharacterFrame(R0CHR_Instance* in, int motion) {
  if (!in || !in->type || motion < 0 || in->type->layerCount <= 0) return;
  R0CHR_CharacterType* type = in->type;
  in->previousMotion = in->currentMotion;
  in->currentMotion = motion;
  in->progress[0] = in->progress[1] = 0;
  const R0CHR_MotionInfo* first = Info(type->layers[0], motion);
  // Only a character whose first layer is of the MRP kind starts at the motion's first frame;
  // others start at 0.
  in->time = type->layers[0].animationKind == R0CHR_KIND_MRP && first ? float(first->firstFrame) : 0.0f;
  for (int j = 0; j < type->layerCount; ++j) {
    if (in->layerVisible && !in->layerVisible[j]) continue;
    R0CHR_Layer& layer = type->layers[j];
    // The info is needed writable because a keyframe motion's last frame is stored back into it
    // below.
    R0CHR_MotionInfo* info = const_cast<R0CHR_MotionInfo*>(Info(layer, motion));
    if (!info) continue;
    // A type of 1024 means that the motion has no kind of its own and takes the layer's.
    const int kind = info->type == 1024 ? layer.animationKind : info->type;
    // Tested before the kind is filtered, so the flag also takes effect for motions that hand over
    // no keys here.
    if (info->blockFlag == 1) in->holdAtBlock = 1;
    if (kind != R0CHR_KIND_ANM && kind != R0CHR_KIND_ANB) continue;
    const int row = FindLayerMotion(layer, info->name);
    if (row < 0) continue;
    if (kind == R0CHR_KIND_ANM && in->parts[j]) {
      R0GrObjectSetKeyframeMotion(type, j, in->parts[j]->model, row);
      // Read after the handover, which is what writes the model's lastKeyTime.
      info->lastFrame = in->parts[j]->model->lastKeyTime;
    } else if (kind == R0CHR_KIND_ANB && in->bones && in->bones[j]) {
      // A skinned motion keeps its frames: the controllers play its range.
      R0GrObjectSetBoneMotion(type, j, in->bones[j]->model, row);
    }
  }
}

// The motion to hand over, or null when it is handed over already or out
// of range; the type's cache then names it.
static const R0CHR_AnimMotion* HandOver(R0CHR_CharacterType* type, int layer, int motion) {
  if (!type || layer < 0 || layer >= type->layerCount) return nullptr;
  const R0CHR_AnimData* data = type->layers[layer].motionData;
  if (!data || motion < 0 || motion >= data->motionCount || type->loadedMotion == motion) return nullptr;
  // Recorded only after every check has passed, so a refused request leaves the cache as it was.
  type->loadedMotion = motion;
  return &data->motions[motion];
}

// The segments are pointed at the motion's own key arrays without copying, so that data must stay
// alive while the model uses it. With 5 segments and 3 tracks, segments 3 and 4 get null pointers
// and zero counts, which removes the keys of the motion before.
void R0GrObjectSetKeyframeMotion(R0CHR_CharacterType* type, int layer, PR_Object* model, int motion) {
  const R0CHR_AnimMotion* m = model ? HandOver(type, layer, motion) : nullptr;
  if (!m) return;
  model->lastKeyTime = m->lastKeyTime;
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
}

// Nothing here checks the capacity of out; it must already have room for count keys.
static void FillVectors(PR_VectorKeyframe* out, int count, const void* keys, bool linear) {
  const R0CHR_VectorKey* v = static_cast<const R0CHR_VectorKey*>(keys);
  for (int k = 0; k < count; ++k) {
    out[k].time = v[k].time;
    out[k].flags = linear ? PR_KEY_LINEAR : 0;
    std::copy_n(v[k].value, 3, out[k].value);
  }
}

// The compact keys of each track go into the bone's key buffers, which the
// type sized for the largest track of the layer's motions; a segment
// without buffers takes no keys.
void R0GrObjectSetBoneMotion(R0CHR_CharacterType* type, int layer, PR_Object* bones, int motion) {
  const R0CHR_AnimMotion* m = bones ? HandOver(type, layer, motion) : nullptr;
  if (!m) return;
  for (int s = 0; s < bones->segmentCount; ++s) {
    PR_Segment& segment = bones->segments[s];
    const R0CHR_AnimTrack* track = s < m->trackCount ? &m->tracks[s] : nullptr;
    // A count is 0 when the segment has no track or no buffer of that sort, which keeps the code
    // below from reading a null track or writing to a null buffer.
    const int rotations = track && segment.rotationKeys ? track->rotationCount : 0;
    const int positions = track && segment.positionKeys ? track->positionCount : 0;
    const int scales = track && segment.scaleKeys ? track->scaleCount : 0;
    const R0CHR_RotationKey* r = rotations ? static_cast<const R0CHR_RotationKey*>(track->rotationKeys) : nullptr;
    for (int k = 0; k < rotations; ++k) {
      PR_Keyframe& key = segment.rotationKeys[k];
      key.time = r[k].time;
      key.flags = (track->linearFlags & R0CHR_LINEAR_ROTATION) ? PR_KEY_LINEAR : 0;
      // The stored quaternion goes unchanged into both the relative and the absolute rotation.
      key.relative = key.absolute = {r[k].rotation[0], r[k].rotation[1], r[k].rotation[2], r[k].rotation[3]};
    }
    if (positions)
      FillVectors(segment.positionKeys, positions, track->positionKeys, track->linearFlags & R0CHR_LINEAR_POSITION);
    if (scales) FillVectors(segment.scaleKeys, scales, track->scaleKeys, track->linearFlags & R0CHR_LINEAR_SCALE);
    // The counts are written even when they are 0, so keys left in the buffers by a longer motion
    // are no longer counted. The buffer pointers stay in place for the next motion.
    segment.rotationKeyCount = rotations, segment.positionKeyCount = positions, segment.scaleKeyCount = scales;
  }
  bones->lastKeyTime = m->lastKeyTime;
}
