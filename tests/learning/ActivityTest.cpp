// Activity rows and their typed parameters, built as the content store
// holds them: the types told by the first letter of ValueType, numbers
// stored either way, missing values, the multiple-choice answer counts and
// copies that keep everything.
#include "CMActivity.h"

#include "TallyAtoms.h"
#include "UtData.h"
#include "UtDict.h"

#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

UtString Str(const char* text) { return UtString(text, R0_STRING_ANSI); }

// One parameter row: name, ValueType, and one value field.
UtData ParamRow(const char* type, uint32_t valueKey, const UtVariant& value) {
  UtData table;
  table.SetValue(nullptr, ATOM_Parameter, UtVariant(Str("Speed")), 0);
  table.SetValue(nullptr, ATOM_ValueType, UtVariant(Str(type)), 0);
  // A key of 0 leaves the value cell out altogether, which is how the cases without a value are
  // made.
  if (valueKey) table.SetValue(nullptr, valueKey, value, 0);
  return table;
}

TEST(ActivityTest, ParameterTypes) {
  // The last three fields are what Load must produce. A string or a decimal may lack its value and
  // still load, with type NONE, while a content item without an id is refused. Both content-item
  // kinds hold an unsigned id, so only ciKind tells an item from a list.
  struct Case {
    const char* name;
    const char* type;
    uint32_t valueKey;
    UtVariant stored;
    bool loaded;
    uint32_t valueType, ciKind;
  } cases[] = {
      {"string", "String", ATOM_ValueString, UtVariant(Str("fast")), true, UT_TYPE_STRING, 0},
      {"signed number", "Number", ATOM_ValueNumber, UtVariant(-3l), true, UT_TYPE_SLONG, 0},
      {"number stored unsigned", "Number", ATOM_ValueNumber, UtVariant(0xFFFFFFFEul), true, UT_TYPE_SLONG, 0},
      {"decimal", "Decimal", ATOM_ValueDecimal, UtVariant(2.5f), true, UT_TYPE_FLOAT, 0},
      {"decimal without value", "Decimal", 0, UtVariant(), true, UT_TYPE_NONE, 0},
      {"string without value", "String", 0, UtVariant(), true, UT_TYPE_NONE, 0},
      {"content item", "CI", ATOM_ValueCI, UtVariant(77ul), true, UT_TYPE_ULONG, ATOM_CI},
      {"content-item list", "CI List", ATOM_ValueCIList, UtVariant(257ul), true, UT_TYPE_ULONG, ATOM_CI_List},
      {"content item without id", "CI", 0, UtVariant(), false, UT_TYPE_NONE, 0},
      {"unknown type", "Vector", ATOM_ValueString, UtVariant(Str("x")), false, UT_TYPE_NONE, 0},
  };
  for (const Case& c : cases) {
    UtData table = ParamRow(c.type, c.valueKey, c.stored);
    CMParam param;
    EXPECT_EQ(param.Load(&table, 0), c.loaded) << c.name;
    EXPECT_EQ(param.GetValue().GetType(), c.valueType) << c.name;
    EXPECT_EQ(param.GetCIKind(), c.ciKind) << c.name;
    // The name is checked for the refused rows as well: Load fills it in even when it returns
    // false.
    EXPECT_EQ(SqTextOf(param.GetName()), "Speed") << c.name;
  }
  UtData unsignedNumber = ParamRow("Number", ATOM_ValueNumber, UtVariant(0xFFFFFFFEul));
  // 0xFFFFFFFE, stored unsigned, has the same 32 bits as -2. The parameter must come out signed
  // whichever way the number was stored.
  EXPECT_EQ(CMParam(&unsignedNumber, 0).GetValue().GetS32(), -2);
}

// An activity row of an activity table, with optional answer counts and
// parameters.
struct ActivityTable {
  UtData data;
  void set(uint32_t key, const UtVariant& value) { data.SetValue(nullptr, key, value, 0); }
};

