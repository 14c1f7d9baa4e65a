// The track choice: eight tracks, their descriptions and the start button.
#pragma once

// Builds the track choice screen of the front end.
void ShowTrackChoice();
