// The flow on the real engine: a track's sequence walked through the frame
// loop (a movie that ends, missions, a progress screen, a name no level
// has, the end of the track) with the place saved in the player's record,
// a jump to every row of a name, the logo movie, the quit check, the
// developer keys with their level jump table and the front end's held
// screen digits.
#include "CameraModule.h"
#include "FrontEnd.h"
#include "GameFlow.h"
#include "GameStart.h"
#include "GameTallyFixture.h"
#include "GameTestSupport.h"
#include "R0EngineFrame.h"
#include "R0Hash.h"
#include "R0InputDevice.h"
#include "PR_Input.h"
#include "R0MovieSlot.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "StandardObjects.h"
#include "SqHeapCheck.h"

#include <set>

namespace {

constexpr uint32_t TRACK0_TABLE = 7;  // 0x81C00007 in the global pool

// One row of a track's sequence as a test writes it. The sub-mode is stored one up, so a row with
// 2 here runs with SubMode 1; the packet is stored as it is and comes back in PacketID.
struct Row {
  const char *kind, *mission, *level;
  long subModePlusOne, packet;
};

// Track 0's table block: kind, mission and level name, then sub-mode + 1,
// an unread column and the packet.
ArcData SequenceTable(const std::vector<Row>& rows) {
  std::vector<ArcColumn> columns;
  // Columns 0 to 2 hold texts and 3 to 5 signed numbers. The reader checks a cell's type, so a
  // column of the wrong type would leave its value unread.
  for (uint32_t c = 0; c < 6; ++c) columns.push_back({200 + c, c < 3 ? ArcValue::STRING : ArcValue::S32, {}, {}});
  for (const Row& row : rows) {
    const char* texts[3] = {row.kind, row.mission, row.level};
    for (uint32_t c = 0; c < 3; ++c) columns[c].cells.push_back(ArcValue::Text(texts[c]));
    // The 0 in the middle fills the unread column, which keeps the packet in column 5, where
    // ReadSequenceRow looks for it.
    const long numbers[3] = {row.subModePlusOne, 0, row.packet};
    for (uint32_t c = 3; c < 6; ++c) columns[c].cells.push_back(ArcValue::S(int32_t(numbers[c - 3])));
  }
  return ArcTableBlock(columns, true);
}

std::set<int> s_down;
// Answers in the form of GetAsyncKeyState: the top bit says the key is down, the bottom bit that
// it was pressed since the last call.
SHORT WINAPI KeysDown(int key) { return s_down.count(key) ? SHORT(0x8001) : 0; }
int s_beeps = 0;
void CountBeep() { ++s_beeps; }
uint32_t s_clock = 1000;
// Each reading moves the time on by 20, so the engine sees time pass without the test having to
// wait.
uint32_t Clock() { return s_clock += 20; }

// The flow keeps its state in globals, so the fixture resets engine, tally, keyboard and hooks on
// both sides of a test. What it adds after the base set-up is taken down before the base
// tear-down, because the engine's level support has to outlast it.
class GameFlowTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    stores.Make();
    GameTallyReset();
    R0EngineFrameReset();
    g_R0SystemConfig.flags = 0;  // nothing waits in the background
    g_R0SystemState = {};
    PR_Input_SetApplicationActive(0);  // no window to bring back: the pump only paces
    R0SystemResetMinFrameTime();
    EvEventManager::SetTimeSource(Clock);
    R0KeyboardSetKeySource(KeysDown);
    // These two are file statics and outlive a test: a key left down by the test before would
    // otherwise count as held here.
    s_down.clear();
    s_beeps = 0;
    R0SystemSetBeepHook(CountBeep);
  }
  void TearDown() override {
    R0SystemSetBeepHook(nullptr);
    R0KeyboardShutDown();
    R0KeyboardSetKeySource(nullptr);
    GameTallyReset();
    EvEventManager::SetTimeSource(nullptr);
    R0EngineFrameReset();
    g_R0SystemState = {};
    stores.Remove();
    GameLevelTest::TearDown();
  }

  // Levels 0 to 24, each with a file of its own, track 0's table and the
  // world names of the rows.
  void WriteLevels(const std::vector<Row>& rows) {
    // The place in this list is the level's id: the global level is entry 0, and the loop adds 1
    // to 24 in order. Adding an entry in between would shift the levels that the tests expect.
    std::vector<std::optional<ArcData>> levels = {ArcLevelEntry(RS_LEVEL_GLOBAL)};
    for (uint32_t id = 1; id <= 24; ++id) {
      std::string file = "L" + std::to_string(id) + ".bfr";
      levels.push_back(ArcLevelEntry(0, {file}));
      Write(file, Build(ArcMakeCat({SqTables(RS_POOL_LEVEL, {{0, SqU32Table({{id}}, 1)}})})));
    }
    std::vector<std::pair<uint32_t, uint32_t>> names;
    // World names are found by their hash. IceChaseA leads to level 11 and EarthChaseA to level 5;
    // a row with another name, such as NoSuchWorld, finds no level.
    for (const auto& [name, id] : std::vector<std::pair<const char*, uint32_t>>{{"IceChaseA", 11}, {"EarthChaseA", 5}})
      names.push_back({R0HashString(name), id});
    ArcChunk idForm = ArcMakeBlock("IdFm", false, RS_POOL_GLOBAL, ArcIdBlock(names));
    idForm.version = ArcVersion(0, 0);
    Write("BFResource.bfr",
          Build(ArcMakeCat({ArcLevelTable(levels), idForm,
                            SqTables(RS_POOL_GLOBAL, {{TRACK0_TABLE, SequenceTable(rows)}})})));
  }

  // The front end active past the logo, and no level change asked for.
  static void StartFrontEnd() {
    // Set before Start, because the front end's level procedure looks at the movie name to tell
    // whether the logo has been shown.
    MovieName.Assign("BFLogo.wmv", R0_STRING_ANSI);
    Start(FRONT_END_LEVEL);
    // Dropped so that the next request a test finds is one it caused itself.
    EvEventManager::ClearReinitializeRequest();
  }
  static uint16_t ActiveLevel() {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return RsResourceManager::GetLevelID();
  }
  // A failed ASSERT in a helper leaves just the helper; the test goes on after it with the failure
  // recorded.
  static void Frame() { ASSERT_EQ(R0EngineFrame(0), 0); }
  // The keys down for the next FlowStep, which the keyboard reads as a frame would.
  static void Keys(std::set<int> down) {
    s_down = std::move(down);
    // The keyboard compares each update with the one before. A key counts as newly pressed when it
    // is in this set and was absent from the last call's, so a chord takes two calls: first the
    // held key, then the held key with the digit.
    R0KeyboardUpdate(0);
  }
  static std::string Text(UtString text) { return SqTextOf(text); }

  // Reads the place through a TALLY of its own, so the values come from the stored record and not
  // from g_GameGlobals. A failed ASSERT returns before the outputs are written, which is why
  // callers start them at 9, a value that none of them expects.
  static void SavedPlace(uint32_t* track, uint32_t* row) {
    TALLY tally;
    ASSERT_TRUE(tally.Initialize(false, false));
    ASSERT_TRUE(tally.SetCurrentUser(GameStr("TALLYDEFAULT"), 0, false, 0));
    UtVariant content, level;
    ASSERT_TRUE(tally.GetProductValue(GameStr("GameSave"), GameStr("contentIndex"), &content, -1, false));
    ASSERT_TRUE(tally.GetProductValue(GameStr("GameSave"), GameStr("levelIndex"), &level, -1, false));
    ASSERT_EQ(content.GetType(), uint32_t(UT_TYPE_ULONG));
    ASSERT_EQ(level.GetType(), uint32_t(UT_TYPE_ULONG));
    *track = uint32_t(content.GetU32());
    *row = uint32_t(level.GetU32());
  }

  GameTallyStores stores;
};

