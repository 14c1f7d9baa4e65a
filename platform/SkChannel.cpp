// Channels: a decoder feeding a voice. Each update counts what the voice
// played, delivers the sync points and the end passed on the way, and
// refills the ring with the frames that come next, following loop points
// and loop counts. Segments remember which source frames sit where in the
// ring, so that positions and sync points stay exact across loops.
#include "SkInternal.h"

// Plays sounds through a table of channel slots, each joining a decoder to a voice with a ring of
// frames. refill decodes ahead into the ring and notes a segment for each run of source frames;
// deliver later walks those segments to fire sync points and drop what was played. SkChannelUpdate
// delivers first, which frees segments for the refill after it. written, checked, endAt and a
// segment's at count voice frames since the last restart, while readFrame and a segment's frame
// count source frames. Callers hold handles, which are looked up anew on each call.
enum : uint32_t { SK_INDEX_BITS = 12, SK_INDEX_MASK = (1u << SK_INDEX_BITS) - 1, SK_DECODE_FRAMES = 2048 };

// The low 12 bits hold the slot index plus one, the upper 20 the generation: index 4 in generation
// 3 gives 3 * 4096 + 5 = 12293. The plus one keeps 0 from being a valid handle.
SkChannel SkChannelHandle(const SkChannelSlot* slot) {
  SkSystem* system = SkCurrentSystem();
  return slot->generation << SK_INDEX_BITS | uint32_t(slot - system->channels + 1);
}

SkChannelSlot* SkChannelFind(SkChannel channel) {
  SkSystem* system = SkCurrentSystem();
  // Low bits of 0 wrap to 4294967295 here, which the range check below turns away.
  uint32_t index = (channel & SK_INDEX_MASK) - 1;
  if (!system || !system->started || index >= uint32_t(system->channelCount)) return nullptr;
  SkChannelSlot* slot = &system->channels[index];
  return slot->used && slot->generation == channel >> SK_INDEX_BITS ? slot : nullptr;
}

// Ends whatever the slot plays and makes its old handles stale by moving to the next generation.
// Everything else in the slot, callbacks and user data included, returns to its defaults.
void SkChannelFree(SkChannelSlot* slot) {
  SkVoiceClose(&slot->voice);
  SkDecoderClose(slot->decoder);
  // Taken before the reset wipes it. The 20 bits wrap from 1048575 to 0.
  uint32_t generation = (slot->generation + 1) & ((1u << (32 - SK_INDEX_BITS)) - 1);
  *slot = SkChannelSlot{};
  slot->generation = generation;
}

// The master's volume is left out when it is the slot's own group, or it would count twice. With
// channel 0.5, group 0.5 and master 0.8 the voice gets 0.2. Muting sends 0 but keeps slot->volume,
// so unmuting brings the old level back.
void SkChannelApplyVolume(SkChannelSlot* slot) {
  SkSystem* system = SkCurrentSystem();
  float volume = slot->muted ? 0.0f : slot->volume * slot->group->volume;
  if (slot->group != &system->master) volume *= system->master.volume;
  SkVoiceSetVolume(&slot->voice, volume);
}

// Empties the ring: the voice starts over at frame 0 with nothing written.
static void restartRing(SkChannelSlot* slot) {
  SkVoiceReset(&slot->voice);
  // These count from the voice's frame 0, so they must go back together with it. readFrame stays,
  // so decoding carries on from where the source stands.
  slot->written = slot->checked = slot->silence = 0;
  slot->segmentFirst = slot->segmentCount = 0;
}

// Notes that count source frames from frame on are about to be written at slot->written, so it
// must run before written moves. A run that continues the last segment in both ring and source
// extends it: frames 0 to 2047 followed by 2048 to 4095 make one segment of 4096. A loop jump
// breaks the source run and needs a new entry; false means the table is full.
static bool pushSegment(SkChannelSlot* slot, uint32_t frame, uint32_t count) {
  if (slot->segmentCount) {
    SkSegment& last = slot->segments[(slot->segmentFirst + slot->segmentCount - 1) % SK_SEGMENTS];
    if (last.at + last.count == slot->written && last.frame + last.count == frame) {
      last.count += count;
      return true;
    }
  }
  if (slot->segmentCount == SK_SEGMENTS) return false;
  slot->segments[(slot->segmentFirst + slot->segmentCount++) % SK_SEGMENTS] = SkSegment{slot->written, frame, count};
  return true;
}

