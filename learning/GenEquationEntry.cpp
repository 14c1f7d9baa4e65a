// The equation and fact-family entries and their parameter reader.
#include "GenEntry.h"
#include "GenFactFamily.h"
#include "GenMCEquation.h"
#include "TallyAtoms.h"
#include "UtData.h"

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

// Numbers are signed; any other kind of value reads as 0.
static long NumberOf(const CMParam& param) {
  const UtVariant& value = param.GetValue();
  return value.GetType() == UT_TYPE_SLONG ? value.GetS32() : 0;
}

static uint32_t KeyOf(const CMParam& param) {
  const UtVariant& value = param.GetValue();
  if (value.GetType() != UT_TYPE_STRING) return 0;
  UtString text(value.GetUtString());
  return text.GetHash();
}

void ReadEquationParams(UtData* params, GenEquationParams* out, bool allNames) {
  if (!params || !out) return;
  GenProblemSettings& s = out->settings;
  uint32_t rows = params->GetRowCount(nullptr);
  for (uint32_t row = 0; row < rows; ++row) {
    CMParam param;
    if (!param.Load(params, long(row))) continue;
    UtString name(param.GetName());
    uint32_t key = name.GetHash();
    if (key == ATOM_Operator) out->op = KeyOf(param);
    else if (key == ATOM_ARangeBegin) s.a.begin = NumberOf(param);
    else if (key == ATOM_ARangeEnd) s.a.end = NumberOf(param);
    else if (key == ATOM_BRangeBegin) s.b.begin = NumberOf(param);
    else if (key == ATOM_BRangeEnd) s.b.end = NumberOf(param);
    else if (key == ATOM_CRangeBegin) s.c.begin = NumberOf(param);
    else if (key == ATOM_CRangeEnd) s.c.end = NumberOf(param);
    else if (key == ATOM_AStep) s.aStep = NumberOf(param);
    else if (key == ATOM_BStep) s.bStep = NumberOf(param);
    else if (key == ATOM_Regrouping) s.regrouping = KeyOf(param);
    else if (!allNames) continue;
    else if (key == ATOM_TargetType) s.targetType = KeyOf(param);
    else if (key == ATOM_AnswerType) s.answerType = KeyOf(param);
    else if (key == ATOM_UseSecondaryOperator) s.useSecondaryOperator = NumberOf(param);
    else if (key == ATOM_BlankAt) s.blankAt = KeyOf(param);
    else if (key == ATOM_Comparison) s.comparison = KeyOf(param);
    else if (key == ATOM_DisplayCompSymbol) s.displayCompSymbol = NumberOf(param) != 0;
    else if (key == ATOM_CompareRangeBegin) s.compare.begin = NumberOf(param);
    else if (key == ATOM_CompareRangeEnd) s.compare.end = NumberOf(param);
  }
}

static UtData* GenParamsOf(UtData* content, UtDict* genRecord, long row) {
  return content ? content->GetDataRef(genRecord, ATOM_tsGenParams, row) : nullptr;
}

static long RunAndDelete(GenMCMath* generator, UtData* content, UtDict* genRecord, long row, long count, bool unique,
                         const CMMCParams* answerCounts, long* rowCounter, UtData* result, UtDict* container) {
  long written = WriteMCContent(content, genRecord, row, count, unique, GenAnswerCounts(answerCounts), generator,
                                rowCounter, result, container);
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
  if (p.op != ATOM_Add && p.op != ATOM_Subtract && p.op != ATOM_Multiply && p.op != ATOM_Divide) return 0;
  if (contentFormat != ATOM_MCContent) return 0;
  GenMCEquation* generator = GenMCEquationCreate(p.op, p.settings.useSecondaryOperator != 0, p.settings.comparison);
  if (!generator) return 0;
  if (!generator->SetupProblem(p.settings)) {
    delete generator;
    return 0;
  }
  return RunAndDelete(generator, content, genRecord, row, count, unique, answerCounts, rowCounter, result, container);
}

long FactFamiliesGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams* answerCounts, bool, long* rowCounter,
                          UtData* result, UtDict* container, R0HeapID heap) {
  GenHeapScope scope(heap);
  UtData* params = GenParamsOf(content, genRecord, row);
  if (!params) return 0;
  GenEquationParams p = GenEquationDefaults();
  ReadEquationParams(params, &p, false);
  if (p.op != ATOM_Add && p.op != ATOM_Multiply) return 0;
  if (contentFormat != ATOM_MCContent) return 0;
  GenMCFactFamily* generator = FactFamilyCreate(p.op);
  if (!generator) return 0;
  GenProblemSettings s = p.settings;
  s.blankAt = 0, s.targetType = 0, s.answerType = 0, s.useSecondaryOperator = 0;
  s.comparison = ATOM_Equals, s.displayCompSymbol = true, s.compare = s.c;
  if (!generator->SetupProblem(s)) {
    delete generator;
    return 0;
  }
  return RunAndDelete(generator, content, genRecord, row, count, unique, answerCounts, rowCounter, result, container);
}
