// The mission map and the progress report over the real library: the map's
// texts and markers for the coming row, the report's table from two
// completions a year apart, the tabs a saved track selects, printing as
// the fake printer receives it, back to the sign-in screen, a report
// without the library, and both screens saved as pictures.
#include "SignInSupport.h"

#include "../interface/SqFakePrinter.h"
#include "ObDraw.h"
#include "BFUser.h"
#include "DateIndex.h"
#include "RKRoundLog.h"
#include "UtData.h"
#include "GameObjects.h"

namespace {

// A track's rows: kind (skill), mission (lesson), packet, fallback lesson,
// planet, quadrant.
struct TrackRow {
  const char* kind;
  const char* lesson;
  // Track writes these to columns 5 and 6. Columns 2 to 4 exist in the table but are left unset.
  long packet, fallback;
  const char* planet;
  long quadrant;
};

// The fixture feeds the screens from two sides: Track fills a level sequence table in the game
// globals, and PlayOn logs dated rounds for whichever user is current. The accessors then read
// back what the map, the report and its print copy show. A test therefore sets the user and tables
// first, opens the screen inside the level, and only then reads texts.
class ProgressScreensTest : public FrontEndScreenTest {
protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    // A fatal failure here leaves SetUp at once, and googletest then skips the test body, so no
    // test runs on a half-started front end.
    ASSERT_NO_FATAL_FAILURE(StartFrontEnd());
  }
  // Replaces the whole table of one track. The first row given is row 0, which is what RowIndex
  // counts from.
  static void Track(int32_t track, const std::vector<TrackRow>& rows) {
    // The scope lasts to the end of the function, so the table, its columns and its cell strings
    // are all made while the global heap is selected.
    SqScopedHeapId global(R0_HEAP_GLOBAL);
    // A reference to the slot itself, so the new table lands in the game globals. Deleting an
    // empty slot does nothing.
    UtTable*& table = g_GameGlobals.LevelSequenceTable[track];
    delete table;
    table = new UtTable;
    // Columns 0, 1 and 7 hold strings and the other six hold longs. The cell setters below must
    // match: a string column takes SetStringCell, a long column SetS32Cell.
    for (uint32_t c = 0; c < 9; ++c) c == 0 || c == 1 || c == 7 ? table->AddColumn<UtString>(100 + c) : table->AddColumn<long>(100 + c);
    for (uint32_t r = 0; r < rows.size(); ++r) {
      table->SetStringCell(r, 0, GameStr(rows[r].kind));
      table->SetStringCell(r, 1, GameStr(rows[r].lesson));
      table->SetS32Cell(r, 5, rows[r].packet);
      table->SetS32Cell(r, 6, rows[r].fallback);
      table->SetStringCell(r, 7, GameStr(rows[r].planet));
      table->SetS32Cell(r, 8, rows[r].quadrant);
    }
  }
  static std::string MapText(uint32_t id) { return TextOf(ScreenText(ProgressItems.map, id)); }
  // A missing map or a missing item counts as not shown, so a false result does not prove that the
  // item exists.
  static bool MapShows(uint32_t id) {
    UiItem* item = ProgressItems.map ? ProgressItems.map->GetItem(int32_t(id)) : nullptr;
    return item && item->GetVisibility();
  }
  // Cells lie row by row, four to a row: row 2, column 3 is index 11.
  static std::string Cell(uint32_t row, uint32_t column) { return TextOf(ProgressItems.screenCells[row * 4 + column]); }
  static std::string PrintCell(uint32_t row, uint32_t column) { return TextOf(ProgressItems.printCells[row * 4 + column]); }

