// A mission level's objects: the reset, the main spline and markers, the
// gate table, the orb list, the spline sections and the steps of the
// special platforms and one-way gates.
#include "MissionPlatforms.h"

#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "GameMath.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "R0Debug.h"
#include "R0SystemError.h"
#include "RsResourceManager.h"
#include "SoundEvents.h"
#include "UtString.h"
#include "UtTable.h"

#include <cmath>
#include <cstring>

// Builds a mission level's object records and moves its platforms and gates. MissionObjectsReset
// clears the shared state, sets the values of the mission kind, creates the level's group and has
// MissionObjectsTakeGroup read ids and marker positions from its members. The section and gate
// setups then work from that group and from the hero's main spline, so they need the reset first.
// The Init functions enter an object in the platform list and fill its record from a table row,
// and PlatformStep later advances that record by the frame's milliseconds. Most positions are
// fractions along the hero's main spline, which lets the steps carry the hero by adding to
// splinePos.
MissionPositions g_MissionPositions;

namespace {

constexpr uint16_t LEVEL_WITHOUT_SECTIONS = 19;
constexpr int32_t HAZARD_PERIOD_MS = 2000;
constexpr float HAZARD_SOUND_LIMIT = 250.0f;
constexpr uint32_t HERO_SHOT_TYPE = 0x204000AC;

enum : uint32_t {
  START_MARKER = 0x80200001, EXIT_MARKER = 0x80200002, EXIT_VIEW_MARKER = 0x80200003,
  SOUND_HAZARD_ON = 0x81A00030, SOUND_HAZARD_OFF = 0x81A0002F, SOUND_ELEVATOR = 0x81A00006,
  SOUND_JUMP_PAD = 0x81A00028, SOUND_GATE_CLOSE = 0x81A00035,
};

// An exit door with its open animation, kind and the frame object made
// around it (0 for none).
struct ExitDoor {
  // A kind of 0 leaves exitDoorKind as it was, which after the reset is 0.
  uint32_t type, openAnim, kind, frame;
};
constexpr ExitDoor EXIT_DOORS[] = {
    {0x204000EB, 4, 1, 0x20300008}, {0x204000C5, 8, 1, 0x2030004E}, {0x2040013E, 8, 2, 0x2030006A},
    {0x204000F3, 1, 0, 0},          {0x20400145, 1, 0, 0},          {0x204000CE, 1, 0, 0},
};
constexpr uint32_t EXIT_COMPANIONS[] = {0x204000F0, 0x204000CB, 0x20400143, 0x204000CC};

bool SectionsApply() { return RsResourceManager::GetLevelID() != LEVEL_WITHOUT_SECTIONS; }

// The place on the hero's main spline nearest the point, at the precision.
float Nearest(MpVector3D point, float precision, bool middleHeight) {
  ObSpline* spline = GetSplineObject(g_HeroState.heroMainSplineId);
  // Without a spline the result is 0, which callers can't tell from the spline's start.
  if (!spline) return 0;
  // The point takes the height of the spline's midpoint, so that how far a platform floats above
  // or below the spline doesn't sway which place counts as nearest.
  if (middleHeight) {
    MpVector3D middle = {};
    spline->GetPositionAt(0.5f, &middle);
    point.y = middle.y;
  }
  float t = 0;
  spline->FindNearest(&point, precision, &t);
  return t;
}

MpVector3D WorldPosition(ObPosition* object) {
  MpVector3D at = {};
  object->GetPosition(&at, OB_SPACE_WORLD);
  return at;
}

void MakeExitFrame(ObPosition* door, uint32_t frameType) {
  ObBase* made = RsResourceManager::CreateObject(frameType);
  ObDraw* frame = dynamic_cast<ObDraw*>(made);
  if (!frame) {
    // An object of the wrong class is deleted here, since nothing else holds it.
    if (made) made->Delete();
    return;
  }
  EvEventManager::ActivateObject(frame);
  const MpVector3D zero = {0, 0, 0};
  door->AddChildAt(frame, &zero);
  // Half a turn about the vertical axis, so the frame faces opposite to its unrotated direction.
  // It starts hidden, and its id is kept in exitFrameId.
  frame->RotateAroundY(3.14159f);
  frame->SetVisibility(false);
  g_MissionPositions.exitFrameId = uint32_t(frame->GetID());
}

void TakeMember(ObBase* member) {
  HeroState& hero = g_HeroState;
  MissionPositions& mission = g_MissionPositions;
  const LevelValues& level = g_LevelValues;
  uint32_t type = member->GetType();
  uint32_t id = uint32_t(member->GetID());
  if (type == START_MARKER) mission.startMarkerId = id;
  else if (type == EXIT_MARKER) mission.exitMarkerId = id;
  else if (type == EXIT_VIEW_MARKER) mission.exitViewMarkerId = id;
  // A type of 0 in the level values means none is named, hence the test before each comparison.
  if (level.HeroMainSplineType && type == level.HeroMainSplineType) {
    hero.heroMainSplineId = id;
    // The main spline fills the other three ids only while they are empty, whereas the start and
    // main types below overwrite them. The specific splines therefore win whichever order the
    // members come in.
    if (!hero.startSplineId) hero.startSplineId = id;
    if (!hero.currentSplineId) hero.currentSplineId = id;
    if (!hero.mainSplineId) hero.mainSplineId = id;
  }
  if (level.StartSplineType && type == level.StartSplineType) {
    hero.startSplineId = id;
    hero.currentSplineId = id;
    // Replaces the HERO_STAND that the reset gives the other mission kinds: a level with its own
    // start spline has the hero enter along it.
    hero.moveState = HERO_ENTERING;
  }
  if (level.MainSplineType && type == level.MainSplineType) hero.mainSplineId = id;
  for (uint32_t companion : EXIT_COMPANIONS)
    if (type == companion) mission.exitCompanionId = id;
  for (const ExitDoor& door : EXIT_DOORS) {
    if (type != door.type) continue;
    mission.exitDoorId = id;
    mission.exitDoorOpenAnim = door.openAnim;
    if (door.kind) mission.exitDoorKind = door.kind;
    if (door.frame && ObIsPositioned(member)) MakeExitFrame(static_cast<ObPosition*>(member), door.frame);
  }
}

// A cell as a signed number, whichever of the two integer kinds it holds.
long Cell(const UtTable* table, uint32_t row, uint32_t column) {
  long value = 0;
  // A result of 0 is taken as a successful signed read; otherwise the cell is read as unsigned.
  // Object ids with the top bit set come through intact because callers cast the result back to
  // uint32_t.
  if (table->GetS32Cell(row, column, value) == 0) return value;
  unsigned long bits = 0;
  table->GetU32Cell(row, column, bits);
  return long(bits);
}

bool HeroOn(uint32_t objectId) { return g_HeroState.groundId == objectId && g_HeroState.onGround; }

void HazardSwitch(ObAnim* platform, PlatformRecord* record) {
  record->hazardPhase = 0;
  // The number of animations decides the numbering: with three, on is 1 and off is 0; otherwise on
  // is 0 and off is 1.
  bool three = platform->GetAnimCount() == 3;
  record->hazardOn = !record->hazardOn;
  if (record->hazardOn) platform->ChangeAnim(three ? 1 : 0, 0.44f, 0, ANIM_ONCE, 1.0f);
  else platform->ChangeAnim(three ? 0 : 1, 0, 0, ANIM_ONCE, 1.0f);
  int32_t& cooldown = g_LevelObjectValues.hazardSoundCooldown;
  MpVector3D at = WorldPosition(platform);
  // The cooldown is shared between hazards, so one that switches while it is still running stays
  // silent, as does one too far from the hero.
  if (cooldown == 0 && IsNear(&at, g_HeroState.heroId, HAZARD_SOUND_LIMIT)) {
    GamePlaySound(record->hazardOn ? SOUND_HAZARD_ON : SOUND_HAZARD_OFF, platform);
    cooldown = 200;
  }
}

void ElevatorStep(ObAnim* platform, PlatformRecord* record, int32_t dt) {
  float before = record->elevatorY;
  // An untriggered elevator travels back and forth without a pause. A triggered one moves only
  // while moving is set, which the code at the end of this step does for the next frame.
  if (!record->triggered || record->moving) {
    float step = float(dt) * record->elevatorSpeed;
    bool atLimit = false;
    if (record->elevatorDown) {
      record->elevatorY -= step;
      if (record->elevatorY <= record->elevatorMin) {
        // Clamped so that the platform stops exactly at its limit. The direction flips at once,
        // ready for the next trip.
        record->elevatorY = record->elevatorMin;
        record->elevatorDown = 0;
        atLimit = true;
      }
    } else {
      record->elevatorY += step;
      if (record->elevatorY >= record->elevatorMax) {
        record->elevatorY = record->elevatorMax;
        record->elevatorDown = 1;
        atLimit = true;
      }
    }
    if (atLimit && record->triggered) {
      // A triggered elevator rests at either limit: animation 1 plays at rest and animation 0 on
      // the way.
      record->moving = 0;
      platform->ChangeAnim(1, 0, 100, ANIM_LOOPED, 1.0f);
    }
  }
  platform->SetPositionXYZ(record->home[0], record->elevatorY, record->home[2], OB_SPACE_WORLD);
  // The hero gets the change after clamping, not the full step. At 16 ms and speed 0.008 the step
  // is 0.128, but from 9.9 to a limit of 10 the hero rises only 0.1. The test leaves out onGround,
  // unlike HeroOn.
  if (g_HeroState.groundId == record->objectId) g_HeroState.heightOnSpline += record->elevatorY - before;
  if (!record->triggered) return;
  // While the hero stands on it the elevator heads up, and once he is off it heads down until it
  // reaches the minimum. He can turn it around in mid-travel; the moving test then keeps the
  // animation and sound from starting over.
  if (HeroOn(record->objectId)) {
    if (record->elevatorY < record->elevatorMax) {
      if (!record->moving) {
        platform->ChangeAnim(0, 0, 100, ANIM_LOOPED, 1.0f);
        GamePlaySound(SOUND_ELEVATOR, platform);
      }
      record->elevatorDown = 0;
      record->moving = 1;
    }
  } else if (record->elevatorY > record->elevatorMin) {
    if (!record->moving) platform->ChangeAnim(0, 0, 100, ANIM_LOOPED, 1.0f);
    record->elevatorDown = 1;
    record->moving = 1;
  }
}

void SplineMoverStep(ObAnim* platform, PlatformRecord* record, int32_t dt) {
  ObSpline* spline = GetSplineObject(g_HeroState.heroMainSplineId);
  if (!spline) return;
  float at = Nearest(WorldPosition(platform), 0.001f, true);
  float change = float(dt) * record->moverSpeed * (record->moverForward ? 1.0f : -1.0f);
  // moverPos is tracked apart from the platform's real place and decides only when to turn. It
  // isn't clamped, so it may overshoot a limit by up to one step before the direction changes.
  record->moverPos += change;
  if (record->moverPos >= record->moverMax) record->moverForward = 0;
  else if (record->moverPos <= record->moverMin) record->moverForward = 1;
  MpVector3D from = {}, to = {};
  spline->GetPositionAt(at, &from);
  spline->GetPositionAt(at + change, &to);
  // The platform is shifted by the spline's own displacement between the two places, so it keeps
  // its sideways offset. Height is left out, so it stays level even where the spline climbs.
  platform->MoveXYZ(to.x - from.x, 0, to.z - from.z, OB_SPACE_WORLD);
  // The hero rides along by the same fraction: 16 ms at the default speed of 0.000038 adds
  // 0.000608.
  if (HeroOn(record->objectId)) g_HeroState.splinePos += change;
}

}  // namespace

