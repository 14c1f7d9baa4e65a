// The orb shooting gallery of camera mode 1: its set-up, the orbs' flight,
// the aiming cursor and the shot.
#include "OrbGallery.h"

#include "CameraModule.h"
#include "ContentFetch.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LightThemes.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObLight.h"
#include "ObSpline.h"
#include "QuestionSet.h"
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "SoundEvents.h"
#include "UiInterface.h"
#include "UiText.h"

#include <cstdlib>

// Runs a shooting gallery in which answer orbs fly along splines and the player shoots them with
// the mouse. Mode1LevelInit builds the scene, Mode1OrbInit registers orbs, and the first orb step
// after a drawn frame deals out the question. From then on the step functions share the work: one
// times and scales an orb, one moves it, one aims and fires, and one flies the shot and judges its
// hit. They meet in g_Orbs, g_GalleryFlight, which is indexed like the orb records, and the single
// g_GalleryShot. When no shown orb is still flying, the next question is dealt.
GalleryValues g_Gallery;
GalleryFlight g_GalleryFlight[ORB_CAPACITY];
GalleryShot g_GalleryShot;

namespace {

constexpr uint32_t HUD_GALLERY = 0x21F00002;
constexpr uint32_t FIRST_LIGHT_TYPE = 0x8060000A, LIGHT_TYPES = 6, LIGHTS = 7;
// Scale grows per millisecond, so an orb needs 1.5 / 0.0005 = 3000 ms to reach full size.
constexpr float ORB_FULL_SCALE = 1.5f, ORB_MIN_SCALE = 0.01f, ORB_GROW_RATE = 0.0005f;
// Flight covers the spline from 0.3 to 0.9. With a speed factor of 1 that takes 0.6 / 0.0000087,
// about 69 seconds.
constexpr float FLIGHT_START = 0.3f, FLIGHT_END = 0.9f, FLIGHT_SPEED = 8.7e-6f;
constexpr int32_t START_DELAY_STEP = 1500;
constexpr float AIM_DEPTH = 15, TARGET_DEPTH = 320, SHOT_SPEED = 0.34f;
constexpr float TURN = 0.2792525f, MOVE = 20;
constexpr SnSoundID SND_SHOT = 0x81A00008, SND_WRONG = 0x81A00015, SND_RIGHT = 0x81A00013;
const char CHOOSE_TEXT[] = "Choose the correct answer: ";

// Relies on the object's user data being the address of its orb record. User data of 0 gives null,
// which callers test.
OrbRecord* RecordOfObject(ObBase* object) {
  return object ? reinterpret_cast<OrbRecord*>(uintptr_t(object->GetUserData())) : nullptr;
}

// Valid for records inside g_Orbs.records and nothing else, since it is the distance from the
// array's start. The result also picks the orb's flight entry.
uint32_t IndexOf(const OrbRecord* orb) { return uint32_t(orb - g_Orbs.records); }

ObAnim* AnimOf(uint32_t id) { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)); }

MpVector3D ScreenPoint(ObCamera* camera, int x, int y, float depth) {
  MpVector3D at = {0, 0, 0};
  camera->ScreenToWorld(float(x), float(y), depth, &at);
  return at;
}

float SquaredDistance(const MpVector3D& a, const MpVector3D& b) {
  MpVector3D apart;
  MpVector3DSubtract(&a, &b, &apart);
  return MpVector3DLengthSquared(&apart);
}

// A hidden orb counts as arrived, so shot orbs don't hold up the question. A vanishing one still
// does until it is hidden, because it no longer moves. With no orbs the answer is true.
bool AllArrived() {
  for (uint32_t i = 0; i < g_Orbs.count; ++i) {
    const OrbRecord& orb = g_Orbs.records[i];
    if (orb.state != ORB_HIDDEN && orb.currentParam < orb.targetParam) return false;
  }
  return true;
}

