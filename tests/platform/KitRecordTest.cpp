// The kit's recording calls: user-created PCM sounds and their locks,
// recording from a test's input into such a sound (wrapping when it loops,
// stopping at its end otherwise), playing one back, and DirectSound's own
// capture where the machine offers one.
#include "KitTestSupport.h"

#include <deque>

namespace {

std::deque<uint8_t> g_input;
int g_opened = 0;

const SkCapturePort kInput = {
    [] { return 2; },
    [](uint32_t, uint32_t) -> void* { return &++g_opened; },
    [](void*, void* out, uint32_t bytes) {
      uint32_t n = 0;
      for (auto* p = static_cast<uint8_t*>(out); n < bytes && !g_input.empty(); ++n, g_input.pop_front())
        p[n] = g_input.front();
      return n;
    },
    [](void*) { --g_opened; },
};

SkSound* UserSound(SkSystem* system, uint32_t bytes, int32_t format, SkResult* result = nullptr) {
  SkCreateInfo info{};
  info.size = sizeof info;
  info.length = bytes;
  info.channels = 1;
  info.rate = 8000;
  info.format = format;
  SkSound* sound = nullptr;
  SkResult r = SkSystemCreateSound(system, nullptr, SK_OPENUSER | SK_2D | SK_SOFTWARE, &info, &sound);
  if (result) *result = r;
  return sound;
}

void Arrive(uint32_t count, uint8_t value) { g_input.insert(g_input.end(), count, value); }

class KitRecordTest : public testing::Test {
protected:
  void SetUp() override {
    g_input.clear();
    SkSetCapturePort(&kInput);
  }
  void TearDown() override {
    SkSetCapturePort(nullptr);
    EXPECT_EQ(0, g_opened) << "the input is closed with its recording";
  }
};

}  // namespace

// A user sound starts silent; its locks split at the end; bad shapes are
// refused.
TEST_F(KitRecordTest, UserSoundsAndLocks) {
  KitRun kit;
  SkSound* eight = UserSound(kit.system(), 100, SK_FORMAT_PCM8);
  ASSERT_NE(nullptr, eight);
  void *first, *second;
  uint32_t firstLength, secondLength;
  ASSERT_EQ(SK_OK, SkSoundLock(eight, 90, 30, &first, &second, &firstLength, &secondLength));
  EXPECT_EQ(10u, firstLength);
  EXPECT_EQ(20u, secondLength);
  EXPECT_EQ(static_cast<uint8_t*>(first) - 90, static_cast<uint8_t*>(second));
  EXPECT_EQ(0x80, static_cast<uint8_t*>(first)[0]) << "8-bit silence";
  EXPECT_EQ(SK_OK, SkSoundUnlock(eight, first, second, firstLength, secondLength));
  EXPECT_NE(SK_OK, SkSoundLock(eight, 100, 1, &first, &second, &firstLength, &secondLength));
  EXPECT_NE(SK_OK, SkSoundLock(eight, 0, 101, &first, &second, &firstLength, &secondLength));
  SkSoundRelease(eight);

  const struct {
    uint32_t bytes;
    int32_t format;
  } refused[] = {{0, SK_FORMAT_PCM8}, {101, SK_FORMAT_PCM16}, {100, 3}};
  for (const auto& c : refused) {
    SkResult result;
    EXPECT_EQ(nullptr, UserSound(kit.system(), c.bytes, c.format, &result)) << c.bytes << " " << c.format;
    EXPECT_EQ(SK_ERR_INVALID_PARAM, result);
  }
}

