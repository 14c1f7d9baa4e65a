// Character archives (".CHR" and ".CHM"): a 21-byte header and entries, each
// a directory row (a scrambled name and a size) followed by its bytes. The
// archive handler serves the memory files' opens by name while an archive is
// begun; one archive is active at a time.
#pragma once
#include <cstdint>

struct R0MemFile;

enum {
  R0CHR_ARCHIVE_HEADER = 21,
  R0CHR_ROW_LONG = 126,  // version 4
  R0CHR_ROW_SHORT = 19,  // every other version
  R0CHR_NAME_LONG = 121,
  R0CHR_NAME_SHORT = 14,
  R0CHR_ENTRY_NAME = 64,
};

struct R0CHR_ArchiveEntry {
  char                name[R0CHR_ENTRY_NAME];  // upper case
  int32_t             offset;                  // of the data in the archive file
  int32_t             size;
  R0CHR_ArchiveEntry* next;
};

void R0CHR_RegisterArchiveHandler();

// The memory file the handler reads; the type loader sets it before it
// begins the handler and clears it after it ends it. Not owned.
void       R0CHR_SetArchiveFile(R0MemFile* file);
R0MemFile* R0CHR_GetArchiveFile();

void    R0CHR_ArchiveBegin(const char* archivePath);
int32_t R0CHR_ArchiveEntrySize(const char* entryName);
void*   R0CHR_ArchiveLoadEntry(const char* entryName);
void    R0CHR_ArchiveEnd();
int32_t R0CHR_ArchiveEntryCount();
char*   R0CHR_ArchiveEntryName(int32_t index, char* buffer);
// The directory read at begin, in file order (for tests and tools).
const R0CHR_ArchiveEntry* R0CHR_ArchiveDirectory();
