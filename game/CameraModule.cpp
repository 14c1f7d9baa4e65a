// The main camera: its init callback by camera mode, the steps that turn
// keyboard, mouse and joypad input into the rates of its dictionary and
// apply them, the game's camera module and the post-render callback that
// draws the HUD and, in developer mode, the overlay.
#include "CameraModule.h"

#include "Blockhunt.h"
#include "BossBattle.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LightEditor.h"
#include "LoadProgress.h"
#include "MissionHud.h"
#include "MpMatrix43.h"
#include "OrbGallery.h"
#include "R0GrSystem.h"
#include "R0GrText.h"
#include "R0GrTextureDraw.h"
#include "R0InputDevice.h"
#include "R0Memory.h"
#include "RsResourceManager.h"
#include "Starwheel.h"
#include "UtString.h"
#include "VehicleRide.h"

#include <windows.h>

#include <cstdio>

// Turns keyboard, mouse and joypad input into six rates held in the camera's dictionary, then
// turns and moves the camera by them. The keyboard step adds to the rates, the mouse step replaces
// the ones it drives, and the joypad sticks fill a rate only while it is still zero. The two apply
// steps scale the rates by the frame's seconds and then clear them, so input acts in the same
// frame only if its step runs first. After rendering, the draw callback updates the HUD that
// belongs to the camera mode and, in developer mode, prints the overlay, whose frame-rate line
// stays in a static buffer between rebuilds.
bool FrameRateDisplay = false;
MyCameraModule g_CameraModule;
FreeCameraSettings g_FreeCamera;

