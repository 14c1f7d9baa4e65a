// Odd and even, rounding, expanded form and place value items.
#include "GenNumberSense.h"

#include "GenRandom.h"
#include "GenText.h"
#include "TallyAtoms.h"

#include <algorithm>
#include <set>
#include <string>

// A parity or a fresh number is looked for this many draws at most, so a
// range that lacks one ends the item instead of the program.
static constexpr int kDraws = 32;
// Draws in a row that find nothing new end a fill of random numbers.
static constexpr int kFailedDraws = 10;

// Maps each index in values to its rank in ascending order, counted from 1: {30, 10, 20} gives 0
// to 3, 1 to 1 and 2 to 2. Equal values rank in index order, because the pairs compare by index
// next.
void GenNumberSequence(const std::vector<long>& values, GenSequenceMap* sequence) {
  std::vector<std::pair<long, uint32_t>> order;
  for (size_t i = 0; i < values.size(); ++i) order.push_back({values[i], uint32_t(i)});
  std::stable_sort(order.begin(), order.end());
  for (size_t rank = 0; rank < order.size(); ++rank) (*sequence)[order[rank].second] = uint32_t(rank + 1);
}

// Writes the answers and, with a single correct one, their sequence.
static bool Finish(const std::vector<long>& right, const std::vector<long>& wrong, uint32_t minCorrect,
                   uint32_t minDistracters, GenTexts* correct, GenTexts* distracters, GenSequenceMap* sequence,
                   bool expanded) {
  // Checked before anything is written, so a refused item leaves the caller's lists and sequence
  // untouched.
  if (right.empty() || right.size() < minCorrect || wrong.size() < minDistracters) return false;
  auto text = [&](long n) {
    UtString t;
    if (expanded) ExpandedFormText(n, &t);
    else t.AssignLong(n);
    return t;
  };
  for (long n : right) correct->push_back(text(n));
  for (long n : wrong) distracters->push_back(text(n));
  // The sequence counts the correct answer as index 0 and the distracters from 1 on, in the order
  // they were pushed.
  if (right.size() == 1) {
    std::vector<long> all(right);
    all.insert(all.end(), wrong.begin(), wrong.end());
    GenNumberSequence(all, sequence);
  }
  return true;
}

// Compared and subtracted as long, so more correct answers than the preferred total give 0 rather
// than a wrapped unsigned number: 4 and 1 give 3, 2 and 3 give 0.
static long DistracterCount(uint32_t preferredTotal, size_t correct) {
  return long(preferredTotal) > long(correct) ? long(preferredTotal) - long(correct) : 0;
}

static bool Contains(const std::vector<long>& list, long n) { return std::find(list.begin(), list.end(), n) != list.end(); }

bool GenNumberMC::Setup(long begin, long end, long) {
  // Keeps the width passed to GenRandBelow at 1 or more.
  if (begin >= end) return false;
  m_begin = begin, m_end = end;
  return true;
}

// The end itself is not drawn: a range of 1 to 10 gives 1 to 9.
long GenNumberMC::DrawNumber() const { return long(m_begin + GenRandBelow(int64_t(m_end) - m_begin)); }

// Odd and even --------------------------------------------------------------

bool GenOddEvenMC::Setup(long begin, long end, long kind) {
  if (!GenNumberMC::Setup(begin, end, kind)) return false;
  m_kind = uint32_t(kind);
  return true;
}

bool GenOddEvenMC::Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool, GenTexts* correct,
                            uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters,
                            GenSequenceMap* sequence, bool) {
  // Any kind other than Mixed and Odd asks for even numbers.
  bool odd = m_kind == ATOM_Mixed ? GenRand() % 2 == 1 : m_kind == ATOM_Odd;
  question->Assign(odd ? "odd" : "even", R0_STRING_ANSI);
  auto drawOfParity = [&](bool wantOdd, long* out) {
    for (int i = 0; i < kDraws; ++i) {
      long n = DrawNumber();
      // The bit test also works below zero, where n % 2 would give -1 for an odd number. The out
      // value is set only on success.
      if (((n & 1) != 0) == wantOdd) return *out = n, true;
    }
    return false;
  };
  std::vector<long> right, wrong;
  long n;
  // Repeats use up tries, so a small range ends with fewer answers: for 1 to 5 and odd, only 1 and
  // 3 can be found, whatever the capacity.
  for (uint32_t i = 0; i < 3 * correctCapacity && right.size() < correctCapacity; ++i) {
    if (drawOfParity(odd, &n) && !Contains(right, n)) right.push_back(n);
  }
  if (right.empty() || right.size() < minCorrect) return false;
  long count = DistracterCount(preferredTotal, right.size());
  // Distracters have the opposite parity, so they cannot coincide with a correct answer and are
  // compared only among themselves.
  for (long i = 0; i < 3 * count && long(wrong.size()) < count; ++i) {
    if (drawOfParity(!odd, &n) && !Contains(wrong, n)) wrong.push_back(n);
  }
  return Finish(right, wrong, minCorrect, minDistracters, correct, distracters, sequence, false);
}

