// Locations: the table of base folders, set up once at start-up, and the
// operations that resolve (id, relative path) into native paths and work on
// directories there. ANSI paths go to the 8-bit system calls, UTF-16 paths to
// the wide ones; any other encoding fails.
#include "R0Loc.h"

#include <shlobj.h>

#include <cstring>

#include "R0Debug.h"
#include "R0Ini.h"
#include "R0Memory.h"
#include "R0MultiByte.h"

// Most operations here are one walk, walkPaths: it finds the table entry for the id, joins each of
// its folders with the normalised path, and gives each candidate to a test or to the caller's own
// attempt until one ends the walk. Creating and removing directories happen inside such tests.
// R0LocationsStaticInit fills the shared tables s_static and s_dynamic and notes the process's
// directory, and until then ids other than complete native paths resolve to nothing. Directory
// searches stand apart: they resolve their folder once and then keep their state in an R0LocFind
// record.
static const uint32_t STATIC_COUNT = 6;
static const uint32_t DYNAMIC_COUNT = 4;
static const uint32_t FOLDER_CAPACITY = 512;  // base folders of kinds 0 to 4
static const DWORD SYSTEM_CHARS = 256;        // module, temp, current-directory and full-path queries

// Indexed by id minus R0_LOC_CURRENT_ID. Slot 0 is the current folder, which R0LocSetCurrentPath
// rewrites in place; an entry with count 0 is not set up.
static R0LocEntry s_static[STATIC_COUNT];
static R0LocEntry s_dynamic[DYNAMIC_COUNT];
// The process's directory as it was at the end of set-up, which R0LocRestoreDirectory goes back
// to.
static char s_startupDirectory[FOLDER_CAPACITY];

// ---- Characters of ANSI and UTF-16 paths ----

static uint32_t unitSize(const R0String* s) {
  // A size of 0 marks an encoding whose characters cannot be addressed by position. unitCount then
  // reports no characters, so searches find nothing.
  if (s->encoding == R0_STRING_ANSI) return 1;
  if (s->encoding == R0_STRING_UTF16) return 2;
  return 0;
}

static uint32_t unitCount(const R0String* s) {
  uint32_t size = unitSize(s);
  return size ? s->length / size : 0;
}

static uint32_t unitAt(const R0String* s, uint32_t i) {
  // The UTF-16 unit is put together from its bytes, low byte first. The index must be below
  // unitCount, as nothing here checks it.
  if (unitSize(s) == 2) return s->data[2 * i] | (s->data[2 * i + 1] << 8);
  return s->data[i];
}

static int32_t lastUnit(const R0String* s, uint32_t c) {
  // Counting down from one past the end lets the unsigned index stop at 0. In "C:\Data\a.txt" the
  // last backslash is at position 7.
  for (uint32_t i = unitCount(s); i > 0; --i)
    if (unitAt(s, i - 1) == c) return int32_t(i - 1);
  return -1;
}

static bool isEmpty(const R0String* s) { return !s || s->length == 0; }

// Cuts a path at a character position; positions outside leave it whole.
static void cutAt(R0String* s, int32_t position) {
  // The -1 of a failed search falls outside and leaves the text whole. A cut changes just the
  // length, so the old bytes remain behind the new end.
  if (position >= 0 && uint32_t(position) < unitCount(s)) s->length = uint32_t(position) * unitSize(s);
}

static const void* terminated(R0String* s) {
  uint32_t encoding;
  return R0StringGetTextPtr(s, &encoding);
}

// ---- Native calls by encoding ----

static bool pathAttributes(R0String* path, DWORD* attributes) {
  // Starting from the invalid handle makes an unsupported encoding or an unbound wide call end as
  // "not found". The attributes mean something only when the result is true.
  HANDLE find = INVALID_HANDLE_VALUE;
  if (path->encoding == R0_STRING_ANSI) {
    WIN32_FIND_DATAA data;
    find = FindFirstFileA(static_cast<const char*>(terminated(path)), &data);
    *attributes = data.dwFileAttributes;
  } else if (path->encoding == R0_STRING_UTF16 && g_R0Wide.FindFirstFileW) {
    WIN32_FIND_DATAW data;
    find = g_R0Wide.FindFirstFileW(static_cast<const wchar_t*>(terminated(path)), &data);
    *attributes = data.dwFileAttributes;
  }
  if (find == INVALID_HANDLE_VALUE) return false;
  // The search was opened for the attributes of its first match, so the handle is released at
  // once.
  FindClose(find);
  return true;
}

