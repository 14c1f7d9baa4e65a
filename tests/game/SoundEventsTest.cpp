// The game's sounds over a level's tables: the event table's rows fill the
// named events (with case, up to the first empty slot), events play one of
// their sounds by scripted draws or nothing at all, and a level's sound
// table plays each row's sound. The level holds no sounds, so every play
// fails after its trace: the trace says which sound was asked for.
#include "GameTestSupport.h"

namespace {

int s_draw = 0;
int Draw() { return s_draw; }

constexpr uint32_t EVENT_TABLE = 0x01C00002, LEVEL_SOUNDS = 0x01C00001;

// Column 0 the event's name, then ten sound columns.
UtTable EventTable(const std::vector<std::pair<const char*, std::vector<unsigned long>>>& rows) {
  UtTable table;
  table.AddColumn<UtString>(1);
  for (uint32_t c = 1; c <= SOUND_EVENT_SLOTS; ++c) table.AddColumn<unsigned long>(1 + c);
  for (uint32_t r = 0; r < rows.size(); ++r) {
    table.SetStringCell(r, 0, UtString(rows[r].first, R0_STRING_ANSI));
    for (uint32_t s = 0; s < rows[r].second.size(); ++s) table.SetU32Cell(r, 1 + s, rows[r].second[s]);
  }
  return table;
}

class SoundEventsTest : public GameLevelTest {
protected:
  void StartWith(const UtTable& events, const UtTable& sounds) {
    WriteArchives({}, {{EVENT_TABLE & 0xFFFF, SqTableBytes(events)}, {LEVEL_SOUNDS & 0xFFFF, SqTableBytes(sounds)}});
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
  std::vector<unsigned long> ten;
  for (unsigned long s = 0; s < 10; ++s) ten.push_back(0x200 + s);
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
