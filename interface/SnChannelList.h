// SnChannel and SnChannelList: the sound manager's pool of channels. A
// channel holds one attached sound with its layer sound, its playing
// parameters, the object its 3D sound follows, its callback and the sync
// events queued for the next update.
#pragma once
#include "MpVector3D.h"
#include "R0Sound.h"
#include "SnSound.h"
#include "SnSoundParams.h"
#include "UtList.h"
#include "UtString.h"

class ObPosition;

// Events reported to a channel's callback.
enum SnChannelEvent : int {
  SN_EVENT_STARTED = 1,
  SN_EVENT_PAUSED = 2,
  SN_EVENT_RESUMED = 4,
  SN_EVENT_STOPPED = 8,
  SN_EVENT_ENDED = 16,
  SN_EVENT_ATTACHED = 32,
  SN_EVENT_RELEASED = 64,
  SN_EVENT_SYNC = 128,
};

typedef void (*SnChannelCallback)(int event, SnSoundID sound, SnChannelID channel, uint32_t userData, uint32_t extra);

// A settings record: the parameters, then a 3D position.
struct SnSoundSettings {
  SnSoundParams params;
  MpVector3D position{0, 0, 0};
};

inline constexpr int SN_SYNC_QUEUE_SIZE = 5;

struct SnSyncQueue {
  struct SnChannel* channel;
  int32_t count;
  uint32_t events[SN_SYNC_QUEUE_SIZE];
  int32_t selectors[SN_SYNC_QUEUE_SIZE];
};

struct SnChannel {
  explicit SnChannel(SnChannelID index);
  ~SnChannel();

  int  Attach(SnSound* newSound, bool autoReleaseAfter);
  void Release();
  int  Play();
  void Stop();
  void Pause();
  void Resume();
  void SetSourceObject(ObPosition* object);
  void Update3D(uint32_t frameMs);
  void Report(int event, uint32_t extra = 0);
  void Queue(uint32_t event, int32_t selector);
  void DispatchSyncEvents();

  SnChannelID id;
  SnSound* sound = nullptr;
  SnSoundSettings settings;
  UtString* groupName = nullptr;
  ObPosition* source = nullptr;
  MpVector3D position{0, 0, 0};
  SnChannelCallback callback = nullptr;
  uint32_t userData = 0;
  bool autoRelease = true;
  bool playing = false, paused = false, ended = false;
  R0Sound* layerSound = nullptr;
  SnSyncQueue sync;
};

class SnChannelList : public UtList<SnChannel*> {
public:
  ~SnChannelList() override;
  // Calls f on every channel in id order.
  template <class F> void ForEach(F f) const {
    for (Iterator it = begin(); !(it == end()); it++) f(*it);
  }
  SnChannel* Find(SnChannelID id) const;
};

// The pool: every channel, in id order, from Init to Shutdown.
extern SnChannelList g_SnChannelList;
