// Equation and inequality items: question texts, answers by kind, equation
// triples of each operator, and near-miss distracters.
#include "GenMCEquation.h"

#include "GenRandom.h"
#include "GenText.h"

#include <algorithm>
#include <climits>

// No walk over a range takes more steps than this.
static constexpr long kMaxWalk = 65536;
// Neither answers nor distracters exceed these counts.
static constexpr long kMaxValueAnswers = 100;
static constexpr long kMaxDistracters = 40;

// The first part of the key in m_offered. KEY_EQUATION has to stay the highest value, because
// AddTriples adds 1 to it for equations of the secondary operator.
enum AnswerKey { KEY_NUMBER = 1, KEY_EXPANDED = 2, KEY_EQUATION = 3 };

// Both ends belong to the range.
static bool InRange(int64_t v, const GenRange& range) { return v >= range.begin && v <= range.end; }

// Steps are counted from 0 and not from the start of the range: with step 5 and the range 3 to 20
// the accepted values are 5, 10, 15 and 20. A step of 1 or less accepts the whole range.
static bool OnGrid(int64_t v, const GenRange& range, long step) {
  return InRange(v, range) && (step <= 1 || v % step == 0);
}

// Arithmetic is done in 64 bits but texts are made from long, which is only 32 bits wide on some
// platforms, so values are tested before they are narrowed.
static bool FitsLong(int64_t v) { return v >= LONG_MIN && v <= LONG_MAX; }

// x op y, exact: false for a division by 0 or with a remainder.
static bool Evaluate(uint32_t op, int64_t x, int64_t y, int64_t* out) {
  if (op == ATOM_Add) *out = x + y;
  else if (op == ATOM_Subtract) *out = x - y;
  else if (op == ATOM_Multiply) *out = x * y;
  else if (op == ATOM_Divide) {
    // The test for 0 has to come first, as x % 0 is undefined.
    if (y == 0 || x % y != 0) return false;
    *out = x / y;
  } else {
    return false;
  }
  return true;
}

// A problem of an inverse operator is kept in the form of its family: subtraction as a + b = c and
// division as a × b = c. It is shown turned round, as c - b = a or c ÷ b = a.
static bool Inverse(uint32_t op) { return op == ATOM_Subtract || op == ATOM_Divide; }

// Which answer kinds an AnswerType allows, and how many it counts.
struct AnswerKinds {
  // counted is the divisor by which Generate shares out the wanted answers and distracters among
  // the kinds. It must not be 0.
  bool numbers, expanded, equations;
  long counted;
};

static AnswerKinds KindsOf(uint32_t answerType) {
  if (answerType == ATOM_Equation) return {false, false, true, 1};
  if (answerType == ATOM_Expanded_Form) return {false, true, false, 1};
  if (answerType == ATOM_Mixture) return {true, false, false, 2};
  if (answerType == ATOM_Random) return {true, false, true, 2};
  if (answerType == ATOM_Number_or_Exp_Form) return {true, true, false, 2};
  if (answerType == ATOM_Equation_or_Exp_Form) return {false, true, true, 2};
  if (answerType == ATOM_Number_or_Equation_or_Exp_Form) return {true, true, true, 3};
  return {true, false, false, 1};
}

// Settles a mixed target to one kind for this item. A key that is not listed becomes a number
// question.
static uint32_t ResolveKind(uint32_t target) {
  if (target == ATOM_Random) return GenRandBelow(2) ? ATOM_Equation : ATOM_Number;
  if (target == ATOM_Number_or_Exp_Form) return GenRandBelow(2) ? ATOM_Expanded_Form : ATOM_Number;
  if (target == ATOM_Equation_or_Exp_Form) return GenRandBelow(2) ? ATOM_Equation : ATOM_Expanded_Form;
  if (target == ATOM_Number_or_Equation_or_Exp_Form) {
    static const uint32_t kinds[] = {ATOM_Number, ATOM_Equation, ATOM_Expanded_Form};
    return kinds[GenRandBelow(3)];
  }
  if (target == ATOM_Equation || target == ATOM_Expanded_Form) return target;
  return ATOM_Number;
}

// Triple lists are shuffled by the house rule for short lists.
static void ShuffleTriples(GenTriples* list) {
  // Three triples keep their first in place, and four keep their last. Two are swapped two or
  // three times, and as x and y always differ, two swaps restore the order while three reverse it.
  long n = long(list->size());
  if (n < 2) return;
  if (n == 3) return std::swap((*list)[1], (*list)[2]);
  if (n == 4) return std::swap((*list)[GenRandBelow(2)], (*list)[2]);
  long swaps = n == 2 ? 2 + GenRandBelow(2) : n;
  for (long i = 0; i < swaps; ++i) {
    long x = GenRandBelow(n), y = GenRandBelow(n);
    while (y == x) y = GenRandBelow(n);
    std::swap((*list)[x], (*list)[y]);
  }
}

static void ShuffleValues(std::vector<int64_t>* list) {
  long n = long(list->size());
  if (n < 2) return;
  // Both draws may hit the same index, which swaps a value with itself; the list keeps its values
  // in any case.
  for (long i = 0; i < n; ++i) std::swap((*list)[GenRandBelow(n)], (*list)[GenRandBelow(n)]);
}

