// Draw lists: a flat array sorted on insertion, so that drawing and picking
// walk it without sorting, and the dispatch of every entry operation by the
// kind of what the entry shows.
#include "UiDrawList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ClContact.h"
#include "R0EditBox.h"
#include "R0GrDebugDraw.h"
#include "R0GrFrame.h"
#include "R0GrObject.h"
#include "R0GrObjectGeometry.h"
#include "R0GrViewport.h"
#include "R0MovieSlot.h"
#include "R0ShockwaveWindow.h"
#include "R0String.h"
#include "R0SurfaceBlit.h"
#include "R0Text.h"

// The graphics services and the world maths keep segments alike.
static_assert(sizeof(R0GrSegment) == sizeof(MpSegment));

// Smallest depth UiDrawEntrySetDepth takes; the bound itself passes, anything below it is refused.
static const float kMinimumDepth = 0.00001f;
static const float kHalfTurn = 3.14159f;  // what the orientation was made with, not pi

// The list and its array are two allocations, and a failure of the second frees the first, so the
// caller gets a whole list or null. The array never grows: capacity is fixed here and
// UiDrawListAdd refuses entries beyond it.
UiDrawList* UiDrawListCreate(uint16_t capacity) {
  UiDrawList* list = new (std::nothrow) UiDrawList{0, capacity, nullptr};
  if (!list) return nullptr;
  // A capacity of 0 still gets one slot, so entries is never null in a finished list.
  // UiDrawListAdd compares with capacity, not with the slots allocated, so that slot stays unused.
  list->entries = new (std::nothrow) UiItemDrawEntry*[capacity ? capacity : 1];
  if (!list->entries) {
    delete list;
    return nullptr;
  }
  return list;
}

// Takes the front entry off until none is left, through UiDrawListRemove, so data shown by several
// entries is destroyed once. With two entries on one text, removing the first spares the text
// because the second still shows it, and removing the second destroys it.
void UiDrawListDestroy(UiDrawList* list, bool destroyData) {
  if (!list) return;
  while (list->count) UiDrawListRemove(list, list->entries[0], destroyData);
  delete[] list->entries;
  delete list;
}

uint16_t UiDrawListGetCount(const UiDrawList* list) { return list->count; }

UiItemDrawEntry* UiDrawListGetEntry(const UiDrawList* list, int index) {
  // The index is narrowed to 16 signed bits before the check, so 40000 turns negative and gives
  // null, as do negative indices and those at or past count.
  const int16_t at = int16_t(index);
  return at < 0 || at >= list->count ? nullptr : list->entries[at];
}

// In front of the first entry whose priority is not above the new one.
static int insertionPlace(UiItemDrawEntry* const* entries, int count, int priority) {
  // A linear scan that relies on the array being in decreasing priority. A new entry therefore
  // lands before its equals: adding 20 to 30, 20, 10 gives place 1, ahead of the old 20.
  int place = 0;
  while (place < count && entries[place]->priority > priority) ++place;
  return place;
}

// Returns null when the list is full or memory runs out, and the list is then unchanged. The
// caller keeps the data in that case, since nothing here destroys it. The list owns the new entry,
// and UiDrawListRemove deletes it.
UiItemDrawEntry* UiDrawListAdd(UiDrawList* list, uint32_t kind, int x, int y, int priority, void* data,
                               UiItem* owner) {
  if (list->count >= list->capacity) return nullptr;
  UiItemDrawEntry* entry = new (std::nothrow) UiItemDrawEntry{};
  if (!entry) return nullptr;
  entry->kind = kind;
  entry->data = data;
  entry->owner = owner;
  // A new entry is visible, pickable and camera-aligned. UI_ENTRY_FACE_CAMERA stays out because it
  // excludes UI_ENTRY_CAMERA_ALIGNED.
  entry->flags = UI_ENTRY_VISIBLE | UI_ENTRY_CURSOR | UI_ENTRY_CAMERA_ALIGNED | UI_ENTRY_PIXEL_ALPHA;
  entry->scale = {1, 1, 1};
  entry->screenX = x, entry->screenY = y;
  entry->priority = priority;
  entry->depth = 10.0f;
  MpMatrix43Identity(&entry->matrix);
  // Relative to the camera: while the entry is camera-aligned, placeInScene multiplies this half
  // turn about Y by the camera matrix.
  MpMatrix43RotationY(kHalfTurn, &entry->baseOrientation);
  const int place = insertionPlace(list->entries, list->count, priority);
  // Opens the gap by moving the tail up one slot. Source and target overlap, so the copy must run
  // from the back; a forward copy would overwrite entries not yet moved. The capacity check above
  // leaves room for the last one.
  std::copy_backward(list->entries + place, list->entries + list->count, list->entries + list->count + 1);
  list->entries[place] = entry;
  ++list->count;
  return entry;
}

