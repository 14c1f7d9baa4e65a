// The shots of the hero and of the robots: the firing, the straight flight
// with its trail, and what each partner of the collision pass does to the
// shot and the shot to it.
#include "Shots.h"

#include "ChaseRobot.h"
#include "ClCollisionManager.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObEmitter.h"
#include "RsResourceManager.h"
#include "SoundEvents.h"

// Flies one shot per ShotRecord and settles what it hits. ShotFire places the shot object at the
// shooter, turns its collision on and marks the record as flying; ShotStep then finds the record
// through the object's user data and moves the shot by the frame time. The step boils the outcome
// down to one squared range: a hit that stops the shot sets END_RANGE, one that lets it pass gives
// back the measured distance or 0. At END_RANGE or more EndFlight hides the shot and frees the
// record for the next firing. The hit helpers also change the robots, doors, platforms and the
// hero's health.
ShotRecord g_HeroShot;
ShotCooldowns g_ShotCooldowns;

ObDraw* ShotObjectCreate(uint32_t type) {
  ObBase* made = RsResourceManager::CreateObject(type ? type : SHOT_DEFAULT_TYPE);
  ObDraw* shot = dynamic_cast<ObDraw*>(made);
  if (!shot) {
    // An object that is not drawable is deleted here, since the caller gets only null and could
    // not reach it.
    if (made) made->Delete();
    return nullptr;
  }
  EvEventManager::ActivateObject(shot);
  shot->SetObjectCollision(true);
  return shot;
}

namespace {

// Compared with squared distances, which saves the square root. With a direction of length 1 the
// hero's shot, at 0.04 units per ms, covers the distance in about 1060 ms, a robot's at 0.027 in
// about 1570 ms.
constexpr float END_RANGE = 1800.0f;  // squared: about 42.4 units
constexpr int32_t SOUND_COOLDOWN = 200;
constexpr int32_t STUN_TIME = 6000;
constexpr SnSoundID SND_HERO_SHOOT = 0x81A00008;
constexpr SnSoundID SND_HERO_HURT = 0x81A00003;
constexpr SnSoundID SND_CHASER_HIT = 0x81A0003B;
constexpr SnSoundID SND_ROBOT_HIT = 0x81A0003F;
constexpr SnSoundID SND_DOOR_SHOT_OPEN = 0x81A00029;

ObEmitter* TrailOf(const ShotRecord* record) {
  return dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(record->trailId));
}

// Switches off what ShotFire switched on but deletes nothing, so the same object and trail serve
// the next shot.
void EndFlight(ShotRecord* record, ObDraw* shot) {
  record->flying = 0;
  shot->SetVisibility(false);
  shot->SetObjectCollision(false);
  shot->SetWorldShapeCollision(false);
  shot->SetAlwaysTestCollision(false);
  if (ObEmitter* trail = TrailOf(record)) trail->SetEmitterOnOff(false);
}

// healthHit is added, so it takes a value below 0 to cost health. The hurt sound plays only if the
// hero survives the hit; the animation is set in either case.
void HurtHero() {
  if (g_HeroState.health > 0) {
    g_HeroState.health += g_HeroState.healthHit;
    if (g_HeroState.health > 0) GamePlaySound(SND_HERO_HURT, ObGetPositionObject(g_HeroState.heroId));
  }
  HeroSetAnim(12);
}

// A robot's hit sound and animation.
void RobotHit(ObAnim* robot, uint32_t objectType) {
  if (objectType == ROBOT_FIRST_TYPE) {
    // This type's hit sound is held back for 200 ms after it last played; the other types sound at
    // each hit.
    if (g_ShotCooldowns.robotHit == 0) {
      GamePlaySound(SND_CHASER_HIT, robot);
      g_ShotCooldowns.robotHit = SOUND_COOLDOWN;
    }
  } else {
    GamePlaySound(SND_ROBOT_HIT, robot);
  }
  robot->ChangeAnim(int32_t(RobotSlotsOf(objectType).hit), 0, 0, ANIM_ONCE, 2.0f);
}

bool IsOpenOneWayGate(uint32_t id) {
  for (uint32_t i = 0; i < g_LevelObjects.oneWayGateCount && i < ONE_WAY_GATE_CAPACITY; ++i)
    if (g_LevelObjects.oneWayGates[i].gateId == id) return g_LevelObjects.oneWayGates[i].open != 0;
  return false;
}

// The sounds do not follow the types at a fixed offset (0x204000AD gives 0x81A0000A, 0x204000AE
// gives 0x81A0000C), so they are listed. 0 means no sound, which PlatformHit tests for.
SnSoundID BlockSound(uint32_t type) {
  switch (type) {
  case 0x204000AD: return 0x81A0000A;
  case 0x204000AE: return 0x81A0000C;
  case 0x204000AF: return 0x81A0000D;
  case 0x204000B0: return 0x81A0000E;
  default: return 0;
  }
}

