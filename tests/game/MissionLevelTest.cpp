// Chase levels from archives built in code run their procedure as the game
// does: level 5's markers become twenty answer orbs of the types their
// places and the answers' length choose, set on the hero's spline; the
// ambience follows the exit's companion; a right hand-in sounds the door by
// its type. Plays are read from the sound manager's play record.
#include "../interface/NoMixer.h"
#include "AnswerOrbs.h"
#include "ChaseRobot.h"
#include "ContentFetch.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelProcedures.h"
#include "MissionHud.h"
#include "MissionLevelSupport.h"
#include "MissionPlatforms.h"
#include "ObCreate.h"
#include "ObDraw.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "QuestionSet.h"
#include "R0Sound.h"
#include "SnSoundManager.h"
#include "SoundWriters.h"

namespace {

using namespace chaselevel;

constexpr uint32_t EARTH_COMPANION = 0x204000F0, ICE_COMPANION = 0x20400143, OTHER_COMPANION = 0x204000CB;
constexpr uint32_t DOOR_TYPES[4] = {0x204000C5, 0x204000EB, 0x2040013E, 0x204000F3};
constexpr uint32_t SOUNDS[] = {0x13, 0x14, 0x15, 0x18, 0x1A, 0x1C, 0x1D, 0x1E, 0x25, 0x26, 0x2B, 0x2C};

ArcData Tone() {
  std::string wav = SqWavImage(22050, 1, SqTone(22050, 1, 2205, 440, 3000));
  return ArcSoundEntry({0xFFFFFFFF, 0xFFFF, 1, std::vector<uint8_t>(wav.begin(), wav.end()), {}});
}

// The sounds above, as 0x81A000xx in the global archive.
ArcChunk Sounds() {
  std::vector<std::optional<ArcData>> entries(0x2D);
  for (uint32_t index : SOUNDS) entries[index] = Tone();
  return Table("SnFm", true, RS_POOL_GLOBAL, 0, std::move(entries));
}

class ChaseLevel : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    MissionRecordsReset();
    R0MixerSetPort(&kNoMixer);
    ASSERT_EQ(R0SoundSystemInit(), 0);
    ASSERT_EQ(SnSoundManager::Init(32), 0);
  }
  void TearDown() override {
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    SnSoundManager::SetPlayRecord(false);
    SnSoundManager::Shutdown();
    R0SoundSystemUninit();
    R0MixerSetPort(nullptr);
    MissionRecordsReset();
    GameLevelTest::TearDown();
  }
  // Level 5 started over these groups (its procedure runs sub-mode 0). The
  // tests work in the global heap (a failed expectation's record must
  // outlive the level's heap); the game's calls run in the level's.
  void StartWith(const std::vector<Group>& groups) {
    std::vector<uint32_t> plain = {EARTH_COMPANION, ICE_COMPANION, OTHER_COMPANION};
    m_globalForms = {GlobalTypes({ORB_TYPES[0], ORB_TYPES[1], ORB_TYPES[2], ORB_TYPES[3], DOOR_TYPES[0], DOOR_TYPES[1],
                                  DOOR_TYPES[2], DOOR_TYPES[3]},
                                 plain, false),
                     Sounds()};
    m_level5 = LevelFile(groups);
    WriteArchives({});
    ASSERT_NO_FATAL_FAILURE(chaselevel::StartLevel(5));
  }
  static void RunProcedure(uint16_t level, int32_t subMode) {
    g_GameGlobals.SubMode = subMode;
    RsLevelInitInfo info = {level, 0, 0};
    SqScopedHeapId heap(RsLevelGetActiveHeap());
    MissionLevelProc(&info);
  }
  static std::vector<SnSoundID> Plays() {
    std::vector<SnSoundID> plays;
    for (uint32_t i = 0; const SnPlayRecordEntry* play = SnSoundManager::GetPlay(i); ++i) plays.push_back(play->sound);
    SnSoundManager::SetPlayRecord(false);
    SnSoundManager::SetPlayRecord(true);
    return plays;
  }
  template <class Work> static auto InLevel(Work work) {
    SqScopedHeapId heap(RsLevelGetActiveHeap());
    return work();
  }
  // A new object of the type in the level, positioned, or null.
  static ObPosition* Made(uint32_t type) {
    SqScopedHeapId heap(RsLevelGetActiveHeap());
    ObBase* object = RsResourceManager::CreateObject(type);
    return ObIsPositioned(object) ? static_cast<ObPosition*>(object) : nullptr;
  }
  static MpVector3D WorldAt(uint32_t id) {
    MpVector3D at = {99, 99, 99};
    if (ObPosition* object = InLevel([id] { return ObGetPositionObject(id); })) object->GetPosition(&at, OB_SPACE_WORLD);
    return at;
  }
  static float SplineX(float t) {
    MpVector3D at = {};
    InLevel([] { return GetSplineObject(g_HeroState.heroMainSplineId); })->GetPositionAt(t, &at);
    return at.x;
  }
};

