// The game's learning library on stores of the test's own: the INI section
// TALLY pointing at a lessons store (pack 1 of the product "Zorbit") and a
// content store in one folder, the user records in another. Packet 1 holds
// one lesson, packet 2 the lessons "Warmup" and "IceChaseA" on the addition
// skill 1:2:3:8 and "Empty" on the skill 1:2:3:9, which the content lacks;
// packet 4 holds eight lessons named by their numbers. Every lesson plays activity 7: multiple choice,
// with the parameter OrbsParam 5. Board lessons, when a test names them,
// make packet 49: each plays activity 9 (the cube puzzle's basic content)
// on a skill of its own from 1:2:3:20 up, whose one stored item holds the
// lesson's board parameters.
#pragma once
#include "BFUser.h"
#include "ContentFetch.h"
#include "ContentFixtures.h"
#include "GameFlow.h"
#include "GameGlobals.h"
#include "QuestionSet.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "RKRoundLog.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "TallyFacade.h"
#include "UtData.h"
#include "ZorbitTALLY.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct GameLesson {
  std::string name;
  unsigned long skill;  // of the subtopic 1:2:3
  unsigned long activity = 7;
};

// Resets the game's records that the link and the fetch touch.
inline void GameTallyReset() {
  GameGlobalsReset();
  GameFlowReset();
  QuestionSetReset();
  ContentFetchReset();
}

inline UtString GameStr(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// A cube-puzzle lesson: the parameters of its board item.
struct GameBoardLesson {
  std::string name;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<std::pair<std::string, long>> numbers;
};
constexpr unsigned long GAME_BOARD_PACKET = 49, GAME_BOARD_ACTIVITY = 9, GAME_BOARD_FIRST_SKILL = 20;

// A skill whose level 1 has one sublevel with one stored group holding one
// basic item of the lesson's parameters, for the board activity's game type.
inline void MakeBoardSkill(UtData& store, UtDict* subTopic, unsigned long skill, const GameBoardLesson& lesson) {
  const std::string id = std::to_string(skill);
  UtDict* directory = store.CreateContainer(subTopic, GameStr(id), true);
  UtData levels;
  levels.SetValue(nullptr, ATOM_Level, UtVariant(1ul), 0);
  levels.SetValue(nullptr, ATOM_LevelID, UtVariant(12ul), 0);
  UtDict* file = store.CreateContainer(directory, GameStr(id + ".utd"), false);
  store.SetValue(store.CreateContainer(file, GameStr("tsSkill"), false), ATOM_tsSkillLevels, UtVariant(levels), 0);
  UtDict* level = store.CreateContainer(directory, GameStr("12"), true);
  UtDict* groups = store.CreateContainer(level, GameStr("12_Groups"), true);
  const unsigned long groupId = skill * 100 + 1;
  UtData params;
  long row = 0;
  for (const auto& [name, text] : lesson.texts) {
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(GameStr(name)), row);
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(GameStr("String")), row);
    params.SetValue(nullptr, ATOM_ValueString, UtVariant(GameStr(text)), row++);
  }
  for (const auto& [name, number] : lesson.numbers) {
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(GameStr(name)), row);
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(GameStr("Number")), row);
    params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(number), row++);
  }
  UtDict* items = store.CreateContainer(store.CreateContainer(groups, GameStr(std::to_string(groupId) + ".utd"), false),
                                        GameStr("tsBasicContent"), false);
  store.SetValue(items, ATOM_ContentItemID, UtVariant(groupId), 0);
  store.SetValue(items, ATOM_BasicContentTypeName, UtVariant(GameStr("Blockhunt")), 0);
  store.SetValue(items, ATOM_tsBasicParams, UtVariant(params), 0);
  store.SetValue(items, ATOM_SkillAddress, UtVariant(GameStr("1:2:3:" + id)), 0);
  store.SetValue(items, ATOM_Level, UtVariant(1ul), 0);
  store.SetValue(items, ATOM_SubLevelID, UtVariant(skill * 10 + 1), 0);
  UtData groupRows, subLevels;
  groupRows.SetValue(nullptr, ATOM_GroupID, UtVariant(groupId), 0);
  groupRows.SetValue(nullptr, ATOM_ContentFormatNameK, UtVariant((unsigned long)ATOM_BasicContent), 0);
  subLevels.SetValue(nullptr, ATOM_SubLevel, UtVariant(1ul), 0);
  subLevels.SetValue(nullptr, ATOM_SubLevelID, UtVariant(skill * 10 + 1), 0);
  subLevels.SetValue(nullptr, ATOM_tsGroup, UtVariant(groupRows), 0);
  UtDict* map = store.CreateContainer(store.CreateContainer(level, GameStr("12_tsLevel.utd"), false),
                                      GameStr("LevelMap"), false);
  store.SetValue(map, ATOM_tsSubLevel, UtVariant(subLevels), 0);
}

