// The kit playing through DirectSound, heard in the captured output: a
// sound plays to its end as written, volume, mute, frequency and a place on
// the listener's right show in what was mixed, loop ranges and counts
// repeat the right frames. Notices come only inside updates, a channel
// that ran dry goes on, stale handles reach nothing, groups hold channels.
#include "KitTestSupport.h"
#include "SqOggEncode.h"
#include "SqTestFiles.h"

#include <algorithm>

namespace {

constexpr int kRate = 44100;

// A tone that glides from one pitch to another, so that every stretch of
// it looks like no other.
std::vector<int16_t> Glide(int frames, double from, double to, double amplitude) {
  std::vector<int16_t> samples(frames);
  double seconds = double(frames) / kRate;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / kRate;
    samples[i] = int16_t(amplitude * std::cos(2 * 3.14159265358979 * (from * t + (to - from) * t * t / (2 * seconds))));
  }
  return samples;
}

// Follows the heard frames through the source in windows of 256 frames,
// each found near where the last one ended: how many windows matched none.
// Lengths heard are compared within 5%: in the emulated machine the mixer
// falls behind at times, pads with silence (taken out) and drops a few frames.
int UnmatchedWindows(const std::vector<int16_t>& heard, long onset, const std::vector<int16_t>& source) {
  const long window = 256, frames = long(source.size() / 2), heardFrames = long(heard.size() / 2);
  int unmatched = 0;
  long expected = 0;
  for (long at = onset; at + window <= heardFrames && expected + window <= frames; at += window) {
    double best = 1e30, energy = 0;
    long bestOffset = expected;
    for (long i = 0; i < 2 * window; ++i) energy += double(source[2 * expected + i]) * source[2 * expected + i];
    for (long offset = std::max(0L, expected - 300); offset <= std::min(frames - window, expected + 300); ++offset) {
      double error = 0;
      for (long i = 0; i < 2 * window && error < best; ++i) {
        double d = double(heard[2 * at + i]) - source[2 * offset + i];
        error += d * d;
      }
      if (error < best) best = error, bestOffset = offset;
    }
    if (best > 0.1 * energy) ++unmatched;
    expected = bestOffset + window;
  }
  return unmatched;
}

}  // namespace

TEST(KitPlay, FilePlaysToItsEndAsWritten) {
  SQ_NEED_CAPTURE();
  // Different glides on the two sides, so that a swap shows.
  const int frames = kRate / 2;
  std::vector<int16_t> left = Glide(frames, 300, 1500, 12000), right = Glide(frames, 1500, 300, 8000);
  std::vector<int16_t> source(2 * frames);
  for (int i = 0; i < frames; ++i) source[2 * i] = left[i], source[2 * i + 1] = right[i];
  std::string path = SqTestFolder("KitPlay") + ".wav";
  SqWriteFile(path, SqWavImage(kRate, 2, source));

  KitRun kit;
  bool silent = true;
  ASSERT_EQ(SK_OK, SkSystemIsSilent(kit.system(), &silent));
  ASSERT_FALSE(silent) << "the capture configuration gives DirectSound a device";
  SkSound* sound = nullptr;
  ASSERT_EQ(SK_OK, SkSystemCreateStream(kit.system(), path.c_str(), SK_CREATESTREAM, nullptr, &sound));
  uint32_t length = 0;
  SkSoundGetLength(sound, &length);
  EXPECT_EQ(500u, length);
  SkChannel channel = kit.Start(sound);
  ASSERT_EQ(SK_OK, SkChannelSetPaused(channel, false));
  ASSERT_TRUE(kit.WaitForEnd(channel));
  ASSERT_EQ(1u, KitNotices::All().size());
  EXPECT_EQ(SK_CALLBACK_END, KitNotices::All()[0].type);
  EXPECT_TRUE(KitNotices::All()[0].inUpdate);
  SkSoundRelease(sound);
  DeleteFileA(path.c_str());
  std::vector<int16_t> heard = SqWithoutGaps(kit.Finish());

  long onset = SqFirstLoud(heard, 300), end = SqLastLoud(heard, 300);
  ASSERT_GE(onset, 0) << "nothing was heard";
  EXPECT_NEAR(frames, end - onset, frames / 20) << "frames heard";
  // A window across a seam where the mixer dropped frames may match nothing.
  EXPECT_LE(UnmatchedWindows(heard, onset, source), 3) << "of " << frames / 256;
}

