// Matrix lists, sound descriptions, sound settings and physics settings:
// hand-typed entries converted by their fix-ups, entries one byte short
// (each ending where a no-access page begins) refused unchanged, the matrix
// list written back by the reverse conversion, the list operations, and the
// four forms read from archives in both byte orders.
#include "ArchiveTestSupport.h"
#include "RsFormRegistry.h"
#include "RsMatrixList.h"
#include "RsRecordForms.h"

#include <cstring>

using namespace archivetest;
using blocktest::FromBig;
using blocktest::FromLittle;
using blocktest::Guarded;
using blocktest::ToBig;

namespace {

// Name key 0xA1B2C3D4; two records: id 5 with the identity rotation at
// (1, 2, 3), id 9 with all rows zero.
const Bytes kMatrixList = Hex(
    "00000000 A1B2C3D4 00000002 00000000"
    "00000005 3F800000 00000000 00000000 00000000 3F800000 00000000"
    "00000000 00000000 3F800000 3F800000 40000000 40400000"
    "00000009 00000000 00000000 00000000 00000000 00000000 00000000"
    "00000000 00000000 00000000 00000000 00000000 00000000");

// Parameter set 0x01020304, channel 0xFFFE, priority 0x8001, then the
// description: embedded data of 4 bytes behind an event table of 4 bytes.
const Bytes kSound = Hex(
    "01020304 FFFE 8001 0007 EEEE 00000000 EEEEEEEE"
    "0100 0000 FFFFFFFF 00000000 48000000 1C000000 04000000 64000000"  // little-endian description head
    // its event table: a 72-byte controller without keys (position -1)
    "00000000 0000 0000 00000000 00000000 00000000 00000000 00000000 00000000"
    "FFFFFFFF 00000000 00000000 00000000 0000 0000 00000000 00000000 00000000 00000000 00000000"
    "44415441");  // "DATA"

// Four 16-bit values, the floats 0.5 (3F000000) and -3.0 (C0400000), then three 32-bit words: 28
// bytes, of which only the first 16 change with the byte order.
const Bytes kSettings = Hex("0001 00FF 0003 0004 3F000000 C0400000 00000001 00000002 00000003");

// Passes the vector's whole size as the entry size, so the fix-up's bounds checks see exactly the
// typed bytes. Tests that must catch an access past the end use Guarded instead.
int Fix(RsFormFixup fixup, Bytes& bytes, const UtEndian* converter) {
  return fixup(bytes.data(), converter, uint32_t(bytes.size()));
}

TEST(MatrixListForm, BigEndianEntryConvertsHeaderAndRecords) {
  Bytes bytes = kMatrixList;
  ASSERT_EQ(Fix(RsMlFmSwap, bytes, FromBig()), 0);
  auto* list = reinterpret_cast<RsMatrixList*>(bytes.data());
  EXPECT_EQ(RsMatrixListGetName(list), 0xA1B2C3D4u);
  ASSERT_EQ(RsMatrixListGetCount(list), 2u);
  // The stored word at offset 12 is zero; the fix-up replaces it with the address of the first
  // record, directly behind the 16-byte header.
  EXPECT_EQ(list->entries, reinterpret_cast<RsMatrixListEntry*>(bytes.data() + 16));
  RsMatrixListEntry* first = RsMatrixListGetEntry(list, 0);
  EXPECT_EQ(first->id, 5u);
  EXPECT_EQ(first->matrix.right.x, 1.0f);
  EXPECT_EQ(first->matrix.at.z, 1.0f);
  EXPECT_EQ(first->matrix.translation.y, 2.0f);
  EXPECT_EQ(first->matrix.translation.z, 3.0f);
  // The search returns a pointer into the list itself, not a copy, so it can be compared with the
  // entry at index 1.
  EXPECT_EQ(RsMatrixListFind(list, 9), RsMatrixListGetEntry(list, 1));
  EXPECT_EQ(RsMatrixListFind(list, 6), nullptr);
}

TEST(MatrixListForm, ListWithoutRecordsConvertsItsHeaderOnly) {
  Bytes bytes = Hex("00000000 00000007 00000000 12345678");
  ASSERT_EQ(Fix(RsMlFmSwap, bytes, FromBig()), 0);
  auto* list = reinterpret_cast<RsMatrixList*>(bytes.data());
  EXPECT_EQ(list->nameKey, 7u);
  EXPECT_EQ(list->count, 0u);
  // With a count of zero there is nothing to point at, so this word is neither swapped nor
  // relocated: the bytes 12 34 56 78 read as 0x78563412 on a little-endian machine.
  EXPECT_EQ(uintptr_t(list->entries), 0x78563412u);  // as stored
}

TEST(MatrixListForm, ReverseConversionWritesTheArchivesBytes) {
  uint32_t size = 0;
  RsMatrixList* list = RsMatrixListCreate(2, &size);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(size, kMatrixList.size());
  // The rows are right, up, at and translation in the order of the typed record, so the identity
  // rotation and (1, 2, 3) must come out as the first record's twelve floats.
  MpMatrix43 first = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}, zero = {};
  EXPECT_EQ(RsMatrixListSetName(list, 0xA1B2C3D4), 0);
  EXPECT_EQ(RsMatrixListSetEntry(list, 0, 5, &first), 0);
  EXPECT_EQ(RsMatrixListSetEntry(list, 1, 9, &zero), 0);
  // Header and records are one block, so a flat copy of size bytes takes the whole list. The
  // copy's entries field still holds the address of the block freed next, so the reverse
  // conversion must find the records by their position, and must write zero there to match the
  // typed bytes.
  Bytes written(reinterpret_cast<uint8_t*>(list), reinterpret_cast<uint8_t*>(list) + size);
  RsMatrixListFree(list);
  ASSERT_EQ(Fix(RsMlFmSwap, written, ToBig()), 0);
  EXPECT_EQ(written, kMatrixList);
}

