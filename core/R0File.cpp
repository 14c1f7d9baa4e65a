// Files over the system's handles. Every name is resolved through the
// locations; ANSI paths use the 8-bit system calls, UTF-16 paths the wide
// ones, other encodings fail.
#include "R0File.h"

#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"

// Opens, transfers, moves and deletes files named by a location id and a relative path, directly
// on system handles with no buffering of its own. R0FileOpen wraps the handle from
// R0FileOpenHandle, which either tries candidate paths for an existing file or resolves one path
// for a new file. Reads, writes and seeks then share that handle's file pointer, so their order
// matters. Operations on names resolve full paths first and pick the system call by the path's
// encoding. A record from R0FileOpen must go to R0FileClose, which releases both the handle and
// the memory.
static const void* terminated(R0String* s) {
  uint32_t encoding;
  return R0StringGetTextPtr(s, &encoding);
}

namespace {

// Carries the open parameters through the untyped context pointer into openCandidate, and brings
// the opened handle back out.
struct OpenRequest {
  DWORD access, share, disposition, attributes;
  HANDLE handle;
};

}  // namespace

static HANDLE systemCreateFile(R0String* path, const OpenRequest* r) {
  if (path->encoding == R0_STRING_ANSI)
    return CreateFileA(static_cast<const char*>(terminated(path)), r->access, r->share, nullptr, r->disposition,
                       r->attributes, nullptr);
  // The wide function is reached through a pointer that may be null; a UTF-16 path then fails like
  // an unsupported encoding.
  if (path->encoding == R0_STRING_UTF16 && g_R0Wide.CreateFileW)
    return g_R0Wide.CreateFileW(static_cast<const wchar_t*>(terminated(path)), r->access, r->share, nullptr,
                                r->disposition, r->attributes, nullptr);
  return INVALID_HANDLE_VALUE;
}

// Opening an existing file straight away answers what a search for it
// would: a disk file opened is there, and "not found" means the name is not.
// Anything else (shared away, a directory, a device) is left to the
// locations' own test, so that a file found but refused still ends the
// search as before.
static R0LocAttempt openCandidate(R0String* candidate, void* context) {
  OpenRequest* r = static_cast<OpenRequest*>(context);
  HANDLE handle = systemCreateFile(candidate, r);
  if (handle == INVALID_HANDLE_VALUE) {
    // The error code is read at once, before another system call can replace it.
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? R0_LOC_NOT_THERE : R0_LOC_REFUSED;
  }
  // CreateFile also opens devices and pipes by name. Such a handle is closed here because the
  // request never receives it.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return R0_LOC_REFUSED;
  }
  r->handle = handle;
  return R0_LOC_TAKEN;
}

HANDLE R0FileOpenHandle(uint32_t id, const R0String* path, uint32_t mode) {
  bool create = (mode & R0_FILE_CREATE) != 0;
  bool exclusive = (mode & (R0_FILE_WRITE | R0_FILE_APPEND)) != 0;
  OpenRequest request;
  request.access = (exclusive || create) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // Create alone still lets others open the file for reading; adding write or append takes it
  // exclusively.
  request.share = exclusive ? 0 : FILE_SHARE_READ;
  request.disposition = create ? CREATE_ALWAYS : OPEN_EXISTING;
  request.attributes = FILE_ATTRIBUTE_NORMAL | ((mode & R0_FILE_OVERLAPPED) ? FILE_FLAG_OVERLAPPED : 0);
  request.handle = INVALID_HANDLE_VALUE;
  if (create) {
    // A new file goes to the first folder whose directory exists.
    R0LocPath full;
    // Passing false accepts a name that does not exist yet, whereas the search for an existing
    // file below passes true.
    if (!R0LocGetFullPath(id, path, false, &full.s)) return nullptr;
    request.handle = systemCreateFile(&full.s, &request);
    // The system's INVALID_HANDLE_VALUE becomes null here, so callers need only one failure test.
    if (request.handle == INVALID_HANDLE_VALUE) return nullptr;
  } else if (!R0LocTryFullPaths(id, path, true, openCandidate, &request)) {
    return nullptr;
  }
  // The pointer is moved to the end only once, at opening; a later seek can make writes land
  // elsewhere.
  if (mode & R0_FILE_APPEND) SetFilePointer(request.handle, 0, nullptr, FILE_END);
  return request.handle;
}

R0File* R0FileOpen(uint32_t id, const R0String* path, uint32_t mode) {
  HANDLE handle = R0FileOpenHandle(id, path, mode);
  if (!handle) return nullptr;
  // The record is allocated from the global heap by name, whatever heap id is current, because
  // R0FileClose frees it to that same heap.
  R0File* file = static_cast<R0File*>(R0MemoryAllocFromHeap(sizeof(R0File), R0_HEAP_GLOBAL));
  if (!file) {
    // No record will own the handle, so it has to be closed here or it would leak.
    CloseHandle(handle);
    return nullptr;
  }
  file->handle = handle;
  file->reserved = 0;
  return file;
}

void R0FileClose(R0File* file) {
  if (!file) return;
  CloseHandle(file->handle);
  R0MemoryFreeToHeap(file, R0_HEAP_GLOBAL);
}

// Bytes of count items, or 0 when the product does not fit 32 bits.
static uint32_t transferBytes(uint32_t itemSize, uint32_t count) {
  // The division tests for overflow without causing it: for 8-byte items the limit is 0x1FFFFFFF,
  // so a count of 0x20000000 gives 0 and the callers transfer nothing.
  if (itemSize == 0 || count > UINT32_MAX / itemSize) return 0;
  return itemSize * count;
}

