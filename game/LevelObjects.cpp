// The level objects' init callbacks and steps: drawn objects, platforms,
// doors, gates, conveyors, zappers, break effects and spline riders, and
// the lists they enter. No list is written past its capacity: what does
// not fit is left out and traced.
#include "LevelObjects.h"

#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "MissionPlatforms.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObDraw.h"
#include "ObSpline.h"
#include "R0Debug.h"
#include "SoundEvents.h"

#include <cstring>

// Sets up level objects and runs the timed ones frame by frame. An init callback typically shows
// its object, takes a slot of a fixed array in g_LevelObjects and stores the slot's address in the
// object's user data, where steps and lookups find it again. LevelObjectsClear has to come before
// the inits of a new level, because they append to the lists and count on zeroed slots. The sound
// guards and the break effect's timer are shared through g_LevelObjectValues.
LevelObjectLists g_LevelObjects;
LevelObjectValues g_LevelObjectValues;

namespace {

constexpr float STANDARD_SPLINE_LENGTH = 1933.0f;
constexpr float SOUND_LIMIT = 500.0f;
constexpr int32_t SOUND_GUARD_MS = 250;

enum : uint32_t {
  SOUND_TIMED_EXTEND = 0x81A00037,
  SOUND_TIMED_RETRACT = 0x81A00038,
  SOUND_ZAPPER_ON = 0x81A0002D,
  SOUND_RIDER = 0x81A00027,
};

void Full(const char* list, ObBase* object) {
  R0DebugPrintf("The %s list is full: object %lx is left out.\n", list,
                (unsigned long)(object ? uint32_t(object->GetID()) : 0));
}

bool HeroNear(ObPosition* object, float limit) {
  MpVector3D at = {};
  object->GetPosition(&at, OB_SPACE_WORLD);
  return IsNear(&at, g_HeroState.heroId, limit);
}

// Sounds at the object when the hero is near and the guard allows, which
// then holds the kind's next sound back.
void GuardedSound(uint32_t sound, ObPosition* object, int32_t* guard) {
  // The guard is set only when a sound is really played, so an object far from the hero does not
  // silence a near one. The steps count it back down to 0.
  if (*guard != 0 || !HeroNear(object, SOUND_LIMIT)) return;
  GamePlaySound(sound, object);
  *guard = SOUND_GUARD_MS;
}

void Shown(ObDraw* drawn, bool collision) {
  if (!drawn) return;
  drawn->SetVisibility(true);
  drawn->SetObjectCollision(collision);
}

// Shown, entered in the platform list and, when asked, given a record.
PlatformRecord* Platform(ObBase* object, bool collision, uint32_t kind, bool record) {
  // The result is null when the object cannot be drawn, when no record was asked for and when the
  // records are full, so callers set fields only after a test. The list and the records fill up
  // separately: an object may get a record though the list had no room.
  ObDraw* drawn = dynamic_cast<ObDraw*>(object);
  Shown(drawn, collision);
  if (!drawn) return nullptr;
  PlatformListAdd(uint32_t(drawn->GetID()), kind);
  return record ? PlatformRecordNext(drawn) : nullptr;
}

// The first conveyor of each direction in a create mission scrolls its
// texture; later ones of that direction stop theirs.
void ConveyorScroll(ObAnim* conveyor, bool* started) {
  if (!conveyor || g_LevelValues.MissionKind != 3) return;
  if (!*started) {
    conveyor->StartTUVAnim(0, 0, ANIM_LOOPED, 10.0f);
    conveyor->SetNoCull(true);
    *started = true;
  } else {
    // Starts at -1 so that the animation is stopped only if the call succeeds and reports a
    // running one.
    int32_t running = -1;
    if (conveyor->GetTUVAnimID(&running) == 0 && running >= 0) conveyor->StopTUVAnim();
  }
}

void Conveyor(ObBase* object, uint8_t forward) {
  if (PlatformRecord* record = Platform(object, false, PLATFORM_PLAIN, true)) {
    record->conveyor = 1;
    record->conveyorForward = forward;
  }
  // Runs even if no record was given, so a conveyor beyond the capacity still scrolls or stops
  // like the others.
  ConveyorScroll(dynamic_cast<ObAnim*>(object),
                 forward ? &g_LevelObjectValues.conveyorScrollForward : &g_LevelObjectValues.conveyorScrollBack);
}

}  // namespace

