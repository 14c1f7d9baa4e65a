// The mission map's texts, the progress report's table from the learning
// library's progress summaries, and its printing.
#include "ProgressReport.h"

#include "GameGlobals.h"
#include "R0Cp1252.h"
#include "R0Print.h"
#include "R0SystemError.h"
#include "RKProgressSummary.h"
#include "RKRoundLog.h"
#include "RsResourceManager.h"
#include "ScreenClicks.h"
#include "TallyFacade.h"
#include "UiInterface.h"
#include "UiText.h"
#include "UtTable.h"
#include "ZorbitTALLY.h"

#include <cstdio>
#include <string>

// Turns a track's level table and the learning library's progress records into texts for two
// screens. The map part looks at the rows after the current one and writes the coming planet,
// quadrant and counts. The report part collects the track's distinct skills, sums the records of
// the rows that name each skill, and writes one line per skill to the screen and to a separate
// print page. The texts go through ProgressItems, so the screens must have filled it first.
ProgressScreenItems ProgressItems = {};
ProgressReportState ProgressReport;

namespace {

enum : uint32_t {
  MAP_TITLE = 0x210000D, MAP_PLACE = 0x2100007, MAP_DONE = 0x2100005, MAP_IN_QUADRANT = 0x2100008,
  MAP_NEXT_PLACE = 0x2100009, MAP_NEXT_COUNT = 0x210000A, MAP_REMAINING = 0x210000C,
};
constexpr uint32_t PRINT_TEXTURE = 0x21D00000;

// Indexed by track: 0 to 3 are addition and subtraction, 4 to 7 multiplication and division, the
// same split the report's tabs use. The player's name is appended after the dash.
const char* const TRACK_TITLES[GAME_TRACK_COUNT] = {
    "Addition and Subtraction Level 1    -    ",       "Addition and Subtraction Level 2    -    ",
    "Addition and Subtraction Level 3    -    ",       "Addition and Subtraction Level 4    -    ",
    "Multiplication and Division Level 1    -    ", "Multiplication and Division Level 2    -    ",
    "Multiplication and Division Level 3    -    ", "Multiplication and Division Level 4    -    ",
};

UtString Text(const char* text) { return UtString(text, R0_STRING_ANSI); }

// Null for a track out of range. The helpers below accept that: Rows gives 0, and cells read as
// empty text or 0.
UtTable* TrackTable(int32_t track) {
  return track >= 0 && uint32_t(track) < GAME_TRACK_COUNT ? g_GameGlobals.LevelSequenceTable[track] : nullptr;
}

uint32_t Rows(UtTable* table) { return table ? table->GetRowCount() : 0; }

UtString StringCell(UtTable* table, uint32_t row, uint32_t column) {
  UtString text;
  if (table) table->GetStringCell(row, column, text);
  return text;
}

long LongCell(UtTable* table, uint32_t row, uint32_t column) {
  long value = 0;
  if (table) table->GetS32Cell(row, column, value);
  return value;
}

// Column 0 holds one of these two kinds or else a skill's name, so any other text marks a mission.
bool IsMissionRow(UtTable* table, uint32_t row) {
  UtString kind = StringCell(table, row, 0);
  return !TextIs(kind, "Progress") && !TextIs(kind, "Movie");
}

bool SameText(const UtString& a, const UtString& b) {
  UtString x(a), y(b);
  return R0StringCompare(x.GetRecord(), y.GetRecord(), 0) == 0;
}

std::string EightBit(const UtString& text) {
  char bytes[512];
  R0StringExport1252(bytes, sizeof bytes, text.GetRecord());
  return bytes;
}

UtString Number(long value) {
  char text[32];
  snprintf(text, sizeof text, "%ld", value);
  return Text(text);
}

UtString Count(unsigned long value) {
  char text[32];
  snprintf(text, sizeof text, "%lu", value);
  return Text(text);
}

UtString PlaceText(const UtString& planet, long quadrant) {
  UtString text(planet);
  text.AppendText(" Quadrant ");
  text.AppendLong(quadrant);
  return text;
}

void MapText(uint32_t id, const UtString& text) { ShowItemText(ProgressItems.map, id, text); }
void MapText(uint32_t id, const char* text) { ShowItemText(ProgressItems.map, id, text); }

// Both copies share one row-major index: row 2, column 3 is 2 * 4 + 3 = 11 in each. Nothing checks
// the range here, so row must stay below 10 and column below 4.
void SetCell(uint32_t row, uint32_t column, const UtString& text) {
  const uint32_t at = row * REPORT_COLUMNS + column;
  for (UiText* cell : {ProgressItems.screenCells[at], ProgressItems.printCells[at]})
    if (cell) cell->SetText(text);
}

void SetColour(UiText* text, float r, float g, float b) {
  if (text) text->SetTextColor(r, g, b);
}

// The lesson a row names in its packet, or the row's own number for it
// when the packet lacks the name (reported).
long RowLesson(TALLY* tally, int32_t track, uint32_t row, UtTable* table) {
  const UtStrFixed<256> name(StringCell(table, row, 1));
  const long packet = LongCell(table, row, 5);
  long lesson = LongCell(table, row, 6);
  // The packet is selected first, because the name is looked up within it.
  tally->SetCurrentLessonPacket(packet);
  tally->SetCurrentLesson(1);
  if (!tally->FindLessonByName(name, 1, &lesson)) {
    char text[600];
    snprintf(text, sizeof text, "Can't Find Lesson ID from Content %d index %d, lesson packet %d, Lesson Name - %s",
             int(track + 1), int(row), int(packet), EightBit(name).c_str());
    UtString box(text, R0_STRING_ANSI);
    R0SystemMessageBox(1, box.GetRecord());
    // The failed lookup was given the address of lesson, so the row's own number is read again in
    // case it was changed.
    lesson = LongCell(table, row, 6);
  }
  return lesson;
}

}  // namespace