// The current question moves on once every orb still shown has flown its
// spline; after the last it stays at the question count.
void AdvanceCheck() {
  QuestionSet& set = g_QuestionSet;
  if (set.CurrentQuestion >= int32_t(set.QuestionCount) || !AllArrived()) return;
  ++set.CurrentQuestion;
  // After the last question nothing is dealt again, and the test at the top ends all later calls.
  if (set.CurrentQuestion < int32_t(set.QuestionCount)) GalleryQuestionSetup();
}

// Gives an orb its answer, label and flight. The splines are handed out in turn by nth, wrapping
// round after GALLERY_SPLINES answers.
void GiveAnswer(OrbRecord& orb, int32_t answer, const UtString& text, uint32_t nth) {
  orb.answer = answer;
  OrbLabelSet(&orb, text, false);
  GalleryFlight& flight = g_GalleryFlight[IndexOf(&orb)];
  flight.splineId = g_Gallery.splineIds[nth % GALLERY_SPLINES];
  flight.speed = FLIGHT_SPEED;
  // Launches are staggered by record index: the first record waits 1500 ms, the fourth 6000 ms.
  flight.startDelay = START_DELAY_STEP * int32_t(IndexOf(&orb) + 1);
  orb.currentParam = orb.startParam = FLIGHT_START;
  orb.targetParam = FLIGHT_END;
}

// The shot object is hidden, not deleted, so GalleryFire can use it again. Its collision goes off
// as well, or the unseen shot could still hit something.
void ShotEnd() {
  GalleryShot& shot = g_GalleryShot;
  shot.flying = false;
  if (ObDraw* object = GetDrawObject(shot.shotId)) {
    object->SetVisibility(false);
    object->SetObjectCollision(false);
    object->SetWorldShapeCollision(false);
    object->SetAlwaysTestCollision(false);
  }
}

void CursorRates(ObBase* cursor) {
  if (R0MouseGetState() != 2 || !cursor) return;
  const int buttons = R0MouseGetButtons();
  const float dx = float(R0MouseGetDeltaX()), dy = float(R0MouseGetDeltaY());
  // Both buttons together must be tested first, since the single-button tests below would also
  // match. A drag of dy 2 then gives a forward rate of -2 * 20 * 5 = -200.
  if ((buttons & 3) == 3) {
    SetCameraRate(cursor, KEY_FRWD_MOVE, -dy * MOVE * 5);
  } else if (buttons & 1) {
    SetCameraRate(cursor, KEY_Y_ROTATE, -dx * TURN);
    SetCameraRate(cursor, KEY_X_ROTATE, -dy * TURN);
  } else if (buttons & 2) {
    SetCameraRate(cursor, KEY_HORZ_MOVE, dx * MOVE);
    SetCameraRate(cursor, KEY_VERT_MOVE, -dy * MOVE);
  }
}

void SetHudText(uint32_t id, const UtString& text) {
  UiInterface* hud = g_GameGlobals.HudInterface;
  if (UiText* line = hud ? dynamic_cast<UiText*>(hud->GetItem(int32_t(id))) : nullptr) line->SetText(text);
}

}  // namespace

// Puts the gallery's values, flights and shot back to their defaults. Values a level gives
// g_Gallery have to be set after this call, or they are lost.
void GalleryReset() {
  g_Gallery = GalleryValues();
  for (GalleryFlight& flight : g_GalleryFlight) flight = GalleryFlight();
  g_GalleryShot = GalleryShot();
}

