// Equation and inequality generators: a drawn fact a op b = c becomes a
// multiple-choice item whose question is an equation with a blank
// ("3 + __ = 7"), a bare number or its expanded form, and whose answers are
// numbers, expanded forms or other equations, with near misses as
// distracters. Every answer is checked against the question before it is
// offered: a correct answer makes the question true, a distracter false.
#pragma once
#include "GenMC.h"

#include <set>
#include <tuple>

// One equation x op y = z in the order its class keeps it; written as
// "x op y " for + and x, as "z op y " for - and ÷.
struct GenTriple {
  int64_t x, y, z;
};
typedef std::vector<GenTriple> GenTriples;

class GenMCEquation : public GenMCMath {
public:
  // The comparison belongs to the class: Subtract, Multiply and Divide
  // always ask "=".
  GenMCEquation(GenMathProblem* problem, uint32_t secondary, uint32_t comparison);

  bool UsesAnswerSequence() override;
  bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique, GenTexts* correct,
                uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters, GenSequenceMap* sequence,
                bool flag) override;

protected:
  // An answer on offer: its text, and the value it puts at the blank.
  struct Answer {
    UtString text;
    int64_t value;
  };
  typedef std::vector<Answer> Answers;

  virtual bool IsAmbiguous(uint32_t kind);
  virtual void MakeAnswers(long count, bool flag, GenTriples* out) = 0;
  virtual void MakeDistracters(long count, GenTriples* out) = 0;
  virtual void MakeAltAnswers(long count, GenTriples* out) = 0;
  virtual void MakeAltDistracters(long count, GenTriples* out) = 0;
  virtual void MakeValueAnswers(long count, std::vector<int64_t>* out);

  // The drawn fact and what the running item asks.
  int64_t A() const { return m_problem->GetA(); }
  int64_t B() const { return m_problem->GetB(); }
  int64_t C() const { return m_problem->GetC(); }
  const GenProblemSettings& Settings() const { return m_problem->GetSettings(); }
  bool Additive() const;
  // Value and range of the number shown at a blank position.
  int64_t ValueAt(uint32_t blank) const;
  GenRange RangeAt(uint32_t blank) const;
  // Whether x at the item's blank makes the question true.
  bool Holds(int64_t x) const;
  bool Compare(int64_t left, int64_t right) const;

  // Sums x + y = t (products with products) over the ranges and steps,
  // after the base (and its commuted form) when asked for.
  void SumsWalk(int64_t t, int64_t x0, int64_t y0, bool withBase, bool withCommuted, long count, GenTriples* out);
  void ProductsWalk(int64_t t, int64_t x0, int64_t y0, bool withBase, bool withCommuted, long count, GenTriples* out);
  // Differences (v + y') - y' = v and quotients (v × y') ÷ y' = v.
  void DifferencesWalk(int64_t v, int64_t y0, bool withBase, long count, GenTriples* out);
  void QuotientsWalk(int64_t v, int64_t y0, bool withBase, long count, GenTriples* out);
  // Near misses of a triple of the family op (Add or Multiply).
  void NearMisses(const GenTriple& triple, uint32_t familyOp, long count, GenTriples* out);

  uint32_t m_secondary;
  uint32_t m_comparison;
  bool m_hasAlternative;
  GenTriple m_alternative;
  bool m_equality;
  bool m_equalValue;
  uint32_t m_kind;   // the running item's question kind
  uint32_t m_blank;  // and its blank position

private:
  bool AddTriples(uint32_t op, const GenTriples& triples, bool wantTrue, long count, Answers* out);
  void EquationAnswers(long count, bool wantTrue, Answers* out);
  void ValueAnswers(long count, bool expanded, Answers* out);
  void ValueDistracters(long count, bool expanded, Answers* out);
  bool OfferValue(int64_t value, bool expanded, bool wantTrue, Answers* out);
  bool Offer(const std::tuple<int, int64_t, int64_t>& key, Answer&& answer, bool wantTrue, Answers* out);
  void WriteQuestion(UtString* question) const;

  std::set<std::tuple<int, int64_t, int64_t>> m_offered;  // answers of the running item
};

