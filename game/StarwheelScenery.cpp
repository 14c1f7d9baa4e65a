// The Starwheel course's scenery: targets, markers, explosion emitters,
// debris, obstacle groups and the culling that shows what is near.
#include "StarwheelScenery.h"

#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "LevelObjects.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObEmitter.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "RsResourceManager.h"
#include "SoundEvents.h"
#include "Starwheel.h"
#include "UtTable.h"

#include <cstring>

// Fills the track with targets, debris and obstacle groups, shows what is near the cycle, and runs
// explosions and target markers. SceneryReset comes first, then ReadSceneryLayouts, whose rows
// CreateTargets and CreateObstacleGroups place from. The shared state keeps object ids, not
// pointers, and looks them up at each use, so an object that is gone is skipped. During the ride
// LaunchDebris releases pieces for MoveDebris, CullScenery shows and hides by distance, and
// UpdateExplosionTimers frees the emitters that TargetExplode takes.
StarwheelScenery g_Scenery;

namespace {

// The order matters to TargetSound: entries four apart share a sound.
constexpr uint32_t TARGET_TYPES[8] = {0x20400199, 0x2040019A, 0x2040019B, 0x2040019C,
                                      0x204001A0, 0x204001A1, 0x204001A2, 0x204001A3};
// Two types are listed twice, so each of them is drawn two times in eight, the others once.
constexpr uint32_t DEBRIS_TYPES[8] = {0x20300001, 0x2030009E, 0x2030009F, 0x2030009E,
                                      0x2030009F, 0x203000A0, 0x203000A1, 0x203000A2};
constexpr uint32_t GROUP_TYPES[16] = {0x00B0000C, 0x00B0000E, 0x00B00010, 0x00B00012, 0x00B00014, 0x00B00016,
                                      0x00B00018, 0x00B0001A, 0x00B0000D, 0x00B0000F, 0x00B00011, 0x00B00013,
                                      0x00B00015, 0x00B00017, 0x00B00019, 0x00B0001B};
constexpr uint32_t GROUP_MARKER_TYPE = 0x80200000, TARGET_MARKER_TYPE = 0x20300097, EMITTER_TYPE = 0x80900007;
// Squared distances: about 245, 447 and 1000 units from the cycle.
constexpr float MARKER_NEAR = 60000, TARGET_NEAR = 200000, DEBRIS_NEAR = 1000000;
constexpr float MARKER_DEPTH = 25, DEBRIS_RING = 120, FLYER_SPEED = 0.04f;
constexpr int32_t EXPLOSION_TIME = 400;
// The laser in StarwheelOrbs.cpp tests for the explosion by the bare number 0, so the two must
// change together.
constexpr int32_t ANIM_EXPLODE = 0, ANIM_IDLE = 1;
constexpr uint32_t SCENERY_PRIORITY = 5;

ObPosition* Positioned(uint32_t id) { return ObGetPositionObject(id); }

MpVector3D TrackPoint(float t) {
  MpVector3D point = {0, 0, 0};
  if (ObSpline* track = GetSplineObject(g_StarwheelCourse.trackSplineId)) track->GetPositionAt(t, &point);
  return point;
}

float SquaredDistance(const MpVector3D& a, const MpVector3D& b) {
  MpVector3D apart;
  MpVector3DSubtract(&a, &b, &apart);
  return MpVector3DLengthSquared(&apart);
}

MpVector3D WorldPosition(ObPosition* object) {
  MpVector3D at = {0, 0, 0};
  object->GetPosition(&at, OB_SPACE_WORLD);
  return at;
}

// A target's user data holds its slot + 1 once it is recorded.
bool Register(ObPosition* target) {
  StarwheelScenery& s = g_Scenery;
  // User data other than 0 means the target already has a slot, so a second call cannot record it
  // twice. A full table also refuses.
  if (target->GetUserData() != 0 || s.targetCount >= TARGET_CAPACITY) return false;
  s.targetIds[s.targetCount] = uint32_t(target->GetID());
  s.targetPositions[s.targetCount] = WorldPosition(target);
  target->SetUserData(++s.targetCount);
  return true;
}

// The rows of a layout table, each count from start to end; a count below
// 1 places nothing, and no row places more than the limit.
uint32_t ReadLayout(uint32_t tableId, LayoutRow* rows, uint32_t limit) {
  UtTable table;
  RsResourceManager::LoadTable(tableId, &table);
  uint32_t n = table.GetRowCount() < LAYOUT_ROWS ? table.GetRowCount() : LAYOUT_ROWS;
  for (uint32_t r = 0; r < n; ++r) {
    long count = 0;
    rows[r] = {0, 0, 0};
    // The count is stored only after a good read above 0, so a bad cell leaves the row at 0 and
    // its start and end unused.
    if (table.GetS32Cell(r, 0, count) == 0 && count > 0) rows[r].count = uint32_t(count) < limit ? uint32_t(count) : limit;
    table.GetF32Cell(r, 1, rows[r].start);
    table.GetF32Cell(r, 2, rows[r].end);
  }
  return n;
}

// The end itself is not reached: four places from 0.2 to 0.6 fall at 0.2, 0.3, 0.4 and 0.5. The
// count must be above 0, which the callers' loops ensure.
float LayoutAt(const LayoutRow& row, uint32_t k) { return row.start + float(k) * (row.end - row.start) / float(row.count); }

// The game's random angle of 0 to 3 radians.
float SmallTurn() { return float(RandomInt(1000)) / 333.0f; }

// Shows the objects closer than the limit, a squared distance, and hides the others.
void ShowDistant(const uint32_t* ids, uint32_t count, const MpVector3D& centre, float limit) {
  for (uint32_t i = 0; i < count; ++i)
    if (ObPosition* object = Positioned(ids[i])) SetObjectShown(object, SquaredDistance(WorldPosition(object), centre) < limit);
}

SnSoundID TargetSound(uint32_t type) {
  for (uint32_t i = 0; i < 8; ++i)
    if (TARGET_TYPES[i] == type) return 0x01A00002 + i % 4;
  return 0;
}

}  // namespace

