// sqfuzz: the short deterministic sweep of every reader finds nothing, and
// every input a sweep once found (tests/fixtures/<reader>/) stays mended.
#include "SqRunProgram.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs sqfuzz.exe in a scratch folder, once as a short sweep and once as a replay of the stored
// fixtures, and checks both the exit code and the captured text. Run reads the output file back
// only after the program has ended.
class SweepTool : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = SqTestFolder("sqfuzz");
    CreateDirectoryA(m_root.c_str(), nullptr);
  }
  void TearDown() override { SqRemoveTree(m_root); }

  int Run(const std::string& arguments, std::string* output) {
    std::string path = m_root + "\\output.txt";
    int code = SqRunProgram("sqfuzz.exe", arguments, m_root, path, 1200000);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    *output = text.str();
    return code;
  }

  std::string m_root;
};

TEST_F(SweepTool, ShortSweepOfEveryReaderFindsNothing) {
  std::string output;
  EXPECT_EQ(Run("500 1", &output), 0) << output;
  EXPECT_NE(output.find("summary:"), std::string::npos) << output;
  EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
  std::string list;
  ASSERT_EQ(Run("--list", &list), 0);
  std::istringstream names(list);
  // The line break before and the space after keep a name from matching as part of a longer one.
  for (std::string name; std::getline(names, name);)
    EXPECT_NE(output.find("\n" + name + " "), std::string::npos) << name << " has no line in\n" << output;
}

TEST_F(SweepTool, EveryInputASweepFoundIsHandledSafely) {
  std::string output;
  EXPECT_EQ(Run("--replay-all \"" SQ_FIXTURES_DIR "\"", &output), 0) << output;
  // Exit code 0 alone would not show that any fixture was replayed, so one expected name is looked
  // for.
  EXPECT_NE(output.find("dict-block"), std::string::npos) << output;
}

}  // namespace
