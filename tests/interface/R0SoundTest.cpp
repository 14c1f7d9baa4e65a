// The sound layer over the kit: start and stop with their settings and
// traces, the mode bits of new streams, descriptions whose file cannot be
// had, the play end heard in the output and its end notice, loops, the
// pause list, named groups, and records in the caller's heap.
#include "MpVector3D.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0Sound.h"
#include "R0SoundInternal.h"
#include "R0StringTable.h"
#include "SqHeapCheck.h"
#include "SqSound.h"
#include "SqTestFiles.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRate = 44100;
constexpr uint8_t kTable = 9;

// A description record followed by its embedded data.
struct DescImage {
  std::vector<uint8_t> bytes;
  R0SoundDesc* desc() { return reinterpret_cast<R0SoundDesc*>(bytes.data()); }
};

DescImage Embedded(const std::string& data) {
  DescImage image;
  image.bytes.resize(sizeof(R0SoundDesc) + data.size());
  R0SoundDesc header{0, 0, -1, 0, 0, nullptr, uint32_t(data.size()), reinterpret_cast<void*>(sizeof(R0SoundDesc))};
  std::memcpy(image.bytes.data(), &header, sizeof header);
  std::memcpy(image.bytes.data() + sizeof header, data.data(), data.size());
  EXPECT_TRUE(R0SoundDescRelocate(image.desc(), uint32_t(image.bytes.size())));
  return image;
}

R0SoundDesc InFile(uint32_t nameId, int32_t offset, uint32_t length) {
  return R0SoundDesc{0, 0, offset, nameId, 0, nullptr, length, nullptr};
}

// A WAV image of exactly size bytes: a header and a quiet tone.
std::string WavOfSize(uint32_t size) {
  std::string image = SqWavImage(kRate, 1, SqTone(kRate, 1, int(size - 44) / 2, 300, 2000));
  image.resize(size, '\0');
  uint32_t data = size - 44;
  for (int i = 0; i < 4; ++i) image[40 + i] = char(data >> (8 * i));
  return image;
}

int g_ends = 0, g_endsOutsideUpdate = 0;
bool g_inUpdate = false;
std::vector<std::string> g_syncs;

void OnEnd(R0Sound*) {
  ++g_ends;
  if (!g_inUpdate) ++g_endsOutsideUpdate;
}
void OnSync(const char* name, int length, R0Sound*) { g_syncs.push_back(std::string(name, length)); }

void Update() {
  g_inUpdate = true;
  R0SoundSystemUpdate();
  g_inUpdate = false;
}

class R0SoundTest : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(R0InitMultiByte()); }

  void SetUp() override {
    g_ends = g_endsOutsideUpdate = 0;
    g_syncs.clear();
    m_folder = SqTestFolder("R0Sound");
    CreateDirectoryA(m_folder.c_str(), nullptr);
    std::string ini = SqProgramIni();
    WritePrivateProfileStringA("R0Loc", "ResourcePath", m_folder.c_str(), ini.c_str());
    ASSERT_TRUE(R0LocationsStaticInit());
    DeleteFileA(ini.c_str());
    R0StringTableReset();
    m_names = R0StringTableCreate(kTable, 4);
    ASSERT_NE(m_names, nullptr);
    ASSERT_EQ(0, R0StringTableAdd(m_names));
    ASSERT_EQ(0, R0SoundSystemInit());
  }

  void TearDown() override {
    R0SoundSystemUninit();
    R0StringTableReset();
    R0StringTableFree(m_names);
    R0LocationsStaticInit();
    SqRemoveTree(m_folder);
  }

  // Names the file in the test's resource folder by a string id.
  uint32_t Name(uint32_t index, const char* name) {
    R0StringAssignCString(R0StringTableGetEntry(m_names, index), name, R0_STRING_ANSI);
    return R0StringTableMakeId(kTable, index);
  }

  void Write(const char* name, const std::string& bytes) { SqWriteFile(m_folder + "\\" + name, bytes); }

  // Updates until the end notice; false when none came in time.
  static bool WaitForEnd(int limitMs = 20000) {
    for (DWORD start = GetTickCount(); g_ends == 0 && GetTickCount() - start < DWORD(limitMs); Sleep(5)) Update();
    return g_ends > 0;
  }

  std::string m_folder;
  R0StringTable* m_names = nullptr;
};

