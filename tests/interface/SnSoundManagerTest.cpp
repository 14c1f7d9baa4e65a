// The sound manager: channel choice and stealing by priority, the events a
// channel reports in order, the sync queue's bound, the accessors' answers
// on missing channels and sounds, global mute, objects that leave the
// manager, and the start and stop traces. Sounds are short tones embedded
// in descriptions made here, played into the kit's output.
#include "NoMixer.h"
#include "ObPosition.h"
#include "R0Hash.h"
#include "R0MultiByte.h"
#include "R0Sound.h"
#include "SnSoundManager.h"
#include "SqSound.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Event {
  int event;
  SnSoundID sound;
  SnChannelID channel;
  uint32_t extra;
  bool operator==(const Event&) const = default;
};
std::vector<Event> g_events;

void Record(int event, SnSoundID sound, SnChannelID channel, uint32_t, uint32_t extra) {
  g_events.push_back({event, sound, channel, extra});
}

std::vector<int> EventsOf(SnChannelID channel) {
  std::vector<int> out;
  for (const Event& e : g_events)
    if (e.channel == channel) out.push_back(e.event);
  return out;
}

// A position object that remembers whether the manager read it.
class Probe : public ObPosition {
public:
  Probe() : ObPosition(1, nullptr, nullptr, nullptr, nullptr) {}
  int GetPosition(MpVector3D* out, int space) override {
    ++reads;
    return ObPosition::GetPosition(out, space);
  }
  int reads = 0;
};

class SnSoundManagerTest : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(R0InitMultiByte()); }

  void SetUp() override {
    g_events.clear();
    R0MixerSetPort(&kNoMixer);
    ASSERT_EQ(0, R0SoundSystemInit());
    ASSERT_EQ(0, SnSoundManager::Init(4));
    ASSERT_EQ(0, SnSoundManager::Reset());
  }

  void TearDown() override {
    SnSoundManager::Shutdown();
    R0SoundSystemUninit();
    R0MixerSetPort(nullptr);
  }

  // A resource sound of a tone lasting ms milliseconds; the images live as
  // long as the test.
  SnSound* Sound(SnSoundID id, uint16_t priority, int ms = 2000) {
    std::string wav = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * ms / 1000, 440, 3000));
    auto image = std::make_unique<std::vector<uint8_t>>(sizeof(R0SoundDesc) + wav.size());
    R0SoundDesc header{0, 0, -1, 0, 0, nullptr, uint32_t(wav.size()), reinterpret_cast<void*>(sizeof(R0SoundDesc))};
    std::memcpy(image->data(), &header, sizeof header);
    std::memcpy(image->data() + sizeof header, wav.data(), wav.size());
    R0SoundDesc* desc = reinterpret_cast<R0SoundDesc*>(image->data());
    EXPECT_TRUE(R0SoundDescRelocate(desc, uint32_t(image->size())));
    m_images.push_back(std::move(image));
    return new SnSound(id, SN_CHANNEL_ANY, 0xFFFFFFFFu, priority, desc);
  }

  // Attaches and plays a new sound of its own priority (the requested one
  // unless given) on channel (0xFFFF for any); the channel used.
  SnChannelID Play(SnSoundID id, uint16_t priority, SnChannelID channel = SN_CHANNEL_ANY, int own = -1) {
    SnSound* sound = Sound(id, own < 0 ? priority : uint16_t(own));
    int result = SnSoundManager::AttachSound(sound, &channel, nullptr, priority, true, nullptr);
    EXPECT_EQ(0, result) << "sound " << id;
    if (result < 0) {
      delete sound;
      return SN_CHANNEL_ANY;
    }
    EXPECT_EQ(0, SnSoundManager::PlayChannel(channel));
    return channel;
  }

  std::vector<std::unique_ptr<std::vector<uint8_t>>> m_images;
};

}  // namespace

