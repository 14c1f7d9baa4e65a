// The archive builder: a manifest's archive against bytes typed by hand,
// what the manifest language accepts and the errors it reports, and the
// command-line program run on a manifest, its archive then read by the
// engine.
#include "ArchiveTestSupport.h"
#include "ArcManifest.h"
#include "DrawObjectWriter.h"
#include "ProWriter.h"
#include "SqTestFiles.h"
#include "SqRunProgram.h"

#include <string>

using archivetest::Hex;

namespace {

// The archive of a manifest, or the error it gives.
std::string BuildManifest(const std::string& manifest, ArcBytes* bytes, const std::string& folder = "") {
  // Either step can fail: parsing comes first, and building is skipped if it fails. An empty
  // result means success, so tests compare it with \"\" to get the message printed on failure.
  ArcChunk top;
  std::string error;
  if (!ArcParseManifest(manifest, folder, &top, &error) || !ArcBuild(top, bytes, nullptr, &error)) return error;
  return "";
}

const char kManifest[] =
    "# an on-demand table, a chunk to skip and a block\n"
    "cat\n"
    "  riff MlFm pool 2 first 7\n"
    "    entry u32 1 0x0A0B0C0D\n"
    "    entry empty\n"
    "  end\n"
    "  chunk JUNK u8 1 2 3\n"
    "  form StFm version 0.0\n"
    "    data u16 0x1234 text \"ab\"\n"
    "  end\n"
    "end\n";

TEST(ArchiveBuilder, ManifestArchiveMatchesTheLayoutByteForByte) {
  // Sizes count what follows the size word. For the cat that is 4 for its type, 8 + 56 for the
  // riff, 8 + 7 for JUNK and 8 + 28 for the form, 119 in all, so the odd JUNK chunk gets no
  // padding. The table's data size of 24 covers its 16-byte head and two positions but not the
  // on-demand entry. That entry's position counts from the start of the file: 12 + 12 + 20 + 24 =
  // 68.
  const ArcBytes expected = Hex(
      "43415420 00000077 20202020"                    // "CAT ", size 119
      "52494646 38000000 4D6C466D"                    // "RIFF", size 56, "MlFm"
      "4D6C466D 00000000 00010010 02000000 18000000"  // version 1.0, pool 2, data size 24
      "4D6C466D 20000000 07000000 0000 0200"          // table head: length 32 to the chunk's end, first id 7, count 2
      "44000000 FFFFFFFF"                             // file position 68, empty
      "01000000 0D0C0B0A"                             // the entry, little-endian
      "4A554E4B 00000007 20202020 010203"             // "JUNK", size 7
      "464F524D 0000001C 5374466D"                    // "FORM", size 28, "StFm"
      "5374466D 00000000 10000000 00000001 00000004"  // version 0.0, pool 1, data size 4
      "1234 6162");
  ArcBytes bytes;
  ASSERT_EQ(BuildManifest(kManifest, &bytes), "");
  EXPECT_EQ(bytes, expected);
}

TEST(ArchiveBuilder, ResidentEntriesStartOnFourByteBoundariesOfTheirTable) {
  ArcChunk table = ArcMakeTable("SsFm", false, 1, 0, {ArcData().U8(1), std::nullopt, ArcData().U16(2)});
  // The code goes into the header and the table head only; the chunk's own type stays SsFm.
  table.code = "Code";
  table.version = ArcVersion(2, 3);
  ArcBytes bytes;
  std::vector<ArcMark> marks;
  std::string error;
  ASSERT_TRUE(ArcBuild(table, &bytes, &marks, &error)) << error;
  // Resident offsets count from the table head, unlike the file positions of an on-demand table.
  // The head takes 16 bytes and three offsets 12, so the first entry is at 28 = 0x1C. Its single
  // byte is padded to 4, which puts the third at 32 = 0x20. The absent entry is FFFFFFFF and takes
  // no room.
  EXPECT_EQ(bytes, Hex("464F524D 0000003C 5373466D"
                       "436F6465 00000000 10000203 00000001 00000024"  // code "Code", version 2.3, data size 36
                       "436F6465 00000024 00000000 0000 0003"
                       "0000001C FFFFFFFF 00000020"  // offsets from the table head
                       "01000000 00020000"));        // each entry padded to 4 bytes
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[2].what, "table head");
  EXPECT_EQ(marks[2].offset, 32u);
  EXPECT_EQ(marks[2].size, 28u);
}

