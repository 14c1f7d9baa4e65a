// Locations: a location id stands for one or more base folders, and every
// file the engine touches is named by an id and a path relative to them.
#pragma once
#include <windows.h>

#include <cstdint>

#include "R0String.h"

enum : uint32_t {
  R0_LOC_CURRENT_ID = 0x40000000,
  R0_LOC_APPLICATION_ID = 0x40000001,
  R0_LOC_COMMON_APPDATA_ID = 0x40000002,
  R0_LOC_LOCAL_APPDATA_ID = 0x40000003,
  R0_LOC_TEMP_ID = 0x40000004,
  R0_LOC_RESOURCE_ID = 0x40000005,
  R0_LOC_DYNAMIC_ID = 0x20000000,  // + 0 to 3, one per DynamicPath key
  R0_LOC_NATIVEPATH_ID = 0x4000FFFE,
};

// One location: its base folders as native paths without a trailing backslash.
struct R0LocEntry {
  uint32_t kind;
  uint16_t reserved;
  uint16_t count;
  R0String** folders;
};

// A path under construction on the stack. Its buffer holds more than any
// native path the system calls accept, so a path that had to be cut can
// never name another existing file: the system refuses it as too long.
struct R0LocPath {
  R0String s;
  uint8_t buffer[1024];
  R0LocPath() : s{0, R0_STRING_ANSI, 0, 0, sizeof buffer, buffer} { buffer[0] = 0; }
  R0LocPath(const R0LocPath&) = delete;
  R0LocPath& operator=(const R0LocPath&) = delete;
};

bool R0LocationsStaticInit();
void R0LocationsShutdown();
bool R0LocIsReady();

bool R0LocGetFullPath(uint32_t id, const R0String* path, bool mustExist, R0String* out);
// A caller's try at one candidate path: it took the candidate, or the name
// is certainly not there, or it failed for another reason.
enum R0LocAttempt { R0_LOC_TAKEN, R0_LOC_NOT_THERE, R0_LOC_REFUSED };
typedef R0LocAttempt (*R0LocAttemptFunction)(R0String* candidate, void* context);
// Offers attempt the candidates R0LocGetFullPath would test, in its order,
// without the search that test makes on each (slow on some file systems):
// true at the first candidate taken. Where an attempt is refused, the
// ordinary test decides: a candidate it would have chosen ends the walk
// without an answer, as R0LocGetFullPath's caller would have failed there.
bool R0LocTryFullPaths(uint32_t id, const R0String* path, bool mustExist, R0LocAttemptFunction attempt,
                       void* context);
bool R0LocResolvePath(R0String* out, const R0String* path, uint32_t id);
bool R0LocDirectoryExists(uint32_t id, const R0String* path);
bool R0LocCreateDirectory(uint32_t id, const R0String* path);
bool R0LocRemoveDirectory(uint32_t id, const R0String* path);
bool R0LocSetCurrentPath(uint32_t id, const R0String* path);
// True when location id holds a single folder and the current location's
// folder is that one already: setting the current path to it changes nothing.
bool R0LocIsCurrentFolder(uint32_t id);
bool R0LocChangeDirectory(uint32_t id, const R0String* path);
bool R0LocRestoreDirectory();
bool R0LocMoveDirectory(uint32_t id, const R0String* from, const R0String* to);
bool R0LocMoveDirectoryTo(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to);

bool R0LocGetApplicationFileName(bool withoutExtension, R0String* out);
bool R0LocGetFileName(const R0String* path, R0String* out);
bool R0LocGetFileExtension(const R0String* path, R0String* out);

// A directory search; First and Next answer true when nothing more is found.
struct R0LocFind {
  WIN32_FIND_DATAA data;
  HANDLE handle;
  uint8_t active;
  char pattern[256];
};

R0LocFind* R0LocFindBegin(uint32_t id, const R0String* directory, const R0String* pattern);
bool       R0LocFindFirst(R0LocFind* find);
bool       R0LocFindNext(R0LocFind* find);
bool       R0LocFindGetName(R0LocFind* find, R0String* out);
uint32_t   R0LocFindGetSize(R0LocFind* find);
bool       R0LocFindIsFile(R0LocFind* find);
bool       R0LocFindIsDirectory(R0LocFind* find);
void       R0LocFindClose(R0LocFind* find);
void       R0LocFindEnd(R0LocFind* find);
