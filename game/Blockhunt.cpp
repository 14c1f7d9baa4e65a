// The Blockhunt cube puzzle: the board's record, the level's init and the
// board's set-up, the mouse step with its picks, drops and checks, the
// outcomes, the second stage of a two-equation board and the developer's
// line of answers.
#include "Blockhunt.h"

#include "AnswerOrbs.h"
#include "CameraModule.h"
#include "ClCollisionManager.h"
#include "ContentFetch.h"
#include "DeveloperConsole.h"
#include "EvEventManager.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "GameObjects.h"
#include "GrGraphicsManager.h"
#include "LevelMusic.h"
#include "LevelValues.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObjectText.h"
#include "QuestionSet.h"
#include "R0Debug.h"
#include "R0GrText.h"
#include "R0InputDevice.h"
#include "R0Window.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "SoundEvents.h"
#include "UtString.h"
#include "ZorbitTALLY.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Runs a board on which the player carries number and operator cubes into equation rows and
// presses a button to have the rows checked. The level's init creates the cubes, reads the slot
// positions and lays out the fetched numbers; from then on the step refreshes the button, moves
// the stage and the end timer on, and turns mouse presses into picks, drops and checks. The board
// record holds slot states, cube ids and the carried cube, the play record holds progress. A
// slot's state decides what may happen there, and its cube id counts only while the state is
// filled or given.
BlockhuntBoard g_BlockhuntBoard;
BlockhuntPlay g_BlockhuntPlay;

// Zeroes the whole record, resource and marker ids included, so these must be filled in again
// before the level's init uses them.
BlockhuntBoard::BlockhuntBoard() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

