// The writers of dictionary, table, id-map, sound and spline entries: a
// dictionary block against the bytes typed from its layout, and every kind
// of entry read back by the engine's own readers from archives of either
// byte order (the spline against a curve the engine computes itself).
#include "ArcForms.h"
#include "ArchiveTestSupport.h"
#include "MpSpline.h"
#include "R0Anim.h"
#include "RsIdRes.h"
#include "RsRecordForms.h"
#include "SqSound.h"
#include "UtVector3D.h"

#include <cstring>

using namespace archivetest;
using blocktest::Ansi;
using blocktest::Key;

namespace {

constexpr uint32_t kFirst = 0x80000000;  // the first entry of a resident table of pool 1

TEST(ArcForms, DictionaryAndTableBlocksMatchTheirLayoutsByteForByte) {
  // "Level" = 3 and "__name" = "Root", big-endian, ordered by key id.
  ArcData dict = ArcDictBlock({{Key("__name"), ArcValue::Text("Root")}, {Key("Level"), ArcValue::U(3)}});
  // The entries were given in the other order; 5B2BE317 is written before 893EE281 because it is
  // the smaller id. Each entry states its data size ahead of the data: 4 for the number, 8 for the
  // text, which is a length word of 4 and the four letters of Root.
  EXPECT_EQ(dict.Render(true), Hex("00000002 00000000 01000000"
                                   "5B2BE317 00000002 00000000 00000004 00000003"
                                   "893EE281 00000008 00000000 00000008 00000004 526F6F74"));
  // Two rows: an unsigned column with the default 5 (key 1), a text column (key 7).
  ArcData table = ArcTableBlock({{1, ArcValue::U32, {ArcValue::U(10), ArcValue::U(20)}, ArcValue::U(5)},
                                 {7, ArcValue::STRING, {ArcValue::Text("ab"), ArcValue::Text("")}, std::nullopt}},
                                true);
  // A column is a default flag, a type, a size, a row count, the default if there is one, the
  // values, and last its key. The size leaves the key out: the first column has 4 head words, the
  // default and 2 values, 7 * 4 = 28 = 0x1C. The second has no default: 16 bytes of head plus
  // texts of 16 and 12 make 44 = 0x2C. A text's own size includes its size word, so the empty one
  // takes 12.
  EXPECT_EQ(table.Render(false), Hex("02000000 00000000 02000000"
                                     "01000000 02000000 1C000000 02000000 05000000 0A000000 14000000 01000000"
                                     "00000000 08000000 2C000000 02000000"
                                     "10000000 02000000 00000000 61620000"  // value size, length, ANSI, "ab" and pad
                                     "0C000000 00000000 00000000"           // the empty text
                                     "07000000"));
}

class ArcFormsArchive : public ArchiveTest {};

TEST_F(ArcFormsArchive, DictionariesAndTablesReadBackThroughTheEngine) {
  // One entry for each kind of value under test. 0xFFFFFFF0 would turn negative if it were read
  // back as signed, and the inner dictionary checks that blocks nest.
  const std::vector<ArcDictEntry> entries = {
      {Key("count"), ArcValue::U(0xFFFFFFF0u)},
      {Key("offset"), ArcValue::S(-7)},
      {Key("speed"), ArcValue::F(1.5f)},
      {Key("name"), ArcValue::Text("abcde")},
      {Key("wide"), ArcValue::Text("Zo", true)},
      {Key("at"), ArcValue::Vector(1, -2, 0.5f)},
      {Key("inner"), ArcValue::Dict({{Key("deep"), ArcValue::U(9)}})},
  };
  const std::vector<ArcColumn> columns = {
      {1, ArcValue::U32, {ArcValue::U(10), ArcValue::U(20)}, std::nullopt},
      {2, ArcValue::S32, {ArcValue::S(-1), ArcValue::S(5)}, ArcValue::S(-3)},
      {3, ArcValue::F32, {ArcValue::F(0.25f), ArcValue::F(-8)}, std::nullopt},
      {4, ArcValue::STRING, {ArcValue::Text("level one"), ArcValue::Text("xy", true)}, std::nullopt},
      {5, ArcValue::VECTOR, {ArcValue::Vector(1, 2, 3), ArcValue::Vector(4, 5, 6)}, std::nullopt},
  };
  // The same flag goes to the blocks and to the table around them, since both have to be in one
  // byte order. A new manager in each pass keeps the first archive from answering for the second.
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "RIFF" : "FORM");
    Manager manager;
    ASSERT_EQ(WriteAndLoad(manager, "data.bfr",
                           Build(ArcMakeCat({Table("DtFm", little, RS_POOL_GLOBAL, 0, {ArcDictBlock(entries, little)}),
                                             Table("TbFm", little, RS_POOL_GLOBAL, 0,
                                                   {ArcTableBlock(columns, little)})}))),
              0);