// Tells whether another entry of this list still shows the same data. Emptied entries do not
// count, since their data pointer may outlive what it pointed to. Other lists are not searched.
static bool dataShownElsewhere(const UiDrawList* list, const UiItemDrawEntry* entry) {
  for (int i = 0; i < list->count; ++i)
    if (list->entries[i] != entry && list->entries[i]->kind != UI_DRAW_NOTHING && list->entries[i]->data == entry->data)
      return true;
  return false;
}

// Finds the entry by address, so a pointer that is not in the list is never dereferenced and gives
// 1. On success the entry itself is deleted and every pointer to it is dead; its data goes only
// when asked for and when no other entry in the list shows it.
int UiDrawListRemove(UiDrawList* list, UiItemDrawEntry* entry, bool destroyData) {
  UiItemDrawEntry** end = list->entries + list->count;
  UiItemDrawEntry** found = std::find(list->entries, end, entry);
  if (found == end) return 1;
  // Must come before the delete below, as both calls read the entry's kind and data.
  if (destroyData && !dataShownElsewhere(list, entry)) UiDrawEntryDestroyData(entry);
  // Closes the gap and keeps the order of the rest, so no sort is needed after a removal.
  std::copy(found + 1, end, found);
  --list->count;
  delete entry;
  return 0;
}

void UiDrawListSort(UiDrawList* list) {
  // Stable: entries of equal priority keep their order, so drawing does not
  // flicker between them at each re-sort.
  std::stable_sort(list->entries, list->entries + list->count,
                   [](const UiItemDrawEntry* a, const UiItemDrawEntry* b) { return a->priority > b->priority; });
}

// Destroys the content through the function that belongs to its kind, whether or not other entries
// share it; UiDrawListRemove makes that check first.
void UiDrawEntryDestroyData(UiItemDrawEntry* entry) {
  switch (entry->kind) {
    case UI_DRAW_OBJECT: R0GrObjectDestroy(static_cast<R0GrObject*>(entry->data)); break;
    case UI_DRAW_TEXT: R0TextDestroy(static_cast<R0Text*>(entry->data)); break;
    case UI_DRAW_EDIT: R0EditDestroy(static_cast<R0EditBox*>(entry->data)); break;
    case UI_DRAW_MOVIE: R0MovieClose(static_cast<R0MovieSlot*>(entry->data)); break;
    case UI_DRAW_SHOCKWAVE: R0ShockwaveClose(static_cast<R0ShockwaveWindow*>(entry->data)); break;
  }
  // An entry without content is known by its kind alone. The data pointer keeps its old value, so
  // code must look at kind before it uses data. This also makes a second call harmless, as no case
  // matches any more.
  entry->kind = UI_DRAW_NOTHING;
}

// Characters, models and empties stand in the scene; sprites on the screen.
static bool isSceneObject(const UiItemDrawEntry* entry) {
  // The kind must be checked first: data points to an R0GrObject only in entries of this kind.
  if (entry->kind != UI_DRAW_OBJECT) return false;
  const int kind = R0GrObjectGetKind(static_cast<R0GrObject*>(entry->data));
  return kind >= 1 && kind <= 3;
}

