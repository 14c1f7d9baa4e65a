// The developer's light and fog editors: their starts from the console's
// keys, the key tables they run as the flow object's step (the first
// matching row acts), the selected light's tracking, and their overlays.
#include "LightEditor.h"

#include "CameraModule.h"
#include "ClCollisionShape.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LightThemes.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObLight.h"
#include "R0GrText.h"
#include "R0InputDevice.h"
#include "StandardObjects.h"
#include "UtString.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

// Lets a developer change lights and fog from the keyboard while the game runs. Starting an editor
// swaps the flow object's step list for its own, so a key-reading step runs in place of the normal
// flow until Ctrl+Q puts that back. Key presses change the selected theme record and are passed on
// to its light, or change the fog values and go to the main camera. The selected light also runs a
// list that moves it and copies its placement back into the record. Everything shares
// g_LightEditor, whose selected index must stay valid for g_LightThemes.
LightEditorState g_LightEditor;

namespace {

constexpr float COLOUR_STEP = 0.05f;
constexpr float ROTATE_STEP = 0.5487494f;

const ObStepFunction LIGHT_EDITOR_FLOW[] = {LightEditorStep, NextFrameStep, nullptr};
const ObStepFunction FOG_EDITOR_FLOW[] = {FogEditorStep, NextFrameStep, nullptr};
// The camera key, turn and move steps stand before LightEditorTrackStep, so the record takes the
// placement after this frame's movement.
const ObStepFunction LIGHT_EDITOR_LIGHT[] = {
    FreeCameraKeysStep, ApplyCameraTurnStep, ApplyCameraMoveStep, LightEditorTrackStep, LightStrobeStep,
    LightRotateStep,    LightPulseStep,      LightColorCycleStep, NextFrameStep,        nullptr};

bool Pressed(uint32_t key) { return R0KeyboardKeyPressed(key) != 0; }
bool Down(uint32_t key) { return R0KeyboardKeyDown(key) != 0; }
bool Ctrl() { return Down(VK_LCONTROL) || Down(VK_RCONTROL); }
bool Shift() { return Down(VK_LSHIFT) || Down(VK_RSHIFT); }

// The index is not checked here; LightEditorSelect is where its range is kept.
LightThemeRecord& Selected() { return g_LightThemes[g_LightEditor.selected]; }

// A theme record may have no light, so null is accepted and ignored.
void SetList(ObLight* light, const ObStepFunction* list) {
  if (light) light->SetCallbackList(list);
}

void BackToFlow() {
  if (ObBase* flow = g_GameGlobals.FlowObject) flow->SetCallbackList(FlowStepList);
}

// A step only while below 1 upwards or above 0 downwards, so a value may
// end one step past its bound.
void StepBounded(float* value, float step) {
  // From 0.98 a step of 0.05 gives 1.03, and the next step upwards then does nothing.
  if (step > 0 ? *value < 1 : *value > 0) *value += step;
}

void ApplyColour(LightThemeRecord& r) {
  if (r.light) r.light->SetColor(r.colour);
}

void ChangeColour(int component, float step) {
  LightEditorState& e = g_LightEditor;
  LightThemeRecord& r = Selected();
  // In ambient mode the keys change the background colour and leave the record's colour alone; the
  // ApplyColour at the end then just sends the light its unchanged colour.
  if (e.ambient) {
    StepBounded(&e.ambientColour[component], step);
    GrGraphicsManagerSetBackgroundColor(e.ambientColour);
  } else {
    StepBounded(&r.colour[component], step);
  }
  ApplyColour(r);
}

// The level runs against the strength: level 0.25 means strength 0.75. A positive step therefore
// dims the light. The pulse value is set to the new level as well, so a running pulse continues
// from there.
void SetLevel(float step) {
  LightThemeRecord& r = Selected();
  StepBounded(&r.level, step);
  r.pulseValue = r.level;
  if (r.light) r.light->SetStrength(1 - r.level);
}

void Toggle(int32_t effect) {
  LightThemeRecord& r = Selected();
  // The exclusive or flips just this effect's bit, and the state read afterwards is the new one.
  r.effects ^= effect;
  const bool on = r.effects & effect;
  if (effect == LIGHT_STROBE) {
    // A strobe may be stopped while it has the light dark, so switching it off turns the light on
    // again.
    if (!on) {
      r.on = true;
      if (r.light) r.light->SetLightOnOff(true);
    } else if (r.strobeInterval == 0) {
      // An interval of 0, the start value or one stepped down to it, becomes 1000 when the strobe
      // is switched on.
      r.strobeInterval = 1000;
    }
  }
  // The pulse leaves the strength wherever it had got to, so it is set back to the one given by
  // the level.
  if (effect == LIGHT_PULSE && !on && r.light) r.light->SetStrength(1 - r.level);
}

void EndEntry() { g_LightEditor.saving = g_LightEditor.loading = false; }

// Saving and loading exclude each other, and each new entry starts with an empty name.
void StartEntry(bool saving) {
  g_LightEditor.saving = saving;
  g_LightEditor.loading = !saving;
  g_LightEditor.name[0] = 0;
}

void Enter() {
  LightEditorState& e = g_LightEditor;
  if (e.saving) {
    GameSaveLightTheme(e.name);
  } else if (e.loading) {
    char file[32];
    // Loading builds the whole file name here, so 12 becomes lightTheme12.txt, whereas saving
    // passes on the bare digits.
    snprintf(file, sizeof file, "lightTheme%s.txt", e.name);
    GameLoadLightTheme(file);
  }
  EndEntry();
}

// A digit while a name is entered; the name holds three, and a fourth is
// ignored.
void AppendDigit(char digit) {
  char* name = g_LightEditor.name;
  size_t used = strlen(name);
  if (used + 1 >= sizeof g_LightEditor.name) return;
  name[used] = digit, name[used + 1] = 0;
}

// With several digits pressed in one frame the lowest wins; -1 means none.
int PressedDigit() {
  for (int d = 0; d <= 9; ++d)
    if (Pressed(uint32_t('0' + d))) return d;
  return -1;
}

// The selection is kept, so starting the editor again takes up the same light. That light returns
// to its normal theme steps.
void Leave() {
  BackToFlow();
  SetList(Selected().light, LightThemeStepList);
  g_LightEditor.lightOverlay = false;
}

void MoveToHero() {
  LightThemeRecord& r = Selected();
  ObPosition* hero = ObGetPositionObject(g_HeroState.heroId);
  if (!hero || !r.light) return;
  MpVector3D at = hero->GetPositionVector(OB_SPACE_WORLD);
  // Only the light is moved; the record's position follows when LightEditorTrackStep next runs.
  r.light->SetPosition(&at, OB_SPACE_WORLD);
}

// The rows after name entry and light selection, in the table's order.
void LightKeys() {
  LightThemeRecord& r = Selected();
  // One chain of tests, so a frame acts on a single key and earlier rows win: O and T pressed
  // together only switch the light on or off.
  if (Pressed('O')) {
    r.on = !r.on;
    if (r.light) r.light->SetLightOnOff(r.on);
  } else if (Pressed('T')) {
    r.point = r.point ? 0 : 1;
    // The light type is 1 for a point light and 3 for a directional one, matching the overlay's
    // wording.
    if (r.light) r.light->SetType(r.point ? 1 : 3);
  } else if (Pressed(VK_OEM_COMMA)) {
    SetLevel(COLOUR_STEP);
  } else if (Pressed(VK_OEM_PERIOD)) {
    SetLevel(-COLOUR_STEP);
  } else if (Pressed('Z') || Pressed('X')) {
    if (Pressed('Z')) {
      if (r.radius > 0) r.radius -= 0.25f;
    } else {
      r.radius += 0.25f;
    }
    if (r.light) r.light->SetFalloff(r.radius);
  } else if (Pressed(VK_INSERT)) {
    ChangeColour(0, COLOUR_STEP);
  } else if (Pressed(VK_DELETE)) {
    ChangeColour(0, -COLOUR_STEP);
  } else if (Pressed(VK_HOME)) {
    ChangeColour(1, COLOUR_STEP);
  } else if (Pressed(VK_END)) {
    ChangeColour(1, -COLOUR_STEP);
  } else if (Pressed(VK_PRIOR)) {
    ChangeColour(2, COLOUR_STEP);
  } else if (Pressed(VK_NEXT)) {
    ChangeColour(2, -COLOUR_STEP);
  } else if (Pressed('S')) {
    Toggle(LIGHT_STROBE);
  } else if (Pressed('D')) {
    // Goes down in hundreds while at least 1, so 100 can become 0; Toggle replaces that 0 when the
    // strobe is next switched on.
    if (r.strobeInterval >= 1) r.strobeInterval -= 100;
  } else if (Pressed('A')) {
    r.strobeInterval += 100;
  } else if (Pressed('R')) {
    Toggle(LIGHT_ROTATE);
  } else if (Pressed('P')) {
    Toggle(LIGHT_PULSE);
  } else if (Pressed(VK_OEM_4)) {
    if (r.pulseStep > 0) r.pulseStep -= 0.005f;
  } else if (Pressed(VK_OEM_6)) {
    r.pulseStep += 0.005f;
  } else if (Pressed(VK_UP)) {
    r.rotateX += ROTATE_STEP;
  } else if (Pressed(VK_DOWN)) {
    r.rotateX -= ROTATE_STEP;
  } else if (Pressed(VK_LEFT)) {
    r.rotateY += ROTATE_STEP;
  } else if (Pressed(VK_RIGHT)) {
    r.rotateY -= ROTATE_STEP;
  } else if (Pressed(VK_F7)) {
    if (r.cycleStep > 0) r.cycleStep -= 0.001f;
  } else if (Pressed(VK_F8)) {
    r.cycleStep += 0.001f;
  } else if (Pressed('C')) {
    MoveToHero();
  }
}

void DrawLine(const char* text, int y) {
  UtString line(text, R0_STRING_ANSI);
  R0GrDrawText(line.GetRecord(), 5, y);
}

}  // namespace

