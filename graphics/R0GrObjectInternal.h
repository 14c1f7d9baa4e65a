// What the draw-object files share and callers outside do not need: the
// walk over a model resource's PRO images, the object made around a
// generated model, and the module state of the geometry walks.
#pragma once
#include "R0GrObject.h"

enum : uint32_t {
  R0GROBJ_OWNS_MODEL = 0x100,  // a generated model, freed with the object
  R0GROBJ_MOST_IMAGES = 256,   // level 0 and at most 255 levels
};

struct R0GrModelImage {
  uint32_t offset, size;
  float    threshold;  // levels 1..n
};

// The PRO images of a kind-32 resource of length bytes, level 0 first; false
// when an offset leaves the blob or the level chain does not run forward.
// The level count is held to the entries the chain has.
bool R0GrObjectWalkModel(const uint8_t* blob, uint32_t length, R0GrModelImage* images, uint32_t* imageCount);
uint32_t R0GrObjectBlobLength(const void* blob);  // head and body
R0GrObject* R0GrObjectAdoptModel(PR_Object* model);
// The model a geometry selector's level picks (-1: the entity's current one).
PR_Object* R0GrObjectLevelModel(const R0GrObject* object, int level);
// Clears the applied mark of every handle of every shared list.
void R0GrObjectResetSharedMarks();