uint32_t ModeOf(R0Sound* sound) {
  uint32_t mode = 0;
  SkSoundGetMode(sound->kitSound, &mode);
  return mode;
}

}  // namespace

TEST_F(R0SoundTest, StartsOnceWithItsSettingsAndStopsWithItsTrace) {
  SqTraceCapture trace;
  EXPECT_EQ(-1, R0SoundSystemInit());
  EXPECT_EQ(1, trace.Count("ERROR: R0SoundSystemInit -- was already init'd!\n"));
  float doppler, distance, rolloff;
  SkSystemGet3DSettings(R0SoundKit(), &doppler, &distance, &rolloff);
  EXPECT_EQ(0.0f, doppler);
  EXPECT_EQ(3.28f, distance);
  EXPECT_EQ(1.8f, rolloff);
  R0SoundSetRolloff(2.5f);
  SkSystemGet3DSettings(R0SoundKit(), &doppler, &distance, &rolloff);
  EXPECT_EQ(3.28f, distance);
  EXPECT_EQ(2.5f, rolloff);
  EXPECT_FALSE(R0SoundReservedStub());
  EXPECT_EQ(1, trace.Count("To Be Implemented FMOD Ex\n"));

  EXPECT_EQ(0, R0SoundSystemUninit());
  EXPECT_EQ(1, trace.Count("R0SoundSystemUninit -- Sound system peak memory usage was "));
  EXPECT_EQ(nullptr, R0SoundKit());
  EXPECT_EQ(0, R0SoundSystemInit()) << "a stopped system starts again";
}

