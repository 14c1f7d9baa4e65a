// The hero: its record, its creation with the death effect, the
// animation requests, its object procedure and the input step.
#include "Hero.h"

#include "AnswerOrbs.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GrGraphicsManager.h"
#include "LevelObjects.h"
#include "LightEditor.h"
#include "LevelValues.h"
#include "MissionSetup.h"
#include "ObAnim.h"
#include "R0Debug.h"
#include "R0InputDevice.h"
#include "RsResourceManager.h"
#include "Shots.h"
#include "SoundEvents.h"
#include "TallyAtoms.h"

#include <windows.h>

// Runs the hero from its creation to its response to keys, with g_HeroState as the shared record.
// HeroAttachEffect makes the hero and its death effect and stores their ids, through which later
// calls find the objects again. Animations are asked for by request number: HeroSetAnim turns the
// number into a table row, and HeroAnimEndCheck picks what follows. HeroInputStep turns keys into
// move state, speed and animation requests, and does nothing until a hero id is stored.
HeroState g_HeroState;
HeroTuning g_HeroTuning;
HeroSwitches g_HeroSwitches;

void HeroStateReset() {
  g_HeroState = HeroState();
  g_HeroTuning = HeroTuning();
  g_HeroSwitches = HeroSwitches();
}

namespace {

// Marks that no hero exists; the input step tests for it before anything else.
constexpr uint32_t NO_HERO = 0xFFFFFFFF;
constexpr uint32_t KEY_HEALTH = TallyAtom("dkZorbitHealth");
constexpr uint32_t KEY_HEALTH_HIT = TallyAtom("dkZorbitHealthHit");
constexpr uint32_t KEY_HEALTH_WRONG = TallyAtom("dkZorbitHealthWrong");
constexpr SnSoundID SND_JUMP = 0x81A00004;

// Looked up afresh on each call, so callers must be ready for null.
ObAnim* Hero() { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(g_HeroState.heroId)); }

// The animation playing, -1 for none.
int32_t CurrentAnim(ObAnim* object) {
  int32_t id = -1;
  if (object->GetAnimState() == 0 || object->GetAnimID(&id) < 0) return -1;
  return id;
}

// A row of the request table: what plays, and which current animations
// make the request wait (-1 for none).
struct AnimRequest {
  uint32_t request;
  int32_t anim;
  float offset, blend;
  uint16_t loops;
  float timeScale;
  // Animation numbers, not request numbers.
  int32_t unless[2];
  // Whether HeroSetAnim also sets the time scale separately after the change of animation.
  bool setsTimeScale;
};
// Request 12, for example, plays animation 7 once, but is dropped while 7 or 22 is playing.
constexpr AnimRequest ANIM_REQUESTS[] = {
    {0, 16, 0, 100, ANIM_LOOPED, 1.0f, {16, -1}, true},   {1, 16, 0, 100, ANIM_LOOPED, 1.0f, {16, -1}, true},
    {5, 11, 0, 200, ANIM_LOOPED, 1.0f, {-1, -1}, false},  {6, 12, 0, 100, ANIM_ONCE, 1.0f, {12, -1}, false},
    {10, 3, 0.3f, 100, ANIM_ONCE, 2.0f, {-1, -1}, true},  {11, 17, 0, 100, ANIM_ONCE, 1.0f, {-1, -1}, true},
    {12, 7, 0, 100, ANIM_ONCE, 1.0f, {7, 22}, true},      {13, 8, 0, 100, ANIM_ONCE, 1.5f, {8, -1}, true},
    {14, 6, 0, 100, ANIM_ONCE, 1.0f, {-1, -1}, true},     {16, 9, 0, 100, ANIM_ONCE, 1.0f, {-1, -1}, false},
    {17, 9, 0, 200, ANIM_ONCE, 1.0f, {-1, -1}, false},    {18, 10, 0, 200, ANIM_ONCE, 1.0f, {-1, -1}, false},
    {19, 19, 0, 100, ANIM_ONCE, 0.8f, {19, 1}, false},    {20, 14, 0, 100, ANIM_ONCE, 3.3f, {14, -1}, false},
    {22, 2, 0, 400, ANIM_LOOPED, 1.5f, {2, -1}, false},   {23, 15, 0.7f, 100, ANIM_ONCE, 1.0f, {22, 1}, false},
};
// Used for a number without a row, such as 2. It plays the same animation as requests 0 and 1, but
// has no blocking animation and so restarts 16 even while it plays.
constexpr AnimRequest OTHER_REQUEST = {0xFFFFFFFF, 16, 0, 100, ANIM_LOOPED, 1.0f, {-1, -1}, true};
// Has no row in the table because it plays on the effect object and leaves the hero's own
// animation alone.
constexpr uint32_t DEATH_REQUEST = 7;

