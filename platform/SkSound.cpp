// Sounds: where the data is, the format its decoder found when the sound
// was made, loop points, 3D distances and named sync points. Every channel
// that plays a sound decodes it afresh with a decoder of its own.
#include "SkInternal.h"

#include <cstring>
#include <cwchar>

// Makes sounds from a file or a block of memory, keeps their loop points, distances and sync
// points, and frees them with everything that uses them. SkSystemCreateStream opens a decoder just
// long enough to learn rate, channels and frames, then closes it. Times come in as milliseconds
// and are turned into frames at the sound's own rate, rounding down; the 64-bit product matters,
// since 100000 ms at 44100 Hz passes 32 bits before the division. SkSoundRelease must detach the
// recording and the channels before freeSound runs.
uint32_t SkFramesFromMs(uint32_t milliseconds, uint32_t rate) { return uint32_t(uint64_t(milliseconds) * rate / 1000); }
// Rounds down and needs a rate above 0. A round trip can lose frames: 100 frames at 44100 Hz give
// 2 ms, which convert back to 88 frames.
uint32_t SkMsFromFrames(uint64_t frames, uint32_t rate) { return uint32_t(frames * 1000 / rate); }

static void* copyName(const void* name, bool wide) {
  uint32_t bytes = wide ? uint32_t(std::wcslen(static_cast<const wchar_t*>(name)) + 1) * sizeof(wchar_t)
                        : uint32_t(std::strlen(static_cast<const char*>(name)) + 1);
  void* copy = SkAlloc(bytes);
  if (copy) std::memcpy(copy, name, bytes);
  return copy;
}

static void freeSound(SkSound* sound) {
  for (int i = 0; i < sound->pointCount; ++i) SkFree(sound->points[i]);
  SkFree(sound->points);
  SkFree(sound->name);
  // Frees the kit's own sample block. A caller's SK_OPENMEMORY block is held in memory alone, with
  // user null, so it is not freed here.
  SkFree(sound->user);
  SkFree(sound);
}

SkResult SkSystemCreateStream(SkSystem* system, const void* nameOrData, uint32_t mode, SkCreateInfo* info,
                              SkSound** out) {
  if (!system || !nameOrData || !out || (info && info->size != sizeof(SkCreateInfo))) return SK_ERR_INVALID_PARAM;
  if ((mode & SK_OPENMEMORY) && (!info || info->length == 0)) return SK_ERR_INVALID_PARAM;
  auto* sound = static_cast<SkSound*>(SkAllocZeroed(sizeof(SkSound)));
  if (!sound) return SK_ERR_MEMORY;
  sound->mode = mode;
  sound->minDistance = 1.0f;
  sound->maxDistance = 1e9f;
  if (mode & SK_OPENMEMORY) {
    // The pointer is kept, not the bytes: the caller's block must stay in place for as long as the
    // sound can be played.
    sound->memory = static_cast<const uint8_t*>(nameOrData);
    sound->length = info->length;
  } else {
    sound->name = copyName(nameOrData, mode & SK_UNICODE);
    sound->offset = info ? info->fileOffset : 0;
    // A length of 0 stands for the rest of the file from the offset, as SkSourceOpen resolves it.
    sound->length = info ? info->length : 0;
    if (!sound->name) {
      SkFree(sound);
      return SK_ERR_MEMORY;
    }
  }
  SkDecoder* decoder;
  SkResult result = SkDecoderOpen(sound, &decoder);
  // The sound was allocated zeroed, so freeSound sees no sync points and can undo it at this
  // half-built stage.
  if (result != SK_OK) {
    freeSound(sound);
    return result;
  }
  sound->rate = decoder->rate;
  sound->channels = decoder->channels;
  sound->frames = decoder->frames;
  sound->loopEnd = sound->frames;
  SkDecoderClose(decoder);
  *out = sound;
  return SK_OK;
}

SkResult SkSoundRelease(SkSound* sound) {
  if (!sound) return SK_ERR_INVALID_PARAM;
  // The recording ends first because SkRecordPull writes into the sound's memory, and the channels
  // go next because their decoders read it. Freeing the sound earlier would leave both with
  // dangling pointers.
  if (SkSystem* system = SkCurrentSystem(); system && system->recordSound == sound) SkRecordEnd(system);
  if (SkSystem* system = SkCurrentSystem())
    for (int i = 0; i < system->channelCount; ++i)
      if (system->channels[i].used && system->channels[i].sound == sound) SkChannelFree(&system->channels[i]);
  freeSound(sound);
  return SK_OK;
}