namespace {

constexpr float FIELD_OF_VIEW = 1.0471667f;
constexpr float ASPECT_DIVISOR = 0.7044792f;
enum : uint32_t { PAD_KEY_STAR = VK_MULTIPLY };

// The overlay's two rebuilt lines, kept in the global heap for the run.
char s_rateLine[512];

bool ConsoleOpen() { return ConsoleIsOpen(); }

ObPosition* Positioned(ObBase* object) {
  // The type test must come before the static_cast, which checks nothing itself. Callers get null
  // for an object without a position and skip their work.
  return ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
}

// Reads, adds and stores back, so keys that share a rate combine: numpad 8 and numpad 5 held
// together give 80 - 80 = 0.
void AddRate(ObBase* camera, uint32_t key, float amount) {
  SetCameraRate(camera, key, CameraRate(camera, key) + amount);
}

void DrawLine(const char* text, int x, int y) {
  UtString line(text, R0_STRING_ANSI);
  R0GrDrawText(line.GetRecord(), x, y);
}

// A float as the engine's strings append it.
void AppendFloat(char* line, size_t size, float value) {
  // The line must already hold a terminated string shorter than size. Then size - used is at least
  // 1 and cannot wrap, and text that does not fit is cut off with the terminator kept.
  size_t used = strlen(line);
  snprintf(line + used, size - used, "%lf", double(value));
}
void Append(char* line, size_t size, const char* text) {
  size_t used = strlen(line);
  snprintf(line + used, size - used, "%s", text);
}

void RebuildRateLine() {
  char* line = s_rateLine;
  line[0] = 0;
  // The size is taken from the array s_rateLine, because sizeof line would give only the size of a
  // pointer.
  Append(line, sizeof s_rateLine, "FrameRate: ");
  AppendFloat(line, sizeof s_rateLine, EvEventManager::GetFrameRate());
  if (!g_GameGlobals.InfoDisplay) return;
  char tail[400];
  UtStrFixed<256> flowItem = FlowItemName, mission = g_GameGlobals.MissionName;
  // TrackIndex counts from 0 and is shown from 1, so index 4 reads as Content: 5. Long names can
  // fill tail, in which case snprintf drops the end of the text.
  snprintf(tail, sizeof tail, "  %s  Content: %lu  lesson: %s  pktID: %lu lvltbindex: %ld", flowItem.GetCString(),
           (unsigned long)(g_GameGlobals.TrackIndex + 1), mission.GetCString(), (unsigned long)uint32_t(PacketID),
           long(g_GameGlobals.RowIndex));
  Append(line, sizeof s_rateLine, tail);
}

void DrawHeroLines() {
  const HeroState& hero = g_HeroState;
  MpVector3D at = {};
  // Without a positioned hero object the coordinates keep the zeros set above, and the lines are
  // still drawn.
  if (ObPosition* object = Positioned(RsResourceManager::GetObject(hero.heroId))) object->GetPosition(&at, OB_SPACE_WORLD);
  char line[512];
  snprintf(line, sizeof line, "Zorbit Pos: %lu     %lf, %lf, %lf splin %lf", (unsigned long)hero.onGround, double(at.x),
           double(at.y), double(at.z), double(hero.splinePos));
  if (g_HeroTuning.invulnerable) Append(line, sizeof line, " Inv");
  Append(line, sizeof line, "   ZrbtSpeed (feet/sec): ");
  AppendFloat(line, sizeof line, hero.currentSpeed * 1760000.0f);
  DrawLine(line, 10, 150);
  snprintf(line, sizeof line, "camZ: %lf  AvtoSplineH= %lf  AvZoom: %lf  JHeight %lf   JSpeed:%lf gID %lu",
           double(hero.cameraDistance), double(hero.heightOnSpline), double(g_HeroTuning.lookAhead),
           double(hero.jumpHeightFactor * 400.0f), double(g_HeroTuning.fallDivisor), (unsigned long)hero.groundId);
  DrawLine(line, 10, 160);
}

void DrawInfoLines() {
  char line[256];
  // The figures are byte counts that the graphics layer hands over as int;
  // a card with 2 GB or more wraps them, so they are read back unsigned.
  const uint32_t total = uint32_t(R0GrSystemGetTotalMemory(2));
  // The subtraction is done unsigned and its result printed as signed. With 3,000,000,000 bytes
  // free at first and 2,900,000,000 now, the difference is 100,000,000 and shows as 100.00. If
  // more is free now than at first, a small negative figure appears instead of one near 4294.
  const uint32_t used = uint32_t(R0GrSystemGetInitialFreeMemory(2)) - uint32_t(R0GrSystemGetFreeMemory(2));
  snprintf(line, sizeof line, "Total Texture Mem: %6.2f, Used: %6.2f", total * 0.000001, int32_t(used) * 0.000001);
  DrawLine(line, 10, 40);
  snprintf(line, sizeof line, "Global Memory Pool Entries: %d, Level Mem entries: %d, Level2 Mem entries: %d", 0, 0, 0);
  DrawLine(line, 10, 50);
  snprintf(line, sizeof line, "Global Memory Handle Used: %d, Level Mem used: %d, Level2 Mem used: %d", 0, 0, 0);
  DrawLine(line, 10, 60);
  snprintf(line, sizeof line, "Global Memory size: %d MB, Level Mem size: %d MB, Level2 Mem size: %d MB", 0, 0, 0);
  DrawLine(line, 10, 70);
  snprintf(line, sizeof line, "Total objects: %d", int(EvEventManager::GetObjectCount()));
  DrawLine(line, 10, 80);
  switch (g_GameGlobals.CameraMode) {
  case 0: DrawHeroLines(); break;
  case 2: StarwheelDeveloperDisplay(); break;
  case 3: VehicleDrawAimValue(); break;
  case 4: BlockhuntDrawAnswers(); break;
  case 5: BossDrawCamPos(); break;
  case 6: FrontEndShowCameraPosition(); break;
  default: break;
  }
}

void DrawCameraLines(ObCamera* camera) {
  MpVector3D at = {}, up = {}, position = {};
  camera->GetPosition(&position, OB_SPACE_WORLD);
  camera->GetOrientationAt(&at);
  camera->GetOrientationUp(&up);
  MpMatrix43 m;
  // The camera hands out direction vectors, so a matrix is built from them first and the three
  // angles are taken from that.
  MpMatrix43FromAtUp(&m, &at, &up);
  float ax = 0, ay = 0, az = 0;
  MpMatrix43GetEulerAngles(&m, &ax, &ay, &az);
  char line[256];
  snprintf(line, sizeof line, "Camera Position: %lf, %lf, %lf", double(position.x), double(position.y),
           double(position.z));
  DrawLine(line, 10, 130);
  snprintf(line, sizeof line, "Camera Orientation: %lf, %lf, %lf", double(ax), double(ay), double(az));
  DrawLine(line, 10, 120);
}

}  // namespace