TEST(MatrixListForm, EntryShorterThanItsCountSaysIsRefusedUnchanged) {
  // The full entry is 16 + 2 x 52 = 120 bytes; at 119 the last record is incomplete. The size
  // check has to come before the first swap, or the comparison with the earlier bytes would fail.
  Guarded entry(Bytes(kMatrixList.begin(), kMatrixList.end() - 1));
  const Bytes before = entry.bytes();
  EXPECT_EQ(RsMlFmSwap(entry.data(), FromBig(), entry.size()), -3);
  EXPECT_EQ(entry.bytes(), before);
  // One byte less than the header, so not even the count may be read.
  Guarded header(Bytes(kMatrixList.begin(), kMatrixList.begin() + 15));
  EXPECT_EQ(RsMlFmSwap(header.data(), FromBig(), header.size()), -3);
  Bytes whole = kMatrixList;
  EXPECT_EQ(RsMlFmSwap(nullptr, FromBig(), 100), -3);
  EXPECT_EQ(RsMlFmSwap(whole.data(), nullptr, uint32_t(whole.size())), -3);
  // Byte 8 is the high byte of the big-endian count, which turns 2 into 0xFF000002.
  whole[8] = 0xFF;  // a count of 4 billion records
  EXPECT_EQ(Fix(RsMlFmSwap, whole, FromBig()), -3);
}