// One row per start state: entries 0 to 11 belong to the number slots, three per equation, and 12
// to 15 to the operators of the four rows. A 1 puts the right cube there locked, a 0 leaves the
// slot for the player.
const uint8_t BlockhuntStartStates[BLOCKHUNT_START_STATES][16] = {
    {1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1}, {0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1},
    {0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1},
    {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The board is destroyed and built again in place, so its address stays the same for whoever holds
// a pointer to it.
void BlockhuntReset() {
  g_BlockhuntBoard.~BlockhuntBoard();
  new (&g_BlockhuntBoard) BlockhuntBoard();
  g_BlockhuntPlay = BlockhuntPlay();
}

// Start states count from 1, so 1 copies table row 0. A number out of range leaves the given flags
// as they were.
void BlockhuntCopyStartState(int32_t startState) {
  if (startState < 1 || startState > int32_t(BLOCKHUNT_START_STATES)) return;
  std::memcpy(g_BlockhuntBoard.given, BlockhuntStartStates[startState - 1], sizeof g_BlockhuntBoard.given);
}

namespace {

BlockhuntBoard& Board() { return g_BlockhuntBoard; }
BlockhuntPlay& Play() { return g_BlockhuntPlay; }

// In milliseconds, since the step counts it down by the event clock.
constexpr int32_t END_TIME = 5000;
constexpr uint16_t LOOPED = 0xFFFF;
constexpr uint32_t NUMBER_PRIORITY_CARRIED = 15, PRIORITY_PLACED = 5;
constexpr float CURSOR_DEPTH = 10, CARRIED_DEPTH = 8;
constexpr float CUBE_RAY_NEAR = 100, CUBE_RAY_FAR = -500;
constexpr float PRESS_RAY_NEAR = 60, RELEASE_RAY_NEAR = 100, BUTTON_RAY_FAR = -200;
// The tray's area in screen pixels, compared with the mouse position and not with a ray into the
// world.
constexpr uint32_t TRAY_LEFT = 485, TRAY_RIGHT = 750, TRAY_TOP = 105, TRAY_BOTTOM = 509;

constexpr SnSoundID SND_INTRO_A = 0x21A0000D, SND_INTRO_TRACK = 0x21A0000F;
constexpr SnSoundID SND_LAYOUT_1 = 0x1A00001, SND_LAYOUT_2 = 0x1A00004;
constexpr SnSoundID SND_PICK_NUMBER = 0x1A0000E, SND_PICK_OPERATOR = 0x1A0000C;
constexpr SnSoundID SND_DROP_NUMBER = 0x1A0000F, SND_DROP_OPERATOR = 0x1A0000D;
constexpr SnSoundID SND_BUTTON_READY = 0x1A00008;
constexpr SnSoundID SND_HALF_RIGHT = 0x1A00007, SND_GATES = 0x1A00003, SND_LAMP = 0x1A00000;
constexpr SnSoundID SND_ALL_RIGHT = 0x1A00006, SND_WRONG = 0x1A0000A, SND_THIRD_WRONG = 0x1A0000B;

const char* const TRACK_WORLDS[GAME_TRACK_COUNT] = {"BlockhuntD", "BlockhuntE", "BlockhuntG", "BlockhuntD",
                                                     "BlockhuntD", "BlockhuntF", "BlockhuntG", "BlockhuntD"};

// The music this level started with.
uint32_t s_musicId = 0;

void Show(uint32_t id, bool on) {
  if (ObDraw* object = GetDrawObject(id)) object->SetVisibility(on);
}

void ShowAt(uint32_t id, const MpVector3D& at) {
  ObDraw* object = GetDrawObject(id);
  if (!object) return;
  object->SetPosition(&at, OB_SPACE_WORLD);
  object->SetVisibility(true);
}

MpVector3D PositionOf(uint32_t id) {
  MpVector3D at = {};
  if (ObPosition* object = ObGetPositionObject(id)) object->GetPosition(&at, OB_SPACE_WORLD);
  return at;
}

void ScaleTo(uint32_t id, float scale) {
  if (ObPosition* object = ObGetPositionObject(id)) object->SetScaleUniform(scale);
}

void SetPriority(uint32_t id, uint32_t priority) {
  if (ObBase* object = RsResourceManager::GetObject(id)) object->SetPriority(priority);
}

// Every change of this level: from the start, blended over 100 ms, at speed 1.
void Change(uint32_t id, int32_t anim, uint16_t loops = 0) {
  if (ObAnim* object = GetAnimObject(id)) object->ChangeAnim(anim, 0, 100, loops, 1.0f);
}

void PlaySound(SnSoundID sound) { SnSoundManager::PlaySoundDefault(sound, nullptr); }

bool Hits(const MpVector3D& start, const MpVector3D& end, uint32_t id) {
  ObPosition* object = ObGetPositionObject(id);
  return object && ClCollisionManager::GetRayContactInfo(&start, &end, object, nullptr, 0) == CL_RESULT_SEGMENT_HIT;
}

MpVector3D ScreenPoint(int x, int y, float depth) {
  MpVector3D at = {};
  if (ObCamera* camera = g_GameGlobals.MainCamera) camera->ScreenToWorld(float(x), float(y), depth, &at);
  return at;
}

// The rows in play: N equations from board row b.
uint32_t ActiveEquations() { return std::min(g_QuestionSet.QuestionCount, BLOCKHUNT_ROWS); }
// A two-equation board plays its first stage on rows 0 and 1 and its second on rows 2 and 3, so
// the second stage uses number slots 6 to 11. Other boards start at row 0.
uint32_t FirstRow() { return ActiveEquations() == 2 && Play().secondStage ? 2 : 0; }

bool SlotOpen(int32_t state) { return state == SlotEmpty; }

// Only the rows in play are looked at, and a given slot counts as done just like a filled one. It
// says nothing about whether the equations are right.
bool RowsComplete() {
  const BlockhuntBoard& board = Board();
  uint32_t n = ActiveEquations(), b = FirstRow();
  for (uint32_t s = 3 * b; s < 3 * (b + n); ++s)
    if (SlotOpen(board.numberEquationStates[s])) return false;
  for (uint32_t r = b; r < b + n; ++r)
    if (SlotOpen(board.operatorEquationStates[r])) return false;
  return true;
}

// A cube without an orb record counts as 0.
int32_t ValueOf(uint32_t cubeId) {
  const OrbRecord* orb = OrbRecordOf(cubeId);
  return orb ? orb->value : 0;
}

// Hides the other hand first, so one hand shows at a time, and records the id that FollowMouse
// moves.
void SetCursor(uint32_t id) {
  BlockhuntBoard& board = Board();
  Show(id == board.openHandId ? board.closedHandId : board.openHandId, false);
  Show(id, true);
  ScaleTo(id, 1.0f);
  board.cursorId = id;
}

// The number the cube stands for, on its value field and its label.
void GiveNumber(uint32_t cubeId, int32_t number) {
  OrbRecord* orb = OrbRecordOf(cubeId);
  if (!orb) return;
  orb->value = number;
  // The longest 32-bit number, -2147483648, takes 11 characters and the terminator, so 16 are
  // enough.
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(number));
  OrbLabelSet(orb, UtString(text, R0_STRING_ANSI), false);
}

// Gives the cube's index in the list of number cubes, which is also its home slot in the tray. An
// id that is not in the list gives BLOCKHUNT_NUMBER_CUBES, which callers must test before
// indexing.
uint32_t OwnTraySlot(uint32_t cubeId) {
  const uint32_t* ids = Board().numberCubeIds;
  return uint32_t(std::find(ids, ids + BLOCKHUNT_NUMBER_CUBES, cubeId) - ids);
}

void PutInTray(uint32_t cubeId) {
  BlockhuntBoard& board = Board();
  uint32_t t = OwnTraySlot(cubeId);
  if (t >= BLOCKHUNT_NUMBER_CUBES) return;
  ShowAt(cubeId, board.numberTrayPositions[t]);
  board.numberTrayStates[t] = SlotFilled;
  board.numberTrayCubeIds[t] = cubeId;
}

// The lock is chosen apart from the row: on the second stage of a two-equation board, rows 2 and 3
// take locks 0 and 1 again, which moves them there from the first stage's rows.
void GiveOperator(uint32_t row, uint32_t cubeId, uint32_t lock) {
  BlockhuntBoard& board = Board();
  ShowAt(cubeId, board.operatorEquationPositions[row]);
  // A given slot is neither empty nor filled, so no cube can be picked from it or dropped on it.
  board.operatorEquationStates[row] = SlotGiven;
  board.operatorEquationCubeIds[row] = cubeId;
  ShowAt(board.operatorLockIds[lock], board.operatorEquationPositions[row]);
}

void OperatorToTray(uint32_t slot, uint32_t cubeId) {
  BlockhuntBoard& board = Board();
  ShowAt(cubeId, board.operatorTrayPositions[slot]);
  board.operatorTrayStates[slot] = SlotFilled;
  board.operatorTrayCubeIds[slot] = cubeId;
}

// The low two bits choose one of the four groups of operator cubes; the groups stand in the order
// plus, minus, times, divide that BlockhuntCheckEquation relies on.
uint32_t KindOf(uint32_t equation) { return g_QuestionSet.EquationOperations[equation] & 3; }

// Each kind has eight cubes. Row r takes copy r for its own operator and copy n + r for the spare
// one, so with four equations copies 0 to 7 are all that can be asked for, even if every row has
// the same kind.
void LayOutOperators(uint32_t n, uint32_t b) {
  BlockhuntBoard& board = Board();
  bool allGiven = true;
  for (uint32_t r = 0; r < n; ++r) allGiven = allGiven && board.given[12 + b + r];
  // With a single kind of operation there is nothing to choose, so every row gets its operator
  // locked whatever the given flags say, and the operator tray stays empty.
  if (g_QuestionSet.OperationKinds == 1) {
    for (uint32_t r = 0; r < n; ++r) GiveOperator(b + r, board.operatorCubeIds[8 * KindOf(0) + r], r);
    return;
  }
  for (uint32_t r = 0; r < n; ++r) {
    uint32_t cube = board.operatorCubeIds[8 * KindOf(r) + r];
    Show(cube, true);
    board.operatorEquationStates[b + r] = SlotEmpty;
    board.operatorTrayStates[r] = SlotEmpty;
    if (board.given[12 + b + r])
      GiveOperator(b + r, cube, r);
    else
      OperatorToTray(r, cube);
  }
  // Spare operators are laid out only if the player has at least one operator to place. They fill
  // tray slots n to 2n - 1, behind the slots kept for the rows' own operators.
  if (allGiven) return;
  for (uint32_t r = 0; r < n; ++r) OperatorToTray(n + r, board.operatorCubeIds[8 * KindOf(r) + n + r]);
}

// The content lists the numbers of the equations first, three per equation, then the extra ones.
// Number p goes to the p-th cube of a shuffled list, and as a cube returns to its own tray slot,
// the shuffle is what scatters the numbers over the tray.
void LayOutNumbers(uint32_t n, uint32_t b) {
  BlockhuntBoard& board = Board();
  const QuestionSet& set = g_QuestionSet;
  uint32_t cubes[BLOCKHUNT_NUMBER_CUBES];
  std::copy(board.numberCubeIds, board.numberCubeIds + BLOCKHUNT_NUMBER_CUBES, cubes);
  for (int swap = 0; swap < 350; ++swap)
    std::swap(cubes[RandomInt(BLOCKHUNT_NUMBER_CUBES)], cubes[RandomInt(BLOCKHUNT_NUMBER_CUBES)]);
  // Whatever the content holds, the board has 14 cubes.
  uint32_t equationNumbers = 3 * n;
  // With two equations and a BoardCount of 10, numbers 0 to 5 belong to the equations, 6 to 9 are
  // extras in the tray, and the last four cubes are hidden. A BoardCount of 20 is cut to 14.
  uint32_t total = std::clamp(set.BoardCount, equationNumbers, BLOCKHUNT_NUMBER_CUBES);
  for (uint32_t p = 0; p < equationNumbers; ++p) {
    // p counts from the first number fetched, s from the first slot of the board: on a second
    // stage number 0 belongs to slot 6.
    uint32_t cube = cubes[p], s = 3 * b + p;
    GiveNumber(cube, set.BoardNumbers[p]);
    board.numberEquationStates[s] = SlotEmpty;
    if (!board.given[s]) {
      PutInTray(cube);
      continue;
    }
    ShowAt(cube, board.numberEquationPositions[s]);
    ShowAt(board.numberLockIds[s], board.numberEquationPositions[s]);
    board.numberEquationStates[s] = SlotGiven;
    board.numberEquationCubeIds[s] = cube;
  }
  for (uint32_t p = equationNumbers; p < total; ++p) {
    GiveNumber(cubes[p], set.BoardNumbers[p]);
    PutInTray(cubes[p]);
  }
  for (uint32_t p = total; p < BLOCKHUNT_NUMBER_CUBES; ++p) Show(cubes[p], false);
}

// Puts the lamp and the gates back for a new layout. A two-equation board treats the gates one per
// stage, a four-equation board starts both at once.
void SetGates(uint32_t n, bool reset) {
  BlockhuntBoard& board = Board();
  Change(board.lampId, 3);
  PlaySound(SND_LAYOUT_1);
  PlaySound(SND_LAYOUT_2);
  if (n == 2) {
    if (!Play().secondStage) Change(board.firstGateId, 3);
    ObAnim* second = GetAnimObject(board.secondGateId);
    int32_t anim = -1;
    // Sending a player back to the first stage undoes the change Outcome made to the second gate.
    // The gate is asked for its animation first, so one that never left its start is not played
    // again.
    if (reset && second && second->GetAnimID(&anim) == 0 && anim == 3) Change(board.secondGateId, 1);
  } else if (n == 4) {
    Change(board.firstGateId, 3);
    Change(board.secondGateId, 3);
  }
}

void MakeCubes() {
  BlockhuntBoard& board = Board();
  board.openHandId = CreateAndActivate(board.openHandResource);
  board.closedHandId = CreateAndActivate(board.closedHandResource);
  for (uint32_t copy = 0; copy < 8; ++copy)
    for (uint32_t kind = 0; kind < 4; ++kind) {
      // Cubes of a kind lie together: copy 1 of kind 2 is at index 17, and 17 / 8 gives the kind
      // back when an equation is checked.
      uint32_t& id = board.operatorCubeIds[8 * kind + copy];
      id = CreateAndActivate(board.operatorCubeResources[kind]);
      Show(id, false);
    }
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s) {
    board.numberCubeIds[s] = CreateAndActivate(board.numberCubeResource);
    board.numberLockIds[s] = CreateAndActivate(board.numberLockResource);
    Show(board.numberTrayMarkerIds[s], false);
    // The tray positions are read once from the markers and kept; hiding a marker does not take it
    // out of use, as drops are still tested against it.
    board.numberTrayPositions[s] = PositionOf(board.numberTrayMarkerIds[s]);
    Show(board.numberLockIds[s], false);
  }
}

// Turns the level's markers into slot positions. The operator markers are hidden afterwards but
// remain the targets of the pick and drop rays.
void ReadSlotPositions() {
  BlockhuntBoard& board = Board();
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_SLOTS; ++s) {
    board.numberEquationPositions[s] = PositionOf(board.numberEquationMarkerIds[s]);
    // The cubes stand a little off their markers along z, and so do the locks, which are placed at
    // the same position.
    board.numberEquationPositions[s].z += 0.4f;
  }
  for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r) {
    board.operatorEquationPositions[r] = PositionOf(board.operatorEquationMarkerIds[r]);
    Show(board.operatorEquationMarkerIds[r], false);
  }
  for (uint32_t s = 0; s < BLOCKHUNT_OPERATOR_TRAY; ++s) {
    uint32_t marker = board.operatorTrayMarkerIds[s];
    if (ObPosition* object = ObGetPositionObject(marker)) object->SetObjectCollision(true);
    board.operatorTrayPositions[s] = PositionOf(marker);
    Show(marker, false);
  }
  for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r) {
    board.operatorLockIds[r] = CreateAndActivate(board.operatorLockResource);
    Show(board.operatorLockIds[r], false);
  }
}

