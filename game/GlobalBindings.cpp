// Level 0's binding table: the game's objects, bound alike in every level
// whose own table does not name them, and the standard objects of the
// mission worlds, whose tables hold none.
#include "GameBindings.h"

#include "AnswerOrbs.h"
#include "CameraModule.h"
#include "LevelObjects.h"
#include "MissionPlatforms.h"
#include "Hero.h"
#include "StandardObjects.h"
#include "Starwheel.h"
#include "StarwheelOrbs.h"
#include "StarwheelScenery.h"
#include "StepLists.h"

// Ties object type ids to the code that runs them: each row gives an init function, a step list or
// both. Types that behave alike share functions; breakable blocks, jump pads, movers, elevators
// and hazards differ in their init but run the same PlatformStepList. Rows with a null init, such
// as the chase orbs and the vehicles, bring only steps. The two rows for 0x20300071 are identical,
// so it makes no difference which one a search meets, but both count towards GLOBAL_BINDING_COUNT.
// That count must change with the rows: too many do not compile, and too few leave zeroed entries
// at the end.
ObjectBinding GlobalBindings[GLOBAL_BINDING_COUNT] = {
    // Standard objects; the positioned object 0x40200001 has no row here.
    GameBinding(0x40100000, NullInit),
    GameBinding(0x40500002, CameraObjectInit, FreeCameraStepList),
    GameBinding(0x40600004, LightInit),

    // The hero, its shot and the orbs.
    GameBinding(0x204000AA, HeroInit, HeroStepList),
    GameBinding(0x204000AC, DrawInit, ShotStepList),
    GameBinding(0x204001AA, ThoughtOrbInit, ThoughtOrbStepList),
    GameBinding(0x20400178, nullptr, ChaseOrbStepList),
    GameBinding(0x20400179, nullptr, ChaseOrbStepList),
    GameBinding(0x2040017A, nullptr, ChaseOrbStepList),

    // Platforms that stand still, break or throw.
    GameBinding(0x20300085, DuckPlatformInit),
    GameBinding(0x20300087, DuckPlatformInit),
    GameBinding(0x203000A6, RobotBreakablePlatformInit),
    GameBinding(0x203000A8, RobotBreakablePlatformInit),
    GameBinding(0x204000AD, BreakableBlockInit, PlatformStepList),
    GameBinding(0x204000AE, BreakableBlockInit, PlatformStepList),
    GameBinding(0x204000AF, BreakableBlockInit, PlatformStepList),
    GameBinding(0x204000B0, BreakableBlockInit, PlatformStepList),
    GameBinding(0x2040010B, JumpPadInit, PlatformStepList),
    GameBinding(0x2040010C, JumpPadInit, PlatformStepList),
    GameBinding(0x2040010D, JumpPadInit, PlatformStepList),
    GameBinding(0x2040010E, JumpPadInit, PlatformStepList),
    GameBinding(0x2040010F, JumpPadInit, PlatformStepList),
    GameBinding(0x20400110, JumpPadInit, PlatformStepList),
    GameBinding(0x2030008E, RampInit),
    GameBinding(0x2030008F, RampInit),
    GameBinding(0x20300090, RampInit),
    GameBinding(0x204000C3, ConveyorBackInit),
    GameBinding(0x204000EA, ConveyorBackInit),
    GameBinding(0x2040013C, ConveyorBackInit),
    GameBinding(0x204000C4, ConveyorForwardInit),
    GameBinding(0x2040013D, ConveyorForwardInit),

    // Doors.
    GameBinding(0x204000C0, DoorInit, DoorStepList),
    GameBinding(0x204000C1, DoorInit, DoorStepList),
    GameBinding(0x204000C2, DoorInit, DoorStepList),
    GameBinding(0x204000C6, DoorInit, DoorStepList),
    GameBinding(0x204000C7, DoorInit, DoorStepList),
    GameBinding(0x204000C8, DoorInit, DoorStepList),
    GameBinding(0x204000C9, DoorInit, DoorStepList),
    GameBinding(0x204000CA, DoorInit, DoorStepList),
    GameBinding(0x204000DF, DoorInit, DoorStepList),
    GameBinding(0x204000E0, DoorInit, DoorStepList),
    GameBinding(0x204000E1, DoorInit, DoorStepList),
    GameBinding(0x204000EC, DoorInit, DoorStepList),
    GameBinding(0x204000ED, DoorInit, DoorStepList),
    GameBinding(0x204000EE, DoorInit, DoorStepList),
    GameBinding(0x204000EF, DoorInit, DoorStepList),
    GameBinding(0x20400111, DoorInit, DoorStepList),
    GameBinding(0x20400112, DoorInit, DoorStepList),
    GameBinding(0x20400113, DoorInit, DoorStepList),

    // One-way gates and timed platforms.
    GameBinding(0x20400175, OneWayGateInit, OneWayGateStepList),
    GameBinding(0x204000D0, OneWayGateInit, OneWayGateStepList),
    GameBinding(0x2040017D, TimedPlatformInit, TimedPlatformStepList),
    GameBinding(0x2040017E, TimedPlatformInit, TimedPlatformStepList),
    GameBinding(0x2040017F, TimedPlatformInit, TimedPlatformStepList),
    GameBinding(0x20400187, TimedPlatformInit, TimedPlatformStepList),
    GameBinding(0x20400188, TimedPlatformInit, TimedPlatformStepList),

    // Movers, elevators, zappers and hazards.
    GameBinding(0x2030007F, SplineMoverInit, PlatformStepList),
    GameBinding(0x20300082, SplineMoverInit, PlatformStepList),
    GameBinding(0x20300083, SplineMoverInit, PlatformStepList),
    GameBinding(0x2030008B, SplineMoverInit, PlatformStepList),
    GameBinding(0x20300080, ElevatorInit, PlatformStepList),
    GameBinding(0x20300084, ElevatorInit, PlatformStepList),
    GameBinding(0x2030008C, ElevatorInit, PlatformStepList),
    GameBinding(0x20400169, TriggeredElevatorInit, PlatformStepList),
    GameBinding(0x2040016A, TriggeredElevatorInit, PlatformStepList),
    GameBinding(0x2040016B, TriggeredElevatorInit, PlatformStepList),
    GameBinding(0x2040016C, TriggeredElevatorInit, PlatformStepList),
    GameBinding(0x204000CF, ZapperInit, ZapperStepList),
    GameBinding(0x204000DB, ZapperInit, ZapperStepList),
    GameBinding(0x204000DC, ZapperInit, ZapperStepList),
    GameBinding(0x204000DD, ZapperInit, ZapperStepList),
    GameBinding(0x20400146, ZapperInit, ZapperStepList),
    GameBinding(0x20400147, ZapperInit, ZapperStepList),
    GameBinding(0x2040015B, HazardInit, PlatformStepList),
    GameBinding(0x2040015C, HazardInit, PlatformStepList),
    GameBinding(0x2040015D, HazardInit, PlatformStepList),
    GameBinding(0x2040015E, HazardInit, PlatformStepList),
    GameBinding(0x20400190, HazardInit, PlatformStepList),
    GameBinding(0x20400191, HazardInit, PlatformStepList),
    GameBinding(0x20400192, HazardInit, PlatformStepList),
    GameBinding(0x20400193, HazardInit, PlatformStepList),

    // Break effects, animated objects, the spline rider and the position check.
    GameBinding(0x204001B1, BreakEffectInit, BreakEffectStepList),
    GameBinding(0x204001B2, BreakEffectInit, BreakEffectStepList),
    GameBinding(0x2040015F, AnimInit),
    GameBinding(0x20400161, AnimInit),
    GameBinding(0x204000D9, AnimInit),
    GameBinding(0x20300057, nullptr, SplineRiderStepList),
    GameBinding(0x80200000, PositionCheckInit),

    // Plain platforms: 37 rows, 0x20300071 twice.
    GameBinding(0x2030000C, PlainPlatformInit),
    GameBinding(0x2030000D, PlainPlatformInit),
    GameBinding(0x2030000E, PlainPlatformInit),
    GameBinding(0x2030000F, PlainPlatformInit),
    GameBinding(0x20300010, PlainPlatformInit),
    GameBinding(0x20300011, PlainPlatformInit),
    GameBinding(0x20300027, PlainPlatformInit),
    GameBinding(0x20300029, PlainPlatformInit),
    GameBinding(0x2030002A, PlainPlatformInit),
    GameBinding(0x2030003D, PlainPlatformInit),
    GameBinding(0x2030003E, PlainPlatformInit),
    GameBinding(0x2030006F, PlainPlatformInit),
    GameBinding(0x20300070, PlainPlatformInit),
    GameBinding(0x20300071, PlainPlatformInit),
    GameBinding(0x20300071, PlainPlatformInit),
    GameBinding(0x20300072, PlainPlatformInit),
    GameBinding(0x20300079, PlainPlatformInit),
    GameBinding(0x2030007C, PlainPlatformInit),
    GameBinding(0x2030007D, PlainPlatformInit),
    GameBinding(0x2030007E, PlainPlatformInit),
    GameBinding(0x20300081, PlainPlatformInit),
    GameBinding(0x20300086, PlainPlatformInit),
    GameBinding(0x20300088, PlainPlatformInit),
    GameBinding(0x20300089, PlainPlatformInit),
    GameBinding(0x2030008A, PlainPlatformInit),
    GameBinding(0x2030008D, PlainPlatformInit),
    GameBinding(0x203000A3, PlainPlatformInit),
    GameBinding(0x203000A4, PlainPlatformInit),
    GameBinding(0x203000A5, PlainPlatformInit),
    GameBinding(0x203000A7, PlainPlatformInit),
    GameBinding(0x20400180, PlainPlatformInit),
    GameBinding(0x20400181, PlainPlatformInit),
    GameBinding(0x20400182, PlainPlatformInit),
    GameBinding(0x20400183, PlainPlatformInit),
    GameBinding(0x20400184, PlainPlatformInit),
    GameBinding(0x20400185, PlainPlatformInit),
    GameBinding(0x20400186, PlainPlatformInit),

    // The vehicle rides' enemy and driven vehicles.
    GameBinding(0x204001B3, nullptr, VehicleEnemyStepList),
    GameBinding(0x2040016F, nullptr, VehicleDriveStepList),
    GameBinding(0x20400171, nullptr, VehicleDriveStepList),
    GameBinding(0x20400173, nullptr, VehicleDriveStepList),
    GameBinding(0x204001AB, nullptr, VehicleDriveStepList),
    GameBinding(0x204001AC, nullptr, VehicleDriveStepList),
    GameBinding(0x204001AD, nullptr, VehicleDriveStepList),

    // The Starwheel course: shot, carrier, cycle, orb, scenery targets, crosshair.
    GameBinding(0x2040019D, DrawInit, StarwheelShotStepList),
    GameBinding(0x2040019E, CarrierInit, CarrierStepList),
    GameBinding(0x2040019F, CycleInit, CycleStepList),
    GameBinding(0x204001A4, StarwheelOrbInit, StarwheelOrbStepList),
    GameBinding(0x20400199, TargetInit, TargetStepList),
    GameBinding(0x2040019A, TargetInit, TargetStepList),
    GameBinding(0x2040019B, TargetInit, TargetStepList),
    GameBinding(0x2040019C, TargetInit, TargetStepList),
    GameBinding(0x204001A0, TargetInit, TargetStepList),
    GameBinding(0x204001A1, TargetInit, TargetStepList),
    GameBinding(0x204001A2, TargetInit, TargetStepList),
    GameBinding(0x204001A3, TargetInit, TargetStepList),
    GameBinding(0x2030009A, nullptr, CrosshairStepList),
};