// The platform partner, when it is one: true when it was found.
bool PlatformHit(ObBase* partner, uint32_t id, float* range) {
  for (uint32_t i = 0; i < g_LevelObjects.platformCount && i < PLATFORM_CAPACITY; ++i) {
    if (g_LevelObjects.platforms[i].objectId != id) continue;
    PlatformRecord* record = PlatformRecordOf(partner);
    if (!record) return true;
    // Broken blocks and hazards let the shot through, as a range of 0 is below END_RANGE. An
    // unbroken block breaks and, like a plain platform, leaves the range at the END_RANGE set by
    // HeroShotHit, so the shot stops there.
    if ((record->breakable && record->broken) || record->hazard) {
      *range = 0;
    } else if (record->breakable) {
      record->broken = 1;
      if (ObAnim* block = dynamic_cast<ObAnim*>(partner)) {
        block->SetNoCull(true);
        block->ChangeAnim(int32_t(g_LevelObjectValues.blockBrokenAnim), 0, 0, ANIM_ONCE, 2.0f);
        if (SnSoundID sound = BlockSound(uint32_t(partner->GetType()))) GamePlaySound(sound, block);
      }
    }
    return true;
  }
  return false;
}

bool StunnableRobotHit(ObBase* partner, uint32_t id, float measured, float* range) {
  ChaseRobotRecord* robot = RobotRecordOf(id);
  if (!robot || !robot->stunnable) return false;
  // A robot that is still stunned lets the shot pass, and its stun is not lengthened. The hit that
  // starts a stun stops the shot.
  if (robot->stunTime != 0) {
    *range = measured;
    return true;
  }
  robot->speed = 0;
  robot->attackCooldown = STUN_TIME;
  robot->stunTime = STUN_TIME;
  if (ObAnim* anim = dynamic_cast<ObAnim*>(partner)) RobotHit(anim, robot->objectType);
  return true;
}

// Decides only whether the opening sound plays, not whether the door opens.
bool IsShotOpenedDoorType(uint32_t type) {
  return (type >= 0x204000C0 && type <= 0x204000C2) || (type >= 0x204000DF && type <= 0x204000E1) ||
         (type >= 0x20400111 && type <= 0x20400113);
}

void PlayOpen(uint32_t id, uint32_t anim, float scale) {
  ObAnim* object = dynamic_cast<ObAnim*>(GetDrawObject(id));
  // The caller has already marked the door open, so a missing object or DOOR_NO_ANIM skips just
  // the animation.
  if (!object || anim == DOOR_NO_ANIM) return;
  object->SetNoCull(true);
  object->ChangeAnim(int32_t(anim), 0, 100, ANIM_ONCE, scale);
}

void DoorHit(uint32_t id, uint32_t directionFlag, float measured, float* range) {
  for (uint32_t i = 0; i < g_LevelObjects.doorCount && i < DOOR_CAPACITY; ++i) {
    DoorRecord& door = g_LevelObjects.doors[i];
    if (door.doorId == id) {
      // Giving back measured instead of 0 lets the shot through the open door but still ends it at
      // its full range or at a wall.
      if (door.open) {
        *range = measured;
        return;
      }
      bool opens = directionFlag ? door.opensByForwardShot : door.opensByBackwardShot;
      // A shot from the wrong side leaves the door shut and the range untouched; the search goes
      // on, as the id can still match a later record.
      if (!opens) continue;
      door.open = 1;
      ObBase* object = RsResourceManager::GetObject(id);
      if (object && IsShotOpenedDoorType(uint32_t(object->GetType())))
        GamePlaySound(SND_DOOR_SHOT_OPEN, ObGetPositionObject(id));
      PlayOpen(id, door.openAnim, 2.5f);
      return;
    }
    // One hit opens only the first closed door tied to the switch; a second door on the same
    // switch takes another hit.
    if (door.opensBySwitch && !door.open && door.switchId == id) {
      door.open = 1;
      PlayOpen(door.doorId, door.openAnim, 1.0f);
      PlayOpen(door.switchId, door.switchAnim, 1.0f);
      return;
    }
  }
}

// What the partner of the hero's shot does; false when the shot flies on
// through the hero.
bool HeroShotHit(const ShotRecord* record, ObPosition* partner, float measured, float* range) {
  uint32_t id = uint32_t(partner->GetID());
  // The shot starts at the hero's own position, so touching the hero must not end it.
  if (id == g_HeroState.heroId) return false;
  *range = IsOpenOneWayGate(id) ? 0 : END_RANGE;
  ChaseRobotRecord* chaser = ActiveChaserRecord();
  if (chaser && chaser->objectId == id) {
    if (ObAnim* robot = dynamic_cast<ObAnim*>(partner)) RobotHit(robot, chaser->objectType);
  }
  // The first helper that knows the partner settles the range; doors are searched only when it is
  // neither a listed platform nor a stunnable robot.
  if (PlatformHit(partner, id, range)) return true;
  if (StunnableRobotHit(partner, id, measured, range)) return true;
  DoorHit(id, record->directionFlag, measured, range);
  return true;
}

}  // namespace

