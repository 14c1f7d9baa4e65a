// The game's flow: the walk along a track's level sequence (movies,
// progress screens and missions), the flow object's steps that watch for a
// movie's end, Esc, the quit request and the developer keys, and the front
// end's level procedure.
#pragma once
#include "ObBase.h"
#include "UtStrFixed.h"

#include <cstdint>

class UtTable;
struct R0MovieSlot;
struct RsLevelInitInfo;

constexpr uint16_t FRONT_END_LEVEL = 23;
enum : int32_t { FRONT_END_SIGN_IN = 0, FRONT_END_MISSION_MAP = 1, FRONT_END_MOVIE = 4 };

// Flow state beside the game's global record; it outlives every level.
extern int32_t PacketID;
extern int32_t FrontEndScreen;
extern bool DeveloperJump;  // the content fetch takes its developer presets while set
extern bool MovieDone;
extern R0MovieSlot* MovieWindow;  // the front end's open movie, or null
extern float GreyLevel;
extern bool MuteSwitch;
// The cube puzzle's columns of the current row.
extern int32_t EquationCount;
extern int32_t StartState;  // 4 until a row sets it
extern int32_t ExtraNumberCount;

// Back to the start state of the run.
void GameFlowReset();

// One row of a track's table; a cell that cannot be read leaves its
// destination unchanged. Also reads the cube puzzle's columns.
void ReadSequenceRow(UtTable* table, uint32_t row, UtString* kind, UtString* levelName, UtString* missionName,
                     long* subModePlusOne, long* packet);
// The next row, or the given one: saves the place, closes the round and
// sends the front end to a movie or the mission map, or loads the mission.
void AdvanceToRow(bool useGivenRow, uint32_t row);
// AdvanceToRow for every row of the track whose mission name matches,
// letter case ignored; the name is freed. Gives 1.
int JumpToNamedRow(int32_t track, R0String* missionName);
// The level a developer jump chord picks (an F-key held, a digit
// pressed), with the world's name and sub-mode set; 0 for none.
uint16_t DeveloperLevelJump();

int FlowStep(ObBase* object, uint32_t argument);
int QuitCheckStep(ObBase* object, uint32_t argument);
extern const ObStepFunction FlowStepList[4];  // FlowStep, QuitCheckStep, EndStep
// The front end's movie window events: a click (0) or the end (4) stops
// the movie and marks it done.
int MovieEventCallback(R0MovieSlot* slot, int code, int32_t value, uint32_t userData);
// The flow object of the running level: created, given the flow's steps
// and queued, and kept in the game's global record; null on failure.
ObBase* CreateFlowObject();

void FrontEndLevelProc(RsLevelInitInfo* info);