// m_equality is set for = alone, while m_equalValue is set for each comparison that two equal
// sides satisfy: =, <= and >=. The first selects the result range and the second decides whether
// the problem's own value counts as a correct answer. The problem passes to GenMCMath, which
// deletes it.
GenMCEquation::GenMCEquation(GenMathProblem* problem, uint32_t secondary, uint32_t comparison)
    : GenMCMath(problem), m_secondary(secondary), m_comparison(comparison), m_hasAlternative(false),
      m_alternative{0, 0, 0}, m_equality(comparison == ATOM_Equals),
      m_equalValue(comparison == ATOM_Equals || comparison == ATOM_LessThanOrEqual ||
                   comparison == ATOM_GreaterThanOrEqual),
      m_kind(ATOM_Number), m_blank(ATOM_C) {}

// Only the pure number and expanded form types are numbered; a type that mixes kinds or shows
// equations gets no sequence.
bool GenMCEquation::UsesAnswerSequence() {
  if (!m_problem) return false;
  uint32_t type = Settings().answerType;
  return type == ATOM_Number || type == ATOM_Expanded_Form;
}

bool GenMCEquation::Additive() const {
  uint32_t op = m_problem->GetOperator();
  return op == ATOM_Add || op == ATOM_Subtract;
}

// Gives the number at a position of the equation as it is shown. For a = 3, b = 4, c = 7, addition
// reads 3 + 4 = 7 and subtraction 7 - 4 = 3, so ATOM_A gives 3 in the first and 7 in the second.
// Code that deals with shown positions must go through here and not use A() and C() directly.
int64_t GenMCEquation::ValueAt(uint32_t blank) const {
  bool inverse = Inverse(m_problem->GetOperator());
  if (blank == ATOM_A) return inverse ? C() : A();
  if (blank == ATOM_B) return B();
  return inverse ? A() : C();
}

// Mirrors ValueAt, so both must exchange the same positions for inverse operators. In an
// inequality the result is taken from the compare range instead of the c range.
GenRange GenMCEquation::RangeAt(uint32_t blank) const {
  const GenProblemSettings& s = Settings();
  GenRange result = m_equality ? s.c : s.compare;
  bool inverse = Inverse(m_problem->GetOperator());
  if (blank == ATOM_B) return s.b;
  if (blank == ATOM_A) return inverse ? result : s.a;
  return inverse ? s.a : result;
}

bool GenMCEquation::Compare(int64_t left, int64_t right) const {
  if (m_comparison == ATOM_LessThan) return left < right;
  if (m_comparison == ATOM_LessThanOrEqual) return left <= right;
  if (m_comparison == ATOM_GreaterThan) return left > right;
  if (m_comparison == ATOM_GreaterThanOrEqual) return left >= right;
  // A comparison key other than the four above is treated as equality.
  return left == right;
}

// Puts x into the blank and tests the whole statement; this decides whether an answer is right or
// wrong. For 3 + 4 < __ the value 8 holds and 7 does not. A division by 0 or with a remainder does
// not hold, so in 12 ÷ __ = 4 the value 5 may serve as a distracter.
bool GenMCEquation::Holds(int64_t x) const {
  int64_t first = ValueAt(ATOM_A), second = B(), last = ValueAt(ATOM_C), value;
  if (m_blank == ATOM_A) first = x;
  else if (m_blank == ATOM_B) second = x;
  else last = x;
  return Evaluate(m_problem->GetOperator(), first, second, &value) && Compare(value, last);
}

bool GenMCEquation::IsAmbiguous(uint32_t) { return false; }

// With a factor of 0 shown, as in 0 × __ = 0, each number fits the blank and no distracter could
// be wrong. Generate gives up such a problem.
bool GenMCMulEquation::IsAmbiguous(uint32_t) {
  return (m_blank == ATOM_B && A() == 0) || (m_blank == ATOM_A && B() == 0);
}

// The quotient is a, so this is the question 0 ÷ __ = 0, which each divisor except 0 satisfies.
bool GenMCDivEquation::IsAmbiguous(uint32_t) { return m_blank == ATOM_B && A() == 0; }

// A number or expanded form question shows the result alone, such as "7 = ", and the answers are
// other ways to reach it. An equation question shows both operands, such as "3 + 4 = ", or a blank
// in place of one, such as "__ + 4 = 7".
void GenMCEquation::WriteQuestion(UtString* question) const {
  uint32_t op = m_problem->GetOperator();
  bool display = Settings().displayCompSymbol;
  question->Assign("", R0_STRING_ANSI);
  if (m_kind != ATOM_Equation) {
    int64_t result = ValueAt(ATOM_C);
    if (m_kind == ATOM_Expanded_Form) ExpandedFormText(long(result), question);
    else question->AppendLong(long(result));
    // No expanded form could be written. The question stays empty, and Generate takes that as a
    // failure.
    if (question->GetLength() == 0) return;
    if (display) {
      question->AppendText(" ");
      GenAppendSymbol(question, m_comparison);
      question->AppendText(" ");
    }
    return;
  }
  auto blank = [&] {
    GenAppendSymbol(question, ATOM_Blank);
    GenAppendSymbol(question, ATOM_Blank);
  };
  auto symbol = [&](uint32_t key) {
    question->AppendText(" ");
    GenAppendSymbol(question, key);
    question->AppendText(" ");
  };
  if (m_blank == ATOM_A) blank();
  else question->AppendLong(long(ValueAt(ATOM_A)));
  symbol(op);
  if (m_blank == ATOM_B) blank();
  else question->AppendLong(long(B()));
  // A blank result is not drawn; the text just ends after the comparison symbol, or after the
  // second operand when the symbol is not to be displayed.
  if (m_blank == ATOM_C) {
    question->AppendText(" ");
    if (!display) return;
    GenAppendSymbol(question, m_comparison);
    question->AppendText(" ");
    return;
  }
  // With an operand blank the symbol stands between two shown parts, so it is written whatever
  // displayCompSymbol says.
  symbol(m_comparison);
  question->AppendLong(long(ValueAt(ATOM_C)));
}

