// Files named by (location id, relative path) over the system's file
// handles: open, read, write, position, and rename, move, copy and delete.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0String.h"

enum : uint32_t {
  R0_FILE_WRITE = 0x1,       // read and write, no sharing, the file must exist
  R0_FILE_APPEND = 0x2,      // as R0_FILE_WRITE, positioned at the end
  R0_FILE_READ = 0x4,        // read (also the default)
  R0_FILE_CREATE = 0x10,     // read and write, created or truncated; its directory must exist
  R0_FILE_OVERLAPPED = 0x20, // the handle is opened for asynchronous use
};

struct R0File {
  HANDLE handle;
  uint32_t reserved;
};

HANDLE  R0FileOpenHandle(uint32_t id, const R0String* path, uint32_t mode);  // null on failure
R0File* R0FileOpen(uint32_t id, const R0String* path, uint32_t mode);
void    R0FileClose(R0File* file);

// The number of whole items transferred; 0 on failure.
uint32_t R0FileRead(R0File* file, void* buffer, uint32_t itemSize, uint32_t count);
uint32_t R0FileWrite(R0File* file, const void* buffer, uint32_t itemSize, uint32_t count);

// Origin 0 from the start, 1 from the current position, 2 from the end.
bool    R0FileSeek(R0File* file, int32_t offset, int origin);
bool    R0FileSeek2(R0File* file, int32_t offset, int origin);
int32_t R0FileTell(R0File* file);
int32_t R0FileGetSize(R0File* file);  // -1 on failure; the position is kept

bool R0FileExists(uint32_t id, const R0String* path);
bool R0FileDelete(uint32_t id, const R0String* path);
bool R0FileRename(uint32_t id, const R0String* from, const R0String* to);
bool R0FileMove(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to);
bool R0FileCopy(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to, bool overwrite);