ObGroup* MissionLevelGroup() {
  const MissionPositions& mission = g_MissionPositions;
  // The level is compared as well as the id, so a group kept from an earlier level is not handed
  // out.
  if (!mission.levelGroupId || mission.groupLevel != RsResourceManager::GetLevelID()) return nullptr;
  return dynamic_cast<ObGroup*>(RsResourceManager::GetObject(mission.levelGroupId));
}

void MissionObjectsTakeGroup(ObGroup* group) {
  HeroState& hero = g_HeroState;
  MissionPositions& mission = g_MissionPositions;
  // A null group gives a count of 0, so the marker part below still runs.
  for (uint32_t i = 0, count = group ? group->GetMemberCount() : 0; i < count; ++i) {
    ObBase* member = group->GetMemberAt(i);
    if (!member) continue;
    if (ObIsPositioned(member)) static_cast<ObPosition*>(member)->ClearRelativeFlag(0x200000);
    TakeMember(member);
  }
  // The markers projected onto the hero's main spline.
  if (!hero.heroMainSplineId) {
    UtString text("Can't find zorbits main spline", R0_STRING_ANSI);
    R0SystemMessageBox(1, text.GetRecord());
  } else {
    if (mission.startMarkerId) {
      float at = SplineTimeNearLevel(mission.startMarkerId, hero.heroMainSplineId);
      // A start marker replaces the values the reset chose for the mission kind, so this must run
      // after they are set.
      hero.startSplinePos = hero.minSplinePos = mission.runInEnd = at;
    }
    if (mission.exitMarkerId) mission.exitPos = SplineTimeNearLevel(mission.exitMarkerId, hero.heroMainSplineId);
    if (mission.exitViewMarkerId)
      mission.exitViewPos = SplineTimeNearLevel(mission.exitViewMarkerId, hero.heroMainSplineId);
  }
  // 0 stands for no exit view. A chase level with neither exit marker gets 0.966 here, the reset's
  // exitPos.
  if (mission.exitViewPos == 0) mission.exitViewPos = mission.exitPos;
}

