// The game's learning library on stores of the test's own: the INI section
// TALLY pointing at a lessons store (pack 1 of the product "Zorbit") and a
// content store in one folder, the user records in another. Packet 1 holds
// one lesson, packet 2 the lessons "Warmup" and "IceChaseA" on the addition
// skill 1:2:3:8 and "Empty" on the skill 1:2:3:9, which the content lacks;
// packet 4 holds eight lessons named by their numbers. Every lesson plays activity 7: multiple choice,
// with the parameter OrbsParam 5.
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
};

// Resets the game's records that the link and the fetch touch.
inline void GameTallyReset() {
  GameGlobalsReset();
  GameFlowReset();
  QuestionSetReset();
  ContentFetchReset();
}

inline UtString GameStr(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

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
    UtDict* productPack =
        store.CreateContainer(store.CreateContainer(pack, GameStr("LessonPackets"), true), GameStr("tsProductPack.utd"), false);
    std::vector<std::pair<unsigned long, std::vector<GameLesson>>> packets = {
        {1, {{"First", 8}}}, {2, {{"Warmup", 8}, {"IceChaseA", 8}, {"Empty", 9}}}, {4, {}}};
    for (unsigned long n = 1; n <= 8; ++n) packets[2].second.push_back({"Lesson " + std::to_string(n), 8});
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
        store.SetValue(rows, ATOM_DefaultActivityID, UtVariant(7ul), row);
        store.SetValue(rows, ATOM_tslsSkillInfo, UtVariant(skills), row);
      }
    }
    store.SetValue(productPack, ATOM_PackNumber, UtVariant(1ul), 0);
    store.SetValue(productPack, ATOM_tsLessonPacket, UtVariant(packetRows), 0);
    ASSERT_EQ(store.Save(), 0);
  }

  void MakeContentStore() { ASSERT_EQ(MakeAdditionContentStore(Leaf(contentRoot)), 0); }
};
