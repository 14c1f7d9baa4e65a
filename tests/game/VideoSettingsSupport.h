// The media player's eleven video settings as the tests see them in the
// registry: what the program sets while it runs, a user's values before it
// (two missing, one at 0xFFFFFFFF), and reads and writes of a key under the
// current user.
#pragma once
#include "MediaPlayerSettings.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>

typedef std::map<std::string, std::optional<uint32_t>> SqVideoValues;  // nullopt: missing

inline const char* const SQ_VIDEO_NAMES[MEDIA_PLAYER_SETTING_COUNT] = {
    "PerformanceSettings", "UseVMR",    "UseVMROverlay",    "UseRGB",        "UseYUV",          "UseFullScrMS",
    "DontUseFrameInterpolation", "DVDUseVMR", "DVDUseVMROverlay", "DVDUseVMRFSMS", "DVDUseSWDecoder",
};

inline SqVideoValues SqVideoOverridden() {
  SqVideoValues values;
  for (const char* name : SQ_VIDEO_NAMES) values[name] = 0u;
  values["UseFullScrMS"] = values["DontUseFrameInterpolation"] = 1u;
  return values;
}

inline SqVideoValues SqVideoBefore() {
  SqVideoValues values;
  uint32_t n = 10;
  for (const char* name : SQ_VIDEO_NAMES) values[name] = n++;
  values["UseVMR"] = 0xFFFFFFFFu;
  values["UseRGB"] = std::nullopt;
  values["DVDUseSWDecoder"] = std::nullopt;
  return values;
}

inline bool SqKeyExists(const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The key made when missing; each value written, or deleted when missing.
inline void SqWriteVideoValues(const std::string& path, const SqVideoValues& values) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, value] : values) {
    if (value) RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), 4);
    else RegDeleteValueA(key, name.c_str());
  }
  RegCloseKey(key);
}

// The eleven values; an empty map when the key is missing.
inline SqVideoValues SqReadVideoValues(const std::string& path) {
  SqVideoValues values;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (const char* name : SQ_VIDEO_NAMES) {
    uint32_t value = 0;
    DWORD type = 0, size = sizeof value;
    bool there = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
    values[name] = there && type == REG_DWORD && size == 4 ? std::optional<uint32_t>(value) : std::nullopt;
  }
  RegCloseKey(key);
  return values;
}
