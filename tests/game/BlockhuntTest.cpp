// The cube puzzle: its equation check (values from the cubes, division
// truncating towards zero, a zero divisor right only for 0), boards laid
// out from the real library's content by start state and operator kinds,
// and boards played with scripted mouse drags on the real device: wrong
// checks up to the third, which rebuilds the board, a two-equation board's
// second stage, the end timer that completes the mission once and keeps
// the button from arming, and a number cube dropped over the tray.
#include "BlockhuntSupport.h"

#include "GameFlow.h"
#include "LevelProcedures.h"
#include "UtTable.h"

#include <climits>
#include <initializer_list>
#include <set>

namespace blockhunt {
namespace {

TEST(BlockhuntEquationTest, TheOperatorCubeChoosesTheOperationAndDivisionTruncatesTowardsZero) {
  BlockhuntReset();
  for (uint32_t i = 0; i < BLOCKHUNT_OPERATOR_CUBES; ++i) g_BlockhuntBoard.operatorCubeIds[i] = 0x900 + i;
  const uint32_t add = 0x903, subtract = 0x90F, multiply = 0x910, divide = 0x91F, stranger = 0x777;
  struct Case {
    int32_t a, b, c;
    uint32_t cube;
    bool right;
  };
  const Case cases[] = {
      {1, 4, 5, add, true},   {2, 3, 5, add, true},  // not the generated equation, but it holds
      {2, 3, 6, add, false},  {9, 4, 5, subtract, true}, {4, 9, -5, subtract, true}, {4, 9, 5, subtract, false},
      {3, 4, 12, multiply, true}, {3, 4, 7, multiply, false}, {7, 2, 3, divide, true}, {9, 2, 4, divide, true},
      {-7, 2, -3, divide, true},  {7, 2, 4, divide, false},   {5, 0, 0, divide, true}, {5, 0, 5, divide, false},
      {0, 0, 0, divide, true},    {2, 2, 9, stranger, true},  // not one of the board's cubes
      {INT_MIN, -1, INT_MIN, divide, false},  // the quotient does not fit: wrong, not a fault
      {65536, 65536, 0, multiply, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlockhuntCheckEquation(c.a, c.b, c.c, c.cube), c.right) << c.a << " " << c.b << " " << c.c;
  EXPECT_STREQ(OperatorSymbol(0), "+");
  EXPECT_STREQ(OperatorSymbol(3), "/");
  EXPECT_STREQ(OperatorSymbol(7), "+");
  BlockhuntReset();
}

TEST(BlockhuntEquationTest, TheDevelopersLineShowsTheContentsEquations) {
  QuestionSetReset();
  const int32_t numbers[12] = {1, 4, 5, 9, 3, 6, 2, 3, 6, 8, 2, 4};
  std::copy(numbers, numbers + 12, g_QuestionSet.BoardNumbers);
  const uint32_t operations[4] = {0, 1, 2, 3};
  std::copy(operations, operations + 4, g_QuestionSet.EquationOperations);
  UtString line;
  for (auto [count, text] : {std::pair{2u, "The Answers:   1+4=5    9-3=6    "},
                             {4u, "The Answers:   1+4=5    9-3=6    2x3=6    8/2=4"}}) {
    g_QuestionSet.QuestionCount = count;
    BlockhuntAnswersLine(&line);
    EXPECT_EQ(SqTextOf(line), text);
  }
  QuestionSetReset();
}

struct LayoutCase {
  int32_t startState;
  const char* numbers;    // per equation slot: g given, e empty
  const char* operators;  // per row
  int trayOperators;
};

// Given slots hold their cubes locked under their markers; the operators
// of one kind are all given, whatever the flags, and leave the tray empty.
class BlockhuntLayoutTest : public BlockhuntTest {
protected:
  void ExpectLayouts(const char* lesson, uint32_t kinds, std::initializer_list<LayoutCase> cases) {
    bool first = true;
    for (const LayoutCase& c : cases) {
      SCOPED_TRACE(std::string(lesson) + " " + std::to_string(c.startState));
      if (first) {
        ASSERT_NO_FATAL_FAILURE(StartBoard(lesson, 4, c.startState));
      } else {
        ASSERT_NO_FATAL_FAILURE(RestartBoard(lesson, c.startState));
      }
      first = false;
      ExpectLayout(c, kinds);
    }
  }
  void ExpectLayout(const LayoutCase& c, uint32_t kinds) {
    const BlockhuntBoard& board = g_BlockhuntBoard;
    ASSERT_EQ(g_QuestionSet.QuestionCount, 4u);
    EXPECT_EQ(g_QuestionSet.OperationKinds, kinds);
    EXPECT_EQ(g_QuestionSet.BoardCount, 14u) << "12 equation numbers and the 2 extras asked for";
    auto letter = [](int32_t state) { return state == SlotGiven ? 'g' : state == SlotEmpty ? 'e' : '?'; };
    std::string numbers, operators;
    for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_SLOTS; ++s) numbers += letter(board.numberEquationStates[s]);
    for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r) operators += letter(board.operatorEquationStates[r]);
    const std::string expected = c.numbers;
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(operators, c.operators);
    EXPECT_EQ(Count(board.operatorTrayStates, BLOCKHUNT_OPERATOR_TRAY, SlotFilled), c.trayOperators);
    EXPECT_EQ(Count(board.numberTrayStates, BLOCKHUNT_NUMBER_CUBES, SlotFilled),
              14 - int(std::count(expected.begin(), expected.end(), 'g')));
    // Read in the level's heap, checked in the global one.
    int shownOperators = 0;
    std::vector<float> givenHeights;
    std::vector<uint32_t> givenKinds, wantedKinds;
    std::string locks;
    {
      SqScopedHeapId level(RsLevelGetActiveHeap());
      for (uint32_t id : board.operatorCubeIds) shownOperators += GetDrawObject(id)->GetVisibility();
      for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r) {
        if (board.operatorEquationStates[r] != SlotGiven) continue;
        MpVector3D at = {};
        GetDrawObject(board.operatorEquationCubeIds[r])->GetPosition(&at, OB_SPACE_WORLD);
        givenHeights.push_back(at.y - OperatorSlotAt(r)[1]);
        const uint32_t* ids = board.operatorCubeIds;
        givenKinds.push_back(uint32_t(std::find(ids, ids + 32, board.operatorEquationCubeIds[r]) - ids) / 8);
        wantedKinds.push_back(g_QuestionSet.EquationOperations[r]);
      }
      for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_SLOTS; ++s)
        locks += GetDrawObject(board.numberLockIds[s])->GetVisibility() ? 'g' : 'e';
    }
    EXPECT_EQ(shownOperators, int(std::count(operators.begin(), operators.end(), 'g')) + c.trayOperators);
    if (kinds == 1) EXPECT_EQ(std::set<uint32_t>(givenKinds.begin(), givenKinds.end()).size(), 1u);
    else EXPECT_EQ(givenKinds, wantedKinds);
    for (float height : givenHeights) EXPECT_FLOAT_EQ(height, 0);
    EXPECT_EQ(locks, expected) << "a lock marker on each given slot";
    EXPECT_TRUE(g_sqBoxes.empty()) << g_sqBoxes.front().text;
  }
};

