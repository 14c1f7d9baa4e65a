// What the interface draw lists call of the draw objects. These stand in
// until the draw objects exist: no draw object holds anything to draw.
#pragma once
#include <cstdint>

struct R0GrObject;
struct R0GrMatrix43;
struct R0GrSegment;
struct UtVector3D;

int  R0GrObjectGetKind(R0GrObject* object);  // 1 character, 2 model, 3 empty, 4 sprite or flip-book
int  R0GrObjectDraw(R0GrObject* object, const R0GrMatrix43* matrix, const UtVector3D* scale);
// The hit test of the placed object against the pick ray and the screen
// point; flag 0x20 makes transparent sprite pixels miss.
bool R0GrObjectDraw2D(R0GrObject* object, const R0GrSegment* pickRay, int x, int y, const R0GrMatrix43* matrix,
                      const UtVector3D* scale, UtVector3D* contact, uint32_t flags);
void R0GrObjectDestroy(R0GrObject* object);
