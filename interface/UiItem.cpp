// The base item and the control: what an entry shows, where it stands, how
// it is scaled and picked.
#include "UiItem.h"

#include <new>

#include "ClCollisionPair.h"
#include "ClContact.h"
#include "ObDraw.h"
#include "R0Debug.h"
#include "R0GrObject.h"
#include "R0GrObjectGeometry.h"
#include "RsInterfaceForms.h"
#include "UiDrawList.h"
#include "UiInterface.h"

// Keeps an item's position, flags and priority itself and mirrors flags and priority into the draw
// entry it has while it belongs to an interface. Setters therefore work before the item is added,
// and the interface's Add hands the values over. An item may show a world object, which then
// supplies draw kind, data and scale and is deleted with the item. Subclasses change what is shown
// through GetDrawType and GetDrawData, which must agree with each other.
UiItem::UiItem(int32_t priority) : m_type(-1), m_flags(UI_ITEM_VISIBLE), m_x(0), m_y(0), m_priority(priority) {}

UiItem::UiItem(const RsUiItemData* record)
    : m_type(int32_t(record->typeId)), m_flags(UI_ITEM_PIXEL_ALPHA), m_x(record->x), m_y(record->y),
      m_priority(int32_t(record->priority)) {
  // An item from a record starts hidden with the pixel check on, the reverse of the plain
  // constructor. Record flags 0x3 make it visible and open to the cursor.
  if (record->flags & 0x2) m_flags |= UI_ITEM_VISIBLE;
  if (record->flags & 0x1) m_flags |= UI_ITEM_CURSOR;
}

UiItem* UiItem::UiItemFromRecord(const RsUiItemData* record) { return new (std::nothrow) UiItem(record); }

static UiForgetHook s_forget = nullptr;

// There is one hook at a time; a new one replaces the old, and null switches it off.
void UiSetForgetHook(UiForgetHook hook) { s_forget = hook; }

void UiForget(const void* thing) {
  if (s_forget && thing) s_forget(thing);
}

UiItem::~UiItem() {
  // Comes first, while the item is still linked to its interface and object. The subclass part is
  // already destroyed by then.
  UiForget(this);
  if (m_interface) m_interface->Remove(this);
  if (ObPosition* object = m_object) {
    SetObject(nullptr);
    object->Delete();
  }
}

ObPosition* UiItem::GetObject() { return m_object; }

int UiItem::SetObject(ObPosition* object) {
  if (object == m_object) return 0;
  if (ObPosition* old = m_object) {
    // Cleared before the old object is told, so that a call back into the item finds no object.
    m_object = nullptr;
    old->SetUiItem(nullptr);
    old->SetUiInterface(nullptr);  // last: a marked object is deleted as it leaves
  }
  m_object = object;
  if (object) {
    object->SetUiItem(this);
    object->SetUiInterface(m_interface);
  }
  // The entry holds a copy of kind and data; without this it would go on drawing the old object.
  if (m_interface && m_entry) RefreshEntryContent();
  return 0;
}

void UiItem::RefreshEntryContent() {
  // The caller must have checked m_entry. Kind and data change together, as the one tells how to
  // read the other.
  m_entry->kind = GetDrawType();
  m_entry->data = GetDrawData();
}

int UiItem::GetPosition(int32_t* x, int32_t* y) {
  *x = m_x, *y = m_y;
  return 0;
}

int UiItem::SetPosition(int32_t x, int32_t y) {
  m_x = x, m_y = y;
  // Before this frame's update the ratios are stale, so the move then waits for the next
  // placement.
  if (m_interface && m_object && m_interface->UpdatedThisFrame()) m_interface->PlaceItemObject(m_object);
  return 0;
}

int UiItem::Move(int32_t dx, int32_t dy) { return SetPosition(m_x + dx, m_y + dy); }

int UiItem::GetScale(MpVector3D* out) {
  if (m_object) return m_object->GetScale(out);
  if (m_entry) UiDrawEntryGetScale(m_entry, out);
  else *out = {1, 1, 1};
  return 0;
}

int UiItem::SetScale(const MpVector3D* scale) {
  // The item keeps no scale of its own: with neither object nor entry the value is lost, and
  // GetScale answers 1, 1, 1.
  if (m_object) m_object->SetScale(scale);
  if (m_entry) UiDrawEntrySetScale(m_entry, scale);
  return 0;
}

static R0GrObject* drawObjectOf(ObPosition* object) {
  return ObIsDrawn(object) ? static_cast<ObDraw*>(object)->GetDrawObject() : nullptr;
}

uint32_t UiItem::GetDrawType() { return drawObjectOf(m_object) ? UI_DRAW_OBJECT : UI_DRAW_NOTHING; }
void* UiItem::GetDrawData() { return drawObjectOf(m_object); }

bool UiItem::IsResolutionScaled() {
  R0GrObject* drawObject = drawObjectOf(m_object);
  return drawObject && R0GrObjectGetKind(drawObject) == R0GROBJ_SPRITE;
}

