// What the grid maps and trees use of the draw objects and the material
// table. These stand in until the graphics services exist: the colours come
// from one table that tests fill, and no draw object has vertices.
#pragma once
#include "MpVector3D.h"
#include "R0GrDebugDraw.h"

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

// The per-vertex callback of a draw object's vertex walk: flags of the
// record's fields to store back (0 ends the walk).
struct R0GrVertexRecord {
  MpVector3D position;
  MpVector3D normal;
  float rest[4];
};
typedef int (*R0GrVertexCallback)(int index, R0GrVertexRecord* record, void* user);
int R0GrObjectForEachVertex(R0GrObject* object, R0GrVertexCallback callback, int unused, void* user, int segment);