    uint32_t length = 0;
    void* block = manager.Get("DtFm", kFirst, &length);
    ASSERT_NE(block, nullptr);
    UtDict dict;
    ASSERT_EQ(RsDictResRead(block, &dict, length), 0);
    EXPECT_EQ(dict.size(), entries.size());
    EXPECT_EQ(dict[Key("count")].GetU32Value(), 0xFFFFFFF0u);
    EXPECT_EQ(dict[Key("offset")].GetS32Value(), -7);
    EXPECT_EQ(dict[Key("speed")].GetF32Value(), 1.5f);
    EXPECT_EQ(blocktest::Text(dict[Key("name")].GetUtString()), "abcde");
    // The record is read directly to show that the text is still UTF-16 and was not converted. Its
    // length is in bytes, so it is halved: 4 bytes for the two characters.
    const R0String* wide = dict[Key("wide")].GetUtString().GetRecord();
    EXPECT_EQ(wide->encoding, uint32_t(R0_STRING_UTF16));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide->data), wide->length / 2), L"Zo");
    UtVector3D at = dict[Key("at")].GetMpVector3D();
    EXPECT_TRUE(at.x == 1 && at.y == -2 && at.z == 0.5f);
    EXPECT_EQ(dict[Key("inner")].GetUtDict()[Key("deep")].GetU32Value(), 9u);
    // Gives back what Get handed out, under the same code and id, after the last use of the block.
    manager.Put("DtFm", kFirst);

    block = manager.Get("TbFm", kFirst, &length);
    ASSERT_NE(block, nullptr);
    UtTable table;
    ASSERT_EQ(RsTableResRead(block, &table, length), 0);
    ASSERT_EQ(table.GetRowCount(), 2u);
    unsigned long u = 0;
    long s = 0;
    float f = 0;
    // Cells are addressed by row and then column, both from 0, and not by column key: column 4 is
    // the one with key 5.
    EXPECT_EQ(table.GetU32Cell(1, 0, u), 0);
    EXPECT_EQ(u, 20ul);
    EXPECT_EQ(table.GetS32Cell(0, 1, s), 0);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(table.GetF32Cell(1, 2, f), 0);
    EXPECT_EQ(f, -8.0f);
    UtString text;
    EXPECT_EQ(table.GetStringCell(0, 3, text), 0);
    EXPECT_EQ(blocktest::Text(text), "level one");
    EXPECT_EQ(table.GetColumnKey(4), 5u);
    manager.Put("TbFm", kFirst);
  }
}

TEST(ArcForms, IdBlocksAreSortedAndFoundByTheEngineInEitherOrder) {
  for (bool little : {false, true}) {
    // The pairs are out of order on purpose. 0xF0000000 has to sort last, which holds only if keys
    // are compared as unsigned; as a signed number it would come first.
    ArcBytes bytes = ArcIdBlock({{0x30, 3}, {0xF0000000u, 4}, {0x10, 1}, {0x20, 2}}, little).Render(!little);
    // Brings the block into the machine's byte order in place, so it has to run before any lookup,
    // for little-endian blocks as well.
    ASSERT_EQ(RsIdResSwap(bytes.data(), nullptr, uint32_t(bytes.size())), 0) << little;
    // 0x25 lies between two present keys, so the search has to end inside the block and report ~0u
    // for not found.
    for (const auto& [key, value] : std::vector<std::pair<uint32_t, uint32_t>>{{0x10, 1}, {0x20, 2}, {0x30, 3},
                                                                               {0xF0000000u, 4}, {0x25, ~0u}})
      EXPECT_EQ(RsIdResFind(bytes.data(), key, uint32_t(bytes.size())), value) << std::hex << key << " " << little;
  }
}