TEST(MatrixList, OperationsKeepToTheCount) {
  uint32_t size = 0;
  RsMatrixList* list = RsMatrixListCreate(3, &size);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(size, 16u + 3 * 52);
  // The records start right behind the header in the same allocation, the same layout the fix-up
  // gives an entry from an archive.
  EXPECT_EQ(list->entries, reinterpret_cast<RsMatrixListEntry*>(list + 1));
  EXPECT_EQ(RsMatrixListGetEntry(list, 2)->id, 0u);  // zeroed
  MpMatrix43 m = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  // An index out of range gives -6, while a null list or matrix gives -3. Valid indices for three
  // records are 0 to 2.
  EXPECT_EQ(RsMatrixListSetEntry(list, 3, 1, &m), -6);  // index equal to the count
  EXPECT_EQ(RsMatrixListGetEntry(list, 3), nullptr);
  EXPECT_EQ(RsMatrixListSetEntry(list, 0, 1, nullptr), -3);
  EXPECT_EQ(RsMatrixListSetEntry(nullptr, 0, 1, &m), -3);
  // Ids need not be unique: records 1 and 2 both take id 4, and a search by id then stops at the
  // lower index.
  EXPECT_EQ(RsMatrixListSetEntry(list, 1, 4, &m), 0);
  EXPECT_EQ(RsMatrixListSetEntry(list, 2, 4, &m), 0);
  EXPECT_EQ(RsMatrixListFind(list, 4), RsMatrixListGetEntry(list, 1));  // the first with the id
  EXPECT_EQ(RsMatrixListGetEntry(list, 2)->matrix.translation.z, 12.0f);
  RsMatrixListFree(list);

  EXPECT_EQ(RsMatrixListGetName(nullptr), 0u);
  EXPECT_EQ(RsMatrixListGetCount(nullptr), 0u);
  EXPECT_EQ(RsMatrixListSetName(nullptr, 1), -3);
  EXPECT_EQ(RsMatrixListFind(nullptr, 0), nullptr);
  RsMatrixListFree(nullptr);
  // 0x7FFFFFFF x 52 is about 111 billion, far above what a 32-bit size can hold. The failed call
  // also overwrites the size left by the earlier one with 0.
  EXPECT_EQ(RsMatrixListCreate(0x7FFFFFFF, &size), nullptr);  // 52 x count does not fit
  EXPECT_EQ(size, 0u);
}

TEST(SoundForm, EntryConvertsAndPointsAtItsRelocatedDescription) {
  Bytes bytes = kSound;
  ASSERT_EQ(Fix(RsSnFmSwap, bytes, FromBig()), 0);
  auto* sound = reinterpret_cast<RsSnFmEntry*>(bytes.data());
  EXPECT_EQ(sound->parameterSetId, 0x01020304u);
  EXPECT_EQ(sound->defaultChannel, 0xFFFE);
  // As a signed 16-bit value these bits would be -32767.
  EXPECT_EQ(sound->priority, 0x8001);  // read as unsigned
  EXPECT_EQ(sound->unread, 7);
  // The description follows the 20-byte entry. Its own fields are little-endian even in a
  // big-endian entry, so the fix-up turns its offsets into addresses without swapping them: 0x1C =
  // 28 leads to the event table, and 0x64 = 28 + 72 = 100 to the data.
  ASSERT_EQ(sound->desc, reinterpret_cast<R0SoundDesc*>(bytes.data() + 20));
  EXPECT_EQ(sound->desc->fileOffset, -1);
  EXPECT_EQ(sound->desc->eventTable, bytes.data() + 20 + 28);
  EXPECT_EQ(sound->desc->data, bytes.data() + 20 + 28 + 72);
  EXPECT_EQ(memcmp(sound->desc->data, "DATA", 4), 0);
  EXPECT_EQ(bytes[10], 0xEE);  // not converted
}

TEST(SoundForm, DescriptionWhoseOffsetsLeaveTheEntryIsRefusedUnchanged) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // Each case changes one byte of the little-endian head. The description spans 104 bytes, so a
  // table at 0x21 = 33 ends at 33 + 72 = 105, one too far. The other cases give a table size of
  // 0x148 = 328, a data offset of 16 inside the 28-byte head, and a data offset of 0x80000064.
  const Case cases[] = {
      {"event table beyond the end", 20 + 16, 0x21},
      {"event table size beyond the end", 20 + 13, 0x01},
      {"data inside the header", 20 + 24, 0x10},
      {"data beyond the end", 20 + 27, 0x80},
  };
  for (const Case& c : cases) {
    Bytes bytes = kSound;
    // The byte is changed before the guarded copy is made, so the later comparison is with the
    // altered input and not with kSound.
    bytes[c.at] = c.value;
    Guarded entry(bytes);
    EXPECT_EQ(RsSnFmSwap(entry.data(), FromBig(), entry.size()), -3) << c.what;
    EXPECT_EQ(entry.bytes(), bytes) << c.what;
  }
  // 20 bytes of entry and 28 of description head make 48, so 47 ends inside the head.
  Guarded cut(Bytes(kSound.begin(), kSound.begin() + 47));  // the description head needs 28 bytes
  EXPECT_EQ(RsSnFmSwap(cut.data(), FromBig(), cut.size()), -3);
}

