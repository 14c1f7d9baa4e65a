// The common set-up that ends every chase and create level's procedure,
// the readers of the mission's tables and the spline sections window.
#include "MissionSetup.h"

#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "ContentFetch.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "Hero.h"
#include "LevelMusic.h"
#include "LevelObjects.h"
#include "MissionPlatforms.h"
#include "LevelValues.h"
#include "MissionHud.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "ObEmitter.h"
#include "ObSpline.h"
#include "ObjectText.h"
#include "QuestionSet.h"
#include "R0Debug.h"
#include "RsResourceManager.h"
#include "Shots.h"
#include "SnSoundManager.h"
#include "SoundEvents.h"
#include "UtTable.h"

#include <cstdlib>
#include <cstring>

// Builds a chase or create mission from its level's values and tables, in an order that later
// steps lean on. The camera, look and hero come first, then counts left from the last mission are
// reset, tables are read or converted in place, and the questions, HUD, music and exit data
// follow. MissionKind picks the branches, with 0 meaning a chase. The results go into shared
// globals such as g_Robots, g_LevelObjects and g_HeroState rather than being returned. Separately,
// SplineSectionWindowUpdate turns a spline position into the few track sections to show in a
// chase.
uint16_t MissionMusicChannel = 0xFFFF;

namespace {

constexpr SnChannelID FIRST_AUTO_CHANNEL = 18, LAST_AUTO_CHANNEL = 31;
constexpr SnSoundID SND_CREATE_START = 0x81A00018;

// Tables hold names that are turned into object ids for the current level's group, so an id made
// here belongs to this level and must not be kept for the next one.
uint32_t IdOf(uint32_t name) { return GroupMemberID(MissionLevelGroup(), name); }

// A new emitter of the type, queued and switched off; 0 when it is none.
uint32_t MakeEmitterOff(uint32_t type) {
  ObBase* made = RsResourceManager::CreateObject(type);
  ObEmitter* emitter = dynamic_cast<ObEmitter*>(made);
  if (!emitter) {
    // The type made an object of another class. It is deleted here because the caller gets 0 and
    // would have no id to reach it by.
    if (made) made->Delete();
    return 0;
  }
  EvEventManager::ActivateObject(emitter);
  emitter->SetEmitterOnOff(false);
  return uint32_t(emitter->GetID());
}

// Sets the camera distance and height by mission kind, and copies the distance into the hero's
// state so both start equal. A chase uses 33 and 6.75, the other kinds 40.49 and 10. The effect
// emitter is made for a chase alone, so in other kinds effectEmitterId keeps whatever it held.
void CameraValues() {
  g_GameGlobals.CameraMode = 0;
  bool chase = g_LevelValues.MissionKind == 0;
  g_MissionValues.CameraDistance = chase ? 33.0f : 40.49f;
  g_MissionValues.CameraHeightOffset = chase ? 6.75f : 10.0f;
  if (chase) g_OrbGame.effectEmitterId = MakeEmitterOff(EFFECT_EMITTER_TYPE);
  g_HeroState.cameraDistance = g_MissionValues.CameraDistance;
}

void GraphicsLook() {
  const float background[4] = {0.25f, 0.3f, 0.2f, 1}, shadow[4] = {0.3f, 0.2f, 0.2f, 1}, grid[4] = {0, 1, 0, 1};
  GrGraphicsManagerSetBackgroundColor(background);
  GrGraphicsManagerSetShadows(0);
  GrGraphicsManagerSetShadowColor(shadow);
  GrGraphicsManagerSetGridColor(grid);
  GrGraphicsManagerSetGridSize(100, 1, 100);
  GrGraphicsManagerShowGrid(0);
}

void MainCamera() {
  ObCamera* camera = ObCreateCameraType40500002();
  if (camera) EvEventManager::ActivateObject(camera);
  // Stored even when creation failed, so the global becomes null instead of still naming the last
  // mission's camera. Readers have to test it.
  g_GameGlobals.MainCamera = camera;
  R0DebugPrintf("Init_~~LevelName~~... Executed.\n");
}

// Starts the hero from default switches, attaches the effect object, and makes it the sound
// listener if there is one. The hero's shot record is prepared last.
void MakeHero() {
  g_HeroSwitches = HeroSwitches();
  ObAnim* hero = HeroAttachEffect();
  HeroSetAnim(0);
  if (hero) SnSoundManager::SetListenerObject(hero);
  ShotRecordSetup(&g_HeroShot, 0, HERO_TRAIL_TYPE);
  // Must follow ShotRecordSetup, which sets fromHero back to 0. The other way round the hero's
  // shot would count as a robot's.
  g_HeroShot.fromHero = 1;
}

// Creates one object for each record that RobotTableRead filled, so it has to run after it. A
// record whose object can't be made is skipped and gets no id, but keeps its place, so record
// indices still match table rows.
void MakeRobots() {
  g_Robots.chaseCount = 0;
  for (uint32_t i = 0; i < g_RobotList.count; ++i) {
    ChaseRobotRecord& robot = g_Robots.records[i];
    ObBase* object = RsResourceManager::CreateObject(robot.objectType);
    if (!object) continue;
    robot.objectId = uint32_t(object->GetID());
    // The object carries the address of its record, so the records must stay where they are for as
    // long as the robots live.
    object->SetUserData(uint32_t(uintptr_t(&robot)));
    // Robots that can't be stunned are the chasers. Their ids are packed without gaps: if records
    // 0 and 3 are chasers, chaseIds[0] and chaseIds[1] hold them and chaseCount is 2.
    if (!robot.stunnable) g_Robots.chaseIds[g_Robots.chaseCount++] = robot.objectId;
    if (robot.shooter) ShotRecordSetup(&robot.shot, 0, ROBOT_TRAIL_TYPE);
  }
}

// Fetches the questions in the form and number the mission kind needs: one per gate for a chase,
// then 3, 1 and 2 for kinds 1, 2 and 3. Any other kind fetches nothing.
void QuestionsOfKind() {
  switch (g_LevelValues.MissionKind) {
  case 0:
    // The steps of a chase depend on their order: the gate count is read for the fetch once the
    // gate table is set up, and the gate orbs take LongAnswers from the question set after the
    // fetch.
    GateTableSetup();
    FetchMissionContent(0, CONTENT_CHASE, int(g_LevelObjects.gateCount));
    ChaseGateOrbsReplace(g_QuestionSet.LongAnswers);
    ChaseGateOrbsPlace();
    break;
  case 1:
    CreateAndActivate(g_MissionValues.ThoughtOrbType);
    FetchMissionContent(0, CONTENT_ONE_AND_THREE, 3);
    break;
  case 2: FetchMissionContent(0, CONTENT_THREE_AND_THREE, 1); break;
  case 3:
    CreateAndActivate(g_MissionValues.ThoughtOrbType);
    OrbListSetup();
    FetchMissionContent(0, CONTENT_CREATE, 2);
    GamePlaySound(SND_CREATE_START, nullptr);
    break;
  default: break;
  }
}

void Hud() {
  HudReset();
  UiInterface* hud = RsResourceManager::CreateInterface(HUD_INTERFACE, 0);
  if (hud) GrGraphicsManagerAddInterface(0, hud);
  // Null when the interface couldn't be made, which also drops the last level's pointer. Code that
  // writes to the HUD has to check it.
  g_GameGlobals.HudInterface = hud;
  ConsoleInit();
  ShowExitButton();
  HeroSetAnim(0);
}

// The music of the sub-mode: keys in the music table count sub-modes from 1.
void Music() {
  MissionMusicChannel =
      SnSoundManager::PlaySoundDefault(LevelMusicChoice(g_GameGlobals.SubMode + 1), nullptr);
  GamePlayLevelSounds(g_LevelValues.LevelSoundTableId);
  GameLoadSoundEvents(g_LevelValues.SoundEventTableId);
  // Seeds the random numbers from the millisecond clock, so sequences differ between runs. Random
  // choices made earlier in the set-up don't get this seed.
  std::srand(EvEventManager::GetMilliseconds());
}

// Where a spline of the level meets the hero's main spline, and the height
// between them.
bool ProjectPoint(uint32_t splineId, float at, float* position, float* heightDifference) {
  ObSpline* from = GetSplineObject(splineId);
  ObSpline* main = GetSplineObject(g_HeroState.heroMainSplineId);
  // If either spline is missing, the outputs stay untouched and the caller keeps its earlier
  // values.
  if (!from || !main) return false;
  MpVector3D point = {}, onMain = {};
  from->GetPositionAt(at, &point);
  main->FindNearest(&point, 0.0001f, position);
  main->GetPositionAt(*position, &onMain);
  // Positive when the point lies above the main spline: a point at y 12 over a nearest point at y
  // 10 gives 2.
  if (heightDifference) *heightDifference = point.y - onMain.y;
  return true;
}

// For kinds 1 and 3, finds where two side splines meet the hero's main spline. The start of the
// current main spline (0.001) gives exitApproachPos and the end of the start spline (0.999) gives
// startSplinePos. A spline that is itself the hero's main one is skipped, as it has no junction
// with itself.
void ExitApproach() {
  int32_t kind = g_LevelValues.MissionKind;
  if (kind != 1 && kind != 3) return;
  uint32_t heroMain = g_HeroState.heroMainSplineId;
  if (g_HeroState.mainSplineId != heroMain)
    ProjectPoint(g_HeroState.mainSplineId, 0.001f, &g_MissionPositions.exitApproachPos, nullptr);
  float height = 0;
  // startSplinePos is written as soon as the projection works, even when the height is exactly 0.
  // In that case the two height fields below keep their values.
  if (g_HeroState.startSplineId != heroMain &&
      ProjectPoint(g_HeroState.startSplineId, 0.999f, &g_HeroState.startSplinePos, &height) && height != 0) {
    g_HeroState.heightOnSpline = height;
    g_HeroState.startHeight = height;
  }
}

// Picks the ambience by the type of the exit's companion. No id, or an id whose object is gone,
// gives the same sound as the first listed type, while an unlisted type gets the default case's
// sound.
SnSoundID AmbienceOf(uint32_t companionId) {
  ObBase* companion = companionId ? RsResourceManager::GetObject(companionId) : nullptr;
  if (!companion) return 0x81A00025;
  switch (companion->GetType()) {
  case 0x204000F0: return 0x81A00025;
  case 0x20400143: return 0x81A0002B;
  default: return 0x81A0001D;
  }
}

}  // namespace