bool WorldIs(const char* name) { return FlowItemName.CompareCString(name, R0_STRING_ANSI, 0) == 0; }

// The first world has its own intro whatever the track. Any other world plays the track intro only
// if it is the one listed for the current track, and the track index is checked before it is used
// on the list.
void PlayIntro() {
  int32_t track = g_GameGlobals.TrackIndex;
  if (WorldIs("BlockhuntA"))
    GamePlaySound(SND_INTRO_A, nullptr);
  else if (track >= 0 && track < int32_t(GAME_TRACK_COUNT) && WorldIs(TRACK_WORLDS[track]))
    GamePlaySound(SND_INTRO_TRACK, nullptr);
}

// Counts down the pause after a solved board and then ends the round. A timer of 0 means it is not
// running.
void EndTimerStep(int32_t dt) {
  BlockhuntPlay& play = Play();
  if (!play.endTimer) return;
  play.endTimer -= dt;
  if (play.endTimer > 0) return;
  R0SystemShowCursor();
  // Cleared before the round is completed, so a further step cannot complete it a second time.
  play.endTimer = 0;
  CompleteMissionRound();
  AdvanceToRow(false, 0);
}

// The slot records of a kind of slot: its states, its cubes and its positions.
struct SlotSet {
  int32_t* states;
  uint32_t* cubes;
  MpVector3D* positions;
};
// Gives pointers into the board itself, so what a caller writes through the set changes the board
// directly. The states, cubes and positions share one slot index.
SlotSet SlotsOf(bool tray, bool number) {
  BlockhuntBoard& board = Board();
  if (number)
    return tray ? SlotSet{board.numberTrayStates, board.numberTrayCubeIds, board.numberTrayPositions}
                : SlotSet{board.numberEquationStates, board.numberEquationCubeIds, board.numberEquationPositions};
  return tray ? SlotSet{board.operatorTrayStates, board.operatorTrayCubeIds, board.operatorTrayPositions}
              : SlotSet{board.operatorEquationStates, board.operatorEquationCubeIds, board.operatorEquationPositions};
}

