// Interface items that keep their type id, text and object, and interfaces
// that own a fixed list of them. Nothing is drawn.
#include "UiStandIn.h"

#include "GrGraphicsManager.h"

#include <cstring>
#include <new>

static uint32_t wordAt(const void* data, uint32_t offset) {
  uint32_t value;
  memcpy(&value, static_cast<const uint8_t*>(data) + offset, 4);
  return value;
}

// Stands in until the interface subsystem exists.
UiItem::UiItem(const void* itemData) : m_type(wordAt(itemData, 4)) {}

// Stands in until the interface subsystem exists.
UiItem* UiItem::UiItemFromRecord(const void* itemData) { return new (std::nothrow) UiItem(itemData); }

// Stands in until the interface subsystem exists.
int UiItem::SetObject(ObBase* object) {
  m_object = object;
  return 0;
}

// Stands in until the interface subsystem exists.
UiText::UiText(const void* itemData, const R0String* text) : UiItem(itemData) {
  if (text) m_text = UtString(text);
}

// Stands in until the interface subsystem exists.
UiText* UiText::UiTextFromRecord(const void* itemData, const R0String* text) {
  return new (std::nothrow) UiText(itemData, text);
}

// Stands in until the interface subsystem exists.
UiEditControl* UiEditControl::UiEditControlFromRecord(const void* itemData, const R0String* text) {
  return new (std::nothrow) UiEditControl(itemData, text);
}

// Stands in until the interface subsystem exists: type id at offset 16 of the record.
UiInterface* UiInterface::UiInterfaceFromRecord(const void* record, uint32_t capacity) {
  UiItem** items = capacity ? new (std::nothrow) UiItem*[capacity] : nullptr;
  if (capacity && !items) return nullptr;
  UiInterface* ui = new (std::nothrow) UiInterface(wordAt(record, 16), items, capacity);
  if (!ui) delete[] items;
  return ui;
}

// Stands in until the interface subsystem exists.
UiInterface::~UiInterface() {
  for (uint32_t i = 0; i < m_count; ++i) delete m_items[i];
  delete[] m_items;
}

// Stands in until the interface subsystem exists.
int UiInterface::Add(UiItem* item) {
  if (!item || m_count == m_capacity) return -6;
  m_items[m_count++] = item;
  return 0;
}

// Stands in until the interface subsystem exists: nothing draws the object.
int UiInterface::AddObject(ObBase*) { return 0; }

// Stands in until the interface subsystem exists.
int UiInterface::RemoveObject(ObBase*) { return 0; }

// Stands in until the interface subsystem exists: the object keeps its placement.
int UiInterface::PlaceItemObject(ObBase*) { return 0; }


// Stands in until the interface subsystem exists: nothing to update.
int UiInterface::Update(ObCamera*) { return 0; }

// Stands in until the interface subsystem exists: no item takes the cursor.
int UiInterface::ProcessCursorEvent(int code, int, int, int) {
  flags |= PROCESSING;
  flags &= ~PROCESSING;
  return code;
}

// Stands in until the interface subsystem exists: nothing is drawn.
int UiInterface::Draw(ObCamera*) { return 0; }

// Stands in until the interface subsystem exists: deferred while the
// interface is being processed, else taken off its channel and freed.
int UiInterface::RemoveAndDelete() {
  if (flags & PROCESSING) {
    flags |= DELETE_PENDING;
    return 0;
  }
  if (channel != -1) GrGraphicsManagerRemoveInterface(this);
  delete this;
  return 0;
}
