// A scripted display: the settings it enumerates, which of them it
// accepts, the changes asked of it and the desktop's depth.
#pragma once
#include "R0GrSystem.h"

#include <vector>

struct DisplayScript {
  static DisplayScript& Get() {
    static DisplayScript script;
    return script;
  }

  std::vector<DEVMODEA> settings;
  std::vector<DWORD> refused;          // frequencies the display does not accept
  std::vector<DEVMODEA> tests, changes;  // what was tried with CDS_TEST, and set
  int desktopBits = 32;
  bool changeFails = false;

  static DEVMODEA Setting(DWORD width, DWORD height, DWORD bits, DWORD frequency,
                          DWORD fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = fields;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmDisplayFrequency = frequency;
    return mode;
  }

  static BOOL WINAPI Enum(LPCSTR, DWORD index, DEVMODEA* mode) {
    if (index >= Get().settings.size()) return FALSE;
    *mode = Get().settings[index];
    return TRUE;
  }
  static LONG WINAPI Change(DEVMODEA* mode, DWORD flags) {
    DisplayScript& s = Get();
    for (DWORD f : s.refused)
      if (mode->dmDisplayFrequency == f) return DISP_CHANGE_BADMODE;
    if (flags == CDS_TEST) {
      s.tests.push_back(*mode);
      return DISP_CHANGE_SUCCESSFUL;
    }
    if (s.changeFails) return DISP_CHANGE_FAILED;
    s.changes.push_back(*mode);
    return DISP_CHANGE_SUCCESSFUL;
  }
  static int Bits() { return Get().desktopBits; }

  // Installs a fresh script; the system's functions come back on destruction.
  struct Scope {
    Scope() {
      Get() = DisplayScript();
      static const R0GrDisplayFunctions functions = {Enum, Change, Bits};
      R0GrSystemSetDisplayFunctions(&functions);
    }
    ~Scope() { R0GrSystemSetDisplayFunctions(nullptr); }
  };
};
