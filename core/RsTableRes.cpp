// Table blocks: sizing and filling column blocks in either byte order for
// all sixteen column classes, the block creator, the fix-up and the reader's
// entry point. The column readers are in RsTableResRead.cpp.
#include "RsTableRes.h"

#include "R0Debug.h"
#include "RsDictRes.h"
#include "RsResInternal.h"
#include "UtTableArray.h"

#include <cstring>
#include <type_traits>

using UtTableColumn = UtTable::Array;
template <typename T> using UtTableTyped = UtTable::TypedArray<T>;

// Calls visit with a std::type_identity of the element type of a column of
// this tag; false for a tag no column class has.
template <typename Visit> static bool VisitColumnType(uint32_t tag, Visit visit) {
  switch (tag) {
    case UT_TYPE_ULONG: visit(std::type_identity<unsigned long>{}); return true;
    case UT_TYPE_SLONG: visit(std::type_identity<long>{}); return true;
    case UT_TYPE_FLOAT: visit(std::type_identity<float>{}); return true;
    case UT_TYPE_STRING: visit(std::type_identity<UtString>{}); return true;
    case UT_TYPE_VECTOR3D: visit(std::type_identity<UtVector3D>{}); return true;
    case UT_TYPE_UTDICT: visit(std::type_identity<UtDict>{}); return true;
    case UT_TYPE_UTTABLE: visit(std::type_identity<UtTable>{}); return true;
    case UT_TYPE_UTDATA: visit(std::type_identity<UtData>{}); return true;
    // An array column's tag is its element's tag plus one, the rule by which the walk finds the
    // element type as tag - 1.
    case UT_TYPE_ULONG + 1: visit(std::type_identity<UtTableTyped<unsigned long>>{}); return true;
    case UT_TYPE_SLONG + 1: visit(std::type_identity<UtTableTyped<long>>{}); return true;
    case UT_TYPE_FLOAT + 1: visit(std::type_identity<UtTableTyped<float>>{}); return true;
    case UT_TYPE_STRING + 1: visit(std::type_identity<UtTableTyped<UtString>>{}); return true;
    case UT_TYPE_VECTOR3D + 1: visit(std::type_identity<UtTableTyped<UtVector3D>>{}); return true;
    case UT_TYPE_UTDICT + 1: visit(std::type_identity<UtTableTyped<UtDict>>{}); return true;
    case UT_TYPE_UTTABLE + 1: visit(std::type_identity<UtTableTyped<UtTable>>{}); return true;
    case UT_TYPE_UTDATA + 1: visit(std::type_identity<UtTableTyped<UtData>>{}); return true;
    default: return false;
  }
}

// The writers only read a store's root; the store hands it out writable only.
static const UtDict* RootOf(const UtData& data) { return const_cast<UtData&>(data).GetRecord(); }

template <typename T> static uint32_t ColumnSize(const UtTableTyped<T>& column);

// Must agree with FillValue byte for byte, since the block is allocated from these sizes and the
// fill checks no bounds.
template <typename T> static uint32_t ValueSize(const T& value) {
  // The 12 bytes are the size, length and encoding words before the text. A text of 5 bytes pads
  // to 8 and takes 20.
  if constexpr (std::is_same_v<T, UtString>) return 12 + RsResPadTo4(value.GetRecord()->length);
  else if constexpr (std::is_same_v<T, UtVector3D>) return 12;
  else if constexpr (std::is_same_v<T, UtDict>) return 4 + RsDictResSize(&value);
  else if constexpr (std::is_same_v<T, UtTable>) return 4 + RsTableResSize(&value);
  else if constexpr (std::is_same_v<T, UtData>) return 4 + RsDictResSize(RootOf(value));
  else if constexpr (std::is_base_of_v<UtTableColumn, T>) return ColumnSize(value);
  else return 4;
}

// A default value takes room ahead of the elements. An unsigned long column with a default and
// three elements needs 16 + 4 + 12 = 32 bytes.
template <typename T> static uint32_t ColumnSize(const UtTableTyped<T>& column) {
  uint32_t size = sizeof(RsTableArrayResHeader);
  if (column.GetDefault()) size += ValueSize(*column.GetDefault());
  for (uint32_t i = 0; i < column.GetSize(); ++i) size += ValueSize(column[i]);
  return size;
}

