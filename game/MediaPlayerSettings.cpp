// The media player's video settings, overridden while the program runs and
// put back at its shutdown, with a backup that outlives a run that never
// reached its shutdown.
#include "MediaPlayerSettings.h"

#include <windows.h>

namespace {

const char* const SETTINGS_KEY = "Software\\Microsoft\\MediaPlayer\\Preferences\\VideoSettings";
const char* const BACKUP_KEY = "Software\\Sumquest\\VideoSettingsBackup";

const char* s_settingsKey = SETTINGS_KEY;
const char* s_backupKey = BACKUP_KEY;

struct Setting {
  const char* name;
  uint32_t override;
};

const Setting SETTINGS[MEDIA_PLAYER_SETTING_COUNT] = {
    {"PerformanceSettings", 0}, {"UseVMR", 0},     {"UseVMROverlay", 0},    {"UseRGB", 0},
    {"UseYUV", 0},              {"UseFullScrMS", 1}, {"DontUseFrameInterpolation", 1}, {"DVDUseVMR", 0},
    {"DVDUseVMROverlay", 0},    {"DVDUseVMRFSMS", 0}, {"DVDUseSWDecoder", 0},
};

MediaPlayerSettingSave s_saved[MEDIA_PLAYER_SETTING_COUNT];

bool ReadDword(HKEY key, const char* name, uint32_t* value) {
  DWORD type = 0, size = sizeof *value;
  return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof *value;
}

void WriteDword(HKEY key, const char* name, uint32_t value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The backup holds a DWORD for a value that existed and an empty value
// of no type for one that did not.
void Backup(const char* name, const MediaPlayerSettingSave& saved) {
  HKEY backup;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, s_backupKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &backup, nullptr) !=
      ERROR_SUCCESS)
    return;
  if (saved.found) WriteDword(backup, name, uint32_t(saved.value));
  else RegSetValueExA(backup, name, 0, REG_NONE, nullptr, 0);
  RegCloseKey(backup);
}

// A backup left by a run that did not shut down holds what the values were
// before that run: they go back first, and the backup goes.
void RestoreFromBackup() {
  HKEY backup;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, s_backupKey, 0, KEY_READ, &backup) != ERROR_SUCCESS) return;
  for (const Setting& setting : SETTINGS) {
    MediaPlayerSettingSave saved;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(backup, setting.name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    uint32_t value = 0;
    saved.found = ReadDword(backup, setting.name, &value);
    saved.value = int32_t(value);
    saved.overridden = true;
    SaveMediaPlayerSetting(setting.name, 0, &saved, 0);
  }
  RegCloseKey(backup);
  RegDeleteKeyA(HKEY_CURRENT_USER, s_backupKey);
}

}  // namespace

void SaveMediaPlayerSetting(const char* name, uint32_t override, MediaPlayerSettingSave* saved, int mode) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, s_settingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  if (mode == 1) {
    uint32_t value = 0;
    *saved = {};
    if (ReadDword(key, name, &value)) *saved = {int32_t(value), true};
    Backup(name, *saved);
    WriteDword(key, name, override);
    saved->overridden = true;
  } else if (mode == 0 && saved->overridden) {
    if (saved->found) WriteDword(key, name, uint32_t(saved->value));
    else RegDeleteValueA(key, name);
    *saved = {};
  }
  RegCloseKey(key);
}

void MediaPlayerSettings(int mode) {
  if (mode == 1) RestoreFromBackup();
  for (uint32_t i = 0; i < MEDIA_PLAYER_SETTING_COUNT; ++i)
    SaveMediaPlayerSetting(SETTINGS[i].name, SETTINGS[i].override, &s_saved[i], mode);
  if (mode == 0) RegDeleteKeyA(HKEY_CURRENT_USER, s_backupKey);
}

void MediaPlayerSetKeys(const char* settings, const char* backup) {
  s_settingsKey = settings ? settings : SETTINGS_KEY;
  s_backupKey = backup ? backup : BACKUP_KEY;
}

void MediaPlayerSettingsReset() {
  for (MediaPlayerSettingSave& saved : s_saved) saved = {};
}