void Mode1LevelInit() {
  // 1.
  g_GameGlobals.CameraMode = 1;
  CreateFlowObject();
  // 2.
  const float background[4] = {0.25f, 0.3f, 0.2f, 1}, grid[4] = {0, 1, 0, 1};
  GrGraphicsManagerSetBackgroundColor(background);
  GrGraphicsManagerSetShadows(1);
  GrGraphicsManagerSetGridColor(grid);
  GrGraphicsManagerSetGridSize(100, 1, 100);
  GrGraphicsManagerShowGrid(0);
  R0DebugPrintf("Init_~~LevelName~~... Executed.\n");
  // 3.
  FetchMissionContent(0, CONTENT_THREE_AND_THREE, 20);
  // 4.
  UiInterface* hud = RsResourceManager::CreateInterface(HUD_GALLERY, 0);
  if (hud) GrGraphicsManagerAddInterface(0, hud);
  g_GameGlobals.HudInterface = hud;
  ConsoleInit();
  // 5.
  SnSoundManager::PlaySoundDefault(g_Gallery.musicSound, nullptr);
  std::srand(EvEventManager::GetMilliseconds());
  // 6.
  for (uint32_t i = 0; i < LIGHTS; ++i) {
    // Seven lights share six types, so the seventh (i = 6) wraps round to the first type.
    ObBase* made = RsResourceManager::CreateObject(FIRST_LIGHT_TYPE + i % LIGHT_TYPES);
    ObLight* light = dynamic_cast<ObLight*>(made);
    if (!light) {
      if (made) made->Delete();
    } else {
      EvEventManager::ActivateObject(light);
    }
    // Written even when null, so no slot keeps a light from an earlier level. The slots are filled
    // before the light theme is loaded.
    g_LightThemes[i].light = light;
  }
  // 7.
  GameLoadLightTheme("lightTheme01.txt");
  // 8.
  g_Gallery.cursorId = CreateAndActivate(g_Gallery.cursorType);
  if (ObDraw* cursor = GetDrawObject(g_Gallery.cursorId)) cursor->SetVisibility(true);
  // 9.
  for (uint32_t id : g_Gallery.splineIds)
    if (ObSpline* spline = GetSplineObject(id)) SplineSpeedInit(spline, 0);
  // 10.
  g_Orbs.count = 0;
  // Makes the first suitable Mode1OrbStep deal the question, once the orbs have registered
  // themselves.
  g_QuestionSet.OrbsReady = false;
}

// Blanks all orbs and starts them growing, then shuffles the gallery's orb ids and deals wrong
// answers before correct ones. Orbs left over stay blank with ORB_NO_ANSWER, and GalleryVerdict
// ignores them.
void GalleryQuestionSetup() {
  const UtStrFixed<256> blanks("  ", R0_STRING_ANSI);
  for (uint32_t i = 0; i < g_Orbs.count; ++i) {
    OrbRecord& orb = g_Orbs.records[i];
    orb.state = ORB_GROWING;
    orb.scale = 0;
    OrbLabelSet(&orb, blanks, false);
    orb.answer = ORB_NO_ANSWER;
    if (ObDraw* object = GetDrawObject(orb.objectId)) {
      object->SetVisibility(true);
      object->SetObjectCollision(true);
    }
  }
  g_QuestionSet.CorrectPicks = 0;
  uint32_t count = g_Orbs.count < GALLERY_ORBS ? g_Orbs.count : GALLERY_ORBS;
  uint32_t order[GALLERY_ORBS];
  for (uint32_t i = 0; i < count; ++i) order[i] = g_Gallery.orbIds[i];
  // Shuffles by random swaps, 25 for each orb. With no orbs the loop doesn't run, so RandomInt is
  // never asked for a range of 0.
  for (uint32_t n = 0; n < 25 * count; ++n) {
    uint32_t a = uint32_t(RandomInt(int(count))), b = uint32_t(RandomInt(int(count)));
    uint32_t kept = order[a];
    order[a] = order[b];
    order[b] = kept;
  }
  const int32_t q = g_QuestionSet.CurrentQuestion;
  // Without a valid question the orbs stay blank, as they were left above.
  if (q < 0 || q >= int32_t(g_QuestionSet.QuestionCount) || q >= int32_t(QUESTION_SLOTS)) return;
  uint32_t distracters = g_QuestionSet.DistracterCount[q], correct = g_QuestionSet.CorrectCount[q];
  // Answers lie in fixed blocks per question, so the counts are capped to keep an index from
  // running into the next question's block.
  if (distracters > QUESTION_MAX_DISTRACTERS) distracters = QUESTION_MAX_DISTRACTERS;
  if (correct > QUESTION_MAX_CORRECT) correct = QUESTION_MAX_CORRECT;
  // next walks the shuffled ids across both loops, so no entry is used twice. nth counts answers
  // really given, which keeps the choice of splines even when an id has no record.
  uint32_t nth = 0, next = 0;
  for (uint32_t i = 0; i < distracters && next < count; ++i)
    if (OrbRecord* orb = OrbRecordOf(order[next++]))
      GiveAnswer(*orb, ORB_WRONG, g_QuestionSet.Distracters[q * QUESTION_MAX_DISTRACTERS + i], nth++);
  // Here i moves on only when an answer is placed: if an id has no record or its orb already holds
  // a wrong answer, the same correct answer is tried on the next id. The loop above instead drops
  // a distracter whose id has no record.
  for (uint32_t i = 0; i < correct && next < count;) {
    OrbRecord* orb = OrbRecordOf(order[next++]);
    if (!orb || orb->answer == ORB_WRONG) continue;
    GiveAnswer(*orb, ORB_CORRECT, g_QuestionSet.CorrectAnswers[q * QUESTION_MAX_CORRECT + i++], nth++);
  }
}

