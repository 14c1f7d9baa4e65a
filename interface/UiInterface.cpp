// Interfaces: adding and removing items, the per-frame update that scales
// the native resolution onto the camera's viewport, the cursor pass that
// picks the front-most item and sends enter, cursor and leave events, and
// drawing.
#include "UiInterface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ClCollisionManager.h"
#include "EvEventManager.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "R0Debug.h"
#include "R0GrObject.h"
#include "R0GrViewport.h"
#include "R0Memory.h"
#include "GrGraphicsManager.h"
#include "UiItem.h"

// Keeps a layer's items in a draw list whose order is the drawing order and, read backwards, the
// picking order, and its world objects in a held array beside an event queue. Update comes first
// in a frame: it stores the time stamp, camera, viewport edges and ratios that placing, picking
// and drawing then read. Add and Remove keep the pointers between item, entry, object and
// interface in step. While Update, ProcessCursorEvent or Draw runs, the processing flag is set,
// and RemoveAndDelete then only marks the interface.
UiInterface::UiInterface(uint16_t capacity)
    : r0listnode{nullptr, nullptr}, m_list(UiDrawListCreate(capacity)),
      m_held(static_cast<HeldObject*>(R0MemoryAlloc(uint32_t(sizeof(HeldObject)) * (capacity ? capacity : 1)))),
      m_heldRoom(m_held ? (capacity ? capacity : 1) : 0) {}

UiInterface* UiInterface::UiInterfaceFromRecord(const void* record, uint16_t capacity) {
  UiInterface* ui = new (std::nothrow) UiInterface(capacity);
  if (!ui) return nullptr;
  // The constructor cannot report a failed allocation, so both buffers are checked here. The
  // destructor copes with the half-built interface: it skips a null list, and the held count is
  // still zero.
  if (!ui->m_list || !ui->m_held) {
    delete ui;
    return nullptr;
  }
  uint32_t words[6];
  memcpy(words, record, sizeof words);
  // Assigned, not or-ed in, so the default visible flag goes when the record lacks 0x2. Other
  // record bits are dropped: 0x7 gives 0x3.
  ui->m_flags = (words[0] & 0x2 ? uint32_t(UI_INTERFACE_VISIBLE) : 0u) | (words[0] & 0x1 ? uint32_t(UI_INTERFACE_CURSOR) : 0u);
  ui->m_type = int32_t(words[1]);
  ui->m_nativeWidth = words[2], ui->m_nativeHeight = words[3];
  ui->m_offsetX = int32_t(words[4]), ui->m_offsetY = int32_t(words[5]);
  return ui;
}

UiInterface::~UiInterface() {
  UiForget(this);
  if (m_channel >= 0) GrGraphicsManagerRemoveInterface(this);
  // The loop ends because each item's destructor calls Remove, which takes its entry off this
  // list. The list itself must therefore outlive the items.
  if (m_list) {
    while (m_list->count) delete m_list->entries[m_list->count - 1]->owner;
    UiDrawListDestroy(m_list, false);
  }
  // Objects still here (those without an item) leave the interface and its
  // queue, not the world.
  while (uint32_t count = m_heldCount) {
    ObBase* object = m_held[count - 1].object;
    if (ObIsPositioned(object)) static_cast<ObPosition*>(object)->SetUiInterface(nullptr);
    // Clearing the object's interface may already have taken it out of m_held, and it may be gone
    // by now. Only an unchanged count means it is still held, so the pointer is not used
    // otherwise.
    if (m_heldCount == count) RemoveObject(object);
  }
  m_objects.Clear();
  R0MemoryFree(m_held);
}

int UiInterface::GetNativeResolution(uint32_t* width, uint32_t* height) const {
  *width = m_nativeWidth, *height = m_nativeHeight;
  return 0;
}

int UiInterface::SetNativeResolution(uint32_t width, uint32_t height) {
  // The ratios do not change here; the next Update works them out from the new size.
  m_nativeWidth = width, m_nativeHeight = height;
  return 0;
}

int UiInterface::GetOffset(int32_t* x, int32_t* y) const {
  *x = m_offsetX, *y = m_offsetY;
  return 0;
}

int UiInterface::SetOffset(int32_t x, int32_t y) {
  // Nothing is placed again here. Items without an object follow at the next Draw, those with one
  // when PlaceItemObject next runs for them.
  m_offsetX = x, m_offsetY = y;
  return 0;
}

int UiInterface::MoveOffset(int32_t dx, int32_t dy) { return SetOffset(m_offsetX + dx, m_offsetY + dy); }

