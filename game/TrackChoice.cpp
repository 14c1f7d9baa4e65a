// The track choice: eight tracks, their descriptions and the start button.
#include "TrackChoice.h"

// Stands in until the track choice is built.
void ShowTrackChoice() {}
