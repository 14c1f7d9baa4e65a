// The hero's ground, ceiling, wall and hazard checks: segments tested one
// object at a time, platforms (and the ceiling's timed platforms) only once
// they pass the squared-distance test, so that a level's far objects cost
// no segment test.
#include "HeroCollision.h"

#include "ChaseRobot.h"
#include "ClCollisionManager.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "ObSpline.h"
#include "R0Debug.h"
#include "SoundEvents.h"

namespace {

// Both limits go against a squared distance, so they reach about 44.7 and 14.1 units.
constexpr float NEAR_LIMIT = 2000.0f, HAZARD_NEAR_LIMIT = 200.0f;
constexpr uint32_t RAY_MESH = 4, RAY_PLAIN = 0;  // the ray modes of meshes and of simple objects
constexpr uint32_t RESULT_POINT = 4;
constexpr float HARD_LANDING_DROP = 2.0f;
constexpr int32_t BUMP_COOLDOWN = 1000, HAZARD_COOLDOWN = 2200;
// These types are left out of the ground check alone; the ceiling and wall checks still test them.
constexpr uint32_t NEVER_WALKABLE[] = {0x203000A7, 0x203000A4};
constexpr SnSoundID SND_BUMP = 0x81A00001, SND_HURT = 0x81A00007;

MpVector3D Raised(const MpVector3D* point, float by) { return {point->x, point->y + by, point->z}; }

// The segment against the object; the contact point when it hits.
bool Hits(const MpVector3D& from, const MpVector3D& to, ObPosition* object, uint32_t mode, MpVector3D* contact) {
  // A null object counts as a miss, so callers may pass a lookup's result straight in.
  if (!object) return false;
  ClContactInfo info(1);
  info.SetResultFlags(RESULT_POINT);
  if (ClCollisionManager::GetRayContactInfo(&from, &to, object, &info, mode) != CL_RESULT_SEGMENT_HIT) return false;
  if (contact) info.CopyContactPoint(contact, 0);
  return true;
}

ObPosition* WorldObject() { return ObGetPositionObject(g_LevelValues.WorldObjectId); }

// The positioned object of a list entry that lies near the point.
ObPosition* NearObject(uint32_t id, const MpVector3D& point, float limit) {
  return IsNear(&point, id, limit) ? ObGetPositionObject(id) : nullptr;
}

// A platform record of the checks' family, or null for a plain platform.
PlatformRecord* RecordOf(ObPosition* object) {
  // A record of another family reads as no record, which makes the platform plain: solid, without
  // hazard, and walkable unless its type forbids it.
  PlatformRecord* record = PlatformRecordOf(object);
  return record && record->family == 0 ? record : nullptr;
}

bool Walkable(ObPosition* object) {
  for (uint32_t type : NEVER_WALKABLE)
    if (object->GetType() == type) return false;
  const PlatformRecord* record = RecordOf(object);
  // A hazard is never ground, whether switched on or off; a breakable platform stops being ground
  // once broken.
  return !record || !((record->breakable && record->broken) || record->hazard);
}

float SplineY(float at) { return HeroSplinePoint(g_HeroState.currentSplineId, at, 0).y; }

// healthHit is added, so it has to be negative to cost health. Setting the cooldown here keeps the
// wall check and the hazard check from both hurting the hero through one hazard in the same frame.
void Hurt(PlatformRecord* hazard) {
  HeroState& hero = g_HeroState;
  HeroSetAnim(23);
  GamePlaySound(SND_HURT, nullptr);
  hero.health += hero.healthHit;
  hazard->hazardCooldown = HAZARD_COOLDOWN;
}

}  // namespace

