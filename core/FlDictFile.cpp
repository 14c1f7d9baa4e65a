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

#include <cstdio>
#include <cstring>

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

static DWORD attributesOf(R0String* path) {
  uint32_t encoding;
  const void* text = R0StringGetTextPtr(path, &encoding);
  return encoding == R0_STRING_UTF16 ? GetFileAttributesW(static_cast<const wchar_t*>(text))
                                     : GetFileAttributesA(static_cast<const char*>(text));
}

// Creates the file only when no file of its name exists; an existing one is
// neither opened nor changed.
static HANDLE createNew(R0String* path) {
  uint32_t encoding;
  const void* text = R0StringGetTextPtr(path, &encoding);
  const DWORD access = GENERIC_READ | GENERIC_WRITE;
  if (encoding == R0_STRING_UTF16) {
    if (!g_R0Wide.CreateFileW) return INVALID_HANDLE_VALUE;
    return g_R0Wide.CreateFileW(static_cast<const wchar_t*>(text), access, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return CreateFileA(static_cast<const char*>(text), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A new file beside target, of a name that no other file has: "<file>.new",
// else "<file>.new1", "<file>.new2" and so on, so that staging never opens,
// let alone overwrites, a neighbour that happens to carry such a name.
static HANDLE createStaged(const UtStrFixed<1024>& target, UtStrFixed<1024>& staged) {
  const uint32_t unit = target.GetRecord()->encoding == R0_STRING_UTF16 ? 2 : 1;
  for (uint32_t n = 0; n < 1000; ++n) {
    char suffix[16] = ".new";
    if (n) snprintf(suffix, sizeof suffix, ".new%u", unsigned(n));
    staged = target;
    staged.AppendText(suffix);
    if (staged.GetByteLength() != target.GetByteLength() + strlen(suffix) * unit) break;  // no room for it
    HANDLE file = createNew(staged.GetRecord());
    if (file != INVALID_HANDLE_VALUE) return file;
    if (attributesOf(staged.GetRecord()) == INVALID_FILE_ATTRIBUTES) break;  // not taken: the folder refuses
  }
  return INVALID_HANDLE_VALUE;
}

static bool writeWhole(HANDLE handle, const void* block, uint32_t size) {
  R0File file = {handle, 0};
  return R0FileWrite(&file, block, 1, size) == size && FlushFileBuffers(handle);
}

// A read-only file is not written over, as opening it for writing would
// refuse; the move alone would not ask on every system.
static bool isReadOnly(R0String* path) {
  DWORD attributes = attributesOf(path);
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

// Writes the block as the file (id, path): first as a staged file of its
// own in the folder the file goes to, then moved over the old file in one
// step. A target that cannot be replaced answers as a file that cannot be
// opened.
int FlSaveFileStaged(uint32_t id, const R0String* path, const void* block, uint32_t size) {
  UtStrFixed<1024> target, staged;
  if (!R0LocGetFullPath(id, path, false, target.GetRecord())) return FL_OPEN_FAILED;
  if (isReadOnly(target.GetRecord())) return FL_OPEN_FAILED;
  HANDLE file = createStaged(target, staged);
  if (file == INVALID_HANDLE_VALUE) return FL_OPEN_FAILED;

  int result = FL_OK;
  bool written = writeWhole(file, block, size);
  CloseHandle(file);
  if (!written) result = FL_WRITE_FAILED;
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
  int result = FlSaveFileStaged(id, recordOf(path), block, size);
  RsResourceFreeData(block);
  return result;
}

int FlSaveTableFile(uint32_t id, const UtString* path, const UtTable* table) {
  uint32_t size = 0;
  void* block = RsTableResCreate(table, UtEndian::GetConverter(2, 0), &size);
  if (!block) return FL_SERIALISE_FAILED;
  int result = FlSaveFileStaged(id, recordOf(path), block, size);
  RsResourceFreeData(block);
  return result;
}