// Whether the source jumps back to the loop start when it reaches the loop end.
static bool loopsBack(const SkChannelSlot* slot) {
  const SkSound* sound = slot->sound;
  // A count of -1 loops without end, because refill lowers only counts above 0. A read position
  // already past the loop end does not jump back but runs on to the end of the sound.
  return slot->loopMode == SK_LOOP_NORMAL && slot->loopCount != 0 && sound->loopStart < sound->loopEnd &&
         slot->readFrame <= sound->loopEnd;
}

// Fills the ring up to nearly one lap ahead of what was played.
static void refill(SkChannelSlot* slot) {
  int16_t samples[SK_DECODE_FRAMES * 2];
  uint64_t played = SkVoicePlayed(&slot->voice);
  // Stays a sixteenth of a lap short of the played position, so that frames not yet heard are not
  // overwritten: a ring of 16000 frames is filled at most 15000 ahead.
  uint64_t limit = played + slot->voice.frames - slot->voice.frames / 16;
  while (slot->written < limit) {
    uint64_t ahead = limit - slot->written;
    // Capped at 2048 frames, which is what the stack buffer holds in stereo.
    uint32_t room = ahead < SK_DECODE_FRAMES ? uint32_t(ahead) : uint32_t(SK_DECODE_FRAMES);
    if (slot->ended) {
      // Silence after the end, one lap of it, so that nothing old repeats.
      if (slot->silence >= slot->voice.frames) return;
      ZeroMemory(samples, room * slot->voice.channels * 2);
      SkVoiceWrite(&slot->voice, slot->written, samples, room);
      slot->written += room;
      slot->silence += room;
      continue;
    }
    // Asked again on each pass, since the jump below may have used up the count. With a count of 2
    // the loop is heard three times, then stop becomes the end of the sound.
    bool loops = loopsBack(slot);
    uint32_t stop = loops ? slot->sound->loopEnd : slot->sound->frames;
    if (slot->readFrame >= stop) {
      if (loops && slot->decoder->ops->seek(slot->decoder, slot->sound->loopStart)) {
        slot->readFrame = slot->sound->loopStart;
        if (slot->loopCount > 0) --slot->loopCount;
        continue;
      }
      // Reached at the true end, and also when seeking to the loop start fails. endAt marks the
      // voice frame after the last real one, which SkChannelUpdate waits for before it reports the
      // end.
      slot->ended = true;
      slot->endAt = slot->written;
      continue;
    }
    // Never reads across stop, so each block is one unbroken run of source frames.
    uint32_t want = stop - slot->readFrame < room ? stop - slot->readFrame : room;
    uint32_t got = slot->decoder->ops->read(slot->decoder, samples, want);
    if (got == 0) {  // damaged or shorter than it said: it ends here
      slot->ended = true;
      slot->endAt = slot->written;
      continue;
    }
    // A 3D voice is mono, so stereo is averaged in place: 1000 and 2000 become 1500. Writing at i
    // never overtakes reading at 2 * i.
    if (slot->voice.channels == 1 && slot->sound->channels == 2)
      for (uint32_t i = 0; i < got; ++i) samples[i] = int16_t((samples[2 * i] + samples[2 * i + 1]) / 2);
    if (!pushSegment(slot, slot->readFrame, got)) {
      // Too many short loops in the ring; the frames wait for the next update.
      slot->decoder->ops->seek(slot->decoder, slot->readFrame);
      return;
    }
    // The segment is noted first, because it starts at the value of written before this block.
    SkVoiceWrite(&slot->voice, slot->written, samples, got);
    slot->written += got;
    slot->readFrame += got;
  }
}