TEST_F(GameFlowTest, ATrackWalksItsMoviesMissionsAndProgressScreensAndSavesItsPlace) {
  WriteLevels({{"Movie", "", "Intro.wmv", 0, 0},
               {"Add facts", "IceChaseA", "IceChaseA", 2, 2},
               {"Progress", "", "", 0, 0},
               {"Add facts", "Warmup", "EarthChaseA", 3, 2},
               {"Add facts", "Lost", "NoSuchWorld", 1, 2}});
  StartFrontEnd();  // the global level starts the link and loads the tables
  ASSERT_NE(GameTALLY(), nullptr);
  // One before the first row, so that the first advance lands on row 0.
  ASSERT_EQ(g_GameGlobals.RowIndex, -1);

  AdvanceToRow(false, 0);  // the track choice's Start
  // AdvanceToRow just asks for a level; the change itself happens within the frame. The active
  // level is therefore checked after Frame.
  Frame();
  EXPECT_EQ(ActiveLevel(), FRONT_END_LEVEL);
  EXPECT_EQ(FrontEndScreen, FRONT_END_MOVIE);
  EXPECT_EQ(Text(MovieName), "Intro.wmv");
  // No AdvanceToRow call follows the end of the movie: the flow object's steps have to notice
  // MovieDone during the next frame and advance by themselves.
  ASSERT_NE(CreateFlowObject(), nullptr);
  MovieEventCallback(&g_R0MovieSlots[0], 4, 0, 0);  // the movie ends
  EXPECT_TRUE(MovieDone);
  Frame();  // the flow advances; the mission loads at the frame's end
  EXPECT_FALSE(MovieDone);
  EXPECT_EQ(ActiveLevel(), 11);
  EXPECT_EQ(g_GameGlobals.RowIndex, 1);
  EXPECT_EQ(Text(g_GameGlobals.MissionName), "IceChaseA");
  EXPECT_EQ(Text(FlowItemName), "IceChaseA");
  // The row holds 2, one more than the sub-mode.
  EXPECT_EQ(g_GameGlobals.SubMode, 1);
  EXPECT_EQ(PacketID, 2);

  ASSERT_NE(CreateFlowObject(), nullptr);
  FetchMissionContent(0, CONTENT_CHASE, 3);  // the mission's set-up
  ASSERT_TRUE(g_QuestionSet.RoundOpen);
  CompleteMissionRound();
  AdvanceToRow(false, 0);  // the mission's exit
  Frame();
  EXPECT_EQ(ActiveLevel(), FRONT_END_LEVEL);
  EXPECT_EQ(FrontEndScreen, FRONT_END_MISSION_MAP);

  AdvanceToRow(false, 0);  // the mission map's Continue
  Frame();
  // The mission is called Warmup here, yet level 5 loads: the world is chosen by the level cell,
  // EarthChaseA, and not by the mission's name.
  EXPECT_EQ(ActiveLevel(), 5);
  EXPECT_EQ(g_GameGlobals.SubMode, 2);
  FetchMissionContent(0, CONTENT_CHASE, 3);
  AdvanceToRow(false, 0);  // a world no level has: the mission keeps running, its round closed
  Frame();
  EXPECT_EQ(ActiveLevel(), 5);
  // The row index moves on even though no level was found, so the next advance goes past the end
  // instead of trying the same row again.
  EXPECT_EQ(g_GameGlobals.RowIndex, 4);
  EXPECT_FALSE(g_QuestionSet.RoundOpen);
  EXPECT_EQ(g_QuestionSet.Connection, nullptr);

  AdvanceToRow(false, 0);  // past the end: the sign-in screen
  Frame();
  EXPECT_EQ(ActiveLevel(), FRONT_END_LEVEL);
  // Passing the end puts the index back to 0 in memory, while the record read below still holds
  // row 4.
  EXPECT_EQ(g_GameGlobals.RowIndex, 0);
  EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);

  Uninit_Engine(nullptr, nullptr);
  uint32_t track = 9, row = 9;
  SavedPlace(&track, &row);
  EXPECT_EQ(track, 0u);
  EXPECT_EQ(row, 4u) << "the last row stays saved: the track is finished";
}