TEST_F(R0SoundTest, ModeBitsFollowTheFlagsAndWhereTheDataIs) {
  Write("bank.wav", WavOfSize(2000));
  uint32_t bank = Name(0, "bank.wav");
  DescImage small = Embedded(WavOfSize(34463)), large = Embedded(WavOfSize(34464));
  R0SoundDesc file = InFile(bank, 0, 2000);
  struct Case {
    const char* what;
    R0SoundDesc* desc;
    uint16_t flags;
    uint32_t mode;
  } cases[] = {
      {"embedded, 34463 bytes", small.desc(), 0, 0x8000000 | 0x800},
      {"embedded, 34464 bytes", large.desc(), 0, 0x8000000 | 0x800 | 0x80},
      {"3D", small.desc(), SN_PARAM_3D, 0x8000000 | 0x10 | 0x40 | 0x800},
      {"3D in hardware", large.desc(), SN_PARAM_3D | SN_PARAM_HARDWARE, 0x8000000 | 0x10 | 0x800 | 0x80},
      {"in a file", &file, 0, 0x8000000 | 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R0Sound* sound = R0SoundCreateFromDesc(c.desc, c.flags, OnSync, OnEnd);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(c.mode, ModeOf(sound));
    EXPECT_EQ(c.flags, sound->flags);
    EXPECT_EQ(-1, sound->frequency);
    EXPECT_EQ(0u, sound->kitChannel);
    R0SoundRelease(sound);
  }
  R0Sound* streamed = R0SoundCreateFromFile(R0_LOC_RESOURCE_ID, SqText("bank.wav").get(), 0, nullptr, nullptr);
  ASSERT_NE(nullptr, streamed);
  EXPECT_EQ(0x8000000u | 0x80, ModeOf(streamed));
  EXPECT_EQ((2000 - 44) / 2 * 1000 / kRate, R0SoundGetLength(streamed));
  R0SoundRelease(streamed);
  EXPECT_EQ(nullptr, R0SoundCreateFromFile(R0_LOC_RESOURCE_ID, SqText("none.wav").get(), 0, nullptr, nullptr));
}

TEST_F(R0SoundTest, FileThatCannotBeHadGivesNoRecordAndCode22) {
  std::string wav = WavOfSize(1000);
  Write("bank.wav", std::string(16, 'x') + wav);
  uint32_t bank = Name(0, "bank.wav"), missing = Name(1, "missing.wav");
  struct Case {
    const char* what;
    R0SoundDesc desc;
  } cases[] = {
      {"no such string", InFile(R0StringTableMakeId(kTable, 3) + 0x10000, 16, 1000)},
      {"no such file", InFile(missing, 0, 1000)},
      {"range one byte past the end", InFile(bank, 17, 1000)},
      {"offset before the file", InFile(bank, -2, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SqTraceCapture trace;
    EXPECT_EQ(nullptr, R0SoundCreateFromDesc(&c.desc, 0, OnSync, OnEnd));
    EXPECT_EQ(1, trace.Count("FMOD_System_CreateStream() FAILED with error 22 -- Possibly needs larger sound memory pool!\n"));
  }
  R0SoundDesc inside = InFile(bank, 16, 1000);
  R0Sound* sound = R0SoundCreateFromDesc(&inside, 0, OnSync, OnEnd);
  ASSERT_NE(nullptr, sound);
  EXPECT_EQ((1000 - 44) / 2 * 1000 / kRate, R0SoundGetLength(sound));
  R0SoundRelease(sound);
}

// A play end 300 ms into a one-second sound: the output is silent from
// there on, and the end notice arrives inside an update, once, also when
// the silenced channel reaches the sound's own end.
TEST_F(R0SoundTest, PlayEndSilencesTheOutputAndEndsPlayback) {
  ASSERT_FALSE(SqCapturePath().empty()) << "SUMQUEST_SOUND_CAPTURE is not set";
  DescImage image = Embedded(SqWavImage(kRate, 1, SqTone(kRate, 1, kRate, 400, 10000)));
  R0Sound* sound = R0SoundCreateFromDesc(image.desc(), 0, OnSync, OnEnd);
  ASSERT_NE(nullptr, sound);
  SkSoundAddSyncPoint(sound->kitSound, 150, "cue", nullptr);
  SnSoundParams params;
  R0SoundRanges ranges{0, 300, 0, -1};
  ASSERT_TRUE(R0SoundPlay(sound, &params, nullptr, &ranges, nullptr));
  EXPECT_TRUE(R0SoundIsPlaying(sound));
  EXPECT_EQ(kRate, R0SoundGetFrequency(sound));
  ASSERT_TRUE(WaitForEnd());
  // Past the sound's own end: the silenced channel ending there is the same
  // playback, not a second end.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 1200; Sleep(10)) Update();
  EXPECT_EQ(1, g_ends);
  EXPECT_EQ(0, g_endsOutsideUpdate);
  EXPECT_EQ(std::vector<std::string>{"cue"}, g_syncs);
  R0SoundRelease(sound);
  R0SoundSystemUninit();

  std::vector<int16_t> capture = SqWithoutGaps(SqReadCapture());
  long onset = SqFirstLoud(capture, 3000), end = SqLastLoud(capture, 300);
  ASSERT_GE(onset, 0);
  // Up to a frame's worth of updates and the mixer's own latency may follow the end.
  EXPECT_GE(end - onset, kRate * 3 / 10 - kRate / 100);
  EXPECT_LT(end - onset, kRate * 3 / 10 + kRate / 8) << "heard for " << (end - onset) * 1000 / kRate << " ms";
}

// Loop range 200-700 ms with two loops: the position falls back twice, and
// the sound then plays on to its end.
TEST_F(R0SoundTest, LoopRangeAndCountFromTheParameters) {
  // Wide loop and tail, so that a loaded machine's slow updates still see
  // each jump back and the play on past the loop after the last one.
  DescImage image = Embedded(SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * 12 / 10, 300)));
  R0Sound* sound = R0SoundCreateFromDesc(image.desc(), 0, OnSync, OnEnd);
  SnSoundParams params;
  params.loopCount = 2;
  R0SoundRanges ranges{0, -1, 200, 700};
  ASSERT_TRUE(R0SoundPlay(sound, &params, nullptr, &ranges, nullptr));
  int fallbacks = 0, last = 0, highest = 0;
  for (DWORD start = GetTickCount(); g_ends == 0 && GetTickCount() - start < 20000; Sleep(5)) {
    Update();
    if (g_ends) break;
    int now = R0SoundGetPosition(sound);
    if (now + 250 < last) ++fallbacks;
    last = now, highest = std::max(highest, now);
  }
  EXPECT_EQ(1, g_ends);
  EXPECT_EQ(2, fallbacks);
  EXPECT_GT(highest, 800);
  R0SoundRelease(sound);
}

TEST_F(R0SoundTest, TwoPausesAndOneResumeResumeEveryChannel) {
  DescImage image = Embedded(SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * 2, 300, 2000)));
  R0Sound* a = R0SoundCreateFromDesc(image.desc(), 0, OnSync, OnEnd);
  R0Sound* b = R0SoundCreateFromDesc(image.desc(), 0, OnSync, OnEnd);
  SqTraceCapture trace;
  ASSERT_TRUE(R0SoundPlay(a, nullptr, nullptr, nullptr, nullptr));
  R0SoundSystemPause();
  ASSERT_TRUE(R0SoundPlay(b, nullptr, nullptr, nullptr, "music"));
  R0SoundSystemPause();
  EXPECT_EQ(2, trace.Count("R0SoundSystemPause: 1 channels paused\n"));
  bool paused = false;
  SkChannelGetPaused(a->kitChannel, &paused);
  EXPECT_TRUE(paused);
  R0SoundSystemResume();
  EXPECT_EQ(1, trace.Count("R0SoundSystemResume 2 sounds\n"));
  for (R0Sound* sound : {a, b}) {
    SkChannelGetPaused(sound->kitChannel, &paused);
    EXPECT_FALSE(paused);
  }
  R0SoundSystemResume();
  EXPECT_EQ(1, trace.Count("R0SoundSystemResume 0 sounds\n")) << "a resume empties the list";
  R0SoundRelease(a);
  R0SoundRelease(b);
}

