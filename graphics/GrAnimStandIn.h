// What the animation controllers, the character motion playback and the
// material tracks call of the draw objects: the character instance, frame
// and pose settings, bone callbacks, the motions handed to a layer's models,
// and the pose the playback stores. Draw objects have no characters yet:
// what these calls keep beside a draw object lives in a side record here,
// and the calls that only change what a character shows are recorded.
#pragma once
#include "R0CHR_Instance.h"
#include "R0GrObject.h"

#include <cstdint>
#include <vector>

// Stands in until draw objects exist: a node of an object's bone callbacks.
struct R0GrBoneCallbackNode {
  R0CHR_BoneCallback    callback;
  uint32_t              user;
  uint32_t              bone;
  R0GrBoneCallbackNode* next;
};

// Stands in until character draw objects exist: what a draw object keeps
// for its character beyond the draw object's own record.
struct GrAnimObjectExtra {
  PR_Quaternion*        poseRotations;  // a blended pose is stored here when set
  PR_PoseVector*        posePositions;
  PR_PoseVector*        poseScales;
  uint32_t              modelParams[3];
  std::vector<uint32_t> orientedBones;  // bone << 8 | flags of each orientation
};
GrAnimObjectExtra&    GrAnimExtraOf(R0GrObject* object);
void                  GrAnimForgetExtra(R0GrObject* object);
// The object's bone-callback nodes, in bone order.
R0GrBoneCallbackNode* GrAnimBoneCallbacks(R0GrObject* object);

// Installs the draw-object hooks of the character motion playback.
void GrAnimInstallCharacterHooks();

R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject* object);
void R0GrObjectSetCurrentFrame(R0GrObject* object, int32_t frame);
void R0GrObjectSetModelParams(R0GrObject* object, uint32_t value1, int32_t value2, uint32_t value3);
void R0GrObjectSetCharacterFrame(R0GrObject* object, uint32_t index);
void R0GrObjectSetCurrentAnim(R0GrObject* object, uint32_t index);
void R0GrObjectSetSecondAnim(R0GrObject* object, uint32_t index);
int  R0GrObjectSetBoneCallback(R0GrObject* object, uint32_t bone, R0CHR_BoneCallback callback, uint32_t user);
int  R0GrObjectOrientBone(R0GrObject* object, int bone, const float placement[4][3], uint32_t flags);

// Motions handed to a layer's models; skipped when the type's cached motion
// is already that one, ignored past the motion count.
void R0GrObjectSetBoneMotion(R0CHR_CharacterType* type, int layer, PR_Object* bones, int motion);
void R0GrObjectSetKeyframeMotion(R0CHR_CharacterType* type, int layer, PR_Object* model, int motion);

// An instance of a loaded type: entities per layer, bones entities and pose
// stores of a skinned first layer, identity overrides; freed with its parts.
R0CHR_Instance* GrAnimCreateCharacterInstance(int typeIndex);
void            GrAnimFreeCharacterInstance(R0CHR_Instance* instance);
// Selects a motion as the draw objects will: previous = current, time 0
// (the first frame for a morph type), hold at the block frame when flagged.
void            GrAnimSelectMotion(R0CHR_Instance* instance, int motion);


// Test hooks: the last frame index and animation numbers set, -1 for none.
struct GrAnimStandInState {
  int32_t frame;
  int32_t currentAnim;
  int32_t secondAnim;
};
GrAnimStandInState GrAnimStandInGet();
void GrAnimStandInReset();
