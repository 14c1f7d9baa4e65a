// The interface form's fix-up and the record interfaces of its item kinds.
// An entry is walked twice: first with every number read through the
// converter into a copy, to check that each item, its text and the object
// behind it lie within the entry; only then is it converted in place.
#include "RsInterfaceForms.h"

#include "R0Memory.h"
#include "RsObjectData.h"
#include "UtEndian.h"

#include <cstring>

// Checks and converts screen-interface entries, and sizes and edits their item records. RsIfFmSwap
// first runs itemSpan over all the items without writing, then converts the entry header and each
// item, relying on those checks. Items carry no length of their own, so both walks find the next
// item from the computed size of the current one. An RsUiItemInt holds just a kind; its methods
// work on records the caller passes in.
static uint32_t load32(const uint8_t* at, const UtEndian* converter) {
  uint32_t value;
  memcpy(&value, at, 4);
  if (converter) converter->ConvertUInt32(&value);
  return value;
}

static uint16_t load16(const uint8_t* at, const UtEndian* converter) {
  uint16_t value;
  memcpy(&value, at, 2);
  if (converter) converter->ConvertUInt16(&value);
  return value;
}

static void convertWords(const UtEndian* converter, uint8_t* at, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) converter->ConvertUInt32(reinterpret_cast<uint32_t*>(at + 4 * i));
}

// Indexed by item kind: 20, 88 and 92 bytes of data. Kinds 3 and 4 have none here, and itemSpan
// refuses them.
static const uint32_t kDataSizes[] = {sizeof(RsUiItemData), sizeof(RsUiTextData), sizeof(RsUiEditData), 0, 0};

static bool isTextKind(uint16_t kind) { return kind == RS_UI_TEXT || kind == RS_UI_EDIT; }

void RsUiItemInt::SetDefaults(void* data) const {
  if (m_kind == RS_UI_TEXT || m_kind == RS_UI_EDIT) {
    RsUiTextData* text = static_cast<RsUiTextData*>(data);
    *text = RsUiTextData{};
    text->item.typeId = 0xFFFFFFFF;
    text->fontId = -1;
    if (m_kind == RS_UI_EDIT) static_cast<RsUiEditData*>(data)->edit = 2;
    return;
  }
  *static_cast<RsUiItemData*>(data) = RsUiItemData{0, 0xFFFFFFFF, 0, 0, 0};
}

void RsUiItemInt::SwapBytes(void* data, const UtEndian* converter) const {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  // The offsets follow the layout: five item words at 0, four font words at 20, eight floats at
  // 36, five words of flags and layout at 68, and the edit word at 88.
  convertWords(converter, bytes, 5);
  if (!isTextKind(m_kind)) return;
  convertWords(converter, bytes + offsetof(RsUiTextData, fontId), 4);
  for (uint32_t i = 0; i < 8; ++i)
    converter->ConvertFloat(reinterpret_cast<float*>(bytes + offsetof(RsUiTextData, colours) + 4 * i));
  convertWords(converter, bytes + offsetof(RsUiTextData, textFlags), 5);
  if (m_kind == RS_UI_EDIT) convertWords(converter, bytes + offsetof(RsUiEditData, edit), 1);
}

RsStringRes** RsUiItemInt::GetTextSlot(uint8_t* record) const {
  if (!isTextKind(m_kind)) return nullptr;
  // The slot comes right after the data: at byte 8 + 88 = 96 for a text item, 8 + 92 = 100 for an
  // edit item.
  return reinterpret_cast<RsStringRes**>(record + sizeof(RsUiItemHeader) + kDataSizes[m_kind]);
}

int RsUiItemInt::SetText(uint8_t* record, const void* characters, uint32_t length, uint32_t encoding) const {
  RsStringRes** slot = GetTextSlot(record);
  if (!slot) return 0;
  RsUiItemData* data = reinterpret_cast<RsUiItemData*>(record + sizeof(RsUiItemHeader));
  if (!characters || length == 0) {
    *slot = nullptr;
    data->flags &= ~RS_UI_HAS_TEXT;
    return 0;
  }
  if (length > UINT32_MAX - sizeof(RsStringRes)) return -3;
  // Record and characters share one allocation. The slot is then overwritten without freeing what
  // it pointed to, which after loading is a string record inside the entry.
  RsStringRes* copy = static_cast<RsStringRes*>(R0MemoryAlloc(uint32_t(sizeof(RsStringRes)) + length));
  if (!copy) return -4;
  *copy = RsStringRes{0, encoding, 1, length, length, reinterpret_cast<uint8_t*>(copy + 1)};
  memcpy(copy->text, characters, length);
  *slot = copy;
  data->flags |= RS_UI_HAS_TEXT;
  return 0;
}

int RsUiItemInt::SetText(uint8_t* record, const R0String* text) const {
  return text ? SetText(record, text->data, text->length, text->encoding) : SetText(record, nullptr, 0, 0);
}

uint32_t RsUiItemInt::GetDataSize() const { return kDataSizes[m_kind]; }

uint32_t RsUiItemInt::GetStoredSize(const uint8_t* record) const {
  uint32_t size = uint32_t(sizeof(RsUiItemHeader)) + kDataSizes[m_kind];
  if (!isTextKind(m_kind)) return size;
  size += 4;
  const RsUiItemData* data = reinterpret_cast<const RsUiItemData*>(record + sizeof(RsUiItemHeader));
  // Counts the string record lying behind the slot, not the one the slot points to, and by its
  // capacity rather than its length, as itemSpan does.
  if (data->flags & RS_UI_HAS_TEXT) size += uint32_t(sizeof(RsStringRes)) + load32(record + size + 16, nullptr);
  return size;
}

