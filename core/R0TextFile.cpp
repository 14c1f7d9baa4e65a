// The text-file loader: one read into one buffer, the byte-order mark
// skipped (big-endian UTF-16 brought to native order), then the text split
// in place, every item terminated where it ends.
#include "R0TextFile.h"

#include "R0File.h"

// A list of pointers to the items, in a growable buffer.
struct ItemList {
  R0Buffer* buffer;
  uint32_t count;

  bool Add(void* item) {
    uint32_t bytes = (count + 1) * uint32_t(sizeof(void*));
    if (R0BufferGetLength(buffer) < bytes) {
      // Grow by doubling, so that a file of many items is not copied over and over.
      uint32_t grown = bytes < 64 ? 64 : R0BufferGetLength(buffer) * 2;
      if (R0BufferSetLength(buffer, grown) < bytes) return false;
    }
    static_cast<void**>(static_cast<void*>(R0BufferGetData(buffer)))[count++] = item;
    return true;
  }
};

template <typename Unit>
static bool isSeparator(Unit c, const Unit* separators, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (separators[i] == c) return true;
  return false;
}

// Splits n units of text that are followed by a zero unit.
template <typename Unit>
static bool splitItems(Unit* text, uint32_t n, const Unit* separators, uint32_t separatorCount, uint32_t flags,
                       ItemList* items) {
  bool atStart = true;
  for (uint32_t i = 0; i < n; ++i) {
    Unit* at = &text[i];
    if (flags & R0_TEXT_LINES) {
      if (*at == '\r') {
        *at = 0;
        if (i + 1 < n && text[i + 1] == '\n') text[++i] = 0;  // CR LF is one line end
      } else if (*at == '\n') {
        *at = 0;
      }
    }
    if (*at && isSeparator(*at, separators, separatorCount)) *at = 0;
    if (atStart) {
      if (*at) atStart = false;
      if ((*at || !(flags & R0_TEXT_SKIP_EMPTY)) && !items->Add(at)) return false;
    } else if (!*at) {
      atStart = true;
    }
  }
  return true;
}

// The file's bytes with 4 zero bytes behind them; null for an empty file or
// one that cannot be read whole.
static uint8_t* readWholeFile(uint32_t id, const R0String* path, uint32_t* size) {
  R0File* file = R0FileOpen(id, path, R0_FILE_READ);
  if (!file) return nullptr;
  int32_t length = R0FileGetSize(file);
  uint8_t* bytes = nullptr;
  if (length > 0) bytes = static_cast<uint8_t*>(R0MemoryAlloc(uint32_t(length) + 4));
  if (bytes && R0FileRead(file, bytes, 1, uint32_t(length)) != uint32_t(length)) {
    R0MemoryFree(bytes);
    bytes = nullptr;
  }
  R0FileClose(file);
  if (!bytes) return nullptr;
  for (int i = 0; i < 4; ++i) bytes[length + i] = 0;
  *size = uint32_t(length);
  return bytes;
}

// The separators in the file's unit width, in a block of their own.
static void* convertSeparators(const R0String* separators, uint32_t unitEncoding, uint32_t* count) {
  *count = 0;
  if (!separators || separators->length == 0) return nullptr;
  uint32_t need = 0;
  R0TextConvert(separators->data, separators->length, separators->encoding, nullptr, &need, unitEncoding);
  if (need == 0) return nullptr;
  void* converted = R0MemoryAlloc(need);
  if (!converted) return nullptr;
  uint32_t size = need;
  uint32_t written = R0TextConvert(separators->data, separators->length, separators->encoding, converted, &size,
                                   unitEncoding);
  *count = unitEncoding == R0_STRING_UTF16 ? written / 2 : written;
  return converted;
}

R0TextFile* R0TextFileLoad(uint32_t id, const R0String* path, const R0String* separators, uint32_t flags) {
  uint32_t size = 0;
  uint8_t* bytes = readWholeFile(id, path, &size);
  if (!bytes) return nullptr;
  ItemList items = {R0BufferCreate(0), 0};
  if (!items.buffer) {
    R0MemoryFree(bytes);
    return nullptr;
  }

  uint32_t encoding = R0_STRING_ANSI, start = 0;
  bool swap = false;
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    encoding = R0_STRING_UTF8;
    start = 3;
  } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    encoding = R0_STRING_UTF16;
    start = 2;
  } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    encoding = R0_STRING_UTF16;
    start = 2;
    swap = true;
  }

  uint32_t separatorCount = 0;
  void* units = convertSeparators(separators, encoding == R0_STRING_UTF16 ? R0_STRING_UTF16 : R0_STRING_ANSI,
                                  &separatorCount);
  bool ok;
  if (encoding == R0_STRING_UTF16) {
    // Whole units only: an odd last byte is not text. The zero unit behind
    // the text lies in the four zero bytes behind the file.
    uint32_t n = (size - start) / 2;
    uint16_t* text = static_cast<uint16_t*>(static_cast<void*>(bytes + start));
    if (swap)
      for (uint32_t i = 0; i < n; ++i) text[i] = uint16_t((text[i] >> 8) | (text[i] << 8));
    text[n] = 0;
    ok = splitItems(text, n, static_cast<const uint16_t*>(units), separatorCount, flags, &items);
  } else {
    ok = splitItems(bytes + start, size - start, static_cast<const uint8_t*>(units), separatorCount, flags, &items);
  }
  R0MemoryFree(units);

  R0TextFile* file = nullptr;
  if (ok && items.count) file = static_cast<R0TextFile*>(R0MemoryAlloc(sizeof(R0TextFile)));
  if (!file) {
    R0BufferDelete(items.buffer);
    R0MemoryFree(bytes);
    return nullptr;
  }
  *file = R0TextFile{items.buffer, items.count, encoding, bytes};
  return file;
}

uint32_t R0TextFileGetCount(const R0TextFile* file) { return file ? file->count : 0; }

uint32_t R0TextFileGetEncoding(const R0TextFile* file) { return file ? file->encoding : 0; }

const void* R0TextFileGetItem(const R0TextFile* file, uint32_t index) {
  if (!file || index >= file->count) return nullptr;
  return static_cast<void* const*>(static_cast<void*>(R0BufferGetData(file->items)))[index];
}

void R0TextFileFree(R0TextFile* file) {
  if (!file) return;
  R0BufferDelete(file->items);
  R0MemoryFree(file->text);
  R0MemoryFree(file);
}