// Takes a cube out of its slot and notes where it came from, which Drop needs to put it back if it
// finds no place.
void Pick(const MpVector3D& start, const MpVector3D& end, bool* picked) {
  BlockhuntBoard& board = Board();
  MpVector3D from = {};
  bool fromTray = false, isNumber = false;
  uint32_t cube = 0, slot = 0;
  *picked = BlockhuntPickCube(&start, &end, &from, &fromTray, &isNumber, &cube, &slot);
  if (!*picked) return;
  // Only the state changes: the cube id stays behind in the slot, so the state must be tested
  // before the id is used.
  SlotsOf(fromTray, isNumber).states[slot] = SlotEmpty;
  PlaySound(isNumber ? SND_PICK_NUMBER : SND_PICK_OPERATOR);
  SetPriority(cube, NUMBER_PRIORITY_CARRIED);
  board.carriedFrom = from;
  board.carriedFromTray = fromTray;
  board.carriedIsNumber = isNumber;
  board.carriedSlot = slot;
  board.carriedCubeId = cube;
  board.carrying = 1;
}

// Puts the carried cube into the slot found for it, or back where it was. Its old slot was emptied
// by Pick and only one cube is carried at a time, so the way back is free.
void Drop(const MpVector3D& start, const MpVector3D& end, bool overTray) {
  BlockhuntBoard& board = Board();
  bool number = board.carriedIsNumber, toTray = board.carriedFromTray;
  uint32_t slot = 0, cube = board.carriedCubeId;
  if (BlockhuntDropCube(&start, &end, &toTray, number, &slot, overTray)) {
    PlaySound(number ? SND_DROP_NUMBER : SND_DROP_OPERATOR);
    SlotSet target = SlotsOf(toTray, number);
    ShowAt(cube, target.positions[slot]);
    target.states[slot] = SlotFilled;
    target.cubes[slot] = cube;
  } else {
    SlotSet origin = SlotsOf(board.carriedFromTray, number);
    ShowAt(cube, board.carriedFrom);
    origin.states[board.carriedSlot] = SlotFilled;
    origin.cubes[board.carriedSlot] = cube;
  }
  SetPriority(cube, PRIORITY_PLACED);
  // FollowMouse shrinks the cube while it is carried; here it gets its full size back.
  ScaleTo(cube, 1.0f);
  board.carrying = 0;
  board.carriedCubeId = 0;
}

