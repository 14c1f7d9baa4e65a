// sqasm: the program run from beside this one writes what the assembler's
// library writes, and a bad source gives its line and no image.
#include "AsmAssembler.h"
#include "SqRunProgram.h"

namespace {

// Runs sqasm.exe as a separate process in a scratch folder and compares the file it writes, its
// error text and its exit code with what is expected, taking the good image from a direct call of
// AsmAssemble. SetUp makes the folder and TearDown removes it, so a source has to be written there
// before Run names it by its bare file name. The table test further down needs no folder: it hands
// faulty sources straight to AsmAssemble and compares the messages exactly.
class AsmTool : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = SqTestFolder("sqasm");
    CreateDirectoryA(m_root.c_str(), nullptr);
  }
  void TearDown() override { SqRemoveTree(m_root); }

  std::string PathOf(const char* name) const { return m_root + "\\" + name; }

  // Runs the tool in the test's folder, its errors going to errors.txt.
  int Run(const std::string& arguments) { return SqRunProgram("sqasm.exe", arguments, m_root, PathOf("errors.txt")); }

  std::string m_root;
};

// Two cells are pushed, the text's address and the argument size 4, so stack 8 takes both off
// again before retn.
const char* kSource = ".main main\n.native print\n.data\nhi: .packed \"hi\"\n.code\n"
                      "main: proc\npush.c hi\npush.c 4\nsysreq.c print\nstack 8\nretn\n";

TEST_F(AsmTool, WritesTheLibrarysImageInEachForm) {
  SqWriteFile(PathOf("hello.sqs"), kSource);
  // These options have to say the same as the command line below, or the two images would differ
  // through no fault of the tool.
  AsmOptions options;
  options.compact = true;
  options.defsize = 24;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(AsmAssemble(kSource, options, &expected, nullptr));
  ASSERT_EQ(Run("--compact --defsize 24 hello.sqs hello.amx"), 0);
  EXPECT_EQ(SqReadFile(PathOf("hello.amx")), std::string(expected.begin(), expected.end()));
}

TEST_F(AsmTool, BadSourceNamesItsLineAndWritesNothing) {
  SqWriteFile(PathOf("bad.sqs"), ".code\nmain: proc\n  jump nowhere\nretn\n");
  EXPECT_EQ(Run("bad.sqs bad.amx"), 1);
  EXPECT_NE(SqReadFile(PathOf("errors.txt")).find("line 3: unknown label \"nowhere\""), std::string::npos);
  // A failed run must leave no file behind, not even an empty or partial one.
  EXPECT_FALSE(SqExists(PathOf("bad.amx")));
  // Exit code 2 is for a wrong argument count, 1 for a source that does not assemble.
  EXPECT_EQ(Run("only-one-argument"), 2);
}

}  // namespace

namespace {

TEST(AsmAssembler, ErrorsNameTheLineAndTheFault) {
  struct Case {
    const char* source;
    int defsize;
    const char* error;
  } cases[] = {
      {".code\n\nfrob 1\n", 8, "line 3: unknown instruction \"frob\""},
      {".code\nconst.pri\n", 8, "line 2: const.pri takes one operand"},
      {".code\nretn 4\n", 8, "line 2: retn takes no operand"},
      {".code\nsysreq.c print\n", 8, "line 2: unknown native \"print\""},
      {".code\na: nop\na: nop\n", 8, "line 3: label \"a\" defined twice"},
      {".data\nproc\n", 8, "line 2: instruction in the data section"},
      {".code\n.cell 1\n", 8, "line 2: .cell outside the data section"},
      {".data\n.string \"open\n", 8, "line 2: unterminated text"},
      {".code\nconst.pri 0x100000000\n", 8, "line 2: bad operand \"0x100000000\""},
      {".code\njrel d\n.data\nd: .cell 0\n", 8, "line 2: jrel to a data label"},
      {".public twentycharacterslong\n.code\ntwentycharacterslong: retn\n", 24,
       "line 1: name \"twentycharacterslong\" is too long"},
      {".native n\n.native n\n", 8, "line 2: \"n\" declared twice"},
      {".main start\n", 8, "line 1: no code label \"start\" for main"},
      {".pubvar v f\n.code\nf: retn\n", 8, "line 1: no data label \"f\""},
      {".code\nf: proc\nconst.pri 1\n", 8, "line 3: the code ends with const.pri, which runs on past its end"},
      {".code\nretn\n", 16, "table entries are 8 or 24 bytes"},
  };
  for (const Case& c : cases) {
    AsmOptions options;
    options.defsize = c.defsize;
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(AsmAssemble(c.source, options, &image, &error)) << c.source;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