void MissionObjectsReset() {
  HeroState& hero = g_HeroState;
  MissionPositions& mission = g_MissionPositions;
  bool chase = g_LevelValues.MissionKind == 0;

  // The lists, the level's group and its tables.
  LevelObjectsClear();
  // PlatformStep skips records whose family is not 0, so timed platforms are marked here, after
  // the lists are cleared.
  for (TimedPlatformRecord& record : g_LevelObjects.timedPlatforms) record.family = 1;
  memset(&mission, 0, sizeof mission);
  // Needed after the memset, because the value for no door is NO_EXIT_DOOR and not 0.
  mission.exitDoorId = NO_EXIT_DOOR;
  for (UtTable*& table : g_MissionValues.Tables) table = nullptr;
  g_MissionValues.TablesLevel = RsResourceManager::GetLevelID();
  hero.exitPosRecorded = 0;
  hero.attemptCount = 0;
  // These must be 0 before the members are taken: TakeMember fills several of them only when
  // empty, and an id from the last level would block the new one.
  hero.heroMainSplineId = hero.mainSplineId = hero.startSplineId = hero.currentSplineId = 0;
  RobotListReset();

  // The positions and mission values of the kind.
  g_MissionValues.CameraDistance = chase ? 33.0f : 40.49f;
  g_MissionValues.CameraHeightOffset = chase ? 6.75f : 10.0f;
  g_MissionValues.SectionWindow = 0;
  g_MissionValues.ThoughtOrbType = 0x204001AA;
  // Defaults only: the markers found at the end of the reset replace runInEnd, startSplinePos and
  // exitPos where they exist.
  if (chase) {
    hero.moveState = HERO_ENTERING;
    mission.runInEnd = 0.033f;
    hero.startSplinePos = 0.033f;
    mission.exitPos = 0.966f;
    mission.exitEndPos = 0.998f;
  } else {
    hero.moveState = HERO_STAND;
    mission.runInEnd = 0.99f;
    mission.exitApproachPos = 0.818f;
    mission.exitPos = 0;
    mission.exitEndPos = 0.99f;
    hero.minSplinePos = 0.008f;
  }

  // The hero.
  g_LevelValues.FloorHeight = 0;
  hero.splinePos = 0;
  hero.heightOnSpline = 0;
  hero.startHeight = 0;
  hero.cameraDistance = g_MissionValues.CameraDistance;
  hero.startFacing = 1;
  hero.facing = 1;
  hero.jumpHeightFactor = 0.03f;
  hero.jumpDuration = 1000;
  hero.currentSpeed = hero.runSpeed = hero.jumpRunSpeed = chase ? 9.69e-6f : 8.238723e-6f;

  // The animation numbers.
  g_LevelObjectValues.gateResetAnim = 2;
  g_LevelObjectValues.blockWholeAnim = 1;
  g_LevelObjectValues.blockBrokenAnim = 0;

  // The level's group, its members and the markers' positions.
  ObGroup* group = nullptr;
  if (g_LevelValues.LevelGroupId) {
    ObBase* made = RsResourceManager::CreateObject(g_LevelValues.LevelGroupId);
    group = dynamic_cast<ObGroup*>(made);
    if (!group && made) made->Delete();
    if (group) {
      EvEventManager::ActivateObject(group);
      mission.levelGroupId = uint32_t(group->GetID());
      mission.groupLevel = RsResourceManager::GetLevelID();
    }
  }
  // Called even without a group, so that the missing spline is reported and exitViewPos still gets
  // its fallback.
  MissionObjectsTakeGroup(group);
}

