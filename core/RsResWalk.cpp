// The walk over a block's entries and columns. One pass reads every count,
// size and tag through the block's converter and checks it against the bytes
// held; a second pass over a block that passed writes the converted fields
// back. Fields are read with memcpy, so no alignment is assumed.
#include "RsResInternal.h"

#include "RsResBlock.h"
#include "UtVariant.h"

#include <cstring>

namespace {

struct Walk {
  uint8_t* at;
  uint8_t* end;
  const UtEndian* converter;  // from the block's order to native; null when native
  bool convert;               // second pass: write the converted fields back
  uint32_t depth;
};

}  // namespace

static bool WalkEntries(Walk* w, uint32_t count);
static bool WalkColumns(Walk* w, uint32_t count);
static bool WalkColumn(Walk* w, uint32_t expectedTag, uint32_t* tag, uint32_t* elements);

static uint32_t Remaining(const Walk* w) { return uint32_t(w->end - w->at); }

static uint64_t PadTo4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

static bool Word(Walk* w, uint32_t* value) {
  if (Remaining(w) < 4) return false;
  uint32_t v;
  memcpy(&v, w->at, 4);
  if (w->converter) v = w->converter->Swap32(v);
  if (w->convert) memcpy(w->at, &v, 4);
  *value = v;
  w->at += 4;
  return true;
}

// Floats are reversed as bytes where they lie, never loaded as numbers, so
// that every bit pattern survives.
static bool Float(Walk* w) {
  if (Remaining(w) < 4) return false;
  if (w->convert) {
    uint32_t bits;
    memcpy(&bits, w->at, 4);
    bits = w->converter->Swap32(bits);
    memcpy(w->at, &bits, 4);
  }
  w->at += 4;
  return true;
}

static bool Floats(Walk* w, int n) {
  for (int i = 0; i < n; ++i)
    if (!Float(w)) return false;
  return true;
}

// A text of length bytes and its pad. UTF-16 text is converted unit by
// unit; text of any other encoding is bytes and stays as it is.
static bool Text(Walk* w, uint32_t length, uint32_t encoding) {
  if (encoding > 3 || (encoding == 3 && length % 2 != 0)) return false;
  if (PadTo4(length) > Remaining(w)) return false;
  if (w->convert && encoding == 3 && w->converter->Reverses())
    for (uint32_t i = 0; i < length / 2; ++i) {
      uint16_t unit;
      memcpy(&unit, w->at + 2 * i, 2);
      unit = __builtin_bswap16(unit);
      memcpy(w->at + 2 * i, &unit, 2);
    }
  w->at += PadTo4(length);
  return true;
}

static bool Nested(Walk* w, bool columns) {
  uint32_t count;
  if (!Word(w, &count)) return false;
  if (w->depth >= RS_RES_MAX_DEPTH) return false;
  ++w->depth;
  bool ok = columns ? WalkColumns(w, count) : WalkEntries(w, count);
  --w->depth;
  return ok;
}

// The value of one dictionary entry; the walk ends at the value's own end.
static bool WalkEntryValue(Walk* v, uint32_t type, uint32_t encoding) {
  uint32_t word;
  switch (type) {
    case UT_TYPE_ULONG:
    case UT_TYPE_SLONG:
    case UT_TYPE_FLOAT:
    case UT_TYPE_VOIDPTR:
      return Word(v, &word);
    case UT_TYPE_STRING:
      return Word(v, &word) && Text(v, word, encoding);
    case UT_TYPE_VECTOR3D:
      return Word(v, &word) && Floats(v, 3);
    case UT_TYPE_UTDICT:
    case UT_TYPE_UTDATA:
      return Nested(v, false);
    case UT_TYPE_UTTABLE:
      return Nested(v, true);
    default:
      // Not ours: its first word is converted with the header, the rest is
      // stepped over as it is, and the reader skips the entry.
      if (Remaining(v) >= 4 && !Word(v, &word)) return false;
      v->at = v->end;
      return true;
  }
}

// A value size that disagrees with what the value holds is refused: the
// swap and the readers would step differently over such an entry.
static bool WalkEntry(Walk* w) {
  uint32_t key, type, encoding, size;
  if (!Word(w, &key) || !Word(w, &type) || !Word(w, &encoding) || !Word(w, &size)) return false;
  if (size > Remaining(w)) return false;
  Walk value = *w;
  value.end = w->at + size;
  if (!WalkEntryValue(&value, type, encoding) || value.at != value.end) return false;
  w->at = value.end;
  return true;
}

static bool WalkEntries(Walk* w, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (!WalkEntry(w)) return false;
  return true;
}

static bool IsColumnTag(uint32_t tag) { return tag >= UT_TYPE_ULONG && tag <= UT_TYPE_UTDATA + 1; }