int UiItem::GetRenderScale(MpVector3D* out) {
  float rx = 1, ry = 1;
  if (m_interface) m_interface->GetRatios(&rx, &ry);
  if (m_object) {
    // Taken from the object, not the entry, because PlaceItemObject has already multiplied the
    // ratios into the entry's scale and they would count twice. A sprite scale of 1.5 at ratio 2
    // gives 3.
    m_object->GetScale(out);
    if (IsResolutionScaled() && m_interface) out->x *= rx, out->y *= ry;
  } else if (m_entry) {
    UiDrawEntryGetScale(m_entry, out);
    if (m_interface) out->x *= rx, out->y *= ry;
  } else {
    *out = {1, 1, 1};
  }
  return 0;
}

int UiItem::Draw() {
  if (!m_entry || !UiDrawEntryIsVisible(m_entry)) return 0;
  return UiDrawEntryDraw(m_entry, &m_entry->matrix, &m_entry->scale);
}

void UiItem::ScaleToTexture(MpVector3D* scale, R0TextureHandle texture) {
  int32_t top, bottom, left, right;
  // The caller must have checked m_interface. A viewport 1280 wide and a texture 640 wide halve
  // the scale.
  m_interface->GetViewportEdges(&top, &bottom, &left, &right);
  const int32_t width = right - left + 1, height = bottom - top + 1;
  // A viewport never seen leaves the scale alone.
  if (width > 0) scale->x *= float(R0TextureGetWidth(texture)) / float(width);
  if (height > 0) scale->y *= float(R0TextureGetHeight(texture)) / float(height);
}

int UiItem::DrawToTexture(R0TextureHandle texture) {
  if (!m_entry || !m_interface || !UiDrawEntryIsVisible(m_entry)) return 0;
  MpVector3D scale;
  // Works on a copy, so that the entry keeps its scale for the screen.
  UiDrawEntryGetScale(m_entry, &scale);
  ScaleToTexture(&scale, texture);
  return UiDrawEntryDrawToTexture(m_entry, &m_entry->matrix, &scale, texture);
}

bool UiItem::HitTest(int x, int y, const MpSegment* pickRay) {
  if (GetDrawType() == UI_DRAW_NOTHING || !GetCursorInteractive() || !m_entry) return false;
  // Assumes that the data is a draw object; a subclass with other data must override HitTest, as
  // the edit control does.
  R0GrObject* drawObject = static_cast<R0GrObject*>(GetDrawData());
  const uint32_t alpha = GetPixelAlphaCheck() ? 32 : 0;
  ClCollisionShape* shape = R0GrObjectGetOwner(drawObject);
  // Sprites and objects without a collision shape are tested by their own geometry, the rest by
  // the shape.
  if (!shape || R0GrObjectGetKind(drawObject) == R0GROBJ_SPRITE)
    return R0GrObjectTestRay(drawObject, pickRay, x, y, &m_entry->matrix, &m_entry->scale, nullptr, alpha) != 0;
  return ClCollisionShapeTestRay(shape, &m_entry->matrix, &m_entry->scale, &pickRay->start, &pickRay->end, nullptr,
                                 0) != 0;
}

int UiItem::SetPriority(int32_t priority) {
  m_priority = priority;
  if (m_entry && m_interface) {
    UiDrawEntrySetPriority(m_entry, priority);
    // The interface's passes walk the list by index, so sorting during one can make it skip an
    // item or meet it twice. The sort is still done after the warning.
    if (m_interface->IsProcessing())
      R0DebugPrintf("WARNING: UiItem::SetPriority called while it's owning interface is being processed!!\n");
    m_interface->SortDrawList();
  }
  return 0;
}

static void setBit(uint32_t* flags, uint32_t bit, bool on) { *flags = on ? *flags | bit : *flags & ~bit; }

int UiItem::SetVisibility(bool on) {
  setBit(&m_flags, UI_ITEM_VISIBLE, on);
  if (ObIsDrawn(m_object)) static_cast<ObDraw*>(m_object)->SetVisibility(on);
  // Drawing and the cursor pass ask the entry, not the item's flag, so both must be set.
  if (m_entry) UiDrawEntrySetVisible(m_entry, on);
  return 0;
}

int UiItem::SetCursorInteractive(bool on) {
  setBit(&m_flags, UI_ITEM_CURSOR, on);
  if (m_entry) UiDrawEntrySetCursorInteractive(m_entry, on);
  return 0;
}

int UiItem::SetPixelAlphaCheck(bool on) {
  setBit(&m_flags, UI_ITEM_PIXEL_ALPHA, on);
  if (m_entry) UiDrawEntrySetPixelAlpha(m_entry, on);
  return 0;
}

int UiItem::SetMark(bool on) {
  setBit(&m_flags, UI_ITEM_MARK, on);
  return 0;
}

UiControl::UiControl() : UiItem(0) {}

UiControl* UiControl::UiControlFromRecord(const RsUiItemData* record) {
  return new (std::nothrow) UiControl(record);
}

int32_t UiControl::GetState() { return m_state; }

int UiControl::SetState(int32_t state) {
  // Only one step back is kept. Setting the same state twice makes both values equal.
  m_previousState = m_state;
  m_state = state;
  return 0;
}
