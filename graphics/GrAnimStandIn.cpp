// Stands in until the draw objects exist: no character instances; the frame
// index and animation numbers are only remembered.
#include "GrAnimStandIn.h"

static GrAnimStandInState s_state = {-1, -1, -1};

GrAnimStandInState GrAnimStandInGet() { return s_state; }
void GrAnimStandInReset() { s_state = {-1, -1, -1}; }

R0CHR_Instance* R0GrObjectGetCharacterInstance(R0GrObject*) { return nullptr; }
void R0GrObjectSetCurrentFrame(R0GrObject*, int32_t) {}
void R0GrObjectSetModelParams(R0GrObject*, uint32_t, int32_t, uint32_t) {}
void R0GrObjectSetFrame(R0GrObject*, int32_t frame) { s_state.frame = frame; }
void R0GrObjectSetCharacterFrame(R0GrObject*, uint32_t) {}
void R0GrObjectSetCurrentAnim(R0GrObject*, uint32_t index) { s_state.currentAnim = int32_t(index); }
void R0GrObjectSetSecondAnim(R0GrObject*, uint32_t index) { s_state.secondAnim = int32_t(index); }