static bool WalkColumnValue(Walk* w, uint32_t tag) {
  uint32_t size, length, encoding, inner, elements;
  switch (tag) {
    case UT_TYPE_ULONG:
    case UT_TYPE_SLONG:
      return Word(w, &size);
    case UT_TYPE_FLOAT:
      return Float(w);
    case UT_TYPE_STRING:
      if (!Word(w, &size) || !Word(w, &length) || !Word(w, &encoding)) return false;
      return size == 12 + PadTo4(length) && Text(w, length, encoding);
    case UT_TYPE_VECTOR3D:
      return Floats(w, 3);
    case UT_TYPE_UTDICT:
    case UT_TYPE_UTDATA:
      return Nested(w, false);
    case UT_TYPE_UTTABLE:
      return Nested(w, true);
    default: {
      // An array value is a column block of the element type.
      if (w->depth >= RS_RES_MAX_DEPTH) return false;
      ++w->depth;
      bool ok = WalkColumn(w, tag - 1, &inner, &elements);
      --w->depth;
      return ok;
    }
  }
}

// One column block. A column of a tag we do not know is stepped over by its
// block size; the readers skip it too. Its values must fill the block
// exactly, for the swap steps by the block size and the readers by what
// they consumed.
static bool WalkColumn(Walk* w, uint32_t expectedTag, uint32_t* tag, uint32_t* elements) {
  uint8_t* start = w->at;
  uint32_t flags, blockSize;
  if (!Word(w, &flags) || !Word(w, tag) || !Word(w, &blockSize) || !Word(w, elements)) return false;
  if (blockSize < 16 || blockSize - 16 > Remaining(w)) return false;
  if (expectedTag && *tag != expectedTag) return false;
  Walk body = *w;
  body.end = start + blockSize;
  if (IsColumnTag(*tag)) {
    uint64_t values = uint64_t(*elements) + (flags & 1);
    for (uint64_t i = 0; i < values; ++i)
      if (!WalkColumnValue(&body, *tag)) return false;
    if (body.at != body.end) return false;
  }
  w->at = body.end;
  return true;
}

// Every column the readers keep must hold the same number of elements, the
// table's row count; a table whose columns disagree is refused.
static bool WalkColumns(Walk* w, uint32_t count) {
  bool haveRows = false;
  uint32_t rows = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t tag, elements, key;
    if (!WalkColumn(w, 0, &tag, &elements) || !Word(w, &key)) return false;
    if (!IsColumnTag(tag)) continue;
    if (haveRows && elements != rows) return false;
    haveRows = true;
    rows = elements;
  }
  return true;
}

static bool WalkBody(uint8_t* block, uint32_t length, uint32_t count, bool columns, const UtEndian* converter,
                     bool convert) {
  Walk w = {block + sizeof(RsResHeader), block + length, converter, convert, 0};
  return columns ? WalkColumns(&w, count) : WalkEntries(&w, count);
}

int RsResSwapBlock(void* block, const UtEndian* converter, uint32_t length, bool columns) {
  if (!block || length < sizeof(RsResHeader)) return RS_RES_BAD_CONVERSION;
  uint8_t* bytes = static_cast<uint8_t*>(block);
  RsResHeader header;
  memcpy(&header, bytes, sizeof header);
  int order = (header.order & 1) ? UT_ENDIAN_BIG : UT_ENDIAN_LITTLE;
  if (converter && converter->GetSourceOrder() != order) return RS_RES_BAD_CONVERSION;
  if (!converter) converter = UtEndian::GetConverter(order, UT_ENDIAN_NATIVE);

  uint32_t count = header.count;
  if (!(header.flags & RS_RES_HEADER_NATIVE)) converter->ConvertUInt32(&count);
  bool bodyDone = (header.flags & RS_RES_BODY_NATIVE) != 0;
  // A body flagged native is checked as it stands, so that a damaged one is
  // refused before its header changes rather than accepted half converted.
  if (!WalkBody(bytes, length, count, columns, bodyDone ? nullptr : converter, false)) return RS_RES_BAD_CONVERSION;

  header.count = count;
  header.flags |= RS_RES_HEADER_NATIVE;
  if (!bodyDone) {
    WalkBody(bytes, length, count, columns, converter, true);
    header.flags |= RS_RES_BODY_NATIVE;
  }
  memcpy(bytes, &header, sizeof header);
  return 0;
}

bool RsResCheckNative(const void* block, uint32_t length, bool columns) {
  if (!block || length < sizeof(RsResHeader)) return false;
  RsResHeader header;
  memcpy(&header, block, sizeof header);
  // Checking only reads, so the walk may look at the caller's const bytes.
  return WalkBody(static_cast<uint8_t*>(const_cast<void*>(block)), length, header.count, columns, nullptr, false);
}
