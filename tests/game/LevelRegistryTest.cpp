// The level registry against the game's table of levels, bindings and step
// lists, typed here apart from the game's own tables so that a slip in
// either shows; and the bindings as the engine resolves them for objects a
// level makes.
#include "AnswerOrbs.h"
#include "Blockhunt.h"
#include "BossBattle.h"
#include "CMContentResource.h"
#include "CameraModule.h"
#include "ChaseRobot.h"
#include "DeveloperConsole.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameStart.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelProcedures.h"
#include "MissionPlatforms.h"
#include "ObBase.h"
#include "OrbGallery.h"
#include "PatrolRobots.h"
#include "R0Engine.h"
#include "Shots.h"
#include "StandardObjects.h"
#include "Starwheel.h"
#include "StarwheelOrbs.h"
#include "StarwheelScenery.h"
#include "VehicleRide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

typedef std::vector<ObStepFunction> Steps;

struct Row {
  uint32_t id;
  ObCallback init;
  Steps steps;  // without the closing NextFrameStep; none for no list
  auto Key() const { return std::make_tuple(id, reinterpret_cast<uintptr_t>(init), steps); }
  bool operator<(const Row& other) const { return Key() < other.Key(); }
  bool operator==(const Row& other) const { return Key() == other.Key(); }
};

typedef std::vector<Row> Rows;

// Every id of a group with one init callback and step list.
void Group(Rows* rows, std::initializer_list<uint32_t> ids, ObCallback init, const Steps& steps = {}) {
  for (uint32_t id : ids) rows->push_back({id, init, steps});
}

const Steps FREE_CAMERA = {FreeCameraKeysStep, MouseLookStep, JoypadLookStep, ApplyCameraTurnStep,
                           ApplyCameraMoveStep};

