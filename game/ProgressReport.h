// What the mission map and the progress report show: the map's texts for
// the coming row, the report's table of skills with their attempts,
// completions and latest date from the learning library's progress
// summaries, and the printed report.
#pragma once
#include "UtStrFixed.h"

#include <cstdint>

class UiInterface;
class UiText;
class UtTable;

constexpr uint32_t REPORT_MAX_SKILLS = 8;
constexpr uint32_t REPORT_ROWS = 10, REPORT_COLUMNS = 4;

// The items the screens made for the operations here (level lifetime).
struct ProgressScreenItems {
  UiInterface* map;  // the mission map
  UiText* screenTitle;
  UiText* screenHeadings[REPORT_COLUMNS];
  UiText* screenCells[REPORT_ROWS * REPORT_COLUMNS];  // row-major
  UiText* printCells[REPORT_ROWS * REPORT_COLUMNS];
  UiText* printTitle;
  UiInterface* print;
};
extern ProgressScreenItems ProgressItems;

// The skills of the report's track in order of their first row, and the
// latest date of the skill summarised last (0/0/0 before).
struct ProgressReportState {
  UtStrFixed<256> skills[REPORT_MAX_SKILLS];
  uint32_t skillCount;
  int32_t month, day, year;
};
extern ProgressReportState ProgressReport;

void ProgressReportReset();

// The map's texts for the coming row; the planet (0 Pluto, 1 Saturn, 2
// Earth; another name leaves it), the coming quadrant and whether the
// track is done.
void MissionMapFill(int32_t* planet, int32_t* quadrant, bool* complete);
// Mission rows after the current row: all of them, and those of the planet
// and quadrant.
void CountMissionsAhead(UtTable* table, const UtString& planet, long quadrant, long* inQuadrant, long* remaining);
void HideMapDetailItems();

void ProgressTableFill(int32_t track);
void SkillStats(int32_t track, const UtString& skill, UtString* attempts, UtString* mastery, unsigned long* completed,
                UtString* date);
void AddUniqueSkill(const UtString& name);
void KeepLatestDate(int32_t month, int32_t day, int32_t year);
void ColourReportCells();
void PrintProgressReport(UiInterface* print, int32_t track);
