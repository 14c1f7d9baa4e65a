// Playing layer sounds: the start with the channel's parameters and ranges,
// the kit's notices turned into the record's callbacks, and the channel
// calls. Calls on a record that was never played do nothing.
#include "MpVector3D.h"
#include "R0Sound.h"
#include "R0SoundInternal.h"

#include <cstring>

// Starts sounds on kit channels and steers them through the record, R0Sound. R0SoundPlay makes a
// paused channel, stores it in the record, has R0SoundApplyParams set it up, hooks channelNotice
// to it and then lets it run. The kit's notices find their way back to the record through the
// channel's user data. The other channel calls go through the stored kitChannel, so they need a
// play first. A play end is a sync point with a reserved name, kept on the kit sound and not on
// the channel.
static SkVector kitVector(const MpVector3D& v) { return SkVector{v.x, v.y, v.z}; }

static bool loops(const SnSoundParams* params) { return params && params->loopCount != 0; }

// A sound has one play end at most: each play takes the last one away
// before it sets its own, if any.
static void removePlayEnd(SkSound* kitSound) {
  SkSyncPoint* point;
  char name[256];
  for (int i = 0; SkSoundGetSyncPoint(kitSound, i, &point) == SK_OK;) {
    bool end = SkSoundGetSyncPointInfo(kitSound, point, name, sizeof name, nullptr) == SK_OK &&
               std::strcmp(name, R0_SOUND_END_PLAY_OFFSET) == 0;
    // A deleted point's place is taken by the next one, so the index moves on only past points
    // that stay. A failed delete moves on too, or the loop would not end.
    if (!end || SkSoundDeleteSyncPoint(kitSound, point) != SK_OK) ++i;
  }
}

// The kit calls this inside its update: the end of playback, or a sync
// point, of which the play end silences the channel and ends playback.
static SkResult channelNotice(SkChannel channel, SkCallbackType type, int index) {
  void* data = nullptr;
  if (SkChannelGetUserData(channel, &data) != SK_OK || !data) return SK_OK;
  auto* sound = static_cast<R0Sound*>(data);
  if (type == SK_CALLBACK_END) {
    // A play end has already told the callback, so the real end that follows stays quiet.
    if (sound->endCallback && !sound->playEndReported) sound->endCallback(sound);
    return SK_OK;
  }
  SkSyncPoint* point;
  char name[256];
  if (SkSoundGetSyncPoint(sound->kitSound, index, &point) != SK_OK ||
      SkSoundGetSyncPointInfo(sound->kitSound, point, name, sizeof name, nullptr) != SK_OK)
    return SK_OK;
  if (std::strcmp(name, R0_SOUND_END_PLAY_OFFSET) == 0) {
    SkChannelSetVolume(channel, 0.0f);
    // Set before the callback, since the callback may play the sound again, which clears the flag.
    sound->playEndReported = true;
    if (sound->endCallback) sound->endCallback(sound);
  } else if (sound->syncCallback) {
    sound->syncCallback(name, int(std::strlen(name)), sound);
  }
  return SK_OK;
}

bool R0SoundPlay(R0Sound* sound, const SnSoundParams* params, const MpVector3D* position, const R0SoundRanges* ranges,
                 const char* groupName) {
  if (!sound) return false;
  sound->lastSyncPosition = 0;
  sound->playEndReported = false;
  if (params && (sound->flags & SN_PARAM_3D))
    SkSoundSet3DMinMaxDistance(sound->kitSound, params->minDistance, params->maxDistance);
  if (ranges) R0SoundSetLoopPoints(sound, ranges->loopStart, ranges->loopEnd);
  // The record keeps one channel: one it played before would go on out of reach.
  R0SoundStop(sound);
  SkChannel channel;
  // Started paused, so that nothing is heard before volume, position, group and callbacks are in
  // place.
  if (SkSystemPlaySound(R0SoundKit(), SK_CHANNEL_FREE, sound->kitSound, true, &channel) != SK_OK) return false;
  // R0SoundApplyParams and R0SoundSetGroup return at once without a channel, so it is stored
  // before them.
  sound->kitChannel = channel;
  R0SoundApplyParams(position, params, sound, ranges);
  if (groupName) R0SoundSetGroup(sound, groupName);
  // Comes before the callbacks, because channelNotice ignores a channel without user data.
  SkChannelSetUserData(channel, sound);
  SkChannelSetCallback(channel, SK_CALLBACK_END, channelNotice);
  SkChannelSetCallback(channel, SK_CALLBACK_SYNCPOINT, channelNotice);
  SkChannelSetPaused(channel, false);
  return true;
}

