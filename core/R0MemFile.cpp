// Memory files and their archive handlers. A disk file is read with one
// read into one block; everything after that is copying from memory.
#include "R0MemFile.h"

#include "R0Memory.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Serves opens from a begun archive or from disk and gives both the same in-memory file, which the
// read, write, seek and line functions then work on. R0MemFileBeginHandler picks a registered row
// by the path's extension, and until R0MemFileEndHandler or a reset R0MemFileOpen sends each path
// to that row's load callback. The handler state is static and unlocked, so one archive at a time
// is current for the whole process. Position and current pointer move together, and the position
// stays within 0 to size.
static R0MemFileHandler s_handlers[R0_MEMFILE_HANDLER_COUNT];
static uint32_t s_handlerCount;
static R0MemFileHandler* s_current;  // the row begun, or null
static uint32_t s_handlerInUse;      // opens are served by s_current
static char s_archivePath[256];

// ---- handlers ----

void R0MemFileRegisterHandler(const char* extension, R0MemFileBeginFn begin, R0MemFileSizeFn size,
                              R0MemFileLoadFn load, R0MemFileEndFn end, R0MemFileCountFn count,
                              R0MemFileEntryNameFn entryName) {
  if (s_handlerCount >= R0_MEMFILE_HANDLER_COUNT || !extension) return;
  R0MemFileHandler* row = &s_handlers[s_handlerCount++];
  memset(row, 0, sizeof *row);
  // The cleared eight-byte field supplies the terminator when all five characters are used, as
  // with ".JSON".
  R0CStrCopyUpper(row->extension, extension, 5);
  row->begin = begin;
  row->size = size;
  row->load = load;
  row->end = end;
  row->count = count;
  row->entryName = entryName;
}

// A path without a dot leaves the handler state as it was, while an unregistered extension clears
// it, so later opens go to disk. Where two rows share an extension, the one registered first wins.
void R0MemFileBeginHandler(const char* path) {
  const char* dot = path ? strrchr(path, '.') : nullptr;
  if (!dot) return;
  char extension[256];
  R0CStrCopyUpper(extension, dot, 255);
  extension[255] = 0;

  s_current = nullptr;
  s_handlerInUse = 0;
  for (uint32_t i = 0; i < s_handlerCount; ++i) {
    if (strcmp(s_handlers[i].extension, extension) != 0) continue;
    s_current = &s_handlers[i];
    snprintf(s_archivePath, sizeof s_archivePath, "%s", path);
    if (s_current->begin) s_current->begin(path);
    // Set only after begin returns, so an R0MemFileOpen made inside the callback reads the archive
    // itself from disk.
    s_handlerInUse = 1;
    return;
  }
}

// s_current stays set, so size, count and name queries still reach the row after opens have gone
// back to disk.
void R0MemFileEndHandler() {
  if (s_current && s_current->end) s_current->end();
  s_handlerInUse = 0;
}

void R0MemFileReset() {
  if (s_handlerInUse && s_current && s_current->end) s_current->end();
  s_handlerInUse = 0;
  s_current = nullptr;
  s_archivePath[0] = 0;
}

void R0MemFileResetHandlerTable() {
  s_handlerInUse = 0;
  s_current = nullptr;
  s_archivePath[0] = 0;
  s_handlerCount = 0;
  // Unlike R0MemFileReset, this drops a begun row without calling its end callback.
  memset(s_handlers, 0, sizeof s_handlers);
}

int32_t R0MemFileHandlerSize(const char* name) {
  return s_current && s_current->size ? s_current->size(name) : 0;
}

int32_t R0MemFileHandlerCount() { return s_current && s_current->count ? s_current->count() : 0; }

char* R0MemFileHandlerEntryName(int32_t index, char* buffer) {
  return s_current && s_current->entryName ? s_current->entryName(index, buffer) : nullptr;
}

// ---- opening and closing ----

static R0MemFile* makeFile(uint8_t* data, int32_t size, bool owns) {
  R0MemFile* file = static_cast<R0MemFile*>(R0MemoryAlloc(sizeof(R0MemFile)));
  if (!file) return nullptr;
  *file = {data, data, size, 0, uint8_t(owns ? 1 : 0)};
  return file;
}

// An entry of the begun archive. The size comes from the handler's
// directory; a negative one cannot describe the block it handed over.
static R0MemFile* openFromHandler(const char* path) {
  if (!s_current->load) return nullptr;
  void* block = s_current->load(path);
  if (!block) return nullptr;
  int32_t size = s_current->size ? s_current->size(path) : 0;
  // A row without a size callback yields an empty file. The block is ours from load onward, so a
  // negative size or a failed makeFile must free it.
  R0MemFile* file = size >= 0 ? makeFile(static_cast<uint8_t*>(block), size, true) : nullptr;
  if (!file) R0MemoryFree(block);
  return file;
}