  // Rounds of lesson 2 of packet 2 for the current player, each logged on
  // a day of its own: the day the record was opened, then moved to the
  // round's date.
  static void PlayOn(const std::vector<std::pair<R0Time, bool>>& rounds) {
    // The assertions only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The
    // rounds go to the current user, who must be set beforehand.
    TALLY* tally = GameTALLY();
    ASSERT_TRUE(tally->SetCurrentLessonPacket(2));
    ASSERT_TRUE(tally->SetCurrentLesson(2));
    CMActivityInfo info;
    ASSERT_TRUE(tally->GetActivityInfo(&info));
    for (uint32_t n = 0; n < rounds.size(); ++n) {
      // Each round gets a connection of its own, closed before its date is changed. The result is
      // the same every time; only the completion flag and the date differ between rounds.
      CMActivityConnection* connection = tally->ConnectActivity(info, nullptr, nullptr);
      ASSERT_NE(connection, nullptr);
      tally->BeginRound(connection);
      tally->SetResultSuccess(connection, GameStr("1:2:3:8"), 1, 81);
      tally->EndRoundWithResult(connection, rounds[n].second);
      tally->DisconnectActivity(connection);
      BFUser* user = tally->GetCurrentUser();
      UtString lessons("Lessons:Zorbit", R0_STRING_ANSI), state("State:1:2", R0_STRING_ANSI);
      // A missing user or packet carries on as null to performance, so the one assertion below
      // covers all three lookups.
      UtDict* packet = user ? user->GetContainer("Curriculum", &lessons, nullptr, &state) : nullptr;
      UtData* performance = packet ? user->GetStore()->GetDataRef(packet, ATOM_Performance, 1) : nullptr;
      ASSERT_NE(performance, nullptr);
      DateIndex days(performance);
      // Round n must have opened row n. The first round has to land in row 0, so a player can go
      // through PlayOn only once, with no earlier days in this record.
      ASSERT_EQ(days.GetLastRow(), long(n));
      // Moving the row off the day it was opened lets the next round open a row of its own instead
      // of joining this one.
      days.SetDate(&rounds[n].first, long(n));
    }
  }
  // Months count from 1: Day(2, 28, 2006) appears in the report as 2/28/2006.
  static R0Time Day(int month, int day, int year) { return R0Time{0, 0, 12, day, month, year, 0, 0, 0}; }
};

// Rows count from 0, so the progress screens are rows 1, 4, 6 and 9. After row 1 come two missions
// in Pluto quadrant 1 (rows 2 and 3) and five in all (2, 3, 5, 7 and 8), hence the map's "2" and
// "5". After row 6 only rows 7 and 8 are left, giving "2" for both, and after row 9 none.
const std::vector<TrackRow> PLUTO_TO_SATURN = {
    {"Movie", "intro", 0, 0, "", 0},           {"Progress", "map", 0, 0, "Pluto", 1},
    {"Adding", "IceChaseA", 2, 2, "Pluto", 1}, {"Adding", "Warmup", 2, 1, "Pluto", 1},
    {"Progress", "map", 0, 0, "Pluto", 1},     {"Sums", "IceChaseA", 2, 2, "Pluto", 2},
    {"Progress", "map", 0, 0, "Pluto", 2},     {"Sums", "Warmup", 2, 1, "Saturn", 2},
    {"Sums", "Warmup", 2, 1, "Saturn", 2},     {"Progress", "map", 0, 0, "Saturn", 2},
};