void LevelObjectsClear() {
  // Zeroing by memset requires LevelObjectLists to stay plain data. Objects set up earlier still
  // hold addresses of the emptied slots until their inits run again.
  memset(&g_LevelObjects, 0, sizeof g_LevelObjects);
  g_LevelObjectValues = LevelObjectValues();
}

// A spline that keeps its slot's address reads the factor 0 after this, so SplineSpeedInit must
// run again before the factors are used.
void SplineSpeedsClear() {
  memset(g_LevelObjects.splineSpeeds, 0, sizeof g_LevelObjects.splineSpeeds);
  g_LevelObjects.splineSpeedCount = 0;
}

float SplineSpeedFactor(uint32_t splineId) {
  ObSpline* spline = GetSplineObject(splineId);
  auto* slot = reinterpret_cast<const float*>(uintptr_t(spline ? spline->GetUserData() : 0));
  const float* first = g_LevelObjects.splineSpeeds;
  // User data may be 0 or belong to something else, so it is read only if it points into the speed
  // array; otherwise the factor is 1.0.
  return slot >= first && slot < first + SPLINE_SPEED_CAPACITY ? *slot : 1.0f;
}

int32_t FrameMilliseconds() {
  int32_t dt = int32_t(EvEventManager::GetMilliseconds() - EvEventManager::GetPreviousMilliseconds());
  // At least 1 ms, so timers move on even when two frames carry the same time or the clock steps
  // back.
  return dt < 1 ? 1 : dt;
}

bool PlatformListAdd(uint32_t objectId, uint32_t kind) {
  LevelObjectLists& lists = g_LevelObjects;
  if (lists.platformCount >= PLATFORM_CAPACITY) {
    R0DebugPrintf("The platform list is full: object %lx is left out.\n", (unsigned long)objectId);
    return false;
  }
  // Duplicates are not looked for: an object added twice has two entries.
  lists.platforms[lists.platformCount++] = {objectId, kind};
  return true;
}

PlatformRecord* PlatformRecordNext(ObBase* object) {
  LevelObjectLists& lists = g_LevelObjects;
  if (lists.platformRecordCount >= PLATFORM_CAPACITY) {
    Full("platform record", object);
    return nullptr;
  }
  // Just the id and the active flag are written below. The remaining fields keep what the slot
  // held, zero after LevelObjectsClear, and the inits set those they need.
  PlatformRecord* record = &lists.platformRecords[lists.platformRecordCount++];
  record->objectId = uint32_t(object->GetID());
  record->active = 1;
  // The address is kept as 32 bits, so the records must lie where an address fits into them.
  // PlatformRecordOf makes the way back.
  object->SetUserData(uint32_t(uintptr_t(record)));
  return record;
}

PlatformRecord* PlatformRecordOf(ObBase* object) {
  if (!object) return nullptr;
  auto* record = reinterpret_cast<PlatformRecord*>(uintptr_t(object->GetUserData()));
  const PlatformRecord* first = g_LevelObjects.platformRecords;
  // Tells platform records from other user data by address, so an object holding a door or
  // timed-platform record gives null. It does not test whether the slot is in use.
  return record >= first && record < first + PLATFORM_CAPACITY ? record : nullptr;
}

// Init callbacks ---------------------------------------------------------------

void DrawInit(ObBase*, uint32_t) {}
void AnimInit(ObBase*, uint32_t) {}
void PositionCheckInit(ObBase*, uint32_t) {}

