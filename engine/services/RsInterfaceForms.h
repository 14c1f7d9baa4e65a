// The interface form ("IfFm"): one entry per screen interface, a header
// and a run of item records, each an item header, the item data of its
// kind, and for text kinds a text slot with an optional string record;
// a plain item is followed by the world object it shows. RsUiItemInt is
// the record interface of one item kind.
#pragma once
#include "RsLevelForms.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

struct RsIfFmEntry {
  uint32_t itemCount;
  uint32_t conversion;  // bit 0 set once converted; 0 in archives
  uint32_t unread;
  uint32_t flags;
  uint32_t typeId;
  uint32_t width, height;
  int32_t x, y;
};
static_assert(sizeof(RsIfFmEntry) == 36);

struct RsUiItemHeader {
  uint16_t kind;  // RS_UI_*
  uint16_t unread;
  uint32_t unread2;  // not converted
};
static_assert(sizeof(RsUiItemHeader) == 8);

enum : uint16_t { RS_UI_ITEM = 0, RS_UI_TEXT = 1, RS_UI_EDIT = 2, RS_UI_MEDIA = 3, RS_UI_SHOCKWAVE = 4 };
enum : uint32_t { RS_UI_HAS_TEXT = 0x10 };  // item flags: the record carries a text

struct RsUiItemData {
  uint32_t flags;
  uint32_t typeId;
  uint32_t priority;
  int32_t x, y;
};
static_assert(sizeof(RsUiItemData) == 20);

struct RsUiTextData {
  RsUiItemData item;
  int32_t fontId;  // "FtFm" id, -1 none
  uint32_t fontWidth, fontHeight, fontStyle;
  float colours[2][4];
  uint32_t textFlags;
  int32_t layout[4];
};
static_assert(sizeof(RsUiTextData) == 88);

struct RsUiEditData {
  RsUiTextData text;
  uint32_t edit;
};
static_assert(sizeof(RsUiEditData) == 92);

class RsUiItemInt {
public:
  virtual void SetDefaults(void* data) const;
  virtual void SwapBytes(void* data, const UtEndian* converter) const;
  virtual RsStringRes** GetTextSlot(uint8_t* record) const;
  // A new copy of the text in the calling thread's heap; no text or length
  // 0 removes it. -4 without memory.
  virtual int SetText(uint8_t* record, const void* characters, uint32_t length, uint32_t encoding) const;
  virtual int SetText(uint8_t* record, const R0String* text) const;
  virtual uint32_t GetDataSize() const;
  virtual uint32_t GetStoredSize(const uint8_t* record) const;

  explicit constexpr RsUiItemInt(uint16_t kind) : m_kind(kind) {}

private:
  uint16_t m_kind;
};

// The record interface of an item kind 0-4, null above.
const RsUiItemInt* RsGetUiItemInt(uint32_t kind);

// The "IfFm" fix-up: nothing for an entry already converted; -3 for one
// that does not fit its length bytes, -3005 for an item kind other than 0-2
// (nothing converted then).
int RsIfFmSwap(void* entry, const UtEndian* converter, uint32_t length);
