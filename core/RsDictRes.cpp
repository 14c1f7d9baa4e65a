// Dictionary blocks: sizing and filling entries in either byte order, the
// block creator, the fix-up and the reader, and the entries reader that
// every nested dictionary and store value goes through.
#include "RsDictRes.h"

#include "UtVector3D.h"
#include "R0Debug.h"
#include "RsResInternal.h"
#include "RsTableRes.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtString.h"
#include "UtTable.h"

#include <cstring>

// A store's root record is written like any dictionary. The writers only
// read it; the store hands it out writable only.
static const UtDict* RootOf(const UtData& data) { return const_cast<UtData&>(data).GetRecord(); }

// Bytes of an entry's value (behind its 16-byte head); 0 for a type a
// block cannot hold.
static uint32_t ValueSize(const UtVariant& value) {
  switch (value.GetType()) {
    case UT_TYPE_ULONG:
    case UT_TYPE_SLONG:
    case UT_TYPE_FLOAT:
    case UT_TYPE_VOIDPTR: return 4;
    case UT_TYPE_STRING: return 4 + RsResPadTo4(value.GetUtString().GetRecord()->length);
    case UT_TYPE_VECTOR3D: return 16;
    case UT_TYPE_UTDICT: return 4 + RsDictResSize(&value.GetUtDict());
    case UT_TYPE_UTTABLE: return 4 + RsTableResSize(&value.GetUtTable());
    case UT_TYPE_UTDATA: return 4 + RsDictResSize(RootOf(value.GetUtData()));
    default: return 0;
  }
}

uint32_t RsDictResSize(const UtDict* dict) {
  uint32_t size = 0;
  for (const auto& [key, value] : *dict) {
    uint32_t valueSize = ValueSize(value);
    if (valueSize) size += sizeof(RsDictResEntry) + valueSize;
  }
  return size;
}

// Writes one entry at `at` and converts it; the bytes written, 0 for a value
// that cannot be written.
static uint32_t FillEntry(uint32_t key, const UtVariant& value, const UtEndian* converter, uint8_t* at) {
  uint8_t* v = at + sizeof(RsDictResEntry);
  uint32_t type = value.GetType(), encoding = 0, valueSize, count;
  switch (type) {
    case UT_TYPE_ULONG: RsResPutWord(v, value.GetU32()); valueSize = 4; break;
    case UT_TYPE_SLONG: RsResPutWord(v, uint32_t(value.GetS32())); valueSize = 4; break;
    // Through the float's own storage, so its bits are copied, not loaded.
    case UT_TYPE_FLOAT: memcpy(v, &const_cast<UtVariant&>(value).GetF32(), 4); valueSize = 4; break;
    case UT_TYPE_VOIDPTR: RsResPutWord(v, uint32_t(uintptr_t(value.GetVoidPtr()))); valueSize = 4; break;
    case UT_TYPE_STRING: {
      const R0String* text = value.GetUtString().GetRecord();
      encoding = text->encoding;
      RsResPutWord(v, text->length);
      if (text->length) memcpy(v + 4, text->data, text->length);
      memset(v + 4 + text->length, 0, RsResPadTo4(text->length) - text->length);
      valueSize = 4 + RsResPadTo4(text->length);
      break;
    }
    case UT_TYPE_VECTOR3D:
      RsResPutWord(v, 3);
      memcpy(v + 4, &value.GetMpVector3D(), 12);
      valueSize = 16;
      break;
    case UT_TYPE_UTDICT:
      valueSize = 4 + RsDictResFill(&value.GetUtDict(), converter, v + 4, &count);
      RsResPutWord(v, count);
      break;
    case UT_TYPE_UTTABLE:
      valueSize = 4 + RsTableResFill(&value.GetUtTable(), converter, v + 4, &count);
      RsResPutWord(v, count);
      break;
    case UT_TYPE_UTDATA:
      valueSize = 4 + RsDictResFill(RootOf(value.GetUtData()), converter, v + 4, &count);
      RsResPutWord(v, count);
      break;
    default:
      R0DebugPrintf("ERROR: RsDictResFill, skipping unsupported type %X\n", unsigned(type));
      return 0;
  }
  RsResPutWord(at, key);
  RsResPutWord(at + 4, type);
  RsResPutWord(at + 8, encoding);
  RsResPutWord(at + 12, valueSize);
  for (int i = 0; i < 5; ++i) RsResConvertWord(converter, at + 4 * i);
  if (type == UT_TYPE_STRING && encoding == R0_STRING_UTF16) {
    uint32_t length = value.GetUtString().GetRecord()->length;
    RsResConvertUnits(converter, v + 4, length / 2);
  }
  if (type == UT_TYPE_VECTOR3D) RsResConvertFloats(converter, v + 4, 3);
  return sizeof(RsDictResEntry) + valueSize;
}