// Puts the entry at the world point that lies under its screen position at its depth, then turns
// it by its flags. With neither camera flag set, the matrix keeps the rotation it had and only its
// position changes.
static void placeInScene(UiItemDrawEntry* entry, R0GrViewport* viewport) {
  MpVector3D point;
  R0GrViewportScreenToWorld(viewport, float(entry->screenX), float(entry->screenY), entry->depth, &point);
  MpMatrix43 camera;
  memcpy(&camera, R0GrViewportGetCameraMatrix(viewport), sizeof camera);
  if (entry->flags & UI_ENTRY_CAMERA_ALIGNED) {
    MpMatrix43Multiply(&entry->baseOrientation, &camera, &entry->matrix);
  } else if (entry->flags & UI_ENTRY_FACE_CAMERA) {
    // Points from the entry to the camera, so the rotation depends on where the entry stands,
    // while a camera-aligned one depends on the camera's rotation alone.
    const MpVector3D towardCamera = camera.translation - point;
    MpMatrix43FromAtUp(&entry->matrix, &towardCamera, &camera.up);
  }
  // Comes last because the two branches above build the whole matrix, including a translation that
  // is not the entry's place.
  entry->matrix.translation = point;
}

// Turns the screen position into the matrix used for drawing and picking. Scene objects need a
// viewport, the given one or the current one, and without either they keep their matrix and give
// 1. The rest also give 1, after taking the screen position as their x and y; z and rotation stay
// as they are.
int UiDrawEntryPlace(UiItemDrawEntry* entry, R0GrViewport* viewport) {
  if (isSceneObject(entry)) {
    if (!viewport) viewport = R0GrGetViewport();
    if (!viewport) return 1;
    placeInScene(entry, viewport);
    return 0;
  }
  switch (entry->kind) {
    case UI_DRAW_OBJECT:
    case UI_DRAW_TEXT:
    case UI_DRAW_EDIT:
    case UI_DRAW_MOVIE:
    case UI_DRAW_SHOCKWAVE:
      entry->matrix.translation.x = float(entry->screenX);
      entry->matrix.translation.y = float(entry->screenY);
      break;
  }
  return 1;
}

// The caller passes matrix and scale, which need not be the entry's own: UiEditControl::Draw
// passes a render scale. Hidden and empty entries are skipped, and the result is 0 in every case.
int UiDrawEntryDraw(UiItemDrawEntry* entry, const MpMatrix43* matrix, const MpVector3D* scale) {
  if (entry->kind == UI_DRAW_NOTHING || !(entry->flags & UI_ENTRY_VISIBLE)) return 0;
  switch (entry->kind) {
    case UI_DRAW_OBJECT:
      // The scene drawn before must not hide it.
      if (isSceneObject(entry)) R0GrClear(2, nullptr);
      R0GrObjectDraw(static_cast<R0GrObject*>(entry->data), matrix, scale);
      break;
    case UI_DRAW_TEXT: R0TextDraw(static_cast<R0Text*>(entry->data), matrix, scale); break;
    case UI_DRAW_EDIT: R0EditDraw(static_cast<R0EditBox*>(entry->data), matrix, scale); break;
    case UI_DRAW_MOVIE: R0MovieDraw(static_cast<R0MovieSlot*>(entry->data), matrix, scale); break;
    case UI_DRAW_SHOCKWAVE: R0ShockwaveDraw(static_cast<R0ShockwaveWindow*>(entry->data), matrix, scale); break;
  }
  return 0;
}

int UiDrawEntryDrawToTexture(UiItemDrawEntry* entry, const MpMatrix43* matrix, const MpVector3D* scale,
                             R0TextureHandle texture) {
  // Only visible text reaches the texture; other kinds are passed over and still return 0.
  if (entry->kind == UI_DRAW_TEXT && (entry->flags & UI_ENTRY_VISIBLE))
    R0TextDrawToTexture(static_cast<R0Text*>(entry->data), matrix, scale, texture);
  return 0;
}

