// Marker files held open. The holder's handle shares reading only: a
// second instance that asks for the file alone is refused while it is
// held, and nobody can delete it from under its holder.
#include "BFMarker.h"

#include "FlFile.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "UtString.h"

static HANDLE OpenMarker(R0String* full, DWORD share, DWORD disposition) {
  const DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE;
  uint32_t encoding;
  const void* text = R0StringGetTextPtr(full, &encoding);
  if (encoding == R0_STRING_ANSI)
    return CreateFileA(static_cast<const char*>(text), access, share, nullptr, disposition, flags, nullptr);
  if (encoding == R0_STRING_UTF16 && g_R0Wide.CreateFileW)
    return g_R0Wide.CreateFileW(static_cast<const wchar_t*>(text), access, share, nullptr, disposition, flags,
                                nullptr);
  return INVALID_HANDLE_VALUE;
}

int BFMarker::Take(uint32_t location, const UtString& path) {
  if (IsHeld()) return 0;
  R0LocPath full;
  if (!R0LocGetFullPath(location, path.GetRecord(), false, &full.s)) return FL_OPEN_FAILED;
  // A new marker, else the one left there when nobody has it open; the
  // file may vanish between the two attempts, so they are repeated.
  for (int attempt = 0; attempt < 8; ++attempt) {
    m_handle = OpenMarker(&full.s, FILE_SHARE_READ, CREATE_NEW);
    if (IsHeld()) return 0;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return FL_OPEN_FAILED;
    m_handle = OpenMarker(&full.s, 0, OPEN_EXISTING);
    if (IsHeld()) return 0;
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) return BF_MARKER_HELD_ELSEWHERE;
    if (error != ERROR_FILE_NOT_FOUND) return FL_OPEN_FAILED;
  }
  return FL_OPEN_FAILED;
}

void BFMarker::Release() {
  if (!IsHeld()) return;
  CloseHandle(m_handle);
  m_handle = INVALID_HANDLE_VALUE;
}
