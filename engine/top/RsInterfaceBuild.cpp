// Building a screen interface and its items from an "IfFm" resource.
#include "R0Debug.h"
#include "RsLevelLoad.h"
#include "RsInterfaceForms.h"
#include "RsObjectData.h"
#include "ObPosition.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"

// Builds a live interface out of a packed resource. CreateInterface finds the entry and makes the
// empty interface, ProcessUiItemList walks the records stored behind the entry, and CreateUiItem
// turns each record into an item by its kind. They share a cursor that must move by exactly the
// stored size of each record, or the next header is read from the wrong place. A negative result
// ends the walk, and CreateInterface then deletes the partly filled interface and returns null.
int RsResourceManager::CreateUiItem(uint8_t* record, UiItem** item) {
  *item = nullptr;
  const RsUiItemHeader* header = reinterpret_cast<const RsUiItemHeader*>(record);
  const uint8_t* data = record + sizeof(RsUiItemHeader);
  const RsUiItemInt* kind = RsGetUiItemInt(header->kind);
  RsStringRes** slot = kind ? kind->GetTextSlot(record) : nullptr;
  const R0String* text = slot && *slot ? RsStringResRecord(*slot) : nullptr;
  switch (header->kind) {
  case RS_UI_ITEM: *item = UiItem::UiItemFromRecord(reinterpret_cast<const RsUiItemData*>(data)); break;
  case RS_UI_TEXT: *item = UiText::UiTextFromRecord(reinterpret_cast<const RsUiTextData*>(data), text); break;
  case RS_UI_EDIT: *item = UiEditControl::UiEditControlFromRecord(reinterpret_cast<const RsUiEditData*>(data), text); break;
  default: return -3005;
  }
  return *item ? 0 : -4;
}

int RsResourceManager::ProcessUiItemList(uint8_t** cursor, uint32_t count, UiInterface* ui) {
  int result = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* record = *cursor;
    uint16_t kind = reinterpret_cast<const RsUiItemHeader*>(record)->kind;
    const RsUiItemInt* itemInt = RsGetUiItemInt(kind);
    if (!itemInt) return -3005;
    *cursor += itemInt->GetStoredSize(record);
    RsInstanceHeader* object = nullptr;
    if (kind == RS_UI_ITEM) {
      object = reinterpret_cast<RsInstanceHeader*>(*cursor);
      *cursor += sizeof(RsInstanceHeader);
      // The instance header is 28 bytes, so with creation data of 40 bytes the cursor moves 68 in
      // all before the next record.
      if (object->flags & RS_INSTANCE_HAS_DATA) *cursor += RsObjectDataSize(object->dataClass);
    }
    UiItem* item;
    result = CreateUiItem(record, &item);
    if (result < 0) return result;
    if (object) {
      ObBase* made = RsCreateItemObject(object);
      // A null object lands here too. The item is still added, just without an object, and the
      // walk goes on.
      if (!ObIsPositioned(made)) {
        if (made) made->Delete();
        R0DebugPrintf("WARNING: RsResourceManager::ProcessUiItemList --> Unable to create object type %lx for UiItem "
                      "type %lx.\n",
                      (unsigned long)object->resourceId, (unsigned long)item->GetType());
      } else {
        item->SetObject(static_cast<ObPosition*>(made));
      }
    }
    ui->Add(item);
  }
  return result;
}

UiInterface* RsResourceManager::CreateInterface(uint32_t id, uint32_t extraCapacity) {
  RsResourceHandle handle{RsMakeFormType("IfFm"), id, nullptr, 0};
  if (FindResource(&handle) < 0) return nullptr;
  RsIfFmEntry* entry = static_cast<RsIfFmEntry*>(handle.data);
  // Room for the stored items plus the caller's extra: 12 stored and 4 extra make a capacity of
  // 16.
  UiInterface* ui = UiInterface::UiInterfaceFromRecord(&entry->flags, uint16_t(extraCapacity + entry->itemCount));
  uint8_t* cursor = reinterpret_cast<uint8_t*>(entry + 1);
  if (ui && ProcessUiItemList(&cursor, entry->itemCount, ui) < 0) {
    delete ui;
    ui = nullptr;
  }
  // Runs after a failed walk too, and only once the records are no longer read.
  UnlockResource(&handle);
  return ui;
}