uint32_t R0FileRead(R0File* file, void* buffer, uint32_t itemSize, uint32_t count) {
  uint32_t bytes = transferBytes(itemSize, count);
  DWORD done = 0;
  // A zero item size already makes bytes 0 and returns here, which keeps the division below from
  // dividing by zero.
  if (!file || !bytes || !ReadFile(file->handle, buffer, bytes, &done, nullptr)) return 0;
  // A trailing partial item is not counted, though the file pointer has passed it: 10 bytes read
  // as 4-byte items return 2.
  return done / itemSize;
}

uint32_t R0FileWrite(R0File* file, const void* buffer, uint32_t itemSize, uint32_t count) {
  uint32_t bytes = transferBytes(itemSize, count);
  DWORD done = 0;
  if (!file || !bytes || !WriteFile(file->handle, buffer, bytes, &done, nullptr)) return 0;
  return done / itemSize;
}

bool R0FileSeek(R0File* file, int32_t offset, int origin) {
  static const DWORD methods[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  // The origin indexes the methods table, so it must be 0 to 2.
  if (!file || origin < 0 || origin > 2) return false;
  // INVALID_SET_FILE_POINTER can also be the low half of a real position, so only the error code
  // tells failure apart; clearing it first keeps an old error from being mistaken for a new one.
  SetLastError(NO_ERROR);
  DWORD position = SetFilePointer(file->handle, offset, nullptr, methods[origin]);
  return !(position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool R0FileSeek2(R0File* file, int32_t offset, int origin) { return R0FileSeek(file, offset, origin); }

int32_t R0FileTell(R0File* file) {
  if (!file) return -1;
  // A move of zero bytes from the current position changes nothing and returns where the pointer
  // stands.
  return int32_t(SetFilePointer(file->handle, 0, nullptr, FILE_CURRENT));
}

int32_t R0FileGetSize(R0File* file) {
  if (!file) return -1;
  DWORD position = SetFilePointer(file->handle, 0, nullptr, FILE_CURRENT);
  if (position == INVALID_SET_FILE_POINTER) return -1;
  // The size is the position of the end, so the pointer really moves there; the offset saved above
  // is what the next call returns to.
  DWORD size = SetFilePointer(file->handle, 0, nullptr, FILE_END);
  SetFilePointer(file->handle, LONG(position), nullptr, FILE_BEGIN);
  return size == INVALID_SET_FILE_POINTER ? -1 : int32_t(size);
}

bool R0FileExists(uint32_t id, const R0String* path) {
  R0LocPath full;
  // The resolved path is thrown away; only whether an existing one was found matters.
  return R0LocGetFullPath(id, path, true, &full.s);
}

bool R0FileDelete(uint32_t id, const R0String* path) {
  R0LocPath full;
  if (!R0LocGetFullPath(id, path, true, &full.s)) return false;
  if (full.s.encoding == R0_STRING_ANSI) return DeleteFileA(static_cast<const char*>(terminated(&full.s)));
  if (full.s.encoding == R0_STRING_UTF16 && g_R0Wide.DeleteFileW)
    return g_R0Wide.DeleteFileW(static_cast<const wchar_t*>(terminated(&full.s)));
  return false;
}

// The source must exist; the target needs only its directory, and takes the
// source's text form.
static bool resolvePair(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to, R0LocPath* source,
                        R0LocPath* target) {
  if (!R0LocGetFullPath(fromId, from, true, &source->s)) return false;
  if (!R0LocGetFullPath(toId, to, false, &target->s)) return false;
  // The move and copy calls take both names in one character width, so the target is converted to
  // the source's encoding; a conversion that ends in another encoding fails the pair.
  return R0StringConvert(&target->s, source->s.encoding) == source->s.encoding;
}

// MoveFile does not replace an existing target file, so the move fails when the target name is
// taken.
bool R0FileMove(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to) {
  R0LocPath source, target;
  if (!resolvePair(fromId, from, toId, to, &source, &target)) return false;
  if (source.s.encoding == R0_STRING_ANSI)
    return MoveFileA(static_cast<const char*>(terminated(&source.s)), static_cast<const char*>(terminated(&target.s)));
  if (source.s.encoding == R0_STRING_UTF16 && g_R0Wide.MoveFileW)
    return g_R0Wide.MoveFileW(static_cast<const wchar_t*>(terminated(&source.s)),
                              static_cast<const wchar_t*>(terminated(&target.s)));
  return false;
}

// Both names are relative to the same location, so a different directory in the new name moves the
// file there.
bool R0FileRename(uint32_t id, const R0String* from, const R0String* to) { return R0FileMove(id, from, id, to); }

// The wide layer binds no CopyFileW; the NT family has it.
bool R0FileCopy(uint32_t fromId, const R0String* from, uint32_t toId, const R0String* to, bool overwrite) {
  R0LocPath source, target;
  if (!resolvePair(fromId, from, toId, to, &source, &target)) return false;
  // The system's last argument means "fail if the target exists", the opposite of overwrite, hence
  // the negation.
  if (source.s.encoding == R0_STRING_ANSI)
    return CopyFileA(static_cast<const char*>(terminated(&source.s)), static_cast<const char*>(terminated(&target.s)),
                     !overwrite);
  if (source.s.encoding == R0_STRING_UTF16)
    return CopyFileW(static_cast<const wchar_t*>(terminated(&source.s)),
                     static_cast<const wchar_t*>(terminated(&target.s)), !overwrite);
  return false;
}