void LightEditorReset() { g_LightEditor = LightEditorState(); }

// The overlay flag doubles as the sign that the light editor is running; the start sets it and
// Leave clears it.
bool LightEditorActive() { return g_LightEditor.lightOverlay; }

void LightEditorStart() {
  if (ObBase* flow = g_GameGlobals.FlowObject) flow->SetCallbackList(LIGHT_EDITOR_FLOW);
  SetList(Selected().light, LIGHT_EDITOR_LIGHT);
  g_LightEditor.lightOverlay = true;
}

void FogEditorStart() {
  if (ObBase* flow = g_GameGlobals.FlowObject) flow->SetCallbackList(FOG_EDITOR_FLOW);
  g_LightEditor.fogOverlay = true;
}

void LightEditorSelect(int32_t index) {
  if (index < 0 || index >= int32_t(LIGHT_THEME_COUNT)) return;
  // The old light must get its theme steps back before the index changes, since Selected() reads
  // that index. An index out of range has already returned, leaving the current light as it is.
  SetList(Selected().light, LightThemeStepList);
  g_LightEditor.selected = index;
  SetList(Selected().light, LIGHT_EDITOR_LIGHT);
}

int LightEditorStep(ObBase*, uint32_t) {
  if (R0KeyboardGetState() != 2) return OB_STEP_NEXT_NOW;
  LightEditorState& e = g_LightEditor;
  const bool entering = e.saving || e.loading;
  // While a name is entered, digits go into the name. Otherwise 1 to 7 select a light, 0 switches
  // ambient mode, and 8 and 9 are taken without effect.
  const int digit = PressedDigit();
  if (Ctrl() && Pressed('Q')) {
    Leave();
    return OB_STEP_NEXT_FRAME;
  }
  // The Shift combinations are tested before LightKeys, where a plain S would toggle the strobe
  // instead.
  if (Shift() && Pressed('S')) StartEntry(true);
  else if (Shift() && Pressed('L')) StartEntry(false);
  else if (Pressed(VK_ESCAPE)) EndEntry();
  else if (Pressed(VK_RETURN)) {
    if (entering) Enter();
  } else if (Pressed(VK_BACK)) e.name[0] = 0;
  else if (digit >= 0 && entering) AppendDigit(char('0' + digit));
  else if (digit >= 1 && digit <= 7) {
    // Choosing the light already selected is skipped, so its step list is not set again.
    if (digit - 1 != e.selected) LightEditorSelect(digit - 1);
  } else if (digit == 8 || digit == 9) {
  } else if (digit == 0) e.ambient = !e.ambient;
  else LightKeys();
  return OB_STEP_NEXT_NOW;
}