SkResult SkSoundGetMode(SkSound* sound, uint32_t* mode) {
  if (!sound || !mode) return SK_ERR_INVALID_PARAM;
  *mode = sound->mode;
  return SK_OK;
}

SkResult SkSoundGetLength(SkSound* sound, uint32_t* milliseconds) {
  if (!sound || !milliseconds) return SK_ERR_INVALID_PARAM;
  *milliseconds = SkMsFromFrames(sound->frames, sound->rate);
  return SK_OK;
}

SkResult SkSoundSetLoopPoints(SkSound* sound, uint32_t startMs, uint32_t endMs) {
  if (!sound) return SK_ERR_INVALID_PARAM;
  uint32_t start = SkFramesFromMs(startMs, sound->rate), end = SkFramesFromMs(endMs, sound->rate);
  // The end is clipped before the order check. In a one-second sound at 44100 Hz, 500 to 2000 ms
  // becomes frames 22050 to 44100, while 1000 to 2000 ms is refused and the old loop points stay.
  if (end > sound->frames) end = sound->frames;
  if (start >= end) return SK_ERR_INVALID_PARAM;
  sound->loopStart = start;
  sound->loopEnd = end;
  return SK_OK;
}

SkResult SkSoundSet3DMinMaxDistance(SkSound* sound, float minDistance, float maxDistance) {
  if (!sound || minDistance < 0.0f || maxDistance < minDistance) return SK_ERR_INVALID_PARAM;
  sound->minDistance = minDistance;
  sound->maxDistance = maxDistance;
  return SK_OK;
}

SkResult SkSoundAddSyncPoint(SkSound* sound, uint32_t milliseconds, const char* name, SkSyncPoint** point) {
  if (!sound || !name) return SK_ERR_INVALID_PARAM;
  // The array holds pointers, so growing it from 4 to 8 to 16 entries moves no sync point and
  // handles already given out stay valid.
  if (sound->pointCount == sound->pointRoom) {
    int room = sound->pointRoom ? sound->pointRoom * 2 : 4;
    auto** grown = static_cast<SkSyncPoint**>(SkAlloc(uint32_t(room) * sizeof(SkSyncPoint*)));
    if (!grown) return SK_ERR_MEMORY;
    if (sound->pointCount) std::memcpy(grown, sound->points, sound->pointCount * sizeof(SkSyncPoint*));
    SkFree(sound->points);
    sound->points = grown;
    sound->pointRoom = room;
  }
  auto* made = static_cast<SkSyncPoint*>(SkAllocZeroed(sizeof(SkSyncPoint)));
  if (!made) return SK_ERR_MEMORY;
  made->milliseconds = milliseconds;
  made->frame = SkFramesFromMs(milliseconds, sound->rate);
  // Longer names are cut; the zeroed last byte keeps the text terminated.
  std::strncpy(made->name, name, sizeof made->name - 1);
  sound->points[sound->pointCount++] = made;
  if (point) *point = made;
  return SK_OK;
}

SkResult SkSoundGetSyncPoint(SkSound* sound, int index, SkSyncPoint** point) {
  if (!sound || !point || index < 0 || index >= sound->pointCount) return SK_ERR_INVALID_PARAM;
  *point = sound->points[index];
  return SK_OK;
}

SkResult SkSoundGetSyncPointInfo(SkSound* sound, SkSyncPoint* point, char* name, int nameSize, uint32_t* milliseconds) {
  if (!sound || !point) return SK_ERR_INVALID_PARAM;
  if (name && nameSize > 0) {
    std::strncpy(name, point->name, size_t(nameSize) - 1);
    // strncpy writes no terminator when the name fills the buffer, so it is set by hand.
    name[nameSize - 1] = 0;
  }
  if (milliseconds) *milliseconds = point->milliseconds;
  return SK_OK;
}

SkResult SkSoundDeleteSyncPoint(SkSound* sound, SkSyncPoint* point) {
  if (!sound || !point) return SK_ERR_INVALID_PARAM;
  for (int i = 0; i < sound->pointCount; ++i) {
    if (sound->points[i] != point) continue;
    // Closes the gap and keeps the order: deleting index 1 of 4 moves two pointers down, so later
    // points each drop one index.
    std::memmove(sound->points + i, sound->points + i + 1, size_t(sound->pointCount - i - 1) * sizeof(SkSyncPoint*));
    --sound->pointCount;
    SkFree(point);
    return SK_OK;
  }
  return SK_ERR_INVALID_PARAM;
}
