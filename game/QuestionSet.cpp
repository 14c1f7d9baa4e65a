// The question set: the one game-wide record of the mission's questions.
#include "QuestionSet.h"

#include <new>

QuestionSet g_QuestionSet;

// Stands in until the question set is built: back to its start state.
void QuestionSetReset() {
  g_QuestionSet.~QuestionSet();
  new (&g_QuestionSet) QuestionSet();
}

// Stands in until the question set is built.
void QuestionSetClearSlots(uint32_t) {}

// Stands in until the question set is built: the text as it is.
void StoreQuestionText(QuestionText* slot, const UtString& text) { *slot = text; }

// Stands in until the question set is built.
void ShuffleBoardEquations() {}

// Stands in until the question set is built.
void StripLongAnswerBlanks(uint32_t) {}