// The one gate through which answers and distracters enter an item. m_offered spans both, so a
// text taken as an answer cannot come back as a distracter. The key is inserted only after the
// truth test, so a candidate refused for being on the wrong side does not use up its key.
bool GenMCEquation::Offer(const std::tuple<int, int64_t, int64_t>& key, Answer&& answer, bool wantTrue, Answers* out) {
  if (answer.text.GetLength() == 0 || Holds(answer.value) != wantTrue) return false;
  if (!m_offered.insert(key).second) return false;
  out->push_back(std::move(answer));
  return true;
}

// The kind is part of the key, so a number and the expanded form of the same value count as two
// answers. A value without an expanded form has an empty text and is refused by Offer.
bool GenMCEquation::OfferValue(int64_t value, bool expanded, bool wantTrue, Answers* out) {
  if (!FitsLong(value)) return false;
  Answer answer{UtString(), value};
  if (expanded) ExpandedFormText(long(value), &answer.text);
  else answer.text.AssignLong(long(value));
  return Offer({expanded ? KEY_EXPANDED : KEY_NUMBER, value, 0}, std::move(answer), wantTrue, out);
}

// count is the size that out should reach, not the number to add, and the result tells whether it
// was reached. The triple (3, 4, 7) is written as 3 + 4 with the value 7, or for subtraction as 7
// - 4 with the value 3. Triples that do not fit a long or divide inexactly are passed over.
bool GenMCEquation::AddTriples(uint32_t op, const GenTriples& triples, bool wantTrue, long count, Answers* out) {
  // Triples of the inverse operators are shown as z op y.
  for (const GenTriple& t : triples) {
    if (long(out->size()) >= count) return true;
    int64_t first = Inverse(op) ? t.z : t.x, value;
    if (!FitsLong(first) || !FitsLong(t.y) || !Evaluate(op, first, t.y, &value)) continue;
    Answer answer{UtString(), value};
    answer.text.AssignLong(long(first));
    answer.text.AppendText(" ");
    GenAppendSymbol(&answer.text, op);
    answer.text.AppendText(" ");
    answer.text.AppendLong(long(t.y));
    answer.text.AppendText(" ");
    // A refusal is ignored on purpose of the walk: the loop just tries the next triple. The raised
    // key keeps equations with equal operands but different operators apart.
    Offer({int(KEY_EQUATION) + (op == m_secondary ? 1 : 0), first, t.y}, std::move(answer), wantTrue, out);
  }
  return long(out->size()) >= count;
}

// Adds up to count equations that are right or wrong for the current problem. Twice the count is
// requested from the makers, because Offer may refuse some triples. The call for right answers has
// to come before the one for distracters: MakeAltAnswers sets m_alternative, and
// MakeAltDistracters yields nothing without it.
void GenMCEquation::EquationAnswers(long count, bool wantTrue, Answers* out) {
  if (count <= 0) return;
  GenTriples main, alternative;
  bool secondary = Settings().useSecondaryOperator != 0;
  // The flag allows the problem's own equation as an answer. For an equation question it is false,
  // since that answer would only repeat the question.
  if (wantTrue) MakeAnswers(2 * count, m_kind != ATOM_Equation, &main);
  else MakeDistracters(2 * count, &main);
  if (secondary) {
    if (wantTrue) MakeAltAnswers(2 * count, &alternative);
    else MakeAltDistracters(2 * count, &alternative);
  }
  ShuffleTriples(&main);
  ShuffleTriples(&alternative);
  long target = long(out->size()) + count;
  uint32_t op = m_problem->GetOperator();
  if (!secondary) {
    AddTriples(op, main, wantTrue, target, out);
    return;
  }
  size_t i = 0, j = 0;
  // at is the caller's position in the list and also moves past refused triples, so none is
  // offered twice and the outer loop comes to an end.
  auto one = [&](uint32_t which, const GenTriples& list, size_t& at) {
    // Offers the next triple of a list that makes it; false when it is used up.
    while (at < list.size()) {
      size_t before = out->size();
      AddTriples(which, GenTriples{list[at++]}, wantTrue, target, out);
      if (out->size() > before) return;
    }
  };
  // Each pass takes one equation from each list in random order, which keeps the two operators
  // about even. When one list runs out, the other fills the rest.
  while (long(out->size()) < target && (i < main.size() || j < alternative.size())) {
    if (GenRandBelow(2)) {
      one(op, main, i);
      if (long(out->size()) < target) one(m_secondary, alternative, j);
    } else {
      one(m_secondary, alternative, j);
      if (long(out->size()) < target) one(op, main, i);
    }
  }
}

// In this base version the only value offered is the problem's own, and only if equality satisfies
// the comparison.
void GenMCEquation::MakeValueAnswers(long count, std::vector<int64_t>* out) {
  if (count > 0 && m_equalValue) out->push_back(ValueAt(m_blank));
}