// Only forgets the items; it neither hides nor deletes them.
void ProgressReportReset() {
  ProgressItems = {};
  for (UtStrFixed<256>& skill : ProgressReport.skills) skill.Assign("", R0_STRING_ANSI);
  ProgressReport.skillCount = 0;
  ProgressReport.month = ProgressReport.day = ProgressReport.year = 0;
}

void HideMapDetailItems() {
  for (uint32_t id : {0x2100002u, 0x2100006u, 0x2100009u, 0x210000Au, 0x2100004u}) ShowItem(ProgressItems.map, id, false);
}

// If Saturn quadrant 1, a movie and Saturn quadrant 2 follow the current row, remaining is 2 and
// inQuadrant is 1 for Saturn, quadrant 1.
void CountMissionsAhead(UtTable* table, const UtString& planet, long quadrant, long* inQuadrant, long* remaining) {
  *inQuadrant = 0;
  *remaining = 0;
  for (uint32_t row = uint32_t(g_GameGlobals.RowIndex + 1); row < Rows(table); ++row) {
    if (!IsMissionRow(table, row)) continue;
    ++*remaining;
    if (SameText(StringCell(table, row, 7), planet) && LongCell(table, row, 8) == quadrant) ++*inQuadrant;
  }
}

// The row after the current one decides what is shown. If it lies just past the table, the track
// is done, planet becomes 2 and quadrant keeps the caller's value. Otherwise a change of planet
// between the current and the coming row brings congratulations and the next place; the same
// planet brings only its place and count.
void MissionMapFill(int32_t* planet, int32_t* quadrant, bool* complete) {
  UtTable* table = TrackTable(g_GameGlobals.TrackIndex);
  const uint32_t next = uint32_t(g_GameGlobals.RowIndex + 1);
  *complete = false;
  long remaining = 0;
  if (next == Rows(table)) {
    *complete = true;
    *planet = 2;
    HideMapDetailItems();
    MapText(MAP_TITLE, "Congratulations");
    MapText(MAP_PLACE, "Entire mission");
    MapText(MAP_DONE, "completed");
    ShowItem(ProgressItems.map, MAP_IN_QUADRANT, false);
  } else {
    const UtString coming = StringCell(table, next, 7);
    const long comingQuadrant = LongCell(table, next, 8);
    *quadrant = int32_t(comingQuadrant);
    // The first progress screen of a track has no planet behind it.
    const UtString previous = g_GameGlobals.RowIndex > 1 ? StringCell(table, uint32_t(g_GameGlobals.RowIndex), 7) : coming;
    // The index is the planet's number, so this order must match the planet tables of the screens.
    const char* const names[] = {"Pluto", "Saturn", "Earth"};
    for (int32_t p = 0; p < 3; ++p)
      if (TextIs(coming, names[p])) *planet = p;
    long inQuadrant = 0;
    CountMissionsAhead(table, coming, comingQuadrant, &inQuadrant, &remaining);
    if (!SameText(coming, previous)) {
      MapText(MAP_TITLE, "Congratulations");
      MapText(MAP_PLACE, PlaceText(previous, comingQuadrant));
      MapText(MAP_DONE, "completed");
      ShowItem(ProgressItems.map, MAP_IN_QUADRANT, false);
      MapText(MAP_NEXT_PLACE, PlaceText(coming, comingQuadrant));
      MapText(MAP_NEXT_COUNT, Number(inQuadrant));
    } else {
      HideMapDetailItems();
      MapText(MAP_IN_QUADRANT, Number(inQuadrant));
      MapText(MAP_PLACE, PlaceText(coming, comingQuadrant));
    }
  }
  MapText(MAP_REMAINING, Number(remaining));
}