void MissionSetup() {
  CameraValues();
  CreateFlowObject();
  GraphicsLook();
  MainCamera();
  MakeHero();
  if (g_LevelValues.MissionKind == 0) RsResourceManager::CreateObject(g_LevelValues.BreakEffectType);
  // SetReservedChannels takes addresses, so the constants are copied into locals first.
  SnChannelID first = FIRST_AUTO_CHANNEL, last = LAST_AUTO_CHANNEL;
  SnSoundManager::SetReservedChannels(&first, &last);
  g_LevelObjects.platformCount = g_LevelObjects.platformRecordCount = 0;
  // Zeroed before RobotTableRead, which calls SplineSpeedInit for the robots' splines. Moving the
  // reset below it would wipe the count after that work.
  g_LevelObjects.splineSpeedCount = 0;
  g_LevelObjects.timedPlatformCount = 0;
  g_OrbGame.alarmChannel = 0xFFFF;
  // Makes the next MakeLabelFonts call build fonts from this level's resource, so it must come
  // before anything here that draws labels.
  LabelFontsClear();
  RobotTableRead();
  MakeRobots();
  OrbPoolReset();  // the last mission's orbs went with its level
  g_OrbGame.carriedOrbId = 0;
  g_OrbGame.allAnswered = false;
  g_OrbGame.valueOrbCount = 0;
  DoorTableRead();
  TimedPlatformTableRead();
  // Run this once per loaded set of tables. It overwrites names with ids, so a second pass would
  // feed ids back in as if they were names.
  MissionTablesRemap();
  QuestionsOfKind();
  Hud();
  Music();
  ExitApproach();
  if (g_LevelValues.MissionKind == 0) SplineSectionsSort();
  GamePlaySound(AmbienceOf(g_MissionPositions.exitCompanionId), nullptr);
}

