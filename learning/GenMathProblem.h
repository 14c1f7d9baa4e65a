// Arithmetic problem generators: they enumerate the facts a op b = c that
// operand ranges, steps and a carrying rule allow (at most 4096, the B step
// widened until they fit), and hand them out in a shuffled order that
// repeats no fact until all were given. The shuffled order is shared by all
// problem generators and outlives them.
#pragma once
#include "TallyAtoms.h"

#include <cstdint>
#include <set>

struct GenRange {
  long begin;
  long end;
};

// What a setup hands over besides the ranges.
struct GenProblemSettings {
  GenRange a, b, c;
  uint32_t blankAt;      // A, B, C or AorB
  uint32_t targetType;   // Equation, Number ...
  uint32_t answerType;
  long useSecondaryOperator;
  long aStep, bStep;
  uint32_t comparison;
  bool displayCompSymbol;
  GenRange compare;
  uint32_t regrouping;   // RegroupAllow, RegroupNo or RegroupOnly
};

constexpr long GEN_MAX_PROBLEMS = 4096;

class GenMathProblem {
public:
  explicit GenMathProblem(uint32_t op);
  virtual ~GenMathProblem() {}
  GenMathProblem(const GenMathProblem&) = delete;
  GenMathProblem& operator=(const GenMathProblem&) = delete;

  // False on an inverted range, or on a step of 0 or less, which would
  // walk for ever.
  virtual bool Setup(const GenProblemSettings& settings);
  // Walks the facts in their fixed order and stops at the limit-th; the
  // current a, b, c are left there. Returns the number walked.
  virtual long CountProblems(long limit);

  // Makes the next fact of the shuffled order current and returns its
  // index; -1 (nothing drawn) when the setup found no fact.
  long Draw(bool unique);

  long GetProblemCount() const { return m_count; }
  long GetA() const { return m_a; }
  long GetB() const { return m_b; }
  long GetC() const { return m_c; }
  uint32_t GetOperator() const { return m_operator; }
  const GenProblemSettings& GetSettings() const { return m_settings; }
  void SetBlankPosition(uint32_t blank) { m_blank = blank; }
  uint32_t GetBlankPosition() const { return m_blank; }
  // The carrying rule for a sum a + b (always true for products).
  bool AcceptsCarry(long a, long b) const;

protected:
  long m_count;
  long m_index;
  GenProblemSettings m_settings;
  long m_a, m_b, m_c;
  uint32_t m_blank;
  uint32_t m_operator;
  std::set<long> m_used;
  long m_multiplier;  // the shared B-step multiplier of this setup
};

class GenAddProblem : public GenMathProblem {
public:
  GenAddProblem() : GenMathProblem(ATOM_Add) {}
protected:
  explicit GenAddProblem(uint32_t op) : GenMathProblem(op) {}
};

class GenSubProblem : public GenAddProblem {
public:
  GenSubProblem() : GenAddProblem(ATOM_Subtract) {}
};

class GenMulProblem : public GenMathProblem {
public:
  GenMulProblem() : GenMathProblem(ATOM_Multiply) {}
protected:
  explicit GenMulProblem(uint32_t op) : GenMathProblem(op) {}
};

class GenDivProblem : public GenMulProblem {
public:
  GenDivProblem() : GenMulProblem(ATOM_Divide) {}
  // A B range that begins at 0 begins at BStep instead: b is never 0.
  bool Setup(const GenProblemSettings& settings) override;
};

inline int64_t GenFloorDiv(int64_t x, int64_t y) {
  int64_t q = x / y;
  return (x % y != 0 && ((x < 0) != (y < 0))) ? q - 1 : q;
}
// The multiple of step at or below (or above) v; v itself for a step of 1.
inline int64_t GenLowerToStep(int64_t v, long step) { return step > 1 ? GenFloorDiv(v, step) * step : v; }
inline int64_t GenRaiseToStep(int64_t v, long step) { return step > 1 ? -GenFloorDiv(-v, step) * step : v; }

// Puts the shared shuffled order back to its start (tests).
void GenMathProblemResetShared();

// True when a + b carries in some column, the test stopping once both
// parts are 10 or less.
bool GenHasCarry(long a, long b);
