// Dictionary and table files: one big-endian block a file. A save writes the
// new file beside the old one and replaces it only once the new one is
// complete, so a failed or interrupted save never costs the old contents.
#include "FlFile.h"

#include "R0File.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"
#include "RsDictRes.h"
#include "RsResBlock.h"
#include "RsTableRes.h"
#include "UtDict.h"
#include "UtEndian.h"
#include "UtStrFixed.h"
#include "UtTable.h"

static const R0String* recordOf(const UtString* s) { return s ? s->GetRecord() : nullptr; }

// Reads a whole file into a block of the calling thread's heap.
static int loadBlock(uint32_t id, const UtString* path, uint8_t** outBlock, uint32_t* outLength) {
  R0File* file = R0FileOpen(id, recordOf(path), R0_FILE_READ);
  if (!file) return FL_OPEN_FAILED;
  int32_t size = R0FileGetSize(file);
  uint8_t* block = size > 0 ? static_cast<uint8_t*>(R0MemoryAlloc(uint32_t(size))) : nullptr;
  uint32_t read = block ? R0FileRead(file, block, 1, uint32_t(size)) : 0;
  R0FileClose(file);
  if (read == 0 || read != uint32_t(size)) {
    R0MemoryFree(block);
    return FL_READ_FAILED;
  }
  *outBlock = block;
  *outLength = read;
  return FL_OK;
}

static bool writeWhole(uint32_t id, const R0String* path, const void* block, uint32_t size) {
  R0File* file = R0FileOpen(id, path, R0_FILE_CREATE | R0_FILE_READ);
  if (!file) return false;
  bool written = R0FileWrite(file, block, 1, size) == size && FlushFileBuffers(file->handle);
  R0FileClose(file);
  return written;
}

// A read-only file is not written over, as opening it for writing would
// refuse; the move alone would not ask on every system.
static bool isReadOnly(R0String* path) {
  uint32_t encoding;
  const void* text = R0StringGetTextPtr(path, &encoding);
  DWORD attributes = encoding == R0_STRING_UTF16 ? GetFileAttributesW(static_cast<const wchar_t*>(text))
                                                 : GetFileAttributesA(static_cast<const char*>(text));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

static bool replaceFile(R0String* from, R0String* to) {
  uint32_t encoding;
  const void* source = R0StringGetTextPtr(from, &encoding);
  const void* target = R0StringGetTextPtr(to, &encoding);
  DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (encoding == R0_STRING_UTF16)
    return MoveFileExW(static_cast<const wchar_t*>(source), static_cast<const wchar_t*>(target), flags);
  return MoveFileExA(static_cast<const char*>(source), static_cast<const char*>(target), flags);
}

// Writes the block as the file (id, path): first as "<file>.new" in the
// folder the file goes to, then moved over the old file in one step. A
// target that cannot be replaced answers as a file that cannot be opened.
static int saveBlock(uint32_t id, const UtString* path, const void* block, uint32_t size) {
  UtStrFixed<1024> target, staged;
  if (!R0LocGetFullPath(id, recordOf(path), false, target.GetRecord())) return FL_OPEN_FAILED;
  if (isReadOnly(target.GetRecord())) return FL_OPEN_FAILED;
  staged = target;
  staged.AppendText(".new");
  if (staged.GetByteLength() <= target.GetByteLength()) return FL_OPEN_FAILED;  // no room for the suffix

  int result = FL_OK;
  if (!writeWhole(R0_LOC_NATIVEPATH_ID, staged.GetRecord(), block, size)) result = FL_WRITE_FAILED;
  else if (!replaceFile(staged.GetRecord(), target.GetRecord())) result = FL_OPEN_FAILED;
  if (result != FL_OK) R0FileDelete(R0_LOC_NATIVEPATH_ID, staged.GetRecord());
  return result;
}

int FlLoadDictFile(uint32_t id, const UtString* path, UtDict* dict, bool merge) {
  uint8_t* block;
  uint32_t length;
  int result = loadBlock(id, path, &block, &length);
  if (result < 0) return result;
  result = RsDictResSwap(block, nullptr, length);
  if (result >= 0) {
    if (!merge) dict->clear();
    result = RsDictResRead(block, dict, length);
  }
  R0MemoryFree(block);
  return result;
}

int FlLoadTableFile(uint32_t id, const UtString* path, UtTable* table) {
  uint8_t* block;
  uint32_t length;
  int result = loadBlock(id, path, &block, &length);
  if (result < 0) return result;
  result = RsTableResSwap(block, nullptr, length);
  if (result >= 0) result = RsTableResRead(block, table, length);
  R0MemoryFree(block);
  return result;
}

int FlSaveDictFile(uint32_t id, const UtString* path, const UtDict* dict) {
  uint32_t size = 0;
  void* block = RsDictResCreate(dict, UtEndian::GetConverter(2, 0), &size);
  if (!block) return FL_SERIALISE_FAILED;
  int result = saveBlock(id, path, block, size);
  RsResourceFreeData(block);
  return result;
}

int FlSaveTableFile(uint32_t id, const UtString* path, const UtTable* table) {
  uint32_t size = 0;
  void* block = RsTableResCreate(table, UtEndian::GetConverter(2, 0), &size);
  if (!block) return FL_SERIALISE_FAILED;
  int result = saveBlock(id, path, block, size);
  RsResourceFreeData(block);
  return result;
}
