// Character archives read through the memory files. The directory is read
// once at begin; a row that cannot be whole (too few bytes, or a name longer
// than its field or than a directory name holds) ends it, and an entry whose
// data runs past the end of the file is listed with the bytes it has.
#include "R0CHR_Archive.h"

#include "R0CHR_NameScrambler.h"
#include "R0MemFile.h"
#include "R0Memory.h"

#include <cctype>
#include <initializer_list>
#include <cstring>

static struct {
  R0MemFile*          file;
  char*               path;
  uint8_t             header[R0CHR_ARCHIVE_HEADER];
  char                text[16];
  R0CHR_NameScrambler scrambler;
  R0CHR_ArchiveEntry* first;
  int32_t             count;
  int                 found;
  int32_t             foundOffset, foundSize;
} s_arc;

void       R0CHR_SetArchiveFile(R0MemFile* file) { s_arc.file = file; }
R0MemFile* R0CHR_GetArchiveFile() { return s_arc.file; }
const R0CHR_ArchiveEntry* R0CHR_ArchiveDirectory() { return s_arc.first; }

static void FreeDirectory() {
  while (R0CHR_ArchiveEntry* entry = s_arc.first) {
    s_arc.first = entry->next;
    R0MemoryFree(entry);
  }
  s_arc.count = 0;
  R0MemoryFree(s_arc.path);
  s_arc.path = nullptr;
  s_arc.found = 0;
}

// Reads the row at offset; false when the directory ends there.
static bool ReadRow(int64_t offset, R0CHR_ArchiveEntry** tail) {
  const bool isLong = s_arc.header[0] == 4;
  const uint32_t rowSize = isLong ? R0CHR_ROW_LONG : R0CHR_ROW_SHORT;
  const int32_t fileSize = R0MemFileGetSize(s_arc.file);
  if (offset > fileSize) return false;
  uint8_t row[R0CHR_ROW_LONG];
  R0MemFileSeek(s_arc.file, int32_t(offset), 0);
  if (R0MemFileRead(row, 1, rowSize, s_arc.file) < rowSize) return false;
  const int length = int8_t(row[0]);
  const int field = isLong ? R0CHR_NAME_LONG : R0CHR_NAME_SHORT;
  if (length > field || length > R0CHR_ENTRY_NAME - 1) return false;
  R0CHR_ArchiveEntry* entry = static_cast<R0CHR_ArchiveEntry*>(R0MemoryAllocZeroed(sizeof(R0CHR_ArchiveEntry)));
  if (!entry) return false;
  R0CHR_ScramblerRestart(&s_arc.scrambler);
  for (int i = 0; i < length; ++i) {
    const char plain = char(int8_t(row[1 + i]) - int8_t(R0CHR_ScramblerNext(&s_arc.scrambler)));
    entry->name[i] = char(toupper(static_cast<unsigned char>(plain)));
  }
  const uint8_t* sizes = row + 1 + field;
  const int64_t size = int64_t(sizes[0] | sizes[1] << 8) + int64_t(sizes[2] | sizes[3] << 8) * 65536;
  const int64_t data = offset + rowSize;
  entry->offset = int32_t(data);
  entry->size = int32_t(data + size > fileSize ? fileSize - data : size);
  *tail = entry;
  ++s_arc.count;
  return data + size <= fileSize;  // past the end no further row can follow
}

void R0CHR_ArchiveBegin(const char* archivePath) {
  FreeDirectory();
  if (!s_arc.file || !archivePath) return;
  const size_t n = strlen(archivePath) + 1;
  s_arc.path = static_cast<char*>(R0MemoryAlloc(uint32_t(n)));
  if (s_arc.path) memcpy(s_arc.path, archivePath, n);
  R0MemFileSeek(s_arc.file, 0, 0);
  memset(s_arc.header, 0, sizeof s_arc.header);
  if (R0MemFileRead(s_arc.header, 1, R0CHR_ARCHIVE_HEADER, s_arc.file) < R0CHR_ARCHIVE_HEADER) return;
  memcpy(&s_arc.scrambler.seed, s_arc.header + 2, 4);
  s_arc.scrambler.state = s_arc.scrambler.seed;
  memcpy(s_arc.text, s_arc.header + 6, 15);
  s_arc.text[15] = 0;
  R0CHR_ArchiveEntry** tail = &s_arc.first;
  int64_t offset = R0CHR_ARCHIVE_HEADER;
  while (ReadRow(offset, tail)) {
    offset = int64_t((*tail)->offset) + (*tail)->size;
    tail = &(*tail)->next;
  }
}

void R0CHR_ArchiveEnd() { FreeDirectory(); }

int32_t R0CHR_ArchiveEntryCount() { return s_arc.count; }

char* R0CHR_ArchiveEntryName(int32_t index, char* buffer) {
  if (index < 0 || index >= s_arc.count || !buffer) return nullptr;
  const R0CHR_ArchiveEntry* entry = s_arc.first;
  while (index--) entry = entry->next;
  return strcpy(buffer, entry->name);
}

// Names are compared as given and then upper-cased, so lookups ignore case.
static const R0CHR_ArchiveEntry* Find(const char* name) {
  if (!name) return nullptr;
  char upper[R0CHR_ENTRY_NAME];
  R0CStrCopyUpper(upper, name, R0CHR_ENTRY_NAME - 1);
  for (const R0CHR_ArchiveEntry* entry = s_arc.first; entry; entry = entry->next) {
    if (!strcmp(entry->name, name) || (strlen(name) < R0CHR_ENTRY_NAME && !strcmp(entry->name, upper))) {
      s_arc.found = 1;
      s_arc.foundOffset = entry->offset;
      s_arc.foundSize = entry->size;
      return entry;
    }
  }
  s_arc.found = 0;
  return nullptr;
}

int32_t R0CHR_ArchiveEntrySize(const char* entryName) {
  const R0CHR_ArchiveEntry* entry = Find(entryName);
  return entry ? entry->size : 0;
}

// The block comes from the calling thread's heap: the memory file that
// takes it over frees it there.
void* R0CHR_ArchiveLoadEntry(const char* entryName) {
  if (!s_arc.file) return nullptr;
  const R0CHR_ArchiveEntry* entry = Find(entryName);
  if (!entry || entry->size <= 0) return nullptr;
  void* block = R0MemoryAlloc(uint32_t(entry->size));
  if (!block) return nullptr;
  R0MemFileSeek(s_arc.file, entry->offset, 0);
  if (R0MemFileRead(block, 1, uint32_t(entry->size), s_arc.file) == 0) {
    R0MemoryFree(block);
    return nullptr;
  }
  return block;
}

void R0CHR_RegisterArchiveHandler() {
  for (const char* extension : {".CHM", ".CHR"})
    R0MemFileRegisterHandler(extension, R0CHR_ArchiveBegin, R0CHR_ArchiveEntrySize, R0CHR_ArchiveLoadEntry,
                             R0CHR_ArchiveEnd, R0CHR_ArchiveEntryCount, R0CHR_ArchiveEntryName);
}
