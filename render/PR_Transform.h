// The processor-side transform: bounding-box corners and vertices into
// camera space with clip codes, vertices projected onto the viewport, whole
// segments and entities posed, culled and lit, and camera-facing sprites.
#pragma once
#include "PR_Entity.h"

// Clip code bits of a camera-space point.
enum : uint16_t {
  PR_CLIP_FAR = 0x01,  // with a perspective camera also a point at depth +0
  PR_CLIP_BOTTOM = 0x02,  // y < -z (orthographic: above the top)
  PR_CLIP_TOP = 0x04,     // y > z (orthographic: below the bottom)
  PR_CLIP_LEFT = 0x08,    // x < -z
  PR_CLIP_RIGHT = 0x10,   // x > z
  PR_CLIP_NEAR = 0x20,
};
constexpr uint16_t PR_SCREEN_MARKER = 0xFBFF;

// The perspective clip code of a camera-space point; *factor gets 1 / z
// except at depth +0.
uint16_t PR_ClipCode(float x, float y, float z, float farZ, float* factor);

void PR_TransformBoundingBox(const float (*corners)[3], float (*out)[3], uint32_t* codes, int count,
                             const PR_Matrix* modelView);
void PR_TransformVertexList(const PR_Vertex* vertices, PR_ScreenVertex* screen, int count,
                            const PR_Matrix* modelView);
// The codes of the last vertex list's clip test, ORed; the near code is not.
uint32_t PR_GetClippedVertices();

void PR_TransformEntity(PR_Entity* entity);
void PR_TransformSegment(PR_Entity* entity, PR_Segment* segment, const PR_Matrix* parent,
                         const PR_Matrix* parentRotation, const PR_Matrix* view);
void PR_TransformSprite(PR_Entity* entity, PR_Segment* segment, const PR_Matrix* parent,
                        const PR_Matrix* parentRotation, const PR_Matrix* view);