int FogEditorStep(ObBase*, uint32_t) {
  if (R0KeyboardGetState() != 2) return OB_STEP_NEXT_NOW;
  LightEditorState& e = g_LightEditor;
  // Fetched anew on each run, and may be null; the fog values then still change but are sent
  // nowhere.
  e.fogCamera = g_GameGlobals.MainCamera;
  ObCamera* camera = e.fogCamera;
  int colour = -1;
  float step = 0;
  const struct {
    uint32_t key;
    int component;
    float step;
  } colourKeys[] = {{VK_INSERT, 0, COLOUR_STEP}, {VK_DELETE, 0, -COLOUR_STEP}, {VK_HOME, 1, COLOUR_STEP},
                    {VK_END, 1, -COLOUR_STEP},   {VK_PRIOR, 2, COLOUR_STEP},   {VK_NEXT, 2, -COLOUR_STEP}};
  // Must stand before the plain Q test, which would otherwise take the same press and switch the
  // fog.
  if (Ctrl() && Pressed('Q')) {
    BackToFlow();
    e.fogOverlay = false;
    return OB_STEP_NEXT_FRAME;
  }
  if (Pressed('Q')) {
    e.fogOn = !e.fogOn;
    if (camera) camera->SetFogOnOff(e.fogOn);
    return OB_STEP_NEXT_NOW;
  }
  // Once a row matches, colour is no longer negative, so the first pressed key in table order
  // decides.
  for (const auto& row : colourKeys)
    if (colour < 0 && Pressed(row.key)) colour = row.component, step = row.step;
  if (colour >= 0) {
    e.fogColour[colour] += step;
    const float rgba[4] = {e.fogColour[0], e.fogColour[1], e.fogColour[2], 1.0f};
    if (camera) camera->SetFogColor(rgba);
    return OB_STEP_NEXT_NOW;
  }
  // These keys act while held, moving the range by 1 on each run, whereas the colour keys act once
  // per press.
  if (Down(VK_OEM_MINUS)) e.fogNear -= 1;
  else if (Down(VK_OEM_PLUS)) e.fogNear += 1;
  else if (Down(VK_OEM_4)) e.fogFar -= 1;
  else if (Down(VK_OEM_6)) e.fogFar += 1;
  else return OB_STEP_NEXT_NOW;
  if (camera) camera->SetFogRange(e.fogNear, e.fogFar);
  return OB_STEP_NEXT_NOW;
}