void MyCameraModule::Begin(ObCamera*) {
  // The edges are the first and last pixels of an 800 by 600 screen. A picture handle of 0 means
  // that nothing is drawn.
  if (picture) R0GrDrawTextureRect(picture, 0, 799, 0, 599);
}

void CameraModuleReset() {
  g_FreeCamera = FreeCameraSettings();
  g_CameraModule.picture = 0;
  // An empty line makes the draw callback rebuild it at once, without waiting for the next tenth
  // frame.
  s_rateLine[0] = 0;
}

const char* CameraOverlayRateLine() { return s_rateLine; }

float CameraRate(ObBase* camera, uint32_t key) {
  // A null camera reads as 0, and SetCameraRate ignores one, so the input steps can pass their
  // object on untested.
  if (!camera) return 0;
  return (*camera)[key].GetF32Value();
}

void SetCameraRate(ObBase* camera, uint32_t key, float value) {
  if (camera) (*camera)[key].SetF32(value);
}

void CameraObjectInit(ObBase* object, uint32_t) {
  ObCamera* camera = dynamic_cast<ObCamera*>(object);
  if (!camera) return;
  camera->SetCameraOnOff(true);
  camera->SetPostRenderCallback(CameraDrawCallback);
  g_GameGlobals.MainCamera = camera;
  camera->SetCameraModule(&g_CameraModule);
  int32_t mode = g_GameGlobals.CameraMode;
  // Mode 4 keeps the camera's own field of view and raises only the ratio, by 0.05. The other
  // modes replace both with the fixed values.
  if (mode == 4) {
    float fov = 0, ratio = 0;
    camera->GetFieldOfView(&fov, &ratio);
    camera->SetFieldOfView(fov, ratio + 0.05f);
  } else {
    camera->SetFieldOfView(FIELD_OF_VIEW, ASPECT_DIVISOR);
  }
  if (mode == 2) camera->SetViewport(0, 0, 800, 600, 0.33f, 300000.0f);
  // Modes 1 and 4 also place the camera, while the others leave its position alone. Every mode
  // turns it by about half a circle around Y; mode 3 goes 0.3 radians further and then tilts it
  // slightly around X.
  switch (mode) {
  case 1:
    camera->SetPositionXYZ(0, 0, 122.9f, OB_SPACE_WORLD);
    camera->RotateAroundY(3.14159f);
    break;
  case 3:
    camera->RotateAroundY(3.44159f);
    camera->RotateAroundX(-0.08f);
    break;
  case 4:
    camera->SetPositionXYZ(4.5f, 0, 49, OB_SPACE_WORLD);
    camera->RotateAroundZ(-0.001f);
    camera->RotateAroundY(3.16559f);
    break;
  default: camera->RotateAroundY(3.14159f); break;
  }
  const float black[4] = {0, 0, 0, 1};
  camera->SetClearColor(black);
  ShowProgressOff();
}