uint32_t RsTableArrayResSize(const UtTable::Array* column) {
  uint32_t size = 0;
  uint32_t tag = column->GetType();
  // The object passed in is empty and serves for its type alone; the tag must match the column's
  // real class, as the downcast rests on it.
  bool known = VisitColumnType(tag, [&](auto type) {
    size = ColumnSize(*static_cast<const UtTableTyped<typename decltype(type)::type>*>(column));
  });
  if (!known) R0DebugPrintf("WARNING:  RsTableArrayResSize -- unknown data type %X\n", unsigned(tag));
  return size;
}

uint32_t RsTableResSize(const UtTable* table) {
  uint32_t size = 0;
  for (uint32_t i = 0; i < table->GetColumnCount(); ++i) {
    uint32_t columnSize = RsTableArrayResSize(table->GetColumn(i));
    // Zero can only mean an unknown tag, since a known column has at least its 16-byte head.
    // Columns behind it are left out too, to match where RsTableResFill stops.
    if (!columnSize) break;
    size += columnSize + 4;
  }
  return size;
}

template <typename T> static uint32_t FillColumn(const UtTableTyped<T>& column, const UtEndian* converter, uint8_t* at);

// Writes one value at `at`, converted; the bytes written.
template <typename T> static uint32_t FillValue(const T& value, const UtEndian* converter, uint8_t* at) {
  uint32_t count;
  if constexpr (std::is_same_v<T, unsigned long> || std::is_same_v<T, long> || std::is_same_v<T, float>) {
    memcpy(at, &value, 4);  // a float's bits are copied, not loaded
    if constexpr (std::is_same_v<T, float>) RsResConvertFloats(converter, at, 1);
    else RsResConvertWord(converter, at);
    return 4;
  } else if constexpr (std::is_same_v<T, UtString>) {
    const R0String* text = value.GetRecord();
    uint32_t padded = RsResPadTo4(text->length);
    // This first word counts itself and the two words after it: 5 bytes of text give 20 here and 5
    // in the length word. The walk refuses a string where the two disagree.
    RsResPutWord(at, 12 + padded);
    RsResPutWord(at + 4, text->length);
    RsResPutWord(at + 8, text->encoding);
    if (text->length) memcpy(at + 12, text->data, text->length);
    // Up to three pad bytes are zeroed so that no stale heap contents end up in the block.
    memset(at + 12 + text->length, 0, padded - text->length);
    for (int i = 0; i < 3; ++i) RsResConvertWord(converter, at + 4 * i);
    // The length is in bytes, so 10 bytes are 5 units. Text in other encodings stays as it was
    // copied.
    if (text->encoding == R0_STRING_UTF16) RsResConvertUnits(converter, at + 12, text->length / 2);
    return 12 + padded;
  } else if constexpr (std::is_same_v<T, UtVector3D>) {
    memcpy(at, &value, 12);
    RsResConvertFloats(converter, at, 3);
    return 12;
  } else if constexpr (std::is_base_of_v<UtTableColumn, T>) {
    return FillColumn(value, converter, at);
  } else {
    uint32_t bytes;
    // The nested body goes in first, 4 bytes on, because its count is known only once it is
    // written. It has no header of its own: order and flags come from the outermost block.
    if constexpr (std::is_same_v<T, UtDict>) bytes = RsDictResFill(&value, converter, at + 4, &count);
    else if constexpr (std::is_same_v<T, UtTable>) bytes = RsTableResFill(&value, converter, at + 4, &count);
    else bytes = RsDictResFill(RootOf(value), converter, at + 4, &count);
    RsResPutWord(at, count);
    RsResConvertWord(converter, at);
    return 4 + bytes;
  }
}