// With the automatic range full, the lowest priority anywhere in the pool
// gives up its channel: one that is not playing before one that is, and
// among playing ones the last.
TEST_F(SnSoundManagerTest, AnyChannelStealsTheLowestPriorityIdleFirst) {
  SnChannelID first = 0, last = 1;
  SnSoundManager::SetReservedChannels(&first, &last);
  EXPECT_EQ(0, Play(1, 9));
  EXPECT_EQ(1, Play(2, 9));
  EXPECT_EQ(2, Play(3, 4, 2));
  SnChannelID three = 3;
  SnSound* idle = Sound(4, 4);
  ASSERT_EQ(0, SnSoundManager::AttachSound(idle, &three, nullptr, 4, true, nullptr));
  for (SnChannelID c = 0; c < 4; ++c) SnSoundManager::SetChannelCallback(c, Record);

  EXPECT_EQ(3, Play(5, 0xFFFF, SN_CHANNEL_ANY, 9)) << "the idle channel of the lowest priority";
  EXPECT_EQ(9, SnSoundManager::GetChannelPriority(3)) << "0xFFFF leaves the sound's own priority";
  EXPECT_EQ(2, Play(6, 0xFFFF, SN_CHANNEL_ANY, 9)) << "then the playing one of priority 4";
  EXPECT_EQ((std::vector<int>{8, 64, 32, 1}), EventsOf(2)) << "the interrupted sound is stopped and released";
  EXPECT_EQ((std::vector<int>{64, 32, 1}), EventsOf(3)) << "the idle one is only released";
  EXPECT_TRUE(SnSoundManager::IsChannelPlaying(0) && SnSoundManager::IsChannelPlaying(1));

  SnChannelID any = SN_CHANNEL_ANY;
  SnSound* low = Sound(7, 2);
  EXPECT_EQ(SN_ERR_NONE_FREE, SnSoundManager::AttachSound(low, &any, nullptr, 2, true, nullptr))
      << "nothing at or below priority 2";
  delete low;
}

// A request for one channel: a playing sound of equal priority is
// interrupted, one of higher priority refuses with -8997 and plays on.
TEST_F(SnSoundManagerTest, GivenChannelYieldsToEqualPriorityOnly) {
  Play(1, 5, 2);
  EXPECT_EQ(2, Play(2, 5, 2));
  EXPECT_EQ(2u, SnSoundManager::GetSoundID(2));

  SnChannelID two = 2;
  SnSound* lower = Sound(3, 4);
  EXPECT_EQ(SN_ERR_BUSY, SnSoundManager::AttachSound(lower, &two, nullptr, 4, true, nullptr));
  EXPECT_TRUE(SnSoundManager::IsChannelPlaying(2));
  EXPECT_EQ(2u, SnSoundManager::GetSoundID(2));
  delete lower;

  SnChannelID missing = 9;
  SnSound* nowhere = Sound(4, 4);
  EXPECT_EQ(SN_ERR_NO_CHANNEL, SnSoundManager::AttachSound(nowhere, &missing, nullptr, 4, true, nullptr));
  delete nowhere;
}

// An auto-release sound played to its end: attached, started, ended (in
// the update after the kit's end notice), released; the channel is idle.
TEST_F(SnSoundManagerTest, SoundPlayedToItsEndReportsItsWholeLife) {
  SnChannelID channel = 1;
  SnSoundManager::SetChannelCallback(channel, Record);
  SnSound* sound = Sound(0x42, 3, 60);
  ASSERT_EQ(0, SnSoundManager::AttachSound(sound, &channel, nullptr, 3, true, nullptr));
  ASSERT_EQ(0, SnSoundManager::PlayChannel(channel));
  for (DWORD start = GetTickCount(); SnSoundManager::GetSoundID(1) != SN_SOUND_FILE && GetTickCount() - start < 10000;
       Sleep(5))
    SnSoundManager::Update();
  EXPECT_EQ((std::vector<int>{32, 1, 16, 64}), EventsOf(1));
  for (const Event& e : g_events) EXPECT_EQ(0x42u, e.sound);
  EXPECT_FALSE(SnSoundManager::IsChannelPlaying(1));
}

// A callback that plays the channel again when it is stopped keeps its
// sound; pause and resume report once each.
TEST_F(SnSoundManagerTest, CallbackThatRestartsKeepsTheSound) {
  SnChannelID channel = Play(1, 3);
  SnSoundManager::SetChannelCallback(channel, [](int event, SnSoundID, SnChannelID c, uint32_t, uint32_t) {
    g_events.push_back({event, 0, c, 0});
    if (event == SN_EVENT_STOPPED) SnSoundManager::PlayChannel(c);
  });
  SnSoundManager::PauseChannel(channel);
  SnSoundManager::PauseChannel(channel);
  SnSoundManager::ResumeChannel(channel);
  SnSoundManager::StopChannel(channel);
  EXPECT_EQ((std::vector<int>{2, 4, 8, 1}), EventsOf(channel));
  EXPECT_TRUE(SnSoundManager::IsChannelPlaying(channel));
  EXPECT_EQ(1u, SnSoundManager::GetSoundID(channel));
}

