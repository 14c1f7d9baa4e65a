// The sound manager over sounds by resource id: an archive built here holds
// sound descriptions ("SnFm", short tones, one with an event table) and
// sound settings ("SsFm"), loaded into the engine's resource manager. The
// default play and its channel stealing, settings from the resource, a
// description's events reaching the sync queue, objects deleted while the
// manager follows them, and sounds that are not attached.
#include "ArcForms.h"
#include "NoMixer.h"
#include "ObPosition.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RsEngineManager.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "SqSound.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr uint32_t kStore = 0x80000000;  // ids of the engine's own archives
constexpr uint32_t kNoSettings = 0xFFFFFFFF;

// A sound resource: its record and a description embedding a tone, with
// (milliseconds, script selector) events.
ArcData SoundEntry(uint32_t settingsId, uint16_t defaultChannel, uint16_t priority, int ms,
                   const std::vector<std::pair<uint32_t, uint32_t>>& events = {}) {
  std::string wav = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * ms / 1000, 440, 3000));
  return ArcSoundEntry({settingsId, defaultChannel, priority, std::vector<uint8_t>(wav.begin(), wav.end()), events});
}

// Ids of the archive's sounds.
enum : uint32_t {
  kLow = kStore + 0,     // priority 1, default channel any
  kHigh = kStore + 1,    // priority 9, default channel any
  kPlaced = kStore + 2,  // with settings 0
  kEvents = kStore + 3,  // with events at 0, 100 and 5000 ms
  kPinned = kStore + 4,  // default channel 3
};

class SnSoundArchiveTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }

  void SetUp() override {
    R0MixerSetPort(&kNoMixer);
    m_root = SqTestFolder("sqsoundarc");
    SqRemoveTree(m_root);
    ASSERT_TRUE(CreateDirectoryA(m_root.c_str(), nullptr));
    std::vector<std::optional<ArcData>> sounds = {
        SoundEntry(kNoSettings, 0xFFFF, 1, 2000),
        SoundEntry(kNoSettings, 0xFFFF, 9, 2000),
        SoundEntry(kStore + 0, 0xFFFF, 5, 2000),
        SoundEntry(kNoSettings, 0xFFFF, 5, 2000, {{0, 7}, {100, 9}, {5000, 11}}),
        SoundEntry(kNoSettings, 3, 5, 2000),
    };
    ArcChunk top = ArcMakeCat({ArcMakeTable("SnFm", true, 1, 0, sounds),
                               ArcMakeTable("SsFm", true, 1, 0,
                                            {ArcSoundSettingsEntry({0, 51, SN_PARAM_3D, 2.0f, 50.0f, {5, 6, 7}})})});
    for (ArcChunk& form : top.children) form.version = ArcVersion(2, 0);
    ArcBytes bytes;
    std::string error;
    ASSERT_TRUE(ArcBuild(top, &bytes, nullptr, &error)) << error;
    SqWriteFile(m_root + "\\sounds.bfr", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(0, RsResourceManager::Init(nullptr, 0, 0));
    SqText path(m_root + "\\sounds.bfr");
    ASSERT_EQ(0, RsGetEngineManager()->LoadFile(R0_LOC_NATIVEPATH_ID, path.get()));
    ASSERT_EQ(0, R0SoundSystemInit());
    ASSERT_EQ(0, SnSoundManager::Init(4));
  }

  void TearDown() override {
    SnSoundManager::Shutdown();
    R0SoundSystemUninit();
    RsResourceManager::ShutDown();
    RsResourceManager::Init(nullptr, 0, 0);  // no archive stays open
    R0MixerSetPort(nullptr);
    SqRemoveTree(m_root);
  }

  std::string m_root;
};

}  // namespace

// With every automatic channel taken, the default play takes the lowest
// priority anywhere: an idle channel of it before a playing one; a sound
// below everything gets no channel.
TEST_F(SnSoundArchiveTest, DefaultPlayStealsTheLowestPriority) {
  SnChannelID first = 0, last = 1;
  SnSoundManager::SetReservedChannels(&first, &last);
  EXPECT_EQ(0, SnSoundManager::PlaySoundDefault(kHigh, nullptr));
  EXPECT_EQ(1, SnSoundManager::PlaySoundDefault(kLow, nullptr));
  SnChannelID two = 2, three = 3;
  ASSERT_EQ(0, SnSoundManager::PlaySound(kHigh, &two, kNoSettings, 0xFFFF, true, nullptr));
  ASSERT_EQ(0, SnSoundManager::AttachSoundByID(kLow, &three, kNoSettings, 0xFFFF, false, nullptr));

  EXPECT_EQ(3, SnSoundManager::PlaySoundDefault(kHigh, nullptr)) << "the idle channel of priority 1";
  EXPECT_EQ(1, SnSoundManager::PlaySoundDefault(kHigh, nullptr)) << "then the playing one";
  for (SnChannelID c = 0; c < 4; ++c) {
    EXPECT_EQ(kHigh, SnSoundManager::GetSoundID(c)) << c;
    EXPECT_TRUE(SnSoundManager::IsChannelPlaying(c)) << c;
  }
  SnChannelID any = SN_CHANNEL_ANY;
  EXPECT_EQ(SN_ERR_NONE_FREE, SnSoundManager::PlaySound(kLow, &any, kNoSettings, 2, true, nullptr))
      << "every channel holds priority 9";
  EXPECT_EQ(3, SnSoundManager::PlaySoundDefault(kLow, nullptr)) << "the default play outranks all: the last playing";
  EXPECT_EQ(1, SnSoundManager::GetChannelPriority(3)) << "and keeps the sound's own priority";
  EXPECT_EQ(3, SnSoundManager::PlaySoundDefault(kPinned, nullptr)) << "its own default channel";
}