void GalleryFire(int x, int y) {
  GalleryShot& shot = g_GalleryShot;
  ObCamera* camera = g_GameGlobals.MainCamera;
  // One shot flies at a time; a click during flight is ignored.
  if (shot.flying || !camera) return;
  ObDraw* object = GetDrawObject(shot.shotId);
  if (!object) {
    shot.shotId = CreateAndActivate(g_Gallery.shotType);
    object = GetDrawObject(shot.shotId);
  }
  // flying is still false here, so a failed creation leaves the next click free to try again.
  if (!object) return;
  // The shot starts a little below the camera and aims at a point far under the mouse, raised by
  // 4. The direction is normalised, so shot.speed alone sets the pace, in units per millisecond.
  shot.start = camera->GetPositionVector(OB_SPACE_WORLD);
  shot.start.y -= 3;
  shot.start.z -= 4;
  MpVector3D target = ScreenPoint(camera, x, y, TARGET_DEPTH);
  target.y += 4;
  MpVector3D way;
  MpVector3DSubtract(&target, &shot.start, &way);
  MpVector3DNormalize(&way, &shot.direction);
  shot.speed = SHOT_SPEED;
  shot.position = shot.start;
  object->SetScaleXYZ(2, 2, 2);
  object->SetPosition(&shot.position, OB_SPACE_WORLD);
  object->SetVisibility(true);
  object->SetObjectCollision(true);
  object->SetWorldShapeCollision(true);
  object->SetAlwaysTestCollision(true);
  shot.flying = true;
  GamePlaySound(SND_SHOT, nullptr);
}

// Scores a hit. A wrong answer adds healthWrong to the health unless it is already 0 or less, and
// plays a looped animation. A correct one counts as a pick and plays its animation once;
// Mode1OrbStep watches for that animation's end. Orbs without an answer change nothing.
void GalleryVerdict(OrbRecord* orb) {
  if (!orb || (orb->answer != ORB_CORRECT && orb->answer != ORB_WRONG)) return;
  ObAnim* object = AnimOf(orb->objectId);
  if (orb->answer == ORB_WRONG) {
    if (g_HeroState.health > 0) g_HeroState.health += g_HeroState.healthWrong;
    GamePlaySound(SND_WRONG, nullptr);
    if (object) object->ChangeAnim(g_Gallery.wrongAnim, 0, 200, ANIM_LOOPED, 1.0f);
    return;
  }
  GamePlaySound(SND_RIGHT, nullptr);
  ++g_QuestionSet.CorrectPicks;
  if (object) object->ChangeAnim(g_Gallery.correctAnim, 0, 200, ANIM_ONCE, 1.0f);
}

