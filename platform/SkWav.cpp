// PCM WAV: the RIFF chunks are walked with every size checked against the
// bytes the source holds; integer samples of 8 to 32 bits become 16-bit.
#include "SkInternal.h"

#include <cstring>

// Opens PCM WAV data and decodes it to 16-bit samples. SkWavOpen walks the chunks until it meets
// the data chunk, with readFormat filling in the layout on the way, and leaves the source at the
// first sample. wavRead and wavSeek then work from this state, where frame must match the source's
// position: both move the two together. A block is one sample for each channel, so frame counts
// times blockAlign give byte distances.
struct SkWavState {
  uint32_t dataStart, dataFrames;
  uint32_t bytesPerSample, blockAlign;
  uint32_t frame;
};

// The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
static uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
static uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

static uint32_t wavRead(SkDecoder* decoder, int16_t* out, uint32_t frames) {
  auto* wav = static_cast<SkWavState*>(decoder->state);
  uint32_t left = wav->dataFrames - wav->frame;
  if (frames > left) frames = left;
  uint8_t raw[4096];
  uint32_t done = 0, samplesPerFrame = decoder->channels;
  while (done < frames) {
    uint32_t n = frames - done;
    // Whole blocks per pass: stereo 24-bit has 6-byte blocks, so 682 frames fit into the 4096
    // bytes.
    if (n > sizeof raw / wav->blockAlign) n = sizeof raw / wav->blockAlign;
    uint32_t got = SkSourceRead(&decoder->source, raw, n * wav->blockAlign) / wav->blockAlign;
    for (uint32_t i = 0; i < got * samplesPerFrame; ++i) {
      // For 24 bits the two bytes start at offset 1: 56 34 12 becomes 0x1234, and the lowest byte
      // is dropped without rounding.
      const uint8_t* s = raw + i * wav->bytesPerSample;
      // The top two bytes of a little-endian sample; 8-bit samples are unsigned.
      out[(done * samplesPerFrame) + i] = wav->bytesPerSample == 1
                                              ? int16_t((s[0] - 128) << 8)
                                              : int16_t(le16(s + wav->bytesPerSample - 2));
    }
    done += got;
    wav->frame += got;
    if (got < n) break;
  }
  return done;
}

static bool wavSeek(SkDecoder* decoder, uint32_t frame) {
  auto* wav = static_cast<SkWavState*>(decoder->state);
  // Seeking to exactly dataFrames is allowed; the next read then returns 0 frames. A failed seek
  // leaves the frame count as it was.
  if (frame > wav->dataFrames) return false;
  if (!SkSourceSeek(&decoder->source, wav->dataStart + frame * wav->blockAlign)) return false;
  wav->frame = frame;
  return true;
}

static void wavClose(SkDecoder* decoder) { SkFree(decoder->state); }

static const SkDecoderOps kWavOps = {wavRead, wavSeek, wavClose};

// Checks the format chunk: integer PCM (plain or extensible), 1 or 2
// channels, 8, 16, 24 or 32 bits, a block that matches.
static bool readFormat(const uint8_t* fmt, uint32_t size, SkDecoder* decoder, SkWavState* wav) {
  if (size < 16) return false;
  uint16_t tag = le16(fmt);
  if (tag == 0xFFFE) {
    if (size < 40 || le16(fmt + 24) != 1) return false;  // sub-format must be PCM
  } else if (tag != 1) {
    return false;
  }
  uint32_t channels = le16(fmt + 2), rate = le32(fmt + 4), block = le16(fmt + 12), bits = le16(fmt + 14);
  if (channels < 1 || channels > 2 || rate < 1 || rate > 200000) return false;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Stereo 24-bit must give 2 * 24 / 8 = 6. An accepted block is therefore never 0, and wavRead
  // can divide by it.
  if (block != channels * bits / 8) return false;
  decoder->channels = channels;
  decoder->rate = rate;
  wav->bytesPerSample = bits / 8;
  wav->blockAlign = block;
  return true;
}

SkResult SkWavOpen(SkDecoder* decoder) {
  SkSource* source = &decoder->source;
  uint8_t riff[12];
  if (SkSourceRead(source, riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
    return SK_ERR_FORMAT;
  SkWavState wav{};
  bool haveFormat = false;
  uint8_t fmt[40];
  for (;;) {
    uint8_t chunk[8];
    if (SkSourceRead(source, chunk, 8) != 8) return SK_ERR_FORMAT;  // no data chunk
    uint32_t size = le32(chunk + 4), at = source->at, left = source->size - at;
    // Once this holds, at + size cannot pass the end of the source, so the sum for the next chunk
    // does not overflow.
    if (size > left) return SK_ERR_FORMAT;
    if (!std::memcmp(chunk, "fmt ", 4)) {
      // A longer format chunk is cut to the 40 bytes that readFormat looks at; the seek below
      // skips the rest.
      uint32_t n = size < sizeof fmt ? size : sizeof fmt;
      if (SkSourceRead(source, fmt, n) != n || !readFormat(fmt, size, decoder, &wav)) return SK_ERR_FORMAT;
      haveFormat = true;
    } else if (!std::memcmp(chunk, "data", 4)) {
      // Without a format, blockAlign would still be 0 in the division below.
      if (!haveFormat) return SK_ERR_FORMAT;
      wav.dataStart = at;
      // An incomplete last block is dropped: 10 bytes in blocks of 4 are 2 frames.
      wav.dataFrames = size / wav.blockAlign;
      break;
    }
    // Chunks are padded to an even length; the pad may be missing at the end.
    uint32_t next = at + size + (size & 1);
    if (next > source->size) next = source->size;
    if (!SkSourceSeek(source, next)) return SK_ERR_FORMAT;
  }
  // Allocated once the walk has succeeded, so the error returns above have nothing to free.
  auto* state = static_cast<SkWavState*>(SkAlloc(sizeof(SkWavState)));
  if (!state) return SK_ERR_MEMORY;
  *state = wav;
  decoder->state = state;
  decoder->ops = &kWavOps;
  decoder->frames = wav.dataFrames;
  return SkSourceSeek(source, wav.dataStart) ? SK_OK : (wavClose(decoder), SK_ERR_FILE_BAD);
}
