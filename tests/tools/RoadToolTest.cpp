// sqroad: the program run from beside this one over the road's content
// folder, its printed steps read back; and a content folder that is missing.
#include "RoadFixture.h"
#include "SqRunProgram.h"

#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs sqroad.exe and judges it by the lines it prints: one test follows a whole lesson, its save
// and the reopening that reads the save back, the other a start that must fail. Run sends output
// and errors to a log, ReadLines turns the log into the shared lines, and Line and Printed answer
// from those, so they speak of the latest run only. The folders come from RoadFixture.
class RoadTool : public RoadFixture {
protected:
  // Runs sqroad with the arguments, its output and errors going to one file
  // of the test's; its exit code, or -1.
  int Run(const std::string& arguments) {
    // The log lies in the content root itself, so that folder has to exist even in the test of a
    // missing one, which names a subfolder of it.
    std::string log = contentRoot + "\\sqroad.log";
    int code = SqRunProgram("sqroad.exe", arguments, "", log);
    ReadLines(log);
    return code;
  }

  void ReadLines(const std::string& path) {
    // Cleared before the file is opened, so a log that cannot be read leaves no lines rather than
    // those of an earlier run.
    lines.clear();
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    fclose(file);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      // The file is read in binary and getline removes only the '\n', so a CRLF ending leaves a
      // '\r' that would spoil the exact comparison of Printed.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }

  // The printed line that starts with the text, or "" when none does.
  std::string Line(const std::string& start) const {
    // A line shorter than the text does not match, and the first match wins: "Initialize" would
    // find the start, not the reopen.
    for (const std::string& line : lines)
      if (line.compare(0, start.size(), start) == 0) return line;
    return "";
  }

  std::string Printed() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;
};

TEST_F(RoadTool, WalksTheRoadAndFindsTheRoundThePlaceAndTheSaveAgain) {
  ASSERT_EQ(Run("\"" + contentRoot + "\" \"" + usersRoot + "\" Ann"), 0) << Printed();

  // Every step that answers true, in the road's order, the reopen included.
  const char* const steps[] = {"Initialize -> 1: application \"Road\"",
                               "SetCurrentUser(\"Ann\") -> 1",
                               "SetCurrentLessonPacket(1) -> 1: \"Packet 1\"",
                               "SetCurrentLesson(1) -> 1: \"Lesson 1\"",
                               "ConnectActivity(multiple choice) -> 1",
                               "BeginRound (no result): round begun",
                               "GetContent(3) -> 3: first question \"",
                               "SetResultFailure(\"1:2:3:8\", level 1, sublevel 81) -> 1: picked \"",
                               "EndRound(not completed) -> 0: lesson not completed, no intervention",
                               "SetProductValue(\"GameSave\", \"contentIndex\", 1) -> 1",
                               "SetProductValue(\"GameSave\", \"levelIndex\", 1) -> 1",
                               "DisconnectActivity -> 0: users saved",
                               "reopen",
                               "Initialize -> 1",
                               "SetCurrentUser(\"Ann\") -> 1",
                               "GetCurrentLessonPacket -> 1: product pack 1, packet 1, lesson 1",
                               "GetProductValue(\"GameSave\", \"contentIndex\") -> 1: 1",
                               "GetProductValue(\"GameSave\", \"levelIndex\") -> 1: 1",
                               "CreateProgressSummary -> 1: last round 0 right, 1 wrong, 0 percent, not completed",
                               "road complete"};
  // Stops here on a different count, because the loop below uses the index of a line for steps as
  // well.
  ASSERT_EQ(lines.size(), std::size(steps)) << Printed();
  // Only as much of a line is compared as the step spells out, since some lines go on with a
  // question or pick that the table cannot know.
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, std::string(steps[i]).size()), steps[i]) << "line " << i;

  // The question is an addition of 1 to 5 and 1 to 5; the pick is not its sum.
  long a = 0, b = 0, picked = 0;
  // Both numbers must be read, as the checks below depend on them. With "2 + 3 =" a is 2 and b is
  // 3, and the line must also hold "5" marked as correct.
  ASSERT_EQ(std::sscanf(Line("GetContent").c_str(), "GetContent(3) -> 3: first question \"%ld + %ld =", &a, &b), 2)
      << Line("GetContent");
  EXPECT_TRUE(a >= 1 && a <= 5 && b >= 1 && b <= 5) << Line("GetContent");
  EXPECT_NE(Line("GetContent").find("\"" + std::to_string(a + b) + "\" (correct)"), std::string::npos)
      << Line("GetContent");
  const std::string pick = Line("SetResultFailure");
  const char* pickFormat = "SetResultFailure(\"1:2:3:8\", level 1, sublevel 81) -> 1: picked \"%ld\"";
  ASSERT_EQ(std::sscanf(pick.c_str(), pickFormat, &picked), 1) << pick;
  EXPECT_NE(picked, a + b);
  EXPECT_TRUE(SqIsDirectory(usersRoot + "\\BFRecords")) << "the records lie in the folder named";
  EXPECT_FALSE(SqExists(SqProgramFolder() + "\\sqroad.ini")) << "the folders are in its INI only while it starts";
}

TEST_F(RoadTool, AMissingContentFolderIsNamedAndFails) {
  const std::string missing = contentRoot + "\\missing";
  EXPECT_EQ(Run("\"" + missing + "\" \"" + usersRoot + "\""), 1);
  // The whole output is compared, so no step may be printed before or after the message.
  EXPECT_EQ(Printed(), "sqroad: the content folder " + missing + " does not exist\n");
  EXPECT_FALSE(SqExists(usersRoot)) << "nothing is made for a road that cannot start";
}

}  // namespace
