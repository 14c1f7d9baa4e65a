// The sound manager's global state, its life cycle, the channel choice,
// attaching and playing, the channel commands and accessors, and the
// per-frame update that moves the listener and the 3D sounds.
#include "SnSoundManager.h"

#include "EvEventManager.h"
#include "FlFile.h"
#include "ObPosition.h"
#include "R0Anim.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Memory.h"
#include "R0Mixer.h"
#include "R0SoundRecord.h"
#include "R0SystemConfig.h"
#include "R0SystemError.h"
#include "RsResourceManager.h"

#include <cstring>
#include <new>

namespace {

// Runs a pool of sound channels whose listener, global mute and counters sit in one shared record.
// An attach creates a sound, picks a channel by id, by being free or by priority, writes the
// settings and hands the sound over; playing then uses the channel id that the attach wrote back.
// Commands and accessors find the channel by id and work on its stored settings and its layer
// sound. The end and sync callbacks only mark or queue, and Update acts on that. Init must run
// first, and Shutdown empties the pool and resets the record.
struct SnManagerState {
  ObPosition* listener = nullptr;
  uint16_t reserved = 0;
  bool mute = false;
  // The number of channels asked for at Init; the highest valid id is one less.
  uint16_t count = 0;
  // The ids, both ends included, among which a request for any channel looks for a free one.
  // Stealing by priority does not keep to this range.
  SnChannelID firstAuto = 0, lastAuto = 0xFFFF;
  uint16_t maxPlaying = 0;
  // Where the listener was at the last update, the starting point for its velocity.
  MpVector3D previousListener{0, 0, 0};
  // The count logged last, so that Update prints only when the number changes.
  uint16_t lastPlaying = 0;
  // When off, the frame time in Update stays 0, which leaves the channels' 3D sounds without
  // velocity as well as the listener.
  bool listenerVelocity = true;
};

SnManagerState g_sn;

struct SnPlayRecord {
  bool on = false;
  // Counts every recorded play, including those beyond the capacity, which are counted but not
  // kept.
  uint32_t count = 0;
  SnPlayRecordEntry plays[SN_PLAY_RECORD_CAPACITY];
};
// Plays kept for tests; static, so no level heap holds them.
SnPlayRecord g_playRecord;

SnChannelList& g_channels = g_SnChannelList;

// Init and Shutdown both ask this, so the mixer is restored only under the same setting that saved
// it.
bool savesMixer() { return !(g_R0SystemConfig.flags & R0_CONFIG_DISABLE_SAVE_SOUND_SETTING); }

SnChannel* channelOf(const R0Sound* layerSound) {
  SnChannel* found = nullptr;
  if (!layerSound) return nullptr;  // idle channels hold none
  g_channels.ForEach([&](SnChannel* channel) {
    if (channel->layerSound == layerSound) found = channel;
  });
  return found;
}

// A channel without a sound ranks as 0, so an empty one is among the first to be taken.
uint16_t priorityOf(const SnChannel* channel) { return channel->sound ? channel->sound->priority : 0; }

// The lowest priority held anywhere in the pool, when it is not above the
// request: its first idle channel, else its last playing one.
SnChannel* stealable(uint16_t priority) {
  // One above the largest 16-bit priority, so the first channel visited replaces it. In an empty
  // pool it stays above any request, and the result is null.
  uint32_t lowest = 0x10000;
  g_channels.ForEach([&](SnChannel* channel) {
    if (priorityOf(channel) < lowest) lowest = priorityOf(channel);
  });
  if (lowest > priority) return nullptr;
  SnChannel *idle = nullptr, *playing = nullptr;
  g_channels.ForEach([&](SnChannel* channel) {
    // With priorities 5, 2 and 2 and a request of 3, only the two channels at 2 are considered:
    // the first that is not playing wins, otherwise the later of the two. A request of 1 gets
    // nothing.
    if (priorityOf(channel) != lowest) return;
    if (!channel->playing && !idle) idle = channel;
    if (channel->playing) playing = channel;
  });
  return idle ? idle : playing;
}

// Chooses the channel and prepares it: what plays there is stopped, then the settings and the
// followed object are written. Null settings leave those of the channel in force. The channel can
// still hold a stopped sound that was not released automatically; the attach that follows removes
// it.
SnChannel* pickChannel(SnChannelID id, const SnSoundSettings* settings, uint16_t priority, ObPosition* object,
                       int* status) {
  *status = 0;
  SnChannel* channel = nullptr;
  if (id != SN_CHANNEL_ANY) {
    channel = g_channels.Find(id);
    if (!channel) {
      R0DebugPrintf("Sound file not attached to channel %d - channel %d is an invalid channel\n", id, id);
      *status = SN_ERR_NO_CHANNEL;
      return nullptr;
    }
    // An equal priority may interrupt: a playing sound of 5 gives way to a request of 5 but
    // refuses one of 4.
    if (channel->playing && priorityOf(channel) > priority) {
      R0DebugPrintf("Sound file not attached to channel %d because sound %x is playing\n", id,
                    unsigned(channel->sound->id));
      *status = SN_ERR_BUSY;
      return nullptr;
    }
  } else {
    g_channels.ForEach([&](SnChannel* c) {
      // Free means without a layer sound. A channel whose sound is stopped but still attached is
      // passed over here and can only be taken by priority below.
      if (!channel && !c->layerSound && c->id >= g_sn.firstAuto && c->id <= g_sn.lastAuto) channel = c;
    });
    if (!channel) channel = stealable(priority);
    if (!channel) {
      R0DebugPrintf("Sound file could not be attached to a channel; no free channels.\n");
      *status = SN_ERR_NONE_FREE;
      return nullptr;
    }
  }
  if (channel->playing) {
    R0DebugPrintf("Sound %x interrupted to attach new sound file to channel %d\n", unsigned(channel->sound->id),
                  channel->id);
    // Stopped before the settings are replaced, so a callback for the old sound still reads the
    // settings it played with.
    channel->Stop();
  }
  if (settings) channel->settings = *settings;
  // A null object also drops the one that the previous sound followed.
  channel->SetSourceObject(object);
  return channel;
}

// A sound-settings resource as a settings record.
int readSettings(uint32_t id, SnSoundSettings* settings) {
  // Read into a separate record, so that a failure leaves the caller's settings untouched.
  RsSoundSettings read{};
  int result = RsResourceManager::GetSoundSettings(id, &read);
  if (result < 0) return result;
  *settings = SnSoundSettings{};
  settings->params.loopCount = int16_t(read.first);
  settings->params.flags = read.third;
  settings->params.volume = read.level;
  // The bytes are copied as they stand, without a numeric conversion: the first value is the
  // minimum distance, the second the maximum and the next three the position.
  std::memcpy(&settings->params.minDistance, &read.values[0], 4);
  std::memcpy(&settings->params.maxDistance, &read.values[1], 4);
  std::memcpy(&settings->position, &read.values[2], 12);
  return 0;
}

// Applies one command to one channel; a command not listed here does nothing.
void applyCommand(SnChannel* channel, int command) {
  switch (command) {
    case SN_CMD_STOP: channel->Stop(); break;
    case SN_CMD_PAUSE: channel->Pause(); break;
    case SN_CMD_RESUME: channel->Resume(); break;
    case SN_CMD_RELEASE:
      // Stopping first lets the callback hear of the stop before the release. When the channel
      // releases automatically, Stop has done it already and the second call has no effect.
      channel->Stop();
      channel->Release();
      break;
    case SN_CMD_MUTE:
    case SN_CMD_UNMUTE:
      // Mute acts on the layer sound alone. The global state belongs to ChannelCommand.
      if (channel->layerSound) R0SoundSetMute(channel->layerSound, command == SN_CMD_MUTE);
      break;
  }
}

// Runs f on the channel, or gives -8995 when there is none.
template <class F> int withChannel(SnChannelID id, F f) {
  // The common path of the setters: the id is looked up once, and the result of f becomes the
  // status.
  SnChannel* channel = g_channels.Find(id);
  if (!channel) return SN_ERR_NO_CHANNEL;
  return f(channel);
}

// Reads through the channel, or gives the missing-channel value.
template <class T, class F> T readChannel(SnChannelID id, T missing, F f) {
  SnChannel* channel = g_channels.Find(id);
  return channel ? f(channel) : missing;
}

}  // namespace

