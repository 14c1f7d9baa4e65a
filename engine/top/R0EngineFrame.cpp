// The frame loop: the steps of one frame in their order, the level change
// at its end, the minimum frame time the message pump paces to, and the
// profile counters.
#include "R0EngineFrame.h"

#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "FlFile.h"
#include "GrGraphicsManager.h"
#include "R0GrObject.h"
#include "MgMessageManager.h"
#include "ClCollisionManager.h"
#include "MpModuleList.h"
#include "R0Debug.h"
#include "R0ScriptInput.h"
#include "R0SystemError.h"
#include "R0Window.h"
#include "RsResourceManager.h"
#include "ScScriptingManager.h"
#include "SnStandIn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static const uint32_t CLOCK_RESET_MS = 8;  // about one tick: the first frame after a reset

static bool s_clockStarted = false;
static int32_t s_nesting = 0;  // a frame entered again from inside a frame only pumps
static bool s_dumpRequested = false;
static FILE* s_dumpFile = nullptr;

void R0EngineRequestObjectDump() { s_dumpRequested = true; }

void R0EngineFrameReset() {
  s_clockStarted = false;
  s_nesting = 0;
  s_dumpRequested = false;
  if (s_dumpFile) fclose(s_dumpFile);
  s_dumpFile = nullptr;
  EvEventManager::SetDumpFile(nullptr);
}

// Profile counters --------------------------------------------------------------

static R0ProfileCounter* s_counters = nullptr;
static FILE* s_profileFile = nullptr;
static bool s_profileCounts = false;  // write "value,count," rather than "value,"
static uint8_t s_scratch[512];        // per-frame scratch of the profiling code
static uint32_t s_frameCounter = 0;

void R0ProfileAddCounter(R0ProfileCounter* counter) {
  counter->next = s_counters;
  s_counters = counter;
}

void R0ProfileRemoveCounter(R0ProfileCounter* counter) {
  for (R0ProfileCounter** link = &s_counters; *link; link = &(*link)->next) {
    if (*link != counter) continue;
    *link = counter->next;
    return;
  }
}

int R0ProfileOpenFile(const char* path, bool withCounts) {
  R0ProfileCloseFile();
  s_profileFile = fopen(path, "w");
  s_profileCounts = withCounts;
  return s_profileFile ? 0 : -1;
}

void R0ProfileCloseFile() {
  if (s_profileFile) fclose(s_profileFile);
  s_profileFile = nullptr;
}

bool R0ProfileIsFileOpen() { return s_profileFile != nullptr; }

void R0ProfileRoll() {
  for (R0ProfileCounter* counter = s_counters; counter; counter = counter->next) {
    counter->lastCount = counter->count;
    counter->lastValue = counter->value;
    if (s_profileFile) {
      if (s_profileCounts) fprintf(s_profileFile, "%lld,%ld,", (long long)counter->lastValue, long(counter->lastCount));
      else fprintf(s_profileFile, "%lld,", (long long)counter->lastValue);
    }
    counter->count = 0;
    counter->value = 0;
  }
  if (s_profileFile) {
    fputs("\n", s_profileFile);
    fflush(s_profileFile);  // readable while the program runs, and kept if it dies
  }
  memset(s_scratch, 0, sizeof s_scratch);
  s_frameCounter = 0;
}

// Level change -------------------------------------------------------------------

// Every manager drops its level state, then the requested level is
// activated. Runs only between frames.
int RsResourceManager::ReinitializeManagers(uint16_t levelId) {
  R0DebugPrintf("Progress -- Reinitializing engine managers...\n");
  MpModuleList::ClearCurrent();
  ScScriptingManager::ResetLevel();
  ClCollisionManager::ResetLevel();
  MgMessageManagerResetLevel();
  EvEventManager::ResetLevel();
  SnSoundManager::ReleaseAll();
  FlFileManagerReset();
  GrGraphicsManagerUnload();
  UnloadActiveLevel();
  int result = ActivateLevel(levelId);
  if (result < 0) R0DebugPrintf("ERROR - RsResourceManager::ReinitializeManagers --> ActivateLevel(%u) failed (%d)!\n",
                                unsigned(levelId), result);
  return result;
}

// Frame --------------------------------------------------------------------------

static void openDumpFile() {
  if (!s_dumpRequested) return;
  s_dumpRequested = false;
  s_dumpFile = fopen("ObjectDumpData.txt", "w");  // none: no dump this frame
  EvEventManager::SetDumpFile(s_dumpFile);
}

static void closeDumpFile() {
  if (!s_dumpFile) return;
  fclose(s_dumpFile);
  s_dumpFile = nullptr;
  EvEventManager::SetDumpFile(nullptr);
}

static int s_levelFailure = 0;  // of the level change that ended the loop

static int endFrame(int result) {
  R0ScriptInputEndFrame();
  R0ProfileRoll();
  s_nesting = 0;
  return result;
}

int R0EngineFrame(uint32_t context) {
  if (!context) context = EvEventManager::GetContext();
  if (!s_clockStarted) {
    EvEventManager::UpdateClock(CLOCK_RESET_MS);
    s_clockStarted = true;
  }
  if (int result = R0SystemBeginFrame()) return result;
  if (s_nesting != 0) return 0;
  s_nesting = 1;

  R0ScriptInputBeginFrame();  // before the devices are polled
  EvEventManager::BeginFrameStats();
  openDumpFile();
  EvEventManager::UpdateClock(0);
  EvEventManager::UpdateDevices();
  SnSoundManager::Update();
  GrGraphicsManagerUpdateChannels();
  R0MaterialResetAppliedFlags();
  MpModuleListRunFirstPass();
  if (EvEventQueue* queue = EvEventManager::GetActiveQueue()) {
    MgMessageManagerProcess();
    EvEventManager::UpdateQueue(queue, context);  // a quit shows through the quitting flag
  }
  ClCollisionManager::Update(0);
  MpModuleListRunSecondPass();
  bool quitting = EvEventManager::IsQuitting();
  if (!quitting) GrGraphicsManagerRender();
  EvEventManager::CheckLevelLoading();
  closeDumpFile();
  if (quitting) return endFrame(EV_RESULT_QUIT);

  if (EvEventManager::IsReinitializeRequested() && !EvEventManager::IsLevelLoading()) {
    uint16_t levelId = EvEventManager::GetPendingLevel();
    int result = RsResourceManager::ReinitializeManagers(levelId);
    EvEventManager::ClearReinitializeRequest();
    EvEventManager::UpdateClock(CLOCK_RESET_MS);
    // A level that failed half-way through its activation is not run: the
    // player is told and the program ends.
    if (result < 0) {
      R0SystemShowError(R0_ERROR_RESOURCE_IO);
      s_levelFailure = result;
      return endFrame(result);
    }
  }
  return endFrame(0);
}

// A profile file named by the environment's SQ_FRAME_PROFILE gets one line
// a frame: the way to watch the loop from outside the program.
int R0EngineRun(uint32_t context) {
  const char* profile = getenv("SQ_FRAME_PROFILE");
  if (profile && *profile && R0ProfileOpenFile(profile, false) != 0)
    R0DebugPrintf("WARNING - R0EngineRun --> cannot open the profile file %s\n", profile);
  s_levelFailure = 0;
  while (R0EngineFrame(context) == 0) {
  }
  R0ProfileCloseFile();
  return s_levelFailure;
}