TEST(SoundSettingsForm, ConvertsTheFirstSixteenBytesOnly) {
  Bytes bytes = kSettings;
  ASSERT_EQ(Fix(RsSsFmSwap, bytes, FromBig()), 0);
  auto* settings = reinterpret_cast<RsSsFmEntry*>(bytes.data());
  EXPECT_EQ(settings->first, 1);
  EXPECT_EQ(settings->level, 255);
  EXPECT_EQ(settings->third, 3);
  EXPECT_EQ(settings->fourth, 4);
  EXPECT_EQ(settings->values[0], 0.5f);
  EXPECT_EQ(settings->values[1], -3.0f);
  // The big-endian bytes 00 00 00 01 stay in place and read as 0x01000000 here.
  EXPECT_EQ(settings->words[0], 0x01000000u);  // the sound layer's, as stored
}

TEST(RecordForms, EntriesOneByteShortAreRefusedUnchanged) {
  struct Case {
    const char* what;
    RsFormFixup fixup;
    uint32_t size;
  };
  // The smallest size each fix-up takes: 28 for the settings, 4 + 26 x 4 = 108 for the physics
  // entry, and 20 + 28 = 48 for a sound entry with its description head.
  const Case cases[] = {{"SsFm", RsSsFmSwap, 28}, {"PhFm", RsPhFmSwap, 108}, {"SnFm", RsSnFmSwap, 20 + 28}};
  for (const Case& c : cases) {
    Bytes bytes(c.size - 1, 0x11);
    Guarded entry(bytes);
    EXPECT_EQ(c.fixup(entry.data(), FromBig(), entry.size()), -3) << c.what;
    EXPECT_EQ(entry.bytes(), bytes) << c.what;
    // The size is sufficient here, so only the null pointer can be the reason for the refusal.
    EXPECT_EQ(c.fixup(nullptr, FromBig(), c.size), -3) << c.what;
    Bytes whole(c.size, 0);
    EXPECT_EQ(c.fixup(whole.data(), nullptr, c.size), -3) << c.what;
  }
}

TEST(PhysicsForm, ConvertsTheFlagsAndTwentySixFloats) {
  ArcData data = ArcData().U32(0x80000001);
  // Quarters are exact in binary, so the floats can be compared for equality; the last is 25 / 4 =
  // 6.25.
  for (int i = 0; i < 26; ++i) data.F32(float(i) / 4);
  Bytes bytes = data.Render(true);
  // The rendered entry is exactly 108 bytes, so reading a twenty-seventh float would touch the
  // no-access page.
  Guarded entry(bytes);
  ASSERT_EQ(RsPhFmSwap(entry.data(), FromBig(), entry.size()), 0);
  auto* physics = reinterpret_cast<RsPhFmEntry*>(entry.data());
  EXPECT_EQ(physics->flags, 0x80000001u);
  EXPECT_EQ(physics->values[0], 0.0f);
  EXPECT_EQ(physics->values[25], 6.25f);
}

