// The system configuration record: display, window and behaviour settings
// read from section R0SystemConfig of the program's INI file at start-up.
#pragma once
#include <cstdint>

enum : uint32_t {
  R0_CONFIG_FULL_SCREEN = 0x1,
  R0_CONFIG_RES_SWITCH = 0x2,
  R0_CONFIG_BORDERLESS = 0x4,
  R0_CONFIG_BIT_DEPTH = 0x8,
  R0_CONFIG_REFRESH_RATE = 0x10,
  R0_CONFIG_DISABLE_SHADOWS = 0x20,
  R0_CONFIG_REQUIRE_RESOURCES = 0x40,
  R0_CONFIG_BACKGROUND_WINDOW = 0x80,
  R0_CONFIG_PAUSE_IN_BACKGROUND = 0x100,
  R0_CONFIG_MINIMIZE_IN_BACKGROUND = 0x200,
  R0_CONFIG_APP_ICON = 0x400,
  R0_CONFIG_DISABLE_SCREEN_SAVER = 0x800,
  R0_CONFIG_DISABLE_POWER_SAVING = 0x1000,
  R0_CONFIG_DISABLE_LIGHTS = 0x2000,
  R0_CONFIG_DISABLE_TASK_KEYS = 0x4000,
  R0_CONFIG_DISABLE_LAYER_TEXTURE = 0x8000,
  R0_CONFIG_DISABLE_SAVE_SOUND_SETTING = 0x10000,
};

struct R0SystemConfig {
  uint32_t flags;
  uint32_t DefaultWidth;
  uint32_t DefaultHeight;
  uint32_t BitDepth;    // valid while R0_CONFIG_BIT_DEPTH is set
  float    RefreshRate;  // valid while R0_CONFIG_REFRESH_RATE is set
  uint16_t IconId;
};

extern R0SystemConfig g_R0SystemConfig;

// Puts the record back to its built-in values.
void R0SystemConfigReset();

// Fills the record from section R0SystemConfig; keys that are missing keep
// the values the record has. Always 0.
int R0InitConfig();
