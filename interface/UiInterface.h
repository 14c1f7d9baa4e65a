// Interfaces: one screen layer of items over a camera's view (a menu, a
// dialog, the HUD). It owns its items and their draw list, keeps the world
// objects its items show in a queue of its own, and scales positions given
// at its native resolution onto the camera's viewport. The graphics manager
// keeps one list of interfaces per render channel and updates, feeds the
// cursor to and draws each of them every frame.
#pragma once
#include <cstdint>

#include "EvEventQueue.h"
#include "R0List.h"
#include "R0Texture.h"
#include "UiDrawList.h"

class ObCamera;
class ObPosition;
class UiInterface;
class UiItem;

enum : uint16_t { UI_SOURCE_CURSOR = 1, UI_SOURCE_EDIT = 2 };
enum : uint16_t {
  UI_EVENT_ENTER = 1,
  UI_EVENT_CURSOR = 2,
  UI_EVENT_LEAVE = 3,
  UI_EVENT_EDIT_ENTER = 4,
  UI_EVENT_EDIT_ESCAPE = 5,
  UI_EVENT_EDIT_CHANGED = 6,
  UI_EVENT_EDIT_FOCUS_LOST = 7,
  UI_EVENT_EDIT_FOCUS = 8,
};
// Cursor event ids handed from interface to interface down a channel's list.
enum : int { UI_CURSOR_TAKEN = 11001, UI_CURSOR_FREE = 11002 };

struct UiEvent {
  uint16_t source;
  uint16_t code;
  UiInterface* ui;
  UiItem* item;
  int32_t x, y;
  int32_t value;
};

typedef int (*UiEventCallback)(UiEvent* event);

// An object that takes an interface's events through its first virtual operation.
class UiEventHandler {
public:
  virtual int HandleEvent(UiEvent* event) = 0;
  virtual ~UiEventHandler() = default;
};

enum : uint32_t {
  UI_INTERFACE_CURSOR = 0x1,
  UI_INTERFACE_VISIBLE = 0x2,
  UI_INTERFACE_DELETE_PENDING = 0x40000000,
  UI_INTERFACE_PROCESSING = 0x80000000,
};

class UiInterface : public r0listnode {
public:
  explicit UiInterface(uint16_t capacity);
  // From the 24-byte interface record (flags, type id, native width and
  // height, offset); null without memory.
  static UiInterface* UiInterfaceFromRecord(const void* record, uint16_t capacity);
  virtual ~UiInterface();

  int32_t GetType() const { return m_type; }
  int32_t GetChannelID() const { return m_channel; }
  void SetChannelID(int32_t channel) { m_channel = channel; }  // the graphics manager's
  int GetNativeResolution(uint32_t* width, uint32_t* height) const;
  int SetNativeResolution(uint32_t width, uint32_t height);
  int GetOffset(int32_t* x, int32_t* y) const;
  int SetOffset(int32_t x, int32_t y);
  int MoveOffset(int32_t dx, int32_t dy);

  bool Add(UiItem* item);
  int Remove(UiItem* item);
  uint16_t SizeOf() const;
  UiItem* GetItemAt(int index) const;
  UiItem* GetItem(int32_t type) const;

  UiInterface* Next() const;
  UiInterface* Previous() const;
  int SetFront();
  int SetBack();
  int Forward();
  int Backward();
  int RemoveAndDelete();
  bool IsDeletePending() const { return m_flags & UI_INTERFACE_DELETE_PENDING; }
  bool IsProcessing() const { return m_flags & UI_INTERFACE_PROCESSING; }
  // The render pass holds an interface as processed while its camera module
  // sees it, so that a removal then is deferred.
  void SetProcessing(bool on) {
    m_flags = on ? m_flags | UI_INTERFACE_PROCESSING : m_flags & ~UI_INTERFACE_PROCESSING;
  }

  bool GetVisibility() const { return m_flags & UI_INTERFACE_VISIBLE; }
  int SetVisibility(bool on);
  bool GetCursorInteractive() const { return m_flags & UI_INTERFACE_CURSOR; }
  int SetCursorInteractive(bool on);
  UiEventCallback GetEventCallback() const { return m_callback; }
  int SetEventCallback(UiEventCallback callback);
  UiEventHandler* GetEventHandler() const { return m_handler; }
  int SetEventHandler(UiEventHandler* handler);

  int AddObject(ObBase* object);
  int RemoveObject(ObBase* object);
  int Update(ObCamera* camera);
  int ProcessCursorEvent(int eventId, int x, int y, int value);
  int Draw(ObCamera* camera);
  int DrawObjectTree(EvEventQueue* queue);
  int PlaceItemObject(ObPosition* object);
  int DrawToTexture(R0TextureHandle texture);

  // Where an item stands on screen at the last update's scale.
  void GetScreenPosition(const UiItem* item, int32_t* x, int32_t* y) const;
  void GetRatios(float* x, float* y) const { *x = m_ratioX, *y = m_ratioY; }
  // Viewport edges of the last update, inclusive.
  void GetViewportEdges(int32_t* top, int32_t* bottom, int32_t* left, int32_t* right) const;
  // True when the interface was updated in this engine millisecond.
  bool UpdatedThisFrame() const;
  void SortDrawList() { UiDrawListSort(m_list); }
  // Sends an event to the callback, then to the handler.
  int SendEvent(UiEvent* event);

  UiInterface(const UiInterface&) = delete;
  UiInterface& operator=(const UiInterface&) = delete;

private:
  void SendCursorEvent(UiEvent* event, uint16_t code, UiItem* item);

  int32_t m_type = -1;
  uint32_t m_flags = UI_INTERFACE_VISIBLE;
  int32_t m_channel = -1;
  uint32_t m_nativeWidth = 0, m_nativeHeight = 0;
  int32_t m_offsetX = 0, m_offsetY = 0;
  EvEventQueue m_objects;
  UiEventCallback m_callback = nullptr;
  UiEventHandler* m_handler = nullptr;
  UiItem* m_currentCursorItem = nullptr;
  UiItem* m_lastCursorItem = nullptr;
  UiDrawList* m_list;
  uint32_t m_frameStamp = 0;
  ObCamera* m_camera = nullptr;
  int32_t m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
  float m_ratioX = 1.0f, m_ratioY = 1.0f;
  // Every object that joined the interface, and whether the object queue
  // here updates it (the others stay in the queue they were in and are
  // placed from there). Kept in the interface's own heap, grown as needed.
  struct HeldObject {
    ObBase* object;
    bool queued;
  };
  HeldObject* FindHeld(const ObBase* object);
  bool GrowHeld();
  HeldObject* m_held;
  uint32_t m_heldCount = 0, m_heldRoom;
};