void PlainPlatformInit(ObBase* object, uint32_t) { Platform(object, false, PLATFORM_PLAIN, false); }
void DuckPlatformInit(ObBase* object, uint32_t) { Platform(object, true, PLATFORM_DUCK, false); }
// Has a list entry but no record: a restart finds it by its kind in the list, while a breakable
// block is restored through its record.
void RobotBreakablePlatformInit(ObBase* object, uint32_t) { Platform(object, true, PLATFORM_ROBOT_BREAKABLE, false); }

void BreakableBlockInit(ObBase* object, uint32_t) {
  if (PlatformRecord* record = Platform(object, true, PLATFORM_PLAIN, true)) {
    record->breakable = 1;
    record->bumpCooldown = 0;
  }
}

void RampInit(ObBase* object, uint32_t) {
  if (PlatformRecord* record = Platform(object, true, PLATFORM_PLAIN, true)) record->ramp = 1;
}

void JumpPadInit(ObBase* object, uint32_t) {
  if (PlatformRecord* record = Platform(object, true, PLATFORM_PLAIN, true)) {
    record->jumpPad = 1;
    record->padStrength = 0.1f;
    record->padTime = 500;
  }
}

void ConveyorBackInit(ObBase* object, uint32_t) { Conveyor(object, 0); }
void ConveyorForwardInit(ObBase* object, uint32_t) { Conveyor(object, 1); }

void DoorInit(ObBase* object, uint32_t) {
  ObDraw* door = dynamic_cast<ObDraw*>(object);
  Shown(door, true);
  if (!door) return;
  uint32_t id = uint32_t(door->GetID());
  LevelObjectLists& lists = g_LevelObjects;
  // With a mission door table the records already hold each door's settings, so only the open flag
  // is reset and the rest is kept. A door whose id is not among them stays visible and solid but
  // gets no record.
  if (MissionTable(MISSION_DOOR_TABLE)) {
    // The set-up entered the doors in advance: all records are searched,
    // whatever the count says.
    for (DoorRecord& record : lists.doors)
      if (record.doorId == id) {
        record.open = 0;
        door->SetUserData(uint32_t(uintptr_t(&record)));
        return;
      }
    return;
  }
  if (lists.doorCount >= DOOR_CAPACITY) return Full("door", door);
  DoorRecord& record = lists.doors[lists.doorCount++];
  record.doorId = id;
  // Defaults for a door without a mission table: shots from both directions open it, a switch does
  // not.
  record.openAnim = 0;
  record.resetAnim = 1;
  record.open = 0;
  record.opensByBackwardShot = 1;
  record.opensByForwardShot = 1;
  record.opensBySwitch = 0;
  door->SetUserData(uint32_t(uintptr_t(&record)));
}

int IdleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

void OneWayGateInit(ObBase* object, uint32_t) {
  ObAnim* gate = dynamic_cast<ObAnim*>(object);
  Shown(gate, true);
  if (!gate) return;
  gate->SetAlwaysTestCollision(true);
  LevelObjectLists& lists = g_LevelObjects;
  // The gate is already shown and solid by now, so one beyond the capacity still stands there,
  // without a record or its starting animation.
  if (lists.oneWayGateCount >= ONE_WAY_GATE_CAPACITY) return Full("one-way gate", object);
  OneWayGateRecord& record = lists.oneWayGates[lists.oneWayGateCount++];
  record.gateId = uint32_t(object->GetID());
  record.inside = 0;
  record.open = 1;
  gate->SetUserData(uint32_t(uintptr_t(&record)));
  gate->ChangeAnim(2, 0, 0, ANIM_ONCE, 1.0f);
}