TEST_F(ProgressScreensTest, TheMapTellsTheComingQuadrantCongratulatesOnANewPlanetAndOnTheTracksEnd) {
  Track(0, PLUTO_TO_SATURN);
  struct Case {
    int32_t row;  // the progress screen's own row
    // Planets count from 0 in the order of the track: Pluto 0, Saturn 1. Past the last row the
    // number goes on to 2.
    int32_t planet, quadrant;
    bool complete;
    std::vector<std::pair<uint32_t, std::string>> texts;
    std::vector<uint32_t> hidden;
    float stop;
  } cases[] = {
      // The first progress screen: no planet behind it.
      {1, 0, 1, false, {{0x2100007, "Pluto Quadrant 1"}, {0x2100008, "2"}, {0x210000C, "5"}},
       {0x2100002, 0x2100006, 0x2100009, 0x210000A, 0x2100004}, 0.015f},
      {6, 1, 2, false,
       {{0x210000D, "Congratulations"}, {0x2100007, "Pluto Quadrant 2"}, {0x2100005, "completed"},
        {0x2100009, "Saturn Quadrant 2"}, {0x210000A, "2"}, {0x210000C, "2"}},
       {0x2100008}, 0.575f},
      {9, 2, 2, true,
       {{0x210000D, "Congratulations"}, {0x2100007, "Entire mission"}, {0x2100005, "completed"}, {0x210000C, "0"}},
       {0x2100008, 0x2100002, 0x2100009}, 0.925f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    g_GameGlobals.TrackIndex = 0;
    g_GameGlobals.RowIndex = c.row;
    InLevel([] { ShowMissionMap(); });
    ASSERT_NE(ProgressItems.map, nullptr);
    EXPECT_EQ(FrontEndScreen, FRONT_END_MISSION_MAP);
    for (const auto& [id, text] : c.texts) EXPECT_EQ(MapText(id), text) << std::hex << id;
    for (uint32_t id : c.hidden) EXPECT_FALSE(MapShows(id)) << std::hex << id;
    EXPECT_EQ(FrontEndCamera.mapTarget, c.stop);
    int32_t planet = -1, quadrant = -1;
    // Starts as the opposite of the expected value, as the two -1 do for the numbers, so the
    // checks pass only if MissionMapFill writes its results.
    bool complete = !c.complete;
    InLevel([&] { MissionMapFill(&planet, &quadrant, &complete); });
    EXPECT_EQ(planet, c.planet);
    // At the end of the track there is no coming quadrant, so that value is left unchecked.
    if (!c.complete) {
      EXPECT_EQ(quadrant, c.quadrant);
    }
    EXPECT_EQ(complete, c.complete);
  }
}

TEST_F(ProgressScreensTest, MarkersShowByTrackLevelPlanetAndQuadrant) {
  // Planet 0, quadrant 1 of a level-0 track: only the four always shown.
  Track(0, PLUTO_TO_SATURN);
  g_GameGlobals.RowIndex = 1;
  InLevel([] { ShowMissionMap(); });
  for (uint32_t p = 0; p < MAP_PLANETS; ++p)
    for (uint32_t m = 0; m < MAP_MARKERS; ++m) {
      ObDraw* marker = InLevel([&] { return GetDrawObject(MissionMapMarkers[p][m]); });
      ASSERT_NE(marker, nullptr) << p << "," << m;
      EXPECT_EQ(marker->GetVisibility(), m % 2 == 0) << p << "," << m;
      EXPECT_TRUE(marker->GetFaceCamera());
    }
  Frames(3);
  EXPECT_TRUE(SqScreen::SaveFrame("mission-map.png"));

  // The odd markers by the rule: (marker, planet, current planet, quadrant, complete, track level).
  const struct {
    uint32_t marker;
    int32_t planet, current, quadrant;
    bool complete;
    int32_t level;
    bool shown;
  } rules[] = {
      {1, 2, 0, 1, false, 0, false}, {1, 2, 1, 1, false, 0, true},  {1, 0, 0, 2, false, 0, true},
      {3, 0, 1, 1, false, 0, false}, {3, 0, 1, 1, false, 1, true},  {3, 1, 1, 2, false, 3, false},
      {3, 1, 1, 3, false, 3, true},  {5, 0, 0, 4, false, 1, false}, {5, 0, 0, 4, false, 2, true},
      {7, 0, 1, 4, false, 2, false}, {7, 0, 1, 1, false, 3, true},  {7, 2, 2, 4, false, 3, false},
      {7, 2, 2, 4, true, 3, true},   {6, 2, 0, 0, false, 0, true},
  };
  // Marker 3 shows both conditions. On planet 0, already passed, it is hidden at track level 0 and
  // shown at level 1. On the current planet 1 at level 3 it is hidden in quadrant 2 and shown in
  // quadrant 3. Marker 7 on the current planet needs the track complete, since quadrant 4 alone
  // does not show it. Marker 1 of planet 2 already shows while planet 1 is current.
  for (const auto& r : rules)
    EXPECT_EQ(MapMarkerShown(r.marker, r.planet, r.current, r.quadrant, r.complete, r.level), r.shown)
        << r.marker << " " << r.planet << " " << r.current << " " << r.quadrant << " " << r.complete << " " << r.level;
}

TEST_F(ProgressScreensTest, TheReportShowsTheSkillsOfTheSavedTrackTheirCompletionsAndPrints) {
  Track(5, PLUTO_TO_SATURN);
  // A neighbouring track with another skill name, so a report that picked the wrong track would
  // show "Other".
  Track(4, {{"Other", "Warmup", 2, 1, "Pluto", 1}});
  GameTALLY()->SetCurrentUser(GameStr("Ann"), 1, false, 0);
  g_GameGlobals.PlayerName.Assign("Ann", R0_STRING_ANSI);
  GameTALLY()->SetProductValue(GameStr("GameSave"), GameStr("contentIndex"), UtVariant(5ul), -1, false);
  ASSERT_NO_FATAL_FAILURE(PlayOn({{Day(3, 14, 2005), true}, {Day(2, 28, 2006), true}}));
  InLevel([] { ShowProgressReport(); });
  EXPECT_EQ(FrontEndScreen, 2);
  EXPECT_EQ(ReportShownTrack, 5) << "multiplication and division, level 2";
  // "Adding" plays IceChaseA (lesson 2) and Warmup (lesson 1, never played).
  const std::vector<std::vector<std::string>> table = {{"Adding", "2", "2", "2/28/2006"}, {"Sums", "2", "2", "2/28/2006"},
                                                       {" ", " ", " ", " "}};
  // Both skills include IceChaseA, so the same two rounds count for each, and the later date is
  // the one shown. Unused rows hold a single space, not an empty text.
  for (uint32_t r = 0; r < table.size(); ++r)
    for (uint32_t c = 0; c < 4; ++c) {
      EXPECT_EQ(Cell(r, c), table[r][c]) << r << "," << c;
      EXPECT_EQ(PrintCell(r, c), table[r][c]) << r << "," << c;
    }
  EXPECT_TRUE(g_sqBoxes.empty());
  // The summaries read are deleted: filling the table again leaves the level's heap as it was.
  const uint32_t blocks = SqHeapStats(RsLevelGetActiveHeap()).blocksInUse;
  // ShowProgressReport has already filled these cells with the same data, so any growth in blocks
  // would come from the filling itself.
  InLevel([] { ProgressTableFill(5); });
  EXPECT_EQ(SqHeapStats(RsLevelGetActiveHeap()).blocksInUse, blocks);
  Frames(3);
  EXPECT_TRUE(SqScreen::SaveFrame("progress-report.png"));

  // A skill never completed: its attempts, no mastery, no date.
  GameTALLY()->SetCurrentUser(GameStr("Bob"), 1, false, 0);
  // Bob has no rounds yet, so his record starts at row 0 as PlayOn requires.
  ASSERT_NO_FATAL_FAILURE(PlayOn({{Day(5, 1, 2007), false}}));
  InLevel([] { ProgressTableFill(5); });
  EXPECT_EQ(std::vector<std::string>({Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(0, 3)}),
            std::vector<std::string>({"Adding", "1", "0", " "}));
  GameTALLY()->SetCurrentUser(GameStr("Ann"), 1, false, 0);

  // Must stand before the click, so that the print goes to the fake printer.
  SqFakePrinterScope printer;
  Click(ProgressReportCallBack, Button(ProgressReportInterface(), PRINT));
  EXPECT_EQ(printer->document, "Progress Report");
  EXPECT_EQ(printer->docs, 1);
  ASSERT_FALSE(printer->stretches.empty());
  // The fake page has 600 dots to the inch: 7 inches are 4200 of its 4800 dots, leaving 300 at
  // each side.
  EXPECT_EQ(printer->stretches[0].x, (4800 - 4200) / 2) << "7 inches wide, centred";
  EXPECT_EQ(printer->stretches[0].width, 4200);
  EXPECT_EQ(printer->stretches[0].y, (6600 - 5400) / 2) << "9 inches high, centred";
  EXPECT_EQ(printer->stretches[0].columns, 512);
  const SqStretch& last = printer->stretches.back();
  // The picture may arrive in several strips. The top margin is (6600 - 5400) / 2 = 600, so the
  // last strip must end at 6000.
  EXPECT_EQ(last.y + last.height, 600 + 5400);
  // Tracks 4 to 7 are the second family, so track 5 is its level 2.
  EXPECT_EQ(TextOf(ProgressItems.printTitle), "Multiplication and Division Level 2    -    Ann");
  EXPECT_FALSE(ProgressItems.print->GetVisibility());
  SqFakePrinter::Get() = SqFakePrinter();  // what it recorded lives in the level's heap
}

TEST_F(ProgressScreensTest, TabsPickTheShownTrackAndBackLeavesNoUserCurrent) {
  Track(1, {{"Tens", "Warmup", 2, 1, "Pluto", 1}});
  Track(6, {{"Sixes", "Warmup", 2, 1, "Pluto", 1}});
  GameTALLY()->SetCurrentUser(GameStr("Ann"), 1, false, 0);
  g_GameGlobals.PlayerName.Assign("Ann", R0_STRING_ANSI);
  InLevel([] { ShowProgressReport(); });
  EXPECT_EQ(ReportShownTrack, 0) << "nothing saved: the first track";
  UiInterface* report = ProgressReportInterface();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(TextOf(ScreenText(report, 0x8210000E)), "Ann");
  // Tabs by their items: 0x82000003 the second family, 0x82000006 level 2.
  auto tab = [&](uint32_t id) { return report->GetItem(int32_t(id)); };
  const struct {
    uint32_t tab;
    int32_t shown;
    const char* firstSkill;
  } clicks[] = {{0x82000006, 1, "Tens"}, {0x82000003, 5, " "}, {0x82000007, 6, "Sixes"}, {0x82000007, 6, "Sixes"},
                {0x82000002, 2, " "}};
  // A level tab keeps the family and a family tab keeps the level: 0 to 1 by level 2, to 5 by the
  // second family, to 6 by level 3, where a repeated click changes nothing, and to 2 by the first
  // family. Tracks 5 and 2 get no rows in this test, so their first cell is blank.
  for (const auto& c : clicks) {
    Click(ProgressReportCallBack, tab(c.tab));
    EXPECT_EQ(ReportShownTrack, c.shown) << std::hex << c.tab;
    EXPECT_EQ(Cell(0, 0), c.firstSkill) << std::hex << c.tab;
  }
  // While a dialog is open the report takes no clicks.
  DialogState.open = true;
  Click(ProgressReportCallBack, tab(0x82000005));
  EXPECT_EQ(ReportShownTrack, 2);
  // Cleared before the next click, because Back goes through the same callback and would be
  // ignored too.
  DialogState.open = false;

  Click(ProgressReportCallBack, Button(report, BACK));
  UtString current;
  GameTALLY()->GetPlayerName(&current);
  EXPECT_EQ(SqTextOf(current), "") << "no user current";
  EXPECT_EQ(FrontEndScreen, FRONT_END_SIGN_IN);
  ASSERT_NE(SignInInterface(), nullptr);
  // The name box still offers the last player although no user is current any more.
  EXPECT_EQ(NameBoxText(), "Ann");
}

TEST_F(ProgressScreensTest, WithoutTheLibraryTheReportStaysBlank) {
  // The reset comes before Track, which stores its table in the globals being reset.
  GameGlobalsReset();  // no link
  Track(0, PLUTO_TO_SATURN);
  InLevel([] { ShowProgressReport(); });
  // The track has skills, yet even their names stay blank. Cell steps four cells a row, so this
  // loop relies on REPORT_COLUMNS being 4.
  for (uint32_t r = 0; r < REPORT_ROWS; ++r)
    for (uint32_t c = 0; c < REPORT_COLUMNS; ++c) EXPECT_EQ(Cell(r, c), " ") << r << "," << c;
}

}  // namespace
