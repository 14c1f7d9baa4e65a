// The event manager: the engine clock that gives the whole frame one time,
// the frame statistics and rate, the input devices updated each frame, the
// event queues of the running and the next level with the per-frame walk
// that updates their objects, and the level change asked for the end of a
// frame.
#pragma once
#include <cstdint>
#include <cstdio>

class ObBase;
class EvEventQueue;
struct EvQueueRecord;
typedef int (*ObStepFunction)(ObBase* object, uint32_t argument);

// The clock's source: milliseconds, wrapping at 2^32.
typedef uint32_t (*EvTimeSource)();

enum : int {
  EV_RESULT_QUIT = -2001,
  EV_RESULT_NEXT_LEVEL_EXISTS = -2000,
};

class EvEventManager {
public:
  static int      Init(const uint32_t* devices, uint32_t count, uint32_t context);
  static void     ShutDown();  // forgets the queues and every request
  static uint32_t GetContext();

  // 0 advances the clock; non-zero resets it to that many ms before now.
  static void     UpdateClock(uint32_t reset);
  static uint32_t GetMilliseconds();
  static uint32_t GetPreviousMilliseconds();
  static uint32_t GetMillisecondsDiff();
  static float    GetSeconds();
  static float    GetPreviousSeconds();
  static float    GetSecondsDiff();
  static float    GetFrameRate();
  static int32_t  GetObjectCount();  // updates of the last complete frame
  static int      SetFrameRateLimit(float rate);
  // Null reads the performance counter (R0TimeGetMilliseconds).
  static void     SetTimeSource(EvTimeSource source);

  static void UpdateDevices();  // each device of the list, with the word 0

  // The frame's statistics: the running count moves to the last frame's.
  static void BeginFrameStats();
  static bool IsQuitting();
  static void SetDumpFile(FILE* file);  // the object dump of this frame, or null

  // Level change at the end of the running frame; the last request wins.
  static int      RequestReinitialize(uint16_t levelId);
  static uint16_t GetPendingLevel();  // 0xFFFF when none
  static bool     IsReinitializeRequested();
  static void     ClearReinitializeRequest();
  // Level loading ← the level loader reports a load under way.
  static void CheckLevelLoading();
  static bool IsLevelLoading();

  // Queues.
  static int  ActivateObject(ObBase* object);
  static int  DeactivateObject(ObBase* object);
  static int  CreateAndActivateObject(uint32_t resourceId, ObBase** out);
  static int  CreateAndActivateObjectWithCallbacks(uint32_t resourceId, const ObStepFunction* callbackList, uint32_t userData,
                                                   ObBase** out);
  static int  UpdateQueue(EvEventQueue* queue, uint32_t context);
  static int  SetupNextLevel();
  static int  SetupLevel();
  static void ResetLevel();
  static void DropNextLevelQueue();
  static EvEventQueue* GetActiveQueue();  // null before the first level
};