const AnimRequest& RequestRow(uint32_t request) {
  for (const AnimRequest& row : ANIM_REQUESTS)
    if (row.request == request) return row;
  return OTHER_REQUEST;
}

// Shows the effect that HeroAttachEffect hid and plays its animation 0 once.
void ShowDeathEffect() {
  ObAnim* effect = dynamic_cast<ObAnim*>(RsResourceManager::GetObject(g_HeroState.deathEffectId));
  if (!effect) return;
  effect->SetVisibility(true);
  effect->ChangeAnim(0, 0, 100, ANIM_ONCE, 1.0f);
}

// A hero property: a missing key becomes a 0 of the kind, another kind reads 0.
int32_t HealthProperty(ObBase* hero, uint32_t key) {
  UtVariant& value = (*hero)[key];
  if (value.GetType() != 0 && value.GetType() != UT_TYPE_SLONG) return 0;
  return int32_t(value.GetS32Value());
}

}  // namespace

// Makes both objects or neither: the hero is set up and queued only after both casts have
// succeeded, and any other outcome deletes what was made and returns null.
ObAnim* HeroAttachEffect() {
  HeroState& state = g_HeroState;
  // Cleared first, so a failure below leaves the mission marked as having no hero instead of
  // keeping an earlier id.
  state.heroId = NO_HERO;
  ObBase* made = RsResourceManager::CreateObject(HERO_TYPE);
  ObAnim* hero = dynamic_cast<ObAnim*>(made);
  ObBase* madeEffect = hero ? RsResourceManager::CreateObject(HERO_DEATH_EFFECT_TYPE) : nullptr;
  ObAnim* effect = dynamic_cast<ObAnim*>(madeEffect);
  if (!hero || !effect) {
    // Without either the mission runs on with no hero: its steps do nothing.
    if (madeEffect) madeEffect->Delete();
    // Tests the uncast pointer, so an object that was made but is not an ObAnim is deleted too.
    if (made) made->Delete();
    R0DebugPrintf("Hero -- The hero or its death effect cannot be made: the mission has no hero.\n");
    return nullptr;
  }
  effect->SetVisibility(false);
  const MpVector3D origin = {0, 0, 0};
  hero->AddChildAt(effect, &origin);
  state.deathEffectId = uint32_t(static_cast<ObBase*>(effect)->GetID());
  EvEventManager::ActivateObject(hero);
  state.heroId = uint32_t(static_cast<ObBase*>(hero)->GetID());
  hero->SetObjectCollision(true);
  hero->SetPositionXYZ(1000, 1000, 1000, OB_SPACE_WORLD);
  hero->SetAlwaysTestCollision(true);
  return hero;
}

void HeroSetAnim(uint32_t request) {
  if (request == DEATH_REQUEST) {
    ShowDeathEffect();
    return;
  }
  ObAnim* hero = Hero();
  if (!hero) return;
  const AnimRequest& row = RequestRow(request);
  int32_t current = CurrentAnim(hero);
  // With nothing playing, current is -1 and would equal the -1 that fills unused entries; the test
  // for 0 or more keeps such a request from being dropped.
  if (current >= 0 && (current == row.unless[0] || current == row.unless[1])) return;
  hero->ChangeAnim(row.anim, row.offset, row.blend, row.loops, row.timeScale);
  if (row.setsTimeScale) hero->SetAnimTimeScale(row.timeScale);
}

namespace {

// Uses the same keys and the same mix of held and pressed tests as the direction part of
// HeroInputStep; the two should change together.
bool RunKeyActive() {
  return R0KeyboardKeyDown(VK_RIGHT) || R0KeyboardKeyPressed(VK_NUMPAD6) || R0KeyboardKeyDown(VK_LEFT) ||
         R0KeyboardKeyPressed(VK_NUMPAD4);
}

}  // namespace

