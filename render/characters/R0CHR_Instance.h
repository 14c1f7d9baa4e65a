// A character instance as the motion playback reads and writes it, the
// morph frames of a layer, and the hooks through which the playback reaches
// the draw object that owns the instance. The graphics services make and
// own instances and install the hooks; the library only poses.
#pragma once
#include "PR_Keyframe.h"
#include "R0CHR_CharacterType.h"

#include <d3d9.h>

#include <cstdint>

struct R0GrObject;
struct R0Anim;

struct R0CHR_Instance {
  R0CHR_CharacterType* type;
  PR_Entity**          parts;  // one per layer: the mesh entity
  PR_Entity**          bones;  // one per layer of a skinned type with a bones model, else null
  uint32_t*            layerVisible;
  PR_Quaternion*       poseRotations;  // per bone: the pose a blend starts from
  PR_PoseVector*       posePositions;
  PR_PoseVector*       poseScales;
  int32_t              currentMotion;  // -2: none, or the motion has ended
  int32_t              previousMotion;
  float                time;  // in frames
  uint32_t             progress[2];
  int32_t              holdAtBlock;
  PR_Matrix*           boneOverrides;  // per bone, combined after the bone's world matrix
  int32_t              initialised;
  uint8_t              overridesOn;
};

// Morph targets of a layer, one per mesh segment, each with its frames.
struct R0CHR_MorphFrameData {
  IDirect3DVertexBuffer9* buffer;
};
struct R0CHR_MorphFrame {
  int32_t               time;
  R0CHR_MorphFrameData* data;
  const float*          positions;  // three floats per segment vertex
  const int16_t*        normals;    // three per segment vertex, x 1024
};
struct R0CHR_MorphTarget {
  int32_t                 frameCount;
  R0CHR_MorphFrame*       frames;
  IDirect3DVertexBuffer9* source;  // the segment's first buffer the frames were copied from
};
struct R0CHR_MorphData {
  int32_t            targetCount;
  R0CHR_MorphTarget* targets;
};

// A bone callback sees the bone's world matrix as four rows of three
// (right, up, at, position) and answers 0 (unchanged), 1 (replaced) or
// other flags (replaced, and the flags orient the bone).
typedef int (*R0CHR_BoneCallback)(int unused, float matrix[4][3], uint32_t bone, uint32_t user);

struct R0CHR_DrawObjectHooks {
  // The first callback registered for the bone, null for none.
  R0CHR_BoneCallback (*findBoneCallback)(R0GrObject* object, uint32_t bone, uint32_t* user);
  // The object's pose arrays that a blended pose is stored into; false without.
  bool (*poseArrays)(R0GrObject* object, PR_Quaternion** rotations, PR_PoseVector** positions,
                     PR_PoseVector** scales);
  void (*setBoneMotion)(R0CHR_CharacterType* type, int layer, PR_Object* bones, int motion);
  void (*setKeyframeMotion)(R0CHR_CharacterType* type, int layer, PR_Object* model, int motion);
  void (*setModelParams)(R0GrObject* object, uint32_t value1, int32_t value2, uint32_t value3);
  int (*orientBone)(R0GrObject* object, int bone, const float placement[4][3], uint32_t flags);
};
// Installed by the graphics services; a null entry is skipped.
void R0CHR_SetDrawObjectHooks(const R0CHR_DrawObjectHooks* hooks);