// Picks with the entry's own matrix and scale, so the entry has to be placed first. Contact may be
// null, and it is written only when a draw object is hit and reports a point; after a hit on
// another kind it holds what the caller put there.
bool UiDrawEntryHitTest(UiItemDrawEntry* entry, const MpSegment* pickRay, int x, int y, MpVector3D* contact) {
  const MpMatrix43* matrix = &entry->matrix;
  const MpVector3D* scale = &entry->scale;
  switch (entry->kind) {
    case UI_DRAW_OBJECT: {
      ClContact hit{};
      // A set with room for one contact, backed by the local above, so the test can report its
      // point without an allocation.
      ClContactSet found{};
      found.capacity = 1, found.contacts = &hit;
      const bool isHit = R0GrObjectTestRay(static_cast<R0GrObject*>(entry->data), pickRay, x, y, matrix, scale,
                                           contact ? &found : nullptr,
                                           (entry->flags & UI_ENTRY_PIXEL_ALPHA) ? 0x20 : 0) != 0;
      if (isHit && contact && found.count) *contact = hit.point;
      return isHit;
    }
    case UI_DRAW_TEXT: return R0TextHitTest(static_cast<R0Text*>(entry->data), pickRay, x, y, matrix, scale);
    case UI_DRAW_EDIT: return R0EditHitTest(static_cast<R0EditBox*>(entry->data), pickRay, x, y, matrix, scale);
    case UI_DRAW_MOVIE:
      return R0MovieHitTest(static_cast<R0MovieSlot*>(entry->data), pickRay, x, y, matrix, scale);
    case UI_DRAW_SHOCKWAVE:
      return R0ShockwaveHitTest(static_cast<R0ShockwaveWindow*>(entry->data), pickRay, x, y, matrix, scale);
  }
  return false;
}

static void Corners(const R0HostedRect& rect, int* left, int* top, int* right, int* bottom) {
  *left = rect.left, *top = rect.top, *right = rect.right, *bottom = rect.bottom;
}

// Content with a rectangle of its own reports it. Everything else, models and empty entries
// included, shrinks to the screen position: an entry at 120, 80 gives left and right 120, top and
// bottom 80.
void UiDrawEntryGetScreenRect(UiItemDrawEntry* entry, int* left, int* top, int* right, int* bottom) {
  const MpMatrix43* matrix = &entry->matrix;
  const MpVector3D* scale = &entry->scale;
  switch (entry->kind) {
    case UI_DRAW_TEXT:
      return R0TextGetScreenRect(static_cast<R0Text*>(entry->data), matrix, scale, left, top, right, bottom);
    case UI_DRAW_EDIT:
      return R0EditGetScreenRect(static_cast<R0EditBox*>(entry->data), matrix, scale, left, top, right, bottom);
    case UI_DRAW_MOVIE:
      return Corners(R0MovieGetScreenRect(static_cast<R0MovieSlot*>(entry->data), matrix, scale), left, top, right,
                     bottom);
    case UI_DRAW_SHOCKWAVE:
      return Corners(R0ShockwaveGetScreenRect(static_cast<R0ShockwaveWindow*>(entry->data), matrix, scale), left,
                     top, right, bottom);
  }
  // A sprite tells the rectangle it covers; a model only its position.
  if (entry->kind == UI_DRAW_OBJECT && R0GrObjectGetKind(static_cast<R0GrObject*>(entry->data)) == R0GROBJ_SPRITE &&
      R0GrObjectGetScreenRect(static_cast<R0GrObject*>(entry->data), matrix, scale, left, top, right, bottom) == 0)
    return;
  *left = *right = entry->screenX;
  *top = *bottom = entry->screenY;
}

void UiDrawEntryDrawOutline(UiItemDrawEntry* entry) {
  int left, top, right, bottom;
  UiDrawEntryGetScreenRect(entry, &left, &top, &right, &bottom);
  // One pixel outward on each side, so the frame surrounds the content instead of covering its
  // edge. A model at 100, 100 still gets a visible box from 99 to 101.
  --left, --top, ++right, ++bottom;
  R0GrDrawLine2D(left, top, right, top);
  R0GrDrawLine2D(right, top, right, bottom);
  R0GrDrawLine2D(right, bottom, left, bottom);
  R0GrDrawLine2D(left, bottom, left, top);
}

// The matrix does not follow until UiDrawEntryPlace runs, so drawing and picking use the old place
// until then.
void UiDrawEntrySetScreenPos(UiItemDrawEntry* entry, int x, int y) { entry->screenX = x, entry->screenY = y; }
void UiDrawEntryGetScreenPos(const UiItemDrawEntry* entry, int* x, int* y) { *x = entry->screenX, *y = entry->screenY; }
// The entry keeps its slot in the array. UiDrawListAdd relies on the order too, so the list should
// be sorted before the next entry goes in.
void UiDrawEntrySetPriority(UiItemDrawEntry* entry, int priority) { entry->priority = priority; }
int  UiDrawEntryGetPriority(const UiItemDrawEntry* entry) { return entry->priority; }
void UiDrawEntrySetScale(UiItemDrawEntry* entry, const MpVector3D* scale) { entry->scale = *scale; }
void UiDrawEntryGetScale(const UiItemDrawEntry* entry, MpVector3D* scale) { *scale = entry->scale; }