TEST_F(BlockhuntLayoutTest, OneOperatorKindGivesEveryOperatorAndLeavesTheTrayWithout) {
  ExpectLayouts("Sums", 1, {{4, "eegeegeegeeg", "gggg", 0}, {8, "egggeegegege", "gggg", 0}});
}

TEST_F(BlockhuntLayoutTest, TwoOperatorKindsPutTheOperatorsNotGivenInTheTrayTwice) {
  // Start state 8 gives the operators of rows 1 and 3: rows 0 and 2 lie in
  // the tray, with a second cube of each row's kind in slots 4 to 7.
  ExpectLayouts("Mixed", 2, {{8, "egggeegegege", "egeg", 6}, {4, "eegeegeegeeg", "gggg", 0}});
}

// Two equations of 1 + 4 = 5 with the extras 2 and 3, every c and operator
// given: rows 0 and 1 first, then rows 2 and 3 with content fetched again.
TEST_F(BlockhuntTest, ScriptedDragsCheckTheBoardThroughItsStagesToOneCompletion) {
  UtTable* track = new UtTable;  // in the global heap; the reset frees it
  track->AddColumn<UtString>(1);
  for (uint32_t row = 0; row < 3; ++row) track->SetStringCell(track->AddRow(), 0, UtString("Progress", R0_STRING_ANSI));
  g_GameGlobals.LevelSequenceTable[0] = track;
  ASSERT_NO_FATAL_FAILURE(StartBoard("Sums", 2, 4));
  const BlockhuntBoard& board = g_BlockhuntBoard;
  const BlockhuntPlay& play = g_BlockhuntPlay;
  ASSERT_EQ(g_QuestionSet.BoardCount, 8u);
  EXPECT_EQ(board.numberEquationStates[2], SlotGiven);
  EXPECT_EQ(board.numberEquationStates[5], SlotGiven);
  EXPECT_EQ(board.numberEquationStates[6], SlotInactive) << "the second half waits";
  EXPECT_FALSE(play.buttonEnabled);

  // Wrong three times: the meter moves by a third each time, the third
  // rebuilds the board from its first stage.
  for (auto [slot, value] : {std::pair{0u, 1}, {1u, 1}, {3u, 4}, {4u, 4}}) ASSERT_NO_FATAL_FAILURE(Fill(slot, value));
  Frame();
  ASSERT_TRUE(play.buttonEnabled);
  for (int wrong = 1; wrong <= 3; ++wrong) {
    SCOPED_TRACE(wrong);
    ClickButton();
    EXPECT_EQ(play.wrongChecks, wrong % 3);
    EXPECT_NEAR(AnimOffset(board.meterId), wrong % 3 * 0.33f, 0.02f);
  }
  EXPECT_EQ(board.numberEquationStates[0], SlotEmpty) << "laid out again";
  EXPECT_EQ(Count(board.numberTrayStates, BLOCKHUNT_NUMBER_CUBES, SlotFilled), 6);
  Frame();
  EXPECT_FALSE(play.buttonEnabled);

  // 2 + 3 = 5 where 1 + 4 = 5 was generated: the cubes' values count.
  for (auto [slot, value] : {std::pair{0u, 2}, {1u, 3}, {3u, 1}, {4u, 4}}) ASSERT_NO_FATAL_FAILURE(Fill(slot, value));
  Frame();
  ClickButton();
  EXPECT_TRUE(play.solved || play.secondStage);
  EXPECT_EQ(play.wrongChecks, 0);
  int32_t anim = -1;
  for (int frame = 0; frame < 20 && !play.secondStage; ++frame) Frame();
  ASSERT_TRUE(play.secondStage) << "after the first gate's animation";
  AnimOffset(board.firstGateId, &anim);
  EXPECT_EQ(anim, 1);
  EXPECT_FALSE(play.solved);
  EXPECT_EQ(board.numberEquationStates[0], SlotInactive);
  EXPECT_EQ(board.numberEquationStates[8], SlotGiven);
  EXPECT_EQ(board.operatorEquationStates[3], SlotGiven);
  EXPECT_EQ(Screen::SaveFrame("blockhunt-board.png"), true);

  for (auto [slot, value] : {std::pair{6u, 4}, {7u, 1}, {9u, 3}, {10u, 2}}) ASSERT_NO_FATAL_FAILURE(Fill(slot, value));
  Frame();
  ClickButton();
  ASSERT_GT(play.endTimer, 0);
  AnimOffset(board.successId, &anim);
  EXPECT_EQ(anim, 0);
  // While the timer runs the button does not arm and nothing is picked.
  const std::pair<int, int> button = ScreenOf({BUTTON_AT[0], BUTTON_AT[1], BUTTON_AT[2]});
  MoveTo(button);
  R0MouseHandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.first, button.second));
  Frame();
  EXPECT_FALSE(board.buttonArmed);
  R0MouseHandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(button.first, button.second));
  Click(board.numberEquationPositions[7]);
  EXPECT_FALSE(board.carrying);
  EXPECT_EQ(g_GameGlobals.RowIndex, -1) << "not before the 5000 ms";

  for (int frame = 0; frame < 140; ++frame) Frame();
  EXPECT_EQ(play.endTimer, 0);
  EXPECT_EQ(g_GameGlobals.RowIndex, 0) << "the flow moved on once, to the track's first row";
  EXPECT_FALSE(g_QuestionSet.RoundOpen);
}

