// Display settings: choosing the program's full-screen setting from those
// the display enumerates, and switching between it and the desktop's.
#include "R0GrSystemInternal.h"

#include "R0Debug.h"
#include "R0System.h"
#include "R0SystemConfig.h"

// Chooses, applies and reports the display mode the program runs in, calling the system through a
// replaceable function table. R0GrSystemChooseProgramMode has to succeed first: it fills the
// program's record and publishes its address in g_R0SystemState, and the later switch to the user
// mode and the mode query depend on that record. The desktop's record is read from the same shared
// state and is not filled here. When the configuration asks for full screen or lacks resolution
// switching, the display is left unchanged. The desktop depth is 0 if no device context is
// available.
static int DesktopBits() {
  HDC dc = GetDC(GetDesktopWindow());
  int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) : 0;
  if (dc) ReleaseDC(GetDesktopWindow(), dc);
  return bits;
}

static const R0GrDisplayFunctions s_system = {EnumDisplaySettingsA, ChangeDisplaySettingsA, DesktopBits};
static R0GrDisplayFunctions s_display = s_system;

// The table is copied, so the caller's need not outlive the call; null brings the system functions
// back.
void R0GrSystemSetDisplayFunctions(const R0GrDisplayFunctions* functions) {
  s_display = functions ? *functions : s_system;
}

const R0GrDisplayFunctions* R0GrSystemDisplayFunctions() { return &s_display; }