// Input goes into the sound at the record position: a looping recording
// wraps, keeping the newest input; one that does not loop ends at the end.
TEST_F(KitRecordTest, RecordingFillsTheSound) {
  KitRun kit;
  int drivers = 0;
  EXPECT_EQ(SK_OK, SkSystemGetRecordNumDrivers(kit.system(), &drivers));
  EXPECT_EQ(2, drivers);
  SkSound* ring = UserSound(kit.system(), 200, SK_FORMAT_PCM16);
  ASSERT_EQ(SK_OK, SkSystemRecordStart(kit.system(), ring, true));
  Arrive(150, 1);
  kit.Update();
  uint32_t position = 0;
  EXPECT_EQ(SK_OK, SkSystemGetRecordPosition(kit.system(), &position));
  EXPECT_EQ(75u, position);
  Arrive(100, 2);
  Arrive(1, 3);  // half a sample counts once its other half comes
  EXPECT_EQ(SK_OK, SkSystemGetRecordPosition(kit.system(), &position));
  EXPECT_EQ(25u, position) << "wrapped";
  Arrive(1, 3);
  EXPECT_EQ(SK_OK, SkSystemGetRecordPosition(kit.system(), &position));
  EXPECT_EQ(26u, position);
  void *first, *second;
  uint32_t firstLength, secondLength;
  ASSERT_EQ(SK_OK, SkSoundLock(ring, 0, 200, &first, &second, &firstLength, &secondLength));
  const uint8_t* bytes = static_cast<uint8_t*>(first);
  EXPECT_EQ(2, bytes[0]);
  EXPECT_EQ(2, bytes[49]);
  EXPECT_EQ(3, bytes[51]);
  EXPECT_EQ(1, bytes[52]);
  EXPECT_EQ(2, bytes[199]);
  EXPECT_EQ(SK_OK, SkSystemRecordStop(kit.system()));
  EXPECT_EQ(SK_OK, SkSystemGetRecordPosition(kit.system(), &position));
  EXPECT_EQ(0u, position) << "no recording";

  g_input.clear();
  ASSERT_EQ(SK_OK, SkSystemRecordStart(kit.system(), ring, false));
  Arrive(300, 4);
  kit.Update();
  EXPECT_EQ(0, g_opened) << "the end of the sound ends a recording that does not loop";
  EXPECT_EQ(100u, g_input.size()) << "what did not fit is not taken";
  SkSoundRelease(ring);
}

// A user sound plays back from its memory as it is then, looping, with its
// position in samples.
TEST_F(KitRecordTest, UserSoundPlaysBack) {
  KitRun kit;
  SkSound* ring = UserSound(kit.system(), 8000, SK_FORMAT_PCM16);
  ASSERT_EQ(SK_OK, SkSystemRecordStart(kit.system(), ring, true));
  ASSERT_EQ(SK_OK, SkSoundSetMode(ring, SK_LOOP_NORMAL));
  SkChannel channel = 0;
  ASSERT_EQ(SK_OK, SkSystemPlaySound(kit.system(), SK_CHANNEL_FREE, ring, false, &channel));
  float frequency = 0;
  EXPECT_EQ(SK_OK, SkChannelGetFrequency(channel, &frequency));
  EXPECT_EQ(8000.0f, frequency);
  uint32_t samples = 0;
  for (DWORD start = GetTickCount(); samples == 0 && GetTickCount() - start < 10000; Sleep(5)) {
    kit.Update();
    EXPECT_EQ(SK_OK, SkChannelGetPCMPosition(channel, &samples));
  }
  EXPECT_GT(samples, 0u);
  EXPECT_LT(samples, 4000u);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 600; Sleep(20)) kit.Update();
  bool playing = false;
  EXPECT_EQ(SK_OK, SkChannelIsPlaying(channel, &playing));
  EXPECT_TRUE(playing) << "it loops past its end";
  SkSoundRelease(ring);
  EXPECT_EQ(0, g_opened) << "releasing the sound ends its recording";
}

// The kit's own capture over DirectSound: it opens, reads and closes
// cleanly where the machine has an input; the emulated machine of the tests
// has none that delivers, so there it is skipped.
TEST(KitCaptureTest, DirectSoundCaptureOpensReadsAndCloses) {
  SkSetCapturePort(nullptr);
  KitRun kit;
  SkCreateInfo info{};
  info.size = sizeof info;
  info.length = 16000;
  info.channels = 1;
  info.rate = 8000;
  info.format = SK_FORMAT_PCM16;
  SkSound* ring = nullptr;
  ASSERT_EQ(SK_OK, SkSystemCreateSound(kit.system(), nullptr, SK_OPENUSER, &info, &ring));
  if (SkSystemRecordStart(kit.system(), ring, true) != SK_OK) {
    SkSoundRelease(ring);
    GTEST_SKIP() << "no input device can be opened here";
  }
  uint32_t position = 0;
  for (DWORD start = GetTickCount(); position == 0 && GetTickCount() - start < 2000; Sleep(10))
    EXPECT_EQ(SK_OK, SkSystemGetRecordPosition(kit.system(), &position));
  EXPECT_EQ(SK_OK, SkSystemRecordStop(kit.system()));
  SkSoundRelease(ring);
  if (position == 0) GTEST_SKIP() << "the input device delivers nothing here";
  EXPECT_LT(position, 8000u);
}
