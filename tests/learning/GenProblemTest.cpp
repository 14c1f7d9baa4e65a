// Arithmetic problem generators (the fixed order of facts, the carrying
// rule, the shared shuffled order and its limits), the shuffled visiting
// orders kept in store records, and the guarded random draws. Every test
// draws from a seeded source of its own, so runs repeat exactly.
#include "GenMCEquation.h"
#include "GenMathProblem.h"
#include "GenRandom.h"
#include "GenShuffledOrder.h"
#include "GenTestRows.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

class GenProblemTest : public ::testing::Test {
protected:
  void SetUp() override { Reseed(7); }
  void TearDown() override {
    GenSetRandomSource(nullptr, nullptr);
    GenMathProblemResetShared();
  }
  static void Reseed(uint32_t seed) {
    g_seed = seed;
    GenSetRandomSource(Seeded, nullptr);
    GenMathProblemResetShared();
  }
};

GenProblemSettings Settings(GenRange a, GenRange b, GenRange c, long aStep = 1, long bStep = 1,
                            uint32_t regrouping = ATOM_RegroupAllow) {
  GenProblemSettings s{};
  s.a = a, s.b = b, s.c = c;
  s.aStep = aStep, s.bStep = bStep;
  s.blankAt = ATOM_C;
  s.comparison = ATOM_Equals;
  s.regrouping = regrouping;
  return s;
}

// Every fact of one shuffled cycle.
std::vector<std::pair<long, long>> DrawCycle(GenMathProblem& problem) {
  std::vector<std::pair<long, long>> facts;
  for (long i = 0; i < problem.GetProblemCount(); ++i) {
    EXPECT_GE(problem.Draw(false), 0);
    facts.push_back({problem.GetA(), problem.GetB()});
  }
  return facts;
}

TEST_F(GenProblemTest, CarryIsFoundColumnByColumnAboveTen) {
  struct Case {
    long a, b;
    bool carry;
  } cases[] = {
      {5, 7, false},    // both 10 or less: never a carry
      {10, 10, false},  //
      {15, 7, true},    // 5 + 7 in the ones
      {12, 5, false},   //
      {19, 1, true},    // 9 + 1 = 10
      {150, 60, true},  // 5 + 6 in the tens
      {123, 456, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GenHasCarry(c.a, c.b), c.carry) << c.a << " + " << c.b;
}

TEST_F(GenProblemTest, RegroupingRulesFilterTheFacts) {
  GenAddProblem no;
  ASSERT_TRUE(no.Setup(Settings({1, 20}, {1, 9}, {0, 100}, 1, 1, ATOM_RegroupNo)));
  EXPECT_TRUE(no.AcceptsCarry(5, 7));
  EXPECT_FALSE(no.AcceptsCarry(15, 7));
  for (auto [a, b] : DrawCycle(no)) EXPECT_FALSE(GenHasCarry(a, b)) << a << " + " << b;

  GenAddProblem only;
  ASSERT_TRUE(only.Setup(Settings({0, 9}, {0, 9}, {0, 18}, 1, 1, ATOM_RegroupOnly)));
  EXPECT_EQ(only.GetProblemCount(), 0);
  EXPECT_EQ(only.Draw(false), -1);

  // Multiplication knows no carrying rule.
  GenMulProblem product;
  ASSERT_TRUE(product.Setup(Settings({0, 9}, {0, 9}, {0, 81}, 1, 1, ATOM_RegroupOnly)));
  EXPECT_EQ(product.GetProblemCount(), 100);
}

TEST_F(GenProblemTest, FactsHonourRangesAndSteps) {
  GenAddProblem add;
  ASSERT_TRUE(add.Setup(Settings({3, 20}, {1, 13}, {10, 25}, 4, 3)));
  std::set<std::pair<long, long>> expected;
  for (long a = 4; a <= 20; a += 4)
    for (long b = 3; b <= 13; b += 3)
      if (a + b >= 10 && a + b <= 25) expected.insert({a, b});
  ASSERT_EQ(add.GetProblemCount(), long(expected.size()));
  for (int cycle = 0; cycle < 2; ++cycle) {
    auto facts = DrawCycle(add);
    EXPECT_EQ((std::set<std::pair<long, long>>(facts.begin(), facts.end())), expected) << "cycle " << cycle;
    EXPECT_EQ(add.GetC(), add.GetA() + add.GetB());
  }

  // A division's divisor starts at its step when the B range starts at 0.
  GenDivProblem divide;
  ASSERT_TRUE(divide.Setup(Settings({1, 3}, {0, 8}, {0, 100}, 1, 2)));
  EXPECT_EQ(divide.GetProblemCount(), 12);
  for (auto [a, b] : DrawCycle(divide)) EXPECT_TRUE(b == 2 || b == 4 || b == 6 || b == 8) << b;
}

TEST_F(GenProblemTest, WideSpacesAreCutToTheTableAndDrawnOncePerCycle) {
  GenMulProblem wide;
  ASSERT_TRUE(wide.Setup(Settings({0, 64}, {0, 64}, {0, 10000})));
  long count = wide.GetProblemCount();
  EXPECT_GT(count, 1000);
  EXPECT_LE(count, GEN_MAX_PROBLEMS);
  auto facts = DrawCycle(wide);
  EXPECT_EQ(long(std::set<std::pair<long, long>>(facts.begin(), facts.end()).size()), count);

  // More values of a than the table holds cannot be thinned by the B step:
  // the widening ends and the first 4096 facts are used.
  GenAddProblem tall;
  ASSERT_TRUE(tall.Setup(Settings({0, 5000}, {0, 10}, {0, 6000})));
  EXPECT_EQ(tall.GetProblemCount(), GEN_MAX_PROBLEMS);
  EXPECT_GE(tall.Draw(true), 0);
}

TEST_F(GenProblemTest, SetupsOfTheSameCountShareTheOrder) {
  std::vector<std::pair<long, long>> whole;
  {
    GenAddProblem first;
    ASSERT_TRUE(first.Setup(Settings({0, 2}, {0, 2}, {0, 4})));
    whole = DrawCycle(first);
  }
  Reseed(7);
  GenAddProblem first, second;
  ASSERT_TRUE(first.Setup(Settings({0, 2}, {0, 2}, {0, 4})));
  for (int i = 0; i < 4; ++i) first.Draw(false);
  ASSERT_TRUE(second.Setup(Settings({10, 12}, {0, 2}, {0, 100})));
  ASSERT_EQ(second.GetProblemCount(), 9);
  second.Draw(false);
  EXPECT_EQ(second.GetA(), whole[4].first + 10);
  EXPECT_EQ(second.GetB(), whole[4].second);
}

TEST_F(GenProblemTest, UniqueDrawsAvoidUsedValuesUntilAllAreUsed) {
  GenAddProblem add;
  ASSERT_TRUE(add.Setup(Settings({0, 3}, {0, 3}, {0, 6})));
  add.SetBlankPosition(ATOM_C);
  std::set<long> sums;
  for (int i = 0; i < 7; ++i) {
    add.Draw(true);
    sums.insert(add.GetC());
  }
  EXPECT_EQ(sums.size(), 7u);  // 0 .. 6, each once
  add.Draw(true);              // all used: a draw still ends
  EXPECT_EQ(add.GetC(), add.GetA() + add.GetB());
}

TEST_F(GenProblemTest, BadSetupsAndEmptySpacesEndAtOnce) {
  struct Case {
    const char* what;
    GenProblemSettings settings;
  } refused[] = {
      {"A step 0", Settings({0, 9}, {0, 9}, {0, 18}, 0, 1)},
      {"B step 0", Settings({0, 9}, {0, 9}, {0, 18}, 1, 0)},
      {"negative step", Settings({0, 9}, {0, 9}, {0, 18}, -1, 1)},
      {"inverted A", Settings({9, 0}, {0, 9}, {0, 18})},
      {"inverted C", Settings({0, 9}, {0, 9}, {18, 0})},
  };
  for (const Case& c : refused) {
    std::unique_ptr<GenMCEquation> math(GenMCEquationCreate(ATOM_Add, false, ATOM_Equals));
    EXPECT_FALSE(math->SetupProblem(c.settings)) << c.what;
  }

  // hi = lo: one fact, drawn again and again.
  // The game's own road: create, set up, draw.
  std::unique_ptr<GenMCEquation> one(GenMCEquationCreate(ATOM_Multiply, false, ATOM_Equals));
  ASSERT_TRUE(one->SetupProblem(Settings({3, 3}, {4, 4}, {0, 100})));
  long a, b, c;
  uint32_t op;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(one->GetNextProblem(&a, &b, &c, &op));
    EXPECT_EQ(c, 12);
    EXPECT_EQ(op, ATOM_Multiply);
  }

  std::unique_ptr<GenMCEquation> none(GenMCEquationCreate(ATOM_Add, false, ATOM_Equals));
  ASSERT_TRUE(none->SetupProblem(Settings({0, 9}, {0, 9}, {50, 60})));
  EXPECT_EQ(none->GetProblemCount(), 0);
  EXPECT_FALSE(none->GetNextProblem(&a, &b, &c, &op));
}