Rows GlobalRows() {
  Rows r;
  Group(&r, {0x40100000}, NullInit);
  Group(&r, {0x40500002}, CameraObjectInit, FREE_CAMERA);
  Group(&r, {0x40600004}, LightInit);
  Group(&r, {0x204000AA}, HeroInit, {HeroInputStep, HeroMoveStep, HeroDeathCheckStep, HeroRestartStep});
  Group(&r, {0x204000AC}, DrawInit, {ShotStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x204001AA}, ThoughtOrbInit, {OrbTimersStep});
  Group(&r, {0x20400178, 0x20400179, 0x2040017A}, nullptr, {OrbAnimStep, ChaseOrbPickStep});
  Group(&r, {0x20300085, 0x20300087}, DuckPlatformInit);
  Group(&r, {0x203000A6, 0x203000A8}, RobotBreakablePlatformInit);
  Group(&r, {0x204000AD, 0x204000AE, 0x204000AF, 0x204000B0}, BreakableBlockInit, {PlatformStep});
  Group(&r, {0x2040010B, 0x2040010C, 0x2040010D, 0x2040010E, 0x2040010F, 0x20400110}, JumpPadInit, {PlatformStep});
  Group(&r, {0x2030008E, 0x2030008F, 0x20300090}, RampInit);
  Group(&r, {0x204000C3, 0x204000EA, 0x2040013C}, ConveyorBackInit);
  Group(&r, {0x204000C4, 0x2040013D}, ConveyorForwardInit);
  Group(&r,
        {0x204000C0, 0x204000C1, 0x204000C2, 0x204000C6, 0x204000C7, 0x204000C8, 0x204000C9, 0x204000CA, 0x204000DF,
         0x204000E0, 0x204000E1, 0x204000EC, 0x204000ED, 0x204000EE, 0x204000EF, 0x20400111, 0x20400112, 0x20400113},
        DoorInit, {IdleStep});
  Group(&r, {0x20400175, 0x204000D0}, OneWayGateInit, {OneWayGateStep});
  Group(&r, {0x2040017D, 0x2040017E, 0x2040017F, 0x20400187, 0x20400188}, TimedPlatformInit, {TimedPlatformStep});
  Group(&r, {0x2030007F, 0x20300082, 0x20300083, 0x2030008B}, SplineMoverInit, {PlatformStep});
  Group(&r, {0x20300080, 0x20300084, 0x2030008C}, ElevatorInit, {PlatformStep});
  Group(&r, {0x20400169, 0x2040016A, 0x2040016B, 0x2040016C}, TriggeredElevatorInit, {PlatformStep});
  Group(&r, {0x204000CF, 0x204000DB, 0x204000DC, 0x204000DD, 0x20400146, 0x20400147}, ZapperInit, {ZapperStep});
  Group(&r, {0x2040015B, 0x2040015C, 0x2040015D, 0x2040015E, 0x20400190, 0x20400191, 0x20400192, 0x20400193},
        HazardInit, {PlatformStep});
  Group(&r, {0x204001B1, 0x204001B2}, BreakEffectInit, {BreakEffectFadeStep});
  Group(&r, {0x2040015F, 0x20400161, 0x204000D9}, AnimInit);
  Group(&r, {0x20300057}, nullptr, {SplineRiderStep});
  Group(&r, {0x80200000}, PositionCheckInit);
  Group(&r,
        {0x2030000C, 0x2030000D, 0x2030000E, 0x2030000F, 0x20300010, 0x20300011, 0x20300027, 0x20300029, 0x2030002A,
         0x2030003D, 0x2030003E, 0x2030006F, 0x20300070, 0x20300071, 0x20300071, 0x20300072, 0x20300079, 0x2030007C,
         0x2030007D, 0x2030007E, 0x20300081, 0x20300086, 0x20300088, 0x20300089, 0x2030008A, 0x2030008D, 0x203000A3,
         0x203000A4, 0x203000A5, 0x203000A7, 0x20400180, 0x20400181, 0x20400182, 0x20400183, 0x20400184, 0x20400185,
         0x20400186},
        PlainPlatformInit);
  Group(&r, {0x204001B3}, nullptr, {VehicleEnemyStep});
  Group(&r, {0x2040016F, 0x20400171, 0x20400173, 0x204001AB, 0x204001AC, 0x204001AD}, nullptr, {VehicleDriveStep});
  Group(&r, {0x2040019D}, DrawInit, {StarwheelShotStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x2040019E}, CarrierInit, {CarrierStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x2040019F}, CycleInit, {CycleStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x204001A4}, StarwheelOrbInit, {OrbStep});
  Group(&r, {0x20400199, 0x2040019A, 0x2040019B, 0x2040019C, 0x204001A0, 0x204001A1, 0x204001A2, 0x204001A3},
        TargetInit, {TargetStep});
  Group(&r, {0x2030009A}, nullptr, {CrosshairStep, StarwheelTuningKeys});
  return r;
}

Rows Standard(const Steps& camera) {
  Rows r;
  Group(&r, {0x40100000}, NullInit);
  Group(&r, {0x40200001}, PositionInit);
  Group(&r, {0x40500002}, CameraObjectInit, camera);
  Group(&r, {0x40600004}, LightInit);
  return r;
}

// count splines from 0x00A00001 upward, without the one missing.
void Splines(Rows* rows, uint32_t count, uint32_t missing = 0) {
  for (uint32_t id = 0x00A00001; count; ++id)
    if (id != missing) rows->push_back({id, SplineSpeedInit, {}}), --count;
}

Rows Chase(uint32_t splines) {
  Rows r;
  Splines(&r, splines);
  Group(&r, {0x2040018C}, ChaseRobotInit, {ChaseRobotStep});
  Group(&r, {0x2040018D}, PatrolRobotInit, {PatrolRobotStep});
  Group(&r, {0x20400177}, nullptr, {OrbAnimStep, ChaseOrbPickStep});
  return r;
}

