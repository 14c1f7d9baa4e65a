// What the kit tests share: a started system, a sound from a WAV image in
// memory, the notices the kit delivered with whether each came inside an
// update, and waiting for a channel's end while updating.
#pragma once
#include "SkKit.h"
#include "SqSound.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

struct KitNotice {
  SkCallbackType type;
  int index;
  bool inUpdate;
  uint32_t position;  // the channel's position when it came
};

class KitNotices {
public:
  static std::vector<KitNotice>& All() {
    static std::vector<KitNotice> notices;
    return notices;
  }
  static bool& InUpdate() {
    static bool inUpdate = false;
    return inUpdate;
  }
  static SkResult Record(SkChannel channel, SkCallbackType type, int index) {
    uint32_t position = 0;
    SkChannelGetPosition(channel, &position);
    All().push_back(KitNotice{type, index, InUpdate(), position});
    return SK_OK;
  }
  static int Count(SkCallbackType type) {
    int n = 0;
    for (const KitNotice& notice : All()) n += notice.type == type;
    return n;
  }
};

inline FLAC__StreamEncoderWriteStatus KitFlacWrite(const FLAC__StreamEncoder*, const FLAC__byte data[], size_t size, uint32_t,
                                         uint32_t, void* client) {
  static_cast<std::string*>(client)->append(reinterpret_cast<const char*>(data), size);
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// 16-bit samples encoded as FLAC in memory.
inline std::string EncodeFlac(const std::vector<int16_t>& samples, int channels, int rate) {
  std::string out;
  FLAC__StreamEncoder* enc = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(enc, channels);
  FLAC__stream_encoder_set_bits_per_sample(enc, 16);
  FLAC__stream_encoder_set_sample_rate(enc, rate);
  FLAC__stream_encoder_set_total_samples_estimate(enc, samples.size() / channels);
  FLAC__stream_encoder_init_stream(enc, KitFlacWrite, nullptr, nullptr, nullptr, &out);
  std::vector<FLAC__int32> wide(samples.begin(), samples.end());
  FLAC__stream_encoder_process_interleaved(enc, wide.data(), uint32_t(samples.size() / channels));
  FLAC__stream_encoder_finish(enc);
  FLAC__stream_encoder_delete(enc);
  return out;
}

// A started kit; Finish() stops it and answers what it mixed.
class KitRun {
public:
  KitRun() {
    KitNotices::All().clear();
    EXPECT_EQ(SK_OK, SkSystemCreate(&m_system));
    EXPECT_EQ(SK_OK, SkSystemInit(m_system, 100, 0, nullptr));
  }
  ~KitRun() {
    if (m_system) SkSystemRelease(m_system);
  }
  KitRun(const KitRun&) = delete;
  KitRun& operator=(const KitRun&) = delete;

  SkSystem* system() const { return m_system; }

  void Update() {
    KitNotices::InUpdate() = true;
    SkSystemUpdate(m_system);
    KitNotices::InUpdate() = false;
  }

  // The sound of a WAV image (or any file image) held by the caller.
  SkSound* FromMemory(const std::string& image, uint32_t mode = 0) {
    SkCreateInfo info{};
    info.size = sizeof info;
    info.length = uint32_t(image.size());
    SkSound* sound = nullptr;
    EXPECT_EQ(SK_OK, SkSystemCreateStream(m_system, image.data(), mode | SK_OPENMEMORY, &info, &sound));
    return sound;
  }

  // A paused channel with the notices recorded.
  SkChannel Start(SkSound* sound) {
    SkChannel channel = 0;
    EXPECT_EQ(SK_OK, SkSystemPlaySound(m_system, SK_CHANNEL_FREE, sound, true, &channel));
    SkChannelSetCallback(channel, SK_CALLBACK_END, KitNotices::Record);
    SkChannelSetCallback(channel, SK_CALLBACK_SYNCPOINT, KitNotices::Record);
    return channel;
  }

  // Updates every few milliseconds until the channel ends; false when it
  // has not ended after limitMs of waiting.
  bool WaitForEnd(SkChannel channel, int limitMs = 20000) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(limitMs);) {
      Update();
      bool playing = false;
      if (SkChannelIsPlaying(channel, &playing) != SK_OK) return true;
      Sleep(5);
    }
    return false;
  }

  // What the mixer has taken from a buffer reaches the device a little
  // later (resampled buffers most), and stopping the kit drops it: the
  // output is let drain first, as a program that goes on running would.
  std::vector<int16_t> Finish() {
    Sleep(150);
    SkSystemRelease(m_system);
    m_system = nullptr;
    return SqReadCapture();
  }

private:
  SkSystem* m_system = nullptr;
};

// The tests that listen run with the capture configuration (ctest sets it).
#define SQ_NEED_CAPTURE() ASSERT_FALSE(SqCapturePath().empty()) << "SUMQUEST_SOUND_CAPTURE is not set"