// Returns to running or standing by the keys held now. Entering and exiting use the running
// animation without any key, since input is ignored in those states.
void HeroResumeAnim() {
  int32_t state = g_HeroState.moveState;
  if (R0KeyboardGetState() == 2 && RunKeyActive()) HeroSetAnim(0);
  else HeroSetAnim(state == HERO_ENTERING || state == HERO_EXITING ? 0 : 5);
}

// Decides whether the current animation is over. Animation 2 ends on landing, 19 ends when the
// ground no longer holds the hero, and the others end when their offset reaches 1.
void HeroAnimEndCheck() {
  ObAnim* hero = Hero();
  if (!hero) return;
  const HeroState& state = g_HeroState;
  int32_t anim = CurrentAnim(hero);
  float offset = 0;
  // An offset that cannot be read counts as 0, so the animation is taken as still running.
  if (hero->GetAnimOffset(&offset) < 0) offset = 0;
  // Request 22 loops this animation, so touching the ground ends it, not its offset.
  if (anim == 2 && state.onGround) {
    HeroResumeAnim();
    return;
  }
  if (anim == 19) {
    const PlatformRecord* ground = state.onGround ? PlatformRecordOf(RsResourceManager::GetObject(state.groundId)) : nullptr;
    // Animation 19 stays only on a platform of family 0 whose hold is set; in the air, or while
    // entering, the hero resumes at once.
    bool held = state.moveState != HERO_ENTERING && ground && ground->family == 0 && ground->hold;
    if (!held) HeroResumeAnim();
    return;
  }
  if (offset >= 1.0f) {
    // A jump starts with animation 12 through request 6; if that runs out before landing, request
    // 22 follows with the looped animation 2.
    if (anim == 12) HeroSetAnim(22);
    else HeroResumeAnim();
  }
}

// The init function that the global binding table gives for type 0x204000AA. It starts the looped
// animation 16 and reads the health values from the object's properties, where a missing one
// counts as 0.
void HeroInit(ObBase* object, uint32_t) {
  ObAnim* hero = dynamic_cast<ObAnim*>(object);
  if (!hero) return;
  HeroState& state = g_HeroState;
  hero->SetVisibility(true);
  hero->SetObjectCollision(true);
  hero->SetPartOwnMaterial(3, 1);
  hero->ChangeAnim(16, 0, 100, ANIM_LOOPED, 1.0f);
  hero->SetAlwaysTestCollision(true);
  state.currentScale = 1.0f;
  // The start value is kept beside the running one, so it stays known after health changes.
  state.health = state.startHealth = HealthProperty(hero, KEY_HEALTH);
  state.healthHit = HealthProperty(hero, KEY_HEALTH_HIT);
  state.healthWrong = HealthProperty(hero, KEY_HEALTH_WRONG);
  // The first attempt starts standing, as every restart does.
  state.onGround = 1;
}

// Input --------------------------------------------------------------------------------

namespace {

bool Pressed(uint32_t key) { return R0KeyboardKeyPressed(key) != 0; }
bool Held(uint32_t key) { return R0KeyboardKeyDown(key) != 0; }

void DeveloperKeys() {
  HeroState& state = g_HeroState;
  HeroTuning& tuning = g_HeroTuning;
  if (Pressed('D')) tuning.invulnerable = !tuning.invulnerable;
  if (Pressed('W')) g_HeroSwitches.exitOpen = true;
  if (Pressed('G')) {
    state.gridShown = !state.gridShown;
    GrGraphicsManagerShowGrid(state.gridShown);
  }
  if (Pressed('C')) {
    state.freeCamera = !state.freeCamera;
    if (state.freeCamera) {
      SplineSectionsShowAll(true);
      g_MissionValues.SectionWindow = 10;
    }
  }
  // Adds or subtracts one step per pass while a key is held, so the rate of change follows how
  // often the input step runs.
  auto both = [](uint32_t up, uint32_t down, float* value, float step) {
    if (Held(up)) *value += step;
    if (Held(down)) *value -= step;
  };
  // All three speeds move by the same amount, so the gap between running and jumping speed is
  // kept.
  for (float* speed : {&state.runSpeed, &state.jumpRunSpeed, &state.currentSpeed}) both('A', 'S', speed, 1e-7f);
  both('J', 'H', &state.jumpHeightFactor, 0.00005f);
  if (Held(VK_OEM_PLUS)) tuning.lookAhead += 0.0005f;
  if (Held(VK_OEM_MINUS) && tuning.lookAhead > 0) tuning.lookAhead -= 0.0005f;
  both('X', 'Z', &state.cameraDistance, 0.3f);
  both(VK_PRIOR, VK_NEXT, &tuning.fallDivisor, 0.1f);
  both('B', 'N', &tuning.heroScale, 0.01f);
}

}  // namespace

