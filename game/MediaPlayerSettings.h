// The media player's video settings that the movies need: eleven values of
// the current user's registry, overridden while the program runs and put
// back at its shutdown. What they held is kept first in a backup key of the
// game's own, so that a run that never reached its shutdown is mended by
// the next start, which restores from the backup before overriding again.
#pragma once
#include <cstdint>

// The value as found before the program overrode it. A missing value is
// kept apart from one that held 0xFFFFFFFF.
struct MediaPlayerSettingSave {
  int32_t value = -1;
  bool found = false;
  bool overridden = false;  // by this run: only such a value is put back
};

constexpr uint32_t MEDIA_PLAYER_SETTING_COUNT = 11;

// Mode 1 saves and overrides all eleven values, mode 0 puts them back.
void MediaPlayerSettings(int mode);
// One value of the settings key; mode 1 saves (into saved and the backup)
// and overrides, mode 0 restores from saved. Nothing when the key cannot be
// opened.
void SaveMediaPlayerSetting(const char* name, uint32_t override, MediaPlayerSettingSave* saved, int mode);

// The keys under the current user: the settings and the game's backup.
// Tests point them at scratch keys; null puts back the program's own.
void MediaPlayerSetKeys(const char* settings, const char* backup);
// The saved words back to their start state.
void MediaPlayerSettingsReset();
