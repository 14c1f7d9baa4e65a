// The front end's set-up for the screen the selector names, the camera that
// flies the menu spline behind it and glides over the mission map, and its
// keys.
#include "FrontEnd.h"

#include "CameraModule.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "LevelMusic.h"
#include "LevelObjects.h"
#include "MissionSetup.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObSpline.h"
#include "ObjectText.h"
#include "ProgressScreens.h"
#include "R0GrText.h"
#include "R0InputDevice.h"
#include "SignInScreen.h"
#include "SnSoundManager.h"
#include "TrackChoice.h"
#include "UtString.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>

FrontEndDialogState DialogState = {false, false, nullptr};
bool QuitRequested = false;
ButtonCursorState ButtonCursor = {nullptr, nullptr, nullptr, {0, 0, 0, 0}};
// FrontEndReset writes these same three values, so a changed default has to be changed in both
// places.
FrontEndCameraState FrontEndCamera = {0.0f, 0.02f, 0.0f};

namespace {

enum : int { STEP_NEXT_NOW = 1101 };
constexpr uint32_t MENU_SPLINE = 0x01600008, MAP_SPLINE = 0x01600009;
constexpr uint32_t KEYPAD_ENTER = 0x97;

void ClearCursorItems() {
  ButtonCursor.pressed = ButtonCursor.hover = ButtonCursor.highlighted = nullptr;
}

void GraphicsLook() {
  const float background[4] = {0.25f, 0.3f, 0.2f, 1.0f}, grid[4] = {0, 1, 0, 1};
  GrGraphicsManagerSetBackgroundColor(background);
  GrGraphicsManagerSetGridColor(grid);
  GrGraphicsManagerSetGridSize(100, 1, 100);
  GrGraphicsManagerShowGrid(0);
}

// The global is stored before the null test, so when no camera can be created MainCamera reads
// null and does not go on pointing at an earlier one. OpenMovieWindow relies on this when it tests
// the pointer.
void MainCamera() {
  ObCamera* camera = ObCreateCameraType40500002();
  g_GameGlobals.MainCamera = camera;
  if (!camera) return;
  EvEventManager::ActivateObject(camera);
  camera->SetCameraModule(&g_CameraModule);
}

void BuildScreen() {
  switch (FrontEndScreen) {
  case FRONT_END_SIGN_IN: ShowSignInScreen(); break;
  case FRONT_END_MISSION_MAP: ShowMissionMap(); break;
  case FRONT_END_PROGRESS_REPORT: ShowProgressReport(); break;
  case FRONT_END_TRACK_CHOICE: ShowTrackChoice(); break;
  case FRONT_END_MOVIE: FrontEndPlayMovie(); break;
  default: break;
  }
}

// A movie screen starts no music and leaves MissionMusicChannel as it was. LevelMusicChoice is
// called for the mission map too, though its answer is replaced there.
void Music() {
  if (FrontEndScreen == FRONT_END_MOVIE) return;
  uint32_t music = LevelMusicChoice(0);
  if (FrontEndScreen == FRONT_END_MISSION_MAP) music = MISSION_MAP_MUSIC;
  MissionMusicChannel = SnSoundManager::PlaySoundDefault(music, nullptr);
}

// The position moves on; the spline it flies.
ObSpline* AdvanceCamera(int32_t dt) {
  FrontEndCameraState& c = FrontEndCamera;
  if (FrontEndScreen != FRONT_END_MISSION_MAP) {
    // At 0.00001 per millisecond a lap from 0 to 0.998 takes about 99,800 ms, and then the
    // position starts over at 0.
    c.position = c.position < 0.998f ? c.position + float(dt) * 0.00001f : 0.0f;
    return GetSplineObject(MENU_SPLINE);
  }
  const float target = c.mapTarget;
  // Braking begins within 0.02 of the target and grows as the gap closes. With target 0.575 and
  // position 0.565 it is (0.02 - 0.01) / 100 = 0.0001, which cancels a full mapSpeed, so the glide
  // settles about 0.01 short of its target.
  const float braking = c.position > target - 0.02f ? (0.02f - (target - c.position)) / 100.0f : 0.0f;
  // The map camera is moved only while its target lies ahead; a target behind the position leaves
  // it standing, which is why the key step sends the position back to 0 for its lowest stop.
  if (target > c.position) c.position += float(dt) * (c.mapSpeed - braking);
  // From rest the speed needs about 3,300 ms to reach 0.0001. It grows whether or not the camera
  // moves, so a new glide starts softly only if mapSpeed is set to 0 first.
  if (c.mapSpeed < 0.0001f) c.mapSpeed += float(dt) * 0.00000003f;
  return GetSplineObject(MAP_SPLINE);
}

void PlaceOnSpline(ObPosition* camera, ObSpline* spline) {
  const float t = FrontEndCamera.position;
  MpVector3D at = {}, ahead = {}, up = {};
  spline->GetPositionAt(t, &at);
  // The camera looks at a point 0.05 further along, held below the spline's end: at 0.96 the sum
  // is past 1, so 0.9999 is used.
  spline->GetPositionAt(t + 0.05f < 1.0f ? t + 0.05f : 0.9999f, &ahead);
  camera->SetPosition(&at, OB_SPACE_WORLD);
  // The camera's present up vector is handed back with the new direction; the spline gives
  // positions only.
  camera->GetOrientationUp(&up);
  MpVector3D look = {ahead.x - at.x, ahead.y - at.y, ahead.z - at.z};
  const float length = std::sqrt(look.x * look.x + look.y * look.y + look.z * look.z);
  // The new position is already set here, so the camera moves but keeps its last orientation, and
  // the division by zero is avoided.
  if (length <= 0) return;  // nowhere to look along
  look = {look.x / length, look.y / length, look.z / length};
  camera->SetOrientation(&look, &up);
}

}  // namespace

