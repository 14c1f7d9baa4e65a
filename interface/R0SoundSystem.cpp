// The sound layer's system: starting and stopping the kit, its per-frame
// update, the pause and resume of everything that plays, memory figures,
// the listener and the 3D settings.
#include "R0Debug.h"
#include "R0Sound.h"
#include "R0SoundInternal.h"
#include "R0SoundRecord.h"
#include "MpVector3D.h"

static SkSystem* s_kit = nullptr;

// Channels paused by R0SoundSystemPause, resumed by the next resume. The kit
// has 100 channels; a pause at the limit pauses no more.
enum : int { R0_SOUND_PAUSE_ROOM = 260 };
static SkChannel s_paused[R0_SOUND_PAUSE_ROOM];
static uint16_t s_pausedCount = 0;

SkSystem* R0SoundKit() { return s_kit; }

int R0SoundSystemInit() {
  if (s_kit) {
    R0DebugPrintf("ERROR: R0SoundSystemInit -- was already init'd!\n");
    return -1;
  }
  R0SoundGroupsRelease();
  SkSystem* kit = nullptr;
  if (SkSystemCreate(&kit) != SK_OK) {
    R0DebugPrintf("ERROR: R0SoundSystemInit -- FMOD_System_Create() failed.\n");
    return -1;
  }
  if (SkSystemInit(kit, 100, 0, nullptr) != SK_OK) {
    R0DebugPrintf("ERROR: R0SoundSystemInit -- FMOD_System_Init() failed\n");
    SkSystemRelease(kit);
    return -1;
  }
  SkSystemSet3DSettings(kit, 0.0f, 3.28f, 1.8f);
  s_kit = kit;
  return 0;
}

int R0SoundSystemUninit() {
  if (!s_kit) return 0;
  R0SoundRecordStop();  // a recording still running keeps what it has
  int peak = 0;
  SkMemoryGetStats(nullptr, &peak);
  R0DebugPrintf("R0SoundSystemUninit -- Sound system peak memory usage was %f K.\n", peak / 1024.0);
  R0SoundGroupsRelease();
  SkSystemClose(s_kit);
  SkSystemRelease(s_kit);
  s_kit = nullptr;
  s_pausedCount = 0;
  return 0;
}

int R0SoundSystemUpdate() {
  if (s_kit) SkSystemUpdate(s_kit);
  R0SoundRecordUpdate();
  return 0;
}

// Pauses the group's playing channels that are not paused yet; false when
// the pause list is full.
static bool pauseGroup(SkChannelGroup* group, int* paused) {
  int count = 0;
  SkChannelGroupGetNumChannels(group, &count);
  for (int i = 0; i < count; ++i) {
    SkChannel channel;
    bool playing = false, wasPaused = true;
    if (SkChannelGroupGetChannel(group, i, &channel) != SK_OK) continue;
    SkChannelIsPlaying(channel, &playing);
    SkChannelGetPaused(channel, &wasPaused);
    if (!playing || wasPaused) continue;
    if (s_pausedCount == R0_SOUND_PAUSE_ROOM) return false;
    SkChannelSetPaused(channel, true);
    s_paused[s_pausedCount++] = channel;
    ++*paused;
  }
  return true;
}

void R0SoundSystemPause() {
  SkChannelGroup* master;
  if (!s_kit || SkSystemGetMasterChannelGroup(s_kit, &master) != SK_OK) return;
  int paused = 0;
  bool room = pauseGroup(master, &paused);
  for (R0SoundGroupNode* node = R0SoundGroupList(); node && room; node = node->next)
    room = pauseGroup(node->group, &paused);
  if (!room) R0DebugPrintf("R0SoundSystemPause: pause list full, further channels keep playing\n");
  R0DebugPrintf("R0SoundSystemPause: %d channels paused\n", paused);
}

void R0SoundSystemResume() {
  R0DebugPrintf("R0SoundSystemResume %d sounds\n", s_pausedCount);
  for (int i = 0; i < s_pausedCount; ++i) SkChannelSetPaused(s_paused[i], false);
  s_pausedCount = 0;
}

void R0SoundGetMemoryStats(int* current, int* peak) { SkMemoryGetStats(current, peak); }

static SkVector kitVector(const MpVector3D& v) { return SkVector{v.x, v.y, v.z}; }

void R0SoundSetListener(const MpVector3D* position, const MpVector3D* velocity, const MpVector3D* forward,
                        const MpVector3D* up) {
  if (!s_kit || !position || !forward || !up) return;
  SkVector p = kitVector(*position), f = kitVector(*forward), u = kitVector(*up), v{};
  if (velocity) v = kitVector(*velocity);
  SkSystemSet3DListenerAttributes(s_kit, 0, &p, velocity ? &v : nullptr, &f, &u);
}

void R0SoundSetRolloff(float scale) {
  float doppler, distance, rolloff;
  if (!s_kit || SkSystemGet3DSettings(s_kit, &doppler, &distance, &rolloff) != SK_OK) return;
  SkSystemSet3DSettings(s_kit, doppler, distance, scale);
}

bool R0SoundReservedStub() {
  R0DebugPrintf("To Be Implemented FMOD Ex\n");
  return false;
}
