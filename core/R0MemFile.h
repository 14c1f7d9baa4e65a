// Memory files: a whole file (or a caller's block) held in memory and read,
// written, sought and scanned by lines there, plus the archive handlers that
// serve opens by extension while an archive is begun, and the two 8-bit text
// helpers used on file names.
#pragma once
#include <cstdint>

struct R0MemFile {
  uint8_t* data;     // first byte
  uint8_t* current;  // data + position
  int32_t size;      // bytes
  int32_t position;  // 0 to size
  uint8_t ownsData;  // the data was allocated for this file and is freed with it
};

// Archive handler callbacks. A loaded entry is a block of the entry's size
// from the calling thread's heap, handed over to the memory file.
typedef void (*R0MemFileBeginFn)(const char* archivePath);
typedef int32_t (*R0MemFileSizeFn)(const char* entryName);
typedef void* (*R0MemFileLoadFn)(const char* entryName);
typedef void (*R0MemFileEndFn)();
typedef int32_t (*R0MemFileCountFn)();
// Copies entry index's name into buffer; null past the last entry.
typedef char* (*R0MemFileEntryNameFn)(int32_t index, char* buffer);

enum : uint32_t { R0_MEMFILE_HANDLER_COUNT = 32 };

struct R0MemFileHandler {
  char extension[8];  // with its dot, upper-cased, at most 5 characters, zero-filled
  R0MemFileSizeFn size;
  R0MemFileLoadFn load;
  R0MemFileBeginFn begin;
  R0MemFileEndFn end;
  R0MemFileCountFn count;
  R0MemFileEntryNameFn entryName;
};

// Handlers: rows are added in registration order; a 33rd is ignored.
void    R0MemFileRegisterHandler(const char* extension, R0MemFileBeginFn begin, R0MemFileSizeFn size,
                                 R0MemFileLoadFn load, R0MemFileEndFn end, R0MemFileCountFn count,
                                 R0MemFileEntryNameFn entryName);
void    R0MemFileBeginHandler(const char* path);
void    R0MemFileEndHandler();
void    R0MemFileReset();
int32_t R0MemFileHandlerSize(const char* name);
int32_t R0MemFileHandlerCount();
char*   R0MemFileHandlerEntryName(int32_t index, char* buffer);
// Back to the start state, with no rows registered (for tests).
void    R0MemFileResetHandlerTable();

// Memory files
R0MemFile* R0MemFileOpen(const char* path);
R0MemFile* R0MemFileOpenMemory(void* data, int32_t size);
void       R0MemFileClose(R0MemFile* file);
uint32_t   R0MemFileRead(void* buffer, uint32_t itemSize, uint32_t count, R0MemFile* file);   // bytes copied
uint32_t   R0MemFileWrite(const void* buffer, uint32_t itemSize, uint32_t count, R0MemFile* file);  // all or 0
uint8_t    R0MemFileGetChar(R0MemFile* file);
void       R0MemFilePutChar(uint8_t byte, R0MemFile* file);
int32_t    R0MemFileTell(const R0MemFile* file);
int32_t    R0MemFileGetSize(const R0MemFile* file);
bool       R0MemFileIsEnd(const R0MemFile* file);
// Origin 0 from the start, 1 from the position, 2 from the end; held in 0..size.
R0MemFile* R0MemFileSeek(R0MemFile* file, int32_t offset, int origin);
uint8_t    R0MemFileGetLine(char* buffer, int32_t count, R0MemFile* file);

// 8-bit texts, upper-cased with the runtime's toupper.
void R0CStrCopyUpper(char* target, const char* source, uint32_t max);
int  R0CStrCompareNoCase(const char* a, const char* b);
