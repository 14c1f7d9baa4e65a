// The question set: the one game-wide record through which every mission
// sees its questions, their answers and distracters, the cube-puzzle
// board, the create-level orb values and the ties to the mission's
// learning-library round; with the text rule that stores its texts.
#pragma once
#include "UtStrFixed.h"

#include <cstdint>

class CMActivityConnection;

constexpr uint32_t QUESTION_SLOTS = 50;
constexpr uint32_t QUESTION_MAX_CORRECT = 5;
constexpr uint32_t QUESTION_MAX_DISTRACTERS = 7;
constexpr uint32_t BOARD_MAX_NUMBERS = 14;
constexpr uint32_t BOARD_MAX_EQUATIONS = 4;
constexpr uint32_t ORB_VALUE_SLOTS = 12;
// A text holds 255 bytes of the game's 8-bit form, which take up to 510
// bytes as UTF-16.
constexpr uint32_t QUESTION_TEXT_BYTES = 255;
typedef UtStrFixed<2 * QUESTION_TEXT_BYTES + 2> QuestionText;

struct QuestionSet {
  bool RoundOpen = false;
  bool LongAnswers = false;
  CMActivityConnection* Connection = nullptr;  // the one the link keeps
  bool OrbsReady = false;
  uint32_t BoardCount = 0;
  int32_t BoardNumbers[BOARD_MAX_NUMBERS] = {};
  uint32_t EquationOperations[BOARD_MAX_EQUATIONS] = {};  // 0 +, 1 -, 2 x, 3 /
  uint32_t OperationKinds = 0;
  uint32_t QuestionCount = 0;
  int32_t CurrentQuestion = 0;  // the levels park it at -1 and compare it with counts
  uint32_t CorrectPicks = 0;
  uint32_t DistracterCount[QUESTION_SLOTS] = {};
  uint32_t CorrectCount[QUESTION_SLOTS] = {};
  uint32_t OrbValueCount = 0;
  int32_t OrbValues[ORB_VALUE_SLOTS] = {};
  int32_t NumericAnswers[QUESTION_SLOTS] = {};
  QuestionText QuestionTexts[QUESTION_SLOTS];
  QuestionText Distracters[QUESTION_SLOTS * QUESTION_MAX_DISTRACTERS];   // question i: 7i to 7i + 6
  QuestionText CorrectAnswers[QUESTION_SLOTS * QUESTION_MAX_CORRECT];  // question i: 5i to 5i + 4
};

extern QuestionSet g_QuestionSet;

// Back to the state before the game starts: texts empty, counts 0.
void QuestionSetReset();
// Empties the texts and counts of question slots from first on.
void QuestionSetClearSlots(uint32_t first);

// The text rule: the text in the game's 8-bit form (cut at 255 bytes) is
// split at its first multiplication sign, else at its first division sign,
// the sign going in as its UTF-16 character; the slot holds UTF-16.
void StoreQuestionText(QuestionText* slot, const UtString& text);
// 100 x question count exchanges of two equations drawn at random (their
// three board numbers and their operation); the extra numbers stay.
void ShuffleBoardEquations();
// Every correct answer and distracter of the questions below the question
// count whose 8-bit form is at least length bytes long loses its blanks.
void StripLongAnswerBlanks(uint32_t length);
