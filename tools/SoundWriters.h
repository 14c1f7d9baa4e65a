// Sound files written in memory: PCM WAV images of 16-bit samples, tones
// to fill them, and mono samples encoded with libvorbis into an Ogg Vorbis
// stream. What the sound fixtures and the content of archives are made of;
// programs that encode Ogg link the media libraries.
#pragma once
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A PCM WAV image of interleaved 16-bit samples.
inline std::string SqWavImage(int rate, int channels, const std::vector<int16_t>& samples) {
  auto put32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += char(v >> (8 * i)); };
  auto put16 = [](std::string& s, uint32_t v) { s += char(v); s += char(v >> 8); };
  uint32_t bytes = uint32_t(samples.size() * 2);
  std::string w = "RIFF";
  put32(w, 36 + bytes);
  w += "WAVEfmt ";
  put32(w, 16);
  put16(w, 1);
  put16(w, channels);
  put32(w, rate);
  put32(w, rate * channels * 2);
  put16(w, channels * 2);
  put16(w, 16);
  w += "data";
  put32(w, bytes);
  w.append(reinterpret_cast<const char*>(samples.data()), bytes);
  return w;
}

// A tone of frames frames, the same on every channel, starting at its peak
// so that its first frame is easy to find in the output.
inline std::vector<int16_t> SqTone(int rate, int channels, int frames, double hertz, double amplitude = 12000) {
  std::vector<int16_t> samples(size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[size_t(i) * channels + c] = int16_t(amplitude * std::cos(2 * 3.14159265358979 * hertz * i / rate));
  return samples;
}

inline void SqAppendOggPage(std::vector<unsigned char>* out, const ogg_page& page) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

// An Ogg Vorbis stream of the mono samples (-1 to 1), with an optional
// TITLE comment.
inline std::vector<unsigned char> SqEncodeOgg(const std::vector<float>& samples, long rate,
                                              const char* title = nullptr) {
  std::vector<unsigned char> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.5f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (title) vorbis_comment_add_tag(&vc, "TITLE", title);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) SqAppendOggPage(&out, page);

  // Whatever the encoder has ready goes into pages.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) SqAppendOggPage(&out, page);
      }
    }
  };
  constexpr int kChunk = 1024;
  for (size_t done = 0; done < samples.size(); done += kChunk) {
    int n = int(std::min<size_t>(kChunk, samples.size() - done));
    float** buffer = vorbis_analysis_buffer(&vd, n);
    std::copy(samples.begin() + done, samples.begin() + done + n, buffer[0]);
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);  // the end of the stream
  drain();
  while (ogg_stream_flush(&os, &page)) SqAppendOggPage(&out, page);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}
