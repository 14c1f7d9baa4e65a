// What the generator tests share: a seeded random source, generator rows
// made of parameters, running an entry over such a row as the content
// manager does, and reading the multiple-choice items it wrote.
#pragma once
#include "GenEntry.h"
#include "GenMC.h"
#include "GenMathProblem.h"
#include "GenRandom.h"
#include "GenSequence.h"
#include "GenText.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// A seeded source, so that runs repeat exactly; values given to Script
// come first.
inline uint32_t g_seed = 1;
// Used up from the front, one value per draw. SetUp empties it, so values a GenRowTest left over
// do not reach the next one.
inline std::vector<int> g_script;
inline int Seeded(void*) {
  if (!g_script.empty()) {
    int value = g_script.front();
    g_script.erase(g_script.begin());
    return value;
  }
  // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; with a signed seed the
  // overflow would be undefined.
  g_seed = g_seed * 1103515245u + 12345u;
  // Bits 16 to 30 are taken, giving 0 to 32767, because the low bits of such a generator repeat
  // after short periods. Scripted values skip this step: they come back as given and leave the
  // seed where it was.
  return int((g_seed >> 16) & 0x7FFF);
}
inline void Script(std::vector<int> values) { g_script = std::move(values); }

inline UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// The std::string is built before the local copy goes away, so the caller holds text of its own.
inline std::string Text(const UtString& text) {
  UtString copy(text);
  return copy.GetCString();
}

// One tsGenParams row: a number, or a text.
struct Param {
  std::string name;
  long number;
  std::string text;
  // Decides which of the two values Run writes: ValueString with type "String", or ValueNumber
  // with type "Number". The other value is ignored.
  bool isText;
};
inline Param N(const std::string& name, long value) { return {name, value, "", false}; }
inline Param T(const std::string& name, const std::string& value) { return {name, 0, value, true}; }

struct Item {
  std::string question;
  std::vector<std::string> correct, wrong;
  unsigned long questionId = 0, answerSequence = 0;
  // Runs parallel to sequence, with one element for each answer row, correct or wrong. As correct
  // answers come first, the element at correct.size() belongs to the first wrong one.
  std::vector<unsigned long> answerIds;
  std::vector<std::optional<unsigned long>> sequence;
};

class GenRowTest : public ::testing::Test {
protected:
  // Every test starts from the same seed and with the generators' shared state reset, so its items
  // do not depend on which tests ran before it.
  void SetUp() override {
    g_seed = 11;
    g_script.clear();
    GenSetRandomSource(Seeded, nullptr);
    GenMathProblemResetShared();
    SeqGeneratorResetPrevious();
    GenSymbolsInit();
  }
  // Takes Seeded out again and clears the shared state, so that nothing set up here carries over
  // to tests outside this fixture.
  void TearDown() override {
    GenSymbolsFree();
    GenSetRandomSource(nullptr, nullptr);
    GenMathProblemResetShared();
  }

