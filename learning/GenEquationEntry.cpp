// The equation and fact-family entries and their parameter reader.
#include "GenEntry.h"
#include "GenFactFamily.h"
#include "GenMCEquation.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Turns a content row's parameters into settings for a math generator and runs it, for equation
// rows and for fact-family rows. Both entries take the same path: fetch the row's parameter table,
// start from the defaults here, read the row's values over them, check operator and content
// format, create a generator and give it to RunGenerator. The defaults must be in place before the
// reading, since a parameter the row leaves out keeps the value it had. An entry that stops early
// returns 0 before a generator exists.
GenEquationParams GenEquationDefaults() {
  GenEquationParams p{};
  p.op = 0;
  p.settings.blankAt = ATOM_C;
  p.settings.targetType = ATOM_Equation;
  p.settings.answerType = ATOM_Number;
  p.settings.aStep = 1;
  p.settings.bStep = 1;
  p.settings.comparison = ATOM_Equals;
  p.settings.displayCompSymbol = true;
  p.settings.regrouping = ATOM_RegroupAllow;
  return p;
}

// Carries the target and the name filter through the walk's single user pointer.
struct EquationReading {
  GenEquationParams* out;
  bool allNames;
};

// Called by GenWalkParams with one parameter at a time. A key that fits no branch changes nothing,
// and a repeated key overwrites the earlier value.
static void ReadEquationParam(uint32_t key, const CMParam& param, void* user) {
  EquationReading& reading = *static_cast<EquationReading*>(user);
  GenEquationParams* out = reading.out;
  GenProblemSettings& s = out->settings;
  // The order of this chain matters: names above the allNames test are read for both kinds of row,
  // names below it for equation rows alone. A new name shared with fact families must go above the
  // test.
  if (key == ATOM_Operator) out->op = GenParamKey(param);
  else if (key == ATOM_ARangeBegin) s.a.begin = GenParamNumber(param);
  else if (key == ATOM_ARangeEnd) s.a.end = GenParamNumber(param);
  else if (key == ATOM_BRangeBegin) s.b.begin = GenParamNumber(param);
  else if (key == ATOM_BRangeEnd) s.b.end = GenParamNumber(param);
  else if (key == ATOM_CRangeBegin) s.c.begin = GenParamNumber(param);
  else if (key == ATOM_CRangeEnd) s.c.end = GenParamNumber(param);
  else if (key == ATOM_AStep) s.aStep = GenParamNumber(param);
  else if (key == ATOM_BStep) s.bStep = GenParamNumber(param);
  else if (key == ATOM_Regrouping) s.regrouping = GenParamKey(param);
  else if (!reading.allNames) return;
  else if (key == ATOM_TargetType) s.targetType = GenParamKey(param);
  else if (key == ATOM_AnswerType) s.answerType = GenParamKey(param);
  else if (key == ATOM_UseSecondaryOperator) s.useSecondaryOperator = GenParamNumber(param);
  else if (key == ATOM_BlankAt) s.blankAt = GenParamKey(param);
  else if (key == ATOM_Comparison) s.comparison = GenParamKey(param);
  else if (key == ATOM_DisplayCompSymbol) s.displayCompSymbol = GenParamNumber(param) != 0;
  else if (key == ATOM_CompareRangeBegin) s.compare.begin = GenParamNumber(param);
  else if (key == ATOM_CompareRangeEnd) s.compare.end = GenParamNumber(param);
}

void ReadEquationParams(UtData* params, GenEquationParams* out, bool allNames) {
  if (!out) return;
  EquationReading reading{out, allNames};
  GenWalkParams(params, ReadEquationParam, &reading);
}

static UtData* GenParamsOf(UtData* content, UtDict* genRecord, long row) {
  return content ? content->GetDataRef(genRecord, ATOM_tsGenParams, row) : nullptr;
}

// Sets the generator up and writes its items; the generator is deleted.
static long RunGenerator(GenMCMath* generator, const GenProblemSettings& settings, UtData* content, UtDict* genRecord,
                         long row, long count, bool unique, const CMMCParams* answerCounts, long* rowCounter,
                         UtData* result, UtDict* container) {
  // A creator that returns null for its operator ends here with 0 items.
  if (!generator) return 0;
  long written = 0;
  // The settings must be accepted before items are written; when SetupProblem refuses them,
  // written stays 0 and the generator is still deleted below. Callers must not use the generator
  // after this function.
  if (generator->SetupProblem(settings)) {
    written = WriteMCContent(content, genRecord, row, count, unique, GenAnswerCounts(answerCounts), generator,
                             rowCounter, result, container);
  }
  delete generator;
  return written;
}

long EquivalenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                         uint32_t contentFormat, const CMMCParams* answerCounts, bool, long* rowCounter,
                         UtData* result, UtDict* container, R0HeapID heap) {
  GenHeapScope scope(heap);
  UtData* params = GenParamsOf(content, genRecord, row);
  if (!params) return 0;
  GenEquationParams p = GenEquationDefaults();
  ReadEquationParams(params, &p, true);
  // An operator outside these four, or a format other than MCContent, gives 0 with the row counter
  // untouched.
  if (p.op != ATOM_Add && p.op != ATOM_Subtract && p.op != ATOM_Multiply && p.op != ATOM_Divide) return 0;
  if (contentFormat != ATOM_MCContent) return 0;
  GenMCEquation* generator = GenMCEquationCreate(p.op, p.settings.useSecondaryOperator != 0, p.settings.comparison);
  return RunGenerator(generator, p.settings, content, genRecord, row, count, unique, answerCounts, rowCounter, result,
                      container);
}

long FactFamiliesGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams* answerCounts, bool, long* rowCounter,
                          UtData* result, UtDict* container, R0HeapID heap) {
  GenHeapScope scope(heap);
  UtData* params = GenParamsOf(content, genRecord, row);
  if (!params) return 0;
  GenEquationParams p = GenEquationDefaults();
  ReadEquationParams(params, &p, false);
  // A Subtract or Divide row gives 0, because those equations already appear as the inverse
  // members of the Add and Multiply families.
  if (p.op != ATOM_Add && p.op != ATOM_Multiply) return 0;
  if (contentFormat != ATOM_MCContent) return 0;
  GenProblemSettings s = p.settings;
  // The defaults still name a blank, a target type and an answer type, which belong to equation
  // rows, so they are cleared here. The compare range was not read either and takes C's: with C
  // from 0 to 20, it is also 0 to 20.
  s.blankAt = 0, s.targetType = 0, s.answerType = 0, s.useSecondaryOperator = 0;
  s.comparison = ATOM_Equals, s.displayCompSymbol = true, s.compare = s.c;
  return RunGenerator(FactFamilyCreate(p.op), s, content, genRecord, row, count, unique, answerCounts, rowCounter,
                      result, container);
}