void GalleryHudUpdate() {
  const UtStrFixed<256> blank(" ", R0_STRING_ANSI), choose(CHOOSE_TEXT, R0_STRING_ANSI);
  const QuestionSet& set = g_QuestionSet;
  const int32_t q = set.CurrentQuestion;
  // Both limits matter: the question count says how many there are, QUESTION_SLOTS how many the
  // arrays can hold. Outside them the question lines are blank.
  const bool open = q >= 0 && q < int32_t(set.QuestionCount) && q < int32_t(QUESTION_SLOTS);
  SetHudText(0x22100003, blank);
  for (uint32_t id : {0x22100004u, 0x22100005u}) SetHudText(id, open ? static_cast<const UtString&>(set.QuestionTexts[q]) : blank);
  for (uint32_t id : {0x22100006u, 0x22100007u}) SetHudText(id, choose);
}

int Mode1ShotStep(ObBase* object, uint32_t) {
  GalleryShot& shot = g_GalleryShot;
  ObPosition* moving = dynamic_cast<ObPosition*>(object);
  if (!shot.flying || !moving || uint32_t(moving->GetID()) != shot.shotId) return OB_STEP_NEXT_NOW;
  // Moves by elapsed time, so the pace doesn't hang on the frame rate: 20 ms at 0.34 gives 6.8
  // units.
  const float step = shot.speed * float(FrameMilliseconds());
  shot.position.x += shot.direction.x * step;
  shot.position.y += shot.direction.y * step;
  shot.position.z += shot.direction.z * step;
  moving->SetPosition(&shot.position, OB_SPACE_WORLD);
  ObPosition* hit = moving->GetLastCollision();
  OrbRecord* orb = hit ? OrbRecordOf(uint32_t(hit->GetID())) : nullptr;
  // Touching something that isn't an orb doesn't stop the shot; it flies on until it has gone far
  // enough.
  if (orb) {
    orb->state = ORB_VANISHING;
    GalleryVerdict(orb);
    ShotEnd();
  } else if (SquaredDistance(shot.position, shot.start) >= GALLERY_SHOT_REACH) {
    ShotEnd();
  }
  return OB_STEP_NEXT_NOW;
}

void Mode1OrbInit(ObBase* object, uint32_t) {
  if (!object || OrbInit(uint32_t(object->GetID())) != 0) return;
  // Once OrbInit has returned 0 the new orb is the last record. Its flight entry is reset so that
  // it doesn't inherit one from an earlier orb at that index.
  OrbRecord& orb = g_Orbs.records[g_Orbs.count - 1];
  OrbLabelSet(&orb, orb.label, false);
  g_GalleryFlight[g_Orbs.count - 1] = GalleryFlight();
}

int Mode1OrbFlightStep(ObBase* object, uint32_t) {
  OrbRecord* orb = RecordOfObject(object);
  ObPosition* moving = dynamic_cast<ObPosition*>(object);
  if (!g_QuestionSet.OrbsReady || !orb || !moving) return OB_STEP_NEXT_NOW;
  const GalleryFlight& flight = g_GalleryFlight[IndexOf(orb)];
  // An orb moves once its delay is exactly 0 and while it grows or is active. A shot orb therefore
  // stops where it was hit and shrinks there.
  if (flight.startDelay != 0 || (orb->state != ORB_GROWING && orb->state != ORB_ACTIVE)) return OB_STEP_NEXT_NOW;
  ObSpline* spline = GetSplineObject(flight.splineId);
  if (!spline) return OB_STEP_NEXT_NOW;
  if (orb->currentParam < orb->targetParam) {
    orb->currentParam += flight.speed * SplineSpeedFactor(flight.splineId) * float(FrameMilliseconds());
    // Clamped to the target, so AllArrived sees the orb as landed and it never runs past the end
    // of its flight.
    if (orb->currentParam > orb->targetParam) orb->currentParam = orb->targetParam;
  }
  MpVector3D at = {0, 0, 0};
  spline->GetPositionAt(orb->currentParam, &at);
  moving->SetPosition(&at, OB_SPACE_WORLD);
  return OB_STEP_NEXT_NOW;
}

