// The frame loop: one frame after another, each pumping the window
// messages to the minimum frame time, advancing the engine clock, running
// the devices, managers and world objects in order, rendering, and ending
// with a requested level change. Also the profile counters rolled at the
// end of every frame.
#pragma once
#include <cstdint>

// Runs frames until one ends the loop: 0 after a quit, or the failure of a
// level change that could not activate its level.
int R0EngineRun(uint32_t context);
// 0 to go on; the pump's negative result (-2 on quit), -2001 when an
// object asked to quit, or the failure of the level change at its end. A
// null context is the event manager's context word.
int R0EngineFrame(uint32_t context);
// Back to the state before the first frame (clock not started, no dump asked).
void R0EngineFrameReset();
// Asks for the object dump file of the next frame.
void R0EngineRequestObjectDump();

struct R0ProfileCounter {
  R0ProfileCounter* next;
  int32_t count;  // of the running frame
  int64_t value;
  int32_t lastCount;  // of the last frame
  int64_t lastValue;
};

// Counters are rolled at the end of every frame: the running frame's
// figures become the last frame's and, with the profile file open, are
// written there, one line a frame.
void R0ProfileAddCounter(R0ProfileCounter* counter);
void R0ProfileRemoveCounter(R0ProfileCounter* counter);
int  R0ProfileOpenFile(const char* path, bool withCounts);  // 0 or -1
void R0ProfileCloseFile();
bool R0ProfileIsFileOpen();
void R0ProfileRoll();
