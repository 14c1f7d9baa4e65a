// The content fetch: at every mission start the current row's lesson (or
// a developer preset) is made current, the activity connected, a round
// begun, content items asked for, the one mission-start failure recorded,
// and the question set filled by the reader of the content kind.
#pragma once
#include "QuestionSet.h"

#include <cstdint>

class UtData;

// The content kinds of the mission levels.
enum : int {
  CONTENT_CHASE = 0,
  CONTENT_THREE_AND_THREE = 2,
  CONTENT_ONE_AND_THREE = 3,
  CONTENT_CREATE = 4,
  CONTENT_BOARD = 5,
  CONTENT_COURSE = 6,
  CONTENT_BOSS = 7,
  CONTENT_RIDE = 8,
};

// The activity parameter OrbsParam of the last mission that had one.
extern int32_t OrbParameter;
// The objective the HUD shows in place of its own while set (empty: none).
extern QuestionText ObjectiveText;

void ContentFetchReset();

// Without a facade nothing is asked of the library and the mission has no
// questions.
void FetchMissionContent(int reserved, int kind, int count);

// The readers give the number of question slots they filled.
uint32_t ReadMCQuestions(uint32_t count, UtData* content);
uint32_t ReadEquivalentQuestions(uint32_t count, UtData* content);
uint32_t ReadBoardParams(uint32_t count, UtData* content);
uint32_t ReadCreateParams(uint32_t count, UtData* content);