// Rounding ---------------------------------------------------------------------

static long RoundTo(long n, long unit) {
  // Floor division puts down at or below n for negative numbers too, and a half goes up: for unit
  // 10, 25 gives 30, -14 gives -10 and -25 gives -20.
  long down = long(GenFloorDiv(n, unit) * unit);
  return n - down < unit * 5 / 10 ? down : down + unit;
}

bool GenRoundingMC::Setup(long begin, long end, long unit) {
  // A unit of 0 is a multiple of 10 but rounds nothing: refused.
  if (unit <= 0 || unit % 10 != 0 || !GenNumberMC::Setup(begin, end, unit)) return false;
  m_unit = unit;
  return true;
}

bool GenRoundingMC::Generate(UtString* question, uint32_t, uint32_t minCorrect, bool, GenTexts* correct,
                             uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters,
                             GenSequenceMap* sequence, bool) {
  // Rounding has a single right answer, so a request for more cannot be met.
  if (minCorrect > 1) return false;
  long n = DrawNumber();
  // A multiple of the unit would be its own answer, so it is drawn again, up to 32 times.
  for (int i = 0; n % m_unit == 0; ++i) {
    if (i == kDraws) return false;  // the range holds only multiples
    n = DrawNumber();
  }
  // With unit 10 and a range end above 99, a number ending in 5 is moved 1 to 4 up or down, which
  // avoids the tie: 145 becomes 141 to 144 or 146 to 149, never a multiple of 10.
  if (m_unit == 10 && m_end > 99 && (n % 10 == 5 || n % 10 == -5)) {
    long r = GenRand() % 4 + 1;
    n += GenRand() % 2 == 0 ? -r : r;
  }
  question->AssignLong(n);
  long answer = RoundTo(n, m_unit), down = long(GenFloorDiv(n, m_unit) * m_unit);
  std::vector<long> right = {answer}, wrong;
  long count = DistracterCount(preferredTotal, 1);
  auto add = [&](long x) {
    if (long(wrong.size()) < count && x != answer && !Contains(wrong, x)) wrong.push_back(x);
  };
  // The neighbour on the wrong side comes first: 47 to the nearest 10 is 50, so 40 is offered.
  long other = answer == down ? down + m_unit : down;
  add(other);
  // Next come roundings to a unit ten times coarser and ten times finer. For 347, unit 100 and
  // range 1 to 1000, the answer is 300 and the distracters run 400, 0, 350. A finer unit of 1 is
  // left out, as it rounds nothing.
  if (m_end >= 10 * m_unit) add(RoundTo(n, 10 * m_unit));
  long tenth = m_unit / 10;
  if (tenth >= m_begin && tenth > 1) add(RoundTo(n, tenth));
  // Remaining places are filled with other rounded draws; whether a short list will do is left to
  // Finish.
  for (int failed = 0; long(wrong.size()) < count && failed < kFailedDraws;) {
    size_t before = wrong.size();
    add(RoundTo(DrawNumber(), m_unit));
    failed = wrong.size() > before ? 0 : failed + 1;
  }
  return Finish(right, wrong, minCorrect, minDistracters, correct, distracters, sequence, false);
}

// Expanded form -----------------------------------------------------------------

bool GenExpFormMC::Setup(long begin, long end, long kind) {
  if (!GenNumberMC::Setup(begin, end, kind)) return false;
  m_kind = uint32_t(kind);
  // Uniqueness runs from one Setup to the next.
  m_asked.clear();
  return true;
}