// Names match whatever their case, so "repeat" finds rows 1 and 3. Each match advances and asks
// for its level, 11 and then 5; both requests come before the next frame, which loads the later
// one.
TEST_F(GameFlowTest, AJumpByNameAdvancesToEveryRowOfThatNameAndTheLastOneLoads) {
  WriteLevels({{"Movie", "", "Intro.wmv", 0, 0},
               {"Add facts", "Repeat", "IceChaseA", 1, 2},
               {"Progress", "", "", 0, 0},
               {"Add facts", "REPEAT", "EarthChaseA", 2, 2}});
  StartFrontEnd();
  Frame();
  // The answer is 1 although two rows match, so it is not a count of the rows.
  EXPECT_EQ(JumpToNamedRow(0, R0StringCreateFromCString("repeat", R0_STRING_ANSI)), 1);
  Frame();
  EXPECT_EQ(ActiveLevel(), 5);
  EXPECT_EQ(g_GameGlobals.RowIndex, 3);
  EXPECT_EQ(g_GameGlobals.SubMode, 1);
  Uninit_Engine(nullptr, nullptr);
  uint32_t track = 9, row = 9;
  SavedPlace(&track, &row);
  EXPECT_EQ(row, 3u) << "the saved row is the loaded one";
}

TEST_F(GameFlowTest, TheLogoMovieLeadsToTheSignInScreenAndAnyOtherMovieToTheNextRow) {
  WriteLevels({{"Movie", "", "Intro.wmv", 0, 0}, {"Progress", "", "", 0, 0}});
  StartFrontEnd();
  g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
  R0KeyboardInit(0);
  UtString none("NoSuchMovie.wmv", R0_STRING_ANSI);
  // Codes 4 and 0 end a movie and code 2 does not. The third case has the logo's item name but
  // another movie, and goes to the next row: the movie's name decides, not the item's.
  struct Case {
    const char *item, *movie;
    int code;
    bool done, logo;
  } cases[] = {
      {"FrontEnd/BFLogo", "BFLogo.wmv", 4, true, true}, {"FrontEnd/BFLogo", "BFLogo.wmv", 0, true, true},
      {"FrontEnd/BFLogo", "Intro.wmv", 4, true, false}, {"FrontEnd/BFLogo", "BFLogo.wmv", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.movie) + " " + std::to_string(c.code));
    // From -1 the two outcomes can be told apart: the logo leaves the index at -1, any other
    // finished movie advances it to 0.
    g_GameGlobals.RowIndex = -1;
    FrontEndScreen = FRONT_END_MOVIE;
    FlowItemName.Assign(c.item, R0_STRING_ANSI);
    MovieName.Assign(c.movie, R0_STRING_ANSI);
    MovieWindow = R0MovieOpen(0, 0, 0, 0, 10, 10, R0_LOC_TEMP_ID, none.GetRecord());
    ASSERT_NE(MovieWindow, nullptr);
    R0MovieSlot* slot = MovieWindow;
    MovieEventCallback(slot, c.code, 0, 0);
    EXPECT_EQ(MovieDone, c.done);
    EXPECT_EQ(FlowStep(nullptr, 0), 1101);
    EXPECT_EQ(MovieWindow == nullptr, c.done) << "closed and forgotten";
    if (c.logo) {
      EXPECT_EQ(Text(FlowItemName), "FrontEnd/SignIn");
      EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
      EXPECT_EQ(g_GameGlobals.RowIndex, -1);
    } else if (c.done) {
      EXPECT_EQ(g_GameGlobals.RowIndex, 0);
    }
    // After code 2 the flow leaves the movie open, so the test closes it before the next case
    // opens another.
    if (MovieWindow) R0MovieClose(MovieWindow);
    MovieWindow = nullptr;
    MovieDone = false;
  }
}