// Calls a notice; false when the callback ended the channel.
static bool notify(SkChannelSlot* slot, SkCallbackType type, int index) {
  SkChannelCallback callback = slot->callbacks[type];
  if (!callback) return true;
  // Built before the call, while the generation is current. If the callback stops the channel,
  // even if the slot is then reused, the lookup fails and the caller must not touch the slot
  // again.
  SkChannel handle = SkChannelHandle(slot);
  callback(handle, type, index);
  return SkChannelFind(handle) == slot;
}

// Delivers the sync points of the source frames played up to voice frame
// upTo and forgets the segments wholly played.
static bool deliver(SkChannelSlot* slot, uint64_t upTo) {
  while (slot->segmentCount && slot->checked < upTo) {
    SkSegment segment = slot->segments[slot->segmentFirst];
    // Maps the stretch between checked and upTo to source frames. For a segment at 1000 with frame
    // 5000 and count 2000, checked 1500 and upTo 2500 give source frames 5500 up to, but not
    // including, 6500.
    uint64_t from = slot->checked > segment.at ? slot->checked : segment.at;
    uint64_t to = upTo < segment.at + segment.count ? upTo : segment.at + segment.count;
    uint32_t first = segment.frame + uint32_t(from - segment.at), last = segment.frame + uint32_t(to - segment.at);
    SkSound* sound = slot->sound;
    for (int i = 0; i < sound->pointCount; ++i) {
      uint32_t frame = sound->points[i]->frame;
      // The range is half open, so a point on the boundary fires in the next stretch and not
      // twice.
      if (frame >= first && frame < last && !notify(slot, SK_CALLBACK_SYNCPOINT, i)) return false;
    }
    slot->checked = to;
    // A partly played segment stays, since playingFrame still needs it.
    if (to == segment.at + segment.count) {
      slot->segmentFirst = (slot->segmentFirst + 1) % SK_SEGMENTS;
      --slot->segmentCount;
    }
  }
  if (slot->checked < upTo) slot->checked = upTo;
  return true;
}

void SkChannelUpdate(SkChannelSlot* slot) {
  uint64_t played = SkVoicePlayed(&slot->voice);
  if (!slot->ended && played > slot->written) {
    // No update came in time and the ring ran dry: what was written counts
    // as heard, and the sound goes on from the frames that come next.
    if (!deliver(slot, slot->written)) return;
    // The ring is emptied before it is filled, and the voice runs last, so that it starts on fresh
    // frames.
    restartRing(slot);
    refill(slot);
    SkVoiceRun(&slot->voice, !slot->paused);
    return;
  }
  // Silence written after the end does not count as heard.
  uint64_t heard = slot->ended && played > slot->endAt ? slot->endAt : played;
  if (!deliver(slot, heard)) return;
  if (slot->ended && played >= slot->endAt) {
    // The notice goes out while the handle is still valid; false means the callback has already
    // freed the slot.
    if (notify(slot, SK_CALLBACK_END, 0)) SkChannelFree(slot);
    return;
  }
  // A paused channel gets its refill from SkChannelSetPaused when it resumes.
  if (!slot->paused) refill(slot);
}