TEST(ArchiveBuilder, ManifestValuesAndOptions) {
  // A width word holds until the next one, so u8 covers both 010 and -1. 010 is decimal ten, not
  // octal, and negative values are stored as two's complement of their width. The + line extends
  // the entry above it instead of starting a new one.
  const char manifest[] =
      "riff TbFm flags 0x102 first 65536 code Abcd  # the whole flags word\n"
      "  entry u8 010 -1 u16 -2 u32 -3 f32 1.5 zeros 2 text \"q\\\"\\\\\"\n"
      "  + u8 9\n"
      "end\n";
  ArcBytes bytes;
  ASSERT_EQ(BuildManifest(manifest, &bytes), "");
  ArcChunk same = ArcMakeTable("TbFm", true, 0x102, 65536,
                               {ArcData().U8(10).U8(0xFF).U16(0xFFFE).U32(0xFFFFFFFD).F32(1.5f).Zeros(2).Text("q\"\\").U8(9)});
  same.code = "Abcd";
  ArcBytes expected;
  ASSERT_TRUE(ArcBuild(same, &expected, nullptr, nullptr));
  EXPECT_EQ(bytes, expected);
}

// A model file becomes a draw-object resource: type 1, kind 32, size, no
// blocks and no levels, the image from byte 28.
TEST(ArchiveBuilder, DrawObjectValuesWrapAModelFile) {
  const std::vector<uint8_t> pro = PwWriteModel(PwTriangleModel("tri"));
  const std::string folder = SqTempFolder();
  ASSERT_TRUE(PwSaveFile(folder + "\\tri.pro", pro));
  ArcBytes bytes;
  ASSERT_EQ(BuildManifest("riff DoFm\n  data drawobject tri.pro\nend\n", &bytes, folder), "");
  const std::vector<uint8_t> blob = DwWriteModel({pro, {}, {}, {}});
  ArcBytes expected;
  ASSERT_TRUE(ArcBuild(ArcMakeBlock("DoFm", true, 1, ArcData().Raw(blob)), &expected, nullptr, nullptr));
  EXPECT_EQ(bytes, expected);
  // The size leaves out the two words in front of it and itself: of the 28 bytes before the image,
  // 20 are counted. The test writes only its two low bytes, so the model has to stay under 65536 -
  // 20 bytes.
  const uint32_t size = uint32_t(pro.size() + 20);
  ArcBytes head = Hex("01 20 00 00");
  head.insert(head.end(), {uint8_t(size), uint8_t(size >> 8), 0, 0});
  head.resize(28, 0);
  EXPECT_EQ(ArcBytes(blob.begin(), blob.begin() + 28), head);
  EXPECT_EQ(ArcBytes(blob.begin() + 28, blob.end()), pro);
  remove((folder + "\\tri.pro").c_str());
}

