// Keyframe animation of entities: the model's rotation tracks prepared once,
// segments posed from their tracks at a time, and poses stored, blended and
// applied again for cross-fades. Pose arrays hold one element per segment:
// rotations as quaternions, positions and scales as three floats (stored
// positions are raw key values, the pivot not yet subtracted).
#pragma once
#include "PR_Entity.h"

typedef float PR_PoseVector[3];

void PRKF_BuildRotMatrix(PR_Entity* entity);
void PR_AnimateEntity(PR_Entity* entity, float time);
void PR_AnimateEntityAndStore(PR_Entity* entity, float time, int store, PR_Quaternion* rotations,
                              PR_PoseVector* positions, PR_PoseVector* scales);
void PR_AnimateEntityStore(PR_Entity* entity, float time, PR_Quaternion* rotations, PR_PoseVector* positions,
                           PR_PoseVector* scales);
void PR_AnimateEntityStoreTwice(PR_Entity* entity, float time, PR_Quaternion* rotations, PR_PoseVector* positions,
                                PR_PoseVector* scales, int second, PR_Quaternion* rotations2,
                                PR_PoseVector* positions2, PR_PoseVector* scales2);
// Weight 0 gives the stored pose, 1 the keys at the time.
void PR_AnimateEntityBlend(PR_Entity* entity, float time, PR_Quaternion* rotations, PR_PoseVector* positions,
                           PR_PoseVector* scales, float weight);
void PR_AnimateEntityBlendAndStore(PR_Entity* entity, float time, PR_Quaternion* rotations,
                                   PR_PoseVector* positions, PR_PoseVector* scales, float weight, int store,
                                   PR_Quaternion* rotations2, PR_PoseVector* positions2, PR_PoseVector* scales2);
void PR_SetEntityPose(PR_Entity* entity, PR_Quaternion* rotations, PR_PoseVector* positions, PR_PoseVector* scales);

// The local time at which a segment's tracks are read at time t: past the
// cycle of a looping segment the integer part wraps.
float PRKF_LocalTime(const PR_Segment* segment, float time);