// Sections -------------------------------------------------------------------------

void SplineSectionsSort() {
  if (!SectionsApply()) return;
  LevelObjectLists& lists = g_LevelObjects;
  // Only the counts are cleared. Old ids remain in the section arrays, but readers stop at the
  // count.
  memset(lists.sectionCounts, 0, sizeof lists.sectionCounts);
  g_MissionValues.SectionWindow = 0;
  ObGroup* group = MissionLevelGroup();
  // A removed member leaves its slot empty: the count stays.
  for (uint32_t i = 0, count = group ? group->GetMemberCount() : 0; i < count; ++i) {
    ObBase* member = group->GetMemberAt(i);
    if (!ObIsPositioned(member)) continue;
    // Every positioned member leaves the group, including the splines and markers skipped just
    // below. From here on, decoration is reached through the section lists.
    group->RemoveChild(member);
    uint32_t type = member->GetType();
    if (type == g_LevelValues.HeroMainSplineType || type == 0x20400177 || (type >= 0x80200000 && type <= 0x80200002))
      continue;
    ObDraw* drawn = dynamic_cast<ObDraw*>(member);
    if (!drawn) continue;
    float at = Nearest(WorldPosition(drawn), 0.001f, false);
    // A member at the spline's very end belongs to the last section.
    int32_t section = int32_t(std::floor(at * 10.0f));
    // The position is cut into tenths: 0.37 gives 3.7 and so section 3. Without a main spline
    // Nearest returns 0, and everything lands in section 0.
    if (section < 0) section = 0;
    if (section >= int32_t(SPLINE_SECTION_COUNT)) section = SPLINE_SECTION_COUNT - 1;
    uint32_t& filled = lists.sectionCounts[section];
    if (filled >= SPLINE_SECTION_CAPACITY) {
      R0DebugPrintf("Spline section %ld is full: object %lx is left out.\n", long(section),
                    (unsigned long)uint32_t(drawn->GetID()));
      continue;
    }
    lists.sections[section][filled++] = uint32_t(drawn->GetID());
  }
  // Sections 0 and 1 stay as they are and the later ones start hidden. SplineSectionShow ignores
  // the call unless the mission kind is 0.
  for (uint32_t section = 2; section < SPLINE_SECTION_COUNT; ++section) SplineSectionShow(section, false);
}

