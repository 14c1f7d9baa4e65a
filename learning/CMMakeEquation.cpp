// One equation on request (see CMMakeEquation.h).
#include "CMMakeEquation.h"

#include "GenMCEquation.h"
#include "R0Hash.h"
#include "R0String.h"
#include "UtString.h"

#include <memory>

// Hashes the operator's name to pick a generator, sets it up with the ranges and steps, and lets
// it draw a, b and c. The blank is fixed at c and the comparison at equals; a missing generator or
// a refused setup ends in false before any draw.
bool MakeEquation(const UtString& operatorType, long aMin, long aMax, long bMin, long bMax, long cMin, long cMax,
                  long aStep, long bStep, uint32_t regrouping, long* a, long* b, long* c) {
  char name[64] = "";
  R0StringGetText(name, sizeof name, R0_STRING_ANSI, operatorType.GetRecord());
  std::unique_ptr<GenMCEquation> generator(GenMCEquationCreate(R0HashString(name), false, ATOM_Equals));
  if (!generator) return false;

  GenProblemSettings settings = {};
  settings.a = {aMin, aMax};
  settings.b = {bMin, bMax};
  settings.c = {cMin, cMax};
  settings.blankAt = ATOM_C;
  settings.targetType = ATOM_Equation;
  settings.answerType = ATOM_Number;
  settings.aStep = aStep;
  settings.bStep = bStep;
  settings.comparison = ATOM_Equals;
  settings.displayCompSymbol = true;
  settings.compare = settings.c;
  settings.regrouping = regrouping;
  if (!generator->SetupProblem(settings)) return false;

  uint32_t op = 0;
  bool drawn = false;
  // A draw may fail, so up to ten are made; the first success ends the loop.
  for (int attempt = 0; attempt < 10 && !drawn; ++attempt) drawn = generator->GetNextProblem(a, b, c, &op);
  return drawn;
}