bool UiInterface::UpdatedThisFrame() const {
  // Stamp 0 stands for never updated, so an update at millisecond 0 also answers false.
  return m_frameStamp != 0 && m_frameStamp == EvEventManager::GetMilliseconds();
}

// Items -------------------------------------------------------------------------------

bool UiInterface::Add(UiItem* item) {
  if (!item || !m_list) return false;
  // Adding an item twice makes no second entry and still succeeds.
  if (item->m_interface == this) return item->m_entry != nullptr;
  // An item has room for one entry and one interface, so it leaves the old one first. If no new
  // entry can be made below, it ends up in neither.
  if (item->m_interface) item->m_interface->Remove(item);
  UiItemDrawEntry* entry = UiDrawListAdd(m_list, item->GetDrawType(), item->m_x, item->m_y, item->m_priority,
                                         item->GetDrawData(), item);
  if (!entry) return false;
  // Both pointers are set before the calls below, because the flag setters and PlaceItemObject
  // work through them.
  item->m_entry = entry;
  item->m_interface = this;
  if (ObPosition* object = item->m_object) {
    object->SetUiInterface(this);
    MpVector3D position;
    object->GetPosition(&position, 2);
    if (position.z > 0) UiDrawEntrySetDepth(entry, position.z);
  }
  // Setting each flag to its own value looks idle, but it copies the item's flags into the new
  // entry, which knows nothing of them yet.
  item->SetVisibility(item->GetVisibility());
  item->SetCursorInteractive(item->GetCursorInteractive());
  item->SetPixelAlphaCheck(item->GetPixelAlphaCheck());
  // When this frame's update has already run, its ratios are valid and the object is placed at
  // once instead of standing unplaced until the next one.
  if (item->m_object && UpdatedThisFrame()) PlaceItemObject(item->m_object);
  return true;
}

int UiInterface::Remove(UiItem* item) {
  if (!item || item->m_interface != this) return 1;
  // Items call this from their destructor, so a cursor pointer left behind would dangle.
  // ProcessCursorEvent sends nothing for a null item, which is why a leave event can be lost.
  if (item == m_lastCursorItem) {
    R0DebugPrintf("WARNING: UiInterface::Remove; Last cursor item reference being removed, events may be lost!!\n");
    m_lastCursorItem = nullptr;
  }
  if (item == m_currentCursorItem) {
    R0DebugPrintf(
        "WARNING: UiInterface::Remove; Current cursor item reference being removed, events may be lost!!\n");
    m_currentCursorItem = nullptr;
  }
  // Cleared before the object is told, so that a second Remove of the same item during that call
  // stops at the first check.
  item->m_interface = nullptr;
  if (item->m_object) item->m_object->SetUiInterface(nullptr);
  const int result = item->m_entry ? UiDrawListRemove(m_list, item->m_entry, false) : 1;
  item->m_entry = nullptr;
  return result;
}

uint16_t UiInterface::SizeOf() const { return m_list ? m_list->count : 0; }

UiItem* UiInterface::GetItemAt(int index) const {
  UiItemDrawEntry* entry = m_list ? UiDrawListGetEntry(m_list, index) : nullptr;
  return entry ? entry->owner : nullptr;
}

// Among items of the same type the one drawn first wins. Type -1 finds the first item that was
// never given a type.
UiItem* UiInterface::GetItem(int32_t type) const {
  for (int i = 0; i < SizeOf(); ++i)
    if (m_list->entries[i]->owner->GetType() == type) return m_list->entries[i]->owner;
  return nullptr;
}

// The channel's list ------------------------------------------------------------------

UiInterface* UiInterface::Next() const { return next ? static_cast<UiInterface*>(next) : nullptr; }
UiInterface* UiInterface::Previous() const { return prev ? static_cast<UiInterface*>(prev) : nullptr; }

int UiInterface::SetFront() { return m_channel < 0 ? 0 : GrGraphicsManagerSetInterfaceFront(this); }
int UiInterface::SetBack() { return m_channel < 0 ? 0 : GrGraphicsManagerSetInterfaceBack(this); }
// Without a previous node the interface is already at the front, and 0 is returned as for a move
// that was made.
int UiInterface::Forward() { return m_channel < 0 || !prev ? 0 : GrGraphicsManagerMoveInterfaceForward(this); }
int UiInterface::Backward() { return m_channel < 0 || !next ? 0 : GrGraphicsManagerMoveInterfaceBackward(this); }

