// libogg + libvorbis: a tone encoded with vorbisenc into memory decodes with
// vorbisfile (over memory callbacks) to the same length and about the same
// signal.
#include <gtest/gtest.h>

#include "SqOggEncode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long kRate = 22050;
constexpr int kSamples = 11025; // half a second, mono
constexpr double kPi = 3.14159265358979323846;

// Half of full scale leaves headroom, so small coding errors do not clip.
float Tone(int i)
{
    return 0.5f * static_cast<float>(std::sin(2 * kPi * 440 * i / kRate));
}

// Encodes kSamples of Tone as an Ogg Vorbis stream.
std::vector<unsigned char> Encode()
{
    std::vector<float> tone(kSamples);
    for (int i = 0; i < kSamples; i++)
        tone[i] = Tone(i);
    return SqEncodeOgg(tone, kRate, "tone");
}

struct MemFile {
    const std::vector<unsigned char>* bytes;
    size_t at;
};

// Follows fread: the result counts whole items, 0 at the end of the data, and a size of 0 must not
// reach the division.
size_t MemRead(void* dst, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemFile*>(source);
    size_t n = std::min(size * count, f->bytes->size() - f->at);
    std::memcpy(dst, f->bytes->data() + f->at, n);
    f->at += n;
    return size ? n / size : 0;
}

int MemSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<MemFile*>(source);
    ogg_int64_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->bytes->size() : 0;
    // The end itself is a valid position, because vorbisfile seeks there to learn the stream's
    // length.
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(f->bytes->size()))
        return -1;
    f->at = static_cast<size_t>(base + offset);
    return 0;
}

long MemTell(void* source)
{
    return static_cast<long>(static_cast<MemFile*>(source)->at);
}

} // namespace

TEST(Deps, VorbisEncodesAndDecodesTone)
{
    std::vector<unsigned char> stream = Encode();
    ASSERT_GT(stream.size(), 1000u);
    EXPECT_EQ(0, std::memcmp(stream.data(), "OggS", 4));

    MemFile file{&stream, 0};
    OggVorbis_File vf;
    // No close callback is given, as the test's own vector holds the bytes and ov_clear has
    // nothing to close.
    ov_callbacks callbacks{MemRead, MemSeek, nullptr, MemTell};
    ASSERT_EQ(0, ov_open_callbacks(&file, &vf, nullptr, 0, callbacks));
    EXPECT_EQ(1, ov_seekable(&vf));
    vorbis_info* vi = ov_info(&vf, -1);
    ASSERT_NE(nullptr, vi);
    EXPECT_EQ(1, vi->channels);
    EXPECT_EQ(kRate, vi->rate);
    // -1 asks for the whole stream. The length is exact because the last page's position trims the
    // padding of the final block.
    EXPECT_EQ(kSamples, ov_pcm_total(&vf, -1));
    EXPECT_STREQ("tone", vorbis_comment_query(ov_comment(&vf, -1), "TITLE", 0));

    std::vector<int16_t> pcm;
    char buffer[4096];
    int section = 0;
    long got;
    // Asks for little-endian, 2-byte, signed samples. The result is in bytes, so in mono 4096
    // bytes are 2048 samples; 0 means the end and a negative value an error, told apart after the
    // loop.
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
        size_t at = pcm.size();
        pcm.resize(at + got / 2);
        std::memcpy(pcm.data() + at, buffer, got);
    }
    EXPECT_EQ(0, got);
    ov_clear(&vf);

    // Must stop the test on a mismatch, since the loop below indexes pcm up to kSamples.
    ASSERT_EQ(static_cast<size_t>(kSamples), pcm.size());
    double signal = 0, noise = 0;
    for (int i = 0; i < kSamples; i++) {
        double want = Tone(i) * 32767.0;
        signal += want * want;
        noise += (pcm[i] - want) * (pcm[i] - want);
    }
    // 30 dB means that the error has less than a thousandth of the tone's power.
    EXPECT_GT(10 * std::log10(signal / noise), 30.0) << "signal to noise in dB";
}