TEST(SequenceRow, ACellThatCannotBeReadLeavesItsValueAlone) {
  // Columns 0 to 3 as the rows have them, 5 a text, 9 and 11 numbers, no 10.
  UtTable table;
  for (uint32_t c = 0; c < 3; ++c) table.AddColumn<UtString>(300 + c);
  table.AddColumn<long>(303);
  table.AddColumn<long>(304);
  table.AddColumn<UtString>(305);
  for (uint32_t c = 6; c < 10; ++c) table.AddColumn<long>(300 + c);
  table.AddColumn<UtString>(310);
  table.AddColumn<long>(311);
  table.SetStringCell(0, 0, UtString("Add facts", R0_STRING_ANSI));
  table.SetStringCell(0, 1, UtString("IceChaseB", R0_STRING_ANSI));
  table.SetStringCell(0, 2, UtString("IceChaseB", R0_STRING_ANSI));
  table.SetS32Cell(0, 3, 3);
  table.SetS32Cell(0, 9, 4);
  table.SetS32Cell(0, 11, 2);
  GameFlowReset();
  UtString kind, level, mission;
  // Neither number equals what the table could give, so a value left alone shows as 7 or 8.
  long subModePlusOne = 7, packet = 8;
  // The outputs run kind, level, mission, while the columns run kind, mission, level. Swapping two
  // arguments would still compile, since both are texts.
  ReadSequenceRow(&table, 0, &kind, &level, &mission, &subModePlusOne, &packet);
  EXPECT_EQ(SqTextOf(kind), "Add facts");
  EXPECT_EQ(SqTextOf(mission), "IceChaseB");
  EXPECT_EQ(subModePlusOne, 3);
  EXPECT_EQ(packet, 8) << "column 5 holds a text";
  EXPECT_EQ(EquationCount, 4);
  EXPECT_EQ(ExtraNumberCount, 2);
  // The 4 comes from GameFlowReset, not from the table.
  EXPECT_EQ(StartState, 4) << "column 10 holds a text";

  ReadSequenceRow(&table, 1, &kind, &level, &mission, &subModePlusOne, &packet);  // past the last row
  EXPECT_EQ(SqTextOf(kind), "Add facts");
  EXPECT_EQ(subModePlusOne, 3);
  EXPECT_EQ(EquationCount, 4);
  GameFlowReset();
}

