// Fact-family items: the family of a drawn fact and true equations outside
// it as distracters.
#include "GenFactFamily.h"

#include "GenText.h"

#include <algorithm>

// Builds fact-family items: Generate draws a problem, writes its three numbers as the question,
// and collects the family's equations and a set of true equations outside it. The Add and Multiply
// classes supply both sets through MakeFamilyAnswers and MakeFamilyDistracters, reading the same
// drawn A, B and C. Candidates for distracters go through AddDistracter, which compares them with
// m_family, so Generate must fill that list before asking for distracters.
static constexpr long kMaxDistracters = 39;
static constexpr long kMaxWalk = 65536;

static bool InRange(long v, const GenRange& range) { return v >= range.begin && v <= range.end; }

// The operands are widened to 64 bits so that a product does not overflow where long has 32.
// Division is tested by multiplying back, which rejects remainders: 7 / 2 = 3 fails because 3 * 2
// is 6.
static bool IsTrue(const GenFactEquation& e) {
  int64_t x = e.x, y = e.y, z = e.z;
  if (e.op == ATOM_Add) return x + y == z;
  if (e.op == ATOM_Subtract) return x - y == z;
  if (e.op == ATOM_Multiply) return x * y == z;
  if (e.op == ATOM_Divide) return y != 0 && x == z * y;
  return false;
}

// Operand order counts: 3 + 4 = 7 and 4 + 3 = 7 are different equations.
static bool Same(const GenFactEquation& e, const GenFactEquation& f) {
  return e.x == f.x && e.op == f.op && e.y == f.y && e.z == f.z;
}

static bool Contains(const GenFactEquations& list, const GenFactEquation& e) {
  return std::any_of(list.begin(), list.end(), [&](const GenFactEquation& f) { return Same(e, f); });
}

// Once out holds count equations, further candidates are refused, so the order in which callers
// offer them is their priority.
bool GenMCFactFamily::AddDistracter(const GenFactEquation& equation, long count, GenFactEquations* out) {
  if (long(out->size()) >= count || !IsTrue(equation)) return false;
  if (Contains(m_family, equation) || Contains(*out, equation)) return false;
  out->push_back(equation);
  return true;
}

bool GenMCFactFamily::Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique,
                               GenTexts* correct, uint32_t minDistracters, uint32_t preferredTotal,
                               GenTexts* distracters, GenSequenceMap*, bool) {
  if (!m_problem || m_problem->Draw(unique) < 0) return false;
  if (m_problem->GetOperator() == ATOM_Multiply) {
    // A family of 0 says nothing; when only products of 0 exist the item
    // is given up after one pass over the problems.
    for (long redraws = 0; C() == 0; ++redraws) {
      if (redraws > m_problem->GetProblemCount()) return false;
      m_problem->Draw(unique);
    }
  }
  question->AssignLong(A());
  question->AppendText(", ");
  question->AppendLong(B());
  question->AppendText(", ");
  question->AppendLong(C());

  // AddDistracter tests against m_family, so it holds the full family even when correctCapacity
  // lets fewer equations into the answers.
  m_family.clear();
  MakeFamilyAnswers(4, 0, &m_family);  // the whole family, to keep distracters out of it
  GenFactEquations family, others;
  if (!MakeFamilyAnswers(correctCapacity, minCorrect, &family) || family.empty()) return false;
  // Distracters fill the total up to preferredTotal: with a total of 5 and 2 answers, 3 are
  // wanted. Getting fewer is accepted down to minDistracters.
  long wanted = long(preferredTotal) > long(family.size()) ? long(preferredTotal) - long(family.size()) : 0;
  if (wanted > 0 && MakeFamilyDistracters(wanted, &others) < long(minDistracters)) return false;
  if (wanted == 0 && minDistracters > 0) return false;
  UtString text;
  // Both text lists are appended to after the last check, so a failed call leaves them as they
  // were, though question may already have changed.
  for (const GenFactEquation& e : family) {
    GenEquationText(&text, e.x, e.op, e.y, e.z);
    correct->push_back(text);
  }
  for (const GenFactEquation& e : others) {
    GenEquationText(&text, e.x, e.op, e.y, e.z);
    distracters->push_back(text);
  }
  return true;
}

static void AddWhileRoom(GenFactEquations* out, uint32_t capacity, const GenFactEquation& e) {
  if (out->size() < capacity) out->push_back(e);
}

// Equal addends give two equations, not four: 3, 3, 6 yields 3 + 3 = 6 and 6 - 3 = 3. A small
// capacity keeps the first ones in this order.
bool GenMCAddFactFamily::MakeFamilyAnswers(uint32_t capacity, uint32_t minimum, GenFactEquations* out) {
  long a = A(), b = B(), c = C();
  AddWhileRoom(out, capacity, {a, ATOM_Add, b, c});
  if (b != a) AddWhileRoom(out, capacity, {b, ATOM_Add, a, c});
  AddWhileRoom(out, capacity, {c, ATOM_Subtract, b, a});
  if (b != a) AddWhileRoom(out, capacity, {c, ATOM_Subtract, a, b});
  return out->size() >= minimum;
}

