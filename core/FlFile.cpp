// File tests, text files read into string lists, and the file manager's
// steps, which put the current path back at the program's folder.
#include "FlFile.h"

#include "R0File.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0TextFile.h"
#include "UtStrFixed.h"

static const R0String* recordOf(const UtString* s) { return s ? s->GetRecord() : nullptr; }

bool FlFileExists(uint32_t id, const UtString* path) { return R0FileExists(id, recordOf(path)); }

bool FlDirectoryExists(uint32_t id, const UtString* path) { return R0LocDirectoryExists(id, recordOf(path)); }

int FlDeleteFile(uint32_t id, const UtString* path) { return R0FileDelete(id, recordOf(path)) ? 1 : 0; }

int FlReadTextFileLines(uint32_t id, const UtString* path, UtDynamicArray<UtString>* array,
                        const UtString* separators, uint32_t flags) {
  array->Clear();
  R0TextFile* file = R0TextFileLoad(id, recordOf(path), recordOf(separators), flags);
  if (!file) return FL_READ_FAILED;
  uint32_t count = R0TextFileGetCount(file);
  if (count > array->GetCapacity()) count = array->GetCapacity();
  for (uint32_t i = 0; i < count; ++i) {
    UtString* line = array->At(i);
    if (line) line->Assign(R0TextFileGetItem(file, i), R0TextFileGetEncoding(file));
  }
  R0TextFileFree(file);
  return FL_OK;
}

int FlReadTextFileList(uint32_t id, const UtString* path, UtList<UtString>* list, const UtString* separators,
                       uint32_t flags) {
  list->Clear();
  R0TextFile* file = R0TextFileLoad(id, recordOf(path), recordOf(separators), flags);
  if (!file) return FL_READ_FAILED;
  int result = FL_OK;
  for (uint32_t i = 0; i < R0TextFileGetCount(file); ++i) {
    UtString* entry = list->AddNew();
    if (!entry) {
      result = FL_NO_MEMORY;
      break;
    }
    entry->Assign(R0TextFileGetItem(file, i), R0TextFileGetEncoding(file));
  }
  R0TextFileFree(file);
  return result;
}

int FlFileManagerInit() {
  R0HeapID saved = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  int result = FlSetCurrentPath(R0_LOC_APPLICATION_ID, nullptr);
  R0MemorySetHeapID(saved);
  return result;
}

// Every level activation comes here. When the current path is the
// application's folder already, looking the folder up again (a directory
// search, slow on some file systems) would change nothing, found or not.
int FlFileManagerSetup() {
  if (!R0LocIsReady()) return FL_NOT_READY;
  uint32_t id;
  UtStrFixed<256> path;
  FlGetCurrentPath(&id, &path);
  if (id == R0_LOC_APPLICATION_ID && path.GetByteLength() == 0 && R0LocIsCurrentFolder(id)) return FL_OK;
  FlSetCurrentPath(R0_LOC_APPLICATION_ID, nullptr);
  return FL_OK;
}

void FlFileManagerReset() {}

void FlFileManagerShutdown() { R0LocationsShutdown(); }
