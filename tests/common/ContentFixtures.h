// Content a test store holds for more than one test: a skill whose only
// group is a generator, and a content store of it.
#pragma once
#include "R0Loc.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <functional>
#include <string>
#include <utility>

inline UtString FixtureText(const char* text) { return UtString(text, R0_STRING_ANSI); }

// Skill 1:2:3:8: level 1 of one sublevel whose only group is generated:
// one addition row of sums of 1 to 5 and 1 to 5.
inline void MakeAdditionSkill(UtData& store, UtDict* subTopic) {
  UtDict* directory = store.CreateContainer(subTopic, FixtureText("8"), true);
  UtData levels;
  levels.SetValue(nullptr, ATOM_Level, UtVariant(1ul), 0);
  levels.SetValue(nullptr, ATOM_LevelID, UtVariant(12ul), 0);
  UtDict* file = store.CreateContainer(directory, FixtureText("8.utd"), false);
  UtDict* skill = store.CreateContainer(file, FixtureText("tsSkill"), false);
  store.SetValue(skill, ATOM_tsSkillLevels, UtVariant(levels), 0);
  UtDict* level = store.CreateContainer(directory, FixtureText("12"), true);
  store.CreateContainer(level, FixtureText("12_Groups"), true);
  UtDict* generated = store.CreateContainer(level, FixtureText("12_Generated"), true);
  UtData params;
  const std::pair<const char*, long> numbers[] = {{"ARangeBegin", 1}, {"ARangeEnd", 5},   {"BRangeBegin", 1},
                                                  {"BRangeEnd", 5},   {"CRangeBegin", 2}, {"CRangeEnd", 10}};
  params.SetValue(nullptr, ATOM_Parameter, UtVariant(FixtureText("Operator")), 0);
  params.SetValue(nullptr, ATOM_ValueType, UtVariant(FixtureText("String")), 0);
  params.SetValue(nullptr, ATOM_ValueString, UtVariant(FixtureText("Add")), 0);
  for (long i = 0; i < 6; ++i) {
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(FixtureText(numbers[i].first)), i + 1);
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(FixtureText("Number")), i + 1);
    params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(numbers[i].second), i + 1);
  }
  UtDict* groupFile = store.CreateContainer(generated, FixtureText("801.utd"), false);
  UtDict* rows = store.CreateContainer(groupFile, FixtureText("tsGenQuestions"), false);
  store.SetValue(rows, ATOM_GeneratedContentTypeK, UtVariant((unsigned long)ATOM_Whole_Number_Equation), 0);
  store.SetValue(rows, ATOM_tsGenParams, UtVariant(params), 0);
  store.SetValue(rows, ATOM_SubLevelID, UtVariant(81ul), 0);
  store.SetValue(rows, ATOM_Level, UtVariant(1ul), 0);
  store.SetValue(rows, ATOM_SkillAddress, UtVariant(FixtureText("1:2:3:8")), 0);
  UtData groupRows, subLevels;
  groupRows.SetValue(nullptr, ATOM_GroupID, UtVariant(801ul), 0);
  groupRows.SetValue(nullptr, ATOM_ContentFormatNameK, UtVariant((unsigned long)ATOM_MCContent), 0);
  subLevels.SetValue(nullptr, ATOM_SubLevel, UtVariant(1ul), 0);
  subLevels.SetValue(nullptr, ATOM_SubLevelID, UtVariant(81ul), 0);
  subLevels.SetValue(nullptr, ATOM_tsGeneratedGroup, UtVariant(groupRows), 0);
  UtDict* levelFile = store.CreateContainer(level, FixtureText("12_tsLevel.utd"), false);
  UtDict* map = store.CreateContainer(levelFile, FixtureText("LevelMap"), false);
  store.SetValue(map, ATOM_tsSubLevel, UtVariant(subLevels), 0);
}

// The content store "ManagedContent" in that folder of the temporary
// location: the content lists and the skill 1:2:3:8 above. The save's result.
// More skills may join it under the subtopic 1:2:3 before it is saved.
inline int MakeAdditionContentStore(const std::string& folder,
                                    const std::function<void(UtData&, UtDict*)>& moreSkills = {}) {
  UtString name = FixtureText(folder.c_str());
  UtData store(R0_LOC_TEMP_ID, &name, FixtureText("ManagedContent"), true, false);
  store.CreateContainer(store.CreateContainer(nullptr, FixtureText("Content"), true), FixtureText("Lists"), true);
  UtDict* subTopic = store.CreateContainer(nullptr, FixtureText("SkillTree"), true);
  for (const char* id : {"1", "2", "3"}) subTopic = store.CreateContainer(subTopic, FixtureText(id), true);
  MakeAdditionSkill(store, subTopic);
  if (moreSkills) moreSkills(store, subTopic);
  return store.Save();
}