// Order matters here: shot and hand-in first, then the jump, then direction, so a jump begun in
// this pass is not turned into a run by a direction key held with it.
int HeroInputStep(ObBase*, uint32_t) {
  HeroState& state = g_HeroState;
  if (state.heroId == NO_HERO || g_LightEditor.lightOverlay || g_LightEditor.fogOverlay || ConsoleIsOpen() || R0KeyboardGetState() != 2)
    return OB_STEP_NEXT_NOW;
  // A reference: assigning to move changes the shared state directly.
  int32_t& move = state.moveState;
  if (move == HERO_DYING || move == HERO_ENTERING || move == HERO_EXITING) return OB_STEP_NEXT_NOW;

  // One shot at a time: the key does nothing while the last one is still flying.
  if (!g_HeroShot.flying && Pressed(VK_SPACE)) {
    state.idleTime = 0;
    ShotFire(state.heroId, &g_HeroShot);
    HeroSetAnim(move == HERO_STAND ? 10 : 11);
  }
  if (Pressed(VK_RETURN)) {
    state.idleTime = 0;
    // The carried orb's hand-in of kind 1 comes with that kind's orbs.
    if (g_LevelValues.MissionKind == 3) HandInSum();
  }
  if (move != HERO_JUMP && state.onGround && (Pressed(VK_UP) || Pressed(VK_LCONTROL))) {
    state.idleTime = 0;
    move = HERO_JUMP;
    HeroSetAnim(6);
    // The jump takes its own run speed and notes the height and time at which it began.
    state.currentSpeed = state.jumpRunSpeed;
    state.jumpBaseHeight = state.heightOnSpline;
    state.jumpStartTime = EvEventManager::GetMilliseconds();
    GamePlaySound(SND_JUMP, Hero());
  }
  // Cleared on each pass; only a direction key that matches the present facing sets it again.
  state.moving = 0;
  if (Held(VK_LEFT) || Pressed(VK_NUMPAD4)) {
    state.idleTime = 0;
    // Turning costs one pass. Standing with facing 1, the first pass with left held sets facing to
    // 0 but leaves moving 0, so the check below puts the state back to standing; the next pass
    // finds facing 0 and runs. Robot contact also blocks one pass, and is read here before it is
    // cleared below.
    state.moving = state.facing == 0 && !g_HeroSwitches.robotContact;
    state.facing = 0;
    if (move == HERO_RUN_FORWARD || move == HERO_STAND) {
      move = HERO_RUN_BACKWARD;
      HeroSetAnim(1);
    }
    g_HeroSwitches.robotContact = false;
  } else if (Held(VK_RIGHT) || Pressed(VK_NUMPAD6)) {
    state.idleTime = 0;
    state.moving = state.facing == 1;
    state.facing = 1;
    if (move == HERO_RUN_BACKWARD || move == HERO_STAND) {
      move = HERO_RUN_FORWARD;
      HeroSetAnim(0);
    }
  }
  // Only the run states fall back to standing, so a jump continues when the direction key is
  // released.
  if (!state.moving && (move == HERO_RUN_FORWARD || move == HERO_RUN_BACKWARD)) {
    move = HERO_STAND;
    HeroSetAnim(5);
  }
  // Reached only past the early returns above, so these keys do nothing while the hero is dying,
  // entering or exiting.
  if (DeveloperMode) DeveloperKeys();
  return OB_STEP_NEXT_NOW;
}