void SplineSectionShow(uint32_t section, bool show) {
  if (section >= SPLINE_SECTION_COUNT || g_LevelValues.MissionKind != 0 || !SectionsApply()) return;
  const LevelObjectLists& lists = g_LevelObjects;
  for (uint32_t i = 0; i < lists.sectionCounts[section]; ++i) {
    ObDraw* object = GetDrawObject(lists.sections[section][i]);
    // An object may have been removed since the sort; its id then finds nothing and is passed
    // over.
    if (!object) continue;
    object->SetVisibility(show);
    // The active state is checked first, so showing a section twice doesn't activate its objects a
    // second time.
    if (show && !object->IsActive()) EvEventManager::ActivateObject(object);
    else if (!show && object->IsActive()) EvEventManager::DeactivateObject(object);
  }
}

// Gates and orbs -------------------------------------------------------------------

void GateTableSetup() {
  LevelObjectLists& lists = g_LevelObjects;
  const UtTable* table = MissionTable(MISSION_GATE_TABLE);
  if (!table) {
    lists.gateCount = 1;
    return;
  }
  uint32_t count = table->GetRowCount();
  if (count > GATE_TABLE_SIZE - 1) {
    R0DebugPrintf("The gate table names %lu gates: gates past %lu are left out.\n", (unsigned long)count,
                  (unsigned long)(GATE_TABLE_SIZE - 1));
    // Gates are numbered from 1 and entry 0 is not filled, so one fewer than the table size fits.
    count = GATE_TABLE_SIZE - 1;
  }
  lists.gateCount = count;
  ObGroup* group = MissionLevelGroup();
  for (uint32_t gate = 1; gate <= count; ++gate) {
    for (uint32_t row = 0; row < table->GetRowCount(); ++row) {
      // Rows may come in any order, as column 0 holds the gate's number. The first matching row is
      // used, and a gate without one keeps its entry unchanged.
      if (Cell(table, row, 0) != long(gate)) continue;
      // The cells name members of the level's group; GroupMemberID turns each into the id stored
      // in the entry.
      auto id = [&](uint32_t column) { return GroupMemberID(group, uint32_t(Cell(table, row, column))); };
      GateEntry& entry = lists.gates[gate];
      entry.firstOrbId = id(1);
      entry.firstCompanionId = id(2);
      entry.secondOrbId = id(3);
      entry.secondCompanionId = id(4);
      entry.gateId = id(5);
      entry.triggerId = id(6);
      // The position must be taken before the trigger object is removed on the next line;
      // afterwards only triggerPos marks the place.
      entry.triggerPos = SplineTimeNear(entry.triggerId, g_HeroState.heroMainSplineId);
      RemoveObject(entry.triggerId);
      break;
    }
  }
}

