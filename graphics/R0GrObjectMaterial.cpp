// The material slots of draw objects: a list shared by every object of one
// model and a private copy made the first time an object changes a slot for
// itself alone; the tint; the per-frame applied marks; sprite frames.
#include "R0GrObject.h"

#include "R0AnimRecord.h"
#include "R0GrCharacter.h"
#include "R0MemFile.h"
#include "R0GrObjectInternal.h"
#include "R0Memory.h"
#include "R0TUVAnim.h"

#include <algorithm>
#include <cstring>

// Reads and writes per-slot material state through two lists: a shared one, whose edits reach
// every object holding it, and a private one that readers prefer once it exists. Slot setters
// write the shared handle and an existing private one, while the own setters first make the
// private copy through OwnList. Every slot number is checked against the shared count, which also
// bounds the private list because the copy takes the same count. The sprite half likewise reads a
// UV animation's records in place until SetFrameTexture gives the object its own array.
static bool InRange(const R0GrObject* object, int n) {
  return object->sharedList && n >= 0 && uint32_t(n) < object->sharedList->count;
}

// The private list, made on first use as a byte copy of the shared one in
// the shared list's heap.
static R0GrMaterialList* OwnList(R0GrObject* object) {
  // Gives the existing copy, or null when there is no shared list to copy from.
  if (object->privateList || !object->sharedList) return object->privateList;
  const R0GrMaterialList* shared = object->sharedList;
  auto* list = static_cast<R0GrMaterialList*>(R0MemoryAllocZeroedFromHeap(sizeof(R0GrMaterialList), shared->heap));
  if (!list) return nullptr;
  const uint32_t bytes = shared->count * sizeof(R0MaterialHandle);
  list->handles = bytes ? static_cast<R0MaterialHandle*>(R0MemoryAllocFromHeap(bytes, shared->heap)) : nullptr;
  // The half-made list goes back to the heap it came from, and the object still has no private
  // list, so it keeps reading the shared one. An empty shared list is no failure: it gives a
  // private list with count 0 and null handles.
  if (bytes && !list->handles) return R0MemoryFreeToHeap(list, shared->heap), nullptr;
  if (bytes) memcpy(list->handles, shared->handles, bytes);
  list->count = shared->count;
  list->heap = shared->heap;
  // Stored only once the copy is complete, since a non-null private list makes Current stop
  // looking at the shared one.
  object->privateList = list;
  object->flags |= R0GROBJ_PRIVATE_LIST;
  return list;
}

// The range is tested before OwnList runs, so a bad slot number never causes an allocation. Null
// means a bad slot or a failed copy, and callers then skip the write.
static R0MaterialHandle* Own(R0GrObject* object, int n) {
  R0GrMaterialList* list = InRange(object, n) ? OwnList(object) : nullptr;
  return list ? &list->handles[n] : nullptr;
}

// Never allocates, unlike Own: null here means that the object has no value of its own for the
// slot and reads the shared one.
static R0MaterialHandle* Private(const R0GrObject* object, int n) {
  return object->privateList && InRange(object, n) ? &object->privateList->handles[n] : nullptr;
}

// The private list when there is one, else the shared one.
static R0GrMaterialList* Current(const R0GrObject* object) {
  return object->privateList ? object->privateList : object->sharedList;
}

uint32_t R0GrObjectGetMaterialCount(const R0GrObject* object) {
  return object->sharedList ? object->sharedList->count : 0;
}

// Gives the shared handle even when the object has a private list, so a write through it reaches
// every object on that list and may not show on this one.
R0MaterialHandle* R0GrObjectGetMaterial(R0GrObject* object, int n) {
  return InRange(object, n) ? &object->sharedList->handles[n] : nullptr;
}

R0MaterialHandle* R0GrObjectGetOwnMaterial(R0GrObject* object, int n) { return Own(object, n); }

// A material name matches the whole name, or its part after the first '_'.
static bool NameMatches(const char* material, const char* wanted) {
  if (strcmp(material, wanted) == 0) return true;
  // Only the first underscore counts: "A_B_C" is matched by "B_C" but not by "C".
  const char* rest = strchr(material, '_');
  return rest && strcmp(rest + 1, wanted) == 0;
}

