// What the animation controllers, the character motion playback and the
// material tracks call of the draw objects: the character instance, frame
// and pose settings, bone callbacks, the motions handed to a layer's models,
// and the material slots the tracks change. Draw objects do not exist yet;
// the record below holds just what these calls read and write, and the
// calls that only change what a draw object shows are recorded for tests.
#pragma once
#include "R0CHR_Instance.h"
#include "R0Texture.h"

#include <cstdint>
#include <vector>

struct R0GrObject;

// Stands in until draw objects exist: a node of an object's bone callbacks.
struct R0GrBoneCallbackNode {
  R0CHR_BoneCallback    callback;
  uint32_t              user;
  uint32_t              bone;
  R0GrBoneCallbackNode* next;
};

// Stands in until draw objects exist: one recorded call that changes a slot.
struct GrAnimSlotCall {
  enum Kind { OWN_TEXTURE, SCROLL, ROTATE } kind;
  int             slot;
  float           a, b;  // du, dv; or the angle
  float           centre[2];
  R0TextureHandle texture;
};

// Stands in until draw objects exist: the parts of a draw object read here.
struct R0GrObject {
  R0CHR_Instance*       character;
  R0GrBoneCallbackNode* boneCallbacks;  // increasing bone numbers, one node per bone
  PR_Quaternion*        poseRotations;  // a blended pose is stored here when set
  PR_PoseVector*        posePositions;
  PR_PoseVector*        poseScales;
  std::vector<int32_t>  slotMaterials;  // material row of each material slot
  std::vector<uint8_t>  slotApplied;    // applied this frame
  std::vector<GrAnimSlotCall> calls;
  uint32_t              modelParams[3];
  std::vector<uint32_t> orientedBones;  // bone << 8 | flags of each orientation
};

// Installs the draw-object hooks of the character motion playback.
void GrAnimInstallCharacterHooks();

R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject* object);
void R0GrObjectSetCurrentFrame(R0GrObject* object, int32_t frame);
void R0GrObjectSetModelParams(R0GrObject* object, uint32_t value1, int32_t value2, uint32_t value3);
void R0GrObjectSetFrame(R0GrObject* object, int32_t frame);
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

// Material slots.
int R0GrObjectFindMaterialByIndex(R0GrObject* object, int row);  // the slot, or -1
int R0GrObjectSetOwnTexture(R0GrObject* object, R0TextureHandle texture, int slot);
int R0GrObjectTestAndSetApplied(R0GrObject* object, int slot);
int R0GrObjectRotateUV(R0GrObject* object, float angle, const float centre[2], int segment, int slot);
int R0GrObjectScrollUV(R0GrObject* object, float du, float dv, int segment, int slot);

// Test hooks: the last frame index and animation numbers set, -1 for none.
struct GrAnimStandInState {
  int32_t frame;
  int32_t currentAnim;
  int32_t secondAnim;
};
GrAnimStandInState GrAnimStandInGet();
void GrAnimStandInReset();