void OrbListSetup() {
  LevelObjectLists& lists = g_LevelObjects;
  const UtTable* table = MissionTable(MISSION_ORB_TABLE);
  if (!table) return;
  constexpr uint32_t SLOTS = (GATE_TABLE_SIZE - 1) * 2;
  uint32_t count = table->GetRowCount();
  if (count > SLOTS) {
    R0DebugPrintf("The orb table names %lu orbs: orbs past %lu are left out.\n", (unsigned long)count,
                  (unsigned long)SLOTS);
    count = SLOTS;
  }
  for (uint32_t row = 0; row < count; ++row) {
    uint32_t orb = uint32_t(Cell(table, row, 0));
    // Two rows make one gate: rows 0 and 1 fill gate 1, and row 5 fills the second orb of gate 3.
    // These are the same fields that GateTableSetup fills, so the later call decides them.
    GateEntry& entry = lists.gates[1 + row / 2];
    (row % 2 ? entry.secondOrbId : entry.firstOrbId) = orb;
    OrbInit(orb);
  }
  lists.orbCount = count;
}

// Stands in until the answer entries are built.
void OrbTextCommit(uint32_t) {}

void DoorsReset() {
  LevelObjectLists& lists = g_LevelObjects;
  for (uint32_t i = 0; i < lists.doorCount && i < DOOR_CAPACITY; ++i) {
    DoorRecord& door = lists.doors[i];
    // Closed doors are skipped, so their animation isn't disturbed. An open one is marked closed
    // even if its object is gone or has no reset animation.
    if (!door.open) continue;
    door.open = 0;
    if (door.resetAnim != DOOR_NO_ANIM)
      if (auto* object = dynamic_cast<ObAnim*>(RsResourceManager::GetObject(door.doorId)))
        object->ChangeAnim(int32_t(door.resetAnim), 0, 0, ANIM_ONCE, 1.0f);
    // The switch is put back only for a door that a switch opens, and separately from the door's
    // own animation.
    if (door.opensBySwitch && door.switchResetAnim != DOOR_NO_ANIM)
      if (auto* object = dynamic_cast<ObAnim*>(RsResourceManager::GetObject(door.switchId)))
        object->ChangeAnim(int32_t(door.switchResetAnim), 0, 0, ANIM_ONCE, 1.0f);
  }
}

// Platforms and gates ------------------------------------------------------------------

namespace {

// The object procedures of the mission's table-driven platforms.
constexpr float MOVER_SPEED = 0.000038f, ELEVATOR_SPEED = 0.008f;
constexpr int32_t ZAPPER_OFF = 5000, ZAPPER_ON = 2000, HAZARD_PHASE = 1000, HAZARD_PHASE_RANGE = 2000;

// The first row of the table whose column 0 is the object, or -1.
int32_t RowOf(const UtTable* table, uint32_t objectId) {
  // The table test sits in the loop condition, so a null table gives -1. A row of 0 or more
  // therefore also tells callers that the table exists.
  for (uint32_t row = 0; table && row < table->GetRowCount(); ++row) {
    unsigned long id = 0;
    if (table->GetU32Cell(row, 0, id) >= 0 && id == objectId) return int32_t(row);
  }
  return -1;
}

// The object shown, entered into the platform list as plain, and given the
// next platform record; null when a list is full.
PlatformRecord* Register(ObDraw* object, bool pickable) {
  object->SetVisibility(true);
  object->SetObjectCollision(pickable);
  // A full list returns null after the object has already been shown and its collision set, so it
  // stays in the level without a record to drive it.
  if (!PlatformListAdd(uint32_t(object->GetID()), PLATFORM_PLAIN)) return nullptr;
  return PlatformRecordNext(object);
}

// A speed of -1 keeps the default.
float RowSpeed(const UtTable* table, int32_t row, float fallback) {
  float speed = -1;
  if (row >= 0) table->GetF32Cell(uint32_t(row), 3, speed);
  return speed == -1.0f ? fallback : speed;
}

// The two markers of the row, smaller first, by what measures them.
template <typename Measure>
void Limits(const UtTable* table, int32_t row, float* low, float* high, Measure measure) {
  // The row must be 0 or more, since -1 would turn into a huge unsigned index; callers return
  // before this when they have no row. The markers may be named in either order: heights 12 and 4
  // give a low of 4 and a high of 12.
  unsigned long a = 0, b = 0;
  table->GetU32Cell(uint32_t(row), 1, a);
  table->GetU32Cell(uint32_t(row), 2, b);
  float first = measure(uint32_t(a)), second = measure(uint32_t(b));
  *low = first < second ? first : second;
  *high = first < second ? second : first;
}

float Height(uint32_t id) {
  MpVector3D at = {};
  // A marker that can't be found measures 0.
  if (ObPosition* object = ObGetPositionObject(id)) object->GetPosition(&at, OB_SPACE_WORLD);
  return at.y;
}

void ElevatorSetup(ObBase* base, bool triggered) {
  ObDraw* object = dynamic_cast<ObDraw*>(base);
  PlatformRecord* record = object ? Register(object, true) : nullptr;
  if (!record) return;
  const UtTable* table = MissionTable(MISSION_MOVER_TABLE);
  int32_t row = RowOf(table, record->objectId);
  MpVector3D home = {};
  object->GetPosition(&home, OB_SPACE_WORLD);
  record->home[0] = home.x;
  record->home[1] = home.y;
  record->home[2] = home.z;
  record->elevator = 1;
  record->elevatorDown = 0;
  record->triggered = triggered;
  // An untriggered elevator starts out moving, while a triggered one waits for the hero.
  record->moving = !triggered;
  record->elevatorSpeed = RowSpeed(table, row, ELEVATOR_SPEED);
  if (row < 0) {
    // Without a row there are no limits to travel between, so the flag is taken back and
    // PlatformStep leaves the object a plain, still platform.
    record->elevator = 0;
    return;
  }
  Limits(table, row, &record->elevatorMin, &record->elevatorMax, Height);
  // The elevator begins at its lower limit, whatever height it was placed at; only the x and z of
  // home are used in its steps.
  record->elevatorY = record->elevatorMin;
  object->SetPositionXYZ(home.x, record->elevatorY, home.z, OB_SPACE_WORLD);
}

}  // namespace