// Returns -1 for a null name and leaves *slot alone, 0 when found, and 1 when no name matches.
// That last case also sets *slot to 0, a valid slot number, so callers must test the result and
// not the slot.
int R0GrObjectFindMaterial(R0GrObject* object, const char* name, uint16_t* slot) {
  if (!name) return -1;
  char wanted[128];
  R0CStrCopyUpper(wanted, name, sizeof wanted - 1);
  // Terminates by hand, so at most 127 characters of the name take part in the comparison.
  wanted[sizeof wanted - 1] = 0;
  const R0GrMaterialList* list = Current(object);
  for (uint32_t i = 0; list && i < list->count; ++i) {
    const R0Material* m = R0MaterialHandleGetMaterial(&list->handles[i]);
    if (m && NameMatches(m->name, wanted)) return *slot = uint16_t(i), 0;
  }
  *slot = 0;
  return 1;
}

// Turns a material row into a slot number, looking at the shared list alone. When several slots
// have the row the first wins; -1 for none can go straight into the getters here, whose range test
// turns it into 0.
int R0GrObjectFindMaterialByIndex(const R0GrObject* object, int row) {
  for (uint32_t i = 0; object->sharedList && i < object->sharedList->count; ++i)
    if (object->sharedList->handles[i].row == row) return int(i);
  return -1;
}

uint32_t R0GrObjectGetBlendType(const R0GrObject* object, int n) {
  if (!InRange(object, n)) return 0;
  return Current(object)->handles[n].blendType;
}

int R0GrObjectSetBlendType(R0GrObject* object, uint32_t type) {
  for (uint32_t i = 0; object->sharedList && i < object->sharedList->count; ++i) {
    // The shared handle is set first and then the one in use; without a private list both calls
    // reach the same handle and differ only in the last argument.
    R0MaterialHandleSetBlendType(&object->sharedList->handles[i], type, 1);
    R0MaterialHandleSetBlendType(&Current(object)->handles[i], type, 0);
  }
  // Type 8 alone raises the two-pass bit, and any other type clears it. The bit belongs to the
  // whole object, so it is settled after the loop and not per slot.
  object->flags = type == 8 ? object->flags | R0GROBJ_TWO_PASS : object->flags & ~R0GROBJ_TWO_PASS;
  return 0;
}

// Changes the slot for every object on the shared list; the private handle follows only if it
// exists already, as no copy is made here.
int R0GrObjectSetSlotBlendType(R0GrObject* object, int n, uint32_t type) {
  if (!InRange(object, n)) return 0;
  R0MaterialHandleSetBlendType(&object->sharedList->handles[n], type, 1);
  if (R0MaterialHandle* own = Private(object, n)) R0MaterialHandleSetBlendType(own, type, 0);
  return 0;
}

int R0GrObjectSetOwnBlendType(R0GrObject* object, int n, uint32_t type) {
  if (type == 0) {
    // Type 0 is not stored but means "back to the shared type". Without a private list there is
    // nothing to undo, so none is made.
    if (R0MaterialHandle* own = Private(object, n)) own->blendType = object->sharedList->handles[n].blendType;
    return 0;
  }
  if (R0MaterialHandle* own = Own(object, n)) R0MaterialHandleSetBlendType(own, type, 0);
  return 0;
}

// Applies the rule of R0GrObjectSetOwnBlendType to every slot, then works out the object's
// translucent bit once for the whole list.
int R0GrObjectSetAllBlendTypes(R0GrObject* object, uint32_t type) {
  const uint32_t count = R0GrObjectGetMaterialCount(object);
  for (uint32_t i = 0; i < count; ++i) {
    if (type != 0) {
      if (R0MaterialHandle* own = Own(object, int(i))) R0MaterialHandleSetBlendType(own, type, 0);
    } else if (R0MaterialHandle* own = Private(object, int(i))) {
      own->blendType = object->sharedList->handles[i].blendType;
    }
  }
  R0GrObjectUpdateTranslucency(object);
  return 0;
}

static void SetTranslucent(R0GrMaterialList* list, uint8_t value) {
  for (uint32_t i = 0; list && i < list->count; ++i) list->handles[i].translucent = value;
}

// Without a private list this writes the shared handles and so touches every object using them;
// the own form below makes the copy first. Both leave the object's translucent bit as it was until
// R0GrObjectUpdateTranslucency runs.
int R0GrObjectSetFlag(R0GrObject* object, uint8_t value) { return SetTranslucent(Current(object), value), 0; }
int R0GrObjectSetOwnFlag(R0GrObject* object, uint8_t value) { return SetTranslucent(OwnList(object), value), 0; }