TEST_F(ArcFormsArchive, SoundsAndTheirSettingsReadBackThroughTheEngine) {
  const std::string wav = SqWavImage(22050, 1, SqTone(22050, 1, 441, 440));
  ArcSound sound;
  // Ties the sound to the settings entry written below: the SsFm table also starts at id 0, so its
  // first entry has this same resident id.
  sound.settingsId = kFirst;
  sound.defaultChannel = 3;
  sound.priority = 0x9001;
  sound.data.assign(wav.begin(), wav.end());
  sound.events = {{0, 7}, {250, 9}};
  ArcSoundSettings settings{-1, 128, 1, 2.0f, 50.0f, {5, 6, 7}};
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "RIFF" : "FORM");
    // The second sound is left at its defaults, to show what an entry without settings, channel,
    // events or data reads back as.
    ArcChunk top = ArcMakeCat({Table("SnFm", little, RS_POOL_GLOBAL, 0, {ArcSoundEntry(sound), ArcSoundEntry({})}),
                               Table("SsFm", little, RS_POOL_GLOBAL, 0, {ArcSoundSettingsEntry(settings)})});
    Manager manager;
    ASSERT_EQ(WriteAndLoad(manager, "sounds.bfr", Build(top)), 0);

    auto* entry = static_cast<RsSnFmEntry*>(manager.Get("SnFm", kFirst));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->parameterSetId, kFirst);
    EXPECT_EQ(entry->defaultChannel, 3);
    EXPECT_EQ(entry->priority, 0x9001);
    ASSERT_NE(entry->desc, nullptr);
    EXPECT_EQ(entry->desc->fileOffset, -1) << "embedded";
    ASSERT_EQ(entry->desc->dataLength, wav.size());
    EXPECT_EQ(memcmp(entry->desc->data, wav.data(), wav.size()), 0);
    const R0Anim* events = static_cast<const R0Anim*>(entry->desc->eventTable);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(R0AnimGetKeyCount(events), 2);
    EXPECT_EQ(events->keys[1]->time, 250u);
    EXPECT_EQ(events->keys[1]->selector, 9u);

    auto* plain = static_cast<RsSnFmEntry*>(manager.Get("SnFm", kFirst + 1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->parameterSetId, 0xFFFFFFFFu);
    EXPECT_EQ(plain->defaultChannel, 0xFFFF);
    EXPECT_EQ(plain->desc->eventTableSize, 0u);
    EXPECT_EQ(plain->desc->dataLength, 0u);

    auto* read = static_cast<RsSsFmEntry*>(manager.Get("SsFm", kFirst));
    ASSERT_NE(read, nullptr);
    // The cast restores the sign: -1 is stored as the 16 bits 0xFFFF.
    EXPECT_EQ(int16_t(read->first), -1);
    EXPECT_EQ(read->level, 128);
    EXPECT_EQ(read->third, 1);
    EXPECT_EQ(read->values[0], 2.0f);
    EXPECT_EQ(read->values[1], 50.0f);
    // The position is held as raw words, so the bytes are copied into floats rather than
    // converted. The values match only if the words were swapped along with the rest of the entry.
    float position[3];
    memcpy(position, read->words, sizeof position);
    EXPECT_TRUE(position[0] == 5 && position[1] == 6 && position[2] == 7) << "the machine's order in either archive";
  }
}