static constexpr RsUiItemInt kItemInts[] = {RsUiItemInt(0), RsUiItemInt(1), RsUiItemInt(2), RsUiItemInt(3),
                                            RsUiItemInt(4)};

const RsUiItemInt* RsGetUiItemInt(uint32_t kind) { return kind < 5 ? &kItemInts[kind] : nullptr; }

// The bytes of the item at 'at', the object behind a plain item included,
// reading its numbers through the converter (null once converted); a
// negative code when it does not fit within room bytes.
static int64_t itemSpan(const uint8_t* at, uint32_t room, const UtEndian* converter) {
  if (room < sizeof(RsUiItemHeader)) return -3;
  uint16_t kind = load16(at, converter);
  if (kind > RS_UI_EDIT) return -3005;
  // Kept in 64 bits, so that adding a large stored size cannot wrap past the room checks.
  uint64_t need = sizeof(RsUiItemHeader) + kDataSizes[kind];
  if (kind == RS_UI_ITEM) {
    const uint8_t* header = at + need;
    need += sizeof(RsInstanceHeader);
    if (room < need) return -3;
    if (load16(header + offsetof(RsInstanceHeader, flags), converter) & RS_INSTANCE_HAS_DATA) {
      uint32_t size = RsObjectDataSize(load16(header + offsetof(RsInstanceHeader, dataClass), converter));
      // A size of 0 leaves no way to place the next item, so the entry is refused.
      if (size == 0) return -3010;
      need += size;
    }
    return room < need ? -3 : int64_t(need);
  }
  need += 4;
  if (room < need) return -3;
  if (!(load32(at + sizeof(RsUiItemHeader), converter) & RS_UI_HAS_TEXT)) return int64_t(need);
  const uint8_t* text = at + need;
  need += sizeof(RsStringRes);
  if (room < need) return -3;
  uint32_t length = load32(text + offsetof(RsStringRes, length), converter);
  uint32_t capacity = load32(text + offsetof(RsStringRes, capacity), converter);
  if (length > capacity || capacity > room - need) return -3;
  return int64_t(need + capacity);
}

static void convertItem(uint8_t* at, uint32_t room, const UtEndian* converter) {
  // The kind is read before the header is converted in place; itemSpan has already limited it to
  // 0-2, so the interface is not null.
  uint16_t kind = load16(at, converter);
  const RsUiItemInt* item = RsGetUiItemInt(kind);
  converter->ConvertUInt16(reinterpret_cast<uint16_t*>(at));
  converter->ConvertUInt16(reinterpret_cast<uint16_t*>(at + 2));
  item->SwapBytes(at + sizeof(RsUiItemHeader), converter);
  uint32_t size = uint32_t(sizeof(RsUiItemHeader)) + item->GetDataSize();
  if (kind == RS_UI_ITEM) {
    RsInstanceHeader* header = reinterpret_cast<RsInstanceHeader*>(at + size);
    // Converted first, because the flags and data class are read in native order on the next line.
    RsInstanceHeaderSwap(header, converter);
    if (header->flags & RS_INSTANCE_HAS_DATA) RsObjectDataSwap(header->dataClass, header + 1, converter);
    return;
  }
  // What the archive stored in the slot is no usable address. It is cleared even for an item
  // without text, and set to the record inside the entry when the text flag is there.
  RsStringRes** slot = item->GetTextSlot(at);
  *slot = nullptr;
  if (!(reinterpret_cast<RsUiItemData*>(at + sizeof(RsUiItemHeader))->flags & RS_UI_HAS_TEXT)) return;
  RsStringRes* text = reinterpret_cast<RsStringRes*>(at + size + 4);
  RsStringResSwap(text, converter, false, room - (size + 4 + uint32_t(sizeof(RsStringRes))));
  *slot = text;
}

int RsIfFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsIfFmEntry)) return -3;
  RsIfFmEntry* ui = static_cast<RsIfFmEntry*>(entry);
  if (ui->conversion & 1) return 0;
  uint8_t* items = reinterpret_cast<uint8_t*>(ui + 1);
  uint32_t room = length - uint32_t(sizeof(RsIfFmEntry));
  uint32_t count = load32(items - sizeof(RsIfFmEntry), converter);
  // A huge count cannot run on: each accepted item takes more than 28 bytes, so the room runs out
  // and the entry is refused.
  for (uint32_t i = 0, at = 0; i < count; ++i) {
    int64_t span = itemSpan(items + at, room - at, converter);
    if (span < 0) return int(span);
    at += uint32_t(span);
  }

  converter->ConvertUInt32(&ui->itemCount);
  uint32_t* fields[] = {&ui->flags, &ui->typeId, &ui->width, &ui->height};
  for (uint32_t* field : fields) converter->ConvertUInt32(field);
  converter->ConvertInt32(&ui->x);
  converter->ConvertInt32(&ui->y);
  ui->conversion |= 1;
  for (uint32_t i = 0, at = 0; i < count; ++i) {
    convertItem(items + at, room - at, converter);
    // The item is native by now, so its size is read without the converter, which would turn the
    // numbers back.
    at += uint32_t(itemSpan(items + at, room - at, nullptr));
  }
  return 0;
}