void GenMCEquation::ValueAnswers(long count, bool expanded, Answers* out) {
  if (count <= 0) return;
  std::vector<int64_t> values;
  MakeValueAnswers(count, &values);
  long target = long(out->size()) + count;
  for (int64_t value : values) {
    if (long(out->size()) >= target) break;
    OfferValue(value, expanded, true, out);
  }
}

// Offsets of a changed last digit: the first index whose bound exceeds a
// draw below 100, so 1 and 9 are the likeliest and 0 never comes.
static const int kOffsetBounds[10] = {0, 17, 30, 40, 47, 52, 59, 69, 82, 100};

static int DrawOffset() {
  // A draw of 16 stops at index 1, whose bound is 17. A draw of 45 passes 0, 17, 30 and 40 and
  // stops at index 4, whose bound is 47.
  int draw = GenRandBelow(100), offset = 0;
  while (offset < 9 && kOffsetBounds[offset] <= draw) ++offset;
  return offset;
}

// Works in two phases: near misses of the true value first, then random values from the range
// until count is reached. Either phase stops after ten fruitless draws in a row, so fewer may come
// out; Generate compares the total with its minimum.
void GenMCEquation::ValueDistracters(long count, bool expanded, Answers* out) {
  if (count <= 0) return;
  int64_t v = ValueAt(m_blank);
  GenRange range = RangeAt(m_blank);
  int64_t lo = range.begin, hi = range.end;
  if (!m_equality) {
    // Distracters lie on the side where the comparison fails.
    bool answersAbove = (m_comparison == ATOM_LessThan || m_comparison == ATOM_LessThanOrEqual) == (m_blank == ATOM_C);
    // For 3 + 4 < __ the true value is 7 and answers lie above it, so the range is cut to end at
    // 7. For __ + 4 < 7 answers lie below 3, so it is cut to start at 3.
    if (answersAbove) hi = v;
    else lo = v;
  }
  long target = long(out->size()) + count;
  if (v >= 0) {
    // Near misses change only the last digit that is not 0.
    int64_t w = v, scale = 1;
    while (w != 0 && w % 10 == 0) w /= 10, scale *= 10;
    // For 470, w is 47, scale 10 and last 7. Offset 1 gives (47 - 7 + 8) * 10 = 480 and offset 5
    // wraps round within the digit to 420. For 0 the candidates are 1 to 9.
    int64_t last = w % 10;
    bool usedOffsets[10] = {};
    while (long(out->size()) < target) {
      bool found = false;
      for (int draw = 0; draw < 10 && !found; ++draw) {
        int offset = DrawOffset();
        int64_t candidate = (w - last + (last + offset) % 10) * scale;
        if (candidate == v || candidate < lo || candidate > hi || usedOffsets[offset]) continue;
        // An offset is marked as used only when its candidate was taken, and with offsets from 1
        // to 9 this phase adds at most nine values.
        if (OfferValue(candidate, expanded, false, out)) usedOffsets[offset] = found = true;
      }
      if (!found) break;
    }
  }
  if (hi <= lo) return;  // nothing to draw from
  while (long(out->size()) < target) {
    bool found = false;
    for (int draw = 0; draw < 10 && !found; ++draw) {
      int64_t candidate = lo + GenRandBelow(hi - lo);
      found = candidate != v && OfferValue(candidate, expanded, false, out);
    }
    if (!found) break;
  }
}

