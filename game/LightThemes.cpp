// Light themes: the seven records, their text files (written and read with
// a point for the decimals whatever the process's locale) and the effect
// steps that run in the themed lights' step lists.
#include "LightThemes.h"

#include "EvEventManager.h"
#include "ObLight.h"
#include "R0Debug.h"
#include "R0File.h"
#include "R0Loc.h"
#include "StandardObjects.h"
#include "UtString.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Keeps seven theme records in step with text files and with the lights they point to. Loading
// parses into a scratch copy, commits it only when all seven lines are good, then applies each
// record to its light and installs the step list. From then on the effect steps look their record
// up by the light they run on and keep their running state in it. Saving writes the same records
// back, so the writer and the parser must agree on field order.
LightThemeRecord g_LightThemes[LIGHT_THEME_COUNT];

const ObStepFunction LightThemeStepList[] = {LightStrobeStep,     LightRotateStep, LightPulseStep,
                                             LightColorCycleStep, NextFrameStep,   nullptr};

namespace {

// Shared by the writer and the reader, since snprintf and strtod both follow the process's locale.
char DecimalPoint() {
  const lconv* conventions = localeconv();
  return conventions && conventions->decimal_point && conventions->decimal_point[0] ? conventions->decimal_point[0]
                                                                                     : '.';
}

// --- Writing -------------------------------------------------------------

// "%f", with a point whatever the locale writes.
void PutFloat(std::string* out, float value) {
  // The longest "%f" of a float is a sign, 39 digits, a point and six decimals: 47 characters and
  // the terminator.
  char text[64];
  snprintf(text, sizeof text, "%f", double(value));
  const char point = DecimalPoint();
  // Under a comma locale "0,500000" becomes "0.500000" here.
  for (char* c = text; *c; ++c)
    if (*c == point) *c = '.';
  *out += text;
}

void PutInt(std::string* out, int32_t value) {
  char text[16];
  snprintf(text, sizeof text, "%d", int(value));
  *out += text;
}

void PutVector(std::string* out, float x, float y, float z) {
  *out += '[';
  // The blank after each comma is optional on reading, as SkipBlanks passes over it.
  PutFloat(out, x), *out += ", ";
  PutFloat(out, y), *out += ", ";
  PutFloat(out, z), *out += ']';
}

// Sixteen fields in the order ParseLine reads them; a change here needs the same change there. The
// light pointer, the running state and the fourth colour components are not written.
void PutLine(std::string* out, const LightThemeRecord& r) {
  PutInt(out, r.on ? 1 : 0), *out += '\t';
  PutVector(out, r.position.x, r.position.y, r.position.z), *out += '\t';
  PutFloat(out, r.level), *out += '\t';
  PutFloat(out, r.radius), *out += '\t';
  PutVector(out, r.colour[0], r.colour[1], r.colour[2]), *out += '\t';
  PutVector(out, r.at.x, r.at.y, r.at.z), *out += '\t';
  PutVector(out, r.up.x, r.up.y, r.up.z), *out += '\t';
  PutInt(out, r.point), *out += '\t';
  PutInt(out, r.effects), *out += '\t';
  PutInt(out, r.strobeInterval), *out += '\t';
  PutFloat(out, r.rotateX), *out += '\t';
  PutFloat(out, r.rotateY), *out += '\t';
  PutFloat(out, r.pulseStep), *out += '\t';
  PutVector(out, r.cycleA[0], r.cycleA[1], r.cycleA[2]), *out += '\t';
  PutVector(out, r.cycleB[0], r.cycleB[1], r.cycleB[2]), *out += '\t';
  PutFloat(out, r.cycleStep), *out += '\n';
}

// --- Reading: every field within [at, end) of its line -------------------

struct Cursor {
  // Moves forward as fields are read; end is exclusive and stands on the line's newline.
  const char* at;
  const char* end;
};

// Blanks only: a tab is a field separator and must stay for Tab to find.
void SkipBlanks(Cursor* c) {
  while (c->at < c->end && *c->at == ' ') ++c->at;
}

bool Take(Cursor* c, char what) {
  SkipBlanks(c);
  if (c->at >= c->end || *c->at != what) return false;
  ++c->at;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits, and for a float a point and more digits.
bool Number(Cursor* c, bool fraction, std::string* token) {
  // The cursor moves past the number only on success. "5." and ".5" pass for a float, a lone sign
  // or point does not, and an exponent is left over, so the separator check after it fails.
  SkipBlanks(c);
  token->clear();
  const char* p = c->at;
  if (p < c->end && (*p == '-' || *p == '+')) *token += *p++;
  size_t digits = 0;
  while (p < c->end && IsDigit(*p)) *token += *p++, ++digits;
  // The file's point is swapped for the locale's own, or strtod would stop at it and lose the
  // decimals.
  if (fraction && p < c->end && *p == '.') {
    *token += DecimalPoint(), ++p;
    while (p < c->end && IsDigit(*p)) *token += *p++, ++digits;
  }
  if (digits == 0 || token->size() > 60) return false;
  c->at = p;
  return true;
}

bool Float(Cursor* c, float* out) {
  std::string token;
  if (!Number(c, true, &token)) return false;
  *out = float(strtod(token.c_str(), nullptr));
  return true;
}

bool Int(Cursor* c, int32_t* out) {
  std::string token;
  if (!Number(c, false, &token)) return false;
  // strtoll stops at the 64-bit limits on overflow, so the range check also catches far longer
  // numbers; 2147483648 is already refused.
  const long long value = strtoll(token.c_str(), nullptr, 10);
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = int32_t(value);
  return true;
}

bool Vector(Cursor* c, float* x, float* y, float* z) {
  return Take(c, '[') && Float(c, x) && Take(c, ',') && Float(c, y) && Take(c, ',') && Float(c, z) && Take(c, ']');
}

// The field's separator: the tab, or after the last field the line's end.
bool Tab(Cursor* c) { return Take(c, '\t'); }

bool End(Cursor* c) {
  SkipBlanks(c);
  // Accepts lines that end in a carriage return and newline.
  if (c->at < c->end && *c->at == '\r') ++c->at;
  return c->at == c->end;
}

// The chain stops at the first bad field with the earlier ones already stored, so r must be a copy
// that can be thrown away.
bool ParseLine(Cursor c, LightThemeRecord* r) {
  int32_t on = 0;
  bool ok = Int(&c, &on) && Tab(&c) && Vector(&c, &r->position.x, &r->position.y, &r->position.z) && Tab(&c) &&
            Float(&c, &r->level) && Tab(&c) && Float(&c, &r->radius) && Tab(&c) &&
            Vector(&c, &r->colour[0], &r->colour[1], &r->colour[2]) && Tab(&c) &&
            Vector(&c, &r->at.x, &r->at.y, &r->at.z) && Tab(&c) && Vector(&c, &r->up.x, &r->up.y, &r->up.z) &&
            Tab(&c) && Int(&c, &r->point) && Tab(&c) && Int(&c, &r->effects) && Tab(&c) &&
            Int(&c, &r->strobeInterval) && Tab(&c) && Float(&c, &r->rotateX) && Tab(&c) && Float(&c, &r->rotateY) &&
            Tab(&c) && Float(&c, &r->pulseStep) && Tab(&c) &&
            Vector(&c, &r->cycleA[0], &r->cycleA[1], &r->cycleA[2]) && Tab(&c) &&
            Vector(&c, &r->cycleB[0], &r->cycleB[1], &r->cycleB[2]) && Tab(&c) && Float(&c, &r->cycleStep) &&
            End(&c);
  r->on = on != 0;
  // The pulse starts at its lower bound, which makes the first LightPulseStep turn it upwards.
  r->pulseValue = r->level;
  return ok;
}

// --- Applying ------------------------------------------------------------

void DefaultSetUp() {
  // White and off, with the pose taken from the light so that the Apply that follows leaves it
  // where it stands. The level, radius and effects keep what they held.
  for (LightThemeRecord& r : g_LightThemes) {
    r.colour[0] = r.colour[1] = r.colour[2] = r.colour[3] = 1;
    r.on = false;
    if (!r.light) continue;
    r.position = r.light->GetPositionVector(OB_SPACE_WORLD);
    r.at = r.light->GetOrientationAtVector();
    r.up = r.light->GetOrientationUpVector();
  }
}

void Apply(LightThemeRecord& r) {
  ObLight* light = r.light;
  if (!light) return;
  light->SetPosition(&r.position, OB_SPACE_WORLD);
  light->SetOrientation(&r.at, &r.up);
  light->SetColor(r.colour);
  light->SetFalloff(r.radius);
  // A level of 0.25 gives a strength of 0.75.
  light->SetStrength(1 - r.level);
  light->SetType(r.point ? 1 : 3);
  light->SetLightOnOff(r.on);
  // Installed whatever the effects are; each step checks for itself whether it has work.
  light->SetCallbackList(LightThemeStepList);
}

// The file's bytes, up to one past the bound; false when it cannot be opened.
bool ReadTheme(const char* fileName, char* buffer, uint32_t* size) {
  UtString path(fileName, R0_STRING_ANSI);
  R0File* file = R0FileOpen(R0_LOC_CURRENT_ID, path.GetRecord(), R0_FILE_READ);
  if (!file) return false;
  *size = R0FileRead(file, buffer, 1, LIGHT_THEME_FILE_BOUND + 1);
  R0FileClose(file);
  return true;
}

// Moves by step without passing the target: from 0.9 towards 1 by 0.25 gives exactly 1. The step
// must be positive.
float Towards(float value, float target, float step) {
  if (value < target) return value + step > target ? target : value + step;
  if (value > target) return value - step < target ? target : value - step;
  return value;
}

}  // namespace

// The light pointers go too, so LightThemeOf finds nothing until they are set again.
void LightThemesReset() { memset(static_cast<void*>(g_LightThemes), 0, sizeof g_LightThemes); }

LightThemeRecord* LightThemeOf(const ObBase* light) {
  if (!light) return nullptr;
  for (LightThemeRecord& r : g_LightThemes)
    if (r.light && static_cast<const ObBase*>(r.light) == light) return &r;
  return nullptr;
}

void GameSaveLightTheme(const char* name) {
  UtString path("lightTheme", R0_STRING_ANSI);
  // "12" gives "lightTheme12.txt", and null gives "lightTheme.txt". GameLoadLightTheme takes the
  // complete file name instead.
  path.AppendText(name ? name : "").AppendText(".txt");
  R0File* file = R0FileOpen(R0_LOC_CURRENT_ID, path.GetRecord(), R0_FILE_CREATE);
  if (!file) return;
  std::string text;
  for (const LightThemeRecord& r : g_LightThemes) PutLine(&text, r);
  R0FileWrite(file, text.data(), 1, uint32_t(text.size()));
  R0FileClose(file);
}

bool LightThemeParse(const char* text, uint32_t size, LightThemeRecord records[LIGHT_THEME_COUNT]) {
  if (!text || size > LIGHT_THEME_FILE_BOUND) return false;
  LightThemeRecord parsed[LIGHT_THEME_COUNT];
  // Starting from the current records carries over what the file lacks, such as the light pointer
  // and the strobe's next time.
  memcpy(static_cast<void*>(parsed), records, sizeof parsed);
  const char* at = text;
  const char* end = text + size;
  for (LightThemeRecord& r : parsed) {
    const char* lineEnd = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
    // The seventh line needs its newline as well. With six lines the last search covers zero bytes
    // and fails; text after the seventh line is ignored.
    if (!lineEnd || !ParseLine(Cursor{at, lineEnd}, &r)) return false;
    at = lineEnd + 1;
  }
  memcpy(static_cast<void*>(records), parsed, sizeof parsed);
  return true;
}

void GameLoadLightTheme(const char* fileName) {
  // The extra byte reveals an oversized file: a read of 16385 bytes exceeds the bound and
  // LightThemeParse refuses it.
  char* buffer = new (std::nothrow) char[LIGHT_THEME_FILE_BOUND + 1];
  uint32_t size = 0;
  const bool read = buffer && ReadTheme(fileName ? fileName : "", buffer, &size);
  // A failed allocation is handled like a file that cannot be opened: defaults without a warning.
  if (!read) {
    DefaultSetUp();
  } else if (!LightThemeParse(buffer, size, g_LightThemes)) {
    R0DebugPrintf("WARNING - GameLoadLightTheme --> %s is not seven complete lines of a theme within %u bytes: "
                  "the lights are set up without it\n",
                  fileName, unsigned(LIGHT_THEME_FILE_BOUND));
    DefaultSetUp();
  }
  delete[] buffer;
  for (LightThemeRecord& r : g_LightThemes) Apply(r);
}

int LightStrobeStep(ObBase* object, uint32_t) {
  LightThemeRecord* r = LightThemeOf(object);
  if (!r || !(r->effects & LIGHT_STROBE)) return OB_STEP_NEXT_NOW;
  const uint32_t now = EvEventManager::GetMilliseconds();
  // With an interval of 500, a switch at 1200 sets the next for the first run after 1700. Counting
  // from now means a long frame causes one switch, not several. The toggled state is also what a
  // save writes.
  if (now > r->nextStrobe) {
    r->on = !r->on;
    r->light->SetLightOnOff(r->on);
    r->nextStrobe = now + uint32_t(r->strobeInterval);
  }
  return OB_STEP_NEXT_NOW;
}

int LightRotateStep(ObBase* object, uint32_t) {
  LightThemeRecord* r = LightThemeOf(object);
  if (!r || !(r->effects & LIGHT_ROTATE)) return OB_STEP_NEXT_NOW;
  const float seconds = EvEventManager::GetSecondsDiff();
  // Scaled by elapsed time: 0.5 radians a second over 0.02 seconds turns 0.01. The record's at and
  // up stay as loaded.
  r->light->RotateAroundX(r->rotateX * seconds);
  r->light->RotateAroundY(r->rotateY * seconds);
  return OB_STEP_NEXT_NOW;
}

int LightPulseStep(ObBase* object, uint32_t) {
  LightThemeRecord* r = LightThemeOf(object);
  if (!r || !(r->effects & LIGHT_PULSE)) return OB_STEP_NEXT_NOW;
  // Between the bounds the direction is kept. With level 0.5 and step 0.25 the value runs 0.5,
  // 0.75, 1, 0.75, 0.5. The step is added per run, not per second.
  if (r->pulseValue <= r->level) r->pulseDirection = r->pulseStep;
  else if (r->pulseValue >= 1.0f) r->pulseDirection = -r->pulseStep;
  r->pulseValue += r->pulseDirection;
  r->light->SetStrength(1 - r->pulseValue);
  return OB_STEP_NEXT_NOW;
}

int LightColorCycleStep(ObBase* object, uint32_t) {
  LightThemeRecord* r = LightThemeOf(object);
  // Switched by cycleStep alone; effects has no bit for it.
  if (!r || !(r->cycleStep > 0)) return OB_STEP_NEXT_NOW;
  const float* target = r->cycleTarget ? r->cycleB : r->cycleA;
  for (int i = 0; i < 3; ++i) r->cycleColour[i] = Towards(r->cycleColour[i], target[i], r->cycleStep);
  bool reached = true;
  // Exact comparison works because Towards lands on the target. The turn waits for the slowest
  // channel, and the fourth, which is not moved here, must match as well.
  for (int i = 0; i < 4; ++i) reached = reached && r->cycleColour[i] == target[i];
  if (reached) r->cycleTarget = !r->cycleTarget;
  r->light->SetColor(r->cycleColour);
  return OB_STEP_NEXT_NOW;
}
