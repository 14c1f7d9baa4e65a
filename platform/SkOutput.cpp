// The kit's way out: DirectSound 8 with a primary buffer that carries the 3D
// listener, and one looping secondary buffer per playing channel. Where no
// device can be had, voices are clocks alone: they consume frames at their
// frequency as time passes and play nothing.
#include "SkInternal.h"

#include <cmath>

template <typename T> static void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

SkResult SkOutputOpen(SkOutput* output) {
  *output = SkOutput{};
  if (FAILED(DirectSoundCreate8(nullptr, &output->device, nullptr))) return SK_ERR_OUTPUT;
  // The kit starts before any window of the program exists.
  if (FAILED(output->device->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY))) {
    SkOutputClose(output);
    return SK_ERR_OUTPUT;
  }
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  if (SUCCEEDED(output->device->CreateSoundBuffer(&desc, &output->primary, nullptr))) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    output->primary->SetFormat(&format);  // a device that keeps its own format is fine too
    output->primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&output->listener));
  }
  return SK_OK;
}

void SkOutputClose(SkOutput* output) {
  release(output->listener);
  release(output->primary);
  release(output->device);
}

static LARGE_INTEGER now() {
  LARGE_INTEGER tick;
  QueryPerformanceCounter(&tick);
  return tick;
}

// Half a second of ring; the channel keeps it nearly full at each update.
void SkVoiceOpen(SkOutput* output, SkVoice* voice, uint32_t rate, uint32_t channels, bool is3d) {
  *voice = SkVoice{};
  voice->frames = rate / 2 < 256 ? 256 : rate / 2;
  voice->channels = channels;
  voice->frequency = float(rate);
  voice->lastTick = now();
  if (!output->device) return;
  WAVEFORMATEX format{WAVE_FORMAT_PCM, WORD(channels), rate, rate * channels * 2, WORD(channels * 2), 16, 0};
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2 |
                 (is3d ? DSBCAPS_CTRL3D : 0);
  desc.dwBufferBytes = voice->frames * channels * 2;
  desc.lpwfxFormat = &format;
  desc.guid3DAlgorithm = DS3DALG_DEFAULT;
  // A buffer the device refuses leaves a voice that keeps time silently.
  if (FAILED(output->device->CreateSoundBuffer(&desc, &voice->buffer, nullptr))) {
    voice->buffer = nullptr;
    return;
  }
  if (is3d) voice->buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&voice->buffer3d));
  SkVoiceReset(voice);
}

void SkVoiceClose(SkVoice* voice) {
  if (voice->buffer) voice->buffer->Stop();
  release(voice->buffer3d);
  release(voice->buffer);
}

// Writes frames at voice frame at, which the caller keeps less than one
// ring ahead of what was played.
void SkVoiceWrite(SkVoice* voice, uint64_t at, const int16_t* samples, uint32_t frames) {
  if (!voice->buffer || frames == 0) return;
  uint32_t block = voice->channels * 2;
  void *first, *second;
  DWORD firstBytes, secondBytes;
  DWORD offset = DWORD(at % voice->frames) * block;
  if (FAILED(voice->buffer->Lock(offset, frames * block, &first, &firstBytes, &second, &secondBytes, 0))) return;
  CopyMemory(first, samples, firstBytes);
  if (second) CopyMemory(second, reinterpret_cast<const uint8_t*>(samples) + firstBytes, secondBytes);
  voice->buffer->Unlock(first, firstBytes, second, secondBytes);
}

// Frames consumed: the clock says roughly how many, the play cursor exactly
// how many within one ring, so that laps missed between two calls count.
uint64_t SkVoicePlayed(SkVoice* voice) {
  LARGE_INTEGER tick = now(), rate;
  QueryPerformanceFrequency(&rate);
  double elapsed = double(tick.QuadPart - voice->lastTick.QuadPart) / double(rate.QuadPart) * voice->frequency;
  voice->lastTick = tick;
  if (!voice->running) return uint64_t(voice->played);
  if (!voice->buffer) {
    voice->played += elapsed;
    return uint64_t(voice->played);
  }
  DWORD play = 0, write = 0;
  if (FAILED(voice->buffer->GetCurrentPosition(&play, &write))) return uint64_t(voice->played);
  uint32_t cursor = play / (voice->channels * 2);
  uint32_t delta = (cursor + voice->frames - voice->lastCursor) % voice->frames;
  voice->lastCursor = cursor;
  double laps = std::floor((elapsed - delta) / voice->frames + 0.5);
  voice->played += delta + (laps > 0 ? laps * voice->frames : 0);
  return uint64_t(voice->played);
}

void SkVoiceRun(SkVoice* voice, bool run) {
  SkVoicePlayed(voice);  // counts up to now at the old state
  voice->running = run;
  if (!voice->buffer) return;
  if (run)
    voice->buffer->Play(0, 0, DSBPLAY_LOOPING);
  else
    voice->buffer->Stop();
}

void SkVoiceReset(SkVoice* voice) {
  voice->running = false;
  voice->played = 0;
  voice->lastCursor = 0;
  voice->lastTick = now();
  if (!voice->buffer) return;
  voice->buffer->Stop();
  voice->buffer->SetCurrentPosition(0);
  // Silence, so that a ring that runs dry repeats nothing.
  void* data;
  DWORD bytes;
  if (SUCCEEDED(voice->buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    ZeroMemory(data, bytes);
    voice->buffer->Unlock(data, bytes, nullptr, 0);
  }
}

// DirectSound takes hundredths of a decibel of attenuation.
void SkVoiceSetVolume(SkVoice* voice, float volume) {
  if (!voice->buffer) return;
  LONG level = DSBVOLUME_MIN;
  if (volume > 0.0f) {
    double db = 2000.0 * std::log10(volume > 1.0f ? 1.0 : double(volume));
    level = db < DSBVOLUME_MIN ? DSBVOLUME_MIN : LONG(db);
  }
  voice->buffer->SetVolume(level);
}

void SkVoiceSetFrequency(SkVoice* voice, float hertz) {
  SkVoicePlayed(voice);  // frames so far counted at the old frequency
  if (hertz < DSBFREQUENCY_MIN) hertz = DSBFREQUENCY_MIN;
  if (hertz > DSBFREQUENCY_MAX) hertz = DSBFREQUENCY_MAX;
  voice->frequency = hertz;
  if (voice->buffer) voice->buffer->SetFrequency(DWORD(hertz));
}

void SkVoiceSet3D(SkVoice* voice, const SkVector* position, const SkVector* velocity) {
  if (!voice->buffer3d) return;
  voice->buffer3d->SetPosition(position->x, position->y, position->z, DS3D_IMMEDIATE);
  if (velocity) voice->buffer3d->SetVelocity(velocity->x, velocity->y, velocity->z, DS3D_IMMEDIATE);
}

void SkVoiceSet3DDistances(SkVoice* voice, float minDistance, float maxDistance) {
  if (!voice->buffer3d) return;
  voice->buffer3d->SetMinDistance(minDistance, DS3D_IMMEDIATE);
  voice->buffer3d->SetMaxDistance(maxDistance, DS3D_IMMEDIATE);
}