// The same tone as WAV, Ogg Vorbis and FLAC files plays to its length.
TEST(KitPlay, EachFormatPlaysToItsLength) {
  SQ_NEED_CAPTURE();
  const int frames = 22050 * 3 / 10;
  std::vector<int16_t> tone = SqTone(22050, 1, frames, 400, 10000);
  std::vector<float> floats(tone.begin(), tone.end());
  for (float& f : floats) f /= 32768.0f;
  std::vector<unsigned char> ogg = SqEncodeOgg(floats, 22050);
  struct Case {
    const char* name;
    std::string image;
  } cases[] = {
      {"tone.wav", SqWavImage(22050, 1, tone)},
      {"tone.ogg", std::string(ogg.begin(), ogg.end())},
      {"tone.flac", EncodeFlac(tone, 1, 22050)},
  };
  std::string folder = SqTestFolder("KitFormats");
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder + "\\" + c.name;
    SqWriteFile(path, c.image);
    KitRun kit;
    SkSound* sound = nullptr;
    ASSERT_EQ(SK_OK, SkSystemCreateStream(kit.system(), path.c_str(), SK_CREATESTREAM, nullptr, &sound));
    uint32_t length = 0;
    SkSoundGetLength(sound, &length);
    EXPECT_EQ(300u, length);
    SkChannel channel = kit.Start(sound);
    SkChannelSetPaused(channel, false);
    EXPECT_TRUE(kit.WaitForEnd(channel));
    EXPECT_EQ(1, KitNotices::Count(SK_CALLBACK_END));
    SkSoundRelease(sound);
    std::vector<int16_t> heard = SqWithoutGaps(kit.Finish());
    long onset = SqFirstLoud(heard, 2000), end = SqLastLoud(heard, 2000);
    EXPECT_NEAR(kSqCaptureRate * 3 / 10, end - onset, kSqCaptureRate / 50) << "frames heard at the mixer's rate";
  }
  SqRemoveTree(folder);
}

// Each case plays the same mono tone once, changed in one way, in a run of
// its own; the figures are compared with those of the unchanged tone.
TEST(KitPlay, VolumeMuteFrequencyAndPlaceShowInTheOutput) {
  SQ_NEED_CAPTURE();
  const int frames = kRate * 2 / 5;
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, frames, 441, 10000));
  struct Heard {
    double left, right;  // loudness
    long length;         // frames
    int crossings;
  };
  enum Change { NONE, HALF_VOLUME, MUTE, DOUBLE_FREQUENCY, ON_THE_RIGHT };
  auto play = [&](Change change) {
    KitRun kit;
    SkVector origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, right{3, 0, 0};
    SkSystemSet3DListenerAttributes(kit.system(), 0, &origin, nullptr, &forward, &up);
    SkSound* sound = kit.FromMemory(image, change == ON_THE_RIGHT ? uint32_t(SK_3D) : 0u);
    SkChannel channel = kit.Start(sound);
    if (change == HALF_VOLUME) SkChannelSetVolume(channel, 0.5f);
    if (change == MUTE) SkChannelSetMute(channel, true);
    if (change == DOUBLE_FREQUENCY) SkChannelSetFrequency(channel, 2.0f * kRate);
    if (change == ON_THE_RIGHT) SkChannelSet3DAttributes(channel, &right, nullptr);
    SkChannelSetPaused(channel, false);
    EXPECT_TRUE(kit.WaitForEnd(channel));
    EXPECT_EQ(1, KitNotices::Count(SK_CALLBACK_END)) << "a muted sound ends too";
    SkSoundRelease(sound);
    std::vector<int16_t> capture = SqWithoutGaps(kit.Finish());
    long onset = SqFirstLoud(capture, 300), end = SqLastLoud(capture, 300);
    if (onset < 0) return Heard{SqRms(capture, 0, 0, long(capture.size() / 2)), SqRms(capture, 1, 0, long(capture.size() / 2)), 0, 0};
    // The middle of what was heard, away from the edges.
    long from = onset + (end - onset) / 10, to = end - (end - onset) / 10;
    return Heard{SqRms(capture, 0, from, to), SqRms(capture, 1, from, to), end - onset,
                 SqCrossings(capture, from, to)};
  };
  Heard plain = play(NONE);
  ASSERT_GT(plain.left, 3000);
  EXPECT_NEAR(plain.left, plain.right, plain.left * 0.1) << "a mono sound sits in the middle";
  EXPECT_NEAR(frames, plain.length, frames / 20);

  Heard half = play(HALF_VOLUME);
  EXPECT_NEAR(0.5, half.left / plain.left, 0.05);

  Heard muted = play(MUTE);
  EXPECT_LT(muted.left + muted.right, 50.0);

  Heard fast = play(DOUBLE_FREQUENCY);
  EXPECT_NEAR(frames / 2, fast.length, frames / 40) << "twice as fast, half as long";
  EXPECT_NEAR(2.0, double(fast.crossings) / fast.length / (double(plain.crossings) / plain.length), 0.2)
      << "crossings per frame heard";

  Heard placed = play(ON_THE_RIGHT);
  EXPECT_GT(placed.right, 1.5 * placed.left) << "left " << placed.left << ", right " << placed.right;
}