static bool isFile(R0String* path) {
  DWORD attributes;
  return pathAttributes(path, &attributes) && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static bool isDirectory(R0String* path) {
  DWORD attributes;
  return pathAttributes(path, &attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static bool systemCreateDirectory(R0String* path) {
  if (path->encoding == R0_STRING_ANSI) return CreateDirectoryA(static_cast<const char*>(terminated(path)), nullptr);
  if (path->encoding == R0_STRING_UTF16 && g_R0Wide.CreateDirectoryW)
    return g_R0Wide.CreateDirectoryW(static_cast<const wchar_t*>(terminated(path)), nullptr);
  return false;
}

static bool systemRemoveDirectory(R0String* path) {
  if (path->encoding == R0_STRING_ANSI) return RemoveDirectoryA(static_cast<const char*>(terminated(path)));
  if (path->encoding == R0_STRING_UTF16 && g_R0Wide.RemoveDirectoryW)
    return g_R0Wide.RemoveDirectoryW(static_cast<const wchar_t*>(terminated(path)));
  return false;
}

// The wide layer binds no SetCurrentDirectoryW; the NT family has it.
static bool systemSetCurrentDirectory(R0String* path) {
  if (path->encoding == R0_STRING_ANSI) return SetCurrentDirectoryA(static_cast<const char*>(terminated(path)));
  if (path->encoding == R0_STRING_UTF16) return SetCurrentDirectoryW(static_cast<const wchar_t*>(terminated(path)));
  return false;
}

static bool systemMove(R0String* from, R0String* to) {
  // The system call takes both names in one form, so the target is converted in place to the
  // source's encoding. A target that cannot be converted stops the move.
  if (R0StringConvert(to, from->encoding) != from->encoding) return false;
  if (from->encoding == R0_STRING_ANSI)
    return MoveFileA(static_cast<const char*>(terminated(from)), static_cast<const char*>(terminated(to)));
  if (from->encoding == R0_STRING_UTF16 && g_R0Wide.MoveFileW)
    return g_R0Wide.MoveFileW(static_cast<const wchar_t*>(terminated(from)),
                              static_cast<const wchar_t*>(terminated(to)));
  return false;
}

// The full path of a folder as written in a configuration value; the text as
// written when the system cannot make one.
static void makeFullPath(R0String* path) {
  if (path->encoding == R0_STRING_ANSI) {
    char full[SYSTEM_CHARS];
    DWORD n = GetFullPathNameA(static_cast<const char*>(terminated(path)), SYSTEM_CHARS, full, nullptr);
    // On a buffer too small the system returns the size it needs, so a result of 256 or more means
    // that nothing usable was written and the path stays as it is.
    if (n > 0 && n < SYSTEM_CHARS) R0StringAssign(path, full, n, R0_STRING_ANSI);
  } else if (path->encoding == R0_STRING_UTF16 && g_R0Wide.GetFullPathNameW) {
    wchar_t full[SYSTEM_CHARS];
    DWORD n = g_R0Wide.GetFullPathNameW(static_cast<const wchar_t*>(terminated(path)), SYSTEM_CHARS, full, nullptr);
    // The system counts characters and the string counts bytes, hence n * 2.
    if (n > 0 && n < SYSTEM_CHARS) R0StringAssign(path, full, n * 2, R0_STRING_UTF16);
  }
}

static bool createDirectoryTree(R0String* path) {
  // An existing directory ends the recursion. For C:\Data\Saves\One with C:\Data present, the
  // calls go up to C:\Data, then Saves is created and One after it.
  if (isDirectory(path)) return true;
  int32_t cut = lastUnit(path, '\\');
  // Without a backslash there is no parent left to try, so a missing drive or bare name fails
  // here.
  if (cut < 0) return false;
  R0LocPath parent;
  R0StringCopy(&parent.s, path);
  cutAt(&parent.s, cut);
  if (!createDirectoryTree(&parent.s)) return false;
  return systemCreateDirectory(path);
}

// ---- The tests run on each candidate path ----

typedef bool (*LocTest)(R0String* path);

// Accepts a path without looking at the disk, so the first candidate that can be built is the
// answer.
static bool testAny(R0String*) { return true; }
static bool testIsFile(R0String* path) { return isFile(path); }
static bool testIsDirectory(R0String* path) { return isDirectory(path); }
static bool testCreateTree(R0String* path) { return createDirectoryTree(path); }
// The removal is part of the test: the walk goes on to the next folder when nothing was removed
// and stops at the first success. The system removes empty directories only.
static bool testRemove(R0String* path) { return isDirectory(path) && systemRemoveDirectory(path); }

static bool testDirectoryOfPath(R0String* path) {
  // For a file about to be written: the file may be missing, but the folder in front of its last
  // backslash must exist.
  int32_t cut = lastUnit(path, '\\');
  if (cut < 0) return false;
  R0LocPath directory;
  R0StringCopy(&directory.s, path);
  cutAt(&directory.s, cut);
  return isDirectory(&directory.s);
}

// ---- Resolving ----

static R0LocEntry* findEntry(uint32_t id) {
  if (id >= R0_LOC_CURRENT_ID && id < R0_LOC_CURRENT_ID + STATIC_COUNT) {
    R0LocEntry* entry = &s_static[id - R0_LOC_CURRENT_ID];
    // An entry that was not set up is treated like an unknown id, so callers may count on at least
    // one folder.
    return entry->count ? entry : nullptr;
  }
  if (id >= R0_LOC_DYNAMIC_ID && id < R0_LOC_DYNAMIC_ID + DYNAMIC_COUNT) {
    R0LocEntry* entry = &s_dynamic[id - R0_LOC_DYNAMIC_ID];
    return entry->count ? entry : nullptr;
  }
  return nullptr;
}

// A path with "/" becomes a backslash path that starts with one.
static const R0String* normalizePath(const R0String* path, R0LocPath* scratch) {
  // A path without "/" is returned as it came, without a copy. Otherwise the result lives in
  // scratch, which must outlast its use.
  if (isEmpty(path) || lastUnit(path, '/') < 0) return path;
  R0StringClear(&scratch->s);
  // The separator goes in first, so that "save/a.txt" becomes "\save\a.txt" and a path that
  // already starts with a slash gets no second one.
  if (unitAt(path, 0) != '/' && unitAt(path, 0) != '\\') R0StringAssign(&scratch->s, "\\", 1, R0_STRING_ANSI);
  R0StringAppendString(&scratch->s, path);
  uint32_t size = unitSize(&scratch->s);
  // Writing the low byte is enough in UTF-16 as well, since the high byte of "/" is already zero.
  for (uint32_t i = 0; i < unitCount(&scratch->s); ++i)
    if (unitAt(&scratch->s, i) == '/') scratch->s.data[i * size] = '\\';
  return &scratch->s;
}

// Text written into a string takes the string to the text's form, so an
// ANSI path joined to a UTF-16 folder would lose every character of the
// folder that the code page lacks: the path is made UTF-16 first. False when
// that cannot be done.
static bool buildPath(R0String* out, const R0String* folder, const R0String* path) {
  R0StringCopy(out, folder);
  // With no path the candidate is the folder itself, without a trailing backslash.
  if (isEmpty(path)) return true;
  R0LocPath wide;
  if (out->encoding == R0_STRING_UTF16 && path->encoding != R0_STRING_UTF16) {
    R0StringCopy(&wide.s, path);
    if (R0StringConvert(&wide.s, R0_STRING_UTF16) != R0_STRING_UTF16) return false;
    path = &wide.s;
  }
  // The separator is added just when the path does not bring its own: "C:\Game" with "data\a.txt"
  // or with "\data\a.txt" gives the same result.
  if (unitAt(path, 0) != '\\') {
    if (out->encoding == R0_STRING_UTF16) R0StringAppend(out, L"\\", 2, R0_STRING_UTF16);
    else R0StringAppend(out, "\\", 1, R0_STRING_ANSI);
  }
  R0StringAppendString(out, path);
  return true;
}

// The result goes to the caller's record; a record too small for the whole
// path gets it cut, and a cut path is no answer.
static bool handOut(R0String* out, const R0String* built, bool found) {
  // Without a record the caller wants just the yes or no. With one, the last candidate is copied
  // even when nothing was found, so the record has no meaning after false.
  if (!out) return found;
  R0StringCopy(out, built);
  return found && out->length == built->length && out->encoding == built->encoding;
}

// What one candidate path tells a walk: take it, try the next, or end the
// walk without an answer.
enum Probe { PROBE_NEXT, PROBE_FOUND, PROBE_STOP };

// A walk either runs its test on each candidate, or lets the caller try the
// candidate first and runs the test only where the caller cannot tell.
struct Prober {
  // When attempt is null the test decides alone. Otherwise the test is the fallback for an answer
  // that is neither taken nor not there.
  LocTest test;
  R0LocAttemptFunction attempt;
  void* context;
};

static Probe probe(const Prober& prober, R0String* path) {
  if (!prober.attempt) return prober.test(path) ? PROBE_FOUND : PROBE_NEXT;
  switch (prober.attempt(path, prober.context)) {
  case R0_LOC_TAKEN: return PROBE_FOUND;
  case R0_LOC_NOT_THERE: return PROBE_NEXT;
  // The attempt failed without saying that the file is missing. If the test finds it, the walk
  // stops, because going on would pick up another file from a folder of lower rank.
  default: return prober.test(path) ? PROBE_STOP : PROBE_NEXT;
  }
}

static bool walkPaths(const Prober& prober, uint32_t id, const R0String* path, R0String* out, bool firstOnly) {
  if (path && path->length && unitSize(path) == 0) return false;  // no character positions
  R0LocPath built;
  if (id == R0_LOC_NATIVEPATH_ID) {
    // A complete native path needs a backslash after its first character: "C:\a.txt" has one at 2
    // and is used as given, without the table. "\a.txt" has it at 0, so it falls back to the
    // current folder.
    int32_t backslash = isEmpty(path) ? -1 : lastUnit(path, '\\');
    if (backslash > 0) {
      R0StringCopy(&built.s, path);
      return handOut(out, &built.s, probe(prober, &built.s) == PROBE_FOUND);
    }
    R0DebugPrintf("WARNING: Location R0_LOC_NATIVEPATH_ID used with a partial path!!\n");
    id = R0_LOC_CURRENT_ID;
  }
  R0LocEntry* entry = findEntry(id);
  if (!entry) return false;

  R0LocPath normal;
  const R0String* relative = normalizePath(path, &normal);
  // firstOnly matters for an empty path alone. With three folders, an empty path is tried once
  // when it is set and three times when it is not; a path with text is tried against all three
  // either way.
  uint32_t tries = (!isEmpty(relative) || !firstOnly) ? entry->count : 1;
  Probe result = PROBE_NEXT;
  for (uint32_t i = 0; i < tries && result == PROBE_NEXT; ++i) {
    // A candidate that cannot be built leaves the result at PROBE_NEXT, so the walk goes on to the
    // next folder.
    if (buildPath(&built.s, entry->folders[i], relative)) result = probe(prober, &built.s);
  }
  return handOut(out, &built.s, result == PROBE_FOUND);
}

static bool forEachPath(LocTest test, uint32_t id, const R0String* path, R0String* out, bool firstOnly) {
  return walkPaths(Prober{test, nullptr, nullptr}, id, path, out, firstOnly);
}

bool R0LocGetFullPath(uint32_t id, const R0String* path, bool mustExist, R0String* out) {
  // When the file must exist, the first folder that holds it wins. Otherwise the first folder in
  // which its directory exists wins, whether or not the file is there.
  return forEachPath(mustExist ? testIsFile : testDirectoryOfPath, id, path, out, true);
}

bool R0LocTryFullPaths(uint32_t id, const R0String* path, bool mustExist, R0LocAttemptFunction attempt,
                       void* context) {
  // No output record is passed, because attempt has already seen each path. False covers both "not
  // found" and a walk stopped by a failed attempt.
  return walkPaths(Prober{mustExist ? testIsFile : testDirectoryOfPath, attempt, context}, id, path, nullptr, true);
}

bool R0LocResolvePath(R0String* out, const R0String* path, uint32_t id) {
  return forEachPath(testAny, id, path, out, true);
}

bool R0LocDirectoryExists(uint32_t id, const R0String* path) {
  return forEachPath(testIsDirectory, id, path, nullptr, false);
}

bool R0LocCreateDirectory(uint32_t id, const R0String* path) {
  // With a path given, later folders are tried when creation fails in an earlier one; with none,
  // only the first folder itself is created.
  return forEachPath(testCreateTree, id, path, nullptr, true);
}

bool R0LocRemoveDirectory(uint32_t id, const R0String* path) {
  return forEachPath(testRemove, id, path, nullptr, false);
}

bool R0LocSetCurrentPath(uint32_t id, const R0String* path) {
  R0LocPath found;
  if (!forEachPath(testIsDirectory, id, path, &found.s, false)) return false;
  // This changes the table's slot for the current folder and leaves the process's own directory
  // alone; R0LocChangeDirectory does the opposite.
  R0String* current = s_static[0].count ? s_static[0].folders[0] : nullptr;
  if (!current) return false;
  // A folder the record cannot hold whole stays where it was.
  if (found.s.length + (found.s.encoding == R0_STRING_UTF16 ? 2 : 1) > current->capacity) return false;
  R0StringCopy(current, &found.s);
  return true;
}

bool R0LocIsCurrentFolder(uint32_t id) {
  const R0LocEntry* entry = findEntry(id);
  const R0String* current = s_static[0].count ? s_static[0].folders[0] : nullptr;
  // An entry with several folders cannot equal the current one, even if one of them does.
  if (!entry || entry->count != 1 || !current) return false;
  const R0String* folder = entry->folders[0];
  // The comparison is byte for byte, so the same folder in other letter case or another encoding
  // counts as different.
  return folder->encoding == current->encoding && folder->length == current->length &&
         memcmp(folder->data, current->data, folder->length) == 0;
}

bool R0LocChangeDirectory(uint32_t id, const R0String* path) {
  R0LocPath found;
  // The directory must exist in one of the entry's folders before the process is moved there; the
  // table's current folder is not touched.
  return forEachPath(testIsDirectory, id, path, &found.s, false) && systemSetCurrentDirectory(&found.s);
}

bool R0LocRestoreDirectory() { return SetCurrentDirectoryA(s_startupDirectory); }

bool R0LocMoveDirectoryTo(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to) {
  R0LocPath source, target;
  // The source has to be an existing directory, while the target is merely built. Neither search
  // goes past the first folder that gives a path.
  if (!R0LocResolvePath(&source.s, from, fromId) || !isDirectory(&source.s)) return false;
  if (!R0LocResolvePath(&target.s, to, toId)) return false;
  return systemMove(&source.s, &target.s);
}

bool R0LocMoveDirectory(uint32_t id, const R0String* from, const R0String* to) {
  return R0LocMoveDirectoryTo(id, from, id, to);
}

// ---- Path names ----

bool R0LocGetApplicationFileName(bool withoutExtension, R0String* out) {
  char module[SYSTEM_CHARS];
  DWORD n = GetModuleFileNameA(nullptr, module, SYSTEM_CHARS);
  // A result that fills the buffer means the name was cut, and a cut name would lead to the wrong
  // file.
  if (n == 0 || n >= SYSTEM_CHARS) return false;
  const char* name = module;
  for (DWORD i = 0; i < n; ++i)
    if (module[i] == '\\') name = module + i + 1;
  uint32_t length = uint32_t(module + n - name);
  if (withoutExtension) {
    // The last dot ends the name, so "Demo.v2.exe" gives "Demo.v2". A name without a dot is kept
    // whole.
    for (uint32_t i = length; i > 0; --i)
      if (name[i - 1] == '.') {
        length = i - 1;
        break;
      }
  }
  R0StringAssign(out, name, length, R0_STRING_ANSI);
  return true;
}

bool R0LocGetFileName(const R0String* path, R0String* out) {
  // The output is emptied before the path is read, so the two must be different strings.
  R0StringClear(out);
  if (isEmpty(path)) return true;
  int32_t separator = lastUnit(path, '/');
  // Backslashes are looked for just when the path has no "/".
  if (separator < 0) separator = lastUnit(path, '\\');
  // With no separator, -1 + 1 gives 0 and the whole path is the name. A path that ends in its
  // separator has no name and gives false.
  uint32_t start = uint32_t(separator + 1);
  if (separator >= 0 && start == unitCount(path)) return false;
  R0StringAssign(out, path->data + start * unitSize(path), path->length - start * unitSize(path), path->encoding);
  return true;
}

bool R0LocGetFileExtension(const R0String* path, R0String* out) {
  R0StringClear(out);
  int32_t dot = isEmpty(path) ? -1 : lastUnit(path, '.');
  if (dot < 0) return false;
  // The offset is that of the dot, so the extension includes it: "a.txt" gives ".txt".
  uint32_t offset = uint32_t(dot) * unitSize(path);
  R0StringAssign(out, path->data + offset, path->length - offset, path->encoding);
  return true;
}

// ---- Directory search ----

R0LocFind* R0LocFindBegin(uint32_t id, const R0String* directory, const R0String* pattern) {
  // This prepares the pattern and does not touch the disk; the search opens with R0LocFindFirst or
  // the first R0LocFindNext. The caller ends it with R0LocFindEnd.
  R0LocPath path;
  if (!R0LocResolvePath(&path.s, directory, id)) return nullptr;
  R0StringAppend(&path.s, "\\", 1, R0_STRING_ANSI);
  if (pattern) R0StringAppendString(&path.s, pattern);
  else R0StringAppend(&path.s, "*.*", 3, R0_STRING_ANSI);

  R0LocFind* find = static_cast<R0LocFind*>(R0MemoryAllocZeroed(sizeof(R0LocFind)));
  if (!find) return nullptr;
  // Zeroed memory is not enough here: the close function tells an open search from a closed one by
  // the invalid handle value.
  find->handle = INVALID_HANDLE_VALUE;
  // A pattern that does not fit is left empty, which finds nothing.
  R0StringGetText(find->pattern, sizeof find->pattern, R0_STRING_ANSI, &path.s);
  return find;
}

static bool isDotEntry(const WIN32_FIND_DATAA* data) {
  // Only directories can be the two dot entries, so a file is passed through before its name is
  // looked at.
  if (!(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const char* name = data->cFileName;
  return (name[0] == '.' && name[1] == 0) || (name[0] == '.' && name[1] == '.' && name[2] == 0);
}

// Moves past "." and ".."; true when the system has nothing more.
static bool skipDotEntries(R0LocFind* find) {
  while (isDotEntry(&find->data))
    if (!FindNextFileA(find->handle, &find->data)) return true;
  return false;
}

void R0LocFindClose(R0LocFind* find) {
  if (!find) return;
  // The handle and the active mark are reset together, so closing again does nothing, and the
  // record can be searched again from the start.
  if (find->handle != INVALID_HANDLE_VALUE) FindClose(find->handle);
  find->handle = INVALID_HANDLE_VALUE;
  find->active = 0;
}

bool R0LocFindFirst(R0LocFind* find) {
  // The result reads backwards from most functions here: true means there is no entry, and false
  // means data holds one.
  if (!find) return true;
  // Closing first lets the same record restart its search without leaking the earlier handle.
  R0LocFindClose(find);
  find->handle = FindFirstFileA(find->pattern, &find->data);
  if (find->handle == INVALID_HANDLE_VALUE) return true;
  find->active = 1;
  // A folder with nothing but the dot entries counts as empty, and its handle is released at once.
  if (skipDotEntries(find)) {
    R0LocFindClose(find);
    return true;
  }
  return false;
}

bool R0LocFindNext(R0LocFind* find) {
  if (!find) return true;
  // A search not yet begun, or closed, starts here, so a loop can be written with R0LocFindNext
  // alone.
  if (!find->active) return R0LocFindFirst(find);
  if (!FindNextFileA(find->handle, &find->data)) return true;
  return skipDotEntries(find);
}

bool R0LocFindGetName(R0LocFind* find, R0String* out) {
  if (!find) return false;
  R0StringAssignCString(out, find->data.cFileName, R0_STRING_ANSI);
  return true;
}

// These are the low 32 bits of the size, which is the whole size for files below 4 GiB.
uint32_t R0LocFindGetSize(R0LocFind* find) { return find ? find->data.nFileSizeLow : 0; }

bool R0LocFindIsFile(R0LocFind* find) {
  return find && !(find->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool R0LocFindIsDirectory(R0LocFind* find) {
  return find && (find->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

void R0LocFindEnd(R0LocFind* find) {
  if (!find) return;
  // The system handle has to go before the record that holds it.
  R0LocFindClose(find);
  R0MemoryFree(find);
}

// ---- Set-up ----

static R0String** newFolderList(uint32_t count) {
  return static_cast<R0String**>(R0MemoryAllocZeroed(count * uint32_t(sizeof(R0String*))));
}

static bool setSingleFolder(R0LocEntry* entry, R0String* folder) {
  // The folder belongs to this function from here on: the entry takes it, or it is freed on
  // failure. Null is accepted so that a failed creation can be passed straight in.
  if (!folder) return false;
  entry->folders = newFolderList(1);
  if (!entry->folders) {
    R0StringFree(folder);
    return false;
  }
  entry->folders[0] = folder;
  entry->count = 1;
  return true;
}

static R0String* newFixedFolder(const char* text, uint32_t length) {
  // The record gets the full capacity rather than the text's length, because R0LocSetCurrentPath
  // later writes other paths into slot 0.
  R0String* folder = R0StringCreateSized(FOLDER_CAPACITY);
  if (folder) R0StringAssign(folder, text, length, R0_STRING_DEFAULT);
  return folder;
}

// The program's folder: the module file name cut at its last backslash.
static uint32_t applicationFolder(char* folder) {
  // The buffer must hold SYSTEM_CHARS characters. "C:\Game\demo.exe" is 16 long; the cut comes
  // after 8, position 7 becomes the terminator, and the result is "C:\Game" with length 7.
  DWORD n = GetModuleFileNameA(nullptr, folder, SYSTEM_CHARS);
  if (n == 0 || n >= SYSTEM_CHARS) return 0;
  while (n > 0 && folder[n - 1] != '\\') --n;
  if (n == 0) return 0;
  folder[n - 1] = 0;
  return n - 1;
}

typedef HRESULT(WINAPI* SHGetFolderPathAFunction)(HWND, int, HANDLE, DWORD, LPSTR);

static uint32_t shellFolder(int csidl, char* folder) {
  // The function is looked up at run time, so a system without the library gives 0 here instead of
  // keeping the program from starting.
  HMODULE library = LoadLibraryA("ShFolder.dll");
  if (!library) return 0;
  SHGetFolderPathAFunction get = reinterpret_cast<SHGetFolderPathAFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "SHGetFolderPathA")));
  bool ok = get && SUCCEEDED(get(nullptr, csidl, nullptr, 0, folder));
  FreeLibrary(library);
  return ok ? uint32_t(lstrlenA(folder)) : 0;
}

static uint32_t tempFolder(char* folder) {
  DWORD n = GetTempPathA(SYSTEM_CHARS, folder);
  if (n == 0 || n >= SYSTEM_CHARS) return 0;
  while (n > 0 && folder[n - 1] != '\\') --n;
  if (n == 0) return 0;
  // The system's answer ends in a backslash, which is cut because buildPath adds its own.
  folder[n - 1] = 0;
  R0LocPath path;
  R0StringAssign(&path.s, folder, n - 1, R0_STRING_ANSI);
  // The temporary folder may be named but not exist, so it is created; failing that, the location
  // counts as unavailable.
  return createDirectoryTree(&path.s) ? n - 1 : 0;
}

// The program's folder is listed by an element that is that folder or a
// folder below it. Whole path components count, so C:\GameData does not
// list C:\Game.
static bool isProgramFolder(const R0String* list, uint32_t start, uint32_t end, const char* program,
                            uint32_t programLength) {
  R0LocPath element;
  uint32_t size = unitSize(list);
  R0StringAssign(&element.s, list->data + start * size, (end - start) * size, list->encoding);
  // The program's folder is known in ANSI, so the element is compared in that form. One that
  // cannot be converted counts as not listed.
  if (R0StringConvert(&element.s, R0_STRING_ANSI) != R0_STRING_ANSI) return false;
  // This also guarantees that the comparison below has programLength bytes to read.
  if (element.s.length < programLength) return false;
  const char* text = reinterpret_cast<const char*>(element.s.data);
  if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, int(programLength), program, int(programLength)) !=
      CSTR_EQUAL)
    return false;
  // With the program in C:\Game, length 7, the element C:\Game\mods has a backslash at position 7
  // and counts.
  return element.s.length == programLength || text[programLength] == '\\' || text[programLength] == '/';
}

static bool setupResourcePath(R0LocEntry* entry) {
  char program[SYSTEM_CHARS];
  uint32_t programLength = applicationFolder(program);
  if (!programLength) return false;

  R0String section, key, programView;
  R0StringViewCString(&section, "R0Loc");
  R0StringViewCString(&key, "ResourcePath");
  R0StringViewCString(&programView, program);
  R0LocPath value;
  // With no setting, the value is the program's folder, so the list below has one element and
  // nothing is added to it.
  if (R0ConfigGetString(&section, &key, &programView, &value.s) != 0 || unitSize(&value.s) == 0)
    R0StringCopy(&value.s, &programView);

  // The list is split twice by the same rule: first to count, then to fill. Both loops must agree,
  // since the count sizes the folder array.
  uint32_t elements = 1;
  bool listed = false;
  uint32_t units = unitCount(&value.s);
  for (uint32_t i = 0, start = 0; i <= units; ++i) {
    // The extra turn at i == units closes the last element, which has no semicolon behind it.
    if (i < units && unitAt(&value.s, i) != ';') continue;
    if (i < units) ++elements;
    listed = listed || isProgramFolder(&value.s, start, i, program, programLength);
    start = i + 1;
  }

  // "D:\Data;E:\Mods" has two elements; if neither is in the program's folder, there are 2 + 1 = 3
  // slots.
  uint32_t count = elements + (listed ? 0 : 1);
  entry->folders = newFolderList(count);
  if (!entry->folders) return false;
  // The count is set before the slots are filled, so that after a failure halfway freeEntry also
  // releases the folders already made.
  entry->count = uint16_t(count);
  uint32_t size = unitSize(&value.s), n = 0;
  for (uint32_t i = 0, start = 0; i <= units; ++i) {
    if (i < units && unitAt(&value.s, i) != ';') continue;
    R0LocPath element;
    R0StringAssign(&element.s, value.s.data + start * size, (i - start) * size, value.s.encoding);
    element.s.encoding = value.s.encoding;  // an empty element keeps the list's encoding
    // An empty element is left empty, as there is no path text to complete.
    if (element.s.length) makeFullPath(&element.s);
    entry->folders[n] = R0StringCreateInline(element.s.data, element.s.length, element.s.encoding);
    if (!entry->folders[n++]) return false;
    start = i + 1;
  }
  if (!listed) {
    // The program's folder goes last, so every configured folder is searched before it.
    entry->folders[n] = R0StringCreateInline(program, programLength, R0_STRING_ANSI);
    if (!entry->folders[n]) return false;
  }
  return true;
}

static bool setupLocation(uint32_t kind) {
  R0LocEntry* entry = &s_static[kind];
  entry->kind = kind;
  // This kind reads the INI file through the location table itself, so the base folders of the
  // lower kinds must be in place first.
  if (kind == 5) return setupResourcePath(entry);
  char folder[MAX_PATH + 1] = {};
  uint32_t length = 0;
  // Kinds 0 and 1 both start at the program's folder but get separate records, so changing the
  // current folder does not move the other.
  if (kind <= 1) length = applicationFolder(folder);
  else if (kind == 2) length = shellFolder(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, folder);
  else if (kind == 3) length = shellFolder(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, folder);
  else length = tempFolder(folder);
  return length && setSingleFolder(entry, newFixedFolder(folder, length));
}

static void setupDynamicPaths() {
  static const char* const keys[DYNAMIC_COUNT] = {"DynamicPath0", "DynamicPath1", "DynamicPath2", "DynamicPath3"};
  R0String section, key;
  R0StringViewCString(&section, "R0Loc");
  for (uint32_t n = 0; n < DYNAMIC_COUNT; ++n) {
    R0LocEntry* entry = &s_dynamic[n];
    entry->kind = 5;
    R0LocPath value;
    R0StringViewCString(&key, keys[n]);
    // These locations are optional. A missing setting leaves count at 0, and findEntry then treats
    // the id as unknown.
    if (R0ConfigGetString(&section, &key, nullptr, &value.s) != 0 || value.s.length == 0) continue;
    // A relative setting is completed against the process's directory at set-up, so later
    // directory changes do not move it.
    makeFullPath(&value.s);
    setSingleFolder(entry, R0StringCreateInline(value.s.data, value.s.length, value.s.encoding));
  }
}

static void freeEntry(R0LocEntry* entry) {
  // The null check covers entries that have no list. The entry is reset afterwards, so a second
  // call has nothing left to free.
  for (uint32_t i = 0; entry->folders && i < entry->count; ++i) R0StringFree(entry->folders[i]);
  R0MemoryFree(entry->folders);
  *entry = R0LocEntry{};
}

void R0LocationsShutdown() {
  for (R0LocEntry& entry : s_static) freeEntry(&entry);
  for (R0LocEntry& entry : s_dynamic) freeEntry(&entry);
}

bool R0LocationsStaticInit() {
  R0LocationsShutdown();  // a second set-up starts from an empty table
  // The order of kinds matters, as the last one depends on those before it. On a failure the entry
  // at fault is emptied, and the earlier ones stay until R0LocationsShutdown.
  for (uint32_t kind = 0; kind < STATIC_COUNT; ++kind) {
    if (!setupLocation(kind)) {
      freeEntry(&s_static[kind]);
      return false;
    }
  }
  // This comes after the fixed locations because it reads the program's INI file through them, and
  // its outcome does not affect the result.
  setupDynamicPaths();
  GetCurrentDirectoryA(SYSTEM_CHARS, s_startupDirectory);
  return true;
}

bool R0LocIsReady() { return true; }