// Multiplication and division alternate, so a capacity of 2 still shows both operators: 3, 4, 12
// gives 4 * 3 = 12 and 12 / 4 = 3.
bool GenMCMulFactFamily::MakeFamilyAnswers(uint32_t capacity, uint32_t minimum, GenFactEquations* out) {
  long a = A(), b = B(), c = C();
  AddWhileRoom(out, capacity, {b, ATOM_Multiply, a, c});
  AddWhileRoom(out, capacity, {c, ATOM_Divide, b, a});
  if (b != a) AddWhileRoom(out, capacity, {a, ATOM_Multiply, b, c});
  if (b != a) AddWhileRoom(out, capacity, {c, ATOM_Divide, a, b});
  return out->size() >= minimum;
}

// Recombines the drawn numbers, then shifts A or B by its step. For 3, 4, 7 with steps of 1 and C
// up to 20, the first candidates are 4 - 3 = 1, 7 + 4 = 11 and 3 + 7 = 10.
long GenMCAddFactFamily::MakeFamilyDistracters(long count, GenFactEquations* out) {
  // A request above the limit is not cut down to it but gives no distracters.
  if (count > kMaxDistracters) return 0;
  const GenProblemSettings& s = Settings();
  const long a = A(), b = B(), c = C(), sA = s.aStep, sB = s.bStep;
  auto add = [&](long x, uint32_t op, long y, long z) { AddDistracter({x, op, y, z}, count, out); };
  // The smaller number is taken from the larger, so the difference is not negative.
  if (a < b) {
    if (b - a != c) add(b, ATOM_Subtract, a, b - a);
  } else if (a - b != c) {
    add(a, ATOM_Subtract, b, a - b);
  }
  if (c + b != a && InRange(c + b, s.c)) add(c, ATOM_Add, b, c + b);
  if (c + b != a && InRange(c + b, s.a)) add(c + b, ATOM_Subtract, b, c);
  if (a + c != b && InRange(a + c, s.c)) add(a, ATOM_Add, c, a + c);
  if (b != c && b + c != a && InRange(b + c, s.c)) add(b, ATOM_Add, c, b + c);
  if (a != c && c + a != b && InRange(c + a, s.c)) add(c, ATOM_Add, a, c + a);
  long u = a + sA + b;
  if (InRange(u, s.c) && u != a && u != b) add(a + sA, ATOM_Add, b, u);
  if (a + sA < b) {
    long e = b + sB - a;
    if (e != c && e != b) add(b + sB, ATOM_Subtract, a, e);
  } else {
    long e = a + sA - b;
    if (e != c && b != sA) add(a + sA, ATOM_Subtract, b, e);
  }
  long g = a + b + sB;
  if (InRange(g, s.c) && g != c && g != b) add(a, ATOM_Add, b + sB, g);
  return long(out->size());
}

// For 3, 4, 12 with steps of 1 and both ranges 1 to 10, this offers 4 * 4 = 16, 12 / 6 = 2, 5 * 3
// = 15, 2 * 4 = 8 and 3 * 3 = 9.
long GenMCMulFactFamily::MakeFamilyDistracters(long count, GenFactEquations* out) {
  if (count > kMaxDistracters) return 0;
  const GenProblemSettings& s = Settings();
  const long a = A(), b = B(), c = C(), sA = s.aStep, sB = s.bStep;
  auto add = [&](long x, uint32_t op, long y, long z) { AddDistracter({x, op, y, z}, count, out); };
  if (a + sA <= s.a.end) add(a + sA, ATOM_Multiply, b, (a + sA) * b);
  long top = std::max(s.a.end, s.b.end), bottom = std::min(s.a.begin, s.b.begin);
  if (sA > 1) top = long(GenLowerToStep(top, sA));
  long steps = 0;
  // Walks down to the largest other divisor of C whose quotient lies in a factor range. The step
  // count also ends the walk when aStep is 0.
  for (long n = top; n >= bottom && steps < kMaxWalk; n -= sA, ++steps) {
    // The test for 0 must come first, because c % n is undefined for it.
    if (n == 0 || n == a || n == b || c % n != 0) continue;
    if (!InRange(c / n, s.b) && !InRange(c / n, s.a)) continue;
    add(c, ATOM_Divide, n, c / n);
    break;
  }
  if (b + sB < s.b.end) add(b + sB, ATOM_Multiply, a, (b + sB) * a);
  if (a - sA >= s.a.begin) add(a - sA, ATOM_Multiply, b, (a - sA) * b);
  if (b - sB >= s.b.begin) add(b - sB, ATOM_Multiply, a, (b - sB) * a);
  return long(out->size());
}

GenMCFactFamily* FactFamilyCreate(uint32_t op) {
  GenMathProblem* problem = nullptr;
  GenMCFactFamily* family = nullptr;
  if (op == ATOM_Add) {
    problem = new GenAddProblem();
    family = problem ? new GenMCAddFactFamily(problem) : nullptr;
  } else if (op == ATOM_Multiply) {
    problem = new GenMulProblem();
    family = problem ? new GenMCMulFactFamily(problem) : nullptr;
  } else {
    return nullptr;
  }
  // The problem is deleted here only when no family was made to receive it.
  if (!family) delete problem;
  return family;
}
