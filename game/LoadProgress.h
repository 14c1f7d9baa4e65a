// The game's loading screen: a still picture drawn over the window while a
// mission level loads, in place of the engine's progress bar.
#pragma once
#include <cstdint>

#include "R0Texture.h"

struct R0GrViewport;

// Loads "LoadProgress.bmp" once (a failed load is tried again next time)
// and switches the progress display on for the coming load.
void LoadProgressPicture();
// The progress callback: the picture over the viewport's rectangle, or
// over 800 x 600 without one; the level and the fraction change nothing.
void DrawLoadProgress(R0GrViewport* viewport, uint16_t levelId, float fraction);
void ShowProgressOff();

R0TextureHandle LoadProgressGetPicture();  // 0 until loaded
// Forgets the picture (the texture goes with the texture table).
void LoadProgressReset();