void SceneryReset() {
  // Clearing by bytes works only while the structure holds plain data; a member with a constructor
  // of its own would need another way.
  std::memset(&g_Scenery, 0, sizeof g_Scenery);
}

void ReadSceneryLayouts() {
  StarwheelScenery& s = g_Scenery;
  s.targetRows = ReadLayout(g_StarwheelCourse.targetLayoutTable, s.targetLayout, TARGET_CAPACITY);
  s.groupRows = ReadLayout(g_StarwheelCourse.groupLayoutTable, s.groupLayout, FLYER_CAPACITY);
}

void TargetInit(ObBase* object, uint32_t) {
  ObPosition* target = ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
  if (!target || target->GetUserData() != 0) return;  // recorded when it was made
  if (ObDraw* drawn = dynamic_cast<ObDraw*>(target)) drawn->SetVisibility(true);
  target->SetObjectCollision(true);
  // With the table full the target stays with its parent, shown and solid, but culling, markers
  // and the laser do not know it.
  if (!Register(target)) return;
  if (ObBase* parent = target->GetParent()) {
    parent->RemoveChild(target);
    // The position was recorded while the target still hung on its parent; setting it again in
    // world space keeps it where it stood.
    target->SetPosition(&g_Scenery.targetPositions[g_Scenery.targetCount - 1], OB_SPACE_WORLD);
  }
}

int TargetStep(ObBase* object, uint32_t) {
  ObAnim* target = dynamic_cast<ObAnim*>(object);
  if (!target) return OB_STEP_NEXT_NOW;
  int32_t anim = -1;
  float offset = 0;
  target->GetAnimID(&anim);
  // The explosion plays once, and the target is hidden when its offset reaches 1, the end.
  if (anim == ANIM_EXPLODE && target->GetAnimOffset(&offset) == 0 && offset >= 1.0f) target->SetVisibility(false);
  return OB_STEP_NEXT_NOW;
}