int LightEditorTrackStep(ObBase* object, uint32_t) {
  LightThemeRecord* r = LightThemeOf(object);
  if (!r) return OB_STEP_NEXT_NOW;
  ObLight* light = r->light;
  r->position = light->GetPositionVector(OB_SPACE_WORLD);
  r->at = light->GetOrientationAtVector();
  r->up = light->GetOrientationUpVector();
  ClCollisionShape* shape = light->GetCollisionShape();
  // The shape is created once, when the light has none; later runs reuse it and only update its
  // sphere.
  if (!shape && (shape = ClCollisionShapeCreate()) != nullptr) light->SetCollisionShape(shape);
  const MpVector3D centre = {0, 0, 0};
  // A point light's sphere follows its radius, so changes made with Z and X show up here; a
  // directional light uses 1.0.
  if (shape) ClCollisionShapeSetSphere(shape, &centre, r->point ? r->radius : 1.0f, -1);
  return OB_STEP_NEXT_NOW;
}

void LightEditorOverlay(ObCamera* camera) {
  const LightEditorState& e = g_LightEditor;
  if (!e.lightOverlay) return;
  const LightThemeRecord& r = g_LightThemes[e.selected];
  char line[256];
  // The number shown is the index plus one, which is also the digit key that selects the light.
  snprintf(line, sizeof line, "Light: %d%s%s", int(e.selected + 1), r.on ? " On" : " Off",
           r.point ? " Point" : " Directional");
  DrawLine(line, 5);
  snprintf(line, sizeof line, "Intensity: %f", double(1 - r.level));
  DrawLine(line, 15);
  snprintf(line, sizeof line, "Radius: %f", double(r.radius));
  DrawLine(line, 25);
  snprintf(line, sizeof line, "Color: %f, %f, %f", double(r.colour[0]), double(r.colour[1]), double(r.colour[2]));
  DrawLine(line, 35);
  if (r.effects & LIGHT_STROBE) {
    snprintf(line, sizeof line, "Strobe: %d", int(r.strobeInterval));
    DrawLine(line, 45);
  }
  if (r.effects & LIGHT_ROTATE) {
    snprintf(line, sizeof line, "Rotate: %f, %f", double(r.rotateX), double(r.rotateY));
    DrawLine(line, 55);
  }
  if (r.effects & LIGHT_PULSE) {
    snprintf(line, sizeof line, "Pulse: %f", double(r.pulseStep));
    DrawLine(line, 45);
  }
  if (e.ambient) {
    snprintf(line, sizeof line, "Ambient Color: %f, %f, %f", double(e.ambientColour[0]), double(e.ambientColour[1]),
             double(e.ambientColour[2]));
    DrawLine(line, 85);
  }
  if (r.cycleStep > 0) {
    snprintf(line, sizeof line, "Color Amount: %f", double(r.cycleStep));
    DrawLine(line, 95);
  }
  if (e.saving || e.loading) {
    snprintf(line, sizeof line, "File: %s", e.name);
    DrawLine(line, 65);
  }
  // The text needs no camera; only the debug line below does.
  if (!camera) return;
  const float red[4] = {1, 0, 0, 1};
  const MpVector3D from = r.position;
  // Ends two units from the light along its facing vector: from (0, 0, 0) facing (0, 0, 1) the
  // line runs to (0, 0, 2).
  const MpVector3D to = {from.x + 2 * r.at.x, from.y + 2 * r.at.y, from.z + 2 * r.at.z};
  camera->SetDebugColor(red);
  camera->DrawDebugLine(&from, &to);
}

void FogEditorOverlay(ObCamera*) {
  const LightEditorState& e = g_LightEditor;
  if (!e.fogOverlay) return;
  char line[256];
  snprintf(line, sizeof line, "Fog Near: %f, Far: %f", double(e.fogNear), double(e.fogFar));
  DrawLine(line, 5);
  snprintf(line, sizeof line, "Fog Color: %f, %f, %f", double(e.fogColour[0]), double(e.fogColour[1]),
           double(e.fogColour[2]));
  DrawLine(line, 15);
}
