// Characters of draw objects: the instances that show a character type (one
// entity per layer, bones entities and pose stores of a skinned type), motion
// selection and the keys handed to a layer's models, the animation
// controllers a draw object keeps and binds, its bones (queries, orientation
// overrides, callbacks) and the debug drawing of its skeleton.
#pragma once
#include "MpMatrix43.h"
#include "R0CHR_Instance.h"
#include "R0GrObject.h"

#include <cstdint>

class ClCollisionShape;
struct R0Anim;
struct R0GrMatrix43;

// A node of an object's bone callbacks: kept in increasing bone order, at
// most one per bone.
struct R0GrBoneCallbackNode {
  R0CHR_BoneCallback    callback;
  uint32_t              user;
  uint32_t              bone;
  R0GrBoneCallbackNode* next;
};

// Override flags of a bone (the object's per-bone override arrays).
enum : uint8_t { R0GROBJ_OVERRIDE_POSITION = 0x2, R0GROBJ_OVERRIDE_ROTATION = 0x4 };

// Instances. Initialising fills a zeroed instance; a missing layer model is
// fatal (0 when the fatal handler returns, the instance then half made and
// to be freed). Creation finds the type by name in the caller's context.
int             R0CHR_InitializeCharacterData(R0CHR_Instance* instance, R0CHR_CharacterType* type);
R0CHR_Instance* R0GrObjectCreateCharacterInstance(const char* name, R0GrObject* object);
void            R0GrObjectFreeCharacterInstance(R0CHR_Instance* instance);
// Selects a motion: negative changes nothing.
void            R0GrObjectSetCharacterFrame(R0CHR_Instance* instance, int motion);
// Motions handed to a layer's models; skipped when the type's cached motion
// is already that one, ignored past the motion count.
void R0GrObjectSetKeyframeMotion(R0CHR_CharacterType* type, int layer, PR_Object* model, int motion);
void R0GrObjectSetBoneMotion(R0CHR_CharacterType* type, int layer, PR_Object* bones, int motion);
// Installs the draw-object hooks the character motion playback calls.
void R0GrObjectInstallCharacterHooks();

// What the controllers set on their draw object.
R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject* object);
void R0GrObjectSetCurrentFrame(R0GrObject* object, int32_t frame);
void R0GrObjectSetCurrentAnim(R0GrObject* object, uint32_t index);
void R0GrObjectSetSecondAnim(R0GrObject* object, uint32_t index);
// The pose key of the object's character type and the test against it.
void R0GrObjectSetModelParams(R0GrObject* object, uint32_t value1, int32_t value2, uint32_t value3);
int  R0GrObjectPoseChanged(R0GrObject* object, uint32_t marker);
int  R0GrObjectApplyAnimation(R0GrObject* object, uint32_t marker);

// Animations: -1 when not found, null past the count.
uint32_t R0GrObjectGetAnimCount(const R0GrObject* object);
int      R0GrObjectIsAnimValid(const R0GrObject* object, int n);
R0Anim*  R0GrObjectGetAnim(R0GrObject* object, int n);
int      R0GrObjectFindAnimByName(const R0GrObject* object, const char* name);
int      R0GrObjectFindAnimID(const R0GrObject* object, uint32_t id);
int32_t  R0GrObjectGetAnimLength(const R0GrObject* object, int n);
int      R0GrObjectAddAnimation(R0GrObject* object, const R0Anim* record);
R0Anim*  R0GrObjectStartAnim(R0GrObject* object, int n, int ignored, float offset);
R0Anim*  R0GrObjectGetCurrentAnim(R0GrObject* object);
void     R0GrObjectBindAnimation(R0Anim* controller, uint32_t index, R0GrObject* object);

// Bones of character objects: -2 when not found; 1 from the setters and the
// position for a non-character.
int         R0GrObjectGetBoneCount(R0GrObject* object);
int         R0GrObjectGetBoneParent(R0GrObject* object, int n);
int         R0GrObjectFindBoneID(R0GrObject* object, const char* name);
const char* R0GrObjectGetBoneName(R0GrObject* object, int n);
int         R0GrObjectGetBonePosition(R0GrObject* object, int n, MpVector3D* out);
int         R0GrObjectGetBoneScale(R0GrObject* object, int n, MpVector3D* out);
int         R0GrObjectGetBoneMatrix(R0GrObject* object, int n, MpMatrix43* out);
int         R0GrObjectOrientBone(R0GrObject* object, int bone, const float placement[4][3], uint32_t flags);
int         R0GrObjectSetBoneCallback(R0GrObject* object, uint32_t bone, R0CHR_BoneCallback callback, uint32_t user);
R0GrBoneCallbackNode* R0GrObjectGetBoneCallbacks(const R0GrObject* object);
int R0GrObjectDrawSkeleton(R0GrObject* object, const MpMatrix43* placement, float scale, int bone, int axes);
// Debug drawing of a collision shape (part -1: the shape itself and every
// part) or of its part of one bone key, each part placed by its bone in the
// shape's draw object; the scale may be null.
int R0GrObjectDrawAttachments(const ClCollisionShape* shape, const MpMatrix43* placement, const MpVector3D* scale,
                              int part, int flags);

// Destruction of the character parts and the animation set of an object.
void R0GrObjectFreeCharacterParts(R0GrObject* object);