// Each target is recorded where it is placed on the track, so that a
// restart brings it back there.
void CreateTargets() {
  StarwheelScenery& s = g_Scenery;
  for (uint32_t r = 0; r < s.targetRows; ++r)
    for (uint32_t k = 0; k < s.targetLayout[r].count && s.targetCount < TARGET_CAPACITY; ++k) {
      ObBase* made = RsResourceManager::CreateObject(TARGET_TYPES[RandomInt(8)]);
      ObAnim* target = dynamic_cast<ObAnim*>(made);
      if (!target) {
        if (made) made->Delete();
        continue;
      }
      EvEventManager::ActivateObject(target);
      // Does nothing if the activation above has already recorded the target.
      TargetInit(target, 0);
      MpVector3D at = TrackPoint(LayoutAt(s.targetLayout[r], k));
      // Shifts each axis by -8 to 7 units so that the row does not lie exactly on the track.
      at.x += float(RandomInt(16) - 8);
      at.y += float(RandomInt(16) - 8);
      at.z += float(RandomInt(16) - 8);
      target->SetPosition(&at, OB_SPACE_WORLD);
      // Registering stored the position from before the placing, so it is replaced here;
      // TargetsReset would otherwise put the target back at the wrong spot. A slot of 0 means it
      // was not recorded.
      if (uint32_t slot = target->GetUserData()) s.targetPositions[slot - 1] = at;
      target->SetPriority(SCENERY_PRIORITY);
      target->SetObjectCollision(true);
      // TargetInit made it visible; it stays hidden from here until culling finds it near.
      target->SetVisibility(false);
      target->ChangeAnim(ANIM_IDLE, 0.0f, 100, ANIM_LOOPED, 1.0f);
    }
}

// Sets a piece every 0.01 of the track, each in a random direction around it. Pieces that cannot
// be made are left out, so debrisCount may be below DEBRIS_COUNT.
void CreateDebris() {
  StarwheelScenery& s = g_Scenery;
  float factor = StarwheelSpeedFactor();
  s.debrisCount = 0;
  for (uint32_t k = 0; k < DEBRIS_COUNT; ++k) {
    float t = 0.01f * float(k);
    ObBase* made = RsResourceManager::CreateObject(DEBRIS_TYPES[RandomInt(8)]);
    ObDraw* piece = dynamic_cast<ObDraw*>(made);
    if (!piece) {
      if (made) made->Delete();
      continue;
    }
    EvEventManager::ActivateObject(piece);
    s.debrisIds[s.debrisCount++] = uint32_t(piece->GetID());
    // A second point slightly further on gives the track's direction, which the piece is turned to
    // face before it is swung outwards.
    MpVector3D from = TrackPoint(t), ahead = TrackPoint(t + factor * 0.0001f), at, up = {};
    MpVector3DSubtract(&ahead, &from, &at);
    piece->GetOrientationUp(&up);
    piece->SetOrientation(&at, &up);
    // A random roll about the track, up to 6.19 radians or nearly a full turn, chooses the side.
    // The quarter turn about X then points the forward axis straight out from the track.
    piece->RotateAroundZ(float(RandomInt(61930)) / 10000.0f);
    piece->RotateAroundX(-1.570795f);
    MpVector3D out = {}, place;
    piece->GetOrientationAt(&out);
    MpVector3DScale(&out, DEBRIS_RING, &out);
    MpVector3DAdd(&from, &out, &place);
    piece->SetPosition(&place, OB_SPACE_WORLD);
    piece->SetVisibility(false);
    piece->SetPriority(SCENERY_PRIORITY);
    piece->SetObjectCollision(false);
    // The random tumble has to come last, because the forward axis was needed above to find the
    // place 120 units out.
    float x = SmallTurn(), y = SmallTurn(), z = SmallTurn();
    piece->RotateAroundXYZ(x, y, z);
  }
}

void CreateTargetMarkers() {
  StarwheelScenery& s = g_Scenery;
  for (uint32_t i = 0; i < MARKER_COUNT; ++i) {
    s.markerIds[i] = CreateAndActivate(TARGET_MARKER_TYPE);
    if (ObDraw* marker = GetDrawObject(s.markerIds[i])) {
      marker->SetFaceCamera(true);
      marker->SetPriority(SCENERY_PRIORITY);
      marker->SetScaleUniform(1.0f);
      marker->SetVisibility(false);
    }
  }
  s.markerCount = MARKER_COUNT;
}

void CreateExplosionEmitters() {
  StarwheelScenery& s = g_Scenery;
  for (uint32_t i = 0; i < EXPLOSION_EMITTERS; ++i) {
    s.emitterIds[i] = 0;
    // A timer of 0 marks an emitter as free for TargetExplode.
    s.emitterTimers[i] = 0;
    ObBase* made = RsResourceManager::CreateObject(EMITTER_TYPE);
    ObEmitter* emitter = dynamic_cast<ObEmitter*>(made);
    if (!emitter) {
      if (made) made->Delete();
      continue;
    }
    EvEventManager::ActivateObject(emitter);
    s.emitterIds[i] = uint32_t(emitter->GetID());
  }
}

