// The file layer's services above R0File: file and directory tests and
// operations with the engine's result codes, the file layer's current path,
// dictionary and table files, text files read into string lists, and the
// file manager's steps.
#pragma once
#include <cstdint>

#include "UtDynamicArray.h"
#include "UtList.h"
#include "UtString.h"

class UtDict;
class UtTable;

enum : int {
  FL_DIRECTORY_EXISTS = 10001,       // FlCreateDirectory: it was there already
  FL_OK = 0,
  FL_NO_MEMORY = -4,                 // FlReadTextFileList: no room for an entry
  FL_NO_DIRECTORY = -5,              // FlRemoveDirectoryTree: nothing to remove
  FL_NOT_READY = -10001,             // FlFileManagerSetup: locations not ready
  FL_OPEN_FAILED = -10002,
  FL_READ_FAILED = -10003,           // also: a text file that cannot be loaded or holds no items
  FL_WRITE_FAILED = -10004,
  FL_SERIALISE_FAILED = -10005,
  FL_CREATE_DIRECTORY_FAILED = -10006,
  FL_SET_CURRENT_PATH_FAILED = -10007,
  FL_REMOVE_DIRECTORY_FAILED = -10008,
  FL_CHANGE_DIRECTORY_FAILED = -10010,
};

// A null or empty path names the location's folder itself.
bool FlFileExists(uint32_t id, const UtString* path);
bool FlDirectoryExists(uint32_t id, const UtString* path);
int  FlDeleteFile(uint32_t id, const UtString* path);  // 1 when deleted, else 0

int FlCreateDirectory(uint32_t id, const UtString* path);
int FlRemoveDirectory(uint32_t id, const UtString* path, bool recursive);
int FlRemoveDirectoryTree(uint32_t id, const UtString* path);
int FlChangeDirectory(uint32_t id, const UtString* path);
int FlRestoreDirectory();

// The current path: a location id and a path relative to it, which
// location 0x40000000 always names.
int  FlSetCurrentPath(uint32_t id, const UtString* path);
void FlGetCurrentPath(uint32_t* outId, UtString* outPath);

// Dictionary and table files: one big-endian block a file. A load replaces
// the dictionary's entries unless merge is set; a save replaces the old file
// only once the new one is completely written.
int FlLoadDictFile(uint32_t id, const UtString* path, UtDict* dict, bool merge);
int FlSaveDictFile(uint32_t id, const UtString* path, const UtDict* dict);
int FlLoadTableFile(uint32_t id, const UtString* path, UtTable* table);
int FlSaveTableFile(uint32_t id, const UtString* path, const UtTable* table);

// Writes size bytes as the file (id, path) the same way: staged beside it,
// then moved over the old file. FL_OK, FL_OPEN_FAILED or FL_WRITE_FAILED.
int FlSaveFileStaged(uint32_t id, const R0String* path, const void* block, uint32_t size);

// The items of a text file (separators and flags as R0TextFileLoad), each
// in the file's encoding, UTF-8 items as UTF-16.
int FlReadTextFileLines(uint32_t id, const UtString* path, UtDynamicArray<UtString>* array,
                        const UtString* separators, uint32_t flags);
int FlReadTextFileList(uint32_t id, const UtString* path, UtList<UtString>* list, const UtString* separators,
                       uint32_t flags);

int  FlFileManagerInit();
int  FlFileManagerSetup();
void FlFileManagerReset();
void FlFileManagerShutdown();