TEST_F(GenProblemTest, RandomDrawsNeverDivideByZero) {
  EXPECT_EQ(GenRandBelow(0), 0);
  EXPECT_EQ(GenRandBelow(-5), 0);
  EXPECT_EQ(GenRandRange(4, 4), 4);
  EXPECT_EQ(GenRandRange(9, 2), 9);
  for (int i = 0; i < 100; ++i) {
    int32_t v = GenRandRange(-3, 3);
    EXPECT_TRUE(v >= -3 && v <= 3) << v;
  }
}

TEST_F(GenProblemTest, ShuffledOrdersLastAndMoveOn) {
  UtData store;
  UtDict* record = store.CreateContainer(nullptr, UtString("order", R0_STRING_ANSI), false);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(ShuffledOrderInit(0, &store, record, false));  // nothing to order

  ASSERT_TRUE(ShuffledOrderInit(5, &store, record, false));
  std::set<long> seen;
  for (int i = 0; i < 5; ++i) {
    seen.insert(ShuffledOrderCurrent(&store, record));
    ShuffledOrderNext(&store, record);
  }
  EXPECT_EQ(seen, (std::set<long>{0, 1, 2, 3, 4}));

  // An existing order is kept without the unique flag.
  long current = ShuffledOrderCurrent(&store, record);
  EXPECT_FALSE(ShuffledOrderInit(5, &store, record, false));
  EXPECT_EQ(ShuffledOrderCurrent(&store, record), current);

  // With it the order is re-arranged and still a permutation.
  EXPECT_TRUE(ShuffledOrderInit(5, &store, record, true));
  seen.clear();
  for (int i = 0; i < 5; ++i) {
    seen.insert(ShuffledOrderCurrent(&store, record));
    ShuffledOrderNext(&store, record);
  }
  EXPECT_EQ(seen, (std::set<long>{0, 1, 2, 3, 4}));
}

}  // namespace
