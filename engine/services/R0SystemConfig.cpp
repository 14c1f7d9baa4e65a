// The system configuration record and its reading from the program's INI.
#include "R0SystemConfig.h"

#include "R0Ini.h"

// Holds the one configuration record, which starts as a copy of the built-in values and is then
// overlaid from the INI. Each read passes the record's present value as the default, so a missing
// key changes nothing and a second read builds on the first. The built-in flags include 0x8 and
// 0x10, so the depth of 32 and the rate of 60 are valid from the start.
static const R0SystemConfig BUILT_IN = {0x4F1E, 800, 600, 32, 60.0f, 102};

R0SystemConfig g_R0SystemConfig = BUILT_IN;

void R0SystemConfigReset() { g_R0SystemConfig = BUILT_IN; }

// The boolean keys in the order they are read.
static const struct {
  const char* key;
  uint32_t flag;
} FLAG_KEYS[] = {
    {"FullScreen", R0_CONFIG_FULL_SCREEN},
    {"ResolutionSwitch", R0_CONFIG_RES_SWITCH},
    {"Borderless", R0_CONFIG_BORDERLESS},
    {"DisableShadows", R0_CONFIG_DISABLE_SHADOWS},
    {"DisableLayerTexture", R0_CONFIG_DISABLE_LAYER_TEXTURE},
    {"DisableSaveSoundSetting", R0_CONFIG_DISABLE_SAVE_SOUND_SETTING},
    {"DisableLights", R0_CONFIG_DISABLE_LIGHTS},
    {"RequireResources", R0_CONFIG_REQUIRE_RESOURCES},
    {"BackgroundWindow", R0_CONFIG_BACKGROUND_WINDOW},
    {"PauseInBackground", R0_CONFIG_PAUSE_IN_BACKGROUND},
    {"MinInBackground", R0_CONFIG_MINIMIZE_IN_BACKGROUND},
    {"DisableScreenSaver", R0_CONFIG_DISABLE_SCREEN_SAVER},
    {"DisablePowerSaving", R0_CONFIG_DISABLE_POWER_SAVING},
    {"DisableTaskKeys", R0_CONFIG_DISABLE_TASK_KEYS},
};

static uint32_t readUnsigned(const R0String* section, const char* name, uint32_t defaultValue) {
  R0String key;
  R0StringViewCString(&key, name);
  uint32_t value = defaultValue;
  R0ConfigGetUnsigned(section, &key, defaultValue, &value);
  return value;
}

int R0InitConfig() {
  R0SystemConfig& config = g_R0SystemConfig;
  R0String section;
  R0StringViewCString(&section, "R0SystemConfig");

  for (const auto& row : FLAG_KEYS) {
    // Any nonzero number turns the flag on; 0 turns it off, even where it is on by default.
    if (readUnsigned(&section, row.key, (config.flags & row.flag) ? 1 : 0)) config.flags |= row.flag;
    else config.flags &= ~row.flag;
  }

  uint32_t depth = readUnsigned(&section, "BitDepth", (config.flags & R0_CONFIG_BIT_DEPTH) ? config.BitDepth : 0);
  // Zero means no value given: BitDepth=16 stores 16, while BitDepth=0 leaves both the flag and
  // the earlier depth alone.
  if (depth) {
    config.flags |= R0_CONFIG_BIT_DEPTH;
    config.BitDepth = depth;
  }

  R0String key;
  R0StringViewCString(&key, "RefreshRate");
  float rate = (config.flags & R0_CONFIG_REFRESH_RATE) ? config.RefreshRate : 0.0f;
  R0ConfigGetFloat(&section, &key, rate, &rate);
  // As with the depth, a rate of 0 cannot clear the flag.
  if (rate != 0.0f) {
    config.flags |= R0_CONFIG_REFRESH_RATE;
    config.RefreshRate = rate;
  }

  config.DefaultWidth = readUnsigned(&section, "DefaultWidth", config.DefaultWidth);
  config.DefaultHeight = readUnsigned(&section, "DefaultHeight", config.DefaultHeight);
  return 0;
}