// Replaces names by ids in the leading columns of three tables: columns 0 to 2 of the mover table
// and column 0 of the hazard and zapper tables. Later readers can use those cells as ids directly.
// Missing tables and cells are passed over. The door table isn't in this list because
// DoorTableRead converts its own names.
void MissionTablesRemap() {
  struct Columns {
    UtTable* table;
    uint32_t count;
  };
  const Columns remapped[] = {{MissionTable(MISSION_MOVER_TABLE), 3},
                              {MissionTable(MISSION_HAZARD_TABLE), 1},
                              {MissionTable(MISSION_ZAPPER_TABLE), 1}};
  for (const Columns& columns : remapped) {
    if (!columns.table) continue;
    for (uint32_t row = 0; row < columns.table->GetRowCount(); ++row)
      for (uint32_t column = 0; column < columns.count; ++column)
        if (unsigned long* cell = columns.table->GetU32CellRef(row, column)) *cell = IdOf(uint32_t(*cell));
  }
}

// Fills the door records from the table, one per row up to DOOR_CAPACITY, and further rows are
// dropped. Without a table the count is 0 and the loop never touches the null pointer.
void DoorTableRead() {
  UtTable* table = MissionTable(MISSION_DOOR_TABLE);
  uint32_t rows = table ? table->GetRowCount() : 0;
  g_LevelObjects.doorCount = rows < DOOR_CAPACITY ? rows : DOOR_CAPACITY;
  for (uint32_t row = 0; row < g_LevelObjects.doorCount; ++row) {
    DoorRecord& door = g_LevelObjects.doors[row];
    unsigned long doorName = 0, switchName = 0;
    long hasSwitch = 0, forward = 0, backward = 0;
    table->GetU32Cell(row, 0, doorName);
    table->GetS32Cell(row, 1, hasSwitch);
    table->GetS32Cell(row, 3, forward);
    table->GetS32Cell(row, 4, backward);
    door.doorId = IdOf(uint32_t(doorName));
    door.openAnim = 0;
    door.resetAnim = 1;
    door.opensBySwitch = hasSwitch != 0;
    // Column 2 is read just for doors with a switch. For the others the switch fields keep older
    // contents, so test opensBySwitch before using them.
    if (door.opensBySwitch) {
      table->GetU32Cell(row, 2, switchName);
      door.switchId = IdOf(uint32_t(switchName));
      door.switchAnim = 0;
      door.switchResetAnim = 1;
    }
    door.opensByForwardShot = forward != 0;
    door.opensByBackwardShot = backward != 0;
  }
}

