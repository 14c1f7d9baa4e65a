// The road fixture: a facade configured from its INI section over a
// lessons store (pack 1 of the product "Road": two packets of two
// "Practice (Unordered)" lessons on the skill 1:2:3:8) and a content store
// in a folder of the test's own, with the user records in another.
#pragma once
#include "TallyFacade.h"

#include "ContentFixtures.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "SqTestFiles.h"
#include "TallyAtoms.h"
#include "UtData.h"
#include "UtDict.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only c_str() is passed on, so text with an embedded null would be cut there.
UtString Str(const std::string& text) { return UtString(text.c_str(), R0_STRING_ANSI); }

// Before each test SetUp empties both folders, writes the INI section, then builds the two stores
// on disk; TearDown removes the section and the folders again. The INI keys and the stores must
// name the same folder, so both take it from Leaf(contentRoot). The stores are given their
// location directly and do not read the INI.
class RoadFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
  }
  void SetUp() override {
    contentRoot = SqTestFolder("sqroad");
    usersRoot = SqTestFolder("sqroadusers");
    // Clearing first keeps files of an aborted run out of the test. Only the content folder is
    // then created here; the user folder stays absent.
    for (const std::string& folder : {contentRoot, usersRoot}) SqRemoveTree(folder);
    CreateDirectoryA(contentRoot.c_str(), nullptr);
    const std::string ini = SqProgramIni();
    // The INI holds the location id as decimal text, and the folder keys hold only a last path
    // component, so the test folders have to lie directly in the temp location.
    const std::string temp = std::to_string(R0_LOC_TEMP_ID);
    const std::pair<const char*, std::string> keys[] = {{"ContentLoc", temp},
                                                        {"ContentSubPath", Leaf(contentRoot)},
                                                        {"UserRecordsLoc", temp},
                                                        {"CompanyName", Leaf(usersRoot)}};
    for (const auto& [key, value] : keys) WritePrivateProfileStringA("TALLY", key, value.c_str(), ini.c_str());
    // A failed ASSERT inside a helper leaves only that helper, so the content store is still
    // attempted; googletest then skips the test body.
    MakeLessonsStore();
    MakeContentStore();
  }
  void TearDown() override {
    // A null key deletes the whole section, including keys that a test added itself.
    WritePrivateProfileStringA("TALLY", nullptr, nullptr, SqProgramIni().c_str());
    for (const std::string& folder : {contentRoot, usersRoot}) SqRemoveTree(folder);
  }

  // "C:\Temp\sqroad" gives "sqroad". Without a backslash rfind answers npos, npos + 1 wraps to 0
  // and the whole path comes back.
  static std::string Leaf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

  // Pack 1 of the product "Road" with two packets of two lessons each;
  // every lesson practises the skill 1:2:3:8. The second lesson of a
  // packet plays the activity 7, which the pack lists twice; the first
  // plays one that the pack does not list.
  void MakeLessonsStore() {
    UtString folder = Str(Leaf(contentRoot));
    UtData store(R0_LOC_TEMP_ID, &folder, Str("Lessons"), true, false);
    UtDict* product =
        store.CreateContainer(store.CreateContainer(nullptr, Str("Product"), true), Str("tsProduct.utd"), false);
    store.SetValue(product, ATOM_MasteryPercentage, UtVariant(80ul), 0);
    store.SetValue(product, ATOM_ProductName, UtVariant(Str("Road")), 0);
    UtDict* pack = store.CreateContainer(nullptr, Str("1"), true);
    UtDict* activities =
        store.CreateContainer(store.CreateContainer(pack, Str("Activities"), true), Str("tsActivities.utd"), false);
    // Rows 0 and 2 share id 7 under different names, so a lookup by id shows by the name which row
    // it took. No lesson uses id 9.
    const std::pair<unsigned long, const char*> activityRows[] = {{7, "Early"}, {9, "Other"}, {7, "Chase"}};
    for (long row = 0; row < 3; ++row) {
      store.SetValue(activities, ATOM_lsActivityID, UtVariant(activityRows[row].first), row);
      store.SetValue(activities, ATOM_ActivityName, UtVariant(Str(activityRows[row].second)), row);
    }
    UtDict* productPack =
        store.CreateContainer(store.CreateContainer(pack, Str("LessonPackets"), true), Str("tsProductPack.utd"), false);
    // These two tables stand outside the store and go into its cells as values: skills is complete
    // before the loop uses it, packets is stored only after the loop has filled it.
    UtData packets, skills;
    const std::pair<uint32_t, unsigned long> skill[] = {{ATOM_SubjectID, 1}, {ATOM_TopicID, 2},
                                                         {ATOM_SubTopicID, 3}, {ATOM_SkillID, 8},
                                                         {ATOM_Level, 1},     {ATOM_StartSubLevel, 1},
                                                         {ATOM_EndSubLevel, 1}};
    for (const auto& [key, value] : skill) skills.SetValue(nullptr, key, UtVariant(value), 0);
    for (unsigned long p = 1; p <= 2; ++p) {
      // Packet numbers count from 1 and rows from 0, so packet 2 lands in row 1.
      packets.SetValue(nullptr, ATOM_LessonPacketNumber, UtVariant(p), long(p) - 1);
      packets.SetValue(nullptr, ATOM_Description, UtVariant(Str("Packet " + std::to_string(p))), long(p) - 1);
      UtDict* file = store.CreateContainer(pack, Str(std::to_string(p) + ".utd"), false);
      UtDict* packet = store.CreateContainer(file, Str("tsLessonPacket"), false);
      store.SetValue(packet, ATOM_LessonPacketNumber, UtVariant(p), -1);
      UtDict* lessons = store.CreateContainer(packet, Str("tslsLesson"), false);
      for (long row = 0; row < 2; ++row) {
        // Lesson numbers restart at 1 in each packet; only the ids tell the lessons apart across
        // packets: 100 and 101, then 200 and 201.
        store.SetValue(lessons, ATOM_LessonNumber, UtVariant((unsigned long)(row + 1)), row);
        store.SetValue(lessons, ATOM_lsLessonID, UtVariant((unsigned long)(100 * p + row)), row);
        store.SetValue(lessons, ATOM_LessonName, UtVariant(Str("Lesson " + std::to_string(row + 1))), row);
        store.SetValue(lessons, ATOM_LessonType, UtVariant(Str("Practice (Unordered)")), row);
        store.SetValue(lessons, ATOM_DefaultActivityID, UtVariant(row ? 7ul : 11ul), row);
        store.SetValue(lessons, ATOM_tslsSkillInfo, UtVariant(skills), row);
      }
    }
    store.SetValue(productPack, ATOM_PackNumber, UtVariant(1ul), 0);
    store.SetValue(productPack, ATOM_tsLessonPacket, UtVariant(packets), 0);
    // The SetValue results above go unchecked; this is the one check on the store.
    ASSERT_EQ(store.Save(), 0);
  }

  // The content lists and the skill 1:2:3:8, whose one sublevel (id 81)
  // draws from an addition generator.
  void MakeContentStore() { ASSERT_EQ(MakeAdditionContentStore(Leaf(contentRoot)), 0); }

  // The row carries nothing but the content format, so a test that needs further fields sets them
  // on the returned info.
  static CMActivityInfo ChaseActivity() {
    UtData row;
    row.SetValue(nullptr, ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent), 0);
    CMActivityInfo info;
    info.Load(&row, nullptr, 0);
    return info;
  }

  // Reads row 0 only. A value of another type gives 0xDEAD rather than 0, so a missing element
  // cannot pass for a real zero.
  static unsigned long Element(UtData* data, uint32_t key, uint32_t element) {
    UtVariant value;
    data->GetArrayElementValue(nullptr, value, key, 0, element);
    return value.GetType() == UT_TYPE_ULONG ? value.GetU32() : 0xDEADul;
  }

  std::string contentRoot, usersRoot;
};

}  // namespace