// Settles the question kind and the blank, draws a problem, then collects right answers before
// wrong ones. The order matters, as the helpers read m_kind and m_blank, and the distracters build
// on what the answers left in m_offered and m_alternative. False means only that this attempt
// failed; the question may already be written by then.
bool GenMCEquation::Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique,
                             GenTexts* correct, uint32_t minDistracters, uint32_t preferredTotal,
                             GenTexts* distracters, GenSequenceMap* sequence, bool) {
  if (!m_problem) return false;
  const GenProblemSettings& s = Settings();
  m_kind = ResolveKind(s.targetType);
  // Only an equation question can have its blank at an operand. Any blankAt key other than the
  // ones for A, B or either of them also ends up as C.
  m_blank = ATOM_C;
  if (m_kind == ATOM_Equation) {
    m_blank = s.blankAt == ATOM_AorB ? (GenRandBelow(2) ? ATOM_B : ATOM_A) : s.blankAt;
    if (m_blank != ATOM_A && m_blank != ATOM_B) m_blank = ATOM_C;
  }
  m_problem->SetBlankPosition(m_blank);
  if (m_problem->Draw(unique) < 0) return false;
  // Both members belong to the previous problem. Left in place, they would refuse valid answers
  // and build distracters around a foreign equation.
  m_hasAlternative = false;
  m_offered.clear();
  WriteQuestion(question);
  if (question->GetLength() == 0 || IsAmbiguous(m_kind)) return false;

  AnswerKinds kinds = KindsOf(s.answerType);
  // An equation answers only a question whose blank is its result.
  if (kinds.equations && m_blank != ATOM_C) {
    kinds.equations = false;
    // The divisor must stay at 1 or more. If equations were the only kind, nothing is left to
    // offer and the check below ends the attempt.
    kinds.counted = std::max(1L, kinds.counted - 1);
  }
  if (!kinds.numbers && !kinds.expanded && !kinds.equations) return false;
  // Each kind gets n / k and the last allowed kind takes what is left. With n = 5 and all three
  // kinds, one number and one expanded form are asked for, and equations fill the remaining three.
  const long n = long(correctCapacity), k = kinds.counted;
  Answers right, wrong;
  // Under equality, a number answer to a number question would just repeat the question, so it is
  // left out; the next line does the same for expanded forms.
  if (kinds.numbers && !(m_equality && m_kind == ATOM_Number)) ValueAnswers(n / k, false, &right);
  if (long(right.size()) < n && kinds.expanded && !(m_equality && m_kind == ATOM_Expanded_Form)) {
    ValueAnswers(kinds.equations ? n / k : n - long(right.size()), true, &right);
  }
  if (long(right.size()) < n && kinds.equations) EquationAnswers(n - long(right.size()), true, &right);
  // Even with minCorrect 0, an item needs at least one right answer.
  if (right.empty() || right.size() < minCorrect) return false;

  // Counts from the answers really found and not from the capacity: a preferred total of 4 with
  // one right answer leaves room for three distracters.
  long d = long(preferredTotal) > long(right.size()) ? long(preferredTotal) - long(right.size()) : 0;
  // A number above the limit is not cut down to it; the item then gets no distracters and stands
  // only if minDistracters is 0.
  if (d > kMaxDistracters) d = 0;
  if (kinds.numbers) ValueDistracters(d / k, false, &wrong);
  if (kinds.expanded) ValueDistracters(kinds.equations ? d / k : d - long(wrong.size()), true, &wrong);
  if (kinds.equations) EquationAnswers(d - long(wrong.size()), false, &wrong);
  if (wrong.size() < minDistracters) return false;

  // Texts are appended without clearing the lists, and only after the checks have passed, so a
  // failed attempt adds no answers. The caller must pass empty lists.
  for (Answer& answer : right) correct->push_back(answer.text);
  for (Answer& answer : wrong) distracters->push_back(answer.text);
  if (right.size() == 1 && UsesAnswerSequence()) {
    // Answers are numbered by ascending value, the correct one among them.
    std::vector<std::pair<int64_t, uint32_t>> order;
    // Index 0 is the correct answer and i + 1 the distracter at i, matching the rows in which the
    // writer stores them. For the answer 47 with distracters 57 and 42 the ascending order is 42,
    // 47, 57, so the map becomes 0 to 2, 1 to 3 and 2 to 1.
    order.push_back({right[0].value, 0});
    for (size_t i = 0; i < wrong.size(); ++i) order.push_back({wrong[i].value, uint32_t(i + 1)});
    std::stable_sort(order.begin(), order.end());
    for (size_t rank = 0; rank < order.size(); ++rank) (*sequence)[order[rank].second] = uint32_t(rank + 1);
  }
  return true;
}

// Walks ------------------------------------------------------------------

// Adds a triple once, when its operands are on their ranges' steps.
static void AddUnique(GenTriples* out, int64_t x, int64_t y, int64_t z, long count) {
  // A full list drops the triple without a sign, so the walks watch the size themselves. Order
  // counts in the comparison: (3, 4, 7) and (4, 3, 7) are two triples.
  if (long(out->size()) >= count) return;
  for (const GenTriple& t : *out) {
    if (t.x == x && t.y == y && t.z == z) return;
  }
  out->push_back({x, y, z});
}

// Collects pairs with the sum t, each in both orders. The base pair (x0, y0) and its swapped form
// are added only through their flags. For t = 7 with base 3 and 4, the walk goes down from 2 and
// gives 2 + 5, 5 + 2, 1 + 6 and so on, then comes down from the end of the A range to just above
// x0.
void GenMCEquation::SumsWalk(int64_t t, int64_t x0, int64_t y0, bool withBase, bool withCommuted, long count,
                             GenTriples* out) {
  const GenProblemSettings& s = Settings();
  auto tryPair = [&](int64_t x, int64_t y) {
    if (OnGrid(x, s.a, s.aStep) && OnGrid(y, s.b, s.bStep)) AddUnique(out, x, y, t, count);
  };
  if (withBase) tryPair(x0, y0);
  if (withCommuted) tryPair(y0, x0);
  auto visit = [&](int64_t u) {
    // Without this test the walk would bring back the base pair that the flags left out.
    if (u == x0 || u == y0) return;
    tryPair(u, t - u);
    tryPair(t - u, u);
  };
  // Shared by both loops, so kMaxWalk limits the walk as a whole.
  long steps = 0;
  for (int64_t u = GenLowerToStep(std::min<int64_t>(x0 - 1, s.a.end), s.aStep);
       u >= s.a.begin && long(out->size()) < count && steps < kMaxWalk; u -= s.aStep, ++steps) {
    visit(u);
  }
  for (int64_t u = GenLowerToStep(s.a.end, s.aStep); u > x0 && long(out->size()) < count && steps < kMaxWalk;
       u -= s.aStep, ++steps) {
    visit(u);
  }
}

