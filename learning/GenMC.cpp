// The multiple-choice base classes and the writer of their items.
#include "GenMC.h"

#include "CMContentRecord.h"
#include "CMRecordField.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <algorithm>

// Attempts at one item before it is given up.
static constexpr int kAttempts = 10;

// Draw returns a negative number when the setup admits no problem; the four outputs are then left
// as they were, so read them only after true.
bool GenMCMath::GetNextProblem(long* a, long* b, long* c, uint32_t* op) {
  if (!m_problem || m_problem->Draw(false) < 0) return false;
  *a = m_problem->GetA();
  *b = m_problem->GetB();
  *c = m_problem->GetC();
  *op = m_problem->GetOperator();
  return true;
}

// The CMParam lives for one pass of the loop, so visit must copy what it wants to keep. A row that
// fails to load is skipped without a sign; a null record has no rows.
void GenWalkParams(UtData* params, void (*visit)(uint32_t key, const CMParam& param, void* user), void* user) {
  if (!params) return;
  uint32_t rows = params->GetRowCount(nullptr);
  for (uint32_t row = 0; row < rows; ++row) {
    CMParam param;
    if (!param.Load(params, long(row))) continue;
    UtString name(param.GetName());
    visit(name.GetHash(), param, user);
  }
}

long GenParamNumber(const CMParam& param) {
  const UtVariant& value = param.GetValue();
  return value.GetType() == UT_TYPE_SLONG ? value.GetS32() : 0;
}

uint32_t GenParamKey(const CMParam& param) {
  const UtVariant& value = param.GetValue();
  if (value.GetType() != UT_TYPE_STRING) return 0;
  UtString text(value.GetUtString());
  return text.GetHash();
}

CMMCParams GenAnswerCounts(const CMMCParams* given) {
  // The raised counts build on each other, so preferredCorrectAns must be raised before
  // preferredTotalAns. With minCorrectAns 2, minDistractors 3, preferredCorrectAns 1 and
  // preferredTotalAns 4, the preferred correct count becomes 2, minTotalAns at least 5 and
  // preferredTotalAns 5.
  CMMCParams counts = given ? *given : CMMCParams{1, 0, 1, 1, 1};
  counts.preferredCorrectAns = std::max(counts.preferredCorrectAns, counts.minCorrectAns);
  counts.minTotalAns = std::max(counts.minTotalAns, counts.minCorrectAns + counts.minDistractors);
  counts.preferredTotalAns = std::max(counts.preferredTotalAns, counts.preferredCorrectAns + counts.minDistractors);
  return counts;
}

// One answer row of tsAnswers.
static void WriteAnswer(UtData* answers, long row, const UtString& text, bool correct, const GenSequenceMap* sequence) {
  CMSetStringField(answers, nullptr, ATOM_Text, text, row);
  CMSetU32Field(answers, nullptr, ATOM_ContentItemID, CM_GENERATED_ID | static_cast<unsigned long>(row), row);
  if (sequence) {
    // An answer without an entry in the map is stored without a sequence number.
    auto found = sequence->find(uint32_t(row));
    if (found != sequence->end()) CMSetU32Field(answers, nullptr, ATOM_SequenceNum, found->second, row);
  }
  CMSetU32Field(answers, nullptr, ATOM_CorrectAnswer, correct ? 1 : 0, row);
}

static void WriteItem(UtData* result, UtDict* container, long row, long request, const UtString& question,
                      const GenTexts& correct, const GenTexts& distracters, const GenSequenceMap* sequence,
                      unsigned long subLevel, unsigned long level, const UtString& skill) {
  CMSetU32Field(result, container, ATOM_AnswerSequence, sequence ? 1 : 0, row);
  CMSetU32Field(result, container, ATOM_SubLevelID, subLevel, row);
  CMSetU32Field(result, container, ATOM_Level, level, row);
  CMSetStringField(result, container, ATOM_SkillAddress, skill, row);
  UtData base;
  CMSetStringField(&base, nullptr, ATOM_Text, question, 0);
  CMSetU32Field(&base, nullptr, ATOM_ContentItemID, CM_GENERATED_ID | static_cast<unsigned long>(100 + request), 0);
  CMSetDataField(result, container, ATOM_tsBase, base, row);
  UtData answers;
  long answerRow = 0;
  // Correct answers take the first rows. In a sequenced item the single correct answer is thus row
  // 0 and the distracters follow from row 1, which is the index that GenSequenceMap uses.
  for (const UtString& text : correct) WriteAnswer(&answers, answerRow++, text, true, sequence);
  for (const UtString& text : distracters) WriteAnswer(&answers, answerRow++, text, false, sequence);
  CMSetDataField(result, container, ATOM_tsAnswers, answers, row);
}

// Each request gets up to kAttempts tries. One that still fails is skipped, and since *rowCounter
// moves only after a write, the stored rows stay contiguous and the result can be less than count.
long WriteMCContent(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                    const CMMCParams& counts, GenMC* generator, long* rowCounter, UtData* result,
                    UtDict* container) {
  if (!generator || !result || !rowCounter) return 0;
  unsigned long subLevel = 0, level = 0;
  UtString skill;
  if (content) {
    CMGetU32Field(content, genRecord, ATOM_SubLevelID, row, &subLevel);
    CMGetU32Field(content, genRecord, ATOM_Level, row, &level);
    if (const UtString* address = content->GetStringRef(genRecord, ATOM_SkillAddress, row)) skill = *address;
  }
  long written = 0;
  for (long request = 0; request < count; ++request) {
    UtString question;
    GenTexts correct, distracters;
    GenSequenceMap sequence;
    bool made = false;
    for (int attempt = 0; attempt < kAttempts && !made; ++attempt) {
      // A failed Generate may already have written the question, so each attempt starts from empty
      // outputs; otherwise leftovers would end up in the next item.
      question.Assign("", R0_STRING_ANSI);
      correct.clear(), distracters.clear(), sequence.clear();
      // Generate checks the correct answers and the distracters against their own minimums; the
      // minimum for both together is checked here, and a short item costs an attempt.
      made = generator->Generate(&question, counts.preferredCorrectAns, counts.minCorrectAns, unique, &correct,
                                 counts.minDistractors, counts.preferredTotalAns, &distracters, &sequence, true) &&
             correct.size() + distracters.size() >= counts.minTotalAns;
    }
    if (!made) continue;
    // A null map makes WriteItem store AnswerSequence as 0 and leaves the answers unnumbered.
    bool sequenced = correct.size() == 1 && generator->UsesAnswerSequence() && !sequence.empty();
    WriteItem(result, container, *rowCounter, request, question, correct, distracters, sequenced ? &sequence : nullptr,
              subLevel, level, skill);
    ++*rowCounter;
    ++written;
  }
  return written;
}
