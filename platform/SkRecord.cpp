// Recording: user-created PCM sounds of the kit's own memory, their raw
// decoder for playing them back, locking their bytes, and the one
// recording that copies new input into such a sound, wrapping when it
// loops. Input comes through a capture port, DirectSound's unless a test
// gives another.
#include "SkInternal.h"

#include <cstring>

// Creates mono PCM sounds backed by memory the kit owns, decodes them for playback, and copies
// captured input into one of them at a time. SkSystemRecordStart opens a capture and stores it
// with its target sound in the system; SkRecordPull then moves waiting bytes into the sound's
// memory, and SkRecordEnd closes the capture. Captured bytes reach the sound only during a pull,
// so SkSystemUpdate has to run regularly while recording. pcmRead reads the same memory that
// SkRecordPull writes, so playback needs no copy.
static const SkCapturePort* s_port = nullptr;

// Null brings back the DirectSound port. The port is looked up afresh at each use, so change it
// while no capture is open; otherwise a capture would be closed through a port that did not open
// it.
void SkSetCapturePort(const SkCapturePort* port) { s_port = port; }

static const SkCapturePort* port() { return s_port ? s_port : SkDirectSoundCapturePort(); }

// --- User-created sounds --------------------------------------------------

SkResult SkSystemCreateSound(SkSystem* system, const void*, uint32_t mode, SkCreateInfo* info, SkSound** out) {
  if (!system || !out || !(mode & SK_OPENUSER) || !info || info->size != sizeof(SkCreateInfo)) return SK_ERR_INVALID_PARAM;
  if (info->channels != 1 || info->rate < 1 || info->rate > 200000) return SK_ERR_INVALID_PARAM;
  if (info->format != SK_FORMAT_PCM8 && info->format != SK_FORMAT_PCM16) return SK_ERR_INVALID_PARAM;
  uint32_t bytesPerSample = info->format == SK_FORMAT_PCM16 ? 2 : 1;
  // The length must be whole samples: 5 bytes of 16-bit PCM are refused, 6 bytes make three
  // frames.
  if (info->length < bytesPerSample || info->length % bytesPerSample) return SK_ERR_INVALID_PARAM;
  auto* sound = static_cast<SkSound*>(SkAllocZeroed(sizeof(SkSound)));
  auto* samples = static_cast<uint8_t*>(SkAlloc(info->length));
  if (!sound || !samples) {
    SkFree(sound);
    SkFree(samples);
    return SK_ERR_MEMORY;
  }
  // Silence: 8-bit samples are unsigned.
  std::memset(samples, bytesPerSample == 1 ? 0x80 : 0, info->length);
  sound->mode = mode;
  // Both pointers name one block: user marks it as owned and lockable, memory is where
  // SkSourceOpen finds it for decoding.
  sound->user = samples;
  sound->memory = samples;
  sound->length = info->length;
  sound->bytesPerSample = bytesPerSample;
  sound->rate = uint32_t(info->rate);
  sound->channels = 1;
  sound->frames = info->length / bytesPerSample;
  sound->loopEnd = sound->frames;
  sound->minDistance = 1.0f;
  sound->maxDistance = 1e9f;
  *out = sound;
  return SK_OK;
}

SkResult SkSoundSetMode(SkSound* sound, uint32_t mode) {
  // Exactly one of the two modes is accepted. The other bits are kept, because SkSourceOpen still
  // needs them to tell memory from a file.
  if (!sound || (mode != SK_LOOP_OFF && mode != SK_LOOP_NORMAL)) return SK_ERR_INVALID_PARAM;
  sound->mode = (sound->mode & ~uint32_t(SK_LOOP_OFF | SK_LOOP_NORMAL)) | mode;
  return SK_OK;
}

// Hands out pointers into the sound itself, split in two where the range runs past the end. With
// 1000 bytes, offset 900 and length 300 give 100 bytes at 900 and 200 at 0; a range that just
// reaches the end has a null second part.
SkResult SkSoundLock(SkSound* sound, uint32_t offset, uint32_t length, void** first, void** second,
                     uint32_t* firstLength, uint32_t* secondLength) {
  if (!sound || !sound->user || !first || !second || !firstLength || !secondLength) return SK_ERR_INVALID_PARAM;
  if (offset >= sound->length || length > sound->length) return SK_ERR_INVALID_PARAM;
  uint32_t toEnd = sound->length - offset;
  *first = sound->user + offset;
  *firstLength = length < toEnd ? length : toEnd;
  *second = length > toEnd ? sound->user : nullptr;
  *secondLength = length > toEnd ? length - toEnd : 0;
  return SK_OK;
}