// A refused depth leaves the old one in force.
int UiDrawEntrySetDepth(UiItemDrawEntry* entry, float depth) {
  if (depth < kMinimumDepth) return -1;
  entry->depth = depth;
  return 0;
}

float UiDrawEntryGetDepth(const UiItemDrawEntry* entry) { return entry->depth; }

// Read by placeInScene alone, so it shows after the next placement, and only on a scene object
// that is camera-aligned.
void UiDrawEntrySetOrientation(UiItemDrawEntry* entry, const MpMatrix43* orientation) {
  entry->baseOrientation = *orientation;
}

static void setFlag(UiItemDrawEntry* entry, uint32_t flag, bool on) {
  if (on) entry->flags |= flag;
  else entry->flags &= ~flag;
}

// Edit boxes, movies and Shockwave windows hold a visibility of their own, so the flag alone,
// which UiDrawEntryDraw checks, would not reach them.
void UiDrawEntrySetVisible(UiItemDrawEntry* entry, bool on) {
  setFlag(entry, UI_ENTRY_VISIBLE, on);
  switch (entry->kind) {
    case UI_DRAW_EDIT: R0EditSetVisible(static_cast<R0EditBox*>(entry->data), on); break;
    case UI_DRAW_MOVIE: R0MovieSetVisible(static_cast<R0MovieSlot*>(entry->data), on); break;
    case UI_DRAW_SHOCKWAVE: R0ShockwaveSetVisible(static_cast<R0ShockwaveWindow*>(entry->data), on); break;
  }
}

bool UiDrawEntryIsVisible(const UiItemDrawEntry* entry) { return entry->flags & UI_ENTRY_VISIBLE; }

void UiDrawEntrySetCursorInteractive(UiItemDrawEntry* entry, bool on) {
  // An edit box being typed into goes back to being drawn by the engine.
  if (!on && (entry->flags & UI_ENTRY_CURSOR) && entry->kind == UI_DRAW_EDIT) {
    R0EditBox* box = static_cast<R0EditBox*>(entry->data);
    // Looks at the old flag, so this has to happen before the flag is cleared below. Boxes in
    // another show state are left alone.
    if (R0EditGetShowState(box) == 1) R0EditSetShowState(box, 3);
  }
  setFlag(entry, UI_ENTRY_CURSOR, on);
}

bool UiDrawEntryIsCursorInteractive(const UiItemDrawEntry* entry) { return entry->flags & UI_ENTRY_CURSOR; }
void UiDrawEntrySetPixelAlpha(UiItemDrawEntry* entry, bool on) { setFlag(entry, UI_ENTRY_PIXEL_ALPHA, on); }
bool UiDrawEntryGetPixelAlpha(const UiItemDrawEntry* entry) { return entry->flags & UI_ENTRY_PIXEL_ALPHA; }

// Facing the camera and being aligned with it exclude each other, so switching one on clears the
// other. Switching one off does not bring the other back, and with both off the entry keeps its
// last rotation.
void UiDrawEntrySetFaceCamera(UiItemDrawEntry* entry, bool on) {
  setFlag(entry, UI_ENTRY_FACE_CAMERA, on);
  if (on) setFlag(entry, UI_ENTRY_CAMERA_ALIGNED, false);
}

bool UiDrawEntryGetFaceCamera(const UiItemDrawEntry* entry) { return entry->flags & UI_ENTRY_FACE_CAMERA; }

void UiDrawEntrySetCameraAligned(UiItemDrawEntry* entry, bool on) {
  setFlag(entry, UI_ENTRY_CAMERA_ALIGNED, on);
  if (on) setFlag(entry, UI_ENTRY_FACE_CAMERA, false);
}