int Mode1OrbStep(ObBase* object, uint32_t) {
  // Dealing waits until a frame has been drawn. The first orb to step here does it for all, and
  // OrbsReady keeps the others from dealing again.
  if (!g_QuestionSet.OrbsReady && GrGraphicsManagerGetFrameCount() >= 1) {
    GalleryQuestionSetup();
    g_QuestionSet.OrbsReady = true;
  }
  OrbRecord* orb = RecordOfObject(object);
  ObAnim* drawn = dynamic_cast<ObAnim*>(object);
  if (!orb || !drawn) return OB_STEP_NEXT_NOW;
  int32_t anim = -1;
  float offset = 0;
  // Hides a correctly shot orb as soon as its animation has played through, even if it hasn't
  // finished shrinking.
  if (drawn->GetAnimID(&anim) == 0 && anim == g_Gallery.correctAnim && drawn->GetAnimOffset(&offset) == 0 &&
      offset >= 1.0f)
    drawn->SetVisibility(false);
  const int32_t dt = FrameMilliseconds();
  GalleryFlight& flight = g_GalleryFlight[IndexOf(orb)];
  if (flight.startDelay > 0) {
    flight.startDelay -= dt;
    if (flight.startDelay > 0) return OB_STEP_NEXT_NOW;
    // Set to exactly 0 because the flight step tests for that: with 10 ms left and a 16 ms frame
    // the delay would otherwise end at -6 and the orb would never fly. Growth starts on the next
    // step.
    flight.startDelay = 0;
    drawn->ChangeAnim(g_Gallery.idleAnim, 0, 100, ANIM_LOOPED, 1.0f);
    return OB_STEP_NEXT_NOW;
  }
  switch (orb->state) {
  case ORB_GROWING:
    orb->scale += ORB_GROW_RATE * float(dt);
    drawn->SetVisibility(true);
    if (orb->scale >= ORB_FULL_SCALE) {
      orb->scale = ORB_FULL_SCALE;
      orb->state = ORB_ACTIVE;
      drawn->SetObjectCollision(true);
    }
    break;
  case ORB_VANISHING:
    orb->scale -= ORB_GROW_RATE * float(dt);
    // Collision goes off at the start of the shrinking, so a later shot can pass through.
    // Shrinking begins from the present scale, which may be less than full if the orb was hit
    // while growing.
    drawn->SetObjectCollision(false);
    if (orb->scale <= ORB_MIN_SCALE) {
      orb->scale = ORB_MIN_SCALE;
      // Reaching this state is what lets AllArrived stop waiting for the orb.
      orb->state = ORB_HIDDEN;
      drawn->SetVisibility(false);
    }
    break;
  case ORB_ACTIVE:
    orb->scale = ORB_FULL_SCALE;
    drawn->SetVisibility(true);
    drawn->SetObjectCollision(true);
    break;
  default: break;
  }
  drawn->SetScaleXYZ(orb->scale, orb->scale, orb->scale);
  // Runs after the orb's own state is settled, so an orb hidden in this step already counts. If
  // this deals a new question, the orbs still to step in this frame see the new states.
  if (g_QuestionSet.OrbsReady) AdvanceCheck();
  return OB_STEP_NEXT_NOW;
}

void Mode1CursorInit(ObBase* object, uint32_t) {
  if (ObDraw* cursor = dynamic_cast<ObDraw*>(object)) cursor->SetVisibility(true);
}

int Mode1AimStep(ObBase* object, uint32_t) {
  ObCamera* camera = g_GameGlobals.MainCamera;
  ObPosition* cursor = dynamic_cast<ObPosition*>(object);
  const int x = R0MouseGetX(), y = R0MouseGetY();
  if (camera && cursor) {
    // The cursor sits at depth 15 under the mouse, while GalleryFire aims at depth 320 through the
    // same screen point.
    MpVector3D at = ScreenPoint(camera, x, y, AIM_DEPTH);
    cursor->SetPosition(&at, OB_SPACE_WORLD);
  }
  // Fires on the press of the left button, not while it is held, so holding it to turn doesn't
  // fire again.
  if ((R0MouseButtonsPressed() & 1) && !g_GalleryShot.flying) GalleryFire(x, y);
  CursorRates(object);
  return OB_STEP_NEXT_NOW;
}