int FreeCameraKeysStep(ObBase* camera, uint32_t) {
  // The keys work only in developer mode, and not while the console is open, so that typing there
  // does not move the camera.
  if (ConsoleOpen() || !DeveloperMode || R0KeyboardGetState() != 2) return OB_STEP_NEXT_NOW;
  FreeCameraSettings& free = g_FreeCamera;
  if (R0KeyboardKeyPressed(VK_LCONTROL) || R0KeyboardKeyPressed(VK_RCONTROL)) free.speedFactor = 2;
  if (R0KeyboardKeyReleased(VK_LCONTROL) || R0KeyboardKeyReleased(VK_RCONTROL)) free.speedFactor = 1;
  // With Ctrl held the factor is 2, so moves run at 80 * 2 = 160 units per second and turns at
  // about 1.57 radians per second.
  float m = free.moveRate * float(free.speedFactor), t = free.turnRate * float(free.speedFactor);
  // The clearing comes before the bindings are read, so a movement key held together with the star
  // still counts in this frame.
  if (R0KeyboardKeyDown(PAD_KEY_STAR))
    for (uint32_t key : {KEY_HORZ_MOVE, KEY_VERT_MOVE, KEY_FRWD_MOVE, KEY_X_ROTATE, KEY_Y_ROTATE, KEY_Z_ROTATE})
      SetCameraRate(camera, key, 0);
  struct Binding {
    uint32_t key, rate;
    float sign;
    bool turn;
  };
  // Each row ties a key to the rate it feeds and to its direction; turn picks the turning speed t
  // over the moving speed m. A new key needs only a new row.
  const Binding bindings[] = {
      {VK_NUMPAD8, KEY_FRWD_MOVE, 1, false},  {VK_NUMPAD5, KEY_FRWD_MOVE, -1, false},
      {VK_NUMPAD3, KEY_HORZ_MOVE, 1, false},  {VK_NUMPAD1, KEY_HORZ_MOVE, -1, false},
      {VK_ADD, KEY_VERT_MOVE, 1, false},      {R0_KEY_ENTER_COPY, KEY_VERT_MOVE, -1, false},
      {VK_NUMPAD4, KEY_Y_ROTATE, 1, true},    {VK_NUMPAD6, KEY_Y_ROTATE, -1, true},
      {VK_NUMPAD7, KEY_X_ROTATE, 1, true},    {VK_NUMPAD9, KEY_X_ROTATE, -1, true},
  };
  for (const Binding& b : bindings)
    if (R0KeyboardKeyDown(b.key)) AddRate(camera, b.rate, b.sign * (b.turn ? t : m));
  return OB_STEP_NEXT_NOW;
}

int MouseLookStep(ObBase* camera, uint32_t) {
  if (g_GameGlobals.CameraMode == 1 || R0MouseGetState() != 2) return OB_STEP_NEXT_NOW;
  const FreeCameraSettings& free = g_FreeCamera;
  float dx = float(R0MouseGetDeltaX()), dy = float(R0MouseGetDeltaY());
  int buttons = R0MouseGetButtons();
  // Both buttons have to be tested first, since either single-button test below would also match
  // and the forward move could not be reached.
  if ((buttons & 3) == 3) {
    // A dy of -10 gives 10 * 20 * 5 = 1000 units per second forward. The value replaces whatever
    // the keyboard step had put into this rate.
    SetCameraRate(camera, KEY_FRWD_MOVE, -dy * free.mouseMoveFactor * 5.0f);
  } else if (buttons & 1) {
    SetCameraRate(camera, KEY_Y_ROTATE, -dx * free.mouseTurnFactor);
    SetCameraRate(camera, KEY_X_ROTATE, -dy * free.mouseTurnFactor);
  } else if (buttons & 2) {
    SetCameraRate(camera, KEY_HORZ_MOVE, dx * free.mouseMoveFactor);
    SetCameraRate(camera, KEY_VERT_MOVE, -dy * free.mouseMoveFactor);
  }
  return OB_STEP_NEXT_NOW;
}

int JoypadLookStep(ObBase* camera, uint32_t) {
  if (R0JoyPadGetPadState(0) != 2) return OB_STEP_NEXT_NOW;
  const FreeCameraSettings& free = g_FreeCamera;
  // The stick is used only while the rate is zero, so a turn already set by the keyboard or mouse
  // in this frame wins. A stick value of 100 turns at -(100 * 0.1396 / 200), about -0.07 radians
  // per second.
  if (CameraRate(camera, KEY_Y_ROTATE) == 0)
    SetCameraRate(camera, KEY_Y_ROTATE, -(float(R0JoyPadGetStickX(0, 0)) * (free.joypadTurnRate / 200.0f)));
  if (CameraRate(camera, KEY_FRWD_MOVE) == 0)
    SetCameraRate(camera, KEY_FRWD_MOVE, -(float(R0JoyPadGetStickY(0, 0)) * (free.joypadMoveRate / 100.0f)));
  uint32_t buttons = R0JoyPadGetButtons(0);
  // The buttons replace the rate without looking at it. When both buttons of a pair are held, the
  // later line decides, so 0x04 wins over 0x01.
  if (buttons & 0x01) SetCameraRate(camera, KEY_HORZ_MOVE, -free.joypadMoveRate);
  if (buttons & 0x04) SetCameraRate(camera, KEY_HORZ_MOVE, free.joypadMoveRate);
  if (buttons & 0x20) SetCameraRate(camera, KEY_VERT_MOVE, free.joypadMoveRate);
  if (buttons & 0x80) SetCameraRate(camera, KEY_VERT_MOVE, -free.joypadMoveRate);
  if (buttons & 0x08) SetCameraRate(camera, KEY_X_ROTATE, free.joypadTurnRate);
  if (buttons & 0x02) SetCameraRate(camera, KEY_X_ROTATE, -free.joypadTurnRate);
  return OB_STEP_NEXT_NOW;
}