// Sync points queue five entries until the next update; a sixth is lost.
TEST_F(SnSoundManagerTest, SyncQueueHoldsFive) {
  SnChannelID channel = Play(1, 3);
  SnSoundManager::SetChannelCallback(channel, Record);
  SnSoundManager::SetChannelUserData(channel, 77);
  R0Sound* layer = g_SnChannelList.Find(channel)->layerSound;
  const char* names[] = {"a", "b", "c", "d", "e", "f"};
  for (const char* name : names) SnSoundManager::SyncPointCallback(name, 1, layer);
  SnSoundManager::SyncPointCallback("z", 1, nullptr);  // no channel holds it
  SnSoundManager::Update();
  std::vector<Event> expected;
  for (int i = 0; i < 5; ++i) expected.push_back({128, 1, channel, R0HashCRC32(names[i], 1)});
  EXPECT_EQ(expected, g_events);
  g_events.clear();
  SnSoundManager::Update();
  EXPECT_TRUE(g_events.empty()) << "the queue is emptied by the update that ran it";
}

// Ranges only change on a channel that holds a sound and is not playing;
// the frequency needs a layer sound; missing channels read as documented.
TEST_F(SnSoundManagerTest, AccessorsOnPlayingEmptyAndMissingChannels) {
  SnChannelID playing = Play(1, 3);
  EXPECT_EQ(SN_ERR_BUSY, SnSoundManager::SetPlayRange(playing, 10, 20));
  EXPECT_EQ(SN_ERR_BUSY, SnSoundManager::SetLoopRange(playing, 10, 20));
  EXPECT_EQ(SN_ERR_NO_CHANNEL, SnSoundManager::SetPlayRange(3, 10, 20)) << "no sound attached";
  EXPECT_EQ(SN_ERR_NO_CHANNEL, SnSoundManager::SetLoopRange(3, 10, 20));
  EXPECT_EQ(SN_ERR_NO_SOUND, SnSoundManager::SetChannelFrequency(3, 22050)) << "nothing to apply it to";
  EXPECT_EQ(-1, SnSoundManager::GetChannelFrequency(3));
  EXPECT_EQ(0, SnSoundManager::SetChannelFrequency(playing, 22050));
  EXPECT_EQ(22050, SnSoundManager::GetChannelFrequency(playing));

  SnSoundManager::StopChannel(playing);  // auto-release: the channel is idle again
  EXPECT_EQ(SN_SOUND_FILE, SnSoundManager::GetSoundID(playing));
  SnChannelID kept = 2;
  SnSound* sound = Sound(5, 3);
  ASSERT_EQ(0, SnSoundManager::AttachSound(sound, &kept, nullptr, 3, false, nullptr));
  EXPECT_EQ(0, SnSoundManager::SetPlayRange(kept, 10, 20));
  int32_t start, end;
  SnSoundManager::GetPlayRange(kept, &start, &end);
  EXPECT_EQ(10, start);
  EXPECT_EQ(20, end);

  const SnChannelID missing = 4;
  float minimum, maximum;
  SnSoundManager::GetChannel3DDistances(missing, &minimum, &maximum);
  SnSoundManager::GetLoopRange(missing, &start, &end);
  EXPECT_EQ(1.0f, minimum);
  EXPECT_EQ(1e9f, maximum);
  EXPECT_EQ(0, start);
  EXPECT_EQ(-1, end);
  EXPECT_EQ(0.0f, SnSoundManager::GetChannelVolume(missing));
  EXPECT_EQ(-1, SnSoundManager::GetChannelFrequency(missing));
  EXPECT_EQ(SN_SOUND_FILE, SnSoundManager::GetSoundID(missing));
  EXPECT_FALSE(SnSoundManager::IsChannelPlaying(missing));
  EXPECT_EQ(nullptr, SnSoundManager::GetChannelCallback(missing));
  for (int result : {SnSoundManager::SetChannelVolume(missing, 1), SnSoundManager::SetChannelLoopCount(missing, 1),
                     SnSoundManager::SetChannelUserFlag(missing, true), SnSoundManager::SetChannelGroup(missing, "x"),
                     SnSoundManager::SetChannelFrequency(missing, 1), SnSoundManager::SetPlayRange(missing, 0, 1),
                     SnSoundManager::StopChannel(missing), SnSoundManager::PlayChannel(missing)})
    EXPECT_EQ(SN_ERR_NO_CHANNEL, result);
}

// Mute on every channel also mutes sounds started later, until unmuted.
TEST_F(SnSoundManagerTest, GlobalMuteReachesLaterSounds) {
  SnChannelID early = Play(1, 3);
  EXPECT_EQ(0, SnSoundManager::SetMute(SN_CHANNEL_ANY, true));
  EXPECT_TRUE(g_SnChannelList.Find(early)->layerSound->mute);
  SnChannelID later = Play(2, 3);
  EXPECT_TRUE(g_SnChannelList.Find(later)->layerSound->mute);
  EXPECT_EQ(0, SnSoundManager::SetMute(SN_CHANNEL_ANY, false));
  EXPECT_FALSE(g_SnChannelList.Find(later)->layerSound->mute);
  SnChannelID after = Play(3, 3);
  EXPECT_FALSE(g_SnChannelList.Find(after)->layerSound->mute);
}