TEST_F(GameFlowTest, TheQuitCheckEndsTheProgramOnceTheExitQuestionSaidYes) {
  EXPECT_EQ(FlowStepList[0], FlowStep);
  EXPECT_EQ(FlowStepList[1], QuitCheckStep);
  EXPECT_EQ(FlowStepList[2], EndStep);
  // The null entry ends the list.
  EXPECT_EQ(FlowStepList[3], nullptr);
  // The check answers 1102 while the game goes on and 1199 once QuitRequested is set.
  EXPECT_EQ(QuitCheckStep(nullptr, 0), 1102);
  QuitRequested = true;
  EXPECT_EQ(QuitCheckStep(nullptr, 0), 1199);
  QuitRequested = false;
}

TEST_F(GameFlowTest, DeveloperKeysFlipTheOverlaysBeepAndJumpToTheWorldOfTheChord) {
  WriteLevels({{"Movie", "", "Intro.wmv", 0, 0}, {"Progress", "", "", 0, 0}});
  StartFrontEnd();
  g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
  R0KeyboardInit(0);
  g_GameGlobals.TrackIndex = 3;
  g_GameGlobals.RowIndex = 6;
  g_GameGlobals.SubMode = 1;
  struct Case {
    std::set<int> held, pressed;  // pressed: down now, not the frame before
    const char* item;
    // The cases share g_GameGlobals.SubMode and depend on their order: the F11, F9, F8 and F7 rows
    // expect the 2 that the F6 row left. In the Ice and Jungle rows the digit gives (digit - 1) /
    // 3, so 3 gives 0, 5 gives 1 and 9 gives 2.
    int32_t subMode;
    uint16_t level;
  } cases[] = {
      {{VK_F1}, {'3'}, "IceChaseC", 0, 13},
      {{VK_F1, VK_F2}, {'9'}, "IceChaseI", 2, 13},  // F1 before F2
      {{VK_F2}, {'5'}, "IceCreateE", 1, 15},
      {{VK_F3}, {'2', '4'}, "JungleChaseD", 1, 17},  // 1, 4, 7, 2 ...
      {{VK_F3}, {'8', '3'}, "JungleChaseH", 2, 18},
      {{VK_F4}, {'3', '5'}, "JungleCreateE", 1, 21},  // 1, 2, 5, 8, 3 ...
      {{VK_F4}, {'9', '6'}, "JungleCreateF", 1, 22},
      {{VK_F5}, {'2', '3'}, "EarthChaseC", 1, 5},  // 1, 3, 5, 2 ...
      {{VK_F6}, {'2', '7'}, "EarthCreateG", 2, 7},  // 1, 4, 7, 2 ...
      {{VK_F11}, {'2'}, "EWBWorldJungle", 2, 4},  // the sub-mode stays
      {{}, {VK_F9}, "final boss battle", 2, 10},
      {{}, {VK_F8}, "Starwheel", 2, 24},
      {{}, {VK_F7}, "BlockhuntA", 2, 1},
      {{}, {VK_NEXT}, "SignIn/FrontEnd", 2, FRONT_END_LEVEL},
  };
  for (bool developer : {true, false}) {
    DeveloperMode = developer;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.item) + (developer ? "" : " outside developer mode"));
      FlowItemName.Assign("before", R0_STRING_ANSI);
      DeveloperJump = false;
      FrontEndScreen = 3;
      // The held keys go down one update earlier, so that in the second update just the pressed
      // ones are new.
      Keys(c.held);
      std::set<int> down = c.held;
      down.insert(c.pressed.begin(), c.pressed.end());
      Keys(down);
      EvEventManager::ClearReinitializeRequest();
      FlowStep(nullptr, 0);
      EXPECT_EQ(Text(FlowItemName), developer ? c.item : "before");
      // 0xFFFF means that no level was asked for.
      EXPECT_EQ(EvEventManager::GetPendingLevel(), developer ? c.level : 0xFFFF);
      if (developer && c.level != FRONT_END_LEVEL) {
        EXPECT_EQ(g_GameGlobals.SubMode, c.subMode);
      }
      EXPECT_EQ(DeveloperJump, developer && c.level != FRONT_END_LEVEL);
      EXPECT_EQ(FrontEndScreen, 3);
      EXPECT_EQ(g_GameGlobals.TrackIndex, 3) << "the track's place stays";
      EXPECT_EQ(g_GameGlobals.RowIndex, 6);
      Keys({});
    }
  }

  DeveloperMode = true;
  for (int key : std::initializer_list<int>{'F', 'I', 'V', 'Q', VK_OEM_5}) {
    Keys({key});
    FlowStep(nullptr, 0);
    Keys({});
    // The step after the release must change nothing: a second flip there would turn the displays
    // off again.
    FlowStep(nullptr, 0);
  }
  EXPECT_TRUE(FrameRateDisplay);
  EXPECT_TRUE(g_GameGlobals.InfoDisplay);
  EXPECT_TRUE(g_GameGlobals.CameraPositionDisplay);
  EXPECT_TRUE(MuteSwitch);
  EXPECT_EQ(s_beeps, 1) << "one beep for one press";
  // Unlike the switches above, L works on every frame it is held: three steps of 0.001 give 0.003,
  // and one frame of K takes 0.001 back.
  for (int frame = 0; frame < 3; ++frame) Keys({'L'}), FlowStep(nullptr, 0);
  EXPECT_NEAR(GreyLevel, 0.003f, 1e-6f);
  Keys({'K'});
  FlowStep(nullptr, 0);
  EXPECT_NEAR(GreyLevel, 0.002f, 1e-6f);

  // Shift-Tab skips to the next row, past the end of track 3, which has none.
  FrontEndScreen = 3;
  Keys({VK_LSHIFT, VK_TAB});
  // Tab is let go while Shift stays down, and FlowStep runs just after that, so the skip is taken
  // on Tab's release.
  Keys({VK_LSHIFT});
  FlowStep(nullptr, 0);
  EXPECT_EQ(g_GameGlobals.RowIndex, 0);
  EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
  EXPECT_EQ(EvEventManager::GetPendingLevel(), FRONT_END_LEVEL);
}

