// Sweep rows of sound data: sound files the kit opens from memory (WAV, Ogg
// Vorbis and FLAC, each decoded to its end, as a channel plays it) and the sound descriptions of
// sound resources (relocated, then their event table and data read).
#include "SweepDriver.h"

#include "R0SoundDesc.h"
#include "SkInternal.h"
#include "SkKit.h"
#include "SoundWriters.h"

#include <FLAC/stream_encoder.h>

#include <cstring>

namespace {

// Created in SweepAddSoundFormats and shared by every RunWav call.
SkSystem* g_system;

// Low byte first, cut to width bytes: 22050 (0x5622) in four bytes is 22 56 00 00.
void Put(SweepBytes& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
// Copies exactly four characters, so shorter tags need their padding space, as in "fmt ".
void Tag(SweepBytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The body is built first because the RIFF size in front of it depends on it. Mono 16-bit with 40
// frames has 80 data bytes and a body of 4 + 24 + 88 = 116; the size leaves out the 8 bytes of
// RIFF and the size word itself.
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
  // RIFF chunks start at even offsets; the pad byte is not counted in the chunk's own size.
  if (data.size() % 2) body.push_back(0);
  if (cues) {
    Tag(body, "cue ");
    // A count word and one 24-byte cue point. Its id, 1, is what the label below refers to, and it
    // sits at half the frames: 16 of 33.
    Put(body, 4 + 24, 4);
    Put(body, 1, 4);
    Put(body, 1, 4), Put(body, frames / 2, 4), Tag(body, "data"), Put(body, 0, 4), Put(body, 0, 4), Put(body, frames / 2, 4);
    Tag(body, "LIST");
    // 4 for "adtl", 8 for the labl header, 4 for the cue id and 6 for the text. The text's two
    // zeros end the string and keep the chunk even.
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

// A short tone, for the compressed files.
std::vector<int16_t> Tone(uint32_t frames, int channels) {
  std::vector<int16_t> samples;
  // Values stay within -8000 to 7999. The index counts samples, not frames, so the two channels of
  // a stereo tone differ.
  for (uint32_t i = 0; i < frames * uint32_t(channels); ++i) samples.push_back(int16_t((i * 2731) % 16000 - 8000));
  return samples;
}

FLAC__StreamEncoderWriteStatus CollectFlac(const FLAC__StreamEncoder*, const FLAC__byte data[], size_t size, uint32_t,
                                           uint32_t, void* client) {
  SweepBytes* out = static_cast<SweepBytes*>(client);
  out->insert(out->end(), data, data + size);
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// The settings must come before the init call, and out must live until finish, which still writes
// the last short block: 600 frames in blocks of 256 leave 88.
SweepBytes Flac(const std::vector<int16_t>& samples, int channels, uint32_t blockSize) {
  SweepBytes out;
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, uint32_t(channels));
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, 22050);
  FLAC__stream_encoder_set_blocksize(encoder, blockSize);
  // Without a seek callback the encoder cannot go back to correct its header, so the length given
  // here is the one that stays: 1200 samples / 2 channels = 600.
  FLAC__stream_encoder_set_total_samples_estimate(encoder, samples.size() / size_t(channels));
  FLAC__stream_encoder_init_stream(encoder, CollectFlac, nullptr, nullptr, nullptr, &out);
  // The encoder takes 32-bit integers whatever the sample depth, and its count below is per
  // channel.
  std::vector<FLAC__int32> wide(samples.begin(), samples.end());
  FLAC__stream_encoder_process_interleaved(encoder, wide.data(), uint32_t(samples.size() / size_t(channels)));
  FLAC__stream_encoder_finish(encoder);
  FLAC__stream_encoder_delete(encoder);
  return out;
}

SweepBytes Ogg(uint32_t frames) {
  std::vector<float> samples;
  for (int16_t sample : Tone(frames, 1)) samples.push_back(float(sample) / 32768.0f);
  std::vector<unsigned char> encoded = SqEncodeOgg(samples, 22050, "tone");
  return SweepBytes(encoded.begin(), encoded.end());
}

void WavSeeds(std::vector<SweepBytes>* out) {
  out->push_back(Wav(1, 16, 40, false));
  out->push_back(Wav(2, 8, 33, true));
  out->push_back(Flac(Tone(600, 2), 2, 256));
  out->push_back(Ogg(800));
}

// The kit's memory count is taken before the sound is opened and again after decoder and sound are
// gone; any difference is reported as a failure.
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
    // A short read marks the end: 800 frames give three full reads and one of 32. A length that is
    // a multiple of 256 takes one more read to find out.
    while (decoder->ops->read(decoder, frames, 256) == 256) {
    }
    // Going back to the middle after the end checks that a finished decoder can start again.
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
  // The header is 28 bytes: the table of 72 follows at offset 28, and the 4 data bytes at 28 + 72
  // = 100. The file offset of -1 marks the data as embedded.
  Put(desc, 1, 2), Put(desc, 0, 2), Put(desc, 0xFFFFFFFF, 4), Put(desc, 0, 4);
  Put(desc, 72, 4), Put(desc, 28, 4), Put(desc, 4, 4), Put(desc, 100, 4);
  desc.resize(28 + 72, 0);
  for (int i = 0; i < 4; ++i) desc[28 + 32 + i] = 0xFF;  // the controller's position: none
  Tag(desc, "DATA");
  out->push_back(desc);
  // A description of data in a named file, without events.
  SweepBytes named;
  // A file offset other than -1 says the 4000 bytes lie in another file, so RunDesc must not look
  // for them in this block.
  Put(named, 2, 2), Put(named, 0, 2), Put(named, 1024, 4), Put(named, 77, 4);
  Put(named, 0, 4), Put(named, 0, 4), Put(named, 4000, 4), Put(named, 0, 4);
  out->push_back(named);
}

// The size is checked before the cast is used, and relocation works in place on the input bytes.
// Only then can the table and the data be read through the description.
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

// The sound system has to exist before the first sound-file input runs; the descriptions do not
// use it.
void SweepAddSoundFormats(std::vector<SweepFormat>* rows) {
  SkSystemCreate(&g_system);
  SkSystemInit(g_system, 4, 0, nullptr);
  rows->push_back({"sound-file", WavSeeds, RunWav, false});
  rows->push_back({"sound-desc", DescSeeds, RunDesc, true});
}