// CDS_TEST asks whether the mode would be accepted without switching to it.
static bool Accepted(DEVMODEA* mode) {
  return s_display.changeSettings(mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL;
}

// Size and depth must match exactly. The first accepted mode at or above the wanted refresh wins,
// else the highest accepted one below it: for 75, a list of 60, 70, 85 gives 85, and a list of 60,
// 70 gives 70. On -1 the setting is left untouched.
int R0GrSystemFindDisplaySetting(uint32_t width, uint32_t height, uint32_t bits, uint32_t refresh, DEVMODEA* setting) {
  const DWORD sized = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  DEVMODEA mode = {};
  DEVMODEA fallback = {};
  bool haveFallback = false;
  for (DWORD index = 0;; ++index) {
    // The record is reset for each call, so no field of the previous mode is left over, and dmSize
    // has to be set before enumerating.
    mode = {};
    mode.dmSize = sizeof mode;
    if (!s_display.enumSettings(nullptr, index, &mode)) break;
    // Fields not flagged in dmFields cannot be relied on, so such modes are passed over.
    if ((mode.dmFields & sized) != sized) continue;
    if (mode.dmBitsPerPel != bits || mode.dmPelsWidth != width || mode.dmPelsHeight != height) continue;
    // A refresh of 0 means no preference: the first accepted mode of the right size and depth is
    // taken.
    if (refresh == 0) {
      if (!Accepted(&mode)) continue;
      *setting = mode;
      return 0;
    }
    if (!(mode.dmFields & DM_DISPLAYFREQUENCY)) continue;
    if (mode.dmDisplayFrequency >= refresh) {
      if (!Accepted(&mode)) continue;
      *setting = mode;
      return 0;
    }
    // Comparing the rates first avoids testing a mode that could not replace the fallback. On
    // equal rates the earlier one stays.
    if (haveFallback && mode.dmDisplayFrequency <= fallback.dmDisplayFrequency) continue;
    if (!Accepted(&mode)) continue;
    fallback = mode;
    haveFallback = true;
  }
  if (!haveFallback) return -1;
  *setting = fallback;
  return 0;
}

// The program's mode: unset until the device start chose it.
static DEVMODEA s_programMode;
static bool s_haveProgramMode = false;

void R0GrSystemResetDisplayState() {
  s_haveProgramMode = false;
  s_programMode = {};
  // The shared pointer is cleared only if it refers to this file's record; another record stays in
  // place.
  if (g_R0SystemState.programSettings == &s_programMode) g_R0SystemState.programSettings = nullptr;
}

// Without resolution switching the program keeps the desktop's mode.
int R0GrSystemChooseProgramMode(uint32_t width, uint32_t height) {
  const R0SystemConfig& config = g_R0SystemConfig;
  const DEVMODEA* desktop = g_R0SystemState.desktopSettings;
  // Full screen takes this path too, whether or not resolution switching is set.
  if ((config.flags & R0_CONFIG_FULL_SCREEN) || !(config.flags & R0_CONFIG_RES_SWITCH)) {
    if (desktop) {
      s_programMode = *desktop;
    } else {
      // With no desktop record the mode is all zeros but for dmSize, and still counts as chosen
      // below.
      s_programMode = {};
      s_programMode.dmSize = sizeof s_programMode;
    }
  } else {
    // Unflagged settings fall back to 32 bits and to 0, which lets the search take whatever
    // refresh rate comes first.
    uint32_t bits = (config.flags & R0_CONFIG_BIT_DEPTH) ? config.BitDepth : 32;
    uint32_t refresh = (config.flags & R0_CONFIG_REFRESH_RATE) ? uint32_t(config.RefreshRate) : 0;
    DEVMODEA setting;
    if (R0GrSystemFindDisplaySetting(width, height, bits, refresh, &setting) != 0) {
      R0DebugPrintf("ERROR - R0GrSystemInitializeDevice --> Display setting %d x %d, %d bit, %d refresh, not found!!\n",
                    int(width), int(height), int(bits), int(refresh));
      return -1;
    }
    // CDS_FULLSCREEN makes the change temporary, so it is not saved as the user's desktop setting.
    if (s_display.changeSettings(&setting, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
      R0DebugPrintf("ERROR - R0GrSystemInitializeDevice --> ChangeDisplaySettings with %d x %d, %d bit, %d refresh, "
                    "failed!!\n",
                    int(setting.dmPelsWidth), int(setting.dmPelsHeight), int(setting.dmBitsPerPel),
                    int(setting.dmDisplayFrequency));
      return -1;
    }
    // Stored only once the switch has worked; the failures above leave the earlier record and flag
    // as they were.
    s_programMode = setting;
    R0DebugPrintf("R0GrSystemInitializeDevice -- Video mode set to %d x %d, %d bit, %d refresh.\n",
                  int(setting.dmPelsWidth), int(setting.dmPelsHeight), int(setting.dmBitsPerPel),
                  int(setting.dmDisplayFrequency));
  }
  s_haveProgramMode = true;
  // Publishes the address, not a copy, so readers see later changes to the record, including a
  // reset.
  g_R0SystemState.programSettings = &s_programMode;
  return 0;
}

int R0GrSystemSetDisplayMode(int mode) {
  const R0SystemConfig& config = g_R0SystemConfig;
  // There is nothing to switch in these configurations, so the call succeeds without looking at
  // the mode.
  if ((config.flags & R0_CONFIG_FULL_SCREEN) || !(config.flags & R0_CONFIG_RES_SWITCH)) return 0;
  DEVMODEA* record = nullptr;
  if (mode == R0_DISPLAY_MODE_SYSTEM) {
    record = g_R0SystemState.desktopSettings;
  } else if (mode == R0_DISPLAY_MODE_USER) {
    // Before a program mode has been chosen there is no record, and the call ends in -1.
    record = s_haveProgramMode ? &s_programMode : nullptr;
  } else {
    R0DebugPrintf("WARNING - R0GrSystemSetDisplayMode --> display mode %d is unsupported!\n", mode);
    return -1;
  }
  if (!record) return -1;
  if (s_display.changeSettings(record, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
    R0DebugPrintf("ERROR - R0GrSystemSetDisplayMode --> ChangeDisplaySettings with %d x %d, %d bit, %d refresh, "
                  "failed!!\n",
                  int(record->dmPelsWidth), int(record->dmPelsHeight), int(record->dmBitsPerPel),
                  int(record->dmDisplayFrequency));
    return -1;
  }
  R0DebugPrintf("R0GrSystemSetDisplayMode -- Video mode set to %d x %d, %d bit, %d refresh.\n",
                int(record->dmPelsWidth), int(record->dmPelsHeight), int(record->dmBitsPerPel),
                int(record->dmDisplayFrequency));
  return 0;
}

int R0GrSystemGetDisplayMode(R0DisplayMode* mode) {
  if (!mode) return -1;
  *mode = {};
  // The output has been cleared by now, so on this failure the caller gets zeros instead of old
  // values.
  if (!s_haveProgramMode) return -1;
  mode->id = R0_DISPLAY_MODE_USER;
  mode->width = int(s_programMode.dmPelsWidth);
  mode->height = int(s_programMode.dmPelsHeight);
  mode->bitsPerPixel = int(s_programMode.dmBitsPerPel);
  mode->refreshRate = float(s_programMode.dmDisplayFrequency);
  return 0;
}
