// The recorder, fed by a fake input of known samples (sample i of a
// recording has the value i): files equal byte for byte to ones written
// here, chunks that reach the file and the data callback across the ring's
// wrap, the limit, the stop's tail, and the starts that are refused.
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0Sound.h"
#include "R0SoundRecord.h"
#include "SqTestFiles.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Input that arrives only when the test feeds it.
struct FakeInput {
  static std::deque<uint8_t>& Pending() {
    static std::deque<uint8_t> pending;
    return pending;
  }
  static int& Opened() {
    static int opened = 0;
    return opened;
  }
  static int Drivers() { return 1; }
  static void* Open(uint32_t, uint32_t) { return &++Opened(); }
  static uint32_t Read(void*, void* out, uint32_t bytes) {
    uint32_t n = 0;
    for (auto* p = static_cast<uint8_t*>(out); n < bytes && !Pending().empty(); ++n, Pending().pop_front())
      p[n] = Pending().front();
    return n;
  }
  static void Close(void*) { --Opened(); }
};
const SkCapturePort kFakePort = {FakeInput::Drivers, FakeInput::Open, FakeInput::Read, FakeInput::Close};

constexpr uint32_t kRate = 8000;
constexpr float kBuffer = 0.125f;  // chunks of 1000 samples, a ring of 2000
constexpr uint32_t kChunk = 1000;

// The value of sample i at a width: 16-bit samples count on, 8-bit wrap.
std::string SampleBytes(uint32_t first, uint32_t count, uint32_t bits) {
  std::string bytes;
  for (uint32_t i = first; i < first + count; ++i) {
    bytes += char(i & 0xFF);
    if (bits == 16) bytes += char(i >> 8 & 0xFF);
  }
  return bytes;
}

std::string Le(uint32_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += char(value >> (8 * i) & 0xFF);
  return bytes;
}

// A mono PCM WAV file of samples 0 .. count - 1, written out by hand.
std::string ExpectedWav(uint32_t count, uint32_t bits) {
  std::string data = SampleBytes(0, count, bits);
  return "RIFF" + Le(36 + uint32_t(data.size()), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(kRate, 4) +
         Le(kRate * bits / 8, 4) + Le(bits / 8, 2) + Le(bits, 2) + "data" + Le(uint32_t(data.size()), 4) + data;
}

// Equal bytes, or where they part.
testing::AssertionResult Same(const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  return testing::AssertionFailure() << expected.size() << " bytes expected, " << actual.size()
                                     << " found; the first difference at byte " << i;
}

struct Handed {
  std::string bytes;
  uint32_t samples;
  bool final;
  bool null;
};
std::vector<Handed> g_handed;
std::vector<bool> g_ends;

void OnData(const void* data, uint32_t bytes, uint32_t samples, bool final) {
  g_handed.push_back({data ? std::string(static_cast<const char*>(data), bytes) : "", samples, final, !data});
}
void OnEnd(bool limitReached) { g_ends.push_back(limitReached); }

std::string AllHanded() {
  std::string all;
  for (const Handed& h : g_handed) all += h.bytes;
  return all;
}

class R0SoundRecordTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }

  void SetUp() override {
    FakeInput::Pending().clear();
    g_handed.clear();
    g_ends.clear();
    m_fed = 0;
    SkSetCapturePort(&kFakePort);
    ASSERT_EQ(0, R0SoundSystemInit());
    m_root = SqTestFolder("sqrecord");
    SqRemoveTree(m_root);
    ASSERT_TRUE(CreateDirectoryA(m_root.c_str(), nullptr));
  }

  void TearDown() override {
    R0SoundRecordStop();
    R0SoundSystemUninit();
    SkSetCapturePort(nullptr);
    EXPECT_EQ(0, FakeInput::Opened()) << "the input is closed when a recording ends";
    SqRemoveTree(m_root);
  }

  // The next count samples of the sequence arrive.
  void Arrive(uint32_t count, uint32_t bits = 16) {
    std::string bytes = SampleBytes(m_fed, count, bits);
    FakeInput::Pending().insert(FakeInput::Pending().end(), bytes.begin(), bytes.end());
    m_fed += count;
  }
  // ... and a frame passes.
  void Feed(uint32_t count, uint32_t bits = 16) {
    Arrive(count, bits);
    R0SoundSystemUpdate();
  }

  bool StartFile(const std::string& name, float limitSeconds, uint32_t bits, R0SoundRecordDataCallback data = nullptr,
                 uint32_t callbackChunk = 0, bool playThrough = false) {
    SqText path(m_root + "\\" + name);
    return R0SoundRecordToFileStart(R0_LOC_NATIVEPATH_ID, path.get(), limitSeconds, kRate, bits, playThrough, OnEnd,
                                    data, callbackChunk, kBuffer);
  }

  // The whole file.
  std::string Read(const std::string& name) {
    HANDLE h = CreateFileA((m_root + "\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    ReadFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return bytes.substr(0, n);
  }

  std::string m_root;
  uint32_t m_fed = 0;
};

}  // namespace