// The counterpart of SumsWalk for products, trying the A range from its end downwards. For t = 12
// with base 3 and 4, u = 6 gives 6 × 2 and 2 × 6.
void GenMCEquation::ProductsWalk(int64_t t, int64_t x0, int64_t y0, bool withBase, bool withCommuted, long count,
                                 GenTriples* out) {
  const GenProblemSettings& s = Settings();
  auto tryPair = [&](int64_t x, int64_t y) {
    if (OnGrid(x, s.a, s.aStep) && OnGrid(y, s.b, s.bStep) && x * y == t) AddUnique(out, x, y, t, count);
  };
  if (withBase) tryPair(x0, y0);
  if (withCommuted) tryPair(y0, x0);
  long steps = 0;
  for (int64_t u = GenLowerToStep(s.a.end, s.aStep); u >= s.a.begin && long(out->size()) < count && steps < kMaxWalk;
       u -= s.aStep, ++steps) {
    // u == 0 is tested before t % u, which would otherwise divide by 0.
    if (u == x0 || u == y0 || u == 0 || t % u != 0) continue;
    tryPair(u, t / u);
    tryPair(t / u, u);
  }
}

// Holds the difference v fixed and varies y, giving triples (v, y, v + y) that are shown as v + y
// - y. For v = 3 and y0 = 4 the base is 7 - 4, followed by 6 - 3 and further steps down, then 8 -
// 5 and upwards.
void GenMCEquation::DifferencesWalk(int64_t v, int64_t y0, bool withBase, long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  auto fits = [&](int64_t y) { return OnGrid(y, s.b, s.bStep) && InRange(v + y, s.c); };
  if (withBase && fits(y0)) AddUnique(out, v, y0, v + y0, count);
  for (int direction = -1; direction <= 1; direction += 2) {
    long steps = 0;
    // Stopping at the first y that does not fit loses nothing: y and v + y move in one direction
    // only, so once out of range they do not return.
    for (int64_t y = y0 + direction * s.bStep; fits(y) && long(out->size()) < count && steps < kMaxWalk;
         y += direction * s.bStep, ++steps) {
      AddUnique(out, v, y, v + y, count);
    }
  }
}

// Holds the quotient v fixed and varies the divisor, giving (v, y, v × y), shown as v × y ÷ y. For
// v = 3, y = 5 gives 15 ÷ 5.
void GenMCEquation::QuotientsWalk(int64_t v, int64_t y0, bool withBase, long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  if (withBase && y0 != 0 && OnGrid(y0, s.b, s.bStep) && InRange(v * y0, s.c)) AddUnique(out, v, y0, v * y0, count);
  long steps = 0;
  for (int64_t y = GenLowerToStep(s.b.end, s.bStep); y >= s.b.begin && long(out->size()) < count && steps < kMaxWalk;
       y -= s.bStep, ++steps) {
    // Skips instead of stopping, because the walk starts at the largest divisors, where v × y may
    // be too large, and can come into range further down. A divisor of 0 is ruled out.
    if (y == y0 || y == 0 || !InRange(v * y, s.c)) continue;
    AddUnique(out, v, y, v * y, count);
  }
}

// Builds equations close to the given triple: x moves away step by step, while y stays or shifts
// by one step at random. familyOp is addition or multiplication even for the inverse operators, as
// their triples are stored in that form.
void GenMCEquation::NearMisses(const GenTriple& triple, uint32_t familyOp, long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  auto visit = [&](int64_t v, bool downward) {
    int pick = GenRandBelow(3);
    int64_t y = pick == 0 ? triple.y - s.bStep : pick == 1 ? triple.y + s.bStep : triple.y;
    int64_t z = familyOp == ATOM_Multiply ? v * y : v + y;
    // Going down from (3, 4, 7), v = 2 with y = 5 gives 7 again and is dropped here. Going up, v =
    // 4 with y = 3 also gives 7 but passes; Offer refuses it later if it turns out to be true.
    if (!InRange(z, s.c) || (downward && z == triple.z)) return;
    if (InRange(v, s.a) && InRange(y, s.b)) AddUnique(out, v, y, z, count);
    if (InRange(y, s.a) && InRange(v, s.b)) AddUnique(out, y, v, z, count);
  };
  long steps = 0;
  for (int64_t v = triple.x - s.aStep; v >= s.a.begin && long(out->size()) < count && steps < kMaxWalk;
       v -= s.aStep, ++steps) {
    visit(v, true);
  }
  for (int64_t v = triple.x + s.aStep; v <= s.a.end && long(out->size()) < count && steps < kMaxWalk;
       v += s.aStep, ++steps) {
    visit(v, false);
  }
}

// Classes ------------------------------------------------------------------

void GenMCAddEquation::MakeAnswers(long count, bool flag, GenTriples* out) {
  // Unequal steps yield no equations at all; the other additive makers keep the same rule.
  if (Settings().aStep != Settings().bStep) return;
  // The swapped pair does not depend on the flag: for the question 3 + 4 the answer 4 + 3 is still
  // a different text.
  SumsWalk(C(), A(), B(), flag && m_equalValue, m_equalValue, count, out);
}

void GenMCAddEquation::MakeDistracters(long count, GenTriples* out) {
  if (Settings().aStep != Settings().bStep) return;
  NearMisses({A(), B(), C()}, ATOM_Add, count, out);
}

