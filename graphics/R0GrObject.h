// R0GrObject: the drawable behind a world object. A model (a 3D-library
// entity on a cached PRO model, with optional levels of detail) or a sprite
// (texture frames drawn in screen space), its material slots, tint and
// bounding sphere; made from draw-object resources (blob type 1) or from
// loose files, or a character or flip-book (R0GrCharacter.h).
#pragma once
#include "R0MaterialBlock.h"
#include "R0MaterialHandle.h"
#include "R0MaterialTable.h"
#include "R0ShadowMap.h"
#include "MpMatrix43.h"
#include "PR_Entity.h"
#include "R0Texture.h"

#include <cstddef>
#include <cstdint>

struct R0CHR_Instance;
struct R0TUVAnim;
struct R0GrViewport;
class ClCollisionShape;
struct ClContactSet;
struct MpSegment;

enum : uint32_t {
  R0GROBJ_TRANSLUCENT = 0x1,
  R0GROBJ_OCCLUDE_SHAPE = 0x4,  // occlusion mode 2
  R0GROBJ_OCCLUDE_TREE = 0x8,   // occlusion mode 1
  R0GROBJ_TWO_PASS = 0x10,      // every slot of blend type 8
  R0GROBJ_PRIVATE_LIST = 0x20,
};

enum : int { R0GROBJ_CHARACTER = 1, R0GROBJ_MODEL = 2, R0GROBJ_NONE = 3, R0GROBJ_SPRITE = 4 };

// Draw-object kinds of the resource's second byte.
enum : uint8_t { R0GROBJ_KIND_CHARACTER = 16, R0GROBJ_KIND_MODEL = 32, R0GROBJ_KIND_SPRITE = 64,
                 R0GROBJ_KIND_FLIPBOOK = 112 };

// The fixed head of a draw-object resource; offsets count from the blob start.
struct R0GrObjectBlobHead {
  uint8_t  type;  // 1
  uint8_t  kind;
  uint8_t  prepared;
  uint8_t  reserved;
  uint32_t size;  // bytes after the first 8
  uint32_t textureBlock;
  uint32_t materialBlock;
};
static_assert(sizeof(R0GrObjectBlobHead) == 16);

// What follows the head of kinds 32 and 64 (a sprite reads from 20 on).
struct R0GrObjectModelHead {
  R0GrObjectBlobHead head;
  uint32_t animationSet;
  uint32_t levelCount;
  uint32_t firstLevel;  // model: the first level entry; the PRO image of level 0 follows at 28
};
static_assert(sizeof(R0GrObjectModelHead) == 28);

struct R0GrObjectSpriteBlob {
  R0GrObjectModelHead head;
  int32_t  texture;
  uint32_t textureKey;
  uint32_t params[2];
};
static_assert(sizeof(R0GrObjectSpriteBlob) == 44 && offsetof(R0GrObjectSpriteBlob, texture) == 28);

// A level entry: u32 next entry (0 last), f32 threshold, then the PRO image.
enum : uint32_t { R0GROBJ_LEVEL_ENTRY_HEAD = 8 };

// A sprite frame (the layout of a texture-UV animation entry).
struct R0GrSpriteFrame {
  R0TextureHandle texture;
  uint32_t second;
  int16_t  hotspotX, hotspotY;
  uint32_t rest[3];
};
static_assert(sizeof(R0GrSpriteFrame) == 24);

// A list of material slots: shared by every object of one model, or one
// object's private copy.
struct R0GrMaterialList {
  uint32_t          count;
  R0MaterialHandle* handles;
  uint8_t           heap;
};

struct R0GrObject {
  uint32_t         flags;
  PR_Entity*       entity;
  PR_Object*       model;  // level 0
  R0TextureHandle  spriteTexture;
  uint32_t         spriteTextureKey;
  uint32_t         spriteParams[2];
  R0CHR_Instance*  character;
  PR_Object**      levelModels;  // levels 1..n
  R0CHR_Instance*  mainCharacter;
  R0CHR_Instance** levelCharacters;
  float*           levelThresholds;  // squared distances
  uint8_t          levelCount;
  uint8_t          currentLevel;
  MpVector3D       sphereCentre;  // model space
  float            sphereRadius;
  void*            materialBlock;
  void*            textureBlock;
  ClCollisionShape* shape;
  R0GrMaterialList* privateList;
  R0GrMaterialList* sharedList;
  R0TUVAnim*       uvAnimation;
  R0GrSpriteFrame* frames;
  uint32_t         frameCount, frameCapacity, currentFrame;
  uint8_t          sizeToLargest;
  int32_t          spriteWidth, spriteHeight;  // width 0: not computed
  float            tint[4];
  void*            animationSet;
  void*            boneCallbacks;
  uint32_t         animationCount;
  int32_t          currentAnimation;  // -1 none
  void*            vertexArrays[3];
  int32_t          secondAnimation;  // what a morph controller names, -1 none
  void*            frameCallbacks;   // none are registered through this object yet
  // Per bone of the main instance: the overrides OrientBone sets (flags per
  // bone) and the pose a blend stores; copied into the instances when an
  // animation starts.
  PR_Quaternion*   boneRotations;
  float            (*bonePositions)[3];
  float            (*boneScales)[3];
  uint8_t*         boneOverrideFlags;
  int32_t          facingMode;  // 0 none, 1 full, 2 about the vertical axis
};