SkResult SkSystemPlaySound(SkSystem* system, int channelIndex, SkSound* sound, bool paused, SkChannel* channel) {
  if (!system || system != SkCurrentSystem() || !sound || !channel) return SK_ERR_INVALID_PARAM;
  if (!system->started) return SK_ERR_UNINITIALIZED;
  if (channelIndex < SK_CHANNEL_FREE || channelIndex >= system->channelCount) return SK_ERR_INVALID_PARAM;
  SkChannelSlot* slot = nullptr;
  if (channelIndex == SK_CHANNEL_FREE) {
    for (int i = 0; i < system->channelCount && !slot; ++i)
      if (!system->channels[i].used) slot = &system->channels[i];
    if (!slot) return SK_ERR_NO_CHANNEL;
  } else {
    slot = &system->channels[channelIndex];
    // Asking for a channel by index ends what it was playing, even if the new sound then fails to
    // open.
    if (slot->used) SkChannelFree(slot);
  }
  // A stream is decoded while it plays, so it plays on one channel at a time.
  if (sound->mode & SK_CREATESTREAM)
    for (int i = 0; i < system->channelCount; ++i)
      if (system->channels[i].used && system->channels[i].sound == sound) SkChannelFree(&system->channels[i]);
  SkDecoder* decoder;
  // Opened before the slot is marked used, so a failure leaves the slot free.
  SkResult result = SkDecoderOpen(sound, &decoder);
  if (result != SK_OK) return result;
  bool is3d = sound->mode & SK_3D;
  slot->used = true;
  slot->sound = sound;
  slot->decoder = decoder;
  slot->group = &system->master;
  // Starts paused in every case: SkChannelSetPaused does nothing when the state is unchanged, and
  // the call at the end relies on it for the first refill and the start.
  slot->paused = true;
  slot->volume = 1.0f;
  slot->frequency = float(sound->rate);
  slot->loopMode = sound->mode & SK_LOOP_NORMAL ? SK_LOOP_NORMAL : SK_LOOP_OFF;
  slot->loopCount = -1;
  SkVoiceOpen(&system->output, &slot->voice, sound->rate, is3d ? 1 : sound->channels, is3d);
  if (is3d) SkVoiceSet3DDistances(&slot->voice, sound->minDistance, sound->maxDistance);
  SkChannelApplyVolume(slot);
  *channel = SkChannelHandle(slot);
  return paused ? SK_OK : SkChannelSetPaused(*channel, false);
}

SkResult SkChannelStop(SkChannel channel) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  SkChannelFree(slot);
  return SK_OK;
}

SkResult SkChannelSetPaused(SkChannel channel, bool paused) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  if (slot->paused == paused) return SK_OK;
  slot->paused = paused;
  // Filled before the voice runs, so that it has frames to play at once.
  if (!paused) refill(slot);
  SkVoiceRun(&slot->voice, !paused);
  return SK_OK;
}

SkResult SkChannelGetPaused(SkChannel channel, bool* paused) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  if (paused) *paused = slot->paused;
  return SK_OK;
}

SkResult SkChannelIsPlaying(SkChannel channel, bool* playing) {
  // Cleared before the lookup, so a stale handle yields false along with its error. A paused
  // channel still counts as playing.
  if (playing) *playing = false;
  if (!SkChannelFind(channel)) return SK_ERR_INVALID_HANDLE;
  if (playing) *playing = true;
  return SK_OK;
}

SkResult SkChannelSetVolume(SkChannel channel, float volume) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  slot->volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  SkChannelApplyVolume(slot);
  return SK_OK;
}

SkResult SkChannelGetVolume(SkChannel channel, float* volume) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot || !volume) return slot ? SK_ERR_INVALID_PARAM : SK_ERR_INVALID_HANDLE;
  *volume = slot->volume;
  return SK_OK;
}

SkResult SkChannelSetFrequency(SkChannel channel, float hertz) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  SkVoiceSetFrequency(&slot->voice, hertz);
  // Reads back what the voice holds, so the getter reports that and not merely the request.
  slot->frequency = slot->voice.frequency;
  return SK_OK;
}

SkResult SkChannelGetFrequency(SkChannel channel, float* hertz) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot || !hertz) return slot ? SK_ERR_INVALID_PARAM : SK_ERR_INVALID_HANDLE;
  *hertz = slot->frequency;
  return SK_OK;
}

SkResult SkChannelSetMute(SkChannel channel, bool mute) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  slot->muted = mute;
  SkChannelApplyVolume(slot);
  return SK_OK;
}

SkResult SkChannelSetMode(SkChannel channel, uint32_t mode) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  if (mode != SK_LOOP_OFF && mode != SK_LOOP_NORMAL) return SK_ERR_INVALID_PARAM;
  // Takes effect at the next refill; frames already in the ring play as they were decoded.
  slot->loopMode = mode;
  return SK_OK;
}