TEST(ActivityTest, ActivityRows) {
  ActivityTable t;
  t.set(ATOM_ActivityName, UtVariant(Str("Chase")));
  t.set(ATOM_TwoPlayer, UtVariant(1ul));
  // The cast gives the atom the same unsigned long type as the ul literals around it, so the cell
  // is stored as an unsigned number.
  t.set(ATOM_Platform, UtVariant((unsigned long)ATOM_Director));
  t.set(ATOM_GameType, UtVariant(5ul));
  t.set(ATOM_PromptType, UtVariant(6ul));
  t.set(ATOM_LaunchData, UtVariant(Str("level=3")));
  t.set(ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent));
  t.set(ATOM_MinCorrectAns, UtVariant(2ul));
  t.set(ATOM_MinDistractors, UtVariant(3ul));
  t.set(ATOM_MinTotalAns, UtVariant(4ul));  // below 2 + 3: raised
  t.set(ATOM_PreferredTotalAns, UtVariant(9ul));
  UtData params;
  const char* names[] = {"Speed", "Laps"};
  // Each pass fills one row of the nested table, giving Speed the value 10 and Laps 11.
  for (long row = 0; row < 2; ++row) {
    params.SetValue(nullptr, ATOM_Parameter, UtVariant(Str(names[row])), row);
    params.SetValue(nullptr, ATOM_ValueType, UtVariant(Str("Number")), row);
    params.SetValue(nullptr, ATOM_ValueNumber, UtVariant(long(row + 10)), row);
  }
  // The parameter table is itself the value of a single cell in the activity row.
  t.set(ATOM_tsActivityInfo, UtVariant(params));

  CMActivityInfo info;
  info.Load(&t.data, nullptr, 0);
  EXPECT_TRUE(info.GetTwoPlayer());
  EXPECT_EQ(info.GetPlatform(), ATOM_Director);
  EXPECT_EQ(info.GetGameType(), 5u);
  EXPECT_EQ(info.GetPromptType(), 6u);
  UtString text;
  info.GetLaunchData(&text);
  EXPECT_EQ(SqTextOf(text), "level=3");
  const CMMCParams* counts = info.GetMCParams();
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->minCorrectAns, 2u);
  EXPECT_EQ(counts->minDistractors, 3u);
  // The row has no cell for the preferred number of correct answers, so it takes the minimum, 2.
  EXPECT_EQ(counts->preferredCorrectAns, 2u);
  // The total can't be less than its parts: 2 correct answers and 3 distractors need 5, so the
  // stored 4 is raised. The preferred 9 already lies above that and stays.
  EXPECT_EQ(counts->minTotalAns, 5u);
  EXPECT_EQ(counts->preferredTotalAns, 9u);

  UtDict values;
  info.GetParams(&values);
  ASSERT_EQ(values.size(), 2u);
  // The parameters are keyed by the atom of their name, not by row number or text.
  EXPECT_EQ(values[TallyAtom("Speed")].GetS32(), 10);
  EXPECT_EQ(values[TallyAtom("Laps")].GetS32(), 11);

  // A copy keeps everything, the name and the answer counts included.
  CMActivityInfo copy(info);
  // The same string still holds the launch data, so a getter that wrote nothing would show up
  // here.
  copy.GetActivityName(&text);
  EXPECT_EQ(SqTextOf(text), "Chase");
  ASSERT_NE(copy.GetMCParams(), nullptr);
  EXPECT_EQ(copy.GetMCParams()->minTotalAns, 5u);
  UtDict copied;
  copy.GetParams(&copied);
  EXPECT_EQ(copied.size(), 2u);

  UtData name;
  copy.GetActivityNameContent(&name);
  UtVariant v;
  EXPECT_EQ(SqTextOf(name.GetValue(nullptr, ATOM_Text, v, 0).GetUtString()), "Chase");
  // The name is also given as a content row of its own. No id was stored for it in the activity
  // row, so this one is supplied by the class.
  EXPECT_EQ(name.GetValue(nullptr, ATOM_ContentItemID, v, 0).GetU32(), 0x800003E8ul);
}

TEST(ActivityTest, DefaultsAndRowsWithoutExtras) {
  CMActivityInfo fresh;
  // ATOM_Any holds for an object that was never loaded. Loading a row without a Platform cell
  // replaces it with 0, as the end of this test checks.
  EXPECT_EQ(fresh.GetPlatform(), ATOM_Any);
  EXPECT_EQ(fresh.GetContentFormat(), 0u);
  EXPECT_EQ(fresh.GetMCParams(), nullptr);

  ActivityTable t;
  t.set(ATOM_ContentFormat, UtVariant((unsigned long)ATOM_MCContent));
  CMActivityInfo info;
  info.Load(&t.data, nullptr, 0);
  // The multiple-choice format alone is enough to create the counts, even when the row has none of
  // their cells. The defaults are one correct answer and no distractors, which makes both totals
  // 1.
  ASSERT_NE(info.GetMCParams(), nullptr);
  const CMMCParams& c = *info.GetMCParams();
  EXPECT_EQ(std::vector<uint32_t>({c.minCorrectAns, c.minDistractors, c.preferredCorrectAns, c.minTotalAns,
                                   c.preferredTotalAns}),
            std::vector<uint32_t>({1, 0, 1, 1, 1}));
  EXPECT_TRUE(info.GetParamList().begin() == info.GetParamList().end()) << "no tsActivityInfo, no parameters";

  // Loading another row replaces what the first gave.
  ActivityTable plain;
  plain.set(ATOM_ContentFormat, UtVariant((unsigned long)ATOM_SeqContent));
  // The same object is loaded again on purpose: the counts from the multiple-choice row must not
  // survive a row of another format.
  info.Load(&plain.data, nullptr, 0);
  EXPECT_EQ(info.GetMCParams(), nullptr);
  EXPECT_EQ(info.GetPlatform(), 0u) << "a row without Platform";
}

}  // namespace