Rows Create(uint32_t splines, uint32_t missing = 0) {
  Rows r;
  Splines(&r, splines, missing);
  Group(&r, {0x2040018C, 0x2040018D, 0x2040018E}, PatrolRobotInit, {PatrolRobotStep});
  Group(&r, {0x20400177}, nullptr, {OrbAnimStep, ValueOrbPickupStep});
  Group(&r, {0x2040017C}, ResetOrbInit, {ResetOrbStep});
  return r;
}

Rows Vehicle() {
  Rows r = Standard({VehicleDeveloperKeys, VehicleOrbitStep, ApplyCameraTurnStep, ApplyCameraMoveStep});
  Splines(&r, 2);
  Group(&r, {0x204000AA}, nullptr);  // the hero masked
  Group(&r, {0x2040019D}, DrawInit, {VehicleShotStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x2030009A}, nullptr, {VehicleReticleStep});
  return r;
}

Rows Boss() {
  Rows r = Standard(FREE_CAMERA);
  Group(&r, {0x00500013}, CameraObjectInit, {BossDeveloperKeys, BossFlightStep});
  Group(&r, {0x00A0000F, 0x00A00010}, SplineSpeedInit);
  Group(&r, {0x0040000D}, nullptr, {BossTargetStep});
  Group(&r, {0x204000AA}, nullptr);
  Group(&r, {0x2040019D}, DrawInit, {BossShotStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x2030009A}, nullptr, {BossReticleStep});
  return r;
}

Rows Blockhunt() {
  Rows r = Standard(FREE_CAMERA);
  Group(&r, {0x00500011}, CameraObjectInit, {BlockhuntStep, InterfaceMouseStep});
  return r;
}

Rows Gallery() {
  Rows r = Standard(FREE_CAMERA);
  Group(&r, {0x00500009}, CameraObjectInit, FREE_CAMERA);
  Group(&r, {0x10400003}, DrawInit, {Mode1ShotStep, InterfaceMouseStep, ConsoleStep});
  Group(&r, {0x10400004}, Mode1OrbInit, {Mode1OrbFlightStep, Mode1OrbStep});
  Group(&r, {0x10400005}, Mode1CursorInit, {Mode1AimStep});
  return r;
}

struct Level {
  uint16_t id;
  RsLevelProc procedure;
  uint32_t count;  // the table's row count as the game's table of levels gives it
  Rows rows;
};

std::vector<Level> Levels() {
  return {
      {0, GlobalLevelProc, 145, GlobalRows()},
      {1, BlockhuntLevelProc, 5, Blockhunt()},
      {2, VehicleLevelProc, 9, Vehicle()},
      {3, VehicleLevelProc, 9, Vehicle()},
      {4, VehicleLevelProc, 9, Vehicle()},
      {5, MissionLevelProc, 39, Chase(36)},
      {6, MissionLevelProc, 21, Chase(18)},
      {7, MissionLevelProc, 29, Create(24)},
      {8, MissionLevelProc, 23, Create(18, 0x00A0000C)},
      {9, MissionLevelProc, 24, Create(19)},
      {10, BossLevelProc, 11, Boss()},
      {11, MissionLevelProc, 15, Chase(12)},
      {12, MissionLevelProc, 29, Chase(26)},
      {13, MissionLevelProc, 57, Chase(54)},
      {14, MissionLevelProc, 8, Create(3)},
      {15, MissionLevelProc, 12, Create(7)},
      {16, MissionLevelProc, 15, Create(10)},
      {17, MissionLevelProc, 30, Chase(27)},
      {18, MissionLevelProc, 13, Chase(10)},
      {19, MissionLevelProc, 10, Chase(7)},
      {20, MissionLevelProc, 16, Create(11)},
      {21, MissionLevelProc, 21, Create(16)},
      {22, MissionLevelProc, 15, Create(10)},
      {23, FrontEndLevelProc, 4,
       Standard({FrontEndKeyStep, FrontEndPointerProbeStep, FrontEndCameraStep, InterfaceMouseStep, ConsoleStep})},
      {24, StarwheelLevelProc, 4, Standard({StarwheelRideStep})},
      {25, Mode1LevelProc, 8, Gallery()},
  };
}