TEST_F(GameFlowTest, TheFrontEndsHeldDigitsChooseTheScreenTheLastOneWinning) {
  g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
  R0KeyboardInit(0);
  MovieName.Assign("BFLogo.wmv", R0_STRING_ANSI);  // past the logo: screen 0 stays the sign-in screen
  // Digits 1, 2, 3 and 4 choose screens 1, 0, 2 and 3. They are tested in rising order and a later
  // one overwrites an earlier: 4 with 2 gives screen 3, whichever was pressed first.
  struct Case {
    bool developer;
    std::set<int> held;
    int32_t screen;
  } cases[] = {{true, {'1'}, 1}, {true, {'2'}, 0}, {true, {'3'}, 2}, {true, {'4'}, 3},
               {true, {'1', '3'}, 2}, {true, {'4', '2'}, 3}, {false, {'1'}, 4}};
  for (const Case& c : cases) {
    DeveloperMode = c.developer;
    // No digit chooses screen 4, so it remains visible when the keys are ignored outside developer
    // mode.
    FrontEndScreen = 4;
    Keys(c.held);
    RsLevelInitInfo info = {FRONT_END_LEVEL, 0, 0};
    FrontEndLevelProc(&info);
    EXPECT_EQ(FrontEndScreen, c.screen);
  }
}

}  // namespace
