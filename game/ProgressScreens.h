// The front end's progress screens: the mission map and the progress report.
#pragma once
#include <cstdint>

class UiInterface;
struct UiEvent;

constexpr uint32_t MAP_PLANETS = 3, MAP_MARKERS = 8;

// The ids of each planet's markers made for the map (0: not made).
extern uint32_t MissionMapMarkers[MAP_PLANETS][MAP_MARKERS];
// The track the report shows: family x 4 + level.
extern int32_t ReportShownTrack;

// Builds the mission map shown between missions.
void ShowMissionMap();
int  MissionMapCallBack(UiEvent* event);
// Whether the map shows the marker of a planet: by the track's level, the
// current planet and quadrant and whether the track is done.
bool MapMarkerShown(uint32_t marker, int32_t planet, int32_t currentPlanet, int32_t quadrant, bool complete,
                    int32_t trackLevel);
// Builds the player's progress report.
void ShowProgressReport();
int  ProgressReportCallBack(UiEvent* event);
// The report's own interface (tabs, print and back) while it is shown, else null.
UiInterface* ProgressReportInterface();
// Back to the start state of the run.
void ProgressScreensReset();