SnChannelList g_SnChannelList;

// --- Life cycle -----------------------------------------------------------

int SnSoundManager::Init(uint32_t channels) {
  // The pool is allocated with heap 0 selected, and Shutdown selects it again to delete the
  // channels. The heap that was current is put back afterwards in both places.
  R0HeapID heap = R0MemoryGetHeapID();
  R0MemorySetHeapID(0);
  g_sn.count = uint16_t(channels);
  for (uint32_t i = 0; i < channels; ++i) {
    SnChannel** slot = g_channels.AddNew();
    // Ids follow the order of adding, which is what keeps the list in id order.
    if (slot) *slot = new (std::nothrow) SnChannel(SnChannelID(i));
  }
  R0MemorySetHeapID(heap);
  g_sn.firstAuto = 0;
  // The range covers the whole pool: 8 channels give 0 to 7.
  g_sn.lastAuto = SnChannelID(g_sn.count - 1);
  if (savesMixer()) {
    R0MixerSaveRestore(true);
    // A fatal exit skips the shutdown; the mixer is put back all the same.
    R0SystemSetFatalExitHook([] { R0MixerSaveRestore(false); });
  }
  return 0;
}

void SnSoundManager::Shutdown() {
  // Clears the callbacks and stops the sounds first, so deleting the channels afterwards reports
  // nothing to anyone.
  ReleaseAll();
  R0HeapID heap = R0MemoryGetHeapID();
  R0MemorySetHeapID(0);
  g_channels.ForEach([](SnChannel* channel) { delete channel; });
  g_channels.Clear();
  R0MemorySetHeapID(heap);
  if (savesMixer()) {
    // The hook goes before the mixer is restored, so that a later fatal exit does not restore it a
    // second time.
    R0SystemSetFatalExitHook(nullptr);
    R0MixerSaveRestore(false);
  }
  R0DebugPrintf("*** max sound channels playing = %d\n", g_sn.maxPlaying);
  // Everything returns to its defaults, the global mute and the highest playing count included, so
  // a later Init starts afresh.
  g_sn = SnManagerState{};
}

