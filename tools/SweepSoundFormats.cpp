// Sweep rows of sound data: sound files the kit opens from memory (each
// decoded to its end, as a channel plays it) and the sound descriptions of
// sound resources (relocated, then their event table and data read).
#include "SweepDriver.h"

#include "R0SoundDesc.h"
#include "SkInternal.h"
#include "SkKit.h"

#include <cstring>

namespace {

SkSystem* g_system;

void Put(SweepBytes& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void Tag(SweepBytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

SweepBytes Wav(uint16_t channels, uint16_t bits, uint32_t frames, bool cues) {
  SweepBytes data;
  for (uint32_t i = 0; i < frames * channels * bits / 8; ++i) data.push_back(uint8_t(i * 37));
  SweepBytes body;
  Tag(body, "WAVE");
  Tag(body, "fmt ");
  Put(body, 16, 4);
  Put(body, 1, 2);
  Put(body, channels, 2);
  Put(body, 22050, 4);
  Put(body, 22050 * channels * bits / 8, 4);
  Put(body, channels * bits / 8, 2);
  Put(body, bits, 2);
  Tag(body, "data");
  Put(body, uint32_t(data.size()), 4);
  body.insert(body.end(), data.begin(), data.end());
  if (data.size() % 2) body.push_back(0);
  if (cues) {
    Tag(body, "cue ");
    Put(body, 4 + 24, 4);
    Put(body, 1, 4);
    Put(body, 1, 4), Put(body, frames / 2, 4), Tag(body, "data"), Put(body, 0, 4), Put(body, 0, 4), Put(body, frames / 2, 4);
    Tag(body, "LIST");
    Put(body, 4 + 8 + 4 + 6, 4);
    Tag(body, "adtl");
    Tag(body, "labl");
    Put(body, 4 + 6, 4);
    Put(body, 1, 4);
    body.insert(body.end(), {'h', 'a', 'l', 'f', 0, 0});
  }
  SweepBytes out;
  Tag(out, "RIFF");
  Put(out, uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void WavSeeds(std::vector<SweepBytes>* out) {
  out->push_back(Wav(1, 16, 40, false));
  out->push_back(Wav(2, 8, 33, true));
}

SweepResult RunWav(uint8_t* data, uint32_t size) {
  int before = 0, peak = 0;
  SkMemoryGetStats(&before, &peak);
  SkCreateInfo info = {};
  info.size = sizeof info;
  info.length = size;
  SkSound* sound = nullptr;
  if (SkSystemCreateStream(g_system, data, SK_OPENMEMORY, &info, &sound) != SK_OK || !sound) return SweepRefused();
  SkDecoder* decoder = nullptr;
  if (SkDecoderOpen(sound, &decoder) == SK_OK) {
    int16_t frames[2 * 256];
    while (decoder->ops->read(decoder, frames, 256) == 256) {
    }
    decoder->ops->seek(decoder, decoder->frames / 2);
    decoder->ops->read(decoder, frames, 256);
    SkDecoderClose(decoder);
  }
  SkSoundRelease(sound);
  int after = 0;
  SkMemoryGetStats(&after, &peak);
  if (after != before) return SweepFailed("the sound kit holds " + std::to_string(after - before) + " bytes more");
  return SweepAccepted();
}

void DescSeeds(std::vector<SweepBytes>* out) {
  // Embedded data after an event table of one 72-byte controller.
  SweepBytes desc;
  Put(desc, 1, 2), Put(desc, 0, 2), Put(desc, 0xFFFFFFFF, 4), Put(desc, 0, 4);
  Put(desc, 72, 4), Put(desc, 28, 4), Put(desc, 4, 4), Put(desc, 100, 4);
  desc.resize(28 + 72, 0);
  for (int i = 0; i < 4; ++i) desc[28 + 32 + i] = 0xFF;  // the controller's position: none
  Tag(desc, "DATA");
  out->push_back(desc);
  // A description of data in a named file, without events.
  SweepBytes named;
  Put(named, 2, 2), Put(named, 0, 2), Put(named, 1024, 4), Put(named, 77, 4);
  Put(named, 0, 4), Put(named, 0, 4), Put(named, 4000, 4), Put(named, 0, 4);
  out->push_back(named);
}

SweepResult RunDesc(uint8_t* data, uint32_t size) {
  if (size < sizeof(R0SoundDesc) || !R0SoundDescRelocate(reinterpret_cast<R0SoundDesc*>(data), size))
    return SweepRefused();
  const R0SoundDesc* desc = reinterpret_cast<const R0SoundDesc*>(data);
  uint32_t sum = 0;
  if (desc->eventTable)
    for (uint32_t i = 0; i < desc->eventTableSize; ++i) sum += static_cast<const uint8_t*>(desc->eventTable)[i];
  if (desc->fileOffset == -1 && desc->data)
    for (uint32_t i = 0; i < desc->dataLength; ++i) sum += static_cast<const uint8_t*>(desc->data)[i];
  (void)sum;
  return SweepAccepted();
}

}  // namespace

void SweepAddSoundFormats(std::vector<SweepFormat>* rows) {
  SkSystemCreate(&g_system);
  SkSystemInit(g_system, 4, 0, nullptr);
  rows->push_back({"sound-file", WavSeeds, RunWav, false});
  rows->push_back({"sound-desc", DescSeeds, RunDesc, true});
}