uint32_t RsDictResFill(const UtDict* dict, const UtEndian* converter, void* destination, uint32_t* outCount) {
  uint8_t* start = static_cast<uint8_t*>(destination);
  uint8_t* at = start;
  uint32_t count = 0;
  for (const auto& [key, value] : *dict) {
    uint32_t written = FillEntry(key, value, converter, at);
    if (!written) continue;
    at += written;
    ++count;
  }
  if (outCount) *outCount = count;
  return uint32_t(at - start);
}

void* RsDictResCreate(const UtDict* dict, const UtEndian* converter, uint32_t* outSize) {
  if (!dict) return nullptr;
  uint8_t* block = RsResBeginBlock(converter, RsDictResSize(dict), outSize);
  if (!block) return nullptr;
  uint32_t count;
  RsDictResFill(dict, converter, block + sizeof(RsResHeader), &count);
  RsResEndBlock(block, converter, count);
  return block;
}

int RsDictResSwap(void* block, const UtEndian* converter, uint32_t length) {
  return RsResSwapBlock(block, converter, length, false);
}

int RsDictResRead(const void* block, UtDict* dict, uint32_t length) {
  if (!block || !dict || length < sizeof(RsResHeader)) return RS_RES_NOT_PREPARED;
  RsResHeader header;
  memcpy(&header, block, sizeof header);
  const uint32_t native = RS_RES_HEADER_NATIVE | RS_RES_BODY_NATIVE;
  if ((header.flags & native) != native) return RS_RES_NOT_PREPARED;
  if (!RsResCheckNative(block, length, false)) return RS_RES_NOT_PREPARED;
  RsDictResReadEntries(static_cast<const uint8_t*>(block) + sizeof(RsResHeader), header.count, dict);
  return 0;
}

static uint32_t Word(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  return value;
}

// One value, into a variant that is empty or already of the entry's type:
// the typed access then always reaches the variant's own value, never the
// scratch copy it hands out on a mismatch.
static void ReadEntryValue(UtVariant& value, const RsDictResEntry& entry, const uint8_t* v) {
  switch (entry.type) {
    case UT_TYPE_ULONG: memcpy(&value.GetU32(), v, 4); break;
    case UT_TYPE_SLONG: memcpy(&value.GetS32(), v, 4); break;
    case UT_TYPE_FLOAT: memcpy(&value.GetF32(), v, 4); break;
    // A number only: the store rebuilds its "__parent" links after a read
    // and nothing here follows one.
    case UT_TYPE_VOIDPTR: value.GetVoidPtr() = reinterpret_cast<void*>(uintptr_t(Word(v))); break;
    case UT_TYPE_STRING: {
      R0String* text = value.GetUtString().GetRecord();
      R0StringClear(text);
      if (Word(v)) R0StringAssign(text, v + 4, Word(v), entry.encoding);
      break;
    }
    case UT_TYPE_VECTOR3D: {
      UtVector3D vector;
      memcpy(&vector, v + 4, 12);
      value.SetMpVector3D(vector);
      break;
    }
    case UT_TYPE_UTDICT: {
      UtDict& dict = value.GetUtDict();
      dict.clear();
      RsDictResReadEntries(v + 4, Word(v), &dict);
      break;
    }
    case UT_TYPE_UTTABLE: RsTableResReadColumns(v + 4, Word(v), &value.GetUtTable()); break;
    case UT_TYPE_UTDATA: {
      // The stored root's own "__table", "__schema", "__name" and "__parent"
      // replace those of the new store.
      UtData& data = value.GetUtData();
      data = UtData();
      RsDictResReadEntries(v + 4, Word(v), data.GetRecord());
      UtDataRelinkAfterRead(&data);
      break;
    }
  }
}

static bool IsEntryType(uint32_t type) { return type >= UT_TYPE_ULONG && type <= UT_TYPE_VOIDPTR && type % 2 == 0; }

// The block has been checked, so every value size is what its value holds.
// A key that already holds another type keeps its value, and the entry is
// stepped over whole, nested values included: reading it through the
// variant would fill the shared scratch copy of a mismatch, which a nested
// mismatch rebuilds while an outer reader is still filling it.
uint32_t RsDictResReadEntries(const uint8_t* entries, uint32_t count, UtDict* dict) {
  const uint8_t* at = entries;
  for (uint32_t i = 0; i < count; ++i) {
    RsDictResEntry entry;
    memcpy(&entry, at, sizeof entry);
    const uint8_t* value = at + sizeof entry;
    at = value + entry.valueSize;
    if (!IsEntryType(entry.type)) continue;
    UtVariant& held = (*dict)[entry.key];
    if (held.GetType() != UT_TYPE_NONE && held.GetType() != entry.type) {
      R0DebugPrintf("WARNING - RsDictResReadEntries --> key %08X holds type %u, skipping a stored value of type %u\n",
                    unsigned(entry.key), unsigned(held.GetType()), unsigned(entry.type));
      continue;
    }
    ReadEntryValue(held, entry, value);
  }
  return uint32_t(at - entries);
}