// Acts on a released check button. A right first stage only sets off the gates and leaves the rest
// to BlockhuntStageStep; any other right board starts the end timer. A wrong check moves the
// meter, and the third one lays the board out again.
void Outcome() {
  BlockhuntBoard& board = Board();
  BlockhuntPlay& play = Play();
  if (BlockhuntCheckAnswers()) {
    if (ActiveEquations() == 2 && !play.secondStage) {
      PlaySound(SND_HALF_RIGHT);
      Change(board.secondGateId, 3);
      Change(board.firstGateId, 1);
      PlaySound(SND_GATES);
      Change(board.lampId, 1);
      PlaySound(SND_LAMP);
      // Blocks picks and the check button until the gate has finished and the second stage is laid
      // out.
      play.solved = true;
      return;
    }
    PlaySound(SND_ALL_RIGHT);
    Change(board.successId, 0, LOOPED);
    play.endTimer = END_TIME;
    Change(board.lampId, 1);
    PlaySound(SND_LAMP);
    return;
  }
  // Wrong checks are the player's practice: the learning library hears nothing.
  ++play.wrongChecks;
  bool third = play.wrongChecks >= 3;
  PlaySound(third ? SND_THIRD_WRONG : SND_WRONG);
  // The meter starts at 0.33 after the first wrong check, at 0.66 after the second and at 0.99
  // after the third, which then resets it.
  if (ObAnim* meter = GetAnimObject(board.meterId)) meter->StartAnim(0, float(play.wrongChecks) * 0.33f, 0, 0);
  if (!third) return;
  // Must come before the set-up, which reads it to choose the rows and to decide whether wrong
  // checks and meter start again. Nothing is fetched here, so the numbers already loaded are
  // shuffled and laid out again.
  play.secondStage = false;
  BlockhuntSetUpBoard(true);
}

// A cube is carried from one press to the next, not dragged with the button held: the first press
// picks it up, the release leaves it in hand, and the next press drops it.
void Press(int x, int y, bool overTray) {
  BlockhuntBoard& board = Board();
  BlockhuntPlay& play = Play();
  bool carrying = board.carrying != 0, picked = false;
  if (!carrying && play.buttonEnabled && !play.endTimer) {
    MpVector3D rayStart = ScreenPoint(x, y, PRESS_RAY_NEAR), rayEnd = ScreenPoint(x, y, BUTTON_RAY_FAR);
    if (BlockhuntHitCheckButton(&rayStart, &rayEnd)) {
      // A press only arms the button. The check runs on release, and only if the pointer is still
      // on the button, so the player can move off it to cancel.
      board.buttonArmed = 1;
      Change(board.checkButtonId, 1, LOOPED);
    }
  }
  MpVector3D rayStart = ScreenPoint(x, y, CUBE_RAY_NEAR), rayEnd = ScreenPoint(x, y, CUBE_RAY_FAR);
  // Dropping needs no test of the play state, as a cube in hand must be put somewhere; new picks
  // stop once a stage is solved or the end timer runs.
  if (carrying)
    Drop(rayStart, rayEnd, overTray);
  else if (!play.solved && !play.endTimer)
    Pick(rayStart, rayEnd, &picked);
  board.buttonHeld = 1;
  SetCursor(picked ? board.openHandId : board.closedHandId);
}