// Places the groups and lists their members as flyers aimed at the group's centre. Once the list
// is full, further groups are still made, but their members stay where they are.
void CreateObstacleGroups() {
  StarwheelScenery& s = g_Scenery;
  float factor = StarwheelSpeedFactor();
  s.flyerCount = 0;
  for (DebrisRecord& flyer : s.flyers) flyer.launched = false;
  for (uint32_t r = 0; r < s.groupRows; ++r)
    for (uint32_t k = 0; k < s.groupLayout[r].count; ++k) {
      ObBase* made = RsResourceManager::CreateObject(GROUP_TYPES[RandomInt(16)]);
      ObGroup* group = dynamic_cast<ObGroup*>(made);
      if (!group) {
        if (made) made->Delete();
        continue;
      }
      EvEventManager::ActivateObject(group);
      float at = LayoutAt(s.groupLayout[r], k);
      MpVector3D centre = TrackPoint(at);
      group->SetPosition(&centre, OB_SPACE_WORLD);
      uint32_t members = group->GetMemberCount();
      for (uint32_t i = 0; i < members && s.flyerCount < FLYER_CAPACITY; ++i) {
        ObBase* member = group->GetMemberAt(i);
        if (!member || member->GetType() == GROUP_MARKER_TYPE) continue;
        // The launch point lies ahead of the group: at factor 1, a group at 0.5 is released once
        // the ride passes 0.36. Near the start it can be negative, and the pieces then go at the
        // first check.
        s.flyers[s.flyerCount++] = {false, uint32_t(member->GetID()), 0, at - factor * 0.14f, centre, {0, 0, 0}};
      }
    }
}

void LaunchDebris() {
  StarwheelScenery& s = g_Scenery;
  for (uint32_t i = 0; i < s.flyerCount; ++i) {
    DebrisRecord& flyer = s.flyers[i];
    // Each flyer is launched once; its direction is fixed at that moment and not corrected later.
    if (flyer.launched || !(flyer.launchPos < g_Starwheel.ridePos)) continue;
    flyer.launched = true;
    flyer.speed = FLYER_SPEED;
    ObPosition* member = Positioned(flyer.objectId);
    MpVector3D from = member ? WorldPosition(member) : flyer.target, way;
    MpVector3DSubtract(&flyer.target, &from, &way);
    flyer.direction = {0, 0, 0};
    MpVector3DNormalize(&way, &flyer.direction);
  }
}

void MoveDebris() {
  StarwheelScenery& s = g_Scenery;
  float dt = float(FrameMilliseconds());
  for (uint32_t i = 0; i < s.flyerCount; ++i) {
    const DebrisRecord& flyer = s.flyers[i];
    ObPosition* member = flyer.launched ? Positioned(flyer.objectId) : nullptr;
    if (!member) continue;
    MpVector3D at = WorldPosition(member), step;
    // At 0.04 units per ms a 16 ms frame moves a piece 0.64 units. Nothing here stops it at the
    // centre, so it flies through and on.
    MpVector3DScale(&flyer.direction, flyer.speed * dt, &step);
    MpVector3DAdd(&at, &step, &at);
    member->SetPosition(&at, OB_SPACE_WORLD);
  }
}

// Hides the whole pool, then hands markers out afresh to targets in view and near the cycle.
// Targets come in table order, not by distance, and those left when the pool runs out get none.
void UpdateTargetMarkers() {
  StarwheelScenery& s = g_Scenery;
  uint32_t markers = s.markerCount < MARKER_COUNT ? s.markerCount : MARKER_COUNT;
  for (uint32_t i = 0; i < markers; ++i)
    if (ObDraw* marker = GetDrawObject(s.markerIds[i])) marker->SetVisibility(false);
  ObCamera* camera = g_GameGlobals.MainCamera;
  if (!camera) return;
  uint32_t next = 0;
  for (uint32_t i = 0; i < s.targetCount && next < markers; ++i) {
    ObDraw* target = GetDrawObject(s.targetIds[i]);
    if (!target || !target->IsInView()) continue;
    MpVector3D at = WorldPosition(target);
    if (!(SquaredDistance(at, g_Starwheel.cyclePos) < MARKER_NEAR)) continue;
    ObDraw* marker = GetDrawObject(s.markerIds[next++]);
    if (!marker) continue;
    int x = 0, y = 0;
    float depth = 0;
    camera->WorldToScreen(&at, &x, &y, &depth);
    MpVector3D place = {};
    // The marker goes to the target's screen point but at a fixed depth of 25, so it covers the
    // target and keeps the same size however far away the target is.
    camera->ScreenToWorld(float(x), float(y), MARKER_DEPTH, &place);
    marker->SetPosition(&place, OB_SPACE_WORLD);
    marker->SetVisibility(true);
  }
}

