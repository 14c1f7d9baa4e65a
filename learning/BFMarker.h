// Marker files of the user store: "AddingUser" beside the user table while
// one program instance adds or removes users, and "Log" in a user's folder
// while one instance holds that user's record. A marker is taken by making
// the file (or opening one that is left over) for this instance alone, and
// it is held by keeping it open: so no second instance can take a marker
// that is held, and one left behind by an instance that ended without
// giving it back (a crash, a power cut) is taken over by the next.
// The system deletes the file when the holder's handle closes, also when
// the holder's process dies.
#pragma once
#include <windows.h>

#include <cstdint>

class UtString;

enum : int { BF_MARKER_HELD_ELSEWHERE = -1 };

class BFMarker {
public:
  BFMarker() : m_handle(INVALID_HANDLE_VALUE) {}
  ~BFMarker() { Release(); }
  BFMarker(const BFMarker&) = delete;
  BFMarker& operator=(const BFMarker&) = delete;

  // 0 taken (a left-over marker taken over too), BF_MARKER_HELD_ELSEWHERE
  // when another holder has it open, or the file layer's code when the
  // file cannot be made (its folder must exist).
  int Take(uint32_t location, const UtString& path);
  // Gives the marker back; the file goes with it.
  void Release();
  bool IsHeld() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
  HANDLE m_handle;
};