void SplineMoverInit(ObBase* base, uint32_t) {
  ObDraw* object = dynamic_cast<ObDraw*>(base);
  PlatformRecord* record = object ? Register(object, true) : nullptr;
  if (!record) return;
  uint32_t spline = g_HeroState.heroMainSplineId;
  const UtTable* table = MissionTable(MISSION_MOVER_TABLE);
  int32_t row = RowOf(table, record->objectId);
  record->moving = 1;
  record->splineMover = 1;
  record->moverForward = 1;
  // Tracking starts from where the platform was placed, not from one of its limits.
  record->moverPos = SplineTimeNearLevel(record->objectId, spline);
  record->moverSpeed = RowSpeed(table, row, MOVER_SPEED);
  if (row < 0) {
    // As with elevators, no row means no limits, so the object stays put as a plain platform.
    record->splineMover = 0;
    return;
  }
  Limits(table, row, &record->moverMin, &record->moverMax,
         [spline](uint32_t marker) { return SplineTimeNearLevel(marker, spline); });
}

void ElevatorInit(ObBase* object, uint32_t) { ElevatorSetup(object, false); }

void TriggeredElevatorInit(ObBase* object, uint32_t) { ElevatorSetup(object, true); }

void HazardInit(ObBase* base, uint32_t) {
  ObDraw* object = dynamic_cast<ObDraw*>(base);
  PlatformRecord* record = object ? Register(object, true) : nullptr;
  if (!record) return;
  const UtTable* table = MissionTable(MISSION_HAZARD_TABLE);
  int32_t row = RowOf(table, record->objectId);
  long phase = HAZARD_PHASE;
  if (row >= 0) table->GetS32Cell(uint32_t(row), 1, phase);
  record->hazard = 1;
  // The phase is a head start on the 2000 ms period: the default 1000 makes the first switch come
  // after about one second. A cell of -1 picks a random start, so such hazards fall out of step
  // with each other. As hazardOn begins at 0, the first switch turns the hazard on.
  record->hazardPhase = phase == -1 ? RandomInt(HAZARD_PHASE_RANGE) : int32_t(phase);
  record->hazardOn = 0;
  record->hazardCooldown = 0;
  object->SetOwnMaterials(4);
  object->SetNoCull(true);
}