void TimedPlatformInit(ObBase* object, uint32_t) {
  ObDraw* platform = dynamic_cast<ObDraw*>(object);
  Shown(platform, false);
  if (!platform) return;
  uint32_t id = uint32_t(platform->GetID());
  LevelObjectLists& lists = g_LevelObjects;
  TimedPlatformRecord* found = nullptr;
  // A record that already has this id keeps its times, animations and timer; only a platform
  // without one takes the next slot and the defaults.
  for (TimedPlatformRecord& record : lists.timedPlatforms)
    if (record.objectId == id) {
      found = &record;
      break;
    }
  if (found) {
    found->retracted = 0;
  } else if (lists.timedPlacementCount < TIMED_PLATFORM_CAPACITY) {
    found = &lists.timedPlatforms[lists.timedPlacementCount++];
    found->retracted = 0;
    found->retractedTime = 2000;
    found->extendedTime = 4000;
    found->retractAnim = 1;
    found->extendAnim = 0;
    // The random first wait keeps the platforms from all moving at the same moment.
    found->timer = RandomInt(2000);
    found->objectId = id;
  } else {
    Full("timed-platform", platform);
  }
  if (found) {
    platform->SetUserData(uint32_t(uintptr_t(found)));
    // Counts the platforms that got a record, while timedPlacementCount counts the slots filled
    // here.
    if (lists.timedPlatformCount < TIMED_PLATFORM_CAPACITY) ++lists.timedPlatformCount;
  }
  platform->SetNoCull(true);
}

void ZapperInit(ObBase* object, uint32_t) { ZapperSetup(object); }

void BreakEffectInit(ObBase* object, uint32_t) {
  ObDraw* effect = dynamic_cast<ObDraw*>(object);
  if (!effect) return;
  effect->SetVisibility(false);
  // There is one id for the level: if several effects are set up, the last one is kept.
  g_LevelObjectValues.breakEffectId = uint32_t(effect->GetID());
}

void SplineSpeedInit(ObBase* object, uint32_t) {
  ObSpline* spline = dynamic_cast<ObSpline*>(object);
  if (!spline) return;
  LevelObjectLists& lists = g_LevelObjects;
  if (lists.splineSpeedCount >= SPLINE_SPEED_CAPACITY) {
    // Without a slot its readers take the factor 1.0.
    R0DebugPrintf("The spline-speed list is full: spline %lx runs at factor 1.0.\n",
                  (unsigned long)uint32_t(spline->GetID()));
    return;
  }
  // Longer splines get smaller factors, which evens out the speed: a length of 3866 gives 1933 /
  // 3866 = 0.5, one of 966.5 gives 2.0. A length of 0 takes 1.0 instead of dividing by zero.
  float length = spline->GetLength();
  float* slot = &lists.splineSpeeds[lists.splineSpeedCount++];
  *slot = length > 0 ? STANDARD_SPLINE_LENGTH / length : 1.0f;
  spline->SetUserData(uint32_t(uintptr_t(slot)));
}

// Steps --------------------------------------------------------------------------

int BreakEffectFadeStep(ObBase* object, uint32_t) {
  int32_t& timer = g_LevelObjectValues.breakEffectTimer;
  if (timer == 0) return OB_STEP_NEXT_NOW;
  ObDraw* effect = dynamic_cast<ObDraw*>(object);
  timer -= FrameMilliseconds();
  // The timer is held at 0, which marks the effect as idle for the next call and keeps the
  // unsigned alpha below from wrapping round.
  if (timer <= 0) {
    timer = 0;
    if (effect) effect->SetVisibility(false);
  }
  // The alpha falls with the time left: a timer of 500 after a 16 ms frame is 484, which gives 48.
  SetObjectAlpha(effect, uint32_t(timer / 10));
  return OB_STEP_NEXT_NOW;
}