void R0SoundApplyParams(const MpVector3D* position, const SnSoundParams* params, R0Sound* sound,
                        const R0SoundRanges* ranges) {
  if (!sound || !sound->kitChannel) return;
  SkChannel channel = sound->kitChannel;
  if (params) {
    R0SoundSetVolume(sound, params->volume);
    // A count other than 0 also seeks to 0, so this must precede the seeks to playStart below.
    R0SoundSetLoopCount(sound, params->loopCount);
  }
  // -1 means no frequency was chosen. The channel's own is then read back and kept: a sound
  // running at 44100 stores 44100, and its next play sets that.
  if (sound->frequency != -1) SkChannelSetFrequency(channel, float(sound->frequency));
  float hertz = 0.0f;
  if (SkChannelGetFrequency(channel, &hertz) == SK_OK) sound->frequency = int32_t(hertz);
  if (position && (sound->flags & SN_PARAM_3D)) R0SoundSet3DPosition(sound, position, nullptr);
  if (sound->mute) SkChannelSetMute(channel, true);
  // Done even without ranges, or an earlier play's end would still cut this one short.
  removePlayEnd(sound->kitSound);
  if (!ranges) return;
  // A play range overrides looping: loopCount 3 with playStart 500 turns the loop off and starts
  // at 500. Looping survives only with playStart 0 and playEnd -1.
  if (ranges->playStart != 0 && loops(params)) {
    SkChannelSetMode(channel, SK_LOOP_OFF);
    SkChannelSetPosition(channel, uint32_t(ranges->playStart));
  }
  if (ranges->playEnd != -1) {
    SkSoundAddSyncPoint(sound->kitSound, uint32_t(ranges->playEnd), R0_SOUND_END_PLAY_OFFSET, nullptr);
    if (loops(params) && ranges->playStart == 0) {
      SkChannelSetMode(channel, SK_LOOP_OFF);
      SkChannelSetPosition(channel, 0);
    }
  }
  uint32_t now = 0;
  SkChannelGetPosition(channel, &now);
  // Seeks only when needed: the looping case above already stands at 500, while an unlooped sound
  // still at 0 moves there.
  if (now != uint32_t(ranges->playStart)) SkChannelSetPosition(channel, uint32_t(ranges->playStart));
}

void R0SoundStop(R0Sound* sound) {
  if (sound && sound->kitChannel) SkChannelStop(sound->kitChannel);
}

void R0SoundPause(R0Sound* sound) {
  if (sound && sound->kitChannel) SkChannelSetPaused(sound->kitChannel, true);
}

void R0SoundResume(R0Sound* sound) {
  if (sound && sound->kitChannel) SkChannelSetPaused(sound->kitChannel, false);
}

void R0SoundSetVolume(R0Sound* sound, float volume) {
  // Only the upper end is clamped: 1.5 becomes 1, a negative volume goes through as it is.
  if (sound && sound->kitChannel) SkChannelSetVolume(sound->kitChannel, volume > 1.0f ? 1.0f : volume);
}

void R0SoundSetLoopCount(R0Sound* sound, int count) {
  if (!sound || !sound->kitChannel) return;
  SkChannel channel = sound->kitChannel;
  if (count == 0) {
    SkChannelSetMode(channel, SK_LOOP_OFF);
    return;
  }
  SkChannelSetMode(channel, SK_LOOP_NORMAL);
  // -1 passes unchanged; other counts keep their low 16 bits, so 3 stays 3 and -2 becomes 65534.
  SkChannelSetLoopCount(channel, count == -1 ? -1 : int(uint16_t(count)));
  SkChannelSetPosition(channel, 0);
}

void R0SoundSetMute(R0Sound* sound, bool on) {
  if (!sound) return;
  // Kept in the record even without a channel, so that the next play starts muted.
  sound->mute = on;
  if (sound->kitChannel) SkChannelSetMute(sound->kitChannel, on);
}

int R0SoundGetFrequency(R0Sound* sound) {
  if (!sound) return 0;
  float hertz = 0.0f;
  if (sound->kitChannel && SkChannelGetFrequency(sound->kitChannel, &hertz) == SK_OK) return int(hertz);
  // Without a live channel the stored value answers, with 0 for one never set.
  return sound->frequency == -1 ? 0 : sound->frequency;
}

void R0SoundSetFrequency(R0Sound* sound, int hertz) {
  if (!sound) return;
  sound->frequency = hertz;
  if (sound->kitChannel) SkChannelSetFrequency(sound->kitChannel, float(hertz));
}

bool R0SoundIsPlaying(R0Sound* sound) {
  bool playing = false;
  if (sound && sound->kitChannel) SkChannelIsPlaying(sound->kitChannel, &playing);
  return playing;
}

int32_t R0SoundGetPosition(R0Sound* sound) {
  uint32_t milliseconds = 0;
  if (!sound || !sound->kitChannel || SkChannelGetPosition(sound->kitChannel, &milliseconds) != SK_OK) return 0;
  return int32_t(milliseconds);
}

int32_t R0SoundGetLength(R0Sound* sound) {
  uint32_t milliseconds = 0;
  // Asks the sound, not the channel, so it works before the first play.
  if (!sound || SkSoundGetLength(sound->kitSound, &milliseconds) != SK_OK) return 0;
  return int32_t(milliseconds);
}

bool R0SoundSet3DPosition(R0Sound* sound, const MpVector3D* position, const MpVector3D* velocity) {
  if (!sound || !sound->kitChannel || !(sound->flags & SN_PARAM_3D) || !position) return false;
  SkVector p = kitVector(*position), v{};
  if (velocity) v = kitVector(*velocity);
  // A missing velocity is passed on as null, not as a zero vector.
  return SkChannelSet3DAttributes(sound->kitChannel, &p, velocity ? &v : nullptr) == SK_OK;
}

void R0SoundSetLoopPoints(R0Sound* sound, int32_t start, int32_t end) {
  // 0 and -1 name the whole sound and leave the loop points as they are.
  if (!sound || (start == 0 && end == -1)) return;
  // An open end becomes the length: start 2000 in a sound of 9000 ms loops from 2000 to 9000.
  if (end == -1) end = R0SoundGetLength(sound);
  SkSoundSetLoopPoints(sound->kitSound, uint32_t(start), uint32_t(end));
}

int32_t R0SoundGetLastSyncPosition(const R0Sound* sound) { return sound ? sound->lastSyncPosition : 0; }

void R0SoundSetLastSyncPosition(R0Sound* sound, int32_t milliseconds) {
  if (sound) sound->lastSyncPosition = milliseconds;
}

void* R0SoundGetEventTable(const R0Sound* sound) { return sound ? sound->eventTable : nullptr; }