// Resources, files, destruction and the caches' life.
int         R0GrObjectBlobPrepare(void* blob, uint32_t length);
R0GrObject* R0GrObjectCreateFromResource(void* blob, void* shapeBlob);
R0GrObject* R0GrObjectCreateFromFiles(uint32_t location, const char* name, const char* shapeName, int kind,
                                      const char* const* levelNames, const float* levelDistances, int levelCount);
R0GrObject* R0GrObjectCreateCube(const MpVector3D* min, const MpVector3D* max);
R0GrObject* R0GrObjectCreateSphere(const MpVector3D* centre, float radius, int material);
void        R0GrObjectDestroy(R0GrObject* object);
int         R0GrObjectSystemInit();
void        R0GrObjectSystemShutDown();
// The shared list of a model-cache slot or character-type index; null when none.
R0GrMaterialList* R0GrObjectGetSharedList(int modelSlot);

int  R0GrObjectGetKind(const R0GrObject* object);
int  R0GrObjectIsTranslucent(const R0GrObject* object);
ClCollisionShape* R0GrObjectGetOwner(const R0GrObject* object);
int  R0GrObjectSetOcclusionMode(R0GrObject* object, int mode);
int  R0GrObjectGetOcclusionMode(const R0GrObject* object);
// The facing mode a drawn object keeps on its draw object (0 none, 1 full,
// 2 about the vertical axis); the drawn object does the turning.
int  R0GrObjectSetFacingMode(R0GrObject* object, int mode);
int  R0GrObjectGetFacingMode(const R0GrObject* object);

// Levels of detail and drawing.
int  R0GrObjectChooseLOD(const R0GrObject* object, R0GrViewport* viewport, const MpMatrix43* matrix);
void R0GrObjectSetLOD(R0GrObject* object, int n);
int  R0GrObjectGetLOD(const R0GrObject* object);
int  R0GrObjectDraw(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale);
int  R0GrObjectRender(R0GrObject* object, const MpMatrix43* matrix, const MpVector3D* scale, const int* segments,
                      int count);
void R0GrObjectDrawSegments(PR_Entity* entity, const int* segments, int count);

// Material slots, tint and sprite frames.
uint32_t          R0GrObjectGetMaterialCount(const R0GrObject* object);
R0MaterialHandle* R0GrObjectGetMaterial(R0GrObject* object, int n);
R0MaterialHandle* R0GrObjectGetOwnMaterial(R0GrObject* object, int n);
int  R0GrObjectFindMaterial(R0GrObject* object, const char* name, uint16_t* slot);
int  R0GrObjectFindMaterialByIndex(const R0GrObject* object, int row);
uint32_t R0GrObjectGetBlendType(const R0GrObject* object, int n);
int  R0GrObjectSetBlendType(R0GrObject* object, uint32_t type);
int  R0GrObjectSetSlotBlendType(R0GrObject* object, int n, uint32_t type);
int  R0GrObjectSetOwnBlendType(R0GrObject* object, int n, uint32_t type);
int  R0GrObjectSetAllBlendTypes(R0GrObject* object, uint32_t type);
int  R0GrObjectSetFlag(R0GrObject* object, uint8_t value);
int  R0GrObjectSetOwnFlag(R0GrObject* object, uint8_t value);
int  R0GrObjectSetSlotFlag(R0GrObject* object, int n, uint8_t value);
int  R0GrObjectSetOwnSlotFlag(R0GrObject* object, int n, uint8_t value);
int  R0GrObjectUpdateTranslucency(R0GrObject* object);
int  R0GrObjectSetTexture(R0GrObject* object, R0TextureHandle texture, int n);
int  R0GrObjectSetOwnTexture(R0GrObject* object, R0TextureHandle texture, int n);
int  R0GrObjectResetTexture(R0GrObject* object, int n);
R0TextureHandle R0GrObjectGetTexture(const R0GrObject* object, int n);
R0TextureHandle R0GrObjectGetSharedTexture(const R0GrObject* object, int n);
int  R0GrObjectTestAndSetApplied(R0GrObject* object, int n);
void R0MaterialResetAppliedFlags();
int  R0GrObjectSetColor(R0GrObject* object, const float rgba[4]);
int  R0GrObjectGetColor(const R0GrObject* object, float rgba[4]);
// Current frame: negative gives 0, past the count the last.
void R0GrObjectSetFrame(R0GrObject* object, int32_t frame);
int  R0GrObjectSetFrameTexture(R0GrObject* object, uint32_t frame, R0TextureHandle texture);
// The texture of animation n's frame at its start plus offset, with a
// reference added; 0 for no such animation or frame, or a frame without one.
// The controller is reset as R0GrObjectGetAnim resets it.
R0TextureHandle R0GrObjectGetAnimFrameTexture(R0GrObject* object, int n, uint32_t offset);
int  R0GrObjectGetSpriteSize(R0GrObject* object, int32_t* width, int32_t* height);
void R0GrObjectSetSizeToLargest(R0GrObject* object, uint8_t on);
uint8_t R0GrObjectGetSizeToLargest(const R0GrObject* object);
uint32_t R0GrObjectAddFrame(R0GrObject* object, const R0GrSpriteFrame* frame);
// The frame records a sprite draws from: its own, else its animation's.
const R0GrSpriteFrame* R0GrObjectGetFrameRecords(const R0GrObject* object, uint32_t* count);