static long PowerOfTen(int exponent) {
  long value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

static int DigitAt(long n, int fromEnd) { return int((n / PowerOfTen(fromEnd)) % 10); }

// The number with two of its digits swapped (positions counted from the
// last digit, missing ones 0); leading zeros drop away.
static long SwapDigits(long n, int p, int q) {
  // Each digit's difference is added at the other's place: 347 with positions 0 and 2 is 347 - 4 +
  // 400 = 743.
  int dp = DigitAt(n, p), dq = DigitAt(n, q);
  return n + (dq - dp) * PowerOfTen(p) + (dp - dq) * PowerOfTen(q);
}

static int DigitCount(long n) { return int(std::to_string(n).size()); }

bool GenExpFormMC::Generate(UtString* question, uint32_t, uint32_t minCorrect, bool unique, GenTexts* correct,
                            uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters,
                            GenSequenceMap* sequence, bool) {
  if (minCorrect >= 2) return false;
  long n = DrawNumber();
  if (unique) {
    auto asked = [&](long x) {
      return std::any_of(m_asked.begin(), m_asked.end(), [&](const auto& entry) { return entry.second == x; });
    };
    // The redraw limit grows with the numbers already asked: after 4 of them, 44 redraws are
    // allowed before the item is given up.
    long passes = 11 * long(std::max<size_t>(1, m_asked.size()));
    for (long i = 0; asked(n); ++i) {
      if (i == passes) return false;
      n = DrawNumber();
    }
    // The running count serves as key, and entries are only added between setups, so keys do not
    // collide. A number refused below for its length stays listed as asked.
    m_asked[long(m_asked.size())] = n;
  }
  bool kindExpanded = m_kind == ATOM_Mixed ? GenRand() % 2 != 0 : m_kind == ATOM_Expanded;
  UtString expanded;
  ExpandedFormText(n, &expanded);
  if (expanded.GetLength() == 0) return false;  // 5 digits or more
  if (kindExpanded) *question = expanded;
  else question->AssignLong(n);

  std::vector<long> right = {n}, wrong;
  long count = DistracterCount(preferredTotal, 1);
  auto add = [&](long x) {
    UtString text;
    ExpandedFormText(x, &text);
    // A candidate without an expanded form is dropped even when the answers are bare numbers.
    if (long(wrong.size()) < count && x != n && !Contains(wrong, x) && text.GetLength() > 0) wrong.push_back(x);
  };
  // Pairs of digit positions to swap, counted from the last digit. Only the last three take part,
  // so a four-digit number keeps its first digit.
  std::vector<std::pair<int, int>> plan;
  int digits = DigitCount(n);
  if (digits >= 2) plan.push_back({0, 1});
  if (digits >= 3) plan.push_back({0, 2}), plan.push_back({1, 2});
  // Shuffled so that, when there is room for fewer distracters than pairs, the swaps used vary.
  for (int i = 0; i < 10 && plan.size() >= 2; ++i) std::swap(plan[GenRandBelow(long(plan.size()))], plan[GenRandBelow(long(plan.size()))]);
  for (auto [p, q] : plan) {
    if (DigitAt(n, p) != DigitAt(n, q)) add(SwapDigits(n, p, q));
  }
  for (int failed = 0; long(wrong.size()) < count && failed < kFailedDraws;) {
    size_t before = wrong.size();
    add(DrawNumber());
    failed = wrong.size() > before ? 0 : failed + 1;
  }
  // The answers are written in the other form than the question.
  return Finish(right, wrong, minCorrect, minDistracters, correct, distracters, sequence, !kindExpanded);
}

// Place value -------------------------------------------------------------------

bool GenPlaceValueMC::Setup(long begin, long end, long place) {
  if (!GenNumberMC::Setup(begin, end, place)) return false;
  // Counts the powers of ten below end, at most 10, and notes which one equals place. An end of
  // 1000 gives three places, and place 100 is then index 2; a place such as 50 matches none.
  m_places = 0;
  m_asked = -1;
  for (int64_t value = 1; value < end && m_places < 10; value *= 10, ++m_places) {
    if (value == place) m_asked = m_places;
  }
  if (m_asked < 0) return false;  // no such place below the end
  m_place = place;
  return true;
}

bool GenPlaceValueMC::Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool,
                               GenTexts* correct, uint32_t minDistracters, uint32_t preferredTotal,
                               GenTexts* distracters, GenSequenceMap* sequence, bool) {
  // Each place gets its own shuffle of the digits 0 to 9. Row i across the places later forms one
  // number, so a place does not repeat a digit within the ten rows.
  for (int p = 0; p < m_places; ++p) {
    for (int i = 0; i < 10; ++i) m_digits[p][i] = i;
    for (int i = 0; i < 10; ++i) {
      int x = GenRandBelow(10), y = GenRandBelow(10);
      while (y == x) y = GenRandBelow(10);
      std::swap(m_digits[p][x], m_digits[p][y]);
    }
  }
  const bool highest = m_asked == m_places - 1;
  // The highest place takes 1 to 9, since a 0 there would vanish from the written number.
  const int d = highest ? GenRand() % 9 + 1 : GenRand() % 10;
  question->AssignLong(long(d));
  auto number = [&](const int* column) {
    int64_t n = 0;
    for (int p = 0; p < m_places; ++p) n += int64_t(column[p]) * PowerOfTen(p);
    return n;
  };
  // Both ends count here, unlike in DrawNumber.
  auto inRange = [&](int64_t n) { return n >= m_begin && n <= m_end; };
  auto digitAt = [&](int64_t n) { return int((n / m_place) % 10); };

  std::vector<long> right, wrong;
  int column[10];
  for (int i = 0; i < 10 && right.size() < correctCapacity; ++i) {
    // The asked place is fixed to d and the others come from row i: with d = 4 in the tens, 7
    // above and 2 below, the number is 742. With a single place every row gives d itself, and only
    // one is kept.
    for (int p = 0; p < m_places; ++p) column[p] = p == m_asked ? d : m_digits[p][i];
    int64_t n = number(column);
    if (inRange(n) && !Contains(right, long(n))) right.push_back(long(n));
  }
  if (right.empty() || right.size() < minCorrect) return false;

  long count = DistracterCount(preferredTotal, right.size());
  auto add = [&](int64_t n) {
    // Requiring another digit at the asked place is what makes the number a wrong answer.
    if (long(wrong.size()) < count && inRange(n) && digitAt(n) != d && !Contains(wrong, long(n))) wrong.push_back(long(n));
  };
  // Swaps that move the asked place's digit, within the places there are.
  static const int kSwaps[3][2][2] = {{{0, 1}, {0, 2}}, {{0, 1}, {1, 2}}, {{0, 2}, {1, 2}}};
  std::vector<std::pair<int, int>> plan;
  // The swap table has rows for the lowest three places only; higher ones rely on the rows further
  // down.
  if (m_asked < 3) {
    for (auto& pair : kSwaps[m_asked]) {
      if (pair[1] < m_places) plan.push_back({pair[0], pair[1]});
    }
  }
  if (plan.size() >= 2 && GenRand() % 2) std::swap(plan[0], plan[1]);
  const long reference = right[0];
  for (auto [p, q] : plan) {
    // For 742 asked about 4 in the tens, the swaps give 724 and 472. Equal digits are skipped, as
    // swapping them changes nothing.
    if (DigitAt(reference, p) != DigitAt(reference, q)) add(SwapDigits(reference, p, q));
  }
  // With a single place, d has nowhere else to go, so no distracters are made and Finish refuses
  // the item if any are required.
  for (int i = 0; i < 10 && long(wrong.size()) < count && m_places > 1; ++i) {
    for (int p = 0; p < m_places; ++p) column[p] = m_digits[p][i];
    if (column[m_asked] == d) continue;
    bool elsewhere = false;
    for (int p = 0; p < m_places; ++p) elsewhere = elsewhere || (p != m_asked && column[p] == d);
    if (!elsewhere) {
      // Picks among the places other than the asked one by stepping over it: with three places and
      // the middle one asked, a draw of 1 becomes 2.
      int other = GenRandBelow(m_places - 1);
      if (other >= m_asked) ++other;
      if (d == 0 && other == m_places - 1) --other;  // no leading 0
      // Reached when avoiding the leading 0 moved the choice back onto the asked place; writing d
      // there would make the number correct, so the row is skipped.
      if (other == m_asked) continue;
      column[other] = d;
    }
    add(number(column));
  }
  return Finish(right, wrong, minCorrect, minDistracters, correct, distracters, sequence, false);
}