void TimedPlatformTableRead() {
  UtTable* table = MissionTable(MISSION_TIMED_PLATFORM_TABLE);
  uint32_t rows = table ? table->GetRowCount() : 0;
  g_LevelObjects.timedPlatformCount = rows < TIMED_PLATFORM_CAPACITY ? rows : TIMED_PLATFORM_CAPACITY;
  for (uint32_t row = 0; row < g_LevelObjects.timedPlatformCount; ++row) {
    TimedPlatformRecord& platform = g_LevelObjects.timedPlatforms[row];
    unsigned long id = 0;
    long period = 0;
    table->GetU32Cell(row, 0, id);
    table->GetS32Cell(row, 1, period);
    platform.family = 1;
    // Taken as it stands, without IdOf, so this table must already hold object ids, unlike the
    // door table.
    platform.objectId = uint32_t(id);
    platform.timer = 0;
    platform.retracted = 0;
    // A single period serves both phases: a cell of 2000 gives 2000 retracted and 2000 extended.
    platform.retractedTime = platform.extendedTime = int32_t(period);
  }
}

namespace {

// Tables store whole numbers, so small rates are kept multiplied: a cell of 70 with divisor
// 10000000 gives 0.000007.
float Scaled(const UtTable* table, uint32_t row, uint32_t column, float divisor) {
  long value = 0;
  table->GetS32Cell(row, column, value);
  return float(value) / divisor;
}

// Sets the behaviour flags from the name in column 1. PathHone, Guard and Fly keep the record's
// present active value, while Chase clears it and Path sets it. An unknown name changes nothing,
// so the cleared record's flags stand.
void ReadBehaviour(ChaseRobotRecord& robot, const UtTable* table, uint32_t row) {
  UtString behaviour;
  table->GetStringCell(row, 1, behaviour);
  auto is = [&](const char* name) { return behaviour.CompareCString(name, R0_STRING_ANSI, 0) == 0; };
  auto flags = [&](int32_t active, int32_t stunnable, uint8_t guard, uint8_t homing, uint8_t flying) {
    robot.active = active;
    robot.stunnable = stunnable;
    robot.guard = guard;
    robot.homing = homing;
    robot.flying = flying;
  };
  if (is("Chase")) {
    flags(0, 0, 0, 0, 0);
    long column10 = 0, handOver = 0;
    table->GetS32Cell(row, 10, column10);
    table->GetS32Cell(row, 11, handOver);
    robot.column10 = int32_t(column10);
    robot.handOverQuestion = int32_t(handOver);
    // A chaser ignores the speeds in its row: these constants replace the values RobotTableRead
    // has just scaled, though baseSpeed keeps the table's. A wrong answer's adjustment is negative
    // and a right one's positive, ten times smaller.
    robot.maxSpeed = robot.speed = 6.97e-6f;
    robot.accel = 8.5e-9f;
    robot.wrongAdjust = -1.7e-6f;
    robot.correctAdjust = 1.7e-7f;
    robot.turnState = -1;
    robot.forward = robot.startForward = 1;
  } else if (is("Path")) {
    flags(1, 1, 0, 0, 0);
  } else if (is("PathHone")) {
    flags(robot.active, 1, 0, 1, 0);
  } else if (is("Guard")) {
    flags(robot.active, 1, 1, 0, 0);
  } else if (is("Fly")) {
    flags(robot.active, 1, 1, 1, 1);
  }
}

}  // namespace