// A field of shared handle n and of private handle n when there is one.
template <typename T> static int SetSlotField(R0GrObject* object, int n, T R0MaterialHandle::*field, T value) {
  if (!InRange(object, n)) return 0;
  object->sharedList->handles[n].*field = value;
  if (R0MaterialHandle* own = Private(object, n)) own->*field = value;
  return 0;
}

// A field of private handle n, the list made first when there is none.
template <typename T> static int SetOwnField(R0GrObject* object, int n, T R0MaterialHandle::*field, T value) {
  if (R0MaterialHandle* own = Own(object, n)) own->*field = value;
  return 0;
}

int R0GrObjectSetSlotFlag(R0GrObject* object, int n, uint8_t value) {
  return SetSlotField(object, n, &R0MaterialHandle::translucent, value);
}

int R0GrObjectSetOwnSlotFlag(R0GrObject* object, int n, uint8_t value) {
  return SetOwnField(object, n, &R0MaterialHandle::translucent, value);
}

// Derives the object's bit from the list in use: one translucent slot is enough to set it, and an
// empty or missing list clears it. Call it after changing slot flags, because those setters write
// only the handles.
int R0GrObjectUpdateTranslucency(R0GrObject* object) {
  const R0GrMaterialList* list = Current(object);
  bool any = false;
  for (uint32_t i = 0; list && i < list->count; ++i) any = any || list->handles[i].translucent;
  object->flags = any ? object->flags | R0GROBJ_TRANSLUCENT : object->flags & ~R0GROBJ_TRANSLUCENT;
  return any ? 1 : 0;
}

// Stores the handle value alone: no texture reference is added or dropped here, in contrast to
// R0GrObjectSetFrameTexture.
int R0GrObjectSetTexture(R0GrObject* object, R0TextureHandle texture, int n) {
  return SetSlotField(object, n, &R0MaterialHandle::texture, uint32_t(texture));
}

int R0GrObjectSetOwnTexture(R0GrObject* object, R0TextureHandle texture, int n) {
  return SetOwnField(object, n, &R0MaterialHandle::texture, uint32_t(texture));
}

// Copies the shared texture back into the private slot; the list itself stays, with the slot's
// other private fields.
int R0GrObjectResetTexture(R0GrObject* object, int n) {
  if (R0MaterialHandle* own = Private(object, n)) own->texture = object->sharedList->handles[n].texture;
  return 0;
}

R0TextureHandle R0GrObjectGetTexture(const R0GrObject* object, int n) {
  return InRange(object, n) ? Current(object)->handles[n].texture : 0;
}

R0TextureHandle R0GrObjectGetSharedTexture(const R0GrObject* object, int n) {
  return InRange(object, n) ? object->sharedList->handles[n].texture : 0;
}

// Returns 0 to the first caller and 1 to later ones until the marks are reset. The mark sits in
// the shared handle even when a private list exists, so all objects on the list see it. A slot out
// of range gives 0 and marks nothing.
int R0GrObjectTestAndSetApplied(R0GrObject* object, int n) {
  if (!InRange(object, n)) return 0;
  uint8_t& applied = object->sharedList->handles[n].applied;
  if (applied) return 1;
  applied = 1;
  return 0;
}

// A null colour resets the tint to 1 in all four components.
int R0GrObjectSetColor(R0GrObject* object, const float rgba[4]) {
  for (int i = 0; i < 4; ++i) object->tint[i] = rgba ? rgba[i] : 1.0f;
  return 0;
}

int R0GrObjectGetColor(const R0GrObject* object, float rgba[4]) {
  memcpy(rgba, object->tint, sizeof object->tint);
  return 0;
}

// ---------------------------------------------------------------------------
// Sprite frames.

const R0GrSpriteFrame* R0GrObjectGetFrameRecords(const R0GrObject* object, uint32_t* count) {
  // The object's own array wins over the animation's. With neither, the pointer is null while the
  // count is still frameCount, so callers must test the pointer too. Records taken from the
  // animation are read in place and belong to it.
  if (object->frames || !object->uvAnimation) return *count = object->frameCount, object->frames;
  *count = object->uvAnimation->count;
  return reinterpret_cast<const R0GrSpriteFrame*>(object->uvAnimation->entries);
}

