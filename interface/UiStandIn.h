// The interface items and interfaces that the resource manager builds from
// interface forms. These stand in until the interface subsystem exists.
#pragma once
#include <cstdint>

#include "UtString.h"

class ObBase;
class ObCamera;
struct R0String;

class UiItem {
public:
  // From an item's data (flags, type id, priority, x, y); null without memory.
  static UiItem* UiItemFromRecord(const void* itemData);
  virtual ~UiItem() = default;
  uint32_t GetType() const { return m_type; }
  int      SetObject(ObBase* object);
  ObBase*  GetAttachedObject() const { return m_object; }
  // What the item shows (4 an edit box, 16 a movie window, 32 a Shockwave
  // window; 0 nothing) and its native record.
  virtual uint32_t GetDrawType() { return 0; }
  virtual void*    GetDrawData() { return nullptr; }

protected:
  explicit UiItem(const void* itemData);

private:
  uint32_t m_type;
  ObBase* m_object = nullptr;
};

class UiText : public UiItem {
public:
  static UiText* UiTextFromRecord(const void* itemData, const R0String* text);
  const UtString& GetText() const { return m_text; }

protected:
  UiText(const void* itemData, const R0String* text);

private:
  UtString m_text;
};

class UiEditControl : public UiText {
public:
  static UiEditControl* UiEditControlFromRecord(const void* itemData, const R0String* text);

private:
  using UiText::UiText;
};

class UiInterface {
public:
  // From an interface record, with room for capacity items; null without memory.
  static UiInterface* UiInterfaceFromRecord(const void* record, uint32_t capacity);
  ~UiInterface();
  // Takes the item; -6 when the interface is full.
  int      Add(UiItem* item);
  uint32_t GetItemCount() const { return m_count; }
  UiItem*  GetItem(uint32_t index) const { return index < m_count ? m_items[index] : nullptr; }
  uint32_t GetType() const { return m_type; }
  // A positioned object shown in the interface is updated, placed and
  // drawn by it instead of the level.
  int AddObject(ObBase* object);
  int RemoveObject(ObBase* object);
  int PlaceItemObject(ObBase* object);  // the object's update result

  // What the graphics manager's channel lists and render pass use; these
  // stand in until the interface subsystem exists.
  enum : uint32_t { VISIBLE = 0x1, DELETE_PENDING = 0x40000000, PROCESSING = 0x80000000 };
  UiInterface* Next() { return next; }
  UiInterface* Previous() { return previous; }
  int Update(ObCamera* camera);
  int ProcessCursorEvent(int code, int x, int y, int value);
  int Draw(ObCamera* camera);
  int RemoveAndDelete();
  UiInterface* next = nullptr;  // toward the tail of the channel's list
  UiInterface* previous = nullptr;
  uint32_t flags = 0;
  int32_t channel = -1;  // -1 in no channel's list

  UiInterface(const UiInterface&) = delete;
  UiInterface& operator=(const UiInterface&) = delete;

private:
  UiInterface(uint32_t type, UiItem** items, uint32_t capacity) : m_type(type), m_items(items), m_capacity(capacity) {}
  uint32_t m_type;
  UiItem** m_items;
  uint32_t m_capacity;
  uint32_t m_count = 0;
};

// The native windows of a level's controls, destroyed when the level is
// unloaded.
