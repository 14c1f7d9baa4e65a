// The material table's operations: its life, adding, finding and counting
// rows, freeing a context's rows, the field setters, and writing a row into
// the faces of a 3D-library model. The record and the shared table pointer
// are the 3D library's (R0Material.h). The table moves when it grows: keep
// row numbers, never row pointers, across an add.
#pragma once
#include <cstdint>

#include "R0Material.h"

struct PR_Object;
struct PR_Segment;

enum : int { R0_MATERIAL_RELEASED = -16 };

// A table of n rows, each with colour 255, 255, 255 and everything else 0;
// n is the growth step from now on.
int  R0MaterialSystemInit(int n);
// Frees the caller's rows; with restart, from the global heap, a new table
// of 100 rows follows.
void R0MaterialSystemShutDown(bool restart);
// From the global heap the whole table goes; from another heap that
// context's rows are freed.
void R0MaterialFreeContext();
int  R0MaterialGetCount();
// The row's record, or null outside the table.
R0Material* R0MaterialGetRow(int row);

// The row taken: reference count 1, owner the caller's heap id, overlay
// index -1; -1 when the table cannot grow.
int R0MaterialAdd(const R0Material* record);
// Upper-cases the name before it is hashed, so a name stored in lower case
// is found by key only.
int R0MaterialFindByName(const char* name);
int R0MaterialAddRefByKey(uint32_t key);  // the row, -14 when absent
int R0MaterialAddRefByName(const char* name);
// One reference less: 0, or 1 when that was the last and the row was freed.
int R0MaterialDropRef(int row);
// Frees the row at once: -16.
int R0MaterialRelease(int row);
// Drops one reference of the named material (other holders keep drawing
// with it); -14 when absent.
int R0MaterialReleaseByName(const char* name);
// Names and adds the record when no material of that name exists; 0.
int R0MaterialAddIfMissing(const char* name, R0Material* record);

// Field setters, unchecked.
void R0MaterialSetName(R0Material* material, const char* name);  // key = CRC-32 of the name as given
void R0MaterialSetNameKey(R0Material* material, uint32_t key);
void R0MaterialSetAlpha(R0Material* material, uint8_t alpha);  // stored unscaled
void R0MaterialSetRGB(R0Material* material, float red, float green, float blue);
void R0MaterialSetType(R0Material* material, uint32_t typeWord);
void R0MaterialSetTexture(R0Material* material, int32_t texture);
void R0MaterialSetStageTexture(R0Material* material, int stage, int32_t texture);
void R0MaterialSetTwoSided(R0Material* material, uint8_t twoSided);
void R0MaterialSetSpecular(R0Material* material, const float rgba[4], float power);
void R0MaterialSetOverlayName(R0Material* material, const char* name);  // null: no overlay

// The row into every face of every segment of a model, or of one segment.
void R0ObjectSetMaterial(PR_Object* model, int row);
void R0SegmentSetMaterial(PR_Segment* segment, int row);