// The play record keeps the plays that started while it was on, with the
// channel's volume at the start, and nothing of failed plays; switched on
// again it starts empty.
TEST_F(SnSoundManagerTest, PlayRecordKeepsThePlaysThatStarted) {
  Play(1, 3);
  SnSoundManager::SetPlayRecord(true);
  EXPECT_EQ(0u, SnSoundManager::GetPlayCount()) << "plays before it was on";
  SnSoundSettings quiet;
  quiet.params.volume = 0.25f;
  SnChannelID channel = 2;
  ASSERT_EQ(0, SnSoundManager::AttachSound(Sound(7, 3), &channel, &quiet, 3, true, nullptr));
  ASSERT_EQ(0, SnSoundManager::PlayChannel(2));
  SnChannelID any = Play(8, 3);
  EXPECT_EQ(SN_ERR_NO_SOUND, SnSoundManager::PlayChannel(3));
  EXPECT_EQ(SN_ERR_NO_CHANNEL, SnSoundManager::PlayChannel(9));
  SnSoundManager::SetPlayRecord(false);
  Play(9, 3);

  ASSERT_EQ(2u, SnSoundManager::GetPlayCount());
  const SnPlayRecordEntry* first = SnSoundManager::GetPlay(0);
  const SnPlayRecordEntry* second = SnSoundManager::GetPlay(1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(7u, first->sound);
  EXPECT_EQ(2, first->channel);
  EXPECT_EQ(0.25f, first->volume);
  EXPECT_EQ(8u, second->sound);
  EXPECT_EQ(any, second->channel);
  EXPECT_EQ(1.0f, second->volume);
  EXPECT_EQ(nullptr, SnSoundManager::GetPlay(2));

  SnSoundManager::SetPlayRecord(true);
  EXPECT_EQ(0u, SnSoundManager::GetPlayCount());
  EXPECT_EQ(nullptr, SnSoundManager::GetPlay(0));
  SnSoundManager::SetPlayRecord(false);
}

// An object that is both listener and 3D source, once detached, is read no
// more: neither for the listener nor for the channel it was the source of.
TEST_F(SnSoundManagerTest, DetachedObjectLeavesNoReference) {
  Probe object, other;
  SnSoundManager::SetListenerObject(&object);
  SnSoundSettings settings;
  settings.params.flags = SN_PARAM_3D;
  SnChannelID channel = 1;
  SnSound* sound = Sound(1, 3);
  ASSERT_EQ(0, SnSoundManager::AttachSound(sound, &channel, &settings, 3, true, &object));
  ASSERT_EQ(0, SnSoundManager::PlayChannel(channel));
  object.reads = 0;
  SnSoundManager::Update();
  EXPECT_GE(object.reads, 2) << "as listener and as source";

  SnSoundManager::DetachObject(&object);
  EXPECT_EQ(nullptr, SnSoundManager::GetListenerObject());
  SnSoundManager::SetListenerObject(&other);
  object.reads = 0;
  SnSoundManager::Update();
  EXPECT_EQ(0, object.reads);
  EXPECT_GT(other.reads, 0);
  EXPECT_TRUE(SnSoundManager::IsChannelPlaying(channel));
}

// A file cannot go to the sound's default channel or play above every
// other sound; the traces name integers, and the high-water mark is told at
// shutdown.
TEST_F(SnSoundManagerTest, FileRefusalsAndTraces) {
  UtString name("any.wav", R0_STRING_ANSI);
  SnChannelID channel = SN_CHANNEL_DEFAULT;
  EXPECT_EQ(SN_ERR_ATTACH, SnSoundManager::AttachSoundFile(0, &name, &channel, nullptr, 3, true, nullptr));
  channel = SN_CHANNEL_ANY;
  EXPECT_EQ(SN_ERR_ATTACH, SnSoundManager::AttachSoundFile(0, &name, &channel, nullptr, 0xFFFF, true, nullptr));

  SqTraceCapture trace;
  SnSoundManager::SetChannelVolume(0, 0.5f);
  SnSoundManager::SetChannelVolume(1, 0.5f);
  Play(1, 3, 0);
  Play(2, 3, 1);
  SnSoundManager::Update();
  EXPECT_EQ(1, trace.Count("Play SoundID 1 on ChannelID 0, Volume = 50, 3D? = 0\n"));
  EXPECT_EQ(1, trace.Count("*** 2 sound channels playing\n"));
  SnSoundManager::Shutdown();
  EXPECT_EQ(1, trace.Count("*** max sound channels playing = 2\n"));
  ASSERT_EQ(0, SnSoundManager::Init(4));
}
