// The event manager: the engine clock that gives the whole frame one time,
// the input devices updated each frame, and the level change requested for
// the end of a frame. Only what start-up and the frame spine need so far.
#pragma once
#include <cstdint>

class EvEventManager {
public:
  static int  Init(const uint32_t* devices, uint32_t count, uint32_t context);
  static uint32_t GetContext();

  // 0 advances the clock; non-zero resets it to that many ms before now.
  static void     UpdateClock(uint32_t reset);
  static uint32_t GetMilliseconds();
  static uint32_t GetPreviousMilliseconds();
  static uint32_t GetMillisecondsDiff();
  static float    GetSecondsDiff();

  static void UpdateDevices();  // each device of the list, with the word 0
  // Asks for the level change at the end of the running frame.
  static int      RequestReinitialize(uint16_t levelId);
  static uint16_t GetPendingLevel();  // 0xFFFF when none
};