// Values are written before the head, whose block size is the distance covered. Two unsigned longs
// without a default end 24 bytes on, so the head holds flags 0, the tag, 24 and 2.
template <typename T> static uint32_t FillColumn(const UtTableTyped<T>& column, const UtEndian* converter, uint8_t* start) {
  uint8_t* at = start + sizeof(RsTableArrayResHeader);
  uint32_t flags = 0;
  if (column.GetDefault()) {
    flags |= RS_TABLE_ARRAY_HAS_DEFAULT;
    at += FillValue(*column.GetDefault(), converter, at);
  }
  for (uint32_t i = 0; i < column.GetSize(); ++i) at += FillValue(column[i], converter, at);
  uint32_t blockSize = uint32_t(at - start);
  RsResPutWord(start, flags);
  RsResPutWord(start + 4, column.GetType());
  RsResPutWord(start + 8, blockSize);
  // The default is not counted here; the flag tells of it, and the walk adds one value for it.
  RsResPutWord(start + 12, column.GetSize());
  for (int i = 0; i < 4; ++i) RsResConvertWord(converter, start + 4 * i);
  return blockSize;
}

// An unknown tag writes nothing and returns 0 with the error set.
uint32_t RsTableArrayResFill(const UtTable::Array* column, const UtEndian* converter, void* destination,
                             bool* outError) {
  uint32_t written = 0;
  bool known = VisitColumnType(column->GetType(), [&](auto type) {
    written = FillColumn(*static_cast<const UtTableTyped<typename decltype(type)::type>*>(column), converter,
                         static_cast<uint8_t*>(destination));
  });
  if (outError) *outError = !known;
  return written;
}

// A column that cannot be written ends the block there, as the sizing does.
uint32_t RsTableResFill(const UtTable* table, const UtEndian* converter, void* destination, uint32_t* outCount) {
  uint8_t* start = static_cast<uint8_t*>(destination);
  uint8_t* at = start;
  uint32_t count = 0;
  for (uint32_t i = 0; i < table->GetColumnCount(); ++i) {
    bool error;
    at += RsTableArrayResFill(table->GetColumn(i), converter, at, &error);
    if (error) break;
    // The key comes behind its column, where the walk looks for it, and is written only for a
    // column that succeeded, so the count and the bytes agree.
    RsResPutWord(at, table->GetColumnKey(i));
    RsResConvertWord(converter, at);
    at += 4;
    ++count;
  }
  if (outCount) *outCount = count;
  return uint32_t(at - start);
}

void* RsTableResCreate(const UtTable* table, const UtEndian* converter, uint32_t* outSize) {
  if (!table) return nullptr;
  // Sizing and filling are two passes over the same table, which must not change between them. The
  // flags stay 0 even when the target is the native order, so RsTableResSwap has to run before
  // RsTableResRead accepts the block.
  uint8_t* block = RsResBeginBlock(converter, RsTableResSize(table), outSize);
  if (!block) return nullptr;
  uint32_t count;
  RsTableResFill(table, converter, block + sizeof(RsResHeader), &count);
  RsResEndBlock(block, converter, count);
  return block;
}

int RsTableResSwap(void* block, const UtEndian* converter, uint32_t length) {
  return RsResSwapBlock(block, converter, length, true);
}

// A block not yet converted is refused, as for dictionaries: its counts and
// sizes would be read in the wrong order.
int RsTableResRead(const void* block, UtTable* table, uint32_t length) {
  if (!block || !table || length < sizeof(RsResHeader)) return RS_RES_NOT_PREPARED;
  RsResHeader header;
  memcpy(&header, block, sizeof header);
  const uint32_t native = RS_RES_HEADER_NATIVE | RS_RES_BODY_NATIVE;
  // Both bits are needed: the header bit vouches for the count, the body bit for the columns
  // behind it.
  if ((header.flags & native) != native) return RS_RES_NOT_PREPARED;
  // The column readers rely on this walk for their bounds, so it has to pass before the table is
  // touched.
  if (!RsResCheckNative(block, length, true)) return RS_RES_NOT_PREPARED;
  RsTableResReadColumns(static_cast<const uint8_t*>(block) + sizeof(RsResHeader), header.count, table);
  return 0;
}