// Over the tray but over no marker, a number cube from an equation slot
// goes to the first free tray slot; anywhere else, and from the tray, it
// goes back where it was taken from.
TEST_F(BlockhuntTest, ANumberCubeDroppedOverTheTrayGoesToTheFirstFreeTraySlot) {
  ASSERT_NO_FATAL_FAILURE(StartBoard("Sums", 2, 4));
  const BlockhuntBoard& board = g_BlockhuntBoard;
  const std::pair<int, int> trayGap = ScreenOf({-15, -15, 0}), offBoard = ScreenOf({-5, 3, 0});
  ASSERT_TRUE(trayGap.first >= 485 && trayGap.second >= 105 && trayGap.second <= 509) << trayGap.first;
  ASSERT_LT(offBoard.first, 485);
  // Tray slots 2 and 5 are free (their cubes are the given c's): a cube of
  // tray slot 3 is taken to equation slot 1 first.
  ASSERT_EQ(board.numberTrayStates[2], SlotEmpty);
  ASSERT_EQ(board.numberTrayStates[3], SlotFilled);
  uint32_t cube = board.numberTrayCubeIds[3];
  Click(board.numberTrayPositions[3]);
  Click(board.numberEquationPositions[1]);
  ASSERT_EQ(board.numberEquationCubeIds[1], cube);

  struct Case {
    bool fromTray;
    uint32_t from;
    std::pair<int, int> dropAt;
    bool toTray;
    uint32_t slot;
  };
  const Case cases[] = {
      {false, 1, offBoard, false, 1},  // back into its equation slot
      {false, 1, trayGap, true, 2},    // the first free tray slot, not its own
      {true, 2, trayGap, true, 2},     // from the tray: back into its slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Click(c.fromTray ? board.numberTrayPositions[c.from] : board.numberEquationPositions[c.from]);
    ASSERT_TRUE(board.carrying);
    Click(c.dropAt);
    EXPECT_FALSE(board.carrying);
    const int32_t* states = c.toTray ? board.numberTrayStates : board.numberEquationStates;
    const uint32_t* cubes = c.toTray ? board.numberTrayCubeIds : board.numberEquationCubeIds;
    EXPECT_EQ(states[c.slot], SlotFilled);
    EXPECT_EQ(cubes[c.slot], cube);
    MpVector3D at = {}, slotAt = c.toTray ? board.numberTrayPositions[c.slot] : board.numberEquationPositions[c.slot];
    {
      SqScopedHeapId level(RsLevelGetActiveHeap());
      GetDrawObject(cube)->GetPosition(&at, OB_SPACE_WORLD);
    }
    EXPECT_NEAR(at.x, slotAt.x, 1e-4);
    EXPECT_NEAR(at.y, slotAt.y, 1e-4);
  }
  EXPECT_EQ(board.numberTrayStates[3], SlotEmpty);
}

}  // namespace
}  // namespace blockhunt