class GenMCAddEquation : public GenMCEquation {
public:
  explicit GenMCAddEquation(GenMathProblem* problem, uint32_t comparison = ATOM_Equals)
      : GenMCEquation(problem, ATOM_Subtract, comparison) {}
protected:
  void MakeAnswers(long count, bool flag, GenTriples* out) override;
  void MakeDistracters(long count, GenTriples* out) override;
  void MakeAltAnswers(long count, GenTriples* out) override;
  void MakeAltDistracters(long count, GenTriples* out) override;
};

class GenMCAddLTEquation : public GenMCAddEquation {
public:
  explicit GenMCAddLTEquation(GenMathProblem* problem, uint32_t comparison = ATOM_LessThan)
      : GenMCAddEquation(problem, comparison) {}
protected:
  void MakeAnswers(long count, bool flag, GenTriples* out) override;
  void MakeDistracters(long count, GenTriples* out) override;
  void MakeValueAnswers(long count, std::vector<int64_t>* out) override;
  // Sums over the totals on the answer side (or the other side).
  void SumsOverTotals(bool answerSide, long count, GenTriples* out);
};

class GenMCAddLTEqEquation : public GenMCAddLTEquation {
public:
  explicit GenMCAddLTEqEquation(GenMathProblem* problem) : GenMCAddLTEquation(problem, ATOM_LessThanOrEqual) {}
};

class GenMCAddGTEquation : public GenMCAddLTEquation {
public:
  explicit GenMCAddGTEquation(GenMathProblem* problem, uint32_t comparison = ATOM_GreaterThan)
      : GenMCAddLTEquation(problem, comparison) {}
};

class GenMCAddGTEqEquation : public GenMCAddGTEquation {
public:
  explicit GenMCAddGTEqEquation(GenMathProblem* problem) : GenMCAddGTEquation(problem, ATOM_GreaterThanOrEqual) {}
};

class GenMCSubEquation : public GenMCEquation {
public:
  explicit GenMCSubEquation(GenMathProblem* problem) : GenMCEquation(problem, ATOM_Add, ATOM_Equals) {}
protected:
  void MakeAnswers(long count, bool flag, GenTriples* out) override;
  void MakeDistracters(long count, GenTriples* out) override;
  void MakeAltAnswers(long count, GenTriples* out) override;
  void MakeAltDistracters(long count, GenTriples* out) override;
};

class GenMCMulEquation : public GenMCEquation {
public:
  explicit GenMCMulEquation(GenMathProblem* problem) : GenMCEquation(problem, ATOM_Divide, ATOM_Equals) {}
protected:
  bool IsAmbiguous(uint32_t kind) override;
  void MakeAnswers(long count, bool flag, GenTriples* out) override;
  void MakeDistracters(long count, GenTriples* out) override;
  void MakeAltAnswers(long count, GenTriples* out) override;
  void MakeAltDistracters(long count, GenTriples* out) override;
};

class GenMCDivEquation : public GenMCEquation {
public:
  explicit GenMCDivEquation(GenMathProblem* problem) : GenMCEquation(problem, ATOM_Multiply, ATOM_Equals) {}
protected:
  bool IsAmbiguous(uint32_t kind) override;
  void MakeAnswers(long count, bool flag, GenTriples* out) override;
  void MakeDistracters(long count, GenTriples* out) override;
  void MakeAltAnswers(long count, GenTriples* out) override;
  void MakeAltDistracters(long count, GenTriples* out) override;
};

// The generator for an operator and comparison (with swap, Add may become
// Subtract and Multiply Divide on an odd draw); null when there is none.
GenMCEquation* GenMCEquationCreate(uint32_t op, bool swap, uint32_t comparison);