SkResult SkSoundUnlock(SkSound* sound, void*, void*, uint32_t, uint32_t) {
  return sound && sound->user ? SK_OK : SK_ERR_INVALID_PARAM;
}

// The raw decoder reads the sound's memory as it is when read, so that a
// channel playing a recording hears what came in since it started.
static uint32_t pcmRead(SkDecoder* decoder, int16_t* out, uint32_t frames) {
  uint32_t width = *static_cast<uint32_t*>(decoder->state);
  uint32_t done = 0;
  while (done < frames) {
    uint8_t raw[2];
    if (SkSourceRead(&decoder->source, raw, width) != width) break;
    // Unsigned 8-bit input is centred before scaling: 0x80 becomes 0, 0xFF becomes 32512 and 0x00
    // becomes -32768.
    out[done++] = width == 1 ? int16_t((raw[0] - 128) << 8) : int16_t(raw[0] | raw[1] << 8);
  }
  return done;
}

static bool pcmSeek(SkDecoder* decoder, uint32_t frame) {
  return SkSourceSeek(&decoder->source, frame * *static_cast<uint32_t*>(decoder->state));
}

static void pcmClose(SkDecoder* decoder) { SkFree(decoder->state); }

static const SkDecoderOps kPcmOps = {pcmRead, pcmSeek, pcmClose};

SkResult SkPcmOpen(SkDecoder* decoder, const SkSound* sound) {
  auto* width = static_cast<uint32_t*>(SkAlloc(sizeof(uint32_t)));
  if (!width) return SK_ERR_MEMORY;
  *width = sound->bytesPerSample;
  decoder->state = width;
  decoder->ops = &kPcmOps;
  decoder->rate = sound->rate;
  decoder->channels = 1;
  decoder->frames = sound->frames;
  return SK_OK;
}

// --- The recording --------------------------------------------------------

SkResult SkSystemGetRecordNumDrivers(SkSystem* system, int* count) {
  if (!system || !count) return SK_ERR_INVALID_PARAM;
  *count = port()->countDrivers();
  return SK_OK;
}

SkResult SkSystemRecordStart(SkSystem* system, SkSound* sound, bool loop) {
  if (!system || system != SkCurrentSystem() || !sound || !sound->user) return SK_ERR_INVALID_PARAM;
  if (!system->started) return SK_ERR_UNINITIALIZED;
  // A running recording ends before the new capture is opened, so if the open then fails, the
  // system is left with no recording.
  SkRecordEnd(system);
  void* capture = port()->open(sound->rate, sound->bytesPerSample * 8);
  if (!capture) return SK_ERR_OUTPUT;
  system->capture = capture;
  system->recordSound = sound;
  system->recordLoop = loop;
  system->recordAt = 0;
  return SK_OK;
}

void SkRecordEnd(SkSystem* system) {
  if (system->capture) port()->close(system->capture);
  system->capture = nullptr;
  system->recordSound = nullptr;
  system->recordAt = 0;
}

SkResult SkSystemRecordStop(SkSystem* system) {
  if (!system || system != SkCurrentSystem()) return SK_ERR_INVALID_PARAM;
  SkRecordPull(system);  // what came before the stop is kept
  SkRecordEnd(system);
  return SK_OK;
}

// Reads until the capture has less than the room left. In a looping 1000-byte sound at 900 with
// 250 bytes waiting, the first read fills 100, the position wraps to 0, and the second read stores
// 150. Without looping, a full sound ends the recording.
void SkRecordPull(SkSystem* system) {
  SkSound* sound = system->recordSound;
  if (!sound || !system->capture) return;
  for (;;) {
    uint32_t room = sound->length - system->recordAt;
    // Half a sample waits in place for its other half; the position counts
    // whole samples.
    uint32_t got = port()->read(system->capture, sound->user + system->recordAt, room);
    system->recordAt += got;
    if (system->recordAt < sound->length) return;
    if (!system->recordLoop) {
      SkRecordEnd(system);
      return;
    }
    system->recordAt = 0;
  }
}

SkResult SkSystemGetRecordPosition(SkSystem* system, uint32_t* samples) {
  if (!system || !samples) return SK_ERR_INVALID_PARAM;
  // This pull may fill a sound that does not loop and end its recording, which is why recordSound
  // is tested again below; the position is then 0.
  SkRecordPull(system);
  *samples = system->recordSound ? system->recordAt / system->recordSound->bytesPerSample : 0;
  return SK_OK;
}
