// The content fetch: the mission's questions from the learning library.
#include "ContentFetch.h"

int32_t OrbParameter = 0;
QuestionText ObjectiveText;

// Stands in until the content fetch is built.
void ContentFetchReset() { ObjectiveText.Assign("", R0_STRING_ANSI); }

// Stands in until the content fetch is built: the question set keeps what
// it holds.
void FetchMissionContent(int, int, int) {}

// Stand in until the content fetch is built.
uint32_t ReadMCQuestions(uint32_t, UtData*) { return 0; }
uint32_t ReadEquivalentQuestions(uint32_t, UtData*) { return 0; }
uint32_t ReadBoardParams(uint32_t, UtData*) { return 0; }
uint32_t ReadCreateParams(uint32_t, UtData*) { return 0; }
