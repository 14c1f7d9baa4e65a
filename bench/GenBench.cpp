// Rate of the question generators: 100,000 multiple-choice items made
// through the generator entries over a mix of rows (equations of the four
// operators, inequalities, mixed answer kinds, fact families), written
// into result stores as the content manager asks for them. For comparison,
// in the same run: the same items made without storing them, and the bare
// draw of the arithmetic facts they start from.
#include "GenEntry.h"
#include "GenMCEquation.h"
#include "GenText.h"
#include "R0Time.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long kItems = 100000;
constexpr long kPerCall = 100;

// The number is read only when text is null; the text parameters in Mix leave it 0.
struct Param {
  const char* name;
  long number;
  const char* text;  // null for a number
};

struct Row {
  GenEntry entry;
  std::vector<Param> params;
};

UtString Str(const char* text) { return UtString(text, R0_STRING_ANSI); }

// Builds a table in which index i ties together a parameter's name, type and value. The value goes
// under a different atom for text and for numbers, so {"BRangeEnd", 20, nullptr} becomes that
// name, the type Number and the number 20, all at one index.
UtData MakeContent(const Row& row) {
  UtData content, params;
  for (size_t i = 0; i < row.params.size(); ++i) {
    const Param& p = row.params[i];
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(Str(p.name)), long(i));
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(Str(p.text ? "String" : "Number")), long(i));
    if (p.text) params.SetValue(nullptr, ATOM_ValueString, UtVariant(Str(p.text)), long(i));
    else params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(p.number), long(i));
  }
  content.SetValue(nullptr, ATOM_tsGenParams, UtVariant(params), 0);
  return content;
}

std::vector<Row> Mix() {
  // A starts at 0 and B at 1. In the Add and Multiply rows the limit of C equals the largest
  // result the other two allow, as in 20 + 20 = 40 and 12 * 12 = 144.
  auto ranges = [](const char* op, long a, long b, long c) {
    return std::vector<Param>{{"Operator", 0, op},   {"ARangeBegin", 0, nullptr}, {"ARangeEnd", a, nullptr},
                              {"BRangeBegin", 1, nullptr}, {"BRangeEnd", b, nullptr},  {"CRangeBegin", 0, nullptr},
                              {"CRangeEnd", c, nullptr}};
  };
  // Works on its own copy and appends, so the extras take the indices from 7 on and replace none
  // of the seven parameters that ranges made.
  auto with = [](std::vector<Param> params, std::vector<Param> more) {
    params.insert(params.end(), more.begin(), more.end());
    return params;
  };
  return {
      {EquivalenceGenerate, ranges("Add", 20, 20, 40)},
      {EquivalenceGenerate, with(ranges("Subtract", 50, 50, 100), {{"BlankAt", 0, "B"}})},
      {EquivalenceGenerate, with(ranges("Multiply", 12, 12, 144), {{"AnswerType", 0, "Random"}, {"UseSecondaryOperator", 1, nullptr}})},
      {EquivalenceGenerate, with(ranges("Divide", 10, 10, 100), {{"BlankAt", 0, "AorB"}})},
      {EquivalenceGenerate, with(ranges("Add", 30, 30, 60), {{"Comparison", 0, "<"}, {"CompareRangeEnd", 80, nullptr},
                                                             {"TargetType", 0, "Number or Equation or Exp Form"},
                                                             {"AnswerType", 0, "Number or Equation or Exp Form"}})},
      {FactFamiliesGenerate, ranges("Add", 10, 10, 20)},
      {FactFamiliesGenerate, ranges("Multiply", 10, 10, 100)},
  };
}

double Seconds(uint64_t since) { return double(R0TimeGetMicroseconds() - since) / 1e6; }

}  // namespace

int main() {
  srand(2026);
  GenSymbolsInit();
  const std::vector<Row> rows = Mix();
  std::vector<UtData> contents;
  // Done before the clock starts, so building the parameters is not timed. The order has to match
  // rows, as the loop below uses one index for both.
  for (const Row& row : rows) contents.push_back(MakeContent(row));
  CMMCParams counts = GenAnswerCounts(nullptr);
  counts.minDistractors = 2, counts.preferredCorrectAns = 2, counts.preferredTotalAns = 5;
  counts = GenAnswerCounts(&counts);

  long written = 0, calls = 0;
  uint64_t start = R0TimeGetMicroseconds();
  while (written < kItems) {
    // Rows take turns by call, not by item: if every call makes its full 100, the 1,000 calls give
    // the first six rows 143 each and the last 142.
    size_t which = size_t(calls++) % rows.size();
    // Each call gets a new store, so making and destroying it counts towards the stored time.
    UtData result;
    UtDict* container = result.CreateContainer(nullptr, Str("tsMCContent"), false);
    long counter = 0;
    long made = rows[which].entry(&contents[which], nullptr, 0, kPerCall, false, ATOM_MCContent, &counts, false,
                                  &counter, &result, container, 0);
    // A call that makes nothing adds nothing to written, and if every row did so the loop would
    // never end.
    if (made == 0) {
      printf("a row made no items\n");
      return 1;
    }
    // The last call can carry the total past kItems, so the stored rate is worked out from written
    // instead.
    written += made;
  }
  double stored = Seconds(start);

  // The same items without the stores: the equation generator alone.
  std::unique_ptr<GenMCEquation> generator(GenMCEquationCreate(ATOM_Add, false, ATOM_Equals));
  GenEquationParams p = GenEquationDefaults();
  // The same ranges as the first row of Mix, so this run covers plain addition and not the whole
  // mix.
  p.settings.a = {0, 20}, p.settings.b = {1, 20}, p.settings.c = {0, 40};
  generator->SetupProblem(p.settings);
  start = R0TimeGetMicroseconds();
  long made = 0;
  for (long i = 0; i < kItems; ++i) {
    UtString question;
    GenTexts correct, wrong;
    GenSequenceMap sequence;
    made += generator->Generate(&question, counts.preferredCorrectAns, counts.minCorrectAns, false, &correct,
                                counts.minDistractors, counts.preferredTotalAns, &wrong, &sequence, true);
  }
  double bare = Seconds(start);

  start = R0TimeGetMicroseconds();
  long a, b, c, sum = 0;
  uint32_t op;
  for (long i = 0; i < kItems; ++i) {
    generator->GetNextProblem(&a, &b, &c, &op);
    // The sum is printed as the checksum, which gives the draws a use.
    sum += c;
  }
  double draws = Seconds(start);

  printf("%ld items over %zu rows, %ld answers each at most\n", written, rows.size(), long(counts.preferredTotalAns));
  printf("  entries, stored      %12.0f items/s\n", double(written) / stored);
  printf("  addition, not stored %12.0f items/s (%ld made)\n", double(kItems) / bare, made);
  printf("  fact draws alone     %12.0f draws/s (checksum %ld)\n", double(kItems) / draws, sum);
  GenSymbolsFree();
  return 0;
}