// The game's link, started as the global level starts it.
inline ZorbitTALLY* StartLink() {
  ZorbitTALLYPointer = new ZorbitTALLY;
  EXPECT_TRUE(ZorbitTALLYPointer->Start());
  return ZorbitTALLYPointer;
}

// The flow's current row: a mission of that lesson in that packet.
inline void MissionRow(const char* mission, int32_t packet = 2) {
  g_GameGlobals.MissionName.Assign(mission, R0_STRING_ANSI);
  PacketID = packet;
}

// The rounds of lesson 2 of packet 2 in the player's saved record, read by
// a facade of its own: how many, the failures of the first and whether it
// was logged completed.
struct SavedRounds {
  uint32_t count;
  unsigned long firstStats;
  bool firstCompleted;
};

inline SavedRounds ReadSavedRounds() {
  TALLY tally;
  EXPECT_TRUE(tally.Initialize(false, false));
  EXPECT_TRUE(tally.SetCurrentUser(UtString("TALLYDEFAULT", R0_STRING_ANSI), 0, false, 0));
  BFUser* user = tally.GetCurrentUser();
  UtString lessons("Lessons:Zorbit", R0_STRING_ANSI), state("State:1:2", R0_STRING_ANSI);
  UtDict* packet = user ? user->GetContainer("Curriculum", &lessons, nullptr, &state) : nullptr;
  UtData* performance = packet ? user->GetStore()->GetDataRef(packet, ATOM_Performance, 1) : nullptr;
  if (!performance || !performance->GetRowCount(nullptr)) return {0, 0, false};
  UtVariant stats, results;
  performance->GetArrayElementValue(nullptr, stats, ATOM_Stats, 0, 0);
  performance->GetArrayElementValue(nullptr, results, ATOM_Results, 0, 0);
  return {performance->GetArraySize(nullptr, ATOM_Stats, 0), stats.GetU32Value(),
          (results.GetU32Value() & RK_RESULT_LESSON_COMPLETED) != 0};
}

class GameTallyStores {
public:
  // The INI section and both stores; the program's INI must exist.
  void Make() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
    contentRoot = SqTestFolder("sqgamelessons");
    usersRoot = SqTestFolder("sqgameusers");
    for (const std::string& folder : {contentRoot, usersRoot}) SqRemoveTree(folder);
    CreateDirectoryA(contentRoot.c_str(), nullptr);
    const std::string ini = SqProgramIni();
    const std::string temp = std::to_string(R0_LOC_TEMP_ID);
    const std::pair<const char*, std::string> keys[] = {
        {"ContentLoc", temp}, {"ContentSubPath", Leaf(contentRoot)}, {"UserRecordsLoc", temp},
        {"CompanyName", Leaf(usersRoot)}};
    for (const auto& [key, value] : keys) WritePrivateProfileStringA("TALLY", key, value.c_str(), ini.c_str());
    MakeLessonsStore();
    MakeContentStore();
  }
  void Remove() {
    WritePrivateProfileStringA("TALLY", nullptr, nullptr, SqProgramIni().c_str());
    for (const std::string& folder : {contentRoot, usersRoot}) SqRemoveTree(folder);
  }
  // A fresh user store: no player has played yet.
  void ForgetUsers() { SqRemoveTree(usersRoot); }

  std::string contentRoot, usersRoot;
  std::vector<GameBoardLesson> boardLessons;  // set before Make

