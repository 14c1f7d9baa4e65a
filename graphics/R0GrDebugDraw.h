// Debug drawing: lines, triangles and simple shapes put into the current
// frame in one colour. Lines are queued in the line list and drawn by
// R0GrFlushLines; solid triangles are drawn at once.
#pragma once
#include <cstdint>

#include "R0GrViewport.h"
#include "R0MaterialHandle.h"
#include "UtVector3D.h"

struct PR_VertexList;

// The line list (512 XYZ|DIFFUSE vertices) and the screen list (64
// XYZRHW|DIFFUSE vertices), made and freed with the graphics services.
int            R0GrDebugListsCreate();
void           R0GrDebugListsFree();
void           R0GrDebugListsEmpty();  // a level's stop: both stay usable
PR_VertexList* R0GrGetLineList();

int R0GrSetDrawColor(const float colour[4]);
int R0GrGetDrawColor(float colour[4]);
// The drawing material: a copy of the handle; -1 for none.
int R0GrSetDrawMaterial(const R0MaterialHandle* handle);
const R0MaterialHandle* R0GrGetDrawMaterial();
// The default tint: screen quads start at (1, 1, 1, 1), the faded look's
// ambient at (0.5, 0.5, 0.5, 0.5); setting it sets both.
void         R0GrSetDefaultTint(const float colour[4]);
const float* R0GrGetDefaultTint();
const float* R0GrGetFadeTint();
// Back to the start state: white drawing colour and tint, no private materials.
void R0GrDebugDrawReset();

// -1 without an active viewport.
int R0GrDrawLine(const UtVector3D* a, const UtVector3D* b);
int R0GrFlushLines();
int R0GrDrawLine2D(int x1, int y1, int x2, int y2);
// flags bit 0 the three edges as lines, bit 1 a solid triangle: blended
// without depth writes when the colour's alpha is below 1, else lit by the
// face normal.
int R0GrDrawTriangle(const UtVector3D* a, const UtVector3D* b, const UtVector3D* c, int flags);

// Shapes: flags bit 0 lines, bit 1 triangles; at most 16 segments.
int R0GrDrawBox(const UtVector3D corners[2], const R0GrMatrix43* matrix, int flags);
int R0GrDrawBoxAt(const UtVector3D corners[2], int flags);
int R0GrDrawAxes(const R0GrMatrix43* placement, const UtVector3D* lengths);
int R0GrDrawCone(const UtVector3D* base, const UtVector3D* apex, float radius, bool cap, int segments, int flags);
int R0GrDrawCylinder(const UtVector3D* a, const UtVector3D* b, float radiusA, float radiusB, bool capA, bool capB,
                     int segments, int flags);
int R0GrDrawEllipsoid(const UtVector3D* centre, float rx, float ry, float rz, int segments);
int R0GrDrawEllipsoidAt(const UtVector3D* centre, float rx, float ry, float rz, int segments,
                        const R0GrMatrix43* matrix);
// 8 rings of 16 points between the poles.
int R0GrDrawSphere(const UtVector3D* centre, float radius, int flags);
// Lines at every integer x and z of the plane y = 0 within the half sizes.
int R0GrDrawGrid(int halfX, int reserved, int halfZ);

// A textured quad in 3D: the texture's size times size and the scale's two
// factors, placed by the placement; the source rectangle in pixels.
int R0GrDrawTextureQuad(const R0GrMatrix43* placement, const float scale[2], float x, float y, int sourceX1,
                        int sourceY1, int sourceX2, int sourceY2, uint32_t texture, float size);
