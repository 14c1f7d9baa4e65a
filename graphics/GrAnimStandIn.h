// What the animation controllers call of the draw objects: the character
// instance, the frame and pose settings and the current animation numbers.
// These stand in until the draw objects exist: no draw object has a
// character instance, and the frame index and animation numbers set are
// kept for tests to read.
#pragma once
#include <cstdint>

struct R0GrObject;
struct R0CHR_Instance;

R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject* object);
void R0GrObjectSetCurrentFrame(R0GrObject* object, int32_t frame);
void R0GrObjectSetModelParams(R0GrObject* object, uint32_t index, int32_t frame, uint32_t argument);
void R0GrObjectSetFrame(R0GrObject* object, int32_t frame);
void R0GrObjectSetCharacterFrame(R0GrObject* object, uint32_t index);
void R0GrObjectSetCurrentAnim(R0GrObject* object, uint32_t index);
void R0GrObjectSetSecondAnim(R0GrObject* object, uint32_t index);

// Test hooks: the last frame index and animation numbers set, -1 for none.
struct GrAnimStandInState {
  int32_t frame;
  int32_t currentAnim;
  int32_t secondAnim;
};
GrAnimStandInState GrAnimStandInGet();
void GrAnimStandInReset();