// Answers with the secondary operator: differences whose result is c. For c = 7 and y = 5 this is
// 12 - 5.
void GenMCAddEquation::MakeAltAnswers(long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  if (s.aStep != s.bStep) return;
  // The base (c, y, c + y): y from the middle of the B range upwards, then
  // downwards from below the middle.
  int64_t middle = GenRaiseToStep(s.b.begin + (int64_t(s.b.end) - s.b.begin) / 2, s.bStep);
  auto fits = [&](int64_t y) {
    return InRange(C() + y, s.c) && m_problem->AcceptsCarry(long(C()), long(y));
  };
  long steps = 0;
  // INT64_MIN stands for not found, and both searches end as soon as it is replaced. For a B range
  // from 0 to 10 with step 1 they try 5 to 10, then 4 down to 0.
  int64_t found = INT64_MIN;
  for (int64_t y = middle; y <= s.b.end && steps < kMaxWalk && found == INT64_MIN; y += s.bStep, ++steps) {
    if (fits(y)) found = y;
  }
  for (int64_t y = middle - s.bStep; y >= s.b.begin && steps < kMaxWalk && found == INT64_MIN; y -= s.bStep, ++steps) {
    if (fits(y)) found = y;
  }
  if (found == INT64_MIN) return;
  // Kept for MakeAltDistracters, so that the wrong differences lie close to this right one. Only
  // this base is tested against the carrying rule; the walk does not test it.
  m_alternative = {C(), found, C() + found};
  m_hasAlternative = true;
  DifferencesWalk(C(), found, true, count, out);
}

void GenMCAddEquation::MakeAltDistracters(long count, GenTriples* out) {
  if (m_hasAlternative && Settings().aStep == Settings().bStep) NearMisses(m_alternative, ATOM_Add, count, out);
}

void GenMCAddLTEquation::SumsOverTotals(bool answerSide, long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  if (s.aStep != 1 || s.bStep != 1) return;
  // Totals that satisfy the comparison against c lie above it for < and
  // below it for >; the other side gives near misses.
  bool above = (m_comparison == ATOM_LessThan || m_comparison == ATOM_LessThanOrEqual) == answerSide;
  // The total equal to c goes to exactly one side: to the answers for <= and >=, to the
  // distracters for < and >. With c = 7 and <, answers start at 8 and distracters at 7.
  bool withValue = m_equalValue == answerSide;
  std::vector<int64_t> totals;
  int64_t step = above ? 1 : -1;
  int64_t first = withValue ? C() : C() + step;
  first = above ? std::max<int64_t>(first, s.compare.begin) : std::min<int64_t>(first, s.compare.end);
  for (int64_t t = first; InRange(t, s.compare) && long(totals.size()) < kMaxValueAnswers; t += step) {
    totals.push_back(t);
  }
  ShuffleValues(&totals);
  // Few totals give two sums each so that the count can be reached: for a count of 10, up to 20
  // totals give two each and more than 20 give one each.
  long perTotal = 2 * count >= long(totals.size()) ? 2 : 1;
  // A base beyond the A range matches no u, so SumsWalk leaves out no pair and covers the whole
  // range in its first loop.
  const int64_t outside = int64_t(s.a.end) + 1;
  for (int64_t t : totals) {
    if (long(out->size()) >= count) break;
    GenTriples sums;
    SumsWalk(t, outside, outside, false, false, perTotal, &sums);
    for (const GenTriple& sum : sums) AddUnique(out, sum.x, sum.y, sum.z, count);
  }
}

void GenMCAddLTEquation::MakeAnswers(long count, bool, GenTriples* out) { SumsOverTotals(true, count, out); }

void GenMCAddLTEquation::MakeDistracters(long count, GenTriples* out) { SumsOverTotals(false, count, out); }

// Collects up to kMaxValueAnswers values on the side where the comparison holds, starting nearest
// to the true value. For 3 + 4 < __ these are 8, 9 and so on; for <= they start at 7.
void GenMCAddLTEquation::MakeValueAnswers(long count, std::vector<int64_t>* out) {
  int64_t v = ValueAt(m_blank);
  GenRange range = RangeAt(m_blank);
  bool above = (m_comparison == ATOM_LessThan || m_comparison == ATOM_LessThanOrEqual) == (m_blank == ATOM_C);
  std::vector<int64_t> values;
  int64_t step = above ? 1 : -1;
  int64_t first = m_equalValue ? v : v + step;
  first = above ? std::max<int64_t>(first, range.begin) : std::min<int64_t>(first, range.end);
  for (int64_t x = first; InRange(x, range) && long(values.size()) < kMaxValueAnswers; x += step) values.push_back(x);
  // Shuffled before the count is applied, so that the answers are not just the nearest values.
  ShuffleValues(&values);
  for (int64_t x : values) {
    if (long(out->size()) >= count) break;
    out->push_back(x);
  }
}

void GenMCSubEquation::MakeAnswers(long count, bool flag, GenTriples* out) {
  if (Settings().aStep != Settings().bStep) return;
  // The shown result of a subtraction is a, so a is the difference that stays fixed.
  DifferencesWalk(A(), B(), flag, count, out);
}

void GenMCSubEquation::MakeDistracters(long count, GenTriples* out) {
  if (Settings().aStep != Settings().bStep) return;
  NearMisses({A(), B(), C()}, ATOM_Add, count, out);
}

// The secondary operator is addition here, so the answers are sums that give a.
void GenMCSubEquation::MakeAltAnswers(long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  if (s.aStep != s.bStep) return;
  // The base (x, y, a): the first x from the A range's begin whose partner
  // a - x is on the B range's steps and passes the carrying rule.
  long steps = 0;
  for (int64_t x = GenRaiseToStep(s.a.begin, s.aStep); x <= s.a.end && steps < kMaxWalk; x += s.aStep, ++steps) {
    int64_t y = A() - x;
    if (!OnGrid(y, s.b, s.bStep) || !m_problem->AcceptsCarry(long(x), long(y))) continue;
    m_alternative = {x, y, A()};
    m_hasAlternative = true;
    // Both flags are set because a sum cannot repeat a subtraction question.
    SumsWalk(A(), x, y, true, true, count, out);
    return;
  }
}

