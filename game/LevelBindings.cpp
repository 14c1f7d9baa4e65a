// The binding tables of levels 1 to 25: the standard rows of the levels
// that are not mission worlds (whose base object, camera and light take
// level 0's rows), the splines of each world, and what each kind of level
// binds of its own. A row of nothing masks level 0's row of that id.
#include "LevelBindings.h"

#include "AnswerOrbs.h"
#include "BossBattle.h"
#include "CameraModule.h"
#include "ChaseRobot.h"
#include "GameBindings.h"
#include "LevelObjects.h"
#include "OrbGallery.h"
#include "PatrolRobots.h"
#include "StandardObjects.h"
#include "StepLists.h"

#include <array>

namespace {

// Builds the binding rows of each level from a few shared pieces and hands them out by level id.
// Standard gives the four common rows, Join appends one table to another, and WithSplines adds a
// run of spline rows; Chase, Create and Vehicle combine these into the tables of a kind of level.
// The results sit in static arrays, one per level, and LevelBindingsOf returns a pointer into the
// matching array with its length.
constexpr uint32_t FIRST_SPLINE = 0x00A00001;

// A table of fixed rows followed by splines from 0x00A00001 upward (one id
// may be missing), each given its speed factor.
template <size_t Fixed, size_t Splines>
constexpr std::array<ObjectBinding, Fixed + Splines> WithSplines(const std::array<ObjectBinding, Fixed>& fixed,
                                                                 uint32_t missing = 0) {
  std::array<ObjectBinding, Fixed + Splines> rows = {};
  for (size_t i = 0; i < Fixed; ++i) rows[i] = fixed[i];
  // Ids are counted up from FIRST_SPLINE, so a level whose splines start elsewhere must list them
  // by hand, as level 10 does.
  uint32_t id = FIRST_SPLINE;
  for (size_t i = 0; i < Splines; ++i, ++id) {
    // Skipping an id does not cost a row: the ids after it move up by one and the last id is one
    // higher. The default of 0 is never met, since counting starts at FIRST_SPLINE.
    if (id == missing) ++id;
    rows[Fixed + i] = GameBinding(id, SplineSpeedInit);
  }
  return rows;
}

// Just the camera's step list differs between levels; the ids and init callbacks of the four rows
// are fixed.
constexpr std::array<ObjectBinding, 4> Standard(const ObStepFunction* cameraSteps) {
  return {GameBinding(0x40100000, NullInit), GameBinding(0x40200001, PositionInit),
          GameBinding(0x40500002, CameraObjectInit, cameraSteps), GameBinding(0x40600004, LightInit)};
}

// Rows of a come first, then those of b, in their own order. Ids are not compared, so an id
// present in both would appear twice.
template <size_t A, size_t B>
constexpr std::array<ObjectBinding, A + B> Join(const std::array<ObjectBinding, A>& a,
                                                const std::array<ObjectBinding, B>& b) {
  std::array<ObjectBinding, A + B> rows = {};
  for (size_t i = 0; i < A; ++i) rows[i] = a[i];
  for (size_t i = 0; i < B; ++i) rows[A + i] = b[i];
  return rows;
}

// The first two ids and the orb 0x20400177 also appear in CREATE_ROWS with other callbacks:
// 0x2040018C chases here but patrols there. A level must therefore take one of the two tables, not
// both.
constexpr std::array<ObjectBinding, 3> CHASE_ROWS = {
    GameBinding(0x2040018C, ChaseRobotInit, ChaseRobotStepList),
    GameBinding(0x2040018D, PatrolRobotInit, PatrolRobotStepList),
    GameBinding(0x20400177, nullptr, ChaseOrbStepList),
};
constexpr std::array<ObjectBinding, 5> CREATE_ROWS = {
    GameBinding(0x2040018C, PatrolRobotInit, PatrolRobotStepList),
    GameBinding(0x2040018D, PatrolRobotInit, PatrolRobotStepList),
    GameBinding(0x2040018E, PatrolRobotInit, PatrolRobotStepList),
    GameBinding(0x20400177, nullptr, ValueOrbStepList),
    GameBinding(0x2040017C, ResetOrbInit, ResetOrbStepList),
};

template <size_t Splines>
constexpr auto Chase() {
  // The 3 is the length of CHASE_ROWS and has to change with it.
  return WithSplines<3, Splines>(CHASE_ROWS);
}
template <size_t Splines>
constexpr auto Create(uint32_t missing = 0) {
  // The 5 is the length of CREATE_ROWS and has to change with it.
  return WithSplines<5, Splines>(CREATE_ROWS, missing);
}

// The vehicle rides: the hero is masked; the vehicle shoots and aims.
constexpr auto Vehicle() {
  // Four standard rows and three of its own make the 7 fixed rows; two splines, 0x00A00001 and
  // 0x00A00002, bring the table to 9.
  return WithSplines<7, 2>(Join(Standard(VehicleCameraStepList),
                                std::array<ObjectBinding, 3>{
                                    GameBinding(0x204000AA, nullptr),
                                    GameBinding(0x2040019D, DrawInit, VehicleShotStepList),
                                    GameBinding(0x2030009A, nullptr, VehicleReticleStepList),
                                }));
}

// Two camera rows: the standard one, and 0x00500011 with the steps of its own. This table binds no
// splines.
std::array<ObjectBinding, 5> s_level1 =
    Join(Standard(FreeCameraStepList),
         std::array<ObjectBinding, 1>{GameBinding(0x00500011, CameraObjectInit, BlockhuntCameraStepList)});
// Equal rows, but three separate arrays: a write through one level's table does not reach the
// others.
std::array<ObjectBinding, 9> s_level2 = Vehicle(), s_level3 = Vehicle(), s_level4 = Vehicle();

// The number in angle brackets counts splines alone, while the array's size includes the fixed
// rows: 3 + 36 = 39. If the two disagree the line does not compile, so a change to one needs the
// other.
std::array<ObjectBinding, 39> s_level5 = Chase<36>();
std::array<ObjectBinding, 21> s_level6 = Chase<18>();
std::array<ObjectBinding, 15> s_level11 = Chase<12>();
std::array<ObjectBinding, 29> s_level12 = Chase<26>();
std::array<ObjectBinding, 57> s_level13 = Chase<54>();
std::array<ObjectBinding, 30> s_level17 = Chase<27>();
std::array<ObjectBinding, 13> s_level18 = Chase<10>();
std::array<ObjectBinding, 10> s_level19 = Chase<7>();

// Here five fixed rows come first: 5 + 24 = 29.
std::array<ObjectBinding, 29> s_level7 = Create<24>();
// Id 0x00A0000C is left out: the first 11 splines are 0x00A00001 to 0x00A0000B, the other 7 are
// 0x00A0000D to 0x00A00013.
std::array<ObjectBinding, 23> s_level8 = Create<18>(0x00A0000C);
std::array<ObjectBinding, 24> s_level9 = Create<19>();
std::array<ObjectBinding, 8> s_level14 = Create<3>();
std::array<ObjectBinding, 12> s_level15 = Create<7>();
std::array<ObjectBinding, 15> s_level16 = Create<10>();
std::array<ObjectBinding, 16> s_level20 = Create<11>();
std::array<ObjectBinding, 21> s_level21 = Create<16>();
std::array<ObjectBinding, 15> s_level22 = Create<10>();

// The boss battle: its splines are 0x00A0000F and 0x00A00010.
std::array<ObjectBinding, 11> s_level10 = Join(
    Standard(FreeCameraStepList), std::array<ObjectBinding, 7>{
                                      GameBinding(0x00500013, CameraObjectInit, BossCameraStepList),
                                      GameBinding(0x00A0000F, SplineSpeedInit),
                                      GameBinding(0x00A00010, SplineSpeedInit),
                                      GameBinding(0x0040000D, nullptr, BossTargetStepList),
                                      GameBinding(0x204000AA, nullptr),
                                      GameBinding(0x2040019D, DrawInit, BossShotStepList),
                                      GameBinding(0x2030009A, nullptr, BossReticleStepList),
                                  });

// Levels 23 and 24 have nothing but the standard rows and differ in their camera steps.
std::array<ObjectBinding, 4> s_level23 = Standard(FrontEndCameraStepList);
std::array<ObjectBinding, 4> s_level24 = Standard(StarwheelCameraStepList);

// Both cameras, the standard one and 0x00500009, run the free camera's steps.
std::array<ObjectBinding, 8> s_level25 =
    Join(Standard(FreeCameraStepList), std::array<ObjectBinding, 4>{
                                           GameBinding(0x00500009, CameraObjectInit, FreeCameraStepList),
                                           GameBinding(0x10400003, DrawInit, Mode1ShotStepList),
                                           GameBinding(0x10400004, Mode1OrbInit, Mode1OrbStepList),
                                           GameBinding(0x10400005, Mode1CursorInit, Mode1CursorStepList),
                                       });

// Takes the array by reference because the table points into it; the pointer stays good since the
// arrays passed in are static. The count comes from the array's type and cannot drift from its
// rows.
template <size_t N>
LevelBindingTable TableOf(std::array<ObjectBinding, N>& rows) {
  return {rows.data(), uint32_t(N)};
}

}  // namespace