// Forgets the listener and opens the automatic range to the whole pool again. Attached sounds,
// their settings and the global mute are not touched.
int SnSoundManager::Reset() {
  g_sn.listener = nullptr;
  g_sn.previousListener = {0, 0, 0};
  g_sn.firstAuto = 0;
  g_sn.lastAuto = SnChannelID(g_sn.count - 1);
  return 0;
}

void SnSoundManager::ReleaseAll() {
  // Done in a pass of its own before anything stops, so no callback runs while the channels are
  // being emptied.
  g_channels.ForEach([](SnChannel* channel) { channel->callback = nullptr; });
  R0SoundRecordStop();
  ChannelCommand(SN_CMD_STOP, SN_CHANNEL_ANY);
  g_channels.ForEach([](SnChannel* channel) {
    channel->callback = nullptr;
    // After the stop command, channels that release automatically are empty, and the others still
    // hold a stopped sound, which goes here.
    if (channel->playing)
      channel->Stop();
    else
      channel->Release();
    // The name belongs to the channel; clearing the pointer keeps the channel's destructor from
    // deleting it again.
    delete channel->groupName;
    channel->groupName = nullptr;
    channel->SetSourceObject(nullptr);
    channel->userData = 0;
  });
}

// Must be called before an object goes away, since the listener and the channels keep plain
// pointers to it. The sounds themselves play on.
void SnSoundManager::DetachObject(ObBase* object) {
  if (!object) return;
  // Compared as ObBase pointers on both sides, because a pointer to a derived class need not hold
  // the same address as one to its base.
  if (g_sn.listener && static_cast<ObBase*>(g_sn.listener) == object) g_sn.listener = nullptr;
  g_channels.ForEach([&](SnChannel* channel) {
    if (channel->source && static_cast<ObBase*>(channel->source) == object) channel->SetSourceObject(nullptr);
  });
}

// --- Per-frame update -----------------------------------------------------