TEST(FurtherForms, RegistryRowsCarryTheirFixups) {
  struct Case {
    RsFormType type;
    RsFormFixup fixup;
  };
  const Case cases[] = {{RsMakeFormType("MlFm"), RsMlFmSwap},
                        {RsMakeFormType("SnFm"), RsSnFmSwap},
                        {RsMakeFormType("SsFm"), RsSsFmSwap},
                        {RsMakeFormType("PhFm"), RsPhFmSwap}};
  for (const Case& c : cases) {
    RsFormRegRow* row = nullptr;
    // A failed lookup has to end the test here, because the next line reads through row, which
    // starts as null.
    ASSERT_EQ(RsFormRegistryFind(RsFormRegistryGetTable(), RsFormRegistryGetCount(), c.type, &row), 0);
    EXPECT_EQ(row->fixup, c.fixup) << std::hex << c.type;
  }
}

// Adds nothing to ArchiveTest; it only gives these tests a suite name of their own.
class FurtherFormsArchive : public ArchiveTest {};

TEST_F(FurtherFormsArchive, EachFormReadsTheSameInBothByteOrders) {
  for (bool little : {false, true}) {
    SCOPED_TRACE(little ? "RIFF" : "FORM");
    // The header words are zero, the name key, a count of 1 and an empty pointer, followed by id
    // 3. The twelve floats 0 to 11 fill the matrix, so translation.z, the last, is 11.
    ArcData matrixList = ArcData().U32(0).U32(0x1234).U32(1).U32(0).U32(3);
    for (int i = 0; i < 12; ++i) matrixList.F32(float(i));
    ArcData physics = ArcData().U32(2);
    for (int i = 0; i < 26; ++i) physics.F32(1.5f);
    // The built entries are rendered in the archive's byte order, but kSound goes in as a raw
    // block and has the same bytes in both archives.
    ArcChunk top = ArcMakeCat({
        Table("MlFm", little, RS_POOL_GLOBAL_ON_DEMAND, 0, {matrixList}),
        Table("SnFm", little, RS_POOL_GLOBAL, 0, {Block(kSound)}),
        Table("SsFm", little, RS_POOL_GLOBAL, 0, {ArcData().U16(1).U16(128).U16(3).U16(4).F32(0.25f).F32(8).U32(1).U32(2).U32(3)}),
        Table("PhFm", little, RS_POOL_GLOBAL_ON_DEMAND, 0, {physics}),
    });
    Manager manager;
    ASSERT_EQ(WriteAndLoad(manager, "forms.bfr", Build(top)), RS_ARCHIVE_KEPT_OPEN);

    // The entries from the two on-demand tables are requested with 0x20000000 and given back with
    // Put once checked; those from the other two tables are not given back.
    auto* list = static_cast<RsMatrixList*>(manager.Get("MlFm", 0x20000000));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->nameKey, 0x1234u);
    ASSERT_EQ(list->count, 1u);
    EXPECT_EQ(list->entries[0].id, 3u);
    EXPECT_EQ(list->entries[0].matrix.translation.z, 11.0f);
    manager.Put("MlFm", 0x20000000);

    auto* sound = static_cast<RsSnFmEntry*>(manager.Get("SnFm", 0x80000000));
    ASSERT_NE(sound, nullptr);
    // The hand-typed head is big-endian: a little-endian reading swaps it.
    EXPECT_EQ(sound->parameterSetId, little ? 0x04030201u : 0x01020304u);
    // The description's offsets are little-endian in either archive, so the data is found in both
    // passes even where the entry's head reads swapped.
    EXPECT_EQ(memcmp(sound->desc->data, "DATA", 4), 0);

    auto* settings = static_cast<RsSsFmEntry*>(manager.Get("SsFm", 0x80000000));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->level, 128);
    EXPECT_EQ(settings->values[1], 8.0f);
    EXPECT_EQ(settings->words[0], little ? 1u : 0x01000000u);  // never converted

    auto* physicsEntry = static_cast<RsPhFmEntry*>(manager.Get("PhFm", 0x20000000));
    ASSERT_NE(physicsEntry, nullptr);
    EXPECT_EQ(physicsEntry->flags, 2u);
    EXPECT_EQ(physicsEntry->values[25], 1.5f);
    manager.Put("PhFm", 0x20000000);
  }
}

}  // namespace