// Called on every step while the mouse button is up, so the armed and held flags are what limit
// its work to once per press.
void Release(int x, int y) {
  BlockhuntBoard& board = Board();
  if (board.buttonArmed && Play().buttonEnabled) {
    // Disarmed before the ray test, so a release beside the button ends the press as well.
    board.buttonArmed = 0;
    Change(board.checkButtonId, 2, LOOPED);
    MpVector3D rayStart = ScreenPoint(x, y, RELEASE_RAY_NEAR), rayEnd = ScreenPoint(x, y, BUTTON_RAY_FAR);
    if (BlockhuntHitCheckButton(&rayStart, &rayEnd)) Outcome();
  }
  if (!board.buttonHeld) return;
  board.buttonHeld = 0;
  SetCursor(board.openHandId);
}

// Moves the hand, and the carried cube if there is one, to the pointer. Each is placed at its own
// depth, and a number is shown slightly larger than an operator.
void FollowMouse(int x, int y) {
  BlockhuntBoard& board = Board();
  MpVector3D cursor = ScreenPoint(x, y, CURSOR_DEPTH);
  cursor.x -= 0.3f;
  cursor.y -= 0.2f;
  if (ObPosition* hand = ObGetPositionObject(board.cursorId)) {
    hand->SetPosition(&cursor, OB_SPACE_WORLD);
    hand->SetScaleUniform(1.0f);
  }
  if (!board.carrying) return;
  MpVector3D carried = ScreenPoint(x, y, CARRIED_DEPTH);
  if (ObPosition* cube = ObGetPositionObject(board.carriedCubeId)) {
    cube->SetPosition(&carried, OB_SPACE_WORLD);
    cube->SetScaleUniform(board.carriedIsNumber ? 0.25f : 0.2f);
  }
}

// Writes the equation as the content has it: numbers 3, 4 and 7 with kind 0 give "3+4=7". Three
// numbers of up to 11 characters, the signs and the gap need 40 characters at the most.
void AppendEquation(UtString* line, uint32_t e, bool blanks) {
  const int32_t* numbers = g_QuestionSet.BoardNumbers + 3 * e;
  char text[64];
  std::snprintf(text, sizeof text, "%ld%s%ld=%ld%s", long(numbers[0]), OperatorSymbol(g_QuestionSet.EquationOperations[e]), long(numbers[1]),
                long(numbers[2]), blanks ? "    " : "");
  line->AppendText(text);
}

}  // namespace

// The order matters: the content is fetched before anything counts equations, the cubes exist
// before they are prepared or a hand is shown, and the play record is cleared before the board is
// laid out, as its stage chooses the rows.
void BlockhuntInitLevel() {
  BlockhuntBoard& board = Board();
  BlockhuntPlay& play = Play();
  R0SystemHideCursor();
  g_GameGlobals.CameraMode = 4;
  CreateFlowObject();

  const float background[4] = {0.25f, 0.3f, 0.2f, 1}, grid[4] = {0, 1, 0, 1};
  GrGraphicsManagerSetBackgroundColor(background);
  GrGraphicsManagerSetShadows(0);
  GrGraphicsManagerSetGridColor(grid);
  GrGraphicsManagerSetGridSize(100, 1, 100);
  GrGraphicsManagerShowGrid(0);
  R0DebugPrintf("Init_~~LevelName~~... Executed.\n");

  FetchMissionContent(0, CONTENT_BOARD, 4);
  for (uint32_t q = 0; q < ActiveEquations(); ++q) g_QuestionSet.CorrectCount[q] = g_QuestionSet.DistracterCount[q] = 2;
  g_LevelValues.MissionKind = 2;

  ConsoleInit();
  ShowExitButton();
  LabelFontsClear();

  s_musicId = LevelMusicChoice(0);
  SnSoundManager::PlaySoundDefault(s_musicId, nullptr);
  std::srand(EvEventManager::GetMilliseconds());

  board.textMaterial = 1;
  MakeCubes();
  ReadSlotPositions();
  // The orb pool is emptied so that the number cubes take its records from 0 on; records of an
  // earlier level would otherwise use up places.
  g_Orbs.count = 0;
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s) BlockhuntPrepareNumberCube(board.numberCubeIds[s]);

  // What an earlier play of the level left behind does not carry over.
  board.carrying = board.buttonArmed = board.buttonHeld = 0;
  board.carriedCubeId = 0;
  play = BlockhuntPlay();
  SetCursor(board.openHandId);
  PlayIntro();
  BlockhuntSetUpBoard(false);
}

// Lays out the current stage from the content already fetched. The caller sets secondStage and
// fetches beforehand; reset tells that the player is being sent back after too many wrong checks.
void BlockhuntSetUpBoard(bool reset) {
  BlockhuntBoard& board = Board();
  BlockhuntPlay& play = Play();
  // Wrong checks carry over into the second stage: two on the first stage and one on the second
  // make three, and the player starts over at the first.
  if (!play.secondStage) {
    if (ObAnim* meter = GetAnimObject(board.meterId)) meter->StartAnim(0, 0.0f, LOOPED, 0);
    play.wrongChecks = 0;
  }
  std::fill_n(board.numberTrayStates, BLOCKHUNT_NUMBER_CUBES, int32_t(SlotEmpty));
  // All equation slots start inactive and the layout opens only those of the rows in play, so
  // cubes cannot be dropped on the other rows.
  std::fill_n(board.numberEquationStates, BLOCKHUNT_NUMBER_CUBES, int32_t(SlotInactive));
  std::fill_n(board.operatorEquationStates, BLOCKHUNT_ROWS, int32_t(SlotInactive));
  std::fill_n(board.operatorTrayStates, BLOCKHUNT_OPERATOR_TRAY, int32_t(SlotEmpty));
  uint32_t n = ActiveEquations(), b = FirstRow();
  LayOutOperators(n, b);
  LayOutNumbers(n, b);
  SetGates(n, reset);
}