// Keeps the order of first appearance and ignores a ninth skill. The limit of 8 is below the
// table's 10 rows, so each kept skill has a row to go to.
void AddUniqueSkill(const UtString& name) {
  if (ProgressReport.skillCount >= REPORT_MAX_SKILLS) return;
  for (uint32_t i = 0; i < ProgressReport.skillCount; ++i)
    if (SameText(ProgressReport.skills[i], name)) return;
  ProgressReport.skills[ProgressReport.skillCount++] = name;
}

void KeepLatestDate(int32_t month, int32_t day, int32_t year) {
  ProgressReportState& r = ProgressReport;
  // Month counts only within the same year, and day only within the same month: 3/15/2004 beats
  // 12/1/2003 by its year. The starting 0/0/0 loses to any real date.
  const bool later = year != r.year ? year > r.year : month != r.month ? month > r.month : day > r.day;
  if (!later) return;
  r.month = month;
  r.day = day;
  r.year = year;
}

// Adds up the entries of the track's rows that name the skill: attempts counts all entries,
// mastery and completed only the finished ones. The date is the latest of the dated entries,
// finished or not. Without the library or a matching row the texts are 0, 0 and 0/0/0.
void SkillStats(int32_t track, const UtString& skill, UtString* attempts, UtString* mastery, unsigned long* completed,
                UtString* date) {
  // Cleared for each skill, or a later date left by the skill before would win.
  ProgressReport.month = ProgressReport.day = ProgressReport.year = 0;
  unsigned long total = 0, done = 0;
  UtTable* table = TrackTable(track);
  TALLY* tally = GameTALLY();
  for (uint32_t row = 0; tally && row < Rows(table); ++row) {
    if (!SameText(StringCell(table, row, 0), skill)) continue;
    const long packet = LongCell(table, row, 5);
    const long lesson = RowLesson(tally, track, row, table);
    tally->SetCurrentLesson(lesson);
    // Ours to delete: left to the level's heap, every report would grow it.
    RKProgressSummary* summary = tally->CreateProgressSummary(1, packet, lesson, 0, 0);
    if (!summary) continue;
    const uint32_t entries = summary->GetNumEntries();
    total += entries;
    // Entries are numbered from 1, so the last index is the count itself.
    for (uint32_t n = 1; n <= entries; ++n) {
      RKProgressEntry* entry = summary->GetEntry(n);
      if (!entry) continue;
      int32_t month = 0, day = 0, year = 0;
      if (entry->GetDate(&month, &day, &year)) KeepLatestDate(month, day, year);
      if (entry->IsCompleted()) ++done;
    }
    delete summary;
  }
  *attempts = Count(total);
  *mastery = Count(done);
  *completed = done;
  char text[48];
  snprintf(text, sizeof text, "%ld/%ld/%ld", long(ProgressReport.month), long(ProgressReport.day),
           long(ProgressReport.year));
  *date = Text(text);
}