// The frame at the animation's start plus the offset, truncated toward
// zero; the caller owns the reference added.
R0TextureHandle R0GrObjectGetAnimFrameTexture(R0GrObject* object, int n, uint32_t offset) {
  const R0Anim* c = R0GrObjectGetAnim(object, n);
  if (!c) return 0;
  // A start of 2.75 with offset 1 gives 3.75, which picks frame 3.
  const float at = c->start + float(offset);
  uint32_t count;
  const R0GrSpriteFrame* frames = R0GrObjectGetFrameRecords(object, &count);
  // Truncated toward zero, so only a sum at -1 or below lies before the list.
  if (!frames || !(at > -1.0f) || at >= float(count)) return 0;
  // A sum such as -0.5 passes the test above and becomes frame 0.
  const R0TextureHandle texture = frames[uint32_t(int32_t(at))].texture;
  if (texture) R0TextureAddRef(texture);
  return texture;
}

int R0GrObjectSetFrameTexture(R0GrObject* object, uint32_t frame, R0TextureHandle texture) {
  if (frame >= object->frameCount) return 1;
  // The records still belong to the animation here, so they are copied before one is changed;
  // writing in place would change the animation itself.
  if (object->uvAnimation && !object->frames) {
    uint32_t count;
    const R0GrSpriteFrame* source = R0GrObjectGetFrameRecords(object, &count);
    object->frames = static_cast<R0GrSpriteFrame*>(R0MemoryAlloc(count * sizeof(R0GrSpriteFrame)));
    if (!object->frames) return 1;
    memcpy(object->frames, source, count * sizeof(R0GrSpriteFrame));
    object->frameCapacity = count;
    // The copy takes a reference on each texture, which balances the release made below when a
    // frame is replaced.
    for (uint32_t i = 0; i < count; ++i)
      if (object->frames[i].texture) R0TextureAddRef(object->frames[i].texture);
  }
  R0GrSpriteFrame& f = object->frames[frame];
  if (f.texture) R0TextureReleaseAndCount(f.texture);
  f.texture = texture;
  if (texture) R0TextureAddRef(texture);
  // Width 0 marks the cached size as unmeasured, so R0GrObjectGetSpriteSize measures again with
  // the new texture.
  object->spriteWidth = 0;
  return 0;
}

int R0GrObjectGetSpriteSize(R0GrObject* object, int32_t* width, int32_t* height) {
  // Width and height are maximised separately, so the result need not be the size of one frame: 32
  // by 64 and 48 by 16 give 48 by 64.
  if (object->spriteWidth == 0) {
    uint32_t count, w = 0, h = 0;
    const R0GrSpriteFrame* frames = R0GrObjectGetFrameRecords(object, &count);
    for (uint32_t i = 0; frames && i < count; ++i) {
      w = std::max(w, R0TextureGetWidth(frames[i].texture));
      h = std::max(h, R0TextureGetHeight(frames[i].texture));
    }
    object->spriteWidth = int32_t(w), object->spriteHeight = int32_t(h);
    // Without frames both sizes are 0 and the result is 1; the cached width stays 0, so a later
    // call looks again.
    if (!frames || count == 0) return *width = *height = 0, 1;
  }
  *width = object->spriteWidth, *height = object->spriteHeight;
  return 0;
}

void R0GrObjectSetSizeToLargest(R0GrObject* object, uint8_t on) { object->sizeToLargest = on; }
uint8_t R0GrObjectGetSizeToLargest(const R0GrObject* object) { return object->sizeToLargest; }

// Returns the new frame count; an unchanged count tells the caller that growing the array failed.
uint32_t R0GrObjectAddFrame(R0GrObject* object, const R0GrSpriteFrame* frame) {
  if (object->frameCount == object->frameCapacity) {
    const uint32_t capacity = object->frameCapacity + 10;
    void* grown = R0MemoryRealloc(object->frames, capacity * sizeof(R0GrSpriteFrame));
    if (!grown) return object->frameCount;
    object->frames = static_cast<R0GrSpriteFrame*>(grown);
    object->frameCapacity = capacity;
  }
  // The record is copied as it stands and no texture reference is added for it here.
  object->frames[object->frameCount++] = *frame;
  object->sizeToLargest = 0;
  return object->frameCount;
}

// Clears every shared slot's applied mark once a frame, so that a track
// applied through a shared material runs once however many objects share
// it.
void R0MaterialResetAppliedFlags() { R0GrObjectResetSharedMarks(); }