private:
  static std::string Leaf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

  void MakeLessonsStore() {
    UtString folder = GameStr(Leaf(contentRoot));
    UtData store(R0_LOC_TEMP_ID, &folder, GameStr("Lessons"), true, false);
    UtDict* product =
        store.CreateContainer(store.CreateContainer(nullptr, GameStr("Product"), true), GameStr("tsProduct.utd"), false);
    store.SetValue(product, ATOM_MasteryPercentage, UtVariant(80ul), 0);
    store.SetValue(product, ATOM_ProductName, UtVariant(GameStr("Zorbit")), 0);
    UtDict* pack = store.CreateContainer(nullptr, GameStr("1"), true);
    UtDict* activities =
        store.CreateContainer(store.CreateContainer(pack, GameStr("Activities"), true), GameStr("tsActivities.utd"), false);
    UtData params;
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(GameStr("OrbsParam")), 0);
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(GameStr("Number")), 0);
    params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(5l), 0);
    store.SetValue(activities, ATOM_lsActivityID, UtVariant(7ul), 0);
    store.SetValue(activities, ATOM_ActivityName, UtVariant(GameStr("Chase")), 0);
    store.SetValue(activities, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent), 0);
    store.SetValue(activities, ATOM_tsActivityInfo, UtVariant(params), 0);
    if (!boardLessons.empty()) {
      store.SetValue(activities, ATOM_lsActivityID, UtVariant(GAME_BOARD_ACTIVITY), 1);
      store.SetValue(activities, ATOM_ActivityName, UtVariant(GameStr("Blockhunt")), 1);
      store.SetValue(activities, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_BasicContent), 1);
      store.SetValue(activities, ATOM_GameType, UtVariant((unsigned long)TallyAtom("Blockhunt")), 1);
    }
    UtDict* productPack =
        store.CreateContainer(store.CreateContainer(pack, GameStr("LessonPackets"), true), GameStr("tsProductPack.utd"), false);
    std::vector<std::pair<unsigned long, std::vector<GameLesson>>> packets = {
        {1, {{"First", 8}}}, {2, {{"Warmup", 8}, {"IceChaseA", 8}, {"Empty", 9}}}, {4, {}}};
    for (unsigned long n = 1; n <= 8; ++n) packets[2].second.push_back({"Lesson " + std::to_string(n), 8});
    if (!boardLessons.empty()) packets.push_back({GAME_BOARD_PACKET, {}});
    for (size_t i = 0; i < boardLessons.size(); ++i)
      packets.back().second.push_back({boardLessons[i].name, GAME_BOARD_FIRST_SKILL + i, GAME_BOARD_ACTIVITY});
    UtData packetRows;
    for (size_t p = 0; p < packets.size(); ++p) {
      const auto& [number, lessons] = packets[p];
      packetRows.SetValue(nullptr, ATOM_LessonPacketNumber, UtVariant(number), long(p));
      packetRows.SetValue(nullptr, ATOM_Description, UtVariant(GameStr("Packet " + std::to_string(number))), long(p));
      UtDict* file = store.CreateContainer(pack, GameStr(std::to_string(number) + ".utd"), false);
      UtDict* packet = store.CreateContainer(file, GameStr("tsLessonPacket"), false);
      store.SetValue(packet, ATOM_LessonPacketNumber, UtVariant(number), -1);
      UtDict* rows = store.CreateContainer(packet, GameStr("tslsLesson"), false);
      for (long row = 0; row < long(lessons.size()); ++row) {
        UtData skills;
        const std::pair<uint32_t, unsigned long> skill[] = {
            {ATOM_SubjectID, 1}, {ATOM_TopicID, 2}, {ATOM_SubTopicID, 3}, {ATOM_SkillID, lessons[row].skill},
            {ATOM_Level, 1},     {ATOM_StartSubLevel, 1}, {ATOM_EndSubLevel, 1}};
        for (const auto& [key, value] : skill) skills.SetValue(nullptr, key, UtVariant(value), 0);
        store.SetValue(rows, ATOM_LessonNumber, UtVariant((unsigned long)(row + 1)), row);
        store.SetValue(rows, ATOM_lsLessonID, UtVariant((unsigned long)(100 * number + row)), row);
        store.SetValue(rows, ATOM_LessonName, UtVariant(GameStr(lessons[row].name)), row);
        store.SetValue(rows, ATOM_LessonType, UtVariant(GameStr("Practice (Unordered)")), row);
        store.SetValue(rows, ATOM_DefaultActivityID, UtVariant(lessons[row].activity), row);
        store.SetValue(rows, ATOM_tslsSkillInfo, UtVariant(skills), row);
      }
    }
    store.SetValue(productPack, ATOM_PackNumber, UtVariant(1ul), 0);
    store.SetValue(productPack, ATOM_tsLessonPacket, UtVariant(packetRows), 0);
    ASSERT_EQ(store.Save(), 0);
  }

  void MakeContentStore() {
    auto boards = [this](UtData& store, UtDict* subTopic) {
      for (size_t i = 0; i < boardLessons.size(); ++i)
        MakeBoardSkill(store, subTopic, GAME_BOARD_FIRST_SKILL + i, boardLessons[i]);
    };
    ASSERT_EQ(MakeAdditionContentStore(Leaf(contentRoot), boards), 0);
  }
};