// A limit of three chunks: input that arrives in uneven amounts, with a
// chunk pending at the wrap and more than the limit in the last frame,
// gives exactly three chunks, in the file and to the callback.
TEST_F(R0SoundRecordTest, LimitOfWholeChunksGivesExactlyThoseChunks) {
  ASSERT_TRUE(StartFile("limit.wav", 0.375f, 16, OnData, 500));
  for (uint32_t count : {700u, 700u, 700u, 1000u}) {
    ASSERT_TRUE(R0SoundIsRecording()) << "stopped early, before " << count;
    Feed(count);
  }
  EXPECT_FALSE(R0SoundIsRecording()) << "the limit ends the recording";
  EXPECT_TRUE(Same(ExpectedWav(3 * kChunk, 16), Read("limit.wav")));
  EXPECT_EQ(std::vector<bool>{true}, g_ends);
  ASSERT_EQ(7u, g_handed.size());
  EXPECT_TRUE(Same(SampleBytes(0, 3 * kChunk, 16), AllHanded()));
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(g_handed[i].samples == 500 && !g_handed[i].final) << i;
  EXPECT_TRUE(g_handed[6].null && g_handed[6].final && g_handed[6].samples == 0)
      << "the limit on a chunk's edge is told with an empty final call";
}

// Stopped before a chunk came: a valid file of the partial chunk (8-bit
// samples here), and no limit to report.
TEST_F(R0SoundRecordTest, StopBeforeTheFirstChunkWritesThePartialChunk) {
  ASSERT_TRUE(StartFile("short.wav", -1, 8));
  Feed(300, 8);
  ASSERT_TRUE(R0SoundRecordStop());
  EXPECT_TRUE(Same(ExpectedWav(300, 8), Read("short.wav")));
  EXPECT_EQ(std::vector<bool>{false}, g_ends);
}

// Many laps of the ring in uneven steps, then a stop with whole chunks and
// a tail pending: the file and the callback hold every sample once.
TEST_F(R0SoundRecordTest, RecordingAcrossTheWrapLosesAndRepeatsNothing) {
  ASSERT_TRUE(StartFile("laps.wav", -1, 16, OnData, 400));
  for (uint32_t count : {999u, 1u, 731u, 1000u, 269u, 850u, 1000u, 3u, 997u, 640u}) Feed(count);
  Arrive(555);  // with the stop: 1195 pending, one whole chunk and a tail
  ASSERT_TRUE(R0SoundRecordStop());
  EXPECT_TRUE(Same(ExpectedWav(m_fed, 16), Read("laps.wav")));
  EXPECT_TRUE(Same(SampleBytes(0, m_fed, 16), AllHanded()));
  ASSERT_FALSE(g_handed.empty());
  EXPECT_FALSE(g_handed.back().final) << "no limit: the tail is not final";
  EXPECT_EQ(std::vector<bool>{false}, g_ends);
}

