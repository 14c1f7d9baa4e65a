// Fact families: the question lists three numbers ("3, 4, 7") and the
// correct answers are the family's equations (3 + 4 = 7, 4 + 3 = 7,
// 7 - 4 = 3, 7 - 3 = 4); the distracters are true equations outside it.
#pragma once
#include "GenMC.h"

// One equation x op y = z.
struct GenFactEquation {
  long x;
  uint32_t op;
  long y, z;
};
typedef std::vector<GenFactEquation> GenFactEquations;

class GenMCFactFamily : public GenMCMath {
public:
  GenMCFactFamily(GenMathProblem* problem, uint32_t secondary) : GenMCMath(problem), m_secondary(secondary) {}

  bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique, GenTexts* correct,
                uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters, GenSequenceMap* sequence,
                bool flag) override;

  // The family of the drawn fact, up to capacity; true when at least minimum.
  virtual bool MakeFamilyAnswers(uint32_t capacity, uint32_t minimum, GenFactEquations* out) = 0;
  // Up to count true equations outside the family; returns how many.
  virtual long MakeFamilyDistracters(long count, GenFactEquations* out) = 0;

protected:
  long A() const { return m_problem->GetA(); }
  long B() const { return m_problem->GetB(); }
  long C() const { return m_problem->GetC(); }
  const GenProblemSettings& Settings() const { return m_problem->GetSettings(); }
  // Adds a distracter that is true, new and not of the family.
  bool AddDistracter(const GenFactEquation& equation, long count, GenFactEquations* out);

  uint32_t m_secondary;
  GenFactEquations m_family;  // of the running item
};

class GenMCAddFactFamily : public GenMCFactFamily {
public:
  explicit GenMCAddFactFamily(GenMathProblem* problem) : GenMCFactFamily(problem, ATOM_Subtract) {}
  bool MakeFamilyAnswers(uint32_t capacity, uint32_t minimum, GenFactEquations* out) override;
  long MakeFamilyDistracters(long count, GenFactEquations* out) override;
};

class GenMCMulFactFamily : public GenMCFactFamily {
public:
  explicit GenMCMulFactFamily(GenMathProblem* problem) : GenMCFactFamily(problem, ATOM_Divide) {}
  bool MakeFamilyAnswers(uint32_t capacity, uint32_t minimum, GenFactEquations* out) override;
  long MakeFamilyDistracters(long count, GenFactEquations* out) override;
};

// Add or Multiply; null for any other operator.
GenMCFactFamily* FactFamilyCreate(uint32_t op);
