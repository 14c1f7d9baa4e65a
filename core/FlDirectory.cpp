// Directory operations with the file layer's result codes, and the file
// layer's current path: a location id and a relative path that location
// 0x40000000 always resolves to.
#include "FlDirIterator.h"
#include "FlFile.h"
#include "R0Loc.h"
#include "UtStrFixed.h"

static uint32_t s_currentId = 0;
static UtStrFixed<256> s_currentPath;

static const R0String* recordOf(const UtString* s) { return s ? s->GetRecord() : nullptr; }

static bool isEmpty(const UtString* s) { return !s || s->GetByteLength() == 0; }

int FlCreateDirectory(uint32_t id, const UtString* path) {
  if (R0LocDirectoryExists(id, recordOf(path))) return FL_DIRECTORY_EXISTS;
  return R0LocCreateDirectory(id, recordOf(path)) ? FL_OK : FL_CREATE_DIRECTORY_FAILED;
}

int FlRemoveDirectory(uint32_t id, const UtString* path, bool recursive) {
  if (recursive) return FlRemoveDirectoryTree(id, path);
  return R0LocRemoveDirectory(id, recordOf(path)) ? FL_OK : FL_REMOVE_DIRECTORY_FAILED;
}

int FlChangeDirectory(uint32_t id, const UtString* path) {
  return R0LocChangeDirectory(id, recordOf(path)) ? FL_OK : FL_CHANGE_DIRECTORY_FAILED;
}

int FlRestoreDirectory() { return R0LocRestoreDirectory() ? FL_OK : FL_CHANGE_DIRECTORY_FAILED; }

int FlSetCurrentPath(uint32_t id, const UtString* path) {
  // The new pair is built first: a path too long for the pair's record would
  // be cut, and a cut pair no longer leads back to its folder.
  UtString next;
  if (id == R0_LOC_CURRENT_ID) {
    next = s_currentPath;
    if (!isEmpty(path)) {
      // Joined in UTF-16 when either part is: text appended in ANSI would
      // take a UTF-16 pair to ANSI and lose what the code page lacks.
      UtString name = *path;
      if (next.GetRecord()->encoding == R0_STRING_UTF16 || name.GetRecord()->encoding == R0_STRING_UTF16) {
        if (R0StringConvert(next.GetRecord(), R0_STRING_UTF16) != R0_STRING_UTF16 ||
            R0StringConvert(name.GetRecord(), R0_STRING_UTF16) != R0_STRING_UTF16)
          return FL_SET_CURRENT_PATH_FAILED;
        if (next.GetByteLength()) R0StringAppend(next.GetRecord(), L"/", 2, R0_STRING_UTF16);
      } else if (next.GetByteLength()) {
        next.AppendText("/");
      }
      next.AppendRecord(name.GetRecord());
    }
  } else if (path) {
    next = *path;
  }
  uint32_t terminator = next.GetRecord()->encoding == R0_STRING_UTF16 ? 2 : 1;
  if (next.GetByteLength() + terminator > 256) return FL_SET_CURRENT_PATH_FAILED;

  if (!R0LocSetCurrentPath(id, recordOf(path))) return FL_SET_CURRENT_PATH_FAILED;
  if (id != R0_LOC_CURRENT_ID) s_currentId = id;
  s_currentPath = next;
  return FL_OK;
}

void FlGetCurrentPath(uint32_t* outId, UtString* outPath) {
  if (outId) *outId = s_currentId;
  if (outPath) *outPath = s_currentPath;
}

// A directory link (junction or symbolic link) has the reparse-point
// attribute; a tree walk removes the link and never follows it.
static bool currentFolderIsLink() {
  UtString folder;
  if (!R0LocResolvePath(folder.GetRecord(), nullptr, R0_LOC_CURRENT_ID)) return false;
  R0String* record = folder.GetRecord();
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (record->encoding == R0_STRING_ANSI) attributes = GetFileAttributesA(folder.GetCString());
  else if (record->encoding == R0_STRING_UTF16) {
    uint32_t encoding;
    attributes = GetFileAttributesW(static_cast<const wchar_t*>(R0StringGetTextPtr(record, &encoding)));
  }
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Deletes the files and removes the directories of the current folder; a
// file that cannot be deleted does not stop the walk, a directory does.
static int removeCurrentFolderEntries() {
  FlDirIterator entries(R0_LOC_CURRENT_ID);
  UtStrFixed<256> name;
  for (entries.First(); !entries.IsDone(); entries.Next()) {
    entries.GetName(&name);
    if (!entries.IsDirectory()) {
      FlDeleteFile(R0_LOC_CURRENT_ID, &name);
      continue;
    }
    int result = FlRemoveDirectoryTree(R0_LOC_CURRENT_ID, &name);
    if (result < 0) return result;
  }
  return FL_OK;
}

int FlRemoveDirectoryTree(uint32_t id, const UtString* path) {
  if (!FlDirectoryExists(id, path)) return FL_NO_DIRECTORY;

  // The saved pair comes back as it was, and location 0x40000000 to the very
  // folder it named, even when the pair could not find that folder again.
  uint32_t savedId;
  UtStrFixed<256> savedPath;
  FlGetCurrentPath(&savedId, &savedPath);
  UtString savedFolder;
  R0LocResolvePath(savedFolder.GetRecord(), nullptr, R0_LOC_CURRENT_ID);

  if (FlSetCurrentPath(id, path) != FL_OK) return FL_REMOVE_DIRECTORY_FAILED;
  int result = currentFolderIsLink() ? FL_OK : removeCurrentFolderEntries();

  s_currentId = savedId;
  s_currentPath = savedPath;
  R0LocSetCurrentPath(R0_LOC_NATIVEPATH_ID, savedFolder.GetRecord());

  if (result < 0) return result;
  return R0LocRemoveDirectory(id, recordOf(path)) ? FL_OK : FL_REMOVE_DIRECTORY_FAILED;
}