  // Runs an entry over a generator row holding the parameters; the items
  // land in items.
  long Run(GenEntry entry, const std::vector<Param>& params, long count, CMMCParams counts,
           uint32_t format = ATOM_MCContent, bool unique = false) {
    UtData content, genParams;
    for (size_t i = 0; i < params.size(); ++i) {
      long row = long(i);
      genParams.SetValue(nullptr, ATOM_Parameter, UtVariant(Str(params[i].name)), row);
      if (params[i].isText) {
        genParams.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("String")), row);
        genParams.SetValue(nullptr, ATOM_ValueString, UtVariant(Str(params[i].text)), row);
      } else {
        genParams.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("Number")), row);
        genParams.SetValue(nullptr, ATOM_ValueNumber, UtVariant(params[i].number), row);
      }
    }
    content.SetValue(nullptr, ATOM_tsGenParams, UtVariant(genParams), 0);
    content.SetValue(nullptr, ATOM_SubLevelID, UtVariant(3ul), 0);
    content.SetValue(nullptr, ATOM_Level, UtVariant(2ul), 0);
    content.SetValue(nullptr, ATOM_SkillAddress, UtVariant(Str("1.2.3")), 0);
    // container points into result, so both are renewed together and a container kept from an
    // earlier run must not be used. items holds copies; a run in the sequence format leaves it as
    // it was.
    result = UtData();
    container = result.CreateContainer(nullptr, Str(format == ATOM_SeqContent ? "tsSeqContent" : "tsMCContent"), false);
    long counter = 0;
    long written = entry(&content, nullptr, 0, count, unique, format, &counts, false, &counter, &result, container,
                         R0MemoryGetHeapID());
    // The counter starts at 0, so the entry has to raise it by exactly the number of items it
    // returns.
    EXPECT_EQ(counter, written);
    if (format != ATOM_SeqContent) {
      items = ReadItems(result, container);
      EXPECT_EQ(long(items.size()), written);
    }
    return written;
  }

  static std::vector<Item> ReadItems(UtData& result, UtDict* container) {
    std::vector<Item> read;
    for (uint32_t row = 0; row < result.GetRowCount(container); ++row) {
      Item item;
      CMGet(result, container, ATOM_AnswerSequence, long(row), &item.answerSequence);
      UtData* base = result.GetDataRef(container, ATOM_tsBase, long(row));
      UtData* answers = result.GetDataRef(container, ATOM_tsAnswers, long(row));
      if (!base || !answers) {
        // The item is left out of the list, so the size check in Run fails as well.
        ADD_FAILURE() << "item " << row << " lacks its question or answers";
        continue;
      }
      const UtString* question = base->GetStringRef(nullptr, ATOM_Text, 0);
      item.question = question ? Text(*question) : "";  // a row the writer left alone
      CMGet(*base, nullptr, ATOM_ContentItemID, 0, &item.questionId);
      for (uint32_t a = 0; a < answers->GetRowCount(nullptr); ++a) {
        unsigned long correct = 0, id = 0, sequence = 0;
        CMGet(*answers, nullptr, ATOM_CorrectAnswer, long(a), &correct);
        CMGet(*answers, nullptr, ATOM_ContentItemID, long(a), &id);
        item.answerIds.push_back(id);
        // answerIds and sequence get an element even when the cell is missing, which keeps their
        // indexes equal to the answer row.
        item.sequence.push_back(CMGet(*answers, nullptr, ATOM_SequenceNum, long(a), &sequence)
                                    ? std::optional<unsigned long>(sequence)
                                    : std::nullopt);
        const UtString* answer = answers->GetStringRef(nullptr, ATOM_Text, long(a));
        std::string text = answer ? Text(*answer) : "";
        (correct ? item.correct : item.wrong).push_back(text);
        // A correct text has just gone to item.correct, so anything in item.wrong comes from an
        // earlier row.
        if (correct && !item.wrong.empty()) ADD_FAILURE() << "a correct answer follows a distracter";
      }
      read.push_back(item);
    }
    return read;
  }

  // Returns false without touching out, so callers keep the 0 they started with. The type check
  // takes no row; a single empty cell shows up as a null reference or, for SequenceNum, as 0, and
  // so a sequence number of 0 also counts as absent.
  static bool CMGet(UtData& data, UtDict* record, uint32_t key, long row, unsigned long* out) {
    if (data.GetValueType(record, key) != UT_TYPE_ULONG) return false;
    const unsigned long* value = data.GetU32Ref(record, key, row);
    if (!value || (*value == 0 && key == ATOM_SequenceNum)) return false;  // an empty cell
    *out = *value;
    return true;
  }

  std::vector<Item> items;
  UtData result;  // of the last run
  UtDict* container = nullptr;
};

// Run gets what GenAnswerCounts makes of these numbers, not the raw arguments.
inline CMMCParams Counts(uint32_t minCorrect, uint32_t minDistracters, uint32_t preferredCorrect, uint32_t preferredTotal) {
  CMMCParams given{minCorrect, minDistracters, preferredCorrect, 0, preferredTotal};
  return GenAnswerCounts(&given);
}