bool UiDrawEntryGetCameraAligned(const UiItemDrawEntry* entry) { return entry->flags & UI_ENTRY_CAMERA_ALIGNED; }

// Shifts screen positions only; UiDrawListPlace must follow before the entries are drawn or picked
// at the new place.
void UiDrawListMove(UiDrawList* list, int dx, int dy) {
  for (int i = 0; i < list->count; ++i) list->entries[i]->screenX += dx, list->entries[i]->screenY += dy;
}

void UiDrawListPlace(UiDrawList* list, R0GrViewport* viewport) {
  for (int i = 0; i < list->count; ++i) UiDrawEntryPlace(list->entries[i], viewport);
}

// Goes from the front of the array, so high priorities are drawn first and low ones end on top:
// with 30, 20, 10 the 10 is drawn last.
void UiDrawListDraw(UiDrawList* list) {
  for (int i = 0; i < list->count; ++i) UiDrawEntryDraw(list->entries[i], &list->entries[i]->matrix, &list->entries[i]->scale);
}

// Clears the visible flag of these entries as well, and no record is kept of which were visible
// before, so showing them again is up to the caller.
void UiDrawListHideWindows(UiDrawList* list) {
  for (int i = 0; i < list->count; ++i) {
    UiItemDrawEntry* entry = list->entries[i];
    if (entry->kind == UI_DRAW_EDIT || entry->kind == UI_DRAW_MOVIE || entry->kind == UI_DRAW_SHOCKWAVE)
      UiDrawEntrySetVisible(entry, false);
  }
}

// Runs opposite to the drawing order, so of overlapping entries the one drawn last answers. With
// 30, 20, 10 the 10 is asked first. Entries that are empty or not cursor-interactive let the
// search pass through to those beneath.
UiItemDrawEntry* UiDrawListHitTest(UiDrawList* list, R0GrViewport* viewport, int x, int y, MpVector3D* contact) {
  if (!viewport) viewport = R0GrGetViewport();
  // Stays all zero without a viewport; the tests still receive x and y beside it.
  MpSegment pickRay = {};
  if (viewport) R0GrViewportGetPickRay(viewport, float(x), float(y), reinterpret_cast<R0GrSegment*>(&pickRay));
  for (int i = list->count - 1; i >= 0; --i) {
    UiItemDrawEntry* entry = list->entries[i];
    if (entry->kind == UI_DRAW_NOTHING || !(entry->flags & UI_ENTRY_CURSOR)) continue;
    if (UiDrawEntryHitTest(entry, &pickRay, x, y, contact)) return entry;
  }
  return nullptr;
}

// Reuses the buffer only when width, height and format all match exactly; a larger one is replaced
// too. Replacing releases the old texture, so handles from earlier calls must not be kept. When
// the new one cannot be made, the old one comes back with its old size, or null if there was none.
R0TextureHandle UiDrawGetTextureBuffer(uint32_t width, uint32_t height, uint32_t format) {
  static const char* const kName = "TextureBuffer";
  const R0TextureHandle old = R0TextureFindByName(kName);
  if (old && R0TextureGetWidth(old) == width && R0TextureGetHeight(old) == height &&
      R0TextureGetPixelFormat(old) == format)
    return old;
  // While the old texture still holds the shared name, the new one is made under a temporary name,
  // so that the two do not share one.
  R0String* name = R0StringCreateFromCString(old ? "TextureBuffer (new)" : kName, R0_STRING_ANSI);
  if (!name) return old;
  const R0TextureHandle made = R0TextureCreate(name, width, height, format, 0, 1);
  R0StringFree(name);
  if (!made) return old;
  if (old) {
    // The blit flags are global state: the copy needs the defaults, and the caller's setting is
    // put back right after it.
    const uint32_t flags = R0SurfaceGetBlitFlags();
    R0SurfaceSetBlitFlags(R0_BLIT_DEFAULT);
    R0TextureBlit(old, 0, 0, 0, 0, made, 0, 0, nullptr, 0, 0);
    R0SurfaceSetBlitFlags(flags);
    R0TextureRelease(old);
    // From here on the lookup at the top finds the new texture. The old one is released first, so
    // the name passes from one to the other.
    R0TextureSetName(made, kName);
  }
  return made;
}