int UiInterface::RemoveAndDelete() {
  // A pass higher up the call stack is still using the members, so the interface is only marked.
  // Otherwise it is gone on return, and the caller must not touch it again.
  if (m_flags & UI_INTERFACE_PROCESSING) {
    m_flags |= UI_INTERFACE_DELETE_PENDING;
    return 0;
  }
  delete this;
  return 0;
}

// Flags and receivers -----------------------------------------------------------------

int UiInterface::SetVisibility(bool on) {
  m_flags = on ? m_flags | UI_INTERFACE_VISIBLE : m_flags & ~UI_INTERFACE_VISIBLE;
  return 0;
}

int UiInterface::SetCursorInteractive(bool on) {
  m_flags = on ? m_flags | UI_INTERFACE_CURSOR : m_flags & ~UI_INTERFACE_CURSOR;
  // The item gets no leave event. Once the cursor is switched on again, it gets a fresh enter
  // event if it is hit.
  if (!on) m_lastCursorItem = nullptr;
  return 0;
}

int UiInterface::SetEventCallback(UiEventCallback callback) {
  m_callback = callback;
  return 0;
}

int UiInterface::SetEventHandler(UiEventHandler* handler) {
  m_handler = handler;
  return 0;
}

int UiInterface::SendEvent(UiEvent* event) {
  // Both receivers get the same struct, so the handler sees what the callback changed in it. Their
  // return values are ignored.
  if (m_callback) m_callback(event);
  if (m_handler) m_handler->HandleEvent(event);
  return 0;
}

// The object queue --------------------------------------------------------------------

UiInterface::HeldObject* UiInterface::FindHeld(const ObBase* object) {
  // The pointer found is good only until the next AddObject or RemoveObject, which may move the
  // array or shift its elements.
  HeldObject* end = m_held + m_heldCount;
  HeldObject* found = std::find_if(m_held, end, [object](const HeldObject& h) { return h.object == object; });
  return found == end ? nullptr : found;
}

bool UiInterface::GrowHeld() {
  // Below this limit the doubled room stays under 0x2000000 elements, at 16 bytes each under
  // 0x20000000 bytes, so the 32-bit size cannot overflow.
  if (m_heldRoom >= 0x1000000) return false;
  int heap = R0MemoryFindHeap(this);
  uint32_t room = m_heldRoom ? m_heldRoom * 2 : 4;
  auto* grown = static_cast<HeldObject*>(
      R0MemoryAllocFromHeap(room * uint32_t(sizeof(HeldObject)), heap < 0 ? R0MemoryGetHeapID() : R0HeapID(heap)));
  // The old array is freed only after the copy, so a failure here leaves everything held as it
  // was.
  if (!grown) return false;
  std::copy(m_held, m_held + m_heldCount, grown);
  R0MemoryFree(m_held);
  m_held = grown, m_heldRoom = room;
  return true;
}

int UiInterface::AddObject(ObBase* object) {
  if (!object) return -3;
  if (FindHeld(object)) return 0;
  // Room is made before the object joins the queue, so -4 leaves it neither queued nor held.
  if (m_heldCount == m_heldRoom && !GrowHeld()) return -4;
  // An object that another queue updates stays there; its update places it.
  bool queued = !(object->flags & UT_QUEUE_LINKED) && m_objects.Add(object) == UT_QUEUE_ADDED;
  m_held[m_heldCount++] = {object, queued};
  return 0;
}

// 1002 when the object was marked for deletion and went as it left the
// queue here.
int UiInterface::RemoveObject(ObBase* object) {
  HeldObject* found = FindHeld(object);
  if (!found) return 0;
  // Read before the copy, which overwrites this slot with the next element. The object leaves
  // m_held before the queue, since leaving the queue may delete it.
  bool queued = found->queued;
  std::copy(found + 1, m_held + m_heldCount, found);
  --m_heldCount;
  return queued ? m_objects.Remove(object) : 0;
}

// The frame ---------------------------------------------------------------------------

static float ratioOf(int32_t low, int32_t high, uint32_t native) {
  // An interface that was never given its native size is shown unscaled.
  return native ? float(high - low + 1) / float(native) : 1.0f;
}

int UiInterface::Update(ObCamera* camera) {
  m_flags |= UI_INTERFACE_PROCESSING;
  m_frameStamp = EvEventManager::GetMilliseconds();
  m_camera = camera;
  // The edges, inclusive (the camera's own query answers with a size).
  if (camera && camera->viewport) R0GrViewportGetRect(camera->viewport, &m_top, &m_bottom, &m_left, &m_right);
  // Must come before the queue runs, since placing objects uses the ratios. Edges 0 and 1279 with
  // a native width of 640 give 1280 / 640 = 2.
  m_ratioX = ratioOf(m_left, m_right, m_nativeWidth);
  m_ratioY = ratioOf(m_top, m_bottom, m_nativeHeight);
  const int result = EvEventManager::UpdateQueue(&m_objects, uint32_t(reinterpret_cast<uintptr_t>(camera)));
  m_flags &= ~UI_INTERFACE_PROCESSING;
  return result;
}