// Every mission's robots start from cleared records, like the first
// mission after the program started.
void RobotTableRead() {
  RobotRecordsClear();
  const UtTable* table = MissionTable(MISSION_ROBOT_TABLE);
  uint32_t rows = table ? table->GetRowCount() : 0;
  if (rows > MAX_MISSION_ROBOTS) R0DebugPrintf("robot table: %lu rows, the first %lu kept\n", (unsigned long)rows,
                                               (unsigned long)MAX_MISSION_ROBOTS);
  // Rows beyond the limit are dropped so the records can't overflow: a table of 70 rows gives 64
  // robots.
  g_RobotList.count = rows < MAX_MISSION_ROBOTS ? rows : MAX_MISSION_ROBOTS;
  g_Robots.activeChaser = 0;
  for (uint32_t row = 0; row < g_RobotList.count; ++row) {
    ChaseRobotRecord& robot = g_Robots.records[row];
    robot.pos = 0.01f;
    robot.maxPos = 0.98f;
    robot.startPos = 0.01f;
    robot.minPos = 0.01f;
    robot.forward = robot.startForward = 1;
    unsigned long spline = 0, type = 0;
    long shooter = 0;
    table->GetU32Cell(row, 2, spline);
    table->GetU32Cell(row, 0, type);
    table->GetS32Cell(row, 3, shooter);
    robot.splineId = IdOf(uint32_t(spline));
    // The speed data is set up only if the spline object exists already. The record keeps the id
    // either way.
    if (ObBase* splineObject = RsResourceManager::GetObject(robot.splineId)) SplineSpeedInit(splineObject, 0);
    robot.objectType = uint32_t(type);
    // Exactly 1 makes a shooter; any other number doesn't. MakeRobots gives shooters their shot
    // record.
    robot.shooter = shooter == 1;
    robot.speed = robot.baseSpeed = Scaled(table, row, 4, 10000000.0f);
    robot.maxSpeed = Scaled(table, row, 5, 10000000.0f);
    robot.accel = Scaled(table, row, 6, 100000000.0f);
    robot.wrongAdjust = Scaled(table, row, 8, 10000000.0f);
    robot.correctAdjust = Scaled(table, row, 9, 10000000.0f);
    // Has to come last, since the Chase branch overwrites speeds and adjustments set above.
    ReadBehaviour(robot, table, row);
  }
}

// If the shot object can't be made, shotId is left as it was, and a trail type of 0 likewise
// leaves trailId alone. The object keeps the record's address, so the record must outlive it.
// Ownership starts as not the hero's.
void ShotRecordSetup(ShotRecord* record, uint32_t shotType, uint32_t trailType) {
  ObDraw* shot = ShotObjectCreate(shotType);
  if (shot) {
    shot->SetUserData(uint32_t(uintptr_t(record)));
    record->shotId = uint32_t(shot->GetID());
  }
  record->fromHero = 0;
  record->flying = 0;
  if (trailType) record->trailId = MakeEmitterOff(trailType);
}

void SplineSectionsShowAll(bool show) {
  for (uint32_t section = 0; section < SPLINE_SECTION_COUNT; ++section) SplineSectionShow(section, show);
}

namespace {

// The window of a spline position: the thresholds it has reached; 0 (below
// the first) keeps the window as it is.
const float SECTION_THRESHOLDS[] = {0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f, 0.95f};

// Counts the thresholds reached, bounds included: 0.5 has passed 0.15, 0.25, 0.35 and 0.45, so the
// window is 4. The result runs from 0 to 9.
uint32_t SectionWindowOf(float p) {
  uint32_t window = 0;
  for (float threshold : SECTION_THRESHOLDS)
    if (p >= threshold) ++window;
  return window;
}

}  // namespace

void SplineSectionWindowUpdate(float splinePos) {
  if (RsResourceManager::GetLevelID() == 19 || g_LevelValues.MissionKind != 0) return;
  uint32_t window = SectionWindowOf(splinePos);
  // Stops here while the window is unchanged, so sections are switched when a threshold is
  // crossed, in either direction, and not on each call.
  if (window == 0 || int32_t(window) == g_MissionValues.SectionWindow) return;
  SplineSectionsShowAll(false);
  SplineSectionShow(window, true);
  // The next section is shown too, so the track ahead is there before it is reached: window 4
  // shows sections 4 and 5. The check keeps the last window from asking for a section past the
  // end.
  if (window + 1 < SPLINE_SECTION_COUNT) SplineSectionShow(window + 1, true);
  g_MissionValues.SectionWindow = int32_t(window);
}
