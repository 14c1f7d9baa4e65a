// Character motion playback: an instance's current motion and time become a
// pose (skinned layers through their skeleton and weights, morph layers
// through two blended frames, keyframed layers through their own entity),
// then the time advances and is clamped to the motion's frames.
#pragma once
#include "R0CHR_Instance.h"

#include <cstdint>

struct R0Anim;

// What the controllers set before each update: blending (on, frames) and the
// direction of play (1 forwards, 0 backwards).
void R0CHR_SetBlendSettings(int enabled, int frames);
void R0CHR_SetDirection(int forward);
void R0CHR_SetInstanceTime(R0CHR_Instance* instance, float time);

// Driven by a controller of kind 1 or 2: the motion is the controller's,
// the mesh deformed only with `deform`. 0.
int R0CHR_UpdateMotion(R0CHR_Instance* instance, float step, uint32_t deform, R0Anim* controller);
// Driven by the instance itself (at creation, step 0); reaching the motion's
// last frame ends it (current motion -2).
void R0AnimUpdateCharacter(R0CHR_Instance* instance, float step, R0GrObject* object);

// World matrices of every bone from the entity's pose, with the overrides
// (when on) and the object's bone callbacks.
void R0CHR_TransformSkeleton(PR_Entity* bones, const PR_Matrix* overrides, int overridesOn, R0GrObject* object);
// k of the frame pair [k, k + 1] that holds the time.
int R0CHR_FindMorphFrame(int time, const R0CHR_MorphTarget* target);