SkResult SkChannelSetLoopCount(SkChannel channel, int count) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  if (count < -1) return SK_ERR_INVALID_PARAM;
  slot->loopCount = count;
  return SK_OK;
}

// Decoding starts over at the frame; what the ring held is dropped.
SkResult SkChannelSetPosition(SkChannel channel, uint32_t milliseconds) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  uint32_t frame = SkFramesFromMs(milliseconds, slot->sound->rate);
  // A position exactly at the end is accepted, and the next refill then ends the sound unless it
  // loops from there.
  if (frame > slot->sound->frames) return SK_ERR_INVALID_PARAM;
  // Seeks before the slot changes, so a failure leaves readFrame and the ring as they were.
  if (!slot->decoder->ops->seek(slot->decoder, frame)) return SK_ERR_FORMAT;
  slot->readFrame = frame;
  slot->ended = false;
  slot->endAt = 0;
  restartRing(slot);
  if (!slot->paused) {
    refill(slot);
    SkVoiceRun(&slot->voice, true);
  }
  return SK_OK;
}

// The source frame the voice plays now.
static uint32_t playingFrame(SkChannelSlot* slot) {
  uint64_t played = SkVoicePlayed(&slot->voice);
  // Used when no segment covers the played frame, as after a restart with nothing written yet.
  // Otherwise a segment at 4096 with frame 100 and played 4196 gives source frame 200.
  uint32_t frame = slot->ended ? slot->sound->frames : slot->readFrame;
  for (int i = 0; i < slot->segmentCount; ++i) {
    const SkSegment& segment = slot->segments[(slot->segmentFirst + i) % SK_SEGMENTS];
    if (played >= segment.at && played < segment.at + segment.count) {
      frame = segment.frame + uint32_t(played - segment.at);
      break;
    }
  }
  return frame;
}

SkResult SkChannelGetPosition(SkChannel channel, uint32_t* milliseconds) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot || !milliseconds) return slot ? SK_ERR_INVALID_PARAM : SK_ERR_INVALID_HANDLE;
  *milliseconds = SkMsFromFrames(playingFrame(slot), slot->sound->rate);
  return SK_OK;
}

SkResult SkChannelGetPCMPosition(SkChannel channel, uint32_t* samples) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot || !samples) return slot ? SK_ERR_INVALID_PARAM : SK_ERR_INVALID_HANDLE;
  *samples = playingFrame(slot);
  return SK_OK;
}

SkResult SkChannelSetChannelGroup(SkChannel channel, SkChannelGroup* group) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  // A null group puts the channel back under the master.
  slot->group = group ? group : &SkCurrentSystem()->master;
  SkChannelApplyVolume(slot);
  return SK_OK;
}

SkResult SkChannelSet3DAttributes(SkChannel channel, const SkVector* position, const SkVector* velocity) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  if (!position || !(slot->sound->mode & SK_3D)) return SK_ERR_INVALID_PARAM;
  SkVoiceSet3D(&slot->voice, position, velocity);
  return SK_OK;
}

SkResult SkChannelSetUserData(SkChannel channel, void* data) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  slot->userData = data;
  return SK_OK;
}

SkResult SkChannelGetUserData(SkChannel channel, void** data) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot || !data) return slot ? SK_ERR_INVALID_PARAM : SK_ERR_INVALID_HANDLE;
  *data = slot->userData;
  return SK_OK;
}

SkResult SkChannelSetCallback(SkChannel channel, SkCallbackType type, SkChannelCallback callback) {
  SkChannelSlot* slot = SkChannelFind(channel);
  if (!slot) return SK_ERR_INVALID_HANDLE;
  if (type != SK_CALLBACK_END && type != SK_CALLBACK_SYNCPOINT) return SK_ERR_INVALID_PARAM;
  // A null callback switches the notice off, as notify skips it.
  slot->callbacks[type] = callback;
  return SK_OK;
}