// A sound's settings resource gives the channel's parameters; its
// position never survives attaching; a missing id gives the resource
// manager's error.
TEST_F(SnSoundArchiveTest, SettingsComeFromTheResource) {
  ObPosition object(1, nullptr, nullptr, nullptr, nullptr);
  SnChannelID channel = SnSoundManager::PlaySoundDefault(kPlaced, &object);
  ASSERT_NE(SN_CHANNEL_ANY, channel);
  EXPECT_EQ(51.0f / 255.0f, SnSoundManager::GetChannelVolume(channel));
  EXPECT_TRUE(SnSoundManager::IsChannel3D(channel));
  float minimum, maximum;
  SnSoundManager::GetChannel3DDistances(channel, &minimum, &maximum);
  EXPECT_EQ(2.0f, minimum);
  EXPECT_EQ(50.0f, maximum);
  MpVector3D at = g_SnChannelList.Find(channel)->position;
  EXPECT_EQ(0.0f, at.x + at.y + at.z) << "the object's place, not the settings'";

  SnChannelID any = SN_CHANNEL_ANY;
  EXPECT_LT(SnSoundManager::PlaySound(kStore + 40, &any, kNoSettings, 0xFFFF, true, nullptr), 0);
  SnSoundManager::ReleaseAll();
}

// The description's events between the last look and the play position are
// queued with their selectors at a sync point, each once; the update runs
// and empties the queue.
TEST_F(SnSoundArchiveTest, DescriptionEventsReachTheSyncQueue) {
  SnChannelID channel = SnSoundManager::PlaySoundDefault(kEvents, nullptr);
  ASSERT_NE(SN_CHANNEL_ANY, channel);
  SnChannel* c = g_SnChannelList.Find(channel);
  ASSERT_NE(nullptr, R0SoundGetEventTable(c->layerSound));
  for (DWORD start = GetTickCount(); SnSoundManager::GetChannelPosition(channel) < 150 && GetTickCount() - start < 10000;
       Sleep(5))
    SnSoundManager::Update();
  ASSERT_GE(SnSoundManager::GetChannelPosition(channel), 150);
  ASSERT_LT(SnSoundManager::GetChannelPosition(channel), 5000);

  SnSoundManager::SyncPointCallback("mark", 4, c->layerSound);
  ASSERT_EQ(2, c->sync.count) << "no callback: only the events";
  EXPECT_EQ(7, c->sync.selectors[0]);
  EXPECT_EQ(9, c->sync.selectors[1]);
  SnSoundManager::SyncPointCallback("mark", 4, c->layerSound);
  EXPECT_EQ(2, c->sync.count) << "events already passed are not queued again";
  SnSoundManager::Update();
  EXPECT_EQ(0, c->sync.count);
}

// Objects deleted while the manager follows them, as listener and as the
// source of a 3D sound, leave no reference behind.
TEST_F(SnSoundArchiveTest, DeletedObjectsAreForgotten) {
  auto* listener = new ObPosition(1, nullptr, nullptr, nullptr, nullptr);
  auto* source = new ObPosition(1, nullptr, nullptr, nullptr, nullptr);
  SnSoundManager::SetListenerObject(listener);
  SnChannelID channel = SnSoundManager::PlaySoundDefault(kPlaced, source);
  ASSERT_NE(SN_CHANNEL_ANY, channel);
  SnSoundManager::Update();
  delete listener;
  delete source;
  EXPECT_EQ(nullptr, SnSoundManager::GetListenerObject());
  EXPECT_EQ(nullptr, g_SnChannelList.Find(channel)->source);
  SnSoundManager::Update();
  EXPECT_TRUE(SnSoundManager::IsChannelPlaying(channel));
}

// Attaching an id the channel already holds keeps the sound attached
// there; the new one is not attached.
TEST_F(SnSoundArchiveTest, SameIdStaysAttached) {
  SnChannelID channel = 2;
  ASSERT_EQ(0, SnSoundManager::AttachSoundByID(kLow, &channel, kNoSettings, 0xFFFF, false, nullptr));
  SnSound* held = g_SnChannelList.Find(2)->sound;
  channel = 2;
  ASSERT_EQ(0, SnSoundManager::AttachSoundByID(kLow, &channel, kNoSettings, 0xFFFF, false, nullptr));
  EXPECT_EQ(held, g_SnChannelList.Find(2)->sound);
}
