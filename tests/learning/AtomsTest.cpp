// Key atoms are the key ids that the store and the message reader compute
// for the same texts at run time.
#include "TallyAtoms.h"

#include "R0Hash.h"
#include "UtString.h"

#include <gtest/gtest.h>

namespace {

TEST(AtomsTest, AtomsAreTheKeyIdsOfTheirTexts) {
  struct Case {
    uint32_t atom;
    const char* text;
  } cases[] = {
      {ATOM_msg, "msg"},
      {ATOM_Practice_in_Order, "Practice in Order"},
      {ATOM_Practice_Unordered, "Practice (Unordered)"},
      {ATOM_Leading_Vowel, "Leading Vowel"},
      {ATOM_CI_List, "CI List"},
      {ATOM_Equals, "="},
      {ATOM_Number_or_Equation_or_Exp_Form, "Number or Equation or Exp Form"},
      {ATOM_tsContentPrompts, "tsContentPrompts"},
      {ATOM_Date, "Date"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.atom, R0HashString(c.text)) << c.text;
    UtString text(c.text, R0_STRING_ANSI);
    EXPECT_EQ(c.atom, text.GetHash()) << c.text;
  }
  EXPECT_EQ(ATOM_USER_NAME, R0HashCRC32("USER_NAME", 9));
  EXPECT_EQ(ATOM_DATA_NAME, R0HashCRC32("DATA_NAME", 9));
  EXPECT_NE(ATOM_Practice_in_Order, ATOM_Practice_Unordered);
}

}  // namespace