void ShotFire(uint32_t shooterId, ShotRecord* record) {
  // A record that is flying is left alone, so it has at most one shot in the air.
  if (!record || record->flying) return;
  ObPosition* shooter = ObGetPositionObject(shooterId);
  ObDraw* shot = GetDrawObject(record->shotId);
  if (!shooter || !shot) return;
  bool hero = record->fromHero != 0;
  record->speed = hero ? 0.04f : 0.027f;
  MpVector3D launch = {};
  shooter->GetPosition(&launch, OB_SPACE_WORLD);
  launch.y += hero ? 3.0f : 5.0f;
  // The range is counted from the raised launch point, so the added height is not taken for
  // distance flown.
  record->rangeOrigin = launch;
  shooter->GetOrientationAt(&record->direction);
  // Keeps the flight level even when the shooter is tilted.
  record->direction.y = 0;
  // DoorHit reads this copy, so the hero turning during the flight does not change which doors the
  // shot opens.
  record->directionFlag = g_HeroState.facing;

  shot->SetScaleXYZ(2.0f, 2.0f, 2.0f);
  shot->SetPosition(&launch, OB_SPACE_WORLD);
  shot->SetVisibility(true);
  shot->SetObjectCollision(true);
  shot->SetWorldShapeCollision(true);
  shot->SetAlwaysTestCollision(true);
  const MpVector3D up = {0, 1, 0};
  // A zero direction has no heading to turn to, so the object then keeps its orientation.
  if (MpVector3DLengthSquared(&record->direction) > 0) shot->SetOrientation(&record->direction, &up);
  record->flying = 1;
  if (hero && g_ShotCooldowns.heroSound == 0) {
    GamePlaySound(SND_HERO_SHOOT, shot);
    g_ShotCooldowns.heroSound = SOUND_COOLDOWN;
  }
  ObEmitter* trail = TrailOf(record);
  if (trail && !SlowMachine) {
    trail->SetPosition(&launch, OB_SPACE_WORLD);
    trail->SetEmitterOnOff(true);
  }
}

int ShotStep(ObBase* object, uint32_t) {
  ObDraw* shot = dynamic_cast<ObDraw*>(object);
  // The user data is read back as the address of a ShotRecord, so it must be 0 or point to a
  // record that is still alive.
  auto* record = reinterpret_cast<ShotRecord*>(uintptr_t(object ? object->GetUserData() : 0));
  if (!shot || !record || !record->flying) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  g_ShotCooldowns.heroSound = CountDownToZero(g_ShotCooldowns.heroSound, dt);
  g_ShotCooldowns.robotHit = CountDownToZero(g_ShotCooldowns.robotHit, dt);

  MpVector3D from = {}, to = {}, step = {}, apart = {};
  shot->GetPosition(&from, OB_SPACE_WORLD);
  // In a 16 ms frame the hero's shot moves 0.04 x 16 = 0.64 units along a direction of length 1.
  MpVector3DScale(&record->direction, record->speed * float(dt), &step);
  MpVector3DAdd(&from, &step, &to);
  shot->SetPosition(&to, OB_SPACE_WORLD);
  if (ObEmitter* trail = TrailOf(record)) trail->SetPosition(&to, OB_SPACE_WORLD);

  MpVector3DSubtract(&to, &record->rangeOrigin, &apart);
  float measured = MpVector3DLengthSquared(&apart);
  ObPosition* world = ObGetPositionObject(g_LevelValues.WorldObjectId);
  // The ray spans this frame's whole movement, so a thin wall is not jumped over. It changes
  // measured before the partner is handled, so open doors and stunned robots, which give measured
  // back, cannot carry the shot through a wall.
  if (world && ClCollisionManager::GetRayContactInfo(&from, &to, world, nullptr, 0) == CL_RESULT_SEGMENT_HIT)
    measured = END_RANGE;
  float range = measured;

  if (ObPosition* partner = shot->GetLastCollision()) {
    // A robot's shot reacts to no partner but the hero; otherwise only its range or a wall ends
    // it.
    if (!record->fromHero) {
      if (uint32_t(partner->GetID()) == g_HeroState.heroId) {
        HurtHero();
        range = END_RANGE;
      }
    } else if (!HeroShotHit(record, partner, measured, &range)) {
      // Leaves before the range test, so while the shot touches the hero its flight is not ended.
      return OB_STEP_NEXT_NOW;
    }
  }
  if (range >= END_RANGE) EndFlight(record, shot);
  return OB_STEP_NEXT_NOW;
}
