// Character types: what all instances of one animated character share (its
// layers of meshes, skeletons, weights and motions, boxes, scale and
// rotation, and the game data of its motions), loaded from a character
// archive, kept in one table of reference-counted rows tagged with the
// loading context.
#pragma once
#include "PR_Matrix.h"
#include "PR_Object.h"
#include "R0CHR_WeightData.h"

#include <cstdint>

enum {
  R0CHR_NAME = 64,
  R0CHR_SHARED_NAME = 131,
  R0CHR_MAX_MOTIONS = 1024,
  R0CHR_MAX_EVENTS = 1024,
  R0CHR_MAX_LAYERS = 1024,
  R0CHR_BOXES = 256,
};

enum : uint32_t {
  R0CHR_OMIT_NORMALS = 1,
  R0CHR_SHARE_ANIMATIONS = 2,
  R0CHR_HARDWARE_SKINNING = 4,
};

enum { R0CHR_KIND_ANM = 0, R0CHR_KIND_ANS = 1, R0CHR_KIND_MRP = 2, R0CHR_KIND_ANB = 3 };
enum { R0CHR_EVENT_SOUND, R0CHR_EVENT_EMITTER, R0CHR_EVENT_COLLISION, R0CHR_EVENT_SPEED, R0CHR_EVENT_TRAIL_COLOR,
       R0CHR_EVENT_TRAIL };

struct R0CHR_MotionEvent {
  int32_t kind;
  int32_t frame;
  union {
    struct {
      char  name[64];  // upper case
      float distance[2];
    } sound;
    struct {
      int32_t number;
      float   location[3];
      float   velocity[3];
      int32_t opposite;
      uint8_t unused[16];
      char    bone[68];
    } emitter;
    struct {
      int32_t height;  // 1 low, 2 medium, 3 high
      float   hitDistance;
      float   damage;
    } collision;
    float    speed[3];
    uint32_t trailColor;
    int32_t  trail[5];
  };
};

struct R0CHR_MotionInfo {
  char               name[R0CHR_NAME];
  int32_t            input;
  int32_t            firstFrame, lastFrame;
  int32_t            eventCount;
  int32_t            blockFlag, blockFrame;
  float              minDistance, maxDistance;
  float              strength;
  char               reactName[R0CHR_NAME];
  R0CHR_MotionEvent* events;
  int32_t            type;
};

struct R0CHR_MotionBlock {
  uint32_t         count;
  R0CHR_MotionInfo motions[R0CHR_MAX_MOTIONS];
};

// Compact keys of ANB files, kept as read.
struct R0CHR_RotationKey {
  int32_t time;
  float   rotation[4];
};
struct R0CHR_VectorKey {
  int32_t time;
  float   value[3];
};
static_assert(sizeof(R0CHR_RotationKey) == 20 && sizeof(R0CHR_VectorKey) == 16);

// Linear flags of ANB tracks.
enum : uint32_t { R0CHR_LINEAR_POSITION = 0x1, R0CHR_LINEAR_ROTATION = 0x4, R0CHR_LINEAR_SCALE = 0x10 };

// One track per bone or segment. ANM keys are PR_Keyframe and
// PR_VectorKeyframe rows; ANB keys the compact rows above.
struct R0CHR_AnimTrack {
  int32_t  rotationCount;
  void*    rotationKeys;
  int32_t  positionCount;
  void*    positionKeys;
  int32_t  scaleCount;
  void*    scaleKeys;
  uint32_t linearFlags;
};

struct R0CHR_AnimMotion {
  char             name[R0CHR_NAME];
  int32_t          trackCount;
  int32_t          lastKeyTime;
  R0CHR_AnimTrack* tracks;
};

struct R0CHR_AnimData {
  int32_t           motionCount;
  R0CHR_AnimMotion* motions;
  int32_t           kind;  // the reader that made it: ANM or ANB
};

struct R0CHR_SegmentBox {
  float   minX, maxX, minY, maxY, minZ, maxZ;
  int32_t used;
};

struct R0CHR_Layer {
  int32_t            active;
  char               meshFile[R0CHR_NAME], bonesFile[R0CHR_NAME], animFile[R0CHR_NAME], partFile[R0CHR_NAME],
                     motFile[R0CHR_NAME], weightFile[R0CHR_NAME], morphFile[R0CHR_NAME];
  int32_t            animationKind;
  int32_t            morphTargetCount;
  R0CHR_AnimData*    motionData;
  void*              morphData;
  uint32_t           word;
  PR_Object*         mesh;
  PR_Object*         bones;
  R0CHR_WeightData*  weights;
  R0CHR_MotionBlock* motionInfo;
  float              meshOffset[3];
  R0CHR_SegmentBox   boxes[R0CHR_BOXES];
};

struct R0CHR_CharacterType {
  char         name[R0CHR_NAME];
  int32_t      index;
  float        scale[3];
  float        rotation[3];
  float        modelParams[3];  // frame position, animation number, marker
  uint32_t     flags;
  int32_t      layerCount;
  R0CHR_Layer* layers;
  uint32_t     words[2];
  int32_t      loadedMotion;
  uint8_t      context;
  char         sharedSource[R0CHR_SHARED_NAME];
  int32_t      sharedRow;  // the row whose motions this type holds a reference on, -1 for none
};

// The table.
void                 R0CHR_InitializeCharacterTypes(int rows);
void                 R0CHR_ShutdownCharacterTypes();
int                  R0CHR_FindCharacterType(const char* name);
int                  R0CHR_LoadCharacterType(const char* name);
int                  R0CHR_LoadCharacterTypeFromMemory(const char* name, void* data, int32_t size);
int                  R0CHR_LoadCharacterTypeFromLibrary(const char* fileName);
int                  R0CHR_ReleaseCharacterType(int index);
int                  R0CHR_IsLastTypeReference(int index);
R0CHR_CharacterType* R0CHR_GetCharacterType(int index);  // null for no row
int                  R0CHR_GetCharacterTypeCount();      // rows of the table
int                  R0CHR_GetTypeReferences(int index);

// Motion-blend settings read by the animation controllers.
extern int R0CHR_MotionBlendOn;
extern int R0CHR_MotionBlendFrames;

// The readers, each opening its file by name through the memory files.
void              R0CHR_ParseTypeFile(R0CHR_CharacterType* type, const char* fileName);
void              R0CHR_ParseMotions(R0CHR_MotionBlock* block, const char* fileName);
R0CHR_AnimData*   R0CHR_ReadMotionANM(const char* fileName);
R0CHR_AnimData*   R0CHR_ReadMotionANB(const char* fileName);
R0CHR_AnimData*   R0CHR_ReadMotionFile(const char* fileName, int kind);  // null for kinds without a reader
void              R0CHR_FreeMotionData(R0CHR_AnimData* data);
R0CHR_WeightData* R0CHR_ReadWeights(const char* fileName, const PR_Object* mesh, const PR_Object* bones);
int               R0CHR_ReadMatrices(R0CHR_WeightData* weights);  // 0, or -1 when nothing was read
void              R0CHR_FreeWeights(R0CHR_WeightData* weights);
void              R0CHR_FreeMotionBlock(R0CHR_MotionBlock* block);
