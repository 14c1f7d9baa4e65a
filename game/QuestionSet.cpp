// The question set, its reset, the text rule, the shuffle of the board's
// equations and the removal of blanks from long answers.
#include "QuestionSet.h"

#include "GameMath.h"
#include "R0Cp1252.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

// Holds the one shared record of questions and board numbers; the reset, the clearing, the shuffle
// and the blank removal all change it in place. The full reset empties the slots through the same
// clearing function, starting at slot 0. Texts are copied out as 8-bit bytes, worked on there and
// written back to their slot. The shuffle and the blank removal go by the record's counts, capped
// at the array sizes, so they do nothing until questions have been counted in.
QuestionSet g_QuestionSet;

static void Empty(QuestionText& text) { text.Assign("", R0_STRING_ANSI); }

// A first of 50 or more clears nothing. Slot 2, for example, owns CorrectAnswers 10 to 14 and
// Distracters 14 to 20. QuestionCount is left alone, so a caller that drops questions must lower
// it itself.
void QuestionSetClearSlots(uint32_t first) {
  QuestionSet& set = g_QuestionSet;
  for (uint32_t q = first; q < QUESTION_SLOTS; ++q) {
    Empty(set.QuestionTexts[q]);
    for (uint32_t a = 0; a < QUESTION_MAX_CORRECT; ++a) Empty(set.CorrectAnswers[q * QUESTION_MAX_CORRECT + a]);
    for (uint32_t d = 0; d < QUESTION_MAX_DISTRACTERS; ++d)
      Empty(set.Distracters[q * QUESTION_MAX_DISTRACTERS + d]);
    set.CorrectCount[q] = 0;
    set.DistracterCount[q] = 0;
    set.NumericAnswers[q] = 0;
  }
}

void QuestionSetReset() {
  QuestionSet& set = g_QuestionSet;
  set.RoundOpen = false;
  set.LongAnswers = false;
  set.Connection = nullptr;
  set.OrbsReady = false;
  set.BoardCount = 0;
  std::fill(std::begin(set.BoardNumbers), std::end(set.BoardNumbers), 0);
  std::fill(std::begin(set.EquationOperations), std::end(set.EquationOperations), 0u);
  set.OperationKinds = 0;
  set.QuestionCount = 0;
  set.CurrentQuestion = 0;
  set.CorrectPicks = 0;
  set.OrbValueCount = 0;
  std::fill(std::begin(set.OrbValues), std::end(set.OrbValues), 0);
  QuestionSetClearSlots(0);
}

// The text's 8-bit form, at most 255 bytes; its length.
static uint32_t EightBit(const UtString& text, char (&bytes)[QUESTION_TEXT_BYTES + 1]) {
  return R0StringExport1252(bytes, sizeof bytes, text.GetRecord());
}

void StoreQuestionText(QuestionText* slot, const UtString& text) {
  char bytes[QUESTION_TEXT_BYTES + 1];
  // The bytes are copied out before the slot is written, so the text may be the slot's own.
  uint32_t length = EightBit(text, bytes);
  const char* sign = static_cast<const char*>(memchr(bytes, 0xD7, length));
  if (!sign) sign = static_cast<const char*>(memchr(bytes, 0xF7, length));
  if (!sign) {
    R0StringAssign1252(slot->GetRecord(), bytes, length);
    return;
  }
  // Whatever the code page, the sign goes in as its own character.
  uint32_t before = uint32_t(sign - bytes);
  // The unsigned cast keeps 0xD7 as U+00D7; a signed char would widen to a negative value first.
  const wchar_t wide[2] = {wchar_t(uint8_t(*sign)), 0};
  R0StringAssign1252(slot->GetRecord(), bytes, before);
  R0StringAppend(slot->GetRecord(), wide, 2, R0_STRING_UTF16);
  QuestionText after;
  // With the sign at index 2 of 5 bytes, 2 bytes went in before it and 5 - 2 - 1 = 2 follow it.
  R0StringAssign1252(after.GetRecord(), sign + 1, length - before - 1);
  R0StringAppendString(slot->GetRecord(), after.GetRecord());
}

void ShuffleBoardEquations() {
  QuestionSet& set = g_QuestionSet;
  uint32_t count = std::min(set.QuestionCount, BOARD_MAX_EQUATIONS);
  // A count of 0 skips the loop, so RandomInt is not called with 0. Numbers and operation are
  // exchanged together to keep an equation whole; 4 equations use BoardNumbers 0 to 11.
  for (uint32_t n = 0; n < 100 * count; ++n) {
    int a = RandomInt(int(count)), b = RandomInt(int(count));
    for (int k = 0; k < 3; ++k) std::swap(set.BoardNumbers[3 * a + k], set.BoardNumbers[3 * b + k]);
    std::swap(set.EquationOperations[a], set.EquationOperations[b]);
  }
}

static void StripBlanks(QuestionText& answer, uint32_t length) {
  char bytes[QUESTION_TEXT_BYTES + 1];
  uint32_t n = EightBit(answer, bytes);
  // The length is measured with the blanks: at length 10 the 11 bytes of "12 + 3 = 15" become the
  // 7 of "12+3=15", while a 9-byte answer stays as it is.
  if (n < length) return;
  char* end = std::remove(bytes, bytes + n, ' ');
  R0StringAssign1252(answer.GetRecord(), bytes, uint32_t(end - bytes));
}

void StripLongAnswerBlanks(uint32_t length) {
  QuestionSet& set = g_QuestionSet;
  uint32_t count = std::min(set.QuestionCount, QUESTION_SLOTS);
  for (uint32_t q = 0; q < count; ++q) {
    uint32_t correct = std::min(set.CorrectCount[q], QUESTION_MAX_CORRECT);
    uint32_t distracters = std::min(set.DistracterCount[q], QUESTION_MAX_DISTRACTERS);
    for (uint32_t a = 0; a < correct; ++a) StripBlanks(set.CorrectAnswers[q * QUESTION_MAX_CORRECT + a], length);
    for (uint32_t d = 0; d < distracters; ++d)
      StripBlanks(set.Distracters[q * QUESTION_MAX_DISTRACTERS + d], length);
  }
}