// The path as given, relative to the process's folder: no location applies.
static R0MemFile* openFromDisk(const char* path) {
  FILE* stream = fopen(path, "rb");
  if (!stream) return nullptr;
  long size = -1;
  if (fseek(stream, 0, SEEK_END) == 0) size = ftell(stream);
  uint8_t* block = nullptr;
  if (size >= 0 && fseek(stream, 0, SEEK_SET) == 0) {
    block = static_cast<uint8_t*>(R0MemoryAlloc(size > 0 ? uint32_t(size) : 1));  // an empty file still opens
    // A short read discards the block, so a caller gets the whole file or null.
    if (block && size > 0 && fread(block, 1, size_t(size), stream) != size_t(size)) {
      R0MemoryFree(block);
      block = nullptr;
    }
  }
  fclose(stream);
  if (!block) return nullptr;
  R0MemFile* file = makeFile(block, int32_t(size), true);
  if (!file) R0MemoryFree(block);
  return file;
}

R0MemFile* R0MemFileOpen(const char* path) {
  if (!path) return nullptr;
  if (s_handlerInUse && s_current) return openFromHandler(path);
  return openFromDisk(path);
}

// The block stays the caller's and must outlive the file; closing frees only the record. A
// negative size opens as empty.
R0MemFile* R0MemFileOpenMemory(void* data, int32_t size) {
  return makeFile(static_cast<uint8_t*>(data), size < 0 ? 0 : size, false);
}

void R0MemFileClose(R0MemFile* file) {
  if (!file) return;
  // R0MemoryFree finds the heap by the block's address, so the heap id may have changed since the
  // open. The data goes first because its pointer lives in the record.
  if (file->ownsData) R0MemoryFree(file->data);
  R0MemoryFree(file);
}

// ---- reading and writing ----

static uint32_t bytesLeft(const R0MemFile* file) { return uint32_t(file->size - file->position); }

static void advance(R0MemFile* file, uint32_t bytes) {
  file->position += int32_t(bytes);
  file->current = file->data + file->position;
}

uint32_t R0MemFileRead(void* buffer, uint32_t itemSize, uint32_t count, R0MemFile* file) {
  // The product is taken in 64 bits so that a huge request cannot wrap small.
  uint64_t wanted = uint64_t(itemSize) * count;
  // With size 10 and position 8, a request for one 4-byte item copies 2 bytes and returns 2; the
  // same write copies nothing and returns 0.
  uint32_t bytes = wanted < bytesLeft(file) ? uint32_t(wanted) : bytesLeft(file);
  if (bytes) memcpy(buffer, file->current, bytes);
  advance(file, bytes);
  return bytes;
}

uint32_t R0MemFileWrite(const void* buffer, uint32_t itemSize, uint32_t count, R0MemFile* file) {
  uint64_t bytes = uint64_t(itemSize) * count;
  if (bytes > bytesLeft(file)) return 0;
  if (bytes) memcpy(file->current, buffer, size_t(bytes));
  advance(file, uint32_t(bytes));
  return uint32_t(bytes);
}

// Zero means either the end or a stored zero byte; R0MemFileIsEnd, asked beforehand, tells them
// apart.
uint8_t R0MemFileGetChar(R0MemFile* file) {
  if (file->position >= file->size) return 0;
  uint8_t byte = *file->current;
  advance(file, 1);
  return byte;
}

void R0MemFilePutChar(uint8_t byte, R0MemFile* file) {
  if (file->position >= file->size) return;
  *file->current = byte;
  advance(file, 1);
}

int32_t R0MemFileTell(const R0MemFile* file) { return file->position; }
int32_t R0MemFileGetSize(const R0MemFile* file) { return file->size; }
bool    R0MemFileIsEnd(const R0MemFile* file) { return file->position == file->size; }

R0MemFile* R0MemFileSeek(R0MemFile* file, int32_t offset, int origin) {
  // Computed in 64 bits so position plus offset cannot overflow before clamping: size 100, origin
  // 2 and offset -120 give -20, held to 0. An unknown origin keeps the position.
  int64_t target = file->position;
  if (origin == 0) target = offset;
  else if (origin == 1) target = int64_t(file->position) + offset;
  else if (origin == 2) target = int64_t(file->size) + offset;
  if (target < 0) target = 0;
  if (target > file->size) target = file->size;
  file->position = int32_t(target);
  file->current = file->data + file->position;
  return file;
}

uint8_t R0MemFileGetLine(char* buffer, int32_t count, R0MemFile* file) {
  if (count <= 0) return 0;  // no room even for the terminator
  int32_t stored = 0;
  uint8_t last = 0;
  // Stops at a newline, a zero byte or a full buffer, and the returned byte tells which. With
  // count 3, "AB\r\n" stores "AB" and returns 'B'; the next call consumes the line ending and
  // returns an empty line.
  while (stored < count - 1) {
    last = R0MemFileGetChar(file);
    if (last == '\n' || last == 0) break;
    if (last != '\r') buffer[stored++] = char(last);
  }
  buffer[stored] = 0;
  return last;
}

// ---- 8-bit texts ----

void R0CStrCopyUpper(char* target, const char* source, uint32_t max) {
  uint32_t i = 0;
  for (; i < max && source[i]; ++i) target[i] = char(toupper(uint8_t(source[i])));
  // No terminator is written when max characters were copied, so callers provide room for one and
  // set it themselves.
  if (i < max) target[i] = 0;
}

int R0CStrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = toupper(uint8_t(*a));
    int y = toupper(uint8_t(*b));
    if (x != y) return x < y ? -1 : 1;
    // Equal and zero means both texts ended together; a text that is a prefix of the other sorts
    // first.
    if (!x) return 0;
  }
}