void ZapperSetup(ObBase* base) {
  ObAnim* object = dynamic_cast<ObAnim*>(base);
  PlatformRecord* record = object ? Register(object, false) : nullptr;
  if (!record) return;
  object->StartTUVAnim(0, 0, 0xFFFF, 1.0f);
  const UtTable* table = MissionTable(MISSION_ZAPPER_TABLE);
  int32_t row = RowOf(table, record->objectId);
  long off = ZAPPER_OFF, on = ZAPPER_ON;
  // The table's times replace the defaults only when the object has a row.
  if (row >= 0) {
    table->GetS32Cell(uint32_t(row), 1, off);
    table->GetS32Cell(uint32_t(row), 2, on);
  }
  record->hold = 1;
  record->zapperOffTime = int32_t(off);
  record->zapperOnTime = int32_t(on);
  // The zapper begins in state 0 with the full off time on its timer.
  record->zapperTimer = int32_t(off);
  record->zapperState = 0;
}

int PlatformStep(ObBase* object, uint32_t) {
  ObAnim* platform = dynamic_cast<ObAnim*>(object);
  PlatformRecord* record = PlatformRecordOf(object);
  // Records of another family and inactive ones are left to others; the step returns the same
  // result either way.
  if (!platform || !record || record->family != 0 || !record->active) return OB_STEP_NEXT_NOW;
  int32_t dt = FrameMilliseconds();
  int32_t& shared = g_LevelObjectValues.hazardSoundCooldown;
  shared = shared > dt ? shared - dt : 0;
  if (record->breakable) record->bumpCooldown = record->bumpCooldown > dt ? record->bumpCooldown - dt : 0;
  if (record->hazard) {
    record->hazardCooldown = CountDownToZero(record->hazardCooldown, dt);
    record->hazardPhase += dt;
    // HazardSwitch sets the phase back to 0, so the excess over 2000 ms is dropped rather than
    // carried over.
    if (record->hazardPhase > HAZARD_PERIOD_MS) HazardSwitch(platform, record);
  }
  if (record->elevator) ElevatorStep(platform, record, dt);
  if (record->splineMover) SplineMoverStep(platform, record, dt);
  // A bounce still running blocks a new one, so standing on the pad doesn't restart it every
  // frame.
  if (record->jumpPad && g_HeroState.bounceTime <= 0 && HeroOn(record->objectId)) {
    g_HeroState.bounceTime = record->padTime;
    g_HeroState.bounceStrength = record->padStrength;
    GamePlaySound(SOUND_JUMP_PAD, platform);
    HeroSetAnim(6);
  }
  return OB_STEP_NEXT_NOW;
}

int OneWayGateStep(ObBase* object, uint32_t) {
  ObAnim* gate = dynamic_cast<ObAnim*>(object);
  if (!gate) return OB_STEP_NEXT_NOW;
  auto* record = reinterpret_cast<OneWayGateRecord*>(uintptr_t(gate->GetUserData()));
  const OneWayGateRecord* first = g_LevelObjects.oneWayGates;
  // Guards against user data that doesn't point into the gate records, including 0, before the
  // pointer is read.
  if (record < first || record >= first + ONE_WAY_GATE_CAPACITY) return OB_STEP_NEXT_NOW;
  HeroState& hero = g_HeroState;
  ObPosition* partner = gate->GetLastCollision();
  bool byHero = partner && uint32_t(partner->GetID()) == hero.heroId;
  // Only the first frame of contact is recorded; inside then keeps the entry place and direction
  // until the contact ends.
  if (byHero && record->open && !record->inside) {
    record->inside = 1;
    record->entryPos = hero.splinePos;
    record->enteredBackward = hero.facing == 0;
  }
  // While the hero still touches the gate the verdict waits. A shot as the last partner also
  // waits, because it may have replaced the hero without him having left.
  if (byHero || (partner && partner->GetType() == HERO_SHOT_TYPE)) return OB_STEP_NEXT_NOW;
  if (!record->inside) return OB_STEP_NEXT_NOW;
  record->inside = 0;
  float at = Nearest(WorldPosition(gate), 0.0001f, false);
  float margin = 0.001f * SplineSpeedFactor(hero.heroMainSplineId);
  // He must have moved beyond his entry place by the margin and also past the gate itself. With a
  // speed factor of 1, entering forward at 0.500 needs a splinePos above 0.501 and above the
  // gate's place. Turning back fails this, and the gate stays open for another try.
  bool passed = record->enteredBackward ? hero.splinePos < record->entryPos - margin && hero.splinePos < at
                                        : hero.splinePos > record->entryPos + margin && hero.splinePos > at;
  if (!passed) return OB_STEP_NEXT_NOW;
  record->open = 0;
  gate->ChangeAnim(1, 0, 0, ANIM_ONCE, 1.0f);
  GamePlaySound(SOUND_GATE_CLOSE, gate);
  return OB_STEP_NEXT_NOW;
}