// A new level needs both an array above and a case here.
LevelBindingTable LevelBindingsOf(uint16_t levelId) {
  switch (levelId) {
  case 1: return TableOf(s_level1);
  case 2: return TableOf(s_level2);
  case 3: return TableOf(s_level3);
  case 4: return TableOf(s_level4);
  case 5: return TableOf(s_level5);
  case 6: return TableOf(s_level6);
  case 7: return TableOf(s_level7);
  case 8: return TableOf(s_level8);
  case 9: return TableOf(s_level9);
  case 10: return TableOf(s_level10);
  case 11: return TableOf(s_level11);
  case 12: return TableOf(s_level12);
  case 13: return TableOf(s_level13);
  case 14: return TableOf(s_level14);
  case 15: return TableOf(s_level15);
  case 16: return TableOf(s_level16);
  case 17: return TableOf(s_level17);
  case 18: return TableOf(s_level18);
  case 19: return TableOf(s_level19);
  case 20: return TableOf(s_level20);
  case 21: return TableOf(s_level21);
  case 22: return TableOf(s_level22);
  case 23: return TableOf(s_level23);
  case 24: return TableOf(s_level24);
  case 25: return TableOf(s_level25);
  // Level 0 ends here too, as does any id above 25: no rows and a count of 0, so a loop over the
  // count does nothing.
  default: return {nullptr, 0};
  }
}