// Each place's marker gives way to an orb at its position, odd places (the
// first of a gate) of the one type and even places of the other, the long
// answers' pair when the answers are long; each orb stands on the spline
// where its marker did, gliding in from its companion, which leaves.
TEST_F(ChaseLevel, TheTwentyMarkersBecomeOrbsOfTheirPlacesTypesOnTheHerosSpline) {
  ASSERT_NO_FATAL_FAILURE(StartWith({{0xB00025, 0xA00005, EARTH_COMPANION}}));
  for (bool longAnswers : {false, true}) {
    SCOPED_TRACE(longAnswers);
    g_QuestionSet.LongAnswers = longAnswers;
    RunProcedure(5, 0);
    ASSERT_NE(InLevel([] { return GetSplineObject(g_HeroState.heroMainSplineId); }), nullptr);
    ASSERT_EQ(g_LevelObjects.gateCount, GATES);
    EXPECT_EQ(g_Orbs.count, 20u);  // the set-up empties the pool first
    ObGroup* group = InLevel(MissionLevelGroup);
    ASSERT_NE(group, nullptr);
    for (uint32_t place = 0; place < 20; ++place) {
      SCOPED_TRACE(place);
      const uint32_t gate = 1 + place / 2, side = place % 2;
      const GateEntry& entry = g_LevelObjects.gates[gate];
      uint32_t id = side ? entry.secondOrbId : entry.firstOrbId;
      ObBase* orb = InLevel([id] { return RsResourceManager::GetObject(id); });
      ASSERT_NE(orb, nullptr);
      EXPECT_EQ(orb->GetType(), ORB_TYPES[side + (longAnswers ? 2 : 0)]);
      EXPECT_TRUE(orb->IsActive());
      EXPECT_EQ(&g_Orbs.records[place], OrbRecordOf(id));  // in creation order
      const OrbRecord* record = OrbRecordOf(id);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(orb->GetUserData(), uint32_t(uintptr_t(record)));
      EXPECT_EQ(record->state, ORB_HIDDEN);

      const std::array<float, 3> marked = MemberAt(gate, side * 2);
      MpVector3D at = WorldAt(id);
      EXPECT_NEAR(at.x, marked[0], 0.01f);
      EXPECT_NEAR(at.z, marked[2], 0.01f);
      EXPECT_FLOAT_EQ(record->height, marked[1]);
      EXPECT_EQ(record->currentParam, record->targetParam);
      EXPECT_NEAR(SplineX(record->targetParam), GateX(gate), 0.5f);
      EXPECT_NEAR(SplineX(record->startParam), GateX(gate) - 60, 0.5f);

      // The marker is out of the group; the companion too, and asleep.
      EXPECT_EQ(group->GetMemberAtIndexed(Member(gate, side * 2)), nullptr);
      uint32_t companionId = side ? entry.secondCompanionId : entry.firstCompanionId;
      ObBase* companion = InLevel([companionId] { return RsResourceManager::GetObject(companionId); });
      ASSERT_NE(companion, nullptr);
      EXPECT_EQ(companion->GetType(), COMPANION);
      EXPECT_FALSE(companion->IsActive());
      EXPECT_EQ(companion->GetParent(), nullptr);
    }
  }
}

TEST_F(ChaseLevel, TheAmbienceFollowsTheExitsCompanion) {
  ASSERT_NO_FATAL_FAILURE(StartWith({{0xB00025, 0xA00005, EARTH_COMPANION},
                                     {0xB00026, 0xA00005, ICE_COMPANION},
                                     {0xB00027, 0xA00005, OTHER_COMPANION},
                                     {0xB00013, 0xA00004, 0}}));
  struct Case {
    uint16_t level;
    int32_t subMode;
    SnSoundID ambience;
  };
  const Case cases[] = {{5, 0, 0x81A00025}, {5, 1, 0x81A0002B}, {5, 2, 0x81A0001D}, {6, 0, 0x81A00025}};
  for (const Case& c : cases) {
    SnSoundManager::SetPlayRecord(true);
    RunProcedure(c.level, c.subMode);
    std::vector<SnSoundID> plays = Plays();
    ASSERT_FALSE(plays.empty()) << c.level << "/" << c.subMode;
    EXPECT_EQ(plays.back(), c.ambience) << c.level << "/" << c.subMode;
  }
}

// The second question's right hand-in sounds the door by its type.
TEST_F(ChaseLevel, ARightHandInSoundsTheDoorByItsTypeAtTheSecondQuestion) {
  ASSERT_NO_FATAL_FAILURE(StartWith({{0xB00025, 0xA00005, 0}}));
  ObPosition* hero = Made(0x40700003);
  ASSERT_NE(hero, nullptr);
  g_HeroState.heroId = uint32_t(hero->GetID());
  g_QuestionSet.QuestionCount = 3;
  g_QuestionSet.NumericAnswers[0] = g_QuestionSet.NumericAnswers[1] = 4;
  struct Case {
    uint32_t door;
    int32_t question;
    std::vector<SnSoundID> plays;
  };
  const Case cases[] = {
      {DOOR_TYPES[0], 1, {0x81A0001E, 0x81A0001C}}, {DOOR_TYPES[1], 1, {0x81A00026, 0x81A0001C}},
      {DOOR_TYPES[2], 1, {0x81A0002C, 0x81A0001C}}, {DOOR_TYPES[3], 1, {0x81A0001C}},
      {DOOR_TYPES[0], 0, {0x81A0001C}},
  };
  for (const Case& c : cases) {
    ObPosition* door = Made(c.door);
    ASSERT_NE(door, nullptr) << std::hex << c.door;
    door->SetPositionXYZ(13, 0, 0, OB_SPACE_WORLD);
    hero->SetPositionXYZ(10, 0, 0, OB_SPACE_WORLD);
    g_MissionPositions.exitDoorId = uint32_t(door->GetID());
    g_QuestionSet.CurrentQuestion = c.question;
    g_OrbGame.sum = 4;
    SnSoundManager::SetPlayRecord(true);
    {
      SqScopedHeapId heap(RsLevelGetActiveHeap());
      HandInSum();
    }
    EXPECT_EQ(Plays(), c.plays) << std::hex << c.door << " " << c.question;
    EXPECT_EQ(g_QuestionSet.CurrentQuestion, c.question + 1);
  }
}

}  // namespace