void GenMCSubEquation::MakeAltDistracters(long count, GenTriples* out) {
  if (m_hasAlternative && Settings().aStep == Settings().bStep) NearMisses(m_alternative, ATOM_Add, count, out);
}

void GenMCMulEquation::MakeAnswers(long count, bool flag, GenTriples* out) {
  // As in addition, the swapped product is allowed even when the base pair would repeat the
  // question.
  ProductsWalk(C(), A(), B(), flag, true, count, out);
}

void GenMCMulEquation::MakeDistracters(long count, GenTriples* out) {
  NearMisses({A(), B(), C()}, ATOM_Multiply, count, out);
}

void GenMCMulEquation::MakeAltAnswers(long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  long steps = 0;
  // Starts at 1 or above, since y becomes the divisor of c × y ÷ y. For c = 12 and y = 2 the base
  // is 24 ÷ 2.
  for (int64_t y = GenRaiseToStep(std::max<int64_t>(s.b.begin, 1), s.bStep); y <= s.b.end && steps < kMaxWalk;
       y += s.bStep, ++steps) {
    if (!InRange(C() * y, s.c)) continue;
    m_alternative = {C(), y, C() * y};
    m_hasAlternative = true;
    QuotientsWalk(C(), y, true, count, out);
    return;
  }
}

void GenMCMulEquation::MakeAltDistracters(long count, GenTriples* out) {
  if (m_hasAlternative) NearMisses(m_alternative, ATOM_Multiply, count, out);
}

void GenMCDivEquation::MakeAnswers(long count, bool flag, GenTriples* out) { QuotientsWalk(A(), B(), flag, count, out); }

void GenMCDivEquation::MakeDistracters(long count, GenTriples* out) {
  NearMisses({A(), B(), C()}, ATOM_Multiply, count, out);
}

void GenMCDivEquation::MakeAltAnswers(long count, GenTriples* out) {
  const GenProblemSettings& s = Settings();
  // The base (x, y, a): the first x from the A range's begin with a partner
  // y on the B range's steps and x × y = a.
  long steps = 0;
  for (int64_t x = GenRaiseToStep(s.a.begin, s.aStep); x <= s.a.end && steps < kMaxWalk; x += s.aStep, ++steps) {
    int64_t y;
    // Zero is handled apart because a % 0 is undefined. It can be a factor only when a is 0, and
    // then any partner will do, so the first on the B range's steps is taken.
    if (x == 0) {
      if (A() != 0) continue;
      y = GenRaiseToStep(s.b.begin, s.bStep);
    } else {
      if (A() % x != 0) continue;
      y = A() / x;
    }
    if (!OnGrid(y, s.b, s.bStep)) continue;
    m_alternative = {x, y, A()};
    m_hasAlternative = true;
    ProductsWalk(A(), x, y, true, true, count, out);
    return;
  }
}

void GenMCDivEquation::MakeAltDistracters(long count, GenTriples* out) {
  if (m_hasAlternative) NearMisses(m_alternative, ATOM_Multiply, count, out);
}

// Makes a generator that owns its problem and passes to the caller; null for an unknown operator
// or, with addition, an unsupported comparison. The comparison matters for addition only, as the
// other operators ignore it. With swap, about half the calls turn addition into subtraction or
// multiplication into division, and this happens before the comparison is looked at.
GenMCEquation* GenMCEquationCreate(uint32_t op, bool swap, uint32_t comparison) {
  if (swap && GenRand() % 2 == 1) {
    if (op == ATOM_Add) op = ATOM_Subtract;
    else if (op == ATOM_Multiply) op = ATOM_Divide;
  }
  GenMathProblem* problem = nullptr;
  GenMCEquation* generator = nullptr;
  if (op == ATOM_Add) {
    if (comparison != ATOM_Equals && comparison != ATOM_LessThan && comparison != ATOM_LessThanOrEqual &&
        comparison != ATOM_GreaterThan && comparison != ATOM_GreaterThanOrEqual) {
      return nullptr;
    }
    problem = new GenAddProblem();
    if (!problem) return nullptr;
    if (comparison == ATOM_Equals) generator = new GenMCAddEquation(problem);
    else if (comparison == ATOM_LessThan) generator = new GenMCAddLTEquation(problem);
    else if (comparison == ATOM_LessThanOrEqual) generator = new GenMCAddLTEqEquation(problem);
    else if (comparison == ATOM_GreaterThan) generator = new GenMCAddGTEquation(problem);
    else generator = new GenMCAddGTEqEquation(problem);
  } else if (op == ATOM_Subtract) {
    problem = new GenSubProblem();
    generator = problem ? new GenMCSubEquation(problem) : nullptr;
  } else if (op == ATOM_Multiply) {
    problem = new GenMulProblem();
    generator = problem ? new GenMCMulEquation(problem) : nullptr;
  } else if (op == ATOM_Divide) {
    problem = new GenDivProblem();
    generator = problem ? new GenMCDivEquation(problem) : nullptr;
  } else {
    return nullptr;
  }
  // Without a generator the problem has no owner yet, so it is deleted here.
  if (!generator) delete problem;
  return generator;
}