// Pauses without a resume, each after the channels were resumed one by one,
// fill the list: at its 260 entries the pause stops and says so.
TEST_F(R0SoundTest, PauseListIsBounded) {
  DescImage image = Embedded(SqWavImage(8000, 1, SqTone(8000, 1, 8000 * 5, 300, 500)));
  std::vector<R0Sound*> sounds;
  for (int i = 0; i < 100; ++i) {
    sounds.push_back(R0SoundCreateFromDesc(image.desc(), 0, OnSync, OnEnd));
    ASSERT_TRUE(R0SoundPlay(sounds.back(), nullptr, nullptr, nullptr, nullptr));
  }
  SqTraceCapture trace;
  for (int round = 0; round < 3; ++round) {
    R0SoundSystemPause();
    if (round < 2)
      for (R0Sound* sound : sounds) R0SoundResume(sound);
  }
  EXPECT_EQ(2, trace.Count("R0SoundSystemPause: 100 channels paused\n"));
  EXPECT_EQ(1, trace.Count("R0SoundSystemPause: 60 channels paused\n"));
  EXPECT_EQ(1, trace.Count("R0SoundSystemPause: pause list full"));
  int stillPlaying = 0;
  for (R0Sound* sound : sounds) {
    bool paused = true;
    SkChannelGetPaused(sound->kitChannel, &paused);
    stillPlaying += !paused;
  }
  EXPECT_EQ(40, stillPlaying);
  R0SoundSystemResume();
  EXPECT_EQ(1, trace.Count("R0SoundSystemResume 260 sounds\n"));
  for (R0Sound* sound : sounds) R0SoundRelease(sound);
}