// The offset is in native units and is scaled with the position; the viewport edge is in pixels
// and is added after. With x 100, offset 10, ratio 2 and left edge 40 the result is 2 * 110 + 40 =
// 260. Fractions are cut toward zero.
void UiInterface::GetScreenPosition(const UiItem* item, int32_t* x, int32_t* y) const {
  *x = int32_t(m_ratioX * float(item->m_x + m_offsetX)) + m_left;
  *y = int32_t(m_ratioY * float(item->m_y + m_offsetY)) + m_top;
}

void UiInterface::GetViewportEdges(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right) const {
  *top = m_top, *bottom = m_bottom, *left = m_left, *right = m_right;
}

static R0GrViewport* viewportOf(ObCamera* camera) {
  return camera && camera->viewport ? camera->viewport : R0GrGetViewport();
}

void UiInterface::SendCursorEvent(UiEvent* event, uint16_t code, UiItem* item) {
  if (!item) return;  // removed by an earlier event of this pass
  event->code = code;
  event->item = item;
  SendEvent(event);
}

int UiInterface::ProcessCursorEvent(int eventId, int x, int y, int value) {
  m_flags |= UI_INTERFACE_PROCESSING;
  // One event on the stack serves the whole pass, so a receiver that wants to keep it must copy
  // it.
  UiEvent event{UI_SOURCE_CURSOR, 0, this, nullptr, x, y, value};
  int result = eventId;
  if (!(m_flags & UI_INTERFACE_CURSOR)) {
    m_lastCursorItem = nullptr;
    m_flags &= ~UI_INTERFACE_PROCESSING;
    return result;
  }
  // Taken by an interface in front: nothing here is under the cursor.
  if (eventId != UI_CURSOR_TAKEN && m_list) {
    // Picking may run collision tests, and the part callback set for other tests must not take
    // part in them. The loop leaves by break, not return, so that the callback is always put back.
    const ClPartTestCallback saved = ClCollisionManager::GetPartTestCallback();
    ClCollisionManager::SetPartTestCallback(nullptr);
    MpSegment pickRay{};
    if (R0GrViewport* viewport = viewportOf(m_camera))
      R0GrViewportGetPickRay(viewport, float(x), float(y), reinterpret_cast<R0GrSegment*>(&pickRay));
    // The last entry is drawn on top, so the search runs backwards and stops at the first hit.
    for (int i = m_list->count - 1; i >= 0; --i) {
      UiItemDrawEntry* entry = m_list->entries[i];
      // A hidden item takes no cursor.
      if (!UiDrawEntryIsVisible(entry)) continue;
      if (entry->owner->HitTest(x, y, &pickRay)) {
        m_currentCursorItem = entry->owner;
        break;
      }
    }
    ClCollisionManager::SetPartTestCallback(saved);
  }
  // The members are read again for each event, since a receiver may remove items. Moving from A to
  // B sends leave to A, then enter and cursor to B. If A's leave removes B, Remove clears the
  // pointer and B gets nothing, but the cursor still counts as taken.
  if (m_currentCursorItem) {
    if (m_currentCursorItem != m_lastCursorItem) {
      SendCursorEvent(&event, UI_EVENT_LEAVE, m_lastCursorItem);
      SendCursorEvent(&event, UI_EVENT_ENTER, m_currentCursorItem);
    }
    SendCursorEvent(&event, UI_EVENT_CURSOR, m_currentCursorItem);
    result = UI_CURSOR_TAKEN;
  } else {
    SendCursorEvent(&event, UI_EVENT_LEAVE, m_lastCursorItem);
  }
  m_lastCursorItem = m_currentCursorItem;
  // Reset so that the next pass starts with no hit; otherwise a miss would still count as this
  // item.
  m_currentCursorItem = nullptr;
  m_flags &= ~UI_INTERFACE_PROCESSING;
  return result;
}

