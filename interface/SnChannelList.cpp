// A channel's own steps: attach, release, play, stop, pause, resume, its 3D
// position and its queue of sync events.
#include "SnChannelList.h"

#include "ObPosition.h"
#include "R0Debug.h"
#include "RsResourceManager.h"
#include "ScScriptingManager.h"
#include "SnSoundManager.h"

#include <new>

// Takes one channel through attach, play, pause, stop and release, reporting the steps that take
// effect to its callback. A callback may call back into the channel, so Stop settles its flags
// before reporting and looks at the channel again afterwards. The end of a sound and its sync
// points are only noted on the channel; SnSoundManager::Update later stops it and dispatches the
// queue. The channel owns its attached sound: Release deletes a file sound itself and gives others
// to the resource manager.
SnChannel::SnChannel(SnChannelID index) : id(index), sync{this, 0, {}, {}} {}

SnChannel::~SnChannel() {
  Stop();
  // Stop may have released the sound already, and then this finds nothing left to do.
  Release();
  delete groupName;
}

void SnChannel::Report(int event, uint32_t extra) {
  if (callback) callback(event, sound ? sound->id : SN_SOUND_FILE, id, userData, extra);
}

int SnChannel::Attach(SnSound* newSound, bool autoReleaseAfter) {
  // The same resource attached again keeps the present layer sound and returns 0 without taking
  // newSound, which stays with the caller. File sounds all share one id, so they never count as
  // the same.
  if (sound && sound->id == newSound->id && sound->id != SN_SOUND_FILE) return layerSound ? 0 : SN_ERR_ATTACH;
  if (sound) {
    Stop();
    Release();
  }
  sound = newSound;
  autoRelease = autoReleaseAfter;
  // Taken from the channel's settings, which must therefore be written before the attach, as
  // pickChannel does.
  uint16_t flags = settings.params.flags;
  if (sound->id == SN_SOUND_FILE) {
    SnFileSound* file = static_cast<SnFileSound*>(sound);
    layerSound = R0SoundCreateFromFile(file->location, file->fileName.GetRecord(), flags,
                                       SnSoundManager::SyncPointCallback, SnSoundManager::EndCallback);
  } else {
    layerSound = R0SoundCreateFromDesc(sound->description, flags, SnSoundManager::SyncPointCallback,
                                       SnSoundManager::EndCallback);
  }
  if (!layerSound) {
    sound = nullptr;  // not attached: the caller keeps it
    return SN_ERR_ATTACH;
  }
  Report(SN_EVENT_ATTACHED);
  return 0;
}

void SnChannel::Release() {
  if (layerSound) {
    R0SoundRelease(layerSound);
    layerSound = nullptr;
    // Reported while the sound is still set, so that the callback receives its id.
    Report(SN_EVENT_RELEASED);
  }
  playing = paused = ended = false;
  sync.count = 0;
  SnSound* gone = sound;
  sound = nullptr;
  if (!gone) return;
  if (gone->id == SN_SOUND_FILE)
    delete gone;
  else
    RsResourceManager::DeleteSound(gone);
}

int SnChannel::Play() {
  if (!layerSound) return SN_ERR_NO_SOUND;
  // A mute command reaches only the sounds attached at that moment, so a later one picks up the
  // global mute here.
  if (SnSoundManager::IsGlobalMute()) R0SoundSetMute(layerSound, true);
  R0DebugPrintf("Play SoundID %x on ChannelID %d, Volume = %d, 3D? = %d\n", unsigned(sound->id), id,
                int(settings.params.volume * 100.0f), settings.params.flags & SN_PARAM_3D ? 1 : 0);
  R0SoundRanges ranges{sound->playStart, sound->playEnd, sound->loopStart, sound->loopEnd};
  if (!R0SoundPlay(layerSound, &settings.params, &position, &ranges, groupName ? groupName->GetCString() : nullptr))
    return SN_ERR_PLAY;
  playing = true;
  paused = false;
  Report(SN_EVENT_STARTED);
  return 0;
}

void SnChannel::Stop() {
  ended = false;
  if (!playing) return;
  // Asked before the stop, after which a finished sound and an interrupted one would look alike.
  int event = layerSound && layerSound->kitSound && !R0SoundIsPlaying(layerSound) ? SN_EVENT_ENDED : SN_EVENT_STOPPED;
  R0SoundStop(layerSound);
  playing = paused = false;
  SnSound* before = sound;
  Report(event);
  // A callback that attached another sound or played again keeps the channel.
  if (autoRelease && sound == before && !playing) Release();
}

void SnChannel::Pause() {
  if (!playing || paused) return;
  R0SoundPause(layerSound);
  paused = true;
  Report(SN_EVENT_PAUSED);
}

void SnChannel::Resume() {
  if (!playing || !paused) return;
  R0SoundResume(layerSound);
  paused = false;
  Report(SN_EVENT_RESUMED);
}

void SnChannel::SetSourceObject(ObPosition* object) {
  source = object;
  position = {0, 0, 0};
  // Starting from the object's present place keeps the first velocity from being a jump from the
  // origin.
  if (object) object->GetPosition(&position, 2);
}

void SnChannel::Update3D(uint32_t frameMs) {
  if (!layerSound || !(settings.params.flags & SN_PARAM_3D)) return;
  if (!source) {
    R0SoundSet3DPosition(layerSound, &position, nullptr);
    return;
  }
  MpVector3D now{0, 0, 0};
  source->GetPosition(&now, 2);
  // Movement per frame becomes units per second: 0.5 in 20 ms is 25. A frame time of 0 passes no
  // velocity at all.
  MpVector3D velocity = (now - position) * (1000.0f / float(frameMs ? frameMs : 1));
  position = now;
  R0SoundSet3DPosition(layerSound, &position, frameMs ? &velocity : nullptr);
}

void SnChannel::Queue(uint32_t event, int32_t selector) {
  // Once five events wait, further ones are dropped until the next dispatch.
  if (sync.count >= SN_SYNC_QUEUE_SIZE) return;
  sync.events[sync.count] = event;
  sync.selectors[sync.count] = selector;
  ++sync.count;
}

void SnChannel::DispatchSyncEvents() {
  int count = sync.count;
  sync.count = 0;
  for (int i = 0; i < count; ++i) {
    // A selector other than -1 names a script function; -1 marks an event meant for the callback.
    if (sync.selectors[i] != -1)
      ScScriptingManager::CallFunction(nullptr, sync.selectors[i], 0);
    else if (callback)
      callback(SN_EVENT_SYNC, sound ? sound->id : SN_SOUND_FILE, id, userData, sync.events[i]);
  }
}

SnChannelList::~SnChannelList() {
  ForEach([](SnChannel* channel) { delete channel; });
}

SnChannel* SnChannelList::Find(SnChannelID id) const {
  SnChannel* found = nullptr;
  ForEach([&](SnChannel* channel) {
    if (!found && channel->id == id) found = channel;
  });
  return found;
}