int SnSoundManager::Update() {
  // Stays 0 without a listener or with velocity switched off, and Update3D takes 0 to mean no
  // velocity.
  uint32_t frameMs = 0;
  if (g_sn.listener) {
    MpVector3D position{0, 0, 0}, at{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    g_sn.listener->GetPosition(&position, 2);
    g_sn.listener->GetOrientation(&at, &up, &right);
    MpVector3D velocity{0, 0, 0};
    const MpVector3D* moving = nullptr;
    if (g_sn.listenerVelocity) {
      frameMs = EvEventManager::GetMilliseconds() - EvEventManager::GetPreviousMilliseconds();
      // Two updates in the same millisecond carry no velocity rather than a division by zero.
      if (frameMs) {
        // Units per second: 2 units in 16 ms make 125.
        velocity = (position - g_sn.previousListener) * (1000.0f / float(frameMs));
        moving = &velocity;
      }
      // Moves on even when no time has passed, so the next velocity is measured from the newest
      // position.
      g_sn.previousListener = position;
    }
    R0SoundSetListener(&position, moving, &at, &up);
  }
  uint16_t playing = 0;
  g_channels.ForEach([&](SnChannel* channel) {
    // Counted before ended sounds are stopped, so one that has just finished is still included
    // this time.
    if (channel->playing) ++playing;
    // Dispatched before the stop below, because a release empties the queue and sync points near
    // the end of a sound would be lost.
    channel->DispatchSyncEvents();
    // An end noted by EndCallback is carried out here. Stop reports it and, with automatic
    // release, frees the channel for other sounds.
    if (channel->ended)
      channel->Stop();
    else if (g_sn.listener && channel->playing && channel->source && (channel->settings.params.flags & SN_PARAM_3D))
      channel->Update3D(frameMs);
  });
  // Comes after the channels, so it works with the positions they have just been given. An end
  // noted after its channel was visited waits for the next update.
  R0SoundSystemUpdate();
  if (playing != g_sn.lastPlaying) {
    R0DebugPrintf("*** %d sound channels playing\n", playing);
    g_sn.lastPlaying = playing;
    if (playing > g_sn.maxPlaying) g_sn.maxPlaying = playing;
  }
  return 0;
}

// Only sets a mark. Stopping here could release the layer sound from inside its own callback. A
// layer sound that no channel holds is ignored.
void SnSoundManager::EndCallback(R0Sound* sound) {
  if (SnChannel* channel = channelOf(sound)) channel->ended = true;
}

void SnSoundManager::SyncPointCallback(const char* name, int nameLength, R0Sound* sound) {
  SnChannel* channel = channelOf(sound);
  if (!channel) return;
  // The events of the description's table played since the last look; an
  // event at the current position waits for the next.
  int32_t from = R0SoundGetLastSyncPosition(sound), to = R0SoundGetPosition(sound);
  if (const R0Anim* events = static_cast<const R0Anim*>(R0SoundGetEventTable(sound)))
    for (int32_t i = 0; i < R0AnimGetKeyCount(events); ++i) {
      const R0AnimKey* key = events->keys[i];
      // Queued with its selector, so the dispatch calls a script function for it. Times are
      // widened to 64 bits to compare correctly with signed positions.
      if (key && int64_t(key->time) >= from && int64_t(key->time) < to) channel->Queue(0, int32_t(key->selector));
    }
  // Stored even when nothing was queued, as the next window begins here.
  R0SoundSetLastSyncPosition(sound, to);
  // The sync point itself goes to the callback as the CRC32 of its name, with -1 in place of a
  // selector. It shares the five places of the queue with the script events, which go in first.
  if (channel->callback) channel->Queue(R0HashCRC32(name, nameLength), -1);
}

bool SnSoundManager::IsGlobalMute() { return g_sn.mute; }

// --- Listener and 3D settings ---------------------------------------------

void SnSoundManager::SetListenerObject(ObPosition* object) {
  g_sn.listener = object;
  // Sets the starting point to the new object's place, so changing listeners does not look like
  // one very fast movement.
  if (object) object->GetPosition(&g_sn.previousListener, 2);
}

ObPosition* SnSoundManager::GetListenerObject() { return g_sn.listener; }
void SnSoundManager::SetListenerVelocityEnabled(bool on) { g_sn.listenerVelocity = on; }
void SnSoundManager::SetRolloff(float scale) { R0SoundSetRolloff(scale); }
float SnSoundManager::GetGroupVolume(const char* name) { return R0SoundGetGroupVolume(name); }

int SnSoundManager::SetGroupVolume(const char* name, float volume) {
  // The layer answers with a bool, and false becomes the error for a group that it could not set.
  return R0SoundSetGroupVolume(name, volume) ? 0 : SN_ERR_NO_GROUP;
}

int SnSoundManager::OverrideGroupVolume(const char* name, float volume) {
  return R0SoundOverrideGroupVolume(name, volume) ? 0 : SN_ERR_NO_GROUP;
}

void SnSoundManager::SetReservedValue(uint16_t value) {
  g_sn.reserved = value;
  R0DebugPrintf("To Be Implemented FMOD Ex\n");
}

uint16_t SnSoundManager::GetReservedValue() { return g_sn.reserved; }

// Sets the range that requests for any channel search for a free one. Both ends are limited in
// place, so the caller sees the values in force: with 8 channels, 2 and 20 become 2 and 7. A first
// id above the last leaves no free channel to find, only ones to take by priority.
void SnSoundManager::SetReservedChannels(SnChannelID* first, SnChannelID* last) {
  SnChannelID top = SnChannelID(g_sn.count - 1);
  if (*first > top) *first = top;
  if (*last > top) *last = top;
  g_sn.firstAuto = *first;
  g_sn.lastAuto = *last;
}

void SnSoundManager::GetReservedChannels(SnChannelID* first, SnChannelID* last) {
  *first = g_sn.firstAuto;
  *last = g_sn.lastAuto;
}

// --- Attaching and playing ------------------------------------------------

int SnSoundManager::AttachSound(SnSound* sound, SnChannelID* channel, const SnSoundSettings* settings,
                                uint16_t priority, bool autoRelease, ObPosition* object) {
  // Resolved before the channel is chosen, because pickChannel has no case of its own for the
  // default id and would search the pool for it.
  if (*channel == SN_CHANNEL_DEFAULT) *channel = sound->defaultChannel;
  // 0xFFFF leaves the priority stored in the sound as it is.
  if (priority != 0xFFFF) sound->priority = priority;
  int status;
  SnChannel* picked = pickChannel(*channel, settings, priority, object, &status);
  // Success does not always mean that the sound was taken: a channel that already holds this id
  // returns 0 and leaves the new one with the caller. The functions that create sounds check for
  // that afterwards.
  if (picked) status = picked->Attach(sound, autoRelease);
  if (status < 0) {
    R0DebugPrintf("Attach Sound error: sound ID = %x, status = %d\n", unsigned(sound->id), status);
    return status;
  }
  *channel = picked->id;
  // Kept in the sound, so that SN_CHANNEL_DEFAULT leads back to this channel.
  sound->defaultChannel = picked->id;
  return 0;
}

// Creates the sound and gives it to a channel. On return it is owned by that channel or has been
// deleted, so the caller never has to free it.
int SnSoundManager::AttachSoundByIDWithParams(SnSoundID id, SnChannelID* channel, const SnSoundSettings* settings,
                                              uint16_t priority, bool autoRelease, ObPosition* object) {
  SnSound* sound = nullptr;
  int result = RsResourceManager::CreateSound(id, &sound);
  if (result < 0) return result;
  result = AttachSound(sound, channel, settings, priority, autoRelease, object);
  // Not attached (the channel holds this id already, or attaching failed): it goes at once.
  SnChannel* holder = result < 0 ? nullptr : g_channels.Find(*channel);
  // Comparing the pointers, not the ids, tells the new sound from an older one with the same id
  // that the channel has kept.
  if (!holder || holder->sound != sound) RsResourceManager::DeleteSound(sound);
  return result;
}

int SnSoundManager::AttachSoundByID(SnSoundID id, SnChannelID* channel, uint32_t parameterSetId, uint16_t priority,
                                    bool autoRelease, ObPosition* object) {
  SnSound* sound = nullptr;
  int result = RsResourceManager::CreateSound(id, &sound);
  if (result < 0) return result;
  // 0xFFFFFFFE keeps the parameter set named by the sound itself. 0xFFFFFFFF means no set at all,
  // and the channel then keeps the settings it already has.
  if (parameterSetId != 0xFFFFFFFEu) sound->parameterSetId = parameterSetId;
  SnSoundSettings settings;
  const SnSoundSettings* given = nullptr;
  if (sound->parameterSetId != 0xFFFFFFFFu) {
    result = readSettings(sound->parameterSetId, &settings);
    // A local record is enough here, since pickChannel copies the settings into the channel before
    // returning.
    given = &settings;
  }
  // Unreadable settings skip the attach, and the sound just created is deleted below.
  if (result >= 0) result = AttachSound(sound, channel, given, priority, autoRelease, object);
  SnChannel* holder = result < 0 ? nullptr : g_channels.Find(*channel);
  if (!holder || holder->sound != sound) RsResourceManager::DeleteSound(sound);
  return result;
}

int SnSoundManager::AttachSoundFile(uint32_t location, const UtString* name, SnChannelID* channel,
                                    const SnSoundSettings* settings, uint16_t priority, bool autoRelease,
                                    ObPosition* object) {
  // A file sound is created only after its channel is chosen, so it has no default channel or
  // stored priority to fall back on. Both must be given.
  if (*channel == SN_CHANNEL_DEFAULT || priority == 0xFFFF) return SN_ERR_ATTACH;
  int status;
  SnChannel* picked = pickChannel(*channel, settings, priority, object, &status);
  if (!picked) return SN_ERR_ATTACH;
  // Picking a channel stops it, but a sound without automatic release stays attached; it is
  // removed before the new one is made.
  picked->Release();
  // The priority is stored in the sound, because later requests for this channel are compared with
  // it.
  SnFileSound* sound = new (std::nothrow) SnFileSound(SN_SOUND_FILE, picked->id, 0, priority, location, *name);
  status = sound ? picked->Attach(sound, autoRelease) : SN_ERR_ATTACH;
  if (status < 0) {
    // A failed attach does not keep the sound, so it is freed here; after a failed allocation the
    // pointer is null and this does nothing.
    delete sound;
    UtString shown(*name);
    R0DebugPrintf("Attach Sound error: sound file = %s, status = %d\n", shown.GetCString(), status);
    return status;
  }
  *channel = picked->id;
  return 0;
}

int SnSoundManager::AttachFile(uint32_t location, const UtString* name, SnChannelID* channel,
                               const SnSoundSettings* settings, uint16_t priority, bool autoRelease,
                               ObPosition* object) {
  // Checked before a channel is picked, so a missing file does not interrupt what is playing.
  if (!FlFileExists(location, name)) return SN_ERR_ATTACH;
  return AttachSoundFile(location, name, channel, settings, priority, autoRelease, object);
}

int SnSoundManager::AttachFileBySettings(uint32_t location, const UtString* name, SnChannelID* channel,
                                         uint32_t parameterSetId, uint16_t priority, bool autoRelease,
                                         ObPosition* object) {
  if (!FlFileExists(location, name)) return SN_ERR_ATTACH;
  // A file carries no parameter set of its own, so the value that asks for it is refused.
  if (parameterSetId == 0xFFFFFFFEu) return SN_ERR_FILE_PARAMETER_SET;
  SnSoundSettings settings;
  const SnSoundSettings* given = nullptr;
  if (parameterSetId != 0xFFFFFFFFu) {
    int result = readSettings(parameterSetId, &settings);
    // The settings are read before any channel is touched, and a failure leaves the playing sounds
    // alone.
    if (result < 0) return result;
    given = &settings;
  }
  return AttachSoundFile(location, name, channel, given, priority, autoRelease, object);
}

// Plays the channel an attach just wrote, when it succeeded. It takes the
// address: the channel is read only after the attach has written it.
static int playAttached(int attached, const SnChannelID* channel) {
  // A failed attach passes its error on. When only the playing fails, the sound stays attached to
  // its channel.
  return attached < 0 ? attached : SnSoundManager::PlayChannel(*channel);
}

int SnSoundManager::PlaySound(SnSoundID id, SnChannelID* channel, uint32_t parameterSetId, uint16_t priority,
                              bool autoRelease, ObPosition* object) {
  return playAttached(AttachSoundByID(id, channel, parameterSetId, priority, autoRelease, object), channel);
}

int SnSoundManager::PlaySoundWithParams(SnSoundID id, SnChannelID* channel, const SnSoundSettings* settings,
                                        uint16_t priority, bool autoRelease, ObPosition* object) {
  return playAttached(AttachSoundByIDWithParams(id, channel, settings, priority, autoRelease, object), channel);
}

int SnSoundManager::PlayFileBySettings(uint32_t location, const UtString* name, SnChannelID* channel,
                                       uint32_t parameterSetId, uint16_t priority, bool autoRelease,
                                       ObPosition* object) {
  return playAttached(AttachFileBySettings(location, name, channel, parameterSetId, priority, autoRelease, object), channel);
}

int SnSoundManager::PlayFile(uint32_t location, const UtString* name, SnChannelID* channel,
                             const SnSoundSettings* settings, uint16_t priority, bool autoRelease,
                             ObPosition* object) {
  return playAttached(AttachFile(location, name, channel, settings, priority, autoRelease, object), channel);
}

// Lets the sound decide its channel, priority and parameter set. SN_CHANNEL_ANY is never the id of
// a picked channel, so it can stand for failure.
SnChannelID SnSoundManager::PlaySoundDefault(SnSoundID id, ObPosition* object) {
  SnChannelID channel = SN_CHANNEL_DEFAULT;
  int result = PlaySound(id, &channel, 0xFFFFFFFEu, 0xFFFF, true, object);
  return result < 0 ? SN_CHANNEL_ANY : channel;
}

int SnSoundManager::PlayChannel(SnChannelID channel) {
  return withChannel(channel, [](SnChannel* c) {
    int result = c->Play();
    // Only plays that really started are recorded, with the volume set on the channel at that
    // moment.
    if (result == 0 && g_playRecord.on) {
      if (g_playRecord.count < SN_PLAY_RECORD_CAPACITY)
        g_playRecord.plays[g_playRecord.count] = {c->sound->id, c->id, c->settings.params.volume};
      // Goes on counting past the capacity, so GetPlayCount can be larger than the number of
      // entries that GetPlay returns.
      ++g_playRecord.count;
    }
    return result;
  });
}

void SnSoundManager::SetPlayRecord(bool on) {
  g_playRecord.on = on;
  // Switching on starts a new record. Switching off keeps the old one for reading.
  if (on) g_playRecord.count = 0;
}

uint32_t SnSoundManager::GetPlayCount() { return g_playRecord.count; }

const SnPlayRecordEntry* SnSoundManager::GetPlay(uint32_t index) {
  // Both limits are needed, because the count may have passed the capacity.
  bool kept = index < g_playRecord.count && index < SN_PLAY_RECORD_CAPACITY;
  return kept ? &g_playRecord.plays[index] : nullptr;
}

// --- Channel commands -----------------------------------------------------

int SnSoundManager::ChannelCommand(int command, SnChannelID channel) {
  // A single channel gives 0 whenever it exists, even if the command found nothing to act on.
  if (channel != SN_CHANNEL_ANY) return withChannel(channel, [&](SnChannel* c) { return applyCommand(c, command), 0; });
  // Remembered only when all channels are addressed, so that SnChannel::Play also mutes sounds
  // that start later.
  if (command == SN_CMD_MUTE) g_sn.mute = true;
  if (command == SN_CMD_UNMUTE) g_sn.mute = false;
  g_channels.ForEach([&](SnChannel* c) {
    // Channels without a sound have nothing to stop or mute and are skipped.
    if (c->sound) applyCommand(c, command);
  });
  return 0;
}

int SnSoundManager::StopChannel(SnChannelID channel) { return ChannelCommand(SN_CMD_STOP, channel); }
int SnSoundManager::PauseChannel(SnChannelID channel) { return ChannelCommand(SN_CMD_PAUSE, channel); }
int SnSoundManager::ResumeChannel(SnChannelID channel) { return ChannelCommand(SN_CMD_RESUME, channel); }
int SnSoundManager::ReleaseChannel(SnChannelID channel) { return ChannelCommand(SN_CMD_RELEASE, channel); }
// For a single channel this lasts only as long as its present layer sound; a newly attached one
// starts without it.
int SnSoundManager::SetMute(SnChannelID channel, bool on) {
  return ChannelCommand(on ? SN_CMD_MUTE : SN_CMD_UNMUTE, channel);
}

int SnSoundManager::Set3DPosition(SnChannelID channel, const MpVector3D* position) {
  return withChannel(channel, [&](SnChannel* c) {
    // The followed object is dropped, as Update would otherwise overwrite the fixed position at
    // the next frame.
    c->source = nullptr;
    // Kept on the channel even when nothing is attached yet, because Play passes it to the layer.
    c->position = *position;
    if (c->layerSound && (c->settings.params.flags & SN_PARAM_3D)) R0SoundSet3DPosition(c->layerSound, position, nullptr);
    return 0;
  });
}

int SnSoundManager::Set3DObject(SnChannelID channel, ObPosition* object) {
  return withChannel(channel, [&](SnChannel* c) { return c->SetSourceObject(object), 0; });
}

// --- Per-channel accessors ------------------------------------------------

float SnSoundManager::GetChannelVolume(SnChannelID channel) {
  return readChannel(channel, 0.0f, [](SnChannel* c) { return c->settings.params.volume; });
}

int SnSoundManager::SetChannelVolume(SnChannelID channel, float volume) {
  return withChannel(channel, [&](SnChannel* c) {
    // Values above 1 are cut to 1, so 1.5 is stored as 1. The stored value also serves the next
    // play; a layer sound that exists already is changed at once.
    c->settings.params.volume = volume > 1.0f ? 1.0f : volume;
    if (c->layerSound) R0SoundSetVolume(c->layerSound, c->settings.params.volume);
    return 0;
  });
}

int SnSoundManager::SetChannelGroup(SnChannelID channel, const char* name) {
  return withChannel(channel, [&](SnChannel* c) {
    // The channel owns its copy of the name and replaces it here. Null takes the channel out of
    // its group, and Play uses whatever name is stored by then.
    delete c->groupName;
    c->groupName = name ? new (std::nothrow) UtString(name, R0_STRING_ANSI) : nullptr;
    if (c->layerSound) R0SoundSetGroup(c->layerSound, c->groupName ? c->groupName->GetCString() : nullptr);
    return 0;
  });
}

int SnSoundManager::GetChannelLoopCount(SnChannelID channel) {
  return readChannel(channel, 0, [](SnChannel* c) { return int(c->settings.params.loopCount); });
}

int SnSoundManager::SetChannelLoopCount(SnChannelID channel, int count) {
  return withChannel(channel, [&](SnChannel* c) {
    c->settings.params.loopCount = int16_t(count);
    // Sent directly as well, because the stored count is otherwise only read when the sound is
    // played.
    if (c->layerSound) R0SoundSetLoopCount(c->layerSound, count);
    return 0;
  });
}

bool SnSoundManager::GetChannelUserFlag(SnChannelID channel) {
  return readChannel(channel, false, [](SnChannel* c) { return (c->settings.params.flags & SN_PARAM_USER) != 0; });
}

// The bit is only kept in the channel's settings and not passed to a layer sound that exists
// already. An attach with settings of its own replaces it.
int SnSoundManager::SetChannelUserFlag(SnChannelID channel, bool on) {
  return withChannel(channel, [&](SnChannel* c) {
    c->settings.params.flags = uint16_t(on ? c->settings.params.flags | SN_PARAM_USER
                                           : c->settings.params.flags & ~SN_PARAM_USER);
    return 0;
  });
}

SnChannelCallback SnSoundManager::GetChannelCallback(SnChannelID channel) {
  return readChannel(channel, SnChannelCallback(nullptr), [](SnChannel* c) { return c->callback; });
}

int SnSoundManager::SetChannelCallback(SnChannelID channel, SnChannelCallback callback) {
  // The callback belongs to the channel, not to the sound: it stays through later attaches until
  // it is replaced or ReleaseAll clears it.
  return withChannel(channel, [&](SnChannel* c) { return c->callback = callback, 0; });
}

uint32_t SnSoundManager::GetChannelUserData(SnChannelID channel) {
  return readChannel(channel, 0u, [](SnChannel* c) { return c->userData; });
}

int SnSoundManager::SetChannelUserData(SnChannelID channel, uint32_t userData) {
  return withChannel(channel, [&](SnChannel* c) { return c->userData = userData, 0; });
}

// The attached sound's range fields, a pair at a time.
static void getRange(SnChannelID channel, int32_t SnSound::*first, int32_t SnSound::*second, int32_t* start,
                     int32_t* end) {
  // The member pointers choose the pair of fields, so play and loop ranges share this code.
  // Without a channel or a sound the answer is 0 and -1, the values a new sound starts with.
  SnChannel* c = g_channels.Find(channel);
  *start = c && c->sound ? c->sound->*first : 0;
  *end = c && c->sound ? c->sound->*second : -1;
}

static int setRange(SnChannelID channel, int32_t SnSound::*first, int32_t SnSound::*second, int32_t start,
                    int32_t end) {
  return withChannel(channel, [&](SnChannel* c) {
    // The range is stored in the sound, so one must be attached first, and the next attached sound
    // begins with its own range.
    if (!c->sound) return int(SN_ERR_NO_CHANNEL);
    // Play reads the ranges once when it starts, so a change during playing is refused. The order
    // is attach, set the range, then play.
    if (c->playing) return int(SN_ERR_BUSY);
    c->sound->*first = start;
    c->sound->*second = end;
    return 0;
  });
}

void SnSoundManager::GetPlayRange(SnChannelID channel, int32_t* start, int32_t* end) {
  getRange(channel, &SnSound::playStart, &SnSound::playEnd, start, end);
}
int SnSoundManager::SetPlayRange(SnChannelID channel, int32_t start, int32_t end) {
  return setRange(channel, &SnSound::playStart, &SnSound::playEnd, start, end);
}
void SnSoundManager::GetLoopRange(SnChannelID channel, int32_t* start, int32_t* end) {
  getRange(channel, &SnSound::loopStart, &SnSound::loopEnd, start, end);
}
int SnSoundManager::SetLoopRange(SnChannelID channel, int32_t start, int32_t end) {
  return setRange(channel, &SnSound::loopStart, &SnSound::loopEnd, start, end);
}

int SnSoundManager::GetChannelFrequency(SnChannelID channel) {
  // The answer is -1 both for an unknown channel and for one without a layer sound.
  return readChannel(channel, -1, [](SnChannel* c) { return c->layerSound ? R0SoundGetFrequency(c->layerSound) : -1; });
}

// Without a layer sound there is nothing to apply the frequency to; that is
// reported rather than passed off as done.
int SnSoundManager::SetChannelFrequency(SnChannelID channel, int hertz) {
  return withChannel(channel, [&](SnChannel* c) {
    if (!c->layerSound) return int(SN_ERR_NO_SOUND);
    R0SoundSetFrequency(c->layerSound, hertz);
    return 0;
  });
}

bool SnSoundManager::IsChannel3D(SnChannelID channel) {
  return readChannel(channel, false, [](SnChannel* c) { return (c->settings.params.flags & SN_PARAM_3D) != 0; });
}

void SnSoundManager::GetChannel3DDistances(SnChannelID channel, float* minimum, float* maximum) {
  // An unknown channel gives 1 and 1e9, so both results are always written.
  SnChannel* c = g_channels.Find(channel);
  *minimum = c ? c->settings.params.minDistance : 1.0f;
  *maximum = c ? c->settings.params.maxDistance : 1e9f;
}

SnSoundID SnSoundManager::GetSoundID(SnChannelID channel) {
  // SN_SOUND_FILE is returned for a file sound, an empty channel and an unknown one alike, so it
  // does not prove that a file is attached.
  return readChannel(channel, SN_SOUND_FILE, [](SnChannel* c) { return c->sound ? c->sound->id : SN_SOUND_FILE; });
}

uint16_t SnSoundManager::GetChannelPriority(SnChannelID channel) {
  return readChannel(channel, uint16_t(0), [](SnChannel* c) { return priorityOf(c); });
}

int32_t SnSoundManager::GetChannelPosition(SnChannelID channel) {
  // The position comes from the layer sound; 0 may mean the very start, nothing attached or no
  // such channel.
  return readChannel(channel, int32_t(0), [](SnChannel* c) { return c->layerSound ? R0SoundGetPosition(c->layerSound) : 0; });
}

bool SnSoundManager::IsChannelPlaying(SnChannelID channel) {
  // Stays true while the channel is paused, and after the end of a sound until Update has stopped
  // it.
  return readChannel(channel, false, [](SnChannel* c) { return c->playing; });
}

int32_t SnSoundManager::GetChannelLength(SnChannelID channel) {
  return readChannel(channel, int32_t(0), [](SnChannel* c) { return c->layerSound ? R0SoundGetLength(c->layerSound) : 0; });
}

// --- Recording and the mixer ----------------------------------------------

bool SnSoundManager::RecordToFileStart(uint32_t location, const R0String* path, float limitSeconds, uint32_t rate,
                                       uint32_t bits, bool playThrough, R0SoundRecordEndCallback end,
                                       R0SoundRecordDataCallback data, uint32_t callbackChunk, float bufferSeconds) {
  return R0SoundRecordToFileStart(location, path, limitSeconds, rate, bits, playThrough, end, data, callbackChunk,
                                  bufferSeconds);
}

bool SnSoundManager::RecordStart(float limitSeconds, uint32_t rate, uint32_t bits, R0SoundRecordDataCallback data,
                                 uint32_t callbackChunk) {
  return R0SoundRecordStart(limitSeconds, rate, bits, data, callbackChunk);
}

bool SnSoundManager::RecordStop() { return R0SoundRecordStop(); }
bool SnSoundManager::HasRecordDevice() { return R0SoundHasRecordDevice(); }
uint32_t SnSoundManager::GetMicVolume() { return R0MixerGetMicVolume(); }
// Whatever the mixer gives back is dropped, so true says only that the call was made.
bool SnSoundManager::SetMicVolume(uint32_t level) { return R0MixerSetMicVolume(level), true; }
uint32_t SnSoundManager::GetSpeakerVolume() { return R0MixerGetSpeakerVolume(); }
bool SnSoundManager::SetWaveVolume(uint32_t level) { return R0MixerSetWaveVolume(level), true; }