// Colours only the screen's copy; the print copy keeps the colour it was made with.
void ColourReportCells() {
  SetColour(ProgressItems.screenTitle, 0, 0, 0);
  for (UiText* heading : ProgressItems.screenHeadings) SetColour(heading, 0, 1, 0);
  for (UiText* cell : ProgressItems.screenCells) SetColour(cell, 1, 1, 0);
}

// Collects the skills, blanks every cell and only then fills lines, so nothing stays behind from a
// track with more skills.
void ProgressTableFill(int32_t track) {
  UtTable* table = TrackTable(track);
  ProgressReport.skillCount = 0;
  for (uint32_t row = 0; row < Rows(table); ++row)
    if (IsMissionRow(table, row)) AddUniqueSkill(StringCell(table, row, 0));
  for (uint32_t row = 0; row < REPORT_ROWS; ++row)
    for (uint32_t column = 0; column < REPORT_COLUMNS; ++column) SetCell(row, column, Text(" "));
  // Without the library there is nothing to summarise: the table stays blank.
  for (uint32_t k = 0; GameTALLY() && k < ProgressReport.skillCount; ++k) {
    UtString attempts, mastery, date;
    unsigned long completed = 0;
    SetCell(k, 0, ProgressReport.skills[k]);
    SkillStats(track, ProgressReport.skills[k], &attempts, &mastery, &completed, &date);
    SetCell(k, 1, attempts);
    SetCell(k, 2, mastery);
    // SkillStats also dates unfinished attempts, so the date appears only if something was
    // completed.
    SetCell(k, 3, completed > 0 ? date : Text(" "));
  }
  ColourReportCells();
}

// The range check protects the index into TRACK_TITLES. The print interface is made visible just
// for the drawing and printing, and is hidden again even if no texture could be made.
void PrintProgressReport(UiInterface* print, int32_t track) {
  if (!print || track < 0 || uint32_t(track) >= GAME_TRACK_COUNT) return;
  UtString title = Text(TRACK_TITLES[track]);
  title.AppendRecord(g_GameGlobals.PlayerName.GetRecord());
  R0PrintInit();
  if (UiText* printTitle = ProgressItems.printTitle) {
    printTitle->SetVisibility(true);
    printTitle->SetText(title);
  }
  print->SetVisibility(true);
  if (R0TextureHandle texture = RsResourceManager::CreateTextureFromResource(PRINT_TEXTURE)) {
    print->DrawToTexture(texture);
    const R0PrintSettings settings = {0, 0, 512, 512, 0.0f, 0.0f, 7.0f, 9.0f};
    R0PrintTexture(texture, "Progress Report", &settings, R0_PRINT_CENTRE_VERTICALLY | R0_PRINT_CENTRE_HORIZONTALLY);
    RsResourceManager::ReleaseTexture(texture);
  }
  print->SetVisibility(false);
  if (ProgressItems.screenTitle) ProgressItems.screenTitle->SetVisibility(false);
}