// Groups: the master for no name, a named one made on first use and kept
// in the global heap, so that it outlives the level heap it was asked in.
TEST_F(R0SoundTest, GroupsByName) {
  SkChannelGroup* master = nullptr;
  SkSystemGetMasterChannelGroup(R0SoundKit(), &master);
  EXPECT_EQ(master, R0SoundGetGroup(nullptr));
  SkChannelGroup* music;
  {
    SqScopedHeapId level(R0_HEAP_LEVEL1);
    music = R0SoundGetGroup("music");
  }
  R0MemoryResetHeap(R0_HEAP_LEVEL1);
  ASSERT_NE(nullptr, music);
  EXPECT_NE(master, music);
  EXPECT_EQ(music, R0SoundGetGroup("music"));
  EXPECT_NE(music, R0SoundGetGroup("Music")) << "names compare exactly";
  EXPECT_EQ(1.0f, R0SoundGetGroupVolume("music"));
  EXPECT_TRUE(R0SoundSetGroupVolume("music", 0.5f));
  EXPECT_EQ(0.5f, R0SoundGetGroupVolume("music"));

  DescImage image = Embedded(SqWavImage(kRate, 1, SqTone(kRate, 1, kRate, 300)));
  R0Sound* sound = R0SoundCreateFromDesc(image.desc(), 0, OnSync, OnEnd);
  ASSERT_TRUE(R0SoundPlay(sound, nullptr, nullptr, nullptr, "effects"));
  int count = 0;
  SkChannelGroupGetNumChannels(R0SoundGetGroup("effects"), &count);
  EXPECT_EQ(1, count) << "the group was made by the play";
  EXPECT_TRUE(R0SoundOverrideGroupVolume("effects", 0.25f));
  float volume = 0;
  SkChannelGetVolume(sound->kitChannel, &volume);
  EXPECT_EQ(0.25f, volume);
  R0SoundRelease(sound);
  R0SoundSystemUninit();
  EXPECT_EQ(0.0f, R0SoundGetGroupVolume("music")) << "no group without a system";
}

TEST_F(R0SoundTest, SettingsBeforePlayAndRecordsInTheCallersHeap) {
  DescImage image = Embedded(SqWavImage(kRate, 1, SqTone(kRate, 1, kRate, 300)));
  EXPECT_EQ(0u, SqBlocksLeftBy([&] {
    R0Sound* sound = R0SoundCreateFromDesc(image.desc(), SN_PARAM_3D, OnSync, OnEnd);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(R0_HEAP_LEVEL2, R0MemoryFindHeap(sound));
    EXPECT_EQ(0, R0SoundGetFrequency(sound)) << "none set";
    MpVector3D place{1, 2, 3};
    EXPECT_FALSE(R0SoundSet3DPosition(sound, &place, nullptr)) << "not played yet";
    R0SoundSetFrequency(sound, 22050);
    EXPECT_EQ(22050, R0SoundGetFrequency(sound));
    R0SoundSetMute(sound, true);
    ASSERT_TRUE(R0SoundPlay(sound, nullptr, &place, nullptr, nullptr));
    EXPECT_EQ(22050, R0SoundGetFrequency(sound));
    EXPECT_TRUE(R0SoundSet3DPosition(sound, &place, nullptr));
    // Played again, the record's former channel stops: it could be reached no more.
    SkChannel former = sound->kitChannel;
    ASSERT_TRUE(R0SoundPlay(sound, nullptr, &place, nullptr, nullptr));
    bool playing = false;
    EXPECT_EQ(SK_ERR_INVALID_HANDLE, SkChannelIsPlaying(former, &playing));
    R0SoundStop(sound);
    EXPECT_FALSE(R0SoundIsPlaying(sound));
    EXPECT_EQ(0, R0SoundGetPosition(sound));
    R0SoundRelease(sound);
  }));
}
