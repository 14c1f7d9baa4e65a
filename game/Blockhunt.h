// The Blockhunt cube puzzle: its board, set-up and step. The player drags
// number and operator cubes from a tray into equation rows with the mouse
// and presses a check button; the board's record lives for the whole run.
#pragma once
#include <cstdint>

#include "MpVector3D.h"

class ObBase;
class UtString;

constexpr uint32_t BLOCKHUNT_NUMBER_CUBES = 14;
constexpr uint32_t BLOCKHUNT_NUMBER_SLOTS = 12;  // of the equation rows
constexpr uint32_t BLOCKHUNT_ROWS = 4;
constexpr uint32_t BLOCKHUNT_OPERATOR_CUBES = 32;  // kind k, copy j at 8k + j
constexpr uint32_t BLOCKHUNT_OPERATOR_TRAY = 8;
constexpr uint32_t BLOCKHUNT_START_STATES = 10;

enum BlockhuntSlotState : int32_t { SlotInactive = 0, SlotFilled = 1, SlotEmpty = 2, SlotGiven = 3 };

struct BlockhuntBoard {
  uint32_t carriedCubeId;
  uint8_t carriedFromTray, carriedIsNumber;
  uint32_t carriedSlot;
  MpVector3D carriedFrom;
  uint8_t carrying;
  uint32_t textMaterial;
  uint8_t buttonHeld;
  uint32_t cursorId;
  uint32_t openHandId, openHandResource, closedHandId, closedHandResource;
  uint8_t given[16];  // a, b, c of rows 0-3, then the operators of rows 0-3
  uint32_t numberCubeResource;
  uint32_t numberCubeIds[BLOCKHUNT_NUMBER_CUBES];
  uint32_t numberEquationCubeIds[BLOCKHUNT_NUMBER_CUBES];
  uint32_t numberTrayCubeIds[BLOCKHUNT_NUMBER_CUBES];
  uint32_t numberTrayMarkerIds[BLOCKHUNT_NUMBER_CUBES];
  MpVector3D numberTrayPositions[BLOCKHUNT_NUMBER_CUBES];
  MpVector3D numberEquationPositions[BLOCKHUNT_NUMBER_CUBES];
  uint32_t numberEquationMarkerIds[BLOCKHUNT_NUMBER_CUBES];
  int32_t numberTrayStates[BLOCKHUNT_NUMBER_CUBES];
  int32_t numberEquationStates[BLOCKHUNT_NUMBER_CUBES];
  uint32_t operatorCubeResources[4];  // add, subtract, multiply, divide
  uint32_t operatorCubeIds[BLOCKHUNT_OPERATOR_CUBES];
  MpVector3D operatorTrayPositions[BLOCKHUNT_OPERATOR_TRAY];
  uint32_t operatorTrayMarkerIds[BLOCKHUNT_OPERATOR_TRAY];
  MpVector3D operatorEquationPositions[BLOCKHUNT_ROWS];
  uint32_t operatorEquationMarkerIds[BLOCKHUNT_ROWS];
  int32_t operatorEquationStates[BLOCKHUNT_ROWS];
  int32_t operatorTrayStates[BLOCKHUNT_OPERATOR_TRAY];
  uint32_t operatorEquationCubeIds[BLOCKHUNT_ROWS];
  uint32_t operatorTrayCubeIds[BLOCKHUNT_OPERATOR_TRAY];
  uint32_t firstGateId, secondGateId, lampId, meterId;
  uint8_t buttonArmed;
  uint32_t checkButtonId, successId;
  uint32_t numberLockResource;
  uint32_t numberLockIds[BLOCKHUNT_NUMBER_CUBES];
  uint32_t operatorLockResource;
  uint32_t operatorLockIds[BLOCKHUNT_ROWS];

  BlockhuntBoard();  // everything zeroed, positions too
};
extern BlockhuntBoard g_BlockhuntBoard;

// What the level keeps beside the board.
struct BlockhuntPlay {
  int32_t wrongChecks;
  bool solved;
  bool secondStage;   // the second half of a two-equation board is in play
  bool buttonEnabled;
  int32_t endTimer;   // milliseconds; 0 when not running
};
extern BlockhuntPlay g_BlockhuntPlay;

// The given flags of start states 1 to 10.
extern const uint8_t BlockhuntStartStates[BLOCKHUNT_START_STATES][16];

// The board and the play back to their start state.
void BlockhuntReset();
// The row of the start state into the given flags; outside 1 to 10 they stay.
void BlockhuntCopyStartState(int32_t startState);

void BlockhuntInitLevel();
void BlockhuntSetUpBoard(bool reset);
int  BlockhuntStep(ObBase* object, uint32_t argument);
void BlockhuntUpdateCheckButton();
void BlockhuntStageStep();
bool BlockhuntPickCube(const MpVector3D* start, const MpVector3D* end, MpVector3D* position, bool* fromTray,
                       bool* isNumber, uint32_t* cube, uint32_t* slot);
bool BlockhuntDropCube(const MpVector3D* start, const MpVector3D* end, bool* toTray, bool isNumber, uint32_t* slot,
                       bool overTrayArea);
bool BlockhuntHitCheckButton(const MpVector3D* start, const MpVector3D* end);
bool BlockhuntCheckAnswers();
bool BlockhuntCheckEquation(int32_t a, int32_t b, int32_t c, uint32_t operatorCube);
void BlockhuntPrepareNumberCube(uint32_t cubeId);
// The developer's line of the content's equations, and its drawing.
void BlockhuntAnswersLine(UtString* line);
void BlockhuntDrawAnswers();
const char* OperatorSymbol(uint32_t kind);
