// The kit's decoders: WAV of each integer sample width read exactly and
// damaged WAV refused, FLAC exact and Ogg Vorbis close to what was encoded,
// seeking, and sounds read from one byte range of a file.
#include "KitTestSupport.h"
#include "SkInternal.h"
#include "SqTestFiles.h"

#include "SqOggEncode.h"

#include <cstring>

namespace {

// A sound record over an image in memory, as SkSystemCreateStream makes it.
SkSound MemorySound(const std::string& image) {
  // The record borrows the string's bytes, so the image must outlive the record and stay unchanged
  // while it is in use.
  SkSound sound{};
  sound.mode = SK_OPENMEMORY;
  sound.memory = reinterpret_cast<const uint8_t*>(image.data());
  sound.length = uint32_t(image.size());
  return sound;
}

std::vector<int16_t> DecodeAll(SkDecoder* decoder) {
  // Both the buffer and the request go 16 frames past the declared count, so a decoder that gives
  // out too many frames yields a longer vector and fails the comparison. Reading starts at the
  // decoder's current position, which is why the tests call this before they seek.
  std::vector<int16_t> out(size_t(decoder->frames + 16) * decoder->channels);
  uint32_t got = decoder->ops->read(decoder, out.data(), decoder->frames + 16);
  out.resize(size_t(got) * decoder->channels);
  return out;
}

// Low byte first, as RIFF wants its numbers: 8000 in four bytes becomes 40 1F 00 00.
void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
}

// A WAV image of 16-bit values stored with the given width (8: unsigned
// top byte; 24 and 32: the value in the top bytes), optionally with an odd
// chunk before the data.
std::string WavOfWidth(int bits, int channels, const std::vector<int16_t>& values, bool extraChunk = false) {
  int bytes = bits / 8;
  std::string data;
  for (int16_t v : values) {
    // 8-bit WAV is unsigned with silence at 128: -32768 gives 0, -256 gives 127 and 32512 gives
    // 255. The wider widths are signed and shift the value up, so 256 in 24 bits becomes the bytes
    // 00 00 01.
    if (bits == 8) data += char((v >> 8) + 128);
    else Put(data, uint32_t(int32_t(v) << (bits - 16)), bytes);
  }
  std::string fmt;
  // Bytes per second and block size follow from the width: 24-bit stereo gives 48000 and 6. The
  // fields add up to the 16 bytes declared for the chunk below.
  Put(fmt, 1, 2), Put(fmt, channels, 2), Put(fmt, 8000, 4), Put(fmt, 8000 * channels * bytes, 4);
  Put(fmt, channels * bytes, 2), Put(fmt, bits, 2);
  std::string body = "WAVEfmt ";
  Put(body, 16, 4);
  body += fmt;
  // The chunk declares 3 bytes but takes up 4, because RIFF pads odd chunks to an even length; a
  // reader that ignores the pad byte misses the data chunk. The explicit 12 keeps the zeros inside
  // the literal.
  if (extraChunk) body += std::string("LIST\x03\0\0\0abc\0", 12);
  body += "data";
  Put(body, uint32_t(data.size()), 4);
  body += data;
  std::string w = "RIFF";
  // The RIFF size leaves out its own eight-byte header. Without the extra chunk the samples start
  // at byte 44 of the finished image.
  Put(w, uint32_t(body.size()), 4);
  return w + body;
}

}  // namespace

