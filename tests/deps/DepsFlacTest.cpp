// libFLAC: a stereo stream encoded into memory with the stream encoder decodes
// back to exactly the same samples, its MD5 signature checked.
#include <gtest/gtest.h>

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kChannels = 2;
constexpr unsigned kFrames = 5000; // not a whole number of blocks

// A seekable file in memory: the encoder comes back to fill in STREAMINFO.
struct MemFile {
    std::vector<FLAC__byte> bytes;
    // Writes and seeks both move this one position, and EncTell reports it, so the three callbacks
    // must share the same MemFile.
    size_t at = 0;
};

FLAC__StreamEncoderWriteStatus EncWrite(const FLAC__StreamEncoder*, const FLAC__byte data[],
                                        size_t size, uint32_t, uint32_t, void* client)
{
    auto* f = static_cast<MemFile*>(client);
    // The vector grows only when a write passes its end, so a write after a seek back replaces
    // bytes in place. With 100 bytes held, 4 bytes at offset 10 leave the size at 100, while 4
    // bytes at offset 98 make it 102.
    if (f->at + size > f->bytes.size())
        f->bytes.resize(f->at + size);
    std::memcpy(f->bytes.data() + f->at, data, size);
    f->at += size;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus EncSeek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client)
{
    auto* f = static_cast<MemFile*>(client);
    // An offset equal to the size is accepted, because that is where the next append goes.
    if (offset > f->bytes.size())
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    f->at = static_cast<size_t>(offset);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus EncTell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client)
{
    *offset = static_cast<MemFile*>(client)->at;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

struct Decoded {
    // Borrowed, so the MemFile has to outlive the decoding.
    const MemFile* file;
    size_t at = 0;
    std::vector<FLAC__int32> samples; // interleaved
    // These stay 0 if no STREAMINFO block arrives, which makes the comparisons at the end of the
    // test fail.
    unsigned channels = 0, rate = 0, bits = 0;
    bool error = false;
};

FLAC__StreamDecoderReadStatus DecRead(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                      size_t* bytes, void* client)
{
    auto* d = static_cast<Decoded*>(client);
    *bytes = std::min(*bytes, d->file->bytes.size() - d->at);
    // The position never passes the size, so the subtraction above cannot wrap. With no
    // end-of-file callback installed, this status is how the decoder learns that the data is over.
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    std::memcpy(buffer, d->file->bytes.data() + d->at, *bytes);
    d->at += *bytes;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus DecWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* client)
{
    auto* d = static_cast<Decoded*>(client);
    // The decoder hands over one array per channel, and this loop interleaves them again to match
    // MakeSamples. The block size belongs to the frame: at compression level 5 the 5000 samples
    // per channel come as 4096 and then 904.
    for (unsigned i = 0; i < frame->header.blocksize; i++)
        for (unsigned c = 0; c < frame->header.channels; c++)
            d->samples.push_back(buffer[c][i]);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void DecMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* meta, void* client)
{
    auto* d = static_cast<Decoded*>(client);
    // The block's data is a union, so stream_info may be read only for this type.
    if (meta->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    d->channels = meta->data.stream_info.channels;
    d->rate = meta->data.stream_info.sample_rate;
    d->bits = meta->data.stream_info.bits_per_sample;
}

// The callback has no return value with which to stop the decoder, so it leaves a flag for the
// test to check.
void DecError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
{
    static_cast<Decoded*>(client)->error = true;
}

// Interleaved 16-bit samples: a ramp on the left, pseudo-random noise on the
// right, so that every predictor gets something to do.
std::vector<FLAC__int32> MakeSamples()
{
    std::vector<FLAC__int32> samples(kFrames * kChannels);
    unsigned seed = 12345;
    for (unsigned i = 0; i < kFrames; i++) {
        // Unsigned arithmetic wraps at 2^32 by definition, so each run gets the same noise.
        seed = seed * 1103515245u + 12345u;
        // Climbs from -16000 to 15984 in steps of 16, then drops back at every 2000th sample.
        samples[i * 2] = static_cast<FLAC__int32>(i % 2000) * 16 - 16000;
        // Takes the upper 16 bits, as the low bits of such a generator repeat quickly, and shifts
        // 0..65535 to -32768..32767.
        samples[i * 2 + 1] = static_cast<FLAC__int32>((seed >> 16) & 0xFFFF) - 32768;
    }
    return samples;
}

} // namespace

TEST(Deps, FlacEncodesAndDecodesExactly)
{
    const std::vector<FLAC__int32> samples = MakeSamples();

    MemFile file;
    FLAC__StreamEncoder* enc = FLAC__stream_encoder_new();
    ASSERT_NE(nullptr, enc);
    // The settings must come before the init call, since the setters are refused once the encoder
    // is initialised.
    FLAC__stream_encoder_set_channels(enc, kChannels);
    FLAC__stream_encoder_set_bits_per_sample(enc, 16);
    FLAC__stream_encoder_set_sample_rate(enc, kRate);
    FLAC__stream_encoder_set_compression_level(enc, 5);
    FLAC__stream_encoder_set_total_samples_estimate(enc, kFrames);
    ASSERT_EQ(FLAC__STREAM_ENCODER_INIT_STATUS_OK,
              FLAC__stream_encoder_init_stream(enc, EncWrite, EncSeek, EncTell, nullptr, &file));
    // The count is per channel: 5000 here stands for 10000 values in the vector.
    EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(enc, samples.data(), kFrames));
    // Flushes the last, partial block and completes STREAMINFO through EncSeek, so the bytes are
    // not ready to decode before this.
    EXPECT_TRUE(FLAC__stream_encoder_finish(enc));
    FLAC__stream_encoder_delete(enc);
    // 4 bytes of marker, 4 of block header and 34 of STREAMINFO make 42, so a larger size means
    // that something follows them.
    ASSERT_GT(file.bytes.size(), 42u);
    EXPECT_EQ(0, std::memcmp(file.bytes.data(), "fLaC", 4));

    Decoded out;
    out.file = &file;
    FLAC__StreamDecoder* dec = FLAC__stream_decoder_new();
    ASSERT_NE(nullptr, dec);
    // Checking is off by default and must be chosen before init. A mismatch shows only in the
    // result of the finish call.
    FLAC__stream_decoder_set_md5_checking(dec, true);
    ASSERT_EQ(FLAC__STREAM_DECODER_INIT_STATUS_OK,
              FLAC__stream_decoder_init_stream(dec, DecRead, nullptr, nullptr, nullptr, nullptr,
                                               DecWrite, DecMetadata, DecError, &out));
    EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(dec));
    EXPECT_TRUE(FLAC__stream_decoder_finish(dec)) << "MD5 signature mismatch";
    FLAC__stream_decoder_delete(dec);

    EXPECT_FALSE(out.error);
    EXPECT_EQ(kChannels, out.channels);
    EXPECT_EQ(kRate, out.rate);
    EXPECT_EQ(16u, out.bits);
    EXPECT_TRUE(out.samples == samples) << "decoded " << out.samples.size() << " samples";
}