int TimedPlatformStep(ObBase* object, uint32_t) {
  ObAnim* platform = dynamic_cast<ObAnim*>(object);
  // The user data is taken for a timed record as it stands, so this step belongs on objects set up
  // by TimedPlatformInit.
  auto* record = reinterpret_cast<TimedPlatformRecord*>(uintptr_t(object ? object->GetUserData() : 0));
  if (!platform || !record) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  g_LevelObjectValues.timedPlatformGuard = CountDownToZero(g_LevelObjectValues.timedPlatformGuard, dt);
  record->timer -= dt;
  if (record->timer > 0) return OB_STEP_NEXT_NOW;
  // The time set is that of the phase now starting. With the defaults an extended platform whose
  // timer runs from 10 to -6 retracts and waits 2000 ms, then extends for 4000 ms; the 6 ms of
  // overshoot are dropped.
  if (record->retracted) {
    record->timer = record->extendedTime;
    platform->ChangeAnim(int32_t(record->extendAnim), 0, 0, ANIM_ONCE, 4.0f);
    record->retracted = 0;
    GuardedSound(SOUND_TIMED_EXTEND, platform, &g_LevelObjectValues.timedPlatformGuard);
  } else {
    record->timer = record->retractedTime;
    platform->ChangeAnim(int32_t(record->retractAnim), 0, 0, ANIM_ONCE, 4.0f);
    record->retracted = 1;
    GuardedSound(SOUND_TIMED_RETRACT, platform, &g_LevelObjectValues.timedPlatformGuard);
  }
  return OB_STEP_NEXT_NOW;
}

int ZapperStep(ObBase* object, uint32_t) {
  ObAnim* zapper = dynamic_cast<ObAnim*>(object);
  PlatformRecord* record = PlatformRecordOf(object);
  if (!zapper || !record || record->family != 0 || !record->hold) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  record->zapperTimer -= dt;
  g_LevelObjectValues.zapperGuard = CountDownToZero(g_LevelObjectValues.zapperGuard, dt);
  // State 0 is off, 1 is on and still able to hurt, 2 is on after it has touched the hero. The
  // step that switches it on returns at once, so the hero is first tested on the next call.
  if (record->zapperState == 0) {
    if (record->zapperTimer <= 0) {
      record->zapperTimer = record->zapperOnTime;
      zapper->StartTUVAnim(1, 0, ANIM_LOOPED, 1.0f);
      GuardedSound(SOUND_ZAPPER_ON, zapper, &g_LevelObjectValues.zapperGuard);
      record->zapperState = 1;
    }
    return OB_STEP_NEXT_NOW;
  }
  HeroState& hero = g_HeroState;
  bool dying = hero.moveState == HERO_DYING;
  if (hero.groundId == record->objectId && hero.onGround && !dying) {
    HeroSetAnim(19);
    if (record->zapperState == 1) {
      // A hero still entering loses no health, yet the state moves to 2 all the same and the rest
      // of this on period is harmless. Health may fall below 0, from 5 to -5, which the death
      // check accepts.
      if (hero.health > 0 && hero.moveState != HERO_ENTERING) hero.health -= 10;
      record->zapperState = 2;  // one on period hurts once
    }
  }
  // Tested after the hero, so the last step of an on period can still hurt.
  if (record->zapperTimer <= 0) {
    record->zapperTimer = record->zapperOffTime;
    zapper->StartTUVAnim(0, 0, ANIM_LOOPED, 1.0f);
    record->zapperState = 0;
  }
  return OB_STEP_NEXT_NOW;
}

int SplineRiderStep(ObBase* object, uint32_t) {
  ObDraw* rider = dynamic_cast<ObDraw*>(object);
  if (!rider) return OB_STEP_NEXT_NOW;
  float at = rider->GetPositionOnSpline(0);
  // The window is as narrow as the 0.001 passed to MoveOnSpline, which keeps the sound from
  // repeating over many steps. A larger move could jump past it in silence, so check both when
  // changing either.
  if (at > 0.893f && at < 0.894f) GamePlaySound(SOUND_RIDER, rider);
  // A fixed amount per call, not scaled by the frame's time: the rider's speed follows how often
  // the step runs.
  rider->MoveOnSpline(0.001f, 0);
  rider->SetVisibility(true);
  return OB_STEP_NEXT_NOW;
}
