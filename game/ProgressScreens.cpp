// The front end's progress screens: the mission map and the progress report.
#include "ProgressScreens.h"

// Stand in until the progress screens are built.
void ShowMissionMap() {}
void ShowProgressReport() {}