const RsLevelRecord* RecordOf(uint16_t id) {
  for (uint32_t i = 0; i < LevelRegistryCount; ++i)
    if (uint16_t(LevelRegistry[i].levelId) == id) return &LevelRegistry[i];
  return nullptr;
}

// The table's rows as Rows, each list checked to close with NextFrameStep.
Rows RowsOf(const RsLevelRecord& record) {
  Rows rows;
  for (uint32_t i = 0; i < record.bindingCount; ++i) {
    const ObjectBinding& b = record.bindings[i];
    EXPECT_EQ(b.del, nullptr) << std::hex << b.key;
    EXPECT_EQ(b.userData, 0u) << std::hex << b.key;
    Steps steps;
    for (const ObStepFunction* s = b.steps; s && *s; ++s) steps.push_back(*s);
    if (b.steps) {
      EXPECT_FALSE(steps.empty()) << std::hex << b.key;
      if (!steps.empty()) {
        EXPECT_EQ(steps.back(), NextFrameStep) << std::hex << b.key;
        steps.pop_back();
      }
    }
    rows.push_back({b.key, b.init, steps});
  }
  return rows;
}

TEST(LevelRegistry, HoldsTheTwentySixLevelsWithTheirProceduresAndTables) {
  ASSERT_EQ(LevelRegistryCount, 26u);
  for (Level& level : Levels()) {
    SCOPED_TRACE(level.id);
    const RsLevelRecord* record = RecordOf(level.id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->levelId, level.id);  // the upper half 0
    EXPECT_EQ(record->procedure, level.procedure);
    EXPECT_EQ(record->bindingCount, level.count);
    ASSERT_EQ(level.rows.size(), level.count) << "the expected table itself";
    EXPECT_EQ(record->secondBindings, nullptr);
    EXPECT_EQ(record->secondCount, 0u);
    Rows actual = RowsOf(*record);
    std::sort(actual.begin(), actual.end());
    std::sort(level.rows.begin(), level.rows.end());
    EXPECT_TRUE(actual == level.rows);
    for (size_t i = 0; i < std::min(actual.size(), level.rows.size()); ++i)
      if (!(actual[i] == level.rows[i])) {
        ADD_FAILURE() << "first difference at id 0x" << std::hex << actual[i].id << " / 0x" << level.rows[i].id;
        break;
      }
    if (level.id != 0) {
      EXPECT_EQ(record->extraForms, nullptr);
      EXPECT_EQ(record->extraFormCount, 0u);
    }
  }
}

// The content forms are the learning library's, at the data-store form's
// version (the last one at 1.0), before the engine registers them.
TEST(LevelRegistry, LevelZeroAddsTheContentFormsAtTheDataStoreVersion) {
  const RsLevelRecord* global = RecordOf(0);
  ASSERT_NE(global, nullptr);
  uint32_t count = 0;
  EXPECT_EQ(global->extraForms, CMGetFormRows(&count));
  ASSERT_EQ(global->extraFormCount, 3u);
  uint32_t dataStore = RsGetFormVersion(RsMakeFormType("DaFm"));
  ASSERT_NE(dataStore, 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    const RsFormRegRow& row = global->extraForms[i];
    EXPECT_EQ(row.kind, RS_FORM_KIND_TABLE);
    EXPECT_NE(row.fixup, nullptr);
    uint32_t expected = row.formType == RsMakeFormType("PPFm") ? 0x10000100u : dataStore;
    EXPECT_EQ(row.GetVersion(), expected) << i;
  }
}

TEST(LevelRegistry, TheGameHandsTheEngineItsCallbacksAndStepEnds) {
  EXPECT_EQ(AppInitProc, Init_Engine);
  EXPECT_EQ(AppShutdownProc, Uninit_Engine);
  EXPECT_EQ(NextFrameStep(nullptr, 0), OB_STEP_RESTART);
  EXPECT_EQ(EndStep(nullptr, 0), OB_STEP_END);
}

}  // namespace