TEST(ArchiveBuilder, ManifestErrorsNameTheirLine) {
  struct Case {
    const char* manifest;
    const char* error;
  };
  // Messages about a statement carry its line number; those about the manifest as a whole or about
  // a chunk's code do not. The range cases sit just past the limit: 256 for a version part, 16 for
  // a pool, 65536 for a u16.
  const Case cases[] = {
      {"", "the manifest describes no chunk"},
      {"cat\n", "a cat or form without its end"},
      {"end\n", "line 1: end without cat or form"},
      {"bogus\n", "line 1: unknown statement bogus"},
      {"entry u8 1\n", "line 1: entry outside a form"},
      {"+ u8 1\n", "line 1: + follows no entry or data"},
      {"form SsFm\n entry u32 1\n data u32 2\nend\n", "line 3: a form is a table or a block, not both"},
      {"form SsFm\n cat\nend\n", "line 2: a cat inside a form"},
      {"form SsFm version 2\nend\n", "line 1: version needs MAJOR.MINOR"},
      {"form SsFm version 1.256\nend\n", "line 1: \"256\" is not a number in range"},
      {"form SsFm pool 16\nend\n", "line 1: \"16\" is not a number in range"},
      {"form SsFm shape 1\nend\n", "line 1: unknown option shape"},
      {"form SsFm pool\nend\n", "line 1: pool needs a value"},
      {"form SsFm\n entry u16 65536\nend\n", "line 2: \"65536\" is not a number in range"},
      {"form SsFm\n entry u8 08x\nend\n", "line 2: \"08x\" is not a number in range"},
      {"form SsFm\n entry 5\nend\n", "line 2: \"5\" is neither a width word nor a value"},
      {"form SsFm\n entry text \"open\nend\n", "line 2: text without its closing quote"},
      {"form SsFm\n entry text\nend\n", "line 2: text needs a quoted text"},
      {"form SsFm\n entry file\nend\n", "line 2: file needs a path"},
      {"form SsFm\n entry file missing.bin\nend\n", "line 2: cannot read missing.bin"},
      {"form SsFm\n entry drawobject\nend\n", "line 2: drawobject needs a path"},
      {"form SsFm\nend\nform SsFm\nend\n", "line 3: an archive holds one top chunk; put them in a cat"},
      {"form Ss\nend\n", "\"Ss\" is not a four-character code"},
      {"chunk TOOLONG\n", "\"TOOLONG\" is not a four-character code"},
  };
  for (const Case& c : cases) {
    ArcBytes bytes;
    EXPECT_EQ(BuildManifest(c.manifest, &bytes), c.error) << c.manifest;
    // A failed manifest must leave no partial archive behind in the output.
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(ArchiveBuilder, TableOfMoreThan65535EntriesIsRefused) {
  // The table head stores its entry count in 16 bits, so 65535 is the most it can hold. Absent
  // entries are enough here, because they count like others; taking one away makes the table
  // valid.
  ArcChunk table = ArcMakeTable("SsFm", false, 1, 0, std::vector<std::optional<ArcData>>(65536));
  ArcBytes bytes;
  std::string error;
  EXPECT_FALSE(ArcBuild(table, &bytes, nullptr, &error));
  EXPECT_EQ(error, "table SsFm holds more than 65535 entries");
  table.entries.pop_back();
  EXPECT_TRUE(ArcBuild(table, &bytes, nullptr, &error));
}

class ArchiveTool : public archivetest::ArchiveTest {
protected:
  // Runs the tool beside this program in the test's folder; its exit code,
  // or -1.
  int Run(const std::string& arguments) { return SqRunProgram("sqarc.exe", arguments, m_root, "", 60000); }
};

TEST_F(ArchiveTool, WritesTheManifestsArchiveWhichTheEngineReads) {
  Write("settings.bin", Hex("0007 00FF 0003 0004"));
  // The entry is 8 bytes from the file, two floats and three words: 8 + 8 + 12 = 28, the length
  // checked below. A form is big-endian and the file's bytes are copied as they are, so
  // settings.bin has to be written big-endian itself.
  SqWriteFile(PathOf("game.txt"),
              "cat\n"
              "  form SsFm version 2.0 first 4\n"
              "    entry file settings.bin\n"
              "    + f32 0.5 2 u32 0 0 0\n"
              "  end\n"
              "end\n");
  ASSERT_EQ(Run("game.txt game.bfr"), 0);

  archivetest::Manager manager;
  ASSERT_EQ(Load(manager, "game.bfr"), 0);
  uint32_t length = 0;
  // The id is the resident base 0x80000000 plus the table's first id, 4.
  const uint16_t* fields = static_cast<const uint16_t*>(manager.Get("SsFm", 0x80000004, &length));
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(length, 28u);
  EXPECT_EQ(fields[0], 7);
  EXPECT_EQ(fields[1], 255);
}

TEST_F(ArchiveTool, BadManifestWritesNoArchive) {
  SqWriteFile(PathOf("bad.txt"), "form SsFm\n");
  // Exit code 1 stands for a manifest that cannot be read or built, 2 for a wrong number of
  // arguments.
  EXPECT_EQ(Run("bad.txt bad.bfr"), 1);
  EXPECT_FALSE(SqExists(PathOf("bad.bfr")));
  EXPECT_EQ(Run("missing.txt out.bfr"), 1);
  EXPECT_EQ(Run("only-one-argument"), 2);
}

}  // namespace