// A ramp tells which source frame was heard: loop points 200 to 400 ms and
// two loops play frames 0-400 ms, 200-400 ms twice, then 400-600 ms. The
// ramp never comes near silence, so no stretch of it is taken for a gap.
TEST(KitPlay, LoopRangeAndCountRepeatTheRightFrames) {
  SQ_NEED_CAPTURE();
  const int frames = kRate * 6 / 10, loopStart = kRate / 5, loopEnd = kRate * 2 / 5, base = 2000;
  std::vector<int16_t> ramp(frames);
  for (int i = 0; i < frames; ++i) ramp[i] = int16_t(base + i);
  std::string image = SqWavImage(kRate, 1, ramp);

  KitRun kit;
  SkSound* sound = kit.FromMemory(image);
  ASSERT_EQ(SK_OK, SkSoundSetLoopPoints(sound, 200, 400));
  SkChannel channel = kit.Start(sound);
  SkChannelSetMode(channel, SK_LOOP_NORMAL);
  SkChannelSetLoopCount(channel, 2);
  SkChannelSetPaused(channel, false);
  ASSERT_TRUE(kit.WaitForEnd(channel));
  SkSoundRelease(sound);
  std::vector<int16_t> heard = SqWithoutGaps(kit.Finish());

  long onset = SqFirstLoud(heard, 1000), end = SqLastLoud(heard, 1000);
  ASSERT_GE(onset, 0);
  EXPECT_NEAR(frames + 2 * (loopEnd - loopStart), end - onset, frames / 20);
  // A jump: from near the loop end down to the loop start, where the ramp goes on.
  std::vector<long> jumps;
  for (long i = onset + 1; i + 40 < end; ++i)
    if (heard[2 * i - 2] > base + loopEnd - 2000 && heard[2 * i] < base + loopEnd - 4000 &&
        std::abs(heard[2 * (i + 30)] - (base + loopStart + 30)) < 1500)
      if (jumps.empty() || i - jumps.back() > 1000) jumps.push_back(i);
  ASSERT_EQ(2u, jumps.size());
  EXPECT_NEAR(loopEnd, jumps[0] - onset, 300);
  EXPECT_NEAR(loopEnd - loopStart, jumps[1] - jumps[0], 300);
  int16_t last = 0;
  for (long i = end - 300; i < end; ++i) last = std::max(last, heard[2 * i]);
  // The mixer overshoots a little where the ramp drops to silence.
  EXPECT_NEAR(base + frames - 1, last, 2500) << "the sound's last frames are heard last";
}

TEST(KitPlay, NoticesComeInsideUpdatesInOrder) {
  KitRun kit;
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * 2 / 5, 300));
  SkSound* sound = kit.FromMemory(image);
  ASSERT_EQ(SK_OK, SkSoundAddSyncPoint(sound, 250, "late", nullptr));
  ASSERT_EQ(SK_OK, SkSoundAddSyncPoint(sound, 100, "early", nullptr));
  SkChannel channel = kit.Start(sound);
  SkChannelSetPaused(channel, false);
  ASSERT_TRUE(kit.WaitForEnd(channel));
  const std::vector<KitNotice>& notices = KitNotices::All();
  ASSERT_EQ(3u, notices.size());
  EXPECT_EQ(1, notices[0].index) << "the early point first";
  EXPECT_EQ(0, notices[1].index);
  EXPECT_EQ(SK_CALLBACK_END, notices[2].type);
  for (const KitNotice& notice : notices) EXPECT_TRUE(notice.inUpdate);
  EXPECT_GE(notices[0].position, 100u);
  EXPECT_GE(notices[1].position, 250u);
  SkSyncPoint* point;
  char name[8];
  uint32_t at = 0;
  ASSERT_EQ(SK_OK, SkSoundGetSyncPoint(sound, 1, &point));
  ASSERT_EQ(SK_OK, SkSoundGetSyncPointInfo(sound, point, name, sizeof name, &at));
  EXPECT_STREQ("early", name);
  EXPECT_EQ(100u, at);

  // The ended channel's handle reaches nothing, not even its slot's next sound.
  SkChannel next = kit.Start(sound);
  EXPECT_NE(channel, next);
  EXPECT_EQ(SK_ERR_INVALID_HANDLE, SkChannelStop(channel));
  EXPECT_EQ(SK_ERR_INVALID_HANDLE, SkChannelSetVolume(channel, 0.0f));
  bool playing = false;
  EXPECT_EQ(SK_OK, SkChannelIsPlaying(next, &playing));
  EXPECT_TRUE(playing);
  SkSoundRelease(sound);
  EXPECT_EQ(SK_ERR_INVALID_HANDLE, SkChannelIsPlaying(next, &playing)) << "released with its sound";
}

