// sqpro and sqchr: a model from a description and an archive from files,
// read back by the 3D library's readers.
#include "PR_Memory.h"
#include "PR_Object.h"
#include "PR_ReadPRO.h"
#include "PR_SegmentBuffer.h"
#include "R0CHR_Archive.h"
#include "R0MemFile.h"
#include "SqRunProgram.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

namespace {

// Runs sqpro.exe and sqchr.exe on small inputs written to a scratch folder and checks their output
// by loading it again: PR_ReadPROFile for the model, the R0CHR archive calls for the archive. Run
// starts a program in that folder, so arguments are bare file names while the test itself reaches
// the same files through Path. Both tests end with inputs that have to fail, where 1 means bad or
// missing input and 2 a wrong argument count.
class ModelTool : public ::testing::Test {
protected:
  std::string folder = SqTestFolder("modeltool");
  void SetUp() override { CreateDirectoryA(folder.c_str(), nullptr); }
  void TearDown() override { SqRemoveTree(folder); }
  std::string Path(const std::string& name) { return folder + "\\" + name; }
  int Run(const std::string& program, const std::string& arguments) {
    return SqRunProgram(program, arguments, folder, "", 60000);
  }
};

TEST_F(ModelTool, SqproWritesTheDescribedModel) {
  SqWriteFile(Path("box.txt"),
              "model box   # a comment\n"
              "material 0x1234\n"
              "segment lid\n"
              "flags 512\n"
              "pivot 1 2 3\n"
              "vertex 0 0 0\n"
              "vertex 4 0 0 0 1024 0\n"
              "vertex 0 4 0\n"
              "face 0 1 2 0\n"
              "rotkey 10 0 0 0 1\n"
              "poskey 20 1 1 1\n"
              "buffers\n");
  ASSERT_EQ(Run("sqpro.exe", "box.txt box.pro"), 0);
  PR_Object* model = PR_ReadPROFile(Path("box.pro").c_str());
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->name, "box");
  const PR_Segment& lid = model->segments[0];
  EXPECT_STREQ(lid.name, "lid");
  // Tests the one bit, 512, so other flags may be set beside it.
  EXPECT_NE(lid.flags & 512u, 0u);
  EXPECT_EQ(lid.pivot[1], 2.0f);
  EXPECT_EQ(lid.vertices[1].normal[1], 1024);
  EXPECT_EQ(lid.faceCount, 1);
  // The position key at 20 is later than the rotation key at 10, so it gives the last time.
  EXPECT_EQ(model->lastKeyTime, 20);
  ASSERT_NE(model->segmentBuffers, nullptr);
  EXPECT_EQ(model->segmentBuffers[0].groups[0].batches->vertexCount, 3);
  PR_FreeObject(model);

  SqWriteFile(Path("bad.txt"), "segment s\nface 0 1 2\n");
  EXPECT_EQ(Run("sqpro.exe", "bad.txt bad.pro"), 1) << "a face before its vertices";
  EXPECT_FALSE(SqExists(Path("bad.pro")));
  EXPECT_EQ(Run("sqpro.exe", "missing.txt out.pro"), 1);
  EXPECT_EQ(Run("sqpro.exe", "one-argument"), 2);
}

TEST_F(ModelTool, SqchrWritesAnArchiveOfItsFiles) {
  SqWriteFile(Path("hero.SCR"), "SCALE 2 2 2\n");
  SqWriteFile(Path("walk.mot"), "");
  // The second options string ends in a space because the archive's name is appended directly to
  // it. Both passes write the same hero.chr.
  for (const char* options : {"", "-3 -seed 77 "}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(Run("sqchr.exe", std::string(options) + "hero.chr hero.SCR walk.mot"), 0);
    R0MemFile* archive = R0MemFileOpen(Path("hero.chr").c_str());
    ASSERT_NE(archive, nullptr);
    R0CHR_SetArchiveFile(archive);
    R0CHR_ArchiveBegin("hero.chr");
    ASSERT_EQ(R0CHR_ArchiveEntryCount(), 2);
    char name[64];
    // Names come back in upper case however the file was spelled, while the size lookups below
    // find them by lower-case names.
    EXPECT_STREQ(R0CHR_ArchiveEntryName(0, name), "HERO.SCR");
    EXPECT_STREQ(R0CHR_ArchiveEntryName(1, name), "WALK.MOT");
    EXPECT_EQ(R0CHR_ArchiveEntrySize("hero.scr"), 12);
    // An empty file still gets its entry, with size 0.
    EXPECT_EQ(R0CHR_ArchiveEntrySize("walk.mot"), 0);
    R0CHR_ArchiveEnd();
    // The archive code lets go of the file before it is closed, so it keeps no pointer to a closed
    // one.
    R0CHR_SetArchiveFile(nullptr);
    R0MemFileClose(archive);
  }
  SqWriteFile(Path("a-name-too-long.txt"), "x");
  EXPECT_EQ(Run("sqchr.exe", "-3 x.chr a-name-too-long.txt"), 1) << "15 characters in a version-3 row";
  EXPECT_EQ(Run("sqchr.exe", "x.chr missing.txt"), 1);
  EXPECT_EQ(Run("sqchr.exe", ""), 2);
}

}  // namespace
