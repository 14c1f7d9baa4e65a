// Arithmetic facts: their fixed order, the carrying rule, and the shared
// shuffled order in which they are drawn.
#include "GenMathProblem.h"

#include "GenRandom.h"

#include <algorithm>

// More values of a than this make a walk too long to repeat per draw.
static constexpr int64_t kMaxAValues = 65536;
// Widening the B step stops after this many rounds; what is left over
// 4096 problems is then cut off.
static constexpr int kMaxWidenRounds = 4096;

static uint16_t s_table[GEN_MAX_PROBLEMS];
static long s_readPos = 0;
static long s_filledFor = -1;
static long s_multiplier = 1;

void GenMathProblemResetShared() {
  s_readPos = 0;
  s_filledFor = -1;
  s_multiplier = 1;
}

static int64_t CeilDiv(int64_t x, int64_t y) { return -GenFloorDiv(-x, y); }

static void ShuffleTable(long count) {
  for (long i = 0; i < count; ++i) s_table[i] = uint16_t(i);
  if (count < 2) return;  // two distinct positions do not exist
  for (long i = 0; i < count; ++i) {
    long x = GenRandBelow(count), y = GenRandBelow(count);
    while (y == x) y = GenRandBelow(count);
    std::swap(s_table[x], s_table[y]);
  }
}

static void FillTable(long count) {
  s_filledFor = count;
  s_readPos = 0;
  ShuffleTable(count);
}

bool GenHasCarry(long a, long b) {
  while (a > 10 || b > 10) {
    if (a % 10 + b % 10 > 9) return true;
    a /= 10;
    b /= 10;
  }
  return false;
}

GenMathProblem::GenMathProblem(uint32_t op)
    : m_count(0), m_index(-1), m_settings(), m_a(0), m_b(0), m_c(0), m_blank(ATOM_C), m_operator(op), m_multiplier(1) {
  m_settings.blankAt = ATOM_C;
  m_settings.targetType = ATOM_Equation;
  m_settings.answerType = ATOM_Number;
  m_settings.aStep = 1;
  m_settings.bStep = 1;
}

bool GenMathProblem::AcceptsCarry(long a, long b) const {
  if (m_operator != ATOM_Add && m_operator != ATOM_Subtract) return true;
  if (m_settings.regrouping == ATOM_RegroupNo) return !GenHasCarry(a, b);
  if (m_settings.regrouping == ATOM_RegroupOnly) return GenHasCarry(a, b);
  return true;
}

long GenMathProblem::CountProblems(long limit) {
  const GenProblemSettings& s = m_settings;
  const bool additive = m_operator == ATOM_Add || m_operator == ATOM_Subtract;
  const int64_t bStart = GenRaiseToStep(s.b.begin, s.bStep);
  const int64_t bStride = int64_t(s.bStep) * m_multiplier;
  long walked = 0;
  for (int64_t a = GenRaiseToStep(s.a.begin, s.aStep); a <= s.a.end; a += s.aStep) {
    // Only the b that can put c into the C range are visited; the order of
    // the facts stays the same.
    int64_t bLow = bStart, bHigh = s.b.end;
    if (additive) {
      bLow = std::max(bLow, int64_t(s.c.begin) - a);
      bHigh = std::min(bHigh, int64_t(s.c.end) - a);
    } else if (a > 0) {
      bLow = std::max(bLow, CeilDiv(s.c.begin, a));
      bHigh = std::min(bHigh, GenFloorDiv(s.c.end, a));
    }
    int64_t b = bLow > bStart ? bStart + CeilDiv(bLow - bStart, bStride) * bStride : bStart;
    for (; b <= bHigh; b += bStride) {
      int64_t c = additive ? a + b : a * b;
      if (c < s.c.begin || c > s.c.end) continue;
      if (!AcceptsCarry(long(a), long(b))) continue;
      m_a = long(a), m_b = long(b), m_c = long(c);
      if (++walked >= limit) return walked;
    }
  }
  return walked;
}

static bool Inverted(const GenRange& range) { return range.end < range.begin; }

bool GenMathProblem::Setup(const GenProblemSettings& settings) {
  if (Inverted(settings.a) || Inverted(settings.b) || Inverted(settings.c)) return false;
  if (settings.aStep <= 0 || settings.bStep <= 0) return false;
  if ((int64_t(settings.a.end) - settings.a.begin) / settings.aStep >= kMaxAValues) return false;
  m_settings = settings;
  m_used.clear();
  m_index = -1;
  m_multiplier = s_multiplier;
  m_count = CountProblems(GEN_MAX_PROBLEMS + 1);
  if (m_count == s_filledFor) return true;

  s_multiplier = m_multiplier = 1;
  m_count = CountProblems(GEN_MAX_PROBLEMS + 1);
  // Widening stops where it can take no more b away: once the stride passes
  // the B range, every a keeps one b at most.
  const int64_t bWidth = int64_t(settings.b.end) - GenRaiseToStep(settings.b.begin, settings.bStep);
  for (int round = 0; m_count > GEN_MAX_PROBLEMS && round < kMaxWidenRounds; ++round) {
    if (int64_t(settings.bStep) * s_multiplier > bWidth) break;
    s_multiplier += 1 + GenRandBelow(2);
    if (s_multiplier % 10 == 0) s_multiplier += 1;
    m_multiplier = s_multiplier;
    m_count = CountProblems(GEN_MAX_PROBLEMS + 1);
  }
  m_count = std::min(m_count, GEN_MAX_PROBLEMS);
  FillTable(m_count);
  return true;
}

bool GenDivProblem::Setup(const GenProblemSettings& settings) {
  GenProblemSettings divisor = settings;
  if (divisor.b.begin == 0) divisor.b.begin = divisor.bStep;
  return GenMathProblem::Setup(divisor);
}

long GenMathProblem::Draw(bool unique) {
  if (m_count <= 0) return -1;
  // Another generator may have filled the shared table for its own count
  // since this one was set up.
  if (s_filledFor != m_count) FillTable(m_count);
  long first = -1;
  for (long draws = 0;; ++draws) {
    if (s_readPos >= m_count) {
      ShuffleTable(m_count);
      s_readPos = 0;
    }
    long k = s_table[s_readPos++];
    CountProblems(k + 1);
    m_index = k;
    if (!unique) return k;
    long value = m_blank == ATOM_A ? m_a : m_blank == ATOM_B ? m_b : m_c;
    if (m_used.insert(value).second) return k;
    // Every value was given: the first fact drawn comes round again within
    // two passes of the table and is taken.
    if (k == first || draws > 2 * m_count) return k;
    if (first < 0) first = k;
  }
}