// No update for longer than the ring lasts: the sound goes on from where
// its frames ran out and reaches its later sync point and its end.
TEST(KitPlay, ChannelThatRanDryGoesOn) {
  KitRun kit;
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * 6 / 5, 300));
  SkSound* sound = kit.FromMemory(image);
  SkSoundAddSyncPoint(sound, 1100, "near the end", nullptr);
  SkChannel channel = kit.Start(sound);
  SkChannelSetPaused(channel, false);
  Sleep(900);
  kit.Update();
  bool playing = false;
  EXPECT_EQ(SK_OK, SkChannelIsPlaying(channel, &playing));
  EXPECT_EQ(0, KitNotices::Count(SK_CALLBACK_END));
  ASSERT_TRUE(kit.WaitForEnd(channel));
  EXPECT_EQ(1, KitNotices::Count(SK_CALLBACK_SYNCPOINT));
  EXPECT_EQ(1, KitNotices::Count(SK_CALLBACK_END));
  SkSoundRelease(sound);
}

TEST(KitPlay, PausedChannelKeepsItsPosition) {
  KitRun kit;
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * 2, 300));
  SkSound* sound = kit.FromMemory(image);
  SkChannel channel = kit.Start(sound);
  uint32_t before = 0, after = 0;
  SkChannelGetPosition(channel, &before);
  EXPECT_EQ(0u, before) << "started paused";
  // Updates until the position passes the one given, or five seconds pass.
  auto playPast = [&](uint32_t position) {
    uint32_t now = position;
    for (DWORD start = GetTickCount(); now <= position && GetTickCount() - start < 5000; Sleep(5)) {
      kit.Update();
      SkChannelGetPosition(channel, &now);
    }
    return now;
  };
  SkChannelSetPaused(channel, false);
  ASSERT_GT(playPast(50), 50u);
  SkChannelSetPaused(channel, true);
  SkChannelGetPosition(channel, &before);
  for (int i = 0; i < 10; ++i, Sleep(10)) kit.Update();
  SkChannelGetPosition(channel, &after);
  EXPECT_EQ(before, after);
  SkChannelSetPaused(channel, false);
  EXPECT_GT(playPast(before), before);
  SkSoundRelease(sound);
}

TEST(KitPlay, StreamsPlayOnOneChannelSoundsOnMany) {
  KitRun kit;
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate, 300));
  for (uint32_t mode : {0u, uint32_t(SK_CREATESTREAM)}) {
    SCOPED_TRACE(mode);
    SkSound* sound = kit.FromMemory(image, mode);
    SkChannel first = kit.Start(sound), second = kit.Start(sound);
    bool playing = false;
    SkChannelIsPlaying(second, &playing);
    EXPECT_TRUE(playing);
    EXPECT_EQ(mode == 0 ? SK_OK : SK_ERR_INVALID_HANDLE, SkChannelIsPlaying(first, &playing));
    SkSoundRelease(sound);
  }
}

TEST(KitPlay, GroupsHoldTheirChannels) {
  KitRun kit;
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate, 300));
  SkSound* sound = kit.FromMemory(image);
  SkChannelGroup *master, *music;
  SkSystemGetMasterChannelGroup(kit.system(), &master);
  ASSERT_EQ(SK_OK, SkSystemCreateChannelGroup(kit.system(), "music", &music));
  SkChannel a = kit.Start(sound), b = kit.Start(sound), c = kit.Start(sound);
  SkChannelSetChannelGroup(b, music);
  SkChannelSetChannelGroup(c, music);
  int count = 0;
  SkChannel found = 0;
  SkChannelGroupGetNumChannels(music, &count);
  EXPECT_EQ(2, count);
  SkChannelGroupGetChannel(music, 1, &found);
  EXPECT_EQ(c, found);
  SkChannelGroupOverrideVolume(music, 0.25f);
  float volume = 0;
  SkChannelGetVolume(c, &volume);
  EXPECT_EQ(0.25f, volume);
  SkChannelGetVolume(a, &volume);
  EXPECT_EQ(1.0f, volume) << "a channel of another group keeps its own";
  ASSERT_EQ(SK_OK, SkChannelGroupRelease(music));
  SkChannelGroupGetNumChannels(master, &count);
  EXPECT_EQ(3, count) << "a released group's channels go to the master";
  SkSoundRelease(sound);
}