void UpdateExplosionTimers() {
  StarwheelScenery& s = g_Scenery;
  int32_t dt = FrameMilliseconds();
  for (uint32_t i = 0; i < EXPLOSION_EMITTERS; ++i) {
    int32_t& timer = s.emitterTimers[i];
    if (timer == 0) continue;
    timer -= dt;
    // An explosion set to 400 ms ends on the 25th step of 16 ms; the 0 then frees the emitter for
    // the next one.
    if (timer > 0) continue;
    timer = 0;
    if (ObEmitter* emitter = dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(s.emitterIds[i])))
      emitter->SetEmitterOnOff(false);
  }
}

void CullScenery() {
  g_Scenery.cullTimer -= FrameMilliseconds();
  // The timer is 0 after a reset, so the first frame that takes any time culls at once.
  if (g_Scenery.cullTimer < 0) CullSceneryNow();
}

void CullSceneryNow() {
  StarwheelScenery& s = g_Scenery;
  // Set here rather than in CullScenery so that a direct call also starts a full new wait.
  s.cullTimer = CULL_PERIOD;
  ShowDistant(s.targetIds, s.targetCount, g_Starwheel.cyclePos, TARGET_NEAR);
  ShowDistant(s.debrisIds, s.debrisCount, g_Starwheel.cyclePos, DEBRIS_NEAR);
}

// Hiding also takes an object out of the running game, and showing puts it back, so distant
// scenery costs no steps.
void SetObjectShown(ObBase* object, bool shown) {
  ObDraw* drawn = dynamic_cast<ObDraw*>(object);
  if (!object) return;
  ObBase* parent = object->GetParent();
  if (shown) {
    // An object with a parent is only made visible; its activity is left to the parent.
    if (!parent && !object->IsActive()) EvEventManager::ActivateObject(object);
    if (drawn) drawn->SetVisibility(true);
    return;
  }
  if (drawn) drawn->SetVisibility(false);
  // A hidden child leaves its parent for good: nothing here attaches it again, and showing it
  // later treats it as an object of its own.
  if (parent) parent->RemoveChild(object);
  else if (object->IsActive()) EvEventManager::DeactivateObject(object);
}

// Starts the explosion, lends it the first free emitter and plays the type's sound. TargetStep
// hides the target afterwards. With all emitters busy the target still explodes, without the extra
// effect.
void TargetExplode(ObBase* object) {
  ObAnim* target = dynamic_cast<ObAnim*>(object);
  if (!target) return;
  StarwheelScenery& s = g_Scenery;
  target->ChangeAnim(ANIM_EXPLODE, 0.0f, 500, ANIM_ONCE, 2.0f);
  target->SetObjectCollision(false);
  for (uint32_t i = 0; i < EXPLOSION_EMITTERS; ++i) {
    if (s.emitterTimers[i] != 0) continue;
    ObEmitter* emitter = dynamic_cast<ObEmitter*>(RsResourceManager::GetObject(s.emitterIds[i]));
    if (!emitter) continue;
    MpVector3D at = WorldPosition(target);
    emitter->SetPosition(&at, OB_SPACE_WORLD);
    if (!SlowMachine) emitter->SetEmitterOnOff(true);
    // The time is booked even on a slow machine, where the emitter stays off.
    s.emitterTimers[i] = EXPLOSION_TIME;
    break;
  }
  GamePlaySound(TargetSound(uint32_t(target->GetType())), target);
}

// Brings back all recorded targets, shot ones included, at their stored positions. They may appear
// far from the cycle until the next culling.
void TargetsReset() {
  StarwheelScenery& s = g_Scenery;
  for (uint32_t i = 0; i < s.targetCount; ++i) {
    ObPosition* target = Positioned(s.targetIds[i]);
    if (!target) continue;
    SetObjectShown(target, true);
    target->SetObjectCollision(true);
    target->SetPosition(&s.targetPositions[i], OB_SPACE_WORLD);
    // The idle animation must replace the explosion, or the laser would go on passing the target
    // over.
    if (ObAnim* animated = dynamic_cast<ObAnim*>(target)) animated->ChangeAnim(ANIM_IDLE, 0.0f, 100, ANIM_LOOPED, 1.0f);
  }
}