// The blob prepared by the engine evaluates as the engine's own curve
// through the same points: open at given parameters, and closed uniform;
// the keys of its script track are found where they were put.
TEST(ArcForms, SplineBlobsEvaluateAsTheEnginesOwnCurves) {
  // The closed case leaves its parameters empty, which becomes a null pointer for MpSplineCreate;
  // there the uniform flag sets the spacing.
  struct Case {
    uint32_t flags;
    std::vector<std::array<float, 3>> points;
    std::vector<float> parameters;
  } cases[] = {
      {0, {{0, 0, 0}, {10, 0, 0}, {10, 4, 2}, {30, 4, 2}}, {0, 0.2f, 0.5f, 1}},
      {MP_SPLINE_CLOSED | MP_SPLINE_UNIFORM, {{0, 0, 0}, {8, 0, 0}, {8, 0, 8}, {0, 0, 8}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<MpVector3D> positions;
    for (const auto& p : c.points) positions.push_back({p[0], p[1], p[2]});
    MpSpline* engine = MpSplineCreate(uint32_t(positions.size()), positions.data(), nullptr,
                                      c.parameters.empty() ? nullptr : c.parameters.data(), c.flags, 25);
    ASSERT_NE(engine, nullptr);
    // The blob has to be prepared in place before a curve is taken from it, and it should stay
    // alive as long as that curve is used. Only the curve from MpSplineCreate is freed at the end.
    ArcBytes blob = ArcSplineBlob({c.flags, c.points, c.parameters, 25, 1, {}}).Render(false);
    ASSERT_EQ(MpSplinePrepare(blob.data(), uint32_t(blob.size())), 0);
    MpSpline* curve = MpSplineFromResource(blob.data());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(MpSplineGetLength(curve), 25.0f);
    EXPECT_EQ(MpSplineGetPointCount(curve), positions.size());
    // The samples cover both ends, the given parameter 0.5 and places between the points. Return
    // codes have to agree too, so a parameter refused by one curve must be refused by the other.
    for (float t : {0.0f, 0.1f, 0.35f, 0.5f, 0.8f, 1.0f}) {
      MpVector3D ours{}, theirs{};
      ASSERT_EQ(MpSplineGetPositionAt(curve, t, &ours), MpSplineGetPositionAt(engine, t, &theirs)) << t;
      EXPECT_NEAR(ours.x, theirs.x, 1e-4f) << t;
      EXPECT_NEAR(ours.y, theirs.y, 1e-4f) << t;
      EXPECT_NEAR(ours.z, theirs.z, 1e-4f) << t;
    }
    MpSplineFree(engine);
  }
  // A straight curve with keys on its script track.
  ArcBytes straight =
      ArcSplineBlob({MP_SPLINE_UNIFORM, {{0, 0, 0}, {0, 0, 1933}}, {}, 0, 1, {{20000, 20}, {60000, 60}}}).Render(false);
  ASSERT_EQ(MpSplinePrepare(straight.data(), uint32_t(straight.size())), 0);
  MpSpline* curve = MpSplineFromResource(straight.data());
  ASSERT_NE(curve, nullptr);
  // The blob gives 0 as its length here, where the cases above gave 25, so the length is worked
  // out from the points.
  EXPECT_EQ(MpSplineGetLength(curve), 1933.0f) << "the chords' sum";
  int32_t steps = 0;
  // The search takes a start and a number of steps to go, not an end. From 0 it finds the key at
  // 20000. From 25000 it reaches 75000 and so finds the key at 60000, which an end of 50000 would
  // have missed. From 61000 it gets to 62000 and finds nothing.
  const R0AnimKey* key = MpSplineFindScriptKeySteps(curve, 0, 50000, &steps);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->selector, 20u);
  EXPECT_EQ(key->time, 20000u);
  key = MpSplineFindScriptKeySteps(curve, 25000, 50000, &steps);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->selector, 60u);
  EXPECT_EQ(MpSplineFindScriptKeySteps(curve, 61000, 1000, &steps), nullptr);
}

}  // namespace
