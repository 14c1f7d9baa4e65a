// Light themes: seven records that set a level's lights at once and give
// them running effects (strobe, rotation, pulse, colour cycling), read from
// and written to small tab-separated text files.
#pragma once
#include <cstdint>

#include "MpVector3D.h"
#include "ObBase.h"

class ObLight;

constexpr uint32_t LIGHT_THEME_COUNT = 7;
// A theme file is read whole up to this many bytes, room for seven lines of
// the largest numbers a float prints; a longer file is refused.
constexpr uint32_t LIGHT_THEME_FILE_BOUND = 16384;

enum : int32_t { LIGHT_STROBE = 1, LIGHT_ROTATE = 2, LIGHT_PULSE = 4 };

struct LightThemeRecord {
  ObLight* light;
  bool on;
  MpVector3D position;
  float level;  // the strength is 1 - level; the pulse's lower bound
  float radius;
  float colour[4];
  MpVector3D at, up;
  int32_t point;  // 0 directional
  int32_t effects;
  float cycleA[4], cycleB[4];
  int32_t strobeInterval;  // milliseconds
  float rotateX, rotateY;  // radians a second
  float pulseStep;
  float cycleStep;  // cycling runs while above 0
  uint32_t nextStrobe;
  float pulseValue, pulseDirection;
  float cycleColour[4];
  int32_t cycleTarget;  // 0 towards A, 1 towards B
};
extern LightThemeRecord g_LightThemes[LIGHT_THEME_COUNT];
// Every record zero-filled, as at the program's start.
void LightThemesReset();

// The four effect steps, then the restart.
extern const ObStepFunction LightThemeStepList[6];

// Writes "lightTheme" + name + ".txt" in the current folder, created anew.
void GameSaveLightTheme(const char* name);
// Reads the whole file name given and applies it to the records' lights;
// a missing or refused file gives the default set-up (all seven off).
void GameLoadLightTheme(const char* fileName);
// The seven lines of a theme within these bytes into the records' file
// fields; false, with the records untouched, unless all seven are complete
// and well formed.
bool LightThemeParse(const char* text, uint32_t size, LightThemeRecord records[LIGHT_THEME_COUNT]);
// The theme record of a light, or null.
LightThemeRecord* LightThemeOf(const ObBase* light);

int LightStrobeStep(ObBase* light, uint32_t argument);
int LightRotateStep(ObBase* light, uint32_t argument);
int LightPulseStep(ObBase* light, uint32_t argument);
int LightColorCycleStep(ObBase* light, uint32_t argument);