void FrontEndReset() {
  DialogState = {false, false, nullptr};
  QuitRequested = false;
  ButtonCursor = {nullptr, nullptr, nullptr, {0, 0, 0, 0}};
  FrontEndCamera = {0.0f, 0.02f, 0.0f};
}

void FrontEndInit() {
  g_GameGlobals.CameraMode = 6;
  CreateFlowObject();
  GraphicsLook();
  MainCamera();
  // The dialog and the cursor's items went with the last level's heap.
  DialogState.open = false;
  DialogState.dialog = nullptr;
  ClearCursorItems();
  // With no movie named yet, the sign-in screen gives way to the logo. When that ends, FlowStep
  // recognises both names and loads the front end again; MovieName is filled by then, so the other
  // branch is taken and sign-in appears.
  if (FrontEndScreen == FRONT_END_SIGN_IN && MovieName.GetLength() == 0) {
    FlowItemName.Assign("FrontEnd/BFLogo", R0_STRING_ANSI);
    FrontEndScreen = FRONT_END_MOVIE;
    MovieName.Assign("BFLogo.wmv", R0_STRING_ANSI);
  } else {
    // This also replaces the item name when a sequence movie is to play, so FlowStep does not take
    // that movie for the logo and goes on to the next row.
    FlowItemName.Assign("FrontEnd/SignIn", R0_STRING_ANSI);
  }
  ConsoleInit();
  // Only the position restarts; mapTarget and mapSpeed survive, so the map glides from 0 to the
  // stop chosen last.
  FrontEndCamera.position = 0.0f;
  LabelFontsClear();
  std::srand(EvEventManager::GetMilliseconds());
  BuildScreen();
  Music();
}

int FrontEndCameraStep(ObBase* object, uint32_t) {
  ObSpline* spline = AdvanceCamera(FrameMilliseconds());
  // ObIsPositioned has to come first, since the static_cast checks nothing itself. The position
  // has advanced by now even if nothing can be placed.
  if (spline && ObIsPositioned(object)) PlaceOnSpline(static_cast<ObPosition*>(object), spline);
  return STEP_NEXT_NOW;
}

int FrontEndPointerProbeStep(ObBase* object, uint32_t) {
  if (ObCamera* camera = dynamic_cast<ObCamera*>(object)) {
    MpVector3D point = {};
    camera->ScreenToWorld(float(R0MouseGetX()), float(R0MouseGetY()), 15.0f, &point);
  }
  return STEP_NEXT_NOW;
}

int FrontEndKeyStep(ObBase*, uint32_t) {
  if (R0KeyboardGetState() != 2) return STEP_NEXT_NOW;
  const bool enter = R0KeyboardKeyPressed(VK_RETURN) || R0KeyboardKeyPressed(KEYPAD_ENTER);
  if (enter && FrontEndScreen == FRONT_END_SIGN_IN && !DialogState.open) SignInEnterKey();
  if (DeveloperMode && R0KeyboardKeyPressed('C')) {
    FrontEndCameraState& c = FrontEndCamera;
    c.mapSpeed = 0.0f;
    // Repeated presses take the target from 0.02 to 0.575, 0.925, 0.015 and then 0.575 again. The
    // test against 0.925 is needed because that stop is also below 0.94 and would otherwise choose
    // itself for ever.
    if (c.mapTarget < 0.5f) {
      c.mapTarget = 0.575f;
    } else if (c.mapTarget < 0.94f && c.mapTarget != 0.925f) {
      c.mapTarget = 0.925f;
    } else {
      c.mapTarget = 0.015f;
      c.position = 0.0f;
    }
  }
  return STEP_NEXT_NOW;
}

void FrontEndShowCameraPosition() {
  UtString line("campos:   ", R0_STRING_ANSI);
  line.AppendFloat(FrontEndCamera.position);
  R0GrDrawText(line.GetRecord(), 10, 20);
}
