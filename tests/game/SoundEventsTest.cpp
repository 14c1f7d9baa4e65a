// The game's sounds over a level's tables: the event table's rows fill the
// named events (with case, up to the first empty slot), events play one of
// their sounds by scripted draws or nothing at all, and a level's sound
// table plays each row's sound. Where the level holds no sounds every play
// fails after its trace, which says the sound asked for; with sounds, the
// play record shows what started on which channel.
#include "../interface/NoMixer.h"
#include "SnSoundManager.h"
#include "SoundWriters.h"

#include "GameTestSupport.h"

namespace {

int s_draw = 0;
int Draw() { return s_draw; }

constexpr uint32_t EVENT_TABLE = 0x01C00002, LEVEL_SOUNDS = 0x01C00001;

// Column 0 the event's name, then ten sound columns (0 where a row has
// fewer sounds).
ArcData EventTable(const std::vector<std::pair<const char*, std::vector<uint32_t>>>& rows) {
  std::vector<ArcColumn> table = {{1, ArcValue::STRING, {}, {}}};
  for (uint32_t c = 1; c <= SOUND_EVENT_SLOTS; ++c) table.push_back({1 + c, ArcValue::U32, {}, {}});
  for (const auto& [name, sounds] : rows) {
    table[0].cells.push_back(ArcValue::Text(name));
    for (uint32_t s = 0; s < SOUND_EVENT_SLOTS; ++s)
      table[1 + s].cells.push_back(ArcValue::U(s < sounds.size() ? sounds[s] : 0));
  }
  return ArcTableBlock(table, true);
}

class SoundEventsTest : public GameLevelTest {
protected:
  void StartWith(const ArcData& events, const ArcData& sounds) {
    WriteArchives({}, {{EVENT_TABLE & 0xFFFF, events}, {LEVEL_SOUNDS & 0xFFFF, sounds}});
    Start(5);
    R0MemorySetHeapID(RsLevelGetActiveHeap());
    R0DebugSetSink(SqTraceSink);
    g_sqTrace.clear();
    GameSetRandomSource(Draw);
  }
  void TearDown() override {
    R0DebugSetSink(nullptr);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    GameLevelTest::TearDown();
  }
  // The sound the last play asked for, 0 when none was.
  static uint32_t Played() {
    std::vector<std::string> lines = SqTraceLines({"Last sound = "});
    g_sqTrace.clear();
    return lines.empty() ? 0 : uint32_t(std::stoul(lines.back().substr(13), nullptr, 16));
  }
};

TEST(SoundEventNames, AreTheTwentySixInIndexOrder) {
  const char* const names[] = {
      "SEQLASER_OFF",     "SEQLASER_ON",       "FORCELASER_ON",    "FORCELASER_OFF",     "JUMPPAD_ACTIVATE",
      "ZORBIT_SHOOT",     "ZORBIT_DEAD",       "ZORBIT_JUMP",      "ZORBIT_HITFIELD",    "ZORBIT_HITWALL",
      "ZORBIT_HITBULLET", "ZORBIT_HITROBOT",   "ROBOT_HIT",        "ROBOT_MOVE",         "BLOCK_BREAK",
      "BLASTDOOR_OPEN",   "BLASTDOOR_UNLOCK",  "CHASETRIGGER_ON",  "CHASEROBOT_ALERT",   "CHASEORB_WRONG",
      "CHASEORB_CORRECT", "CREATEDOOR_UNLOCK", "CREATEDOOR_OPEN",  "CREATEANSWER_WRONG", "CREATEORB_GRAB",
      "PULSEORB_GRAB",
  };
  ASSERT_EQ(SOUND_EVENT_COUNT, 26u);
  for (uint32_t i = 0; i < SOUND_EVENT_COUNT; ++i) EXPECT_STREQ(SoundEventName(i), names[i]) << i;
  EXPECT_EQ(SoundEventName(SOUND_EVENT_COUNT), nullptr);
}

TEST_F(SoundEventsTest, RowsFillTheirEventsUpToTheFirstGapAndEventsPlayOneSound) {
  std::vector<uint32_t> ten;
  for (uint32_t s = 0; s < 10; ++s) ten.push_back(0x200 + s);
  StartWith(EventTable({
                {"ZORBIT_JUMP", {0x101, 0x102, 0, 0x104}},
                {"FORCELASER_ON", ten},
                {"zorbit_shoot", {0x301}},  // names match with case
                {"NOT_AN_EVENT", {0x401}},
                {"BLOCK_BREAK", {}},
            }),
            SqU32Table({}, 2));
  GameLoadSoundEvents(EVENT_TABLE);
  EXPECT_EQ(SoundEventCount(ZORBIT_JUMP), 2u);
  EXPECT_EQ(SoundEventCount(FORCELASER_ON), 10u);
  EXPECT_EQ(SoundEventCount(FORCELASER_OFF), 0u);
  EXPECT_EQ(SoundEventCount(ZORBIT_SHOOT), 0u);
  EXPECT_EQ(SoundEventCount(BLOCK_BREAK), 0u);

  // Each slot of ten is drawn; of the gapped event only the first two.
  for (uint32_t slot = 0; slot < 10; ++slot) {
    s_draw = int(slot * 32768 / 10 + 1);
    EXPECT_EQ(GamePlaySoundEvent(FORCELASER_ON, nullptr), SN_CHANNEL_ANY);
    EXPECT_EQ(Played(), 0x200 + slot);
  }
  for (int draw : {0, 16383, 16384, 32767}) {
    s_draw = draw;
    GamePlaySoundEvent(ZORBIT_JUMP, nullptr);
    EXPECT_EQ(Played(), draw < 16384 ? 0x101u : 0x102u) << draw;
  }
  EXPECT_EQ(GamePlaySoundEvent(BLOCK_BREAK, nullptr), 0);
  EXPECT_EQ(GamePlaySoundEvent(SOUND_EVENT_COUNT, nullptr), 0);
  EXPECT_EQ(Played(), 0u);

  // A second table replaces the events it names and keeps the others.
  SoundEventsReset();
  GameLoadSoundEvents(EVENT_TABLE);
  GameLoadSoundEvents(0);
  EXPECT_EQ(SoundEventCount(ZORBIT_JUMP), 2u);
}

TEST_F(SoundEventsTest, ALevelsSoundTablePlaysEveryRowWithOrWithoutItsObject) {
  // Level 5's mission set-up makes the flow object and the camera first:
  // the next object is numbered 0x08000003.
  StartWith(EventTable({}), SqU32Table({{0x21A00001, 0x08000003}, {0x21A00002, 0x12345}}, 2));
  ObBase* made = RsResourceManager::CreateObject(0x40200001);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetID(), 0x08000003);
  GamePlayLevelSounds(LEVEL_SOUNDS);
  EXPECT_EQ(SqTraceLines({"Last sound = "}),
            (std::vector<std::string>{"Last sound = 21a00001", "Last sound = 21a00002"}));
  g_sqTrace.clear();
  GamePlayLevelSounds(0);
  EXPECT_EQ(GamePlaySound(0x21A00003, nullptr), SN_CHANNEL_ANY);
  EXPECT_EQ(Played(), 0x21A00003u);
}

}  // namespace

