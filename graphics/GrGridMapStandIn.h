// What the grid maps and trees use of the draw objects and the material
// table. These stand in until the graphics services exist: the colours come
// from one table that tests fill.
#pragma once
#include "MpVector3D.h"
#include "R0GrDebugDraw.h"
#include "R0GrObjectGeometry.h"

struct R0GrObject;

// The draw object's colour of its material (0 to 1): the table's entry / 255;
// 1 (black) when the table has no such row.
int R0GrObjectGetMaterialColor(R0GrObject* object, int material, float rgba[4]);
// The material table's colour of a row on its 0 to 255 scale; -14 (black)
// when there is no such row.
int R0MaterialGetColor(int row, float rgba[4]);
// Test hooks of the stand-in table: a row's colour on the 0 to 255 scale,
// and every row back to none.
int GrGridMapStandInSetColor(int row, const float rgba[4]);
void GrGridMapStandInReset();