// The button is refreshed before the mouse is read, so a drop that completes the rows enables it
// on the next step.
int BlockhuntStep(ObBase*, uint32_t) {
  BlockhuntUpdateCheckButton();
  BlockhuntStageStep();
  uint32_t now = EvEventManager::GetMilliseconds(), before = EvEventManager::GetPreviousMilliseconds();
  // The unsigned difference stays right when the clock wraps, and at least 1 ms is counted so that
  // the end timer keeps moving if two steps share a time.
  EndTimerStep(int32_t(std::max<uint32_t>(now - before, 1)));
  int x = R0MouseGetX(), y = R0MouseGetY();
  // Negative coordinates are ruled out before the casts, which would turn them into huge unsigned
  // numbers. The rectangle is passed as corner, width 265 and height 404.
  bool overTray = x >= 0 && y >= 0 && PointInRect(uint32_t(x), uint32_t(y), TRAY_LEFT, TRAY_TOP,
                                                  TRAY_RIGHT - TRAY_LEFT, TRAY_BOTTOM - TRAY_TOP);
  if (R0MouseGetButtons() & 1) {
    if (R0MouseButtonsPressed() & 1) Press(x, y, overTray);
  } else {
    Release(x, y);
  }
  FollowMouse(x, y);
  return OB_STEP_NEXT_NOW;
}

// Acts only when readiness changes, so the sound plays once and the looping animations are not
// restarted on each step. Taking a cube out of a complete row disables the button again.
void BlockhuntUpdateCheckButton() {
  BlockhuntPlay& play = Play();
  ObAnim* button = GetAnimObject(Board().checkButtonId);
  bool ready = RowsComplete() && !play.solved;
  if (ready && !play.buttonEnabled) {
    PlaySound(SND_BUTTON_READY);
    play.buttonEnabled = true;
    if (button) {
      button->ChangeAnim(2, 0, 100, LOOPED, 1.0f);
      button->StartTUVAnim(4, 0, LOOPED, 1.0f);
    }
  } else if (!ready && play.buttonEnabled) {
    play.buttonEnabled = false;
    if (button) {
      button->ChangeAnim(0, 0, 100, LOOPED, 1.0f);
      button->StartTUVAnim(3, 0, LOOPED, 1.0f);
    }
  }
}

// Waits for the first gate's animation to reach its end, an offset of 1, then moves to the second
// stage.
void BlockhuntStageStep() {
  BlockhuntPlay& play = Play();
  if (!play.solved) return;
  ObAnim* gate = GetAnimObject(Board().firstGateId);
  float offset = 0;
  if (!gate || gate->GetAnimOffset(&offset) != 0 || offset != 1.0f) return;
  // Set before the layout, which then uses rows 2 and 3 and leaves the count of wrong checks
  // alone.
  play.secondStage = true;
  FetchMissionContent(0, CONTENT_BOARD, 4);
  BlockhuntSetUpBoard(false);
  play.solved = false;
}

// Gives the first filled slot the ray hits, searching the operators before the numbers and the
// tray before the equations, not the nearest one. Given cubes are passed over, so they cannot be
// moved. The outputs are written only on a hit.
bool BlockhuntPickCube(const MpVector3D* start, const MpVector3D* end, MpVector3D* position, bool* fromTray,
                       bool* isNumber, uint32_t* cube, uint32_t* slot) {
  const BlockhuntBoard& board = Board();
  // Tray slots are hit on their cubes, equation slots on their markers.
  struct Kind {
    bool tray, number;
    uint32_t count;
    const uint32_t* targets;
  };
  const Kind kinds[] = {
      {true, false, BLOCKHUNT_OPERATOR_TRAY, board.operatorTrayCubeIds},
      {false, false, BLOCKHUNT_ROWS, board.operatorEquationMarkerIds},
      {true, true, BLOCKHUNT_NUMBER_CUBES, board.numberTrayCubeIds},
      {false, true, BLOCKHUNT_NUMBER_SLOTS, board.numberEquationMarkerIds},
  };
  for (const Kind& kind : kinds) {
    SlotSet slots = SlotsOf(kind.tray, kind.number);
    for (uint32_t s = 0; s < kind.count; ++s) {
      // The state is tested before the ray, so the stale cube id of an emptied tray slot is never
      // used as a target.
      if (slots.states[s] != SlotFilled || !Hits(*start, *end, kind.targets[s])) continue;
      *position = slots.positions[s];
      *fromTray = kind.tray;
      *isNumber = kind.number;
      *cube = slots.cubes[s];
      *slot = s;
      return true;
    }
  }
  return false;
}

