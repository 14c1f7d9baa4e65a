// The front end's progress screens: the mission map and the progress report.
#pragma once

// Builds the mission map shown between missions.
void ShowMissionMap();
// Builds the player's progress report.
void ShowProgressReport();