// The callback alone, with its default ring of two 2-second chunks.
TEST_F(R0SoundRecordTest, CallbackOnlyRecording) {
  ASSERT_TRUE(R0SoundRecordStart(-1, kRate, 16, OnData, 16000));
  Feed(16000);
  Feed(10);
  EXPECT_EQ(1u, g_handed.size());
  R0SoundRecordStop();
  ASSERT_EQ(2u, g_handed.size());
  EXPECT_EQ(10u, g_handed[1].samples);
  EXPECT_TRUE(Same(SampleBytes(0, 16010, 16), AllHanded()));
}

// Refused starts leave no recording behind, and the next start works.
TEST_F(R0SoundRecordTest, RefusedStartsLeaveNothingBehind) {
  EXPECT_FALSE(StartFile("uneven.wav", -1, 16, OnData, 300)) << "300 does not divide a ring of 2000";
  EXPECT_FALSE(StartFile("none.wav", -1, 16, OnData, 0));
  SqText missing(m_root + "\\no such folder\\x.wav");
  EXPECT_FALSE(R0SoundRecordToFileStart(R0_LOC_NATIVEPATH_ID, missing.get(), -1, kRate, 16, false, OnEnd, nullptr, 0,
                                        kBuffer));
  EXPECT_FALSE(R0SoundIsRecording());
  EXPECT_EQ(0, FakeInput::Opened());

  // No input arrives: play-through gives up after a chunk's time.
  SqTraceCapture trace;
  DWORD before = GetTickCount();
  EXPECT_FALSE(StartFile("silent.wav", -1, 16, nullptr, 0, true));
  EXPECT_LT(GetTickCount() - before, 5000u);
  EXPECT_EQ(1, trace.Count("ERROR: R0SoundRecordToFileStart() failed to play duplex sound\n"));
  EXPECT_FALSE(R0SoundIsRecording());
  EXPECT_TRUE(g_ends.empty());

  ASSERT_TRUE(StartFile("after.wav", -1, 16));
  Feed(1200);
  R0SoundRecordStop();
  EXPECT_TRUE(Same(ExpectedWav(1200, 16), Read("after.wav")));
}

// With input already there, play-through starts and hears the ring; the
// recording itself is unchanged by it.
TEST_F(R0SoundRecordTest, PlayThroughRecordsAsWithout) {
  Arrive(100);
  ASSERT_TRUE(StartFile("duplex.wav", -1, 16, nullptr, 0, true));
  EXPECT_TRUE(R0SoundHasRecordDevice());
  for (int i = 0; i < 5; ++i) Feed(900);
  R0SoundRecordStop();
  EXPECT_TRUE(Same(ExpectedWav(m_fed, 16), Read("duplex.wav")));
}

// Play-through that falls more than 30 ms behind the input is sped up by
// 1000 Hz.
TEST_F(R0SoundRecordTest, PlayThroughFallingBehindSpeedsUp) {
  Arrive(1);
  ASSERT_TRUE(StartFile("drift.wav", -1, 16, nullptr, 0, true));
  SkChannel channel = 0;
  ASSERT_EQ(SK_OK, SkChannelGroupGetChannel(R0SoundGetGroup(nullptr), 0, &channel));
  float frequency = 0;
  ASSERT_EQ(SK_OK, SkChannelGetFrequency(channel, &frequency));
  EXPECT_EQ(float(kRate), frequency);
  // Once playback has moved on, the input arrives 900 samples ahead of it.
  uint32_t played = 0;
  for (DWORD start = GetTickCount(); played == 0 && GetTickCount() - start < 5000; Sleep(1))
    SkChannelGetPCMPosition(channel, &played);
  ASSERT_GT(played, 0u);
  ASSERT_LT(played, 700u) << "the test was too slow to look";
  Feed(played + 900 - 1);
  ASSERT_EQ(SK_OK, SkChannelGetFrequency(channel, &frequency));
  EXPECT_EQ(float(kRate + 1000), frequency);
}
