// What the main window procedure calls of the native edit boxes, standing in
// until they exist. The sound manager and its sounds, which the engine
// reaches through this header too, are the real ones.
#pragma once
#include "R0Sound.h"
#include "SnSound.h"
#include "SnSoundManager.h"

#include <cstdint>

struct R0EditBox;
typedef int (*R0EditCallback)(R0EditBox* editBox, int event, int parameter, void* userData);

int            R0EditSyncText(R0EditBox* editBox, int direction);
R0EditCallback R0EditGetCallback(R0EditBox* editBox);
void*          R0EditGetCallbackData(R0EditBox* editBox);
int            R0EditGetColors(R0EditBox* editBox, float text[4], float background[4]);
