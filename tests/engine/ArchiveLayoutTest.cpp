// Archives typed by hand, field by field, so that the builder and the reader
// cannot share one misreading: a big-endian "CAT " holding a resident table,
// a little-endian "RIFF" table, a chunk to skip and a single block; and a
// top-level "FORM" whose table is read on demand, followed by stray bytes.
#include "ArchiveTestSupport.h"
#include "RsMatrixList.h"
#include "RsRecordForms.h"

using namespace archivetest;

namespace {

const Bytes kCatArchive = Hex(
    "43415420 00000100 20202020"  // "CAT ", size 256, type not used
    // Sound settings, big-endian, resident: first id 3, slots entry, empty, entry.
    "464F524D 0000006C 5373466D"                    // "FORM", size 108, "SsFm"
    "5373466D 00000000 10000200 00000001 00000054"  // code, -, version 2.0, pool 1, data size 84
    "5373466D 00000054 00000003 0000 0003"          // table head: code, length, first id 3, -, count 3
    "0000001C FFFFFFFF 00000038"                    // offsets from the table head
    "0001 00C8 0003 0004 3F000000 C0000000 00000007 00000008 00000009"  // id 3: 1, 200, 3, 4, 0.5, -2, 7 8 9
    "0005 0006 0007 0008 3F800000 40000000 00000000 00000000 00000000"  // id 5: 5, 6, 7, 8, 1, 2
    // Sound settings, little-endian, first id 10, one entry.
    "52494646 48000000 5373466D"                    // "RIFF", size 72, "SsFm"
    "5373466D 00000000 00020010 01000000 30000000"  // version 2.0, pool 1, data size 48
    "5373466D 30000000 0A000000 0000 0100"          // first id 10, count 1
    "14000000"                                      // offset 20
    "0201 FF00 0900 0000 0000803F 000000BF 01000000 02000000 03000000"  // 0x102, 255, 9, 0, 1, -0.5, 1 2 3
    // A chunk of another kind, skipped whole.
    "4A554E4B 00000008 20202020 61626364"  // "JUNK", size 8, then 4 bytes
    // String data: a single block of 8 bytes.
    "464F524D 00000020 5374466D"                    // "FORM", size 32, "StFm"
    "5374466D 00000000 10000000 00000001 00000008"  // version 0.0, pool 1, data size 8
    "0B000000 00000000");

const Bytes kOnDemandArchive = Hex(
    "464F524D 00000088 4D6C466D"                    // "FORM", size 136, "MlFm"
    "4D6C466D 00000000 10000100 00000002 0000001C"  // version 1.0, pool 2, data size 28
    "4D6C466D 00000000 00000000 0000 0003"          // first id 0, count 3
    "0000003C FFFFFFFF 00000080"                    // file positions 60, empty, 128
    // id 0 (60 to 128): name key 0x11223344, one record: id 7 and a matrix.
    "00000000 11223344 00000001 00000000"
    "00000007 3F800000 00000000 00000000 00000000 3F800000 00000000"
    "00000000 00000000 3F800000 41200000 41A00000 41F00000"
    // id 2 (128 to the chunk's end at 144): no records, offset 12 as stored.
    "00000000 55667788 00000000 AABBCCDD"
    "5452 4149 4C49 4E47");  // "TRAILING": after the chunk, never read

class ArchiveLayout : public ArchiveTest {};

TEST_F(ArchiveLayout, CatOfTablesSkippedChunkAndBlockLoadsInEachChunksByteOrder) {
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "cat.bfr", kCatArchive), 0);
  EXPECT_EQ(manager.GetFile(), nullptr);
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 0u);  // resident only: the file is closed

  uint32_t length = 0;
  auto* big = static_cast<RsSsFmEntry*>(manager.Get("SsFm", 0x80000003, &length));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(length, 28u);
  EXPECT_EQ(big->first, 1);
  EXPECT_EQ(big->level, 200);
  EXPECT_EQ(big->third, 3);
  EXPECT_EQ(big->fourth, 4);
  EXPECT_EQ(big->values[0], 0.5f);
  EXPECT_EQ(big->values[1], -2.0f);
  EXPECT_EQ(big->words[0], 0x07000000u);  // passed on as stored

  auto* last = static_cast<RsSsFmEntry*>(manager.Get("SsFm", 0x80000005, &length));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(length, 28u);  // to the end of the form data
  EXPECT_EQ(last->first, 5);
  EXPECT_EQ(last->values[1], 2.0f);

  auto* little = static_cast<RsSsFmEntry*>(manager.Get("SsFm", 0x8000000A));
  ASSERT_NE(little, nullptr);
  EXPECT_EQ(little->first, 0x102);
  EXPECT_EQ(little->level, 255);
  EXPECT_EQ(little->values[1], -0.5f);
  EXPECT_EQ(little->words[2], 3u);

  for (uint32_t id : {0x80000002u, 0x80000004u, 0x80000006u, 0x80000009u, 0x8000000Bu}) {
    EXPECT_EQ(manager.Get("SsFm", id), nullptr) << std::hex << id;
  }
  EXPECT_EQ(manager.Get("PhFm", 0x80000003), nullptr);

  RsBlockForm* block = RsStoreFindBlockForm(manager.GetResidentStore(), RsMakeFormType("StFm"));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->dataSize, 8u);
  EXPECT_EQ(block->data[0], 0x0B);
  EXPECT_EQ(block->flags, 0u);
  EXPECT_EQ(block->converter->GetSourceOrder(), UT_ENDIAN_BIG);
}

TEST_F(ArchiveLayout, OnDemandTableReadsEntriesWhenAskedAndKeepsTheFileOpen) {
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "demand.bfr", kOnDemandArchive), RS_ARCHIVE_KEPT_OPEN);
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 1u);

  RsResourceHandle handle{RsMakeFormType("MlFm"), 0x20000000, nullptr, 0};
  RsTableEntry* entry = nullptr;
  ASSERT_EQ(manager.Find(&handle, &entry), 0);
  auto* list = static_cast<RsMatrixList*>(handle.data);
  EXPECT_EQ(handle.length, 68u);
  EXPECT_EQ(list->nameKey, 0x11223344u);
  ASSERT_EQ(list->count, 1u);
  EXPECT_EQ(list->entries, reinterpret_cast<RsMatrixListEntry*>(list + 1));
  EXPECT_EQ(list->entries[0].id, 7u);
  EXPECT_EQ(list->entries[0].matrix.up.y, 1.0f);
  EXPECT_EQ(list->entries[0].matrix.translation.z, 30.0f);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->refCount, 1u);

  auto* empty = static_cast<RsMatrixList*>(manager.Get("MlFm", 0x20000002));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->nameKey, 0x55667788u);
  EXPECT_EQ(empty->count, 0u);
  EXPECT_EQ(uintptr_t(empty->entries), 0xDDCCBBAAu);  // a list without records keeps offset 12

  EXPECT_EQ(manager.Get("MlFm", 0x20000001), nullptr);
  EXPECT_EQ(manager.Get("MlFm", 0x20000003), nullptr);
  // Without bit 28 or 29 the resident tables are asked, which hold nothing.
  EXPECT_EQ(manager.Get("MlFm", 0x80000000), nullptr);

  manager.Put("MlFm", 0x20000000);
  EXPECT_EQ(entry->refCount, 0u);
  EXPECT_EQ(entry->data, nullptr);
  manager.Put("MlFm", 0x20000002);

  RsStoreCloseFiles(manager.GetOnDemandStore());
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 0u);
  EXPECT_EQ(manager.Get("MlFm", 0x20000000), nullptr);  // its file is closed
}

}  // namespace