TEST(KitDecode, WavSampleWidthsReadExactly) {
  const std::vector<int16_t> values = {0, 256, -256, 32512, -32768, 1280, -1280, 4096};  // exact in 8 bits
  struct Case {
    int bits, channels;
    bool extraChunk;
  } cases[] = {{8, 1, false}, {16, 2, false}, {16, 1, true}, {24, 2, false}, {32, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels");
    std::string image = WavOfWidth(c.bits, c.channels, values, c.extraChunk);
    SkSound sound = MemorySound(image);
    SkDecoder* decoder = nullptr;
    ASSERT_EQ(SK_OK, SkDecoderOpen(&sound, &decoder));
    EXPECT_EQ(8000u, decoder->rate);
    EXPECT_EQ(uint32_t(c.channels), decoder->channels);
    EXPECT_EQ(values.size() / c.channels, decoder->frames);
    EXPECT_EQ(values, DecodeAll(decoder));
    // The decoder stands at its end here, so this seek goes backwards. Positions count frames, not
    // values: frame 2 starts at values[4] in stereo and at values[2] in mono.
    ASSERT_TRUE(decoder->ops->seek(decoder, 2));
    int16_t frame[2];
    ASSERT_EQ(1u, decoder->ops->read(decoder, frame, 1));
    EXPECT_EQ(values[2 * c.channels], frame[0]);
    SkDecoderClose(decoder);
  }
}

TEST(KitDecode, DamagedWavIsRefused) {
  const std::string good = WavOfWidth(16, 1, {1, 2, 3, 4});
  // Overwrites bytes in place, so the image keeps its 52 bytes and each patched case differs from
  // the good one in a single field. The offsets are those of the plain header: chunk size at 16,
  // format code 20, channels 22, rate 24, block size 32, bits 34, data size 40. A data size of 9,
  // for instance, is one more than the 8 bytes present.
  auto patched = [&](size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"cut inside the header", good.substr(0, 30)},
      {"data longer than the bytes held", patched(40, std::string("\x09\0\0\0", 4))},
      {"format chunk too short", patched(16, std::string("\x0e\0\0\0", 4))},
      {"format chunk larger than the file", patched(16, std::string("\xff\xff\0\0", 4))},
      {"float samples", patched(20, std::string("\x03\0", 2))},
      {"three channels", patched(22, std::string("\x03\0", 2))},
      {"12-bit samples", patched(34, std::string("\x0c\0", 2))},
      {"block size that does not match", patched(32, std::string("\x04\0", 2))},
      {"rate 0", patched(24, std::string("\0\0\0\0", 4))},
      {"no data chunk", good.substr(0, 36)},
      {"not RIFF", patched(0, "RIFX")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkSound sound = MemorySound(c.image);
    SkDecoder* decoder = nullptr;
    EXPECT_EQ(SK_ERR_FORMAT, SkDecoderOpen(&sound, &decoder));
  }
}

TEST(KitDecode, FlacIsExactAndSeeks) {
  std::vector<int16_t> samples = SqTone(22050, 2, 9000, 300);
  // Only odd indexes, the right side, are replaced, by a sawtooth that wraps below 30000; swapped
  // or doubled sides would then fail the exact comparison.
  for (size_t i = 1; i < samples.size(); i += 2) samples[i] = int16_t(i * 7 % 30000);  // the sides differ
  std::string image = EncodeFlac(samples, 2, 22050);
  SkSound sound = MemorySound(image);
  SkDecoder* decoder = nullptr;
  ASSERT_EQ(SK_OK, SkDecoderOpen(&sound, &decoder));
  EXPECT_EQ(22050u, decoder->rate);
  EXPECT_EQ(9000u, decoder->frames);
  EXPECT_EQ(samples, DecodeAll(decoder));
  // A frame inside the second block.
  ASSERT_TRUE(decoder->ops->seek(decoder, 5000));
  int16_t frames[8];
  ASSERT_EQ(4u, decoder->ops->read(decoder, frames, 4));
  // Frame 5000 of a stereo sound starts at value 10000, and the four frames read fill all eight
  // values.
  EXPECT_EQ(0, std::memcmp(frames, &samples[10000], sizeof frames));
  // The position just past the last frame is a valid target; reading there gives 0 frames rather
  // than an error.
  EXPECT_TRUE(decoder->ops->seek(decoder, 9000));
  EXPECT_EQ(0u, decoder->ops->read(decoder, frames, 4));
  SkDecoderClose(decoder);
}

TEST(KitDecode, OggIsCloseAndSeeks) {
  std::vector<int16_t> samples = SqTone(22050, 1, 11025, 440);
  std::vector<float> floats(samples.begin(), samples.end());
  // The encoder is fed floats in -1 to 1, so 16384 becomes 0.5.
  for (float& f : floats) f /= 32768.0f;
  std::vector<unsigned char> encoded = SqEncodeOgg(floats, 22050);
  std::string image(encoded.begin(), encoded.end());
  SkSound sound = MemorySound(image);
  SkDecoder* decoder = nullptr;
  ASSERT_EQ(SK_OK, SkDecoderOpen(&sound, &decoder));
  EXPECT_EQ(22050u, decoder->rate);
  EXPECT_EQ(1u, decoder->channels);
  ASSERT_EQ(11025u, decoder->frames);
  std::vector<int16_t> decoded = DecodeAll(decoder);
  ASSERT_EQ(samples.size(), decoded.size());
  // Vorbis is lossy, so the error's energy is weighed against the tone's: 25 dB means the tone
  // holds over 316 times as much. Samples are compared index by index, so a delay in the decoded
  // sound would count as noise too.
  double signal = 0, noise = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    signal += double(samples[i]) * samples[i];
    noise += double(decoded[i] - samples[i]) * (decoded[i] - samples[i]);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 25.0) << "signal to noise in dB";
  ASSERT_TRUE(decoder->ops->seek(decoder, 6000));
  int16_t frames[4];
  ASSERT_EQ(4u, decoder->ops->read(decoder, frames, 4));
  // Compared with the straight read above, not with the source, so the coding loss already
  // measured stays out of the seek check.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(decoded[6000 + i], frames[i], 800);
  SkDecoderClose(decoder);
}

TEST(KitDecode, ByteRangeOfAFile) {
  std::string folder = SqTestFolder("KitRange");
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string wav = WavOfWidth(16, 1, {10, 20, 30, 40, 50, 60});
  std::string path = folder + "\\bank.bin";
  // The WAV takes 44 + 12 = 56 bytes, so the file has 163. Offset 100 with length 63 ends exactly
  // at its end, length 64 passes it, and offset 164 starts beyond it. The filler before the WAV
  // makes a decoder that ignores the offset fail.
  SqWriteFile(path, std::string(100, 'x') + wav + std::string(7, 'y'));
  struct Case {
    uint32_t offset, length;
    SkResult result;
  } cases[] = {
      {100, uint32_t(wav.size()), SK_OK},
      {100, uint32_t(wav.size()) + 7, SK_OK},        // the trailing bytes lie inside the file
      {100, uint32_t(wav.size()) + 8, SK_ERR_FILE_BAD},  // one byte past its end
      {uint32_t(100 + wav.size() + 8), 0, SK_ERR_FILE_BAD},
      {0, 0, SK_ERR_FORMAT},                          // the whole file is no sound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
    // Without SK_OPENMEMORY in the mode, the sound is opened from the file that its name gives.
    SkSound sound{};
    sound.name = const_cast<char*>(path.c_str());
    sound.offset = c.offset;
    sound.length = c.length;
    SkDecoder* decoder = nullptr;
    ASSERT_EQ(c.result, SkDecoderOpen(&sound, &decoder));
    // The pointer is reset to null for each case, so it tells whether a decoder was opened and has
    // to be closed.
    if (decoder) {
      // The same six values are expected when the range takes in the seven trailing bytes: the
      // data chunk's own size ends the sound, not the range.
      EXPECT_EQ((std::vector<int16_t>{10, 20, 30, 40, 50, 60}), DecodeAll(decoder));
      SkDecoderClose(decoder);
    }
  }
  SqRemoveTree(folder);
}
