// What the draw-object files share and callers outside do not need: the
// walk over a model resource's PRO images, the object made around a
// generated model, and the module state of the geometry walks.
#pragma once
#include "R0GrObject.h"

struct R0AnimSet;

enum : uint32_t {
  R0GROBJ_OWNS_MODEL = 0x100,  // a generated model, freed with the object
  R0GROBJ_HOLDS_TYPE = 0x200,  // the main character's type holds a reference of the object's
  R0GROBJ_CHARACTER_HEAD = 92,    // kind 16: the level-0 archive starts here
  R0GROBJ_CHARACTER_ENTRY = 72,   // kind 16 level entry: next, threshold, 64-byte type name
  R0GROBJ_FLIPBOOK_FRAMES = 20,   // kind 112: the frame list starts here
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
// The archives of a kind-16 resource (level 0 first, each with its type
// name) and the span of its animation set (size 0 without one); false when a
// name does not end within its field or a span leaves the blob.
struct R0GrCharacterImage {
  uint32_t    offset, size;
  float       threshold;  // levels 1..n
  const char* name;
};
bool R0GrObjectWalkCharacter(const uint8_t* blob, uint32_t length, R0GrCharacterImage* images, uint32_t* imageCount,
                             uint32_t* setOffset, uint32_t* setSize);
uint32_t R0GrObjectBlobLength(const void* blob);  // head and body
// The object's own copy of a set, every controller bound to the object.
void R0GrObjectTakeAnimationSet(R0GrObject* object, const R0AnimSet* set);
void R0GrObjectFreeBoneOverrides(R0GrObject* object);
int  R0GrObjectGetOverrideCount(const R0GrObject* object);  // bones of the main instance
void R0GrObjectFreeBoneCallbacks(R0GrObject* object);
R0GrObject* R0GrObjectAdoptModel(PR_Object* model);
// The model a geometry selector's level picks (-1: the entity's current one).
PR_Object* R0GrObjectLevelModel(const R0GrObject* object, int level);
// The character instance a level picks likewise (-1: the current one).
R0CHR_Instance* R0GrObjectLevelCharacter(const R0GrObject* object, int level);
// The part models of an instance in layer order, or the one model.
int R0GrObjectContentModels(const R0GrObject* object, int level, PR_Object** models, int most);
// Clears the applied mark of every handle of every shared list.
void R0GrObjectResetSharedMarks();