// Looks for ground in a fixed order, platforms, doors, timed platforms, then the world, and stops
// at the first hit, so list order and not height decides between two overlapping platforms.
void HeroGroundCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v, uint8_t* onGround) {
  HeroState& hero = g_HeroState;
  const LevelObjectLists& lists = g_LevelObjects;
  // r1 reaches 1 unit below Q and follows small dips; r2 runs from Q to V's height and catches a
  // faster fall. On a level spline, falling from height 10 to 7 in one frame, r1 ends at 9 and r2
  // at 7. r3 covers the current position for doors and timed platforms.
  const MpVector3D r1[2] = {Raised(q, 2.25f), Raised(q, -1.0f)};
  const MpVector3D r2[2] = {*q, {q->x, v->y, q->z}};
  const MpVector3D r3[2] = {Raised(p, 2.25f), Raised(v, -1.0f)};
  const MpVector3D nearPoint = Raised(p, 2.25f);
  MpVector3D contact = {};
  bool landed = false;

  // A segment pair: the main one, then the backup one (traced when it alone hits).
  auto mainOrBackup = [&](ObPosition* object, const char* backupTrace) {
    if (Hits(r1[0], r1[1], object, RAY_MESH, &contact)) return true;
    if (!Hits(r2[0], r2[1], object, RAY_MESH, &contact)) return false;
    R0DebugPrintf("%s", backupTrace);
    return true;
  };
  for (uint32_t i = 0; i < lists.platformCount && i < PLATFORM_CAPACITY && !landed; ++i) {
    ObPosition* platform = NearObject(lists.platforms[i].objectId, nearPoint, NEAR_LIMIT);
    if (!platform || !Walkable(platform)) continue;
    if (mainOrBackup(platform, "======>>>> Backup platform raycheck success!!\n")) {
      hero.groundId = lists.platforms[i].objectId;
      landed = true;
    }
  }
  for (uint32_t i = 0; i < lists.doorCount && i < DOOR_CAPACITY && !landed; ++i) {
    const DoorRecord& door = lists.doors[i];
    if (!door.open) landed = Hits(r3[0], r3[1], ObGetPositionObject(door.doorId), RAY_PLAIN, &contact);
  }
  for (uint32_t i = 0; i < lists.timedPlatformCount && i < TIMED_PLATFORM_CAPACITY && !landed; ++i) {
    const TimedPlatformRecord& timed = lists.timedPlatforms[i];
    // Timed platforms of other families are not ground, though the ceiling and wall checks test
    // them as well.
    if (timed.family != 1 || timed.retracted) continue;
    if (Hits(r3[0], r3[1], ObGetPositionObject(timed.objectId), RAY_PLAIN, &contact)) {
      hero.groundId = timed.objectId;
      landed = true;
    }
  }
  if (!landed) {
    // The world comes last so that a platform lying over it supplies groundId, which Conveyor and
    // StandsOnRamp read.
    if (ObPosition* world = WorldObject(); world && mainOrBackup(world, "======>>>> Backup world raycheck success!!\n")) {
      hero.groundId = uint32_t(world->GetID());
      landed = true;
    }
  }

  bool wasAirborne = !*onGround;
  if (!landed) {
    *onGround = 0;
    // Kept from the moment the hero leaves the ground; later airborne frames leave it alone, so
    // that the landing can measure the whole drop.
    if (!wasAirborne) hero.lastGroundHeight = hero.newHeight;
    return;
  }
  *onGround = 1;
  // While a jump still rises, the segments can reach the ground it left; height and state are then
  // left alone, or the jump would end as it starts.
  if (v->y < p->y || hero.moveState != HERO_JUMP) {
    // Heights are measured from the spline: a contact at y 12 over a spline at y 10 gives 2.
    hero.newHeight = contact.y - SplineY(hero.splinePos);
    if (hero.moveState == HERO_JUMP) {
      hero.jumpStartTime = 0;
      HeroSetAnim(5);
      hero.moveState = HERO_STAND;
    }
  }
  if (wasAirborne) {
    // Compared before lastGroundHeight is overwritten: leaving at height 5 and landing at 2.5 is a
    // drop of 2.5 and plays 20, landing at 3.5 does not.
    if (hero.lastGroundHeight - hero.newHeight > HARD_LANDING_DROP) HeroSetAnim(20);
    hero.lastGroundHeight = hero.newHeight;
  }
}

void HeroCeilingCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v, uint8_t* headBlocked) {
  HeroState& hero = g_HeroState;
  const LevelObjectLists& lists = g_LevelObjects;
  // u1 covers the space above the head through this frame's rise, u2 the same band at the forward
  // point, so an overhang ahead counts too.
  const MpVector3D u1[2] = {Raised(p, 2.75f), Raised(v, 4.5f)};
  const MpVector3D u2[2] = {Raised(q, 2.75f), Raised(q, 4.5f)};
  const MpVector3D nearPoint = Raised(p, 2.75f);
  auto hits = [&](ObPosition* object, uint32_t mode) {
    return Hits(u1[0], u1[1], object, mode, nullptr) || Hits(u2[0], u2[1], object, mode, nullptr);
  };

  bool hit = hits(WorldObject(), RAY_MESH);
  for (uint32_t i = 0; i < lists.platformCount && i < PLATFORM_CAPACITY && !hit; ++i) {
    ObPosition* platform = NearObject(lists.platforms[i].objectId, nearPoint, NEAR_LIMIT);
    if (!platform || !hits(platform, RAY_MESH)) continue;
    hit = true;
    PlatformRecord* record = RecordOf(platform);
    // An elevator that meets the hero on its way down gives way: an untriggered one reverses, a
    // triggered one that is moving stops.
    if (!record || !record->elevator || !record->elevatorDown) continue;
    if (!record->triggered) record->elevatorDown = 0;  // a free elevator turns back up
    else if (record->moving) record->moving = 0;
  }
  for (uint32_t i = 0; i < lists.timedPlatformCount && i < TIMED_PLATFORM_CAPACITY && !hit; ++i) {
    const TimedPlatformRecord& timed = lists.timedPlatforms[i];
    if (timed.retracted) continue;
    ObPosition* platform = NearObject(timed.objectId, nearPoint, NEAR_LIMIT);
    hit = platform && hits(platform, RAY_PLAIN);
  }

  // newHeight started the frame equal to heightOnSpline, so this undoes the rise; a fall under a
  // ceiling goes on.
  if (hit && v->y > p->y) hero.newHeight = hero.heightOnSpline;
  *headBlocked = hit;
  if (hit && !hero.onGround) HeroSetAnim(13);
}

namespace {

// Whether a platform ahead takes part in the wall check at all.
bool WallCandidate(const PlatformEntry& entry, ObPosition* platform) {
  if (entry.kind == PLATFORM_BROKEN) return false;
  const PlatformRecord* record = RecordOf(platform);
  if (!record) return true;
  // A switched-off hazard lets the hero through unless it is breakable; the next test lets a
  // broken platform through unless its hazard is on.
  if (record->hazard && !record->hazardOn && !record->breakable) return false;
  if (record->breakable && record->broken && !(record->hazard && record->hazardOn)) return false;
  return true;
}

// A platform the hero runs into: ramps let it up, blocks sound, hazards hurt.
bool BlockedByPlatform(ObPosition* platform) {
  PlatformRecord* record = RecordOf(platform);
  if (!record) return true;
  if (record->breakable && !record->broken && record->bumpCooldown == 0) {
    record->bumpCooldown = BUMP_COOLDOWN;
    GamePlaySound(SND_BUMP, nullptr);
  }
  // Running into a hazard hurts even in the air, while HeroHazardCheck asks for onGround.
  if (record->hazard && record->hazardOn && record->hazardCooldown == 0) Hurt(record);
  return !record->ramp;
}

bool StandsOnRamp() {
  const HeroState& hero = g_HeroState;
  if (!hero.onGround || !hero.groundId) return false;
  const PlatformRecord* record = RecordOf(ObGetPositionObject(hero.groundId));
  return record && record->ramp;
}

}  // namespace

void HeroWallCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v, uint8_t* wallBlocked) {
  (void)v;
  HeroState& hero = g_HeroState;
  const LevelObjectLists& lists = g_LevelObjects;
  // HeroSplinePoint returns x 0 and z 0 when the spline is not found; the check is then skipped
  // and wallBlocked keeps its last value.
  if (p->x == 0 && p->z == 0) return;
  MpVector3D d = {0, 0, 0}, apart;
  MpVector3DSubtract(q, p, &apart);
  MpVector3DNormalize(&apart, &d);
  auto ahead = [&](float reach) {
    return MpVector3D{q->x + reach * d.x, q->y + reach * d.y, q->z + reach * d.z};
  };
  // A horizontal segment at the height above P against the object.
  auto at = [&](ObPosition* object, float height, float reach, uint32_t mode) {
    // The segment starts at P and passes Q by reach, so the whole step is covered. d keeps the
    // spline's slope, so on a climbing spline the far end rises.
    const MpVector3D end = ahead(reach);
    return Hits(Raised(p, height), Raised(&end, height), object, mode, nullptr);
  };

  bool blocked = false;
  if (ObPosition* world = WorldObject()) {
    const float heights[] = {0.75f, 1.75f, 2.75f, 3.25f, 3.75f};
    for (float height : heights) {
      // At 0.75 a grounded hero ignores the world, so low bumps don't stop it; in the air that
      // height counts.
      if (height == 0.75f && hero.onGround) continue;
      if ((blocked = at(world, height, 1.8f, RAY_MESH))) break;
    }
  }
  if (!blocked) {
    const MpVector3D nearPoint = Raised(p, 3.75f);
    for (uint32_t i = 0; i < lists.platformCount && i < PLATFORM_CAPACITY && !blocked; ++i) {
      const PlatformEntry& entry = lists.platforms[i];
      ObPosition* platform = NearObject(entry.objectId, nearPoint, NEAR_LIMIT);
      if (!platform || !WallCandidate(entry, platform)) continue;
      bool hit = false;
      for (int step = 0; step < 9 && !hit; ++step) hit = at(platform, 0.75f + 0.5f * float(step), 1.2f, RAY_MESH);
      if (!hit) continue;
      blocked = BlockedByPlatform(platform);
      // The first platform hit settles the platform search, even a ramp that does not block; the
      // loops below may still block.
      break;
    }
  }
  auto pair = [&](uint32_t id, float low, float high, uint32_t mode) {
    ObPosition* object = ObGetPositionObject(id);
    return object && (at(object, low, 1.2f, mode) || at(object, high, 1.2f, mode));
  };
  for (uint32_t i = 0; i < g_RobotList.count && i < ROBOT_CAPACITY && !blocked; ++i) {
    const ChaseRobotRecord& robot = g_Robots.records[i];
    if (robot.stunTime == 0) blocked = pair(robot.objectId, 0, 5, RAY_MESH);
  }
  for (uint32_t i = 0; i < lists.doorCount && i < DOOR_CAPACITY && !blocked; ++i)
    if (!lists.doors[i].open) blocked = pair(lists.doors[i].doorId, 0, 5, RAY_PLAIN);
  for (uint32_t i = 0; i < lists.oneWayGateCount && i < ONE_WAY_GATE_CAPACITY && !blocked; ++i)
    if (!lists.oneWayGates[i].open) blocked = pair(lists.oneWayGates[i].gateId, 0, 5, RAY_MESH);
  for (uint32_t i = 0; i < lists.timedPlatformCount && i < TIMED_PLATFORM_CAPACITY && !blocked; ++i)
    if (!lists.timedPlatforms[i].retracted) blocked = pair(lists.timedPlatforms[i].objectId, 3, 5, RAY_PLAIN);

  if (!blocked) {
    *wallBlocked = 0;
    return;
  }
  *wallBlocked = 1;
  if (!hero.onGround) HeroSetAnim(12);
  // Rising ground ahead of a hero on a ramp can read as a wall; clearing the flag and keeping
  // newSplinePos lets it climb.
  if (StandsOnRamp()) {
    R0DebugPrintf("NOTE: On ramp, ignoring forward contact!!\n");
    *wallBlocked = 0;
    return;
  }
  // Undoes this frame's move, a conveyor's push included. The flag also holds back the run's step
  // in the next HeroMoveStep, which reads it before this check runs again.
  hero.newSplinePos = hero.splinePos;
}

void HeroHazardCheck(const MpVector3D* p, const MpVector3D* q, const MpVector3D* v) {
  (void)q;
  (void)v;
  const HeroState& hero = g_HeroState;
  const LevelObjectLists& lists = g_LevelObjects;
  const MpVector3D from = Raised(p, -2.25f), to = Raised(p, 7.25f);
  for (uint32_t i = 0; i < lists.platformCount && i < PLATFORM_CAPACITY; ++i) {
    ObPosition* platform = NearObject(lists.platforms[i].objectId, *p, HAZARD_NEAR_LIMIT);
    PlatformRecord* record = platform ? RecordOf(platform) : nullptr;
    if (!record || !record->hazard || !Hits(from, to, platform, RAY_MESH, nullptr)) continue;
    if (record->hazardOn && record->hazardCooldown == 0 && hero.onGround) {
      MpVector3D at = {}, right = {};
      platform->GetPosition(&at, OB_SPACE_WORLD);
      platform->GetOrientationRight(&right);
      float above = at.y - p->y;
      // Spares the hero only when the hazard's origin is 16 or more above P and right.z is not
      // negative: with P at y 10, a hazard at y 20 hurts, one at y 30 only if right.z is below 0.
      if ((above < 16.0f && above > -16.0f) || at.y < p->y || right.z < 0) Hurt(record);
    }
    // The first hazard touched ends the search, whether or not it hurt.
    return;
  }
}