int UiInterface::Draw(ObCamera* camera) {
  m_flags |= UI_INTERFACE_PROCESSING;
  if ((m_flags & UI_INTERFACE_VISIBLE) && m_list) {
    R0GrViewport* viewport = camera ? camera->viewport : nullptr;
    for (int i = 0; i < m_list->count; ++i) {
      UiItemDrawEntry* entry = m_list->entries[i];
      UiItem* item = entry->owner;
      // Only items without an object are placed here; the others were placed by PlaceItemObject.
      if (!item->m_object) {
        int32_t x, y;
        GetScreenPosition(item, &x, &y);
        UiDrawEntrySetScreenPos(entry, x, y);
        UiDrawEntryPlace(entry, viewport);
      }
      item->Draw();
      if (item->m_object && item->m_object->childQueue && item->m_object->childQueue->GetCount())
        DrawObjectTree(item->m_object->childQueue);
    }
  }
  m_flags &= ~UI_INTERFACE_PROCESSING;
  return 0;
}

int UiInterface::DrawObjectTree(EvEventQueue* queue) {
  int result = 0;
  // The queue has one cursor of its own. Saving and restoring it keeps a walk already under way on
  // this queue intact.
  EvEventQueue::State state;
  queue->SaveState(&state);
  queue->ResetCursor();
  ObBase* object;
  while (queue->GetNext(&object) == 0) {
    if (ObIsDrawn(object)) {
      ObDraw* drawn = static_cast<ObDraw*>(object);
      if (R0GrObject* drawObject = drawn->GetDrawObject()) {
        MpMatrix43 matrix;
        drawn->GetWorldMatrix(&matrix);
        MpVector3D scale = drawn->GetScaleVector();
        // Sprites are sized in native pixels and must follow the viewport; other kinds keep their
        // own scale.
        if (R0GrObjectGetKind(drawObject) == R0GROBJ_SPRITE) scale.x *= m_ratioX, scale.y *= m_ratioY;
        result = R0GrObjectDraw(drawObject, &matrix, &scale);
      }
    }
    if (object->childQueue && object->childQueue->GetCount()) result = DrawObjectTree(object->childQueue);
  }
  queue->RestoreState(&state);
  return result;
}

int UiInterface::PlaceItemObject(ObPosition* object) {
  if (m_bottom == -1 || m_right == -1 || !object) return 0;
  UiItem* item = object->GetUiItem();
  UiItemDrawEntry* entry = item ? item->m_entry : nullptr;
  if (!entry || item->m_interface != this) return 0;
  if (ObIsDrawn(object)) {
    ObDraw* drawn = static_cast<ObDraw*>(object);
    if (m_camera && m_camera->GetChannel() >= 0) drawn->SetChannelMask(1u << m_camera->GetChannel());
    UiDrawEntrySetFaceCamera(entry, drawn->GetFaceCamera());
    UiDrawEntrySetCameraAligned(entry, drawn->GetFaceCameraUpright());
  }
  if (!UiDrawEntryGetFaceCamera(entry) && !UiDrawEntryGetCameraAligned(entry)) {
    // GetWorldMatrix overwrites the whole matrix. The translation is put back so that the object
    // gives its orientation but not its place.
    const MpVector3D translation = entry->matrix.translation;
    object->GetWorldMatrix(&entry->matrix);
    entry->matrix.translation = translation;
  }
  MpVector3D scale = object->GetScaleVector();
  // The scale is a fresh copy of the object's own, so the ratios do not pile up from frame to
  // frame.
  if (item->IsResolutionScaled()) scale.x *= m_ratioX, scale.y *= m_ratioY;
  UiDrawEntrySetScale(entry, &scale);
  int32_t x, y;
  GetScreenPosition(item, &x, &y);
  UiDrawEntrySetScreenPos(entry, x, y);
  UiDrawEntryPlace(entry, m_camera ? m_camera->viewport : nullptr);
  // Last, once the entry's matrix is complete, so that the object stands where its entry does.
  object->SetWorldMatrix(&entry->matrix);
  return 0;
}

int UiInterface::DrawToTexture(R0TextureHandle texture) {
  int result = 0;
  // Draws only while someone holds the interface as processed, for instance through SetProcessing.
  if (!(m_flags & UI_INTERFACE_PROCESSING) || !(m_flags & UI_INTERFACE_VISIBLE) || !m_list) return result;
  for (int i = 0; i < m_list->count; ++i) {
    UiItemDrawEntry* entry = m_list->entries[i];
    UiItem* item = entry->owner;
    // The ratios are left out here: x 100, offset 10 and left edge 40 give 150. This overwrites
    // the entry's on-screen place, which the next placement sets again.
    UiDrawEntrySetScreenPos(entry, item->m_x + m_offsetX + m_left, item->m_y + m_offsetY + m_top);
    UiDrawEntryPlace(entry, nullptr);
    result = item->DrawToTexture(texture);
  }
  return result;
}