int ApplyCameraTurnStep(ObBase* object, uint32_t) {
  ObPosition* camera = Positioned(object);
  if (!camera) return OB_STEP_NEXT_NOW;
  float dt = EvEventManager::GetSecondsDiff();
  MpVector3D up = {0, 1, 0};
  // The turn is given the world object's up direction, with plain Y as the fallback when there is
  // no positioned world object.
  if (ObPosition* world = Positioned(RsResourceManager::GetWorldObject())) world->GetOrientationUp(&up);
  camera->RotateAroundXY(CameraRate(camera, KEY_X_ROTATE) * dt, CameraRate(camera, KEY_Y_ROTATE) * dt, &up);
  camera->RotateAroundZ(CameraRate(camera, KEY_Z_ROTATE) * dt);
  // Rates last for one application only. Left standing, they would keep the camera turning after
  // the input ends, and the keyboard step would add to them frame after frame.
  for (uint32_t key : {KEY_X_ROTATE, KEY_Y_ROTATE, KEY_Z_ROTATE}) SetCameraRate(camera, key, 0);
  return OB_STEP_NEXT_NOW;
}

int ApplyCameraMoveStep(ObBase* object, uint32_t) {
  ObPosition* camera = Positioned(object);
  if (!camera) return OB_STEP_NEXT_NOW;
  float dt = EvEventManager::GetSecondsDiff();
  // The move is along the camera's own axes, so forward follows its current facing. At 80 units
  // per second, a frame of 0.02 s moves it 1.6 units.
  camera->MoveXYZ(CameraRate(camera, KEY_HORZ_MOVE) * dt, CameraRate(camera, KEY_VERT_MOVE) * dt,
                  CameraRate(camera, KEY_FRWD_MOVE) * dt, OB_SPACE_OBJECT);
  for (uint32_t key : {KEY_HORZ_MOVE, KEY_VERT_MOVE, KEY_FRWD_MOVE}) SetCameraRate(camera, key, 0);
  return OB_STEP_NEXT_NOW;
}

void CameraDrawCallback(ObCamera* camera) {
  // Modes without a case here, such as 4 and 6, get no HUD update from this callback.
  switch (g_GameGlobals.CameraMode) {
  case 1: GalleryHudUpdate(); break;
  case 0:
  case 2:
  case 3:
  case 5: HudUpdate(); break;
  default: break;
  }
  if (!DeveloperMode) return;
  R0GrSetTextTransparency(2);
  const float yellow[4] = {1, 1, 0, 1}, black[4] = {0, 0, 0, 1};
  R0GrSetTextColors(yellow, black);
  if (LightEditorActive()) LightEditorOverlay(camera);
  FogEditorOverlay(camera);
  // The rate line is rebuilt on every tenth frame, which keeps the figure readable, and also
  // whenever it is empty, so that switching the display on does not first draw a blank line.
  bool tenth = GrGraphicsManagerGetFrameCount() % 10 == 0;
  if (FrameRateDisplay || g_GameGlobals.InfoDisplay) {
    if (tenth || !s_rateLine[0]) RebuildRateLine();
    DrawLine(s_rateLine, 10, 10);
  }
  if (g_GameGlobals.InfoDisplay) DrawInfoLines();
  if (g_GameGlobals.CameraPositionDisplay && camera) DrawCameraLines(camera);
}