// For a number, toTray comes in telling whether the cube was taken from the tray; on success it
// goes out telling where it lands. On failure neither output changes and Drop returns the cube to
// its origin.
bool BlockhuntDropCube(const MpVector3D* start, const MpVector3D* end, bool* toTray, bool isNumber, uint32_t* slot,
                       bool overTrayArea) {
  const BlockhuntBoard& board = Board();
  auto found = [&](bool tray, uint32_t s) {
    *toTray = tray;
    *slot = s;
    return true;
  };
  if (!isNumber) {
    for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r)
      if (board.operatorEquationStates[r] == SlotEmpty && Hits(*start, *end, board.operatorEquationMarkerIds[r]))
        return found(false, r);
    for (uint32_t s = 0; s < BLOCKHUNT_OPERATOR_TRAY; ++s)
      if (board.operatorTrayStates[s] == SlotEmpty && Hits(*start, *end, board.operatorTrayMarkerIds[s]))
        return found(true, s);
    // An operator dropped beside every slot goes to the first empty tray slot, wherever the
    // pointer is.
    for (uint32_t s = 0; s < BLOCKHUNT_OPERATOR_TRAY; ++s)
      if (board.operatorTrayStates[s] == SlotEmpty) return found(true, s);
    return false;
  }
  bool fromTray = *toTray;
  for (uint32_t s = BLOCKHUNT_NUMBER_SLOTS; s-- > 0;)
    if (board.numberEquationStates[s] == SlotEmpty && Hits(*start, *end, board.numberEquationMarkerIds[s]))
      return found(false, s);
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s)
    if (board.numberTrayStates[s] == SlotEmpty && Hits(*start, *end, board.numberTrayMarkerIds[s]))
      return found(true, s);
  // A number from the tray that hits no slot goes back to its own place. One from an equation may
  // also be dropped anywhere over the tray's area, and then takes the first empty slot.
  if (fromTray || !overTrayArea) return false;
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s)
    if (board.numberTrayStates[s] == SlotEmpty) return found(true, s);
  return false;
}

bool BlockhuntHitCheckButton(const MpVector3D* start, const MpVector3D* end) {
  return Hits(*start, *end, Board().checkButtonId);
}

// The cubes are judged by arithmetic, not against the content: any arrangement in which each row
// holds is accepted, such as 4 + 3 = 7 where the content has 3 + 4 = 7.
bool BlockhuntCheckAnswers() {
  if (!RowsComplete()) return false;
  const BlockhuntBoard& board = Board();
  uint32_t n = ActiveEquations(), b = FirstRow();
  for (uint32_t row = b; row < b + n; ++row) {
    const uint32_t* cubes = board.numberEquationCubeIds + 3 * row;
    if (!BlockhuntCheckEquation(ValueOf(cubes[0]), ValueOf(cubes[1]), ValueOf(cubes[2]),
                                board.operatorEquationCubeIds[row]))
      return false;
  }
  return true;
}

bool BlockhuntCheckEquation(int32_t a, int32_t b, int32_t c, uint32_t operatorCube) {
  const uint32_t* ids = Board().operatorCubeIds;
  uint32_t index = uint32_t(std::find(ids, ids + BLOCKHUNT_OPERATOR_CUBES, operatorCube) - ids);
  // The values come from the content: worked out wide, no sum, product or
  // quotient of two of them overflows.
  int64_t x = a, y = b, z = c;
  switch (index / 8) {
  case 0: return x + y == z;
  case 1: return x - y == z;
  case 2: return x * y == z;
  // Division drops the remainder, so 7 / 2 = 3 holds. A zero divisor never reaches the division,
  // and the row then holds only with 0 as its result.
  case 3: return y == 0 ? z == 0 : x / y == z;
  default: return true;  // not one of the board's operators
  }
}

void BlockhuntPrepareNumberCube(uint32_t cubeId) {
  // Read before OrbInit, which appends the new record at this index. If it fails, the cube gets no
  // label here, and GiveNumber and ValueOf find no record for it.
  uint32_t index = g_Orbs.count;
  if (OrbInit(cubeId) < 0) return;
  OrbLabelSet(&g_Orbs.records[index], UtString("888", R0_STRING_ANSI), false);
  if (ObPosition* cube = ObGetPositionObject(cubeId)) cube->SetWorldShapeCollision(true);
}

// The first two equations are written for each board, the third and fourth only when the content
// has more than two questions.
void BlockhuntAnswersLine(UtString* line) {
  line->Assign("The Answers:   ", R0_STRING_ANSI);
  AppendEquation(line, 0, true);
  AppendEquation(line, 1, true);
  if (g_QuestionSet.QuestionCount > 2) {
    AppendEquation(line, 2, true);
    AppendEquation(line, 3, false);
  }
}

void BlockhuntDrawAnswers() {
  UtString line;
  BlockhuntAnswersLine(&line);
  R0GrDrawText(line.GetRecord(), 10, 20);
}

// The symbols follow the same order as the groups of operator cubes; any other kind reads as plus.
const char* OperatorSymbol(uint32_t kind) {
  switch (kind) {
  case 1: return "-";
  case 2: return "x";
  case 3: return "/";
  default: return "+";
  }
}