namespace {

constexpr int RATE = 22050;
constexpr SnSoundID TONE_1 = 0x80000001, TONE_2 = 0x80000002, TONE_3 = 0x80000003;  // the global archive's

ArcData Tone() {
  std::string wav = SqWavImage(RATE, 1, SqTone(RATE, 1, RATE, 440, 3000));
  return ArcSoundEntry({0xFFFFFFFF, 0xFFFF, 1, std::vector<uint8_t>(wav.begin(), wav.end()), {}});
}

// With the sound system and manager started and three tones in the global
// archive, plays start on channels, and the play record says which.
class SoundPlays : public SoundEventsTest {
protected:
  void SetUp() override {
    SoundEventsTest::SetUp();
    R0MixerSetPort(&kNoMixer);
    ASSERT_EQ(R0SoundSystemInit(), 0);
    ASSERT_EQ(SnSoundManager::Init(32), 0);
    m_globalForms.push_back(Table("SnFm", true, RS_POOL_GLOBAL, 0, {std::nullopt, Tone(), Tone(), Tone()}));
  }
  void TearDown() override {
    SnSoundManager::SetPlayRecord(false);
    SnSoundManager::Shutdown();
    R0SoundSystemUninit();
    R0MixerSetPort(nullptr);
    SoundEventsTest::TearDown();
  }
  static std::vector<std::pair<SnSoundID, SnChannelID>> Plays() {
    std::vector<std::pair<SnSoundID, SnChannelID>> plays;
    for (uint32_t i = 0; const SnPlayRecordEntry* play = SnSoundManager::GetPlay(i); ++i)
      plays.push_back({play->sound, play->channel});
    return plays;
  }
};

TEST_F(SoundPlays, EachPlayStartsOnceOnTheChannelItGivesBack) {
  StartWith(EventTable({{"ZORBIT_JUMP", {TONE_1, TONE_2}}}), SqU32Table({{TONE_3, 0x12345}}, 2));
  SnSoundManager::SetPlayRecord(true);
  SnChannelID single = GamePlaySound(TONE_1, nullptr);
  GameLoadSoundEvents(EVENT_TABLE);
  s_draw = 20000;  // the second of two
  SnChannelID event = GamePlaySoundEvent(ZORBIT_JUMP, nullptr);
  GamePlayLevelSounds(LEVEL_SOUNDS);
  EXPECT_EQ(GamePlaySound(0x80000009, nullptr), SN_CHANNEL_ANY);  // no such sound
  ASSERT_NE(single, SN_CHANNEL_ANY);
  ASSERT_NE(event, SN_CHANNEL_ANY);
  ASSERT_EQ(SnSoundManager::GetPlayCount(), 3u);
  std::vector<std::pair<SnSoundID, SnChannelID>> plays = Plays();
  EXPECT_EQ(plays[0], std::make_pair(TONE_1, single));
  EXPECT_EQ(plays[1], std::make_pair(TONE_2, event));
  EXPECT_EQ(plays[2].first, TONE_3);
}

}  // namespace
