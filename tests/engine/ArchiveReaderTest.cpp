// Reading archives made by the project's builder: tables of dictionaries in
// both byte orders, resident and on demand; lookups by id; references of
// on-demand entries and their heaps; versions, kinds and pools the reader
// refuses; one file at a time; the limit of open files; fix-ups that fail;
// and offsets, prefixes and corrupted heads that must be refused unharmed.
#include "ArchiveTestSupport.h"
#include "RsDictRes.h"
#include "RsRecordForms.h"
#include "RsTableRes.h"

#include <algorithm>
#include <optional>

using namespace archivetest;
using blocktest::DictBlock;
using blocktest::FromBig;
using blocktest::Key;
using blocktest::TableBlock;
using blocktest::ToBig;
using blocktest::ToLittle;
using blocktest::TraceCapture;

namespace {

using Entries = std::vector<std::optional<ArcData>>;

// A dictionary entry holding one number, in the converter's target order.
ArcData Dict(uint32_t value, const UtEndian* converter) {
  UtDict dict;
  dict[Key("value")].SetU32(value);
  return Block(DictBlock(dict, converter));
}

// The number a dictionary entry holds, or -1 when there is none.
int64_t ValueOf(void* entry, uint32_t length) {
  if (!entry) return -1;
  UtDict dict;
  if (RsDictResRead(entry, &dict, length) != 0 || !dict.count(Key("value"))) return -1;
  return dict[Key("value")].GetU32();
}

int64_t Lookup(Manager& manager, uint32_t id, const char (&type)[5] = "DtFm") {
  uint32_t length = 0;
  void* entry = manager.Get(type, id, &length);
  int64_t value = ValueOf(entry, length);
  if (entry && (id & RS_ID_ON_DEMAND)) manager.Put(type, id);
  return value;
}

// A sound-settings entry: small, and converted by its fix-up.
ArcData Settings(uint16_t first) { return ArcData().U16(first).U16(1).U16(2).U16(3).F32(1).F32(2).Zeros(12); }

class ArchiveReader : public ArchiveTest {};

TEST_F(ArchiveReader, BigEndianCatWithRiffTablesResidentAndOnDemandLoads) {
  UtTable table;
  table.AddColumn<long>(5);
  table.SetS32Cell(2, 0, -9);
  ArcChunk top = ArcMakeCat({
      Table("DtFm", false, RS_POOL_GLOBAL, 100, {Dict(1, ToBig()), std::nullopt, Dict(3, ToBig())}),
      Table("DtFm", true, RS_POOL_GLOBAL, 200, {Dict(7, ToLittle())}),
      Table("DtFm", false, RS_POOL_GLOBAL_ON_DEMAND, 300, {Dict(9, ToBig()), Dict(10, ToBig())}),
      Table("TbFm", true, RS_POOL_GLOBAL_ON_DEMAND, 0, {Block(TableBlock(table, ToLittle()))}),
  });
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "mixed.bfr", Build(top)), RS_ARCHIVE_KEPT_OPEN);
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 1u);  // once, for both tables

  struct Case {
    uint32_t id;
    int64_t value;
  };
  const Case cases[] = {
      {0x80000000 | 100, 1}, {0x80000000 | 101, -1}, {0x80000000 | 102, 3}, {0x80000000 | 200, 7},
      {0x20000000 | 300, 9}, {0x10000000 | 301, 10},  // bit 28 or bit 29 asks the on-demand tables
      {0x80000000 | 300, -1}, {0x20000000 | 100, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(manager, c.id), c.value) << std::hex << c.id;

  uint32_t length = 0;
  void* block = manager.Get("TbFm", 0x20000000, &length);
  ASSERT_NE(block, nullptr);
  UtTable read;
  ASSERT_EQ(RsTableResRead(block, &read, length), 0);
  EXPECT_EQ(read.GetRowCount(), 3u);
  long cell = 0;
  EXPECT_EQ(read.GetS32Cell(2, 0, cell), 0);
  EXPECT_EQ(cell, -9);
  manager.Put("TbFm", 0x20000000);
}

TEST_F(ArchiveReader, LookupsRespectFirstIdCountAndEmptySlots) {
  Manager manager;
  ArcChunk top = Table("DtFm", false, RS_POOL_GLOBAL, 65530,
                              {Dict(0, ToBig()), std::nullopt, Dict(2, ToBig()), std::nullopt, Dict(4, ToBig())});
  ASSERT_EQ(WriteAndLoad(manager, "ids.bfr", Build(top)), 0);
  struct Case {
    uint32_t index;
    int64_t value;
  };
  const Case cases[] = {{65529, -1}, {65530, 0}, {65531, -1}, {65532, 2}, {65533, -1}, {65534, 4}, {65535, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(Lookup(manager, 0x80000000 | c.index), c.value) << c.index;
  // Only the low 16 bits of an id index the table.
  EXPECT_EQ(Lookup(manager, 0x80070000 | 65532), 2);
}

TEST_F(ArchiveReader, LaterArchiveWinsForTheIdsItHolds) {
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "old.bfr",
                         Build(Table("DtFm", false, 1, 0, {Dict(10, ToBig()), Dict(11, ToBig())}))),
            0);
  ASSERT_EQ(WriteAndLoad(manager, "new.bfr", Build(Table("DtFm", true, 1, 1, {Dict(21, ToLittle())}))), 0);
  EXPECT_EQ(Lookup(manager, 0x80000000), 10);
  EXPECT_EQ(Lookup(manager, 0x80000001), 21);
}

// Heads and small forms are read through a window of the file: an archive
// of many forms of uneven sizes puts heads across the window's edges, and
// one large form in the middle is read around it.
TEST_F(ArchiveReader, ManySmallFormsAndALargeOneReadWhole) {
  std::vector<ArcChunk> forms;
  const uint32_t count = 200, large = 77;
  for (uint32_t i = 0; i < count; ++i) {
    UtDict dict;
    dict[Key("value")].SetU32(i);
    std::string pad(i == large ? 6000 : i % 29, char('a' + i % 26));
    dict[Key("pad")].SetUtString(UtString(pad.c_str(), R0_STRING_ANSI));
    bool little = i % 2 == 0;
    forms.push_back(Table("DtFm", little, RS_POOL_GLOBAL, i, {Block(DictBlock(dict, little ? ToLittle() : ToBig()))}));
  }
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "many.bfr", Build(ArcMakeCat(std::move(forms)))), 0);
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(Lookup(manager, 0x80000000 | i), int64_t(i)) << i;
}

TEST_F(ArchiveReader, OnDemandEntryIsSharedByCountAndFreedIntoItsOwnHeap) {
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "count.bfr",
                         Build(Table("DtFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {Dict(5, ToBig())}))),
            RS_ARCHIVE_KEPT_OPEN);
  R0MemoryResetHeap(R0_HEAP_LEVEL1);
  RsResourceHandle first{RsMakeFormType("DtFm"), 0x20000000, nullptr, 0}, second = first;
  RsTableEntry *entry = nullptr, *again = nullptr;
  {
    SqScopedHeapId level(R0_HEAP_LEVEL1);
    ASSERT_EQ(manager.Find(&first, &entry), 0);
    ASSERT_EQ(manager.Find(&second, &again), 0);
  }
  EXPECT_EQ(first.data, second.data);
  EXPECT_EQ(entry, again);
  EXPECT_EQ(entry->refCount, 2u);
  EXPECT_EQ(entry->heap, R0_HEAP_LEVEL1);
  EXPECT_EQ(ValueOf(first.data, first.length), 5);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, 1u);

  {
    // Given back by a thread working in another heap, it still goes home.
    SqScopedHeapId other(R0_HEAP_LEVEL2);
    EXPECT_EQ(manager.Release(&first), 0);
    EXPECT_EQ(entry->refCount, 1u);
    EXPECT_EQ(manager.Release(&second), 0);
  }
  EXPECT_EQ(entry->refCount, 0u);
  EXPECT_EQ(entry->data, nullptr);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, 0u);
  EXPECT_EQ(manager.Release(&first), 0);  // a third release does nothing
  EXPECT_EQ(entry->refCount, 0u);
  EXPECT_EQ(Lookup(manager, 0x20000000), 5);  // read again when asked again
}

TEST_F(ArchiveReader, ClearEntriesForgetsLoadedEntriesWithoutFreeingThem) {
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "clear.bfr",
                         Build(Table("DtFm", false, RS_POOL_GLOBAL_ON_DEMAND, 0, {Dict(6, ToBig())}))),
            RS_ARCHIVE_KEPT_OPEN);
  R0MemoryResetHeap(R0_HEAP_LEVEL1);
  RsResourceHandle handle{RsMakeFormType("DtFm"), 0x20000000, nullptr, 0};
  RsTableEntry* entry = nullptr;
  {
    SqScopedHeapId level(R0_HEAP_LEVEL1);
    ASSERT_EQ(manager.Find(&handle, &entry), 0);
  }
  manager.ClearEntries();
  EXPECT_EQ(entry->refCount, 0u);
  EXPECT_EQ(entry->data, nullptr);
  EXPECT_EQ(SqHeapStats(R0_HEAP_LEVEL1).blocksInUse, 1u);  // the level heap goes whole
  R0MemoryResetHeap(R0_HEAP_LEVEL1);
  EXPECT_EQ(Lookup(manager, 0x20000000), 6);
}

// A registry row of the test's own with a minor version above 0.
RsFormRegRow s_versioned = {RsMakeFormType("XxFm"), 2, 5, RS_FORM_KIND_TABLE, nullptr};

TEST_F(ArchiveReader, FormVersionMustMatchGenerationAndMajorAndNotExceedTheMinor) {
  struct Case {
    uint32_t version;
    int result;
    const char* trace;
  };
  const Case cases[] = {
      {0x10000205, 0, nullptr},
      {0x10000204, 0, nullptr},
      {0x10000200, 0, nullptr},
      {0x1ABC0205, 0, nullptr},  // bits 16-27 are not checked
      {0x10000206, RS_FORM_BAD_VERSION, "ERROR -- Invalid form resource update version 10000206.  Required version 10000205.\n"},
      {0x10000305, RS_FORM_BAD_VERSION, "ERROR -- Invalid form resource version 10000305.  Required version 10000205.\n"},
      {0x10000105, RS_FORM_BAD_VERSION, "ERROR -- Invalid form resource version 10000105.  Required version 10000205.\n"},
      {0x20000205, RS_FORM_BAD_VERSION, "ERROR -- Invalid resource manager version 20000205.  Required version 10000205.\n"},
      {0x00000205, RS_FORM_BAD_VERSION, "ERROR -- Invalid resource manager version 205.  Required version 10000205.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    Manager manager;
    manager.AddFormRegistry(&s_versioned, 1, false);
    ArcChunk form = Table("XxFm", false, 1, 0, {ArcData().U32(1)});
    form.version = c.version;
    TraceCapture trace;
    EXPECT_EQ(WriteAndLoad(manager, "version.bfr", Build(form)), c.result);
    EXPECT_EQ(manager.Get("XxFm", 0x80000000) != nullptr, c.result == 0);
    if (c.trace) {
      ASSERT_GE(trace.Lines().size(), 2u);
      EXPECT_EQ(trace.Lines()[1], c.trace);
    }
  }
}

TEST_F(ArchiveReader, UnknownFormTypeAndUnknownKindAreRefused) {
  RsFormRegRow oddKind = {RsMakeFormType("OkFm"), 1, 0, 2, nullptr};
  Manager manager;
  manager.AddFormRegistry(&oddKind, 1, false);
  EXPECT_EQ(WriteAndLoad(manager, "unknown.bfr", Build(Table("ZzFm", false, 1, 0, {ArcData().U32(1)}))),
            RS_FORM_BAD);
  EXPECT_EQ(WriteAndLoad(manager, "kind.bfr", Build(Table("OkFm", false, 1, 0, {ArcData().U32(1)}))),
            RS_FORM_BAD);
  EXPECT_EQ(manager.GetResidentStore()->tables, nullptr);
}

TEST_F(ArchiveReader, PoolsTheManagerDoesNotHandleAreRefusedAndTheirBlocksFreed) {
  struct Case {
    bool table;
    uint32_t pool;
  };
  // 4 and 8 are the level pools; 3, 5, 6, 7 and 10 would be read on demand
  // but filed as resident by the level managers; a single block cannot be
  // read on demand.
  const Case cases[] = {{true, 4}, {true, 8}, {true, 0}, {true, 3},  {true, 5},
                        {true, 6}, {true, 7}, {true, 10}, {false, 2}, {false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pool " << c.pool << (c.table ? " table" : " block"));
    ArcChunk form = c.table ? Table("DtFm", false, c.pool, 0, {Dict(1, ToBig())})
                            : SingleBlock("ScFm", false, c.pool, ArcData().U32(0));
    Bytes bytes = Build(form);
    LevelHeapManager manager;
    EXPECT_EQ(SqBlocksLeftBy([&] { EXPECT_EQ(WriteAndLoad(manager, "pool.bfr", bytes), RS_POOL_NOT_HANDLED); }), 0u);
    EXPECT_EQ(manager.GetResidentStore()->tables, nullptr);
    EXPECT_EQ(manager.GetResidentStore()->blocks, nullptr);
    EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 0u);
  }
}

TEST_F(ArchiveReader, FormWithoutDataAddsNothingAndTheArchiveGoesOn) {
  Manager manager;
  ArcChunk top = ArcMakeCat({SingleBlock("ScFm", false, 1, ArcData()), SingleBlock("InFm", true, 1, ArcData().U32(7))});
  ASSERT_EQ(WriteAndLoad(manager, "empty.bfr", Build(top)), 0);
  EXPECT_EQ(RsStoreFindBlockForm(manager.GetResidentStore(), RsMakeFormType("ScFm")), nullptr);
  RsBlockForm* instances = RsStoreFindBlockForm(manager.GetResidentStore(), RsMakeFormType("InFm"));
  ASSERT_NE(instances, nullptr);
  EXPECT_EQ(instances->converter->GetSourceOrder(), UT_ENDIAN_LITTLE);
  EXPECT_EQ(instances->data[0], 7);  // a single block is not converted
}

// The manager being loaded, and what a second load tried from inside a
// fix-up answered.
Manager* s_loading;
std::string s_secondPath;
int s_secondResult;

int LoadAgainFixup(void*, const UtEndian*, uint32_t) {
  SqText path(s_secondPath);
  s_secondResult = s_loading->LoadFile(R0_LOC_NATIVEPATH_ID, path.get());
  return 0;
}

TEST_F(ArchiveReader, SecondLoadWhileAFileIsReadFailsAndLeavesTheFirstUndisturbed) {
  RsFormRegRow reentrant = {RsMakeFormType("ReFm"), 1, 0, RS_FORM_KIND_TABLE, LoadAgainFixup};
  Manager manager;
  manager.AddFormRegistry(&reentrant, 1, false);
  Write("second.bfr", Build(Table("DtFm", false, 1, 0, {Dict(2, ToBig())})));
  s_loading = &manager;
  s_secondPath = PathOf("second.bfr");
  s_secondResult = 0;
  ArcChunk top = ArcMakeCat({Table("ReFm", false, 1, 0, {ArcData().U32(1)}),
                             Table("DtFm", false, 1, 5, {Dict(1, ToBig())})});
  TraceCapture trace;
  EXPECT_EQ(WriteAndLoad(manager, "first.bfr", Build(top)), 0);
  EXPECT_EQ(s_secondResult, RS_ARCHIVE_NOT_OPENED);
  EXPECT_EQ(Lookup(manager, 0x80000005), 1);
  EXPECT_EQ(Lookup(manager, 0x80000000), -1);
  bool traced = false;
  for (const std::string& line : trace.Lines())
    traced |= line == "ERROR - Load resource file " + s_secondPath + " failed.  Already processing a file!!\n";
  EXPECT_TRUE(traced);
}

TEST_F(ArchiveReader, MissingFileIsNotOpened) {
  Manager manager;
  TraceCapture trace;
  EXPECT_EQ(Load(manager, "missing.bfr"), RS_ARCHIVE_NOT_OPENED);
  ASSERT_EQ(trace.Lines().size(), 1u);
  EXPECT_EQ(trace.Lines()[0], "ERROR - Open resource file " + PathOf("missing.bfr") + " failed!!\n");
}

TEST_F(ArchiveReader, FileStaysOpenExactlyWhileAnOnDemandTableReadsFromIt) {
  Manager manager;
  ASSERT_EQ(WriteAndLoad(manager, "resident.bfr", Build(Table("DtFm", false, 1, 0, {Dict(1, ToBig())}))), 0);
  EXPECT_TRUE(DeleteFileA(PathOf("resident.bfr").c_str()));  // closed after loading

  // A failure later in the archive does not close what a table reads from.
  ArcChunk top = ArcMakeCat({Table("DtFm", false, 2, 10, {Dict(2, ToBig())}),
                             Table("ZzFm", false, 1, 0, {ArcData().U32(1)}),
                             Table("DtFm", false, 1, 20, {Dict(3, ToBig())})});
  ASSERT_EQ(WriteAndLoad(manager, "demand.bfr", Build(top)), RS_FORM_BAD);
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 1u);
  EXPECT_FALSE(DeleteFileA(PathOf("demand.bfr").c_str()));
  EXPECT_EQ(Lookup(manager, 0x2000000A), 2);
  EXPECT_EQ(Lookup(manager, 0x80000014), -1);  // after the failure nothing was read

  RsStoreCloseFiles(manager.GetOnDemandStore());
  EXPECT_TRUE(DeleteFileA(PathOf("demand.bfr").c_str()));
}

TEST_F(ArchiveReader, AtMostThirtyTwoFilesAreKeptOpen) {
  Manager manager;
  Bytes bytes = Build(Table("DtFm", false, 2, 0, {Dict(1, ToBig())}));
  for (int i = 0; i < 32; ++i) ASSERT_EQ(WriteAndLoad(manager, "f" + std::to_string(i), bytes), RS_ARCHIVE_KEPT_OPEN);
  EXPECT_EQ(WriteAndLoad(manager, "f32", bytes), RS_ARCHIVE_NOT_OPENED);
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 32u);
  EXPECT_TRUE(DeleteFileA(PathOf("f32").c_str()));  // not kept
  uint32_t tables = 0;
  for (RsTableForm* t = manager.GetOnDemandStore()->tables; t; t = t->next) ++tables;
  EXPECT_EQ(tables, 32u);

  RsStoreCloseFiles(manager.GetOnDemandStore());
  EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 0u);
  EXPECT_EQ(WriteAndLoad(manager, "f32", bytes), RS_ARCHIVE_KEPT_OPEN);
}

// Fix-up failures: "SsFm" entries shorter than their 28-byte record.
TEST_F(ArchiveReader, EntryItsFixupRefusesIsNeverHandedOut) {
  for (uint32_t pool : {RS_POOL_GLOBAL, RS_POOL_GLOBAL_ON_DEMAND}) {
    SCOPED_TRACE(testing::Message() << "pool " << pool);
    Entries entries = {Settings(1), ArcData().U32(0), Settings(3)};
    LevelHeapManager manager;
    int result = WriteAndLoad(manager, "fixup.bfr", Build(Table("SsFm", false, pool, 0, entries)));
    uint32_t store = pool == RS_POOL_GLOBAL ? 0x80000000 : 0x20000000;
    EXPECT_EQ(result, pool == RS_POOL_GLOBAL ? -3 : RS_ARCHIVE_KEPT_OPEN);

    auto* first = static_cast<RsSsFmEntry*>(manager.Get("SsFm", store | 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first, 1);
    EXPECT_EQ(manager.Get("SsFm", store | 2) != nullptr, true);
    EXPECT_EQ(SqBlocksLeftBy([&] { EXPECT_EQ(manager.Get("SsFm", store | 1), nullptr); }, R0_HEAP_LEVEL1), 0u);
    EXPECT_EQ(SqBlocksLeftBy([&] { EXPECT_EQ(manager.Get("SsFm", store | 1), nullptr); }, R0_HEAP_LEVEL1), 0u);
    if (pool == RS_POOL_GLOBAL_ON_DEMAND) {
      RsTableEntry& refused = manager.GetOnDemandStore()->tables->entries[1];
      EXPECT_EQ(refused.refCount, 0u);
      EXPECT_EQ(refused.data, nullptr);
    }
  }
  R0MemoryResetHeap(R0_HEAP_LEVEL2);
}

// Offsets are patched in the built archive: the table head's offsets start
// 16 bytes into the table head.
TEST_F(ArchiveReader, EntryOffsetsOutOfOrderOrOutsideWhatHoldsThemAreRefused) {
  for (uint32_t pool : {RS_POOL_GLOBAL, RS_POOL_GLOBAL_ON_DEMAND}) {
    std::vector<ArcMark> marks;
    Bytes good = Build(Table("SsFm", false, pool, 0, {Settings(1), Settings(2)}), &marks);
    uint32_t head = marks[2].offset, offsets = head + 16;
    auto word = [&](uint32_t at) {
      return uint32_t(good[at]) << 24 | uint32_t(good[at + 1]) << 16 | uint32_t(good[at + 2]) << 8 | good[at + 3];
    };
    const uint32_t first = word(offsets), second = word(offsets + 4);
    const uint32_t end = pool == RS_POOL_GLOBAL ? second + 28 : uint32_t(good.size());
    const uint32_t low = pool == RS_POOL_GLOBAL ? 24 : head + 24;  // the first byte behind the offsets
    struct Case {
      const char* what;
      uint32_t first, second;
    };
    const Case cases[] = {
        {"out of order", second, first},
        {"the same entry twice", first, first},
        {"inside the offsets", low - 4, second},
        {"at the end", first, end},
        {"beyond the end", first, end + 100},
        {"near 2^32", first, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "pool " << pool << ", " << c.what);
      Bytes bad = good;
      for (int i = 0; i < 4; ++i) {
        bad[offsets + i] = uint8_t(c.first >> (24 - 8 * i));
        bad[offsets + 4 + i] = uint8_t(c.second >> (24 - 8 * i));
      }
      LevelHeapManager manager;
      EXPECT_EQ(SqBlocksLeftBy([&] { EXPECT_EQ(WriteAndLoad(manager, "offsets.bfr", bad), RS_FORM_BAD); }), 0u);
      EXPECT_EQ(manager.GetOnDemandStore()->files.GetCount(), 0u);
    }
    {
      LevelHeapManager manager;
      EXPECT_GE(WriteAndLoad(manager, "offsets.bfr", good), 0);  // the unpatched archive loads
    }
    R0MemoryResetHeap(R0_HEAP_LEVEL2);
  }
}

// A small archive: a big-endian resident table with an empty slot, a
// little-endian on-demand table and a single block.
Bytes SmallArchive(std::vector<ArcMark>* marks) {
  return Build(ArcMakeCat({Table("SsFm", false, 1, 0, {Settings(1), std::nullopt}),
                           Table("SsFm", true, 2, 10, {Settings(3)}),
                           SingleBlock("ScFm", true, 1, ArcData().U32(11))}),
               marks);
}

// Everything a damaged archive may have filed is looked up.
void LookUpEverything(Manager& manager) {
  for (uint32_t store : {0x80000000u, 0x20000000u})
    for (uint32_t index = 0; index < 16; ++index)
      if (manager.Get("SsFm", store | index) && store == 0x20000000u) manager.Put("SsFm", store | index);
}

TEST_F(ArchiveReader, EveryPrefixOfAnArchiveIsRefused) {
  const Bytes bytes = Build(ArcMakeCat({Table("SsFm", true, 2, 10, {Settings(3)})}));
  for (size_t size = 0; size < bytes.size(); ++size) {
    Manager manager;
    EXPECT_EQ(WriteAndLoad(manager, "prefix.bfr", Bytes(bytes.begin(), bytes.begin() + size)), RS_FORM_BAD) << size;
    EXPECT_EQ(manager.GetResidentStore()->tables, nullptr);
  }
  Manager manager;
  EXPECT_EQ(WriteAndLoad(manager, "whole.bfr", bytes), RS_ARCHIVE_KEPT_OPEN);
}

// Each byte of every head is changed in turn (a low bit, the top bit or
// all bits, by turns, so that every field meets each). Every block ends
// where a no-access page begins, so that a read past a form's data faults.
TEST_F(ArchiveReader, SingleByteCorruptionsOfTheHeadsAreReadSafely) {
  std::vector<ArcMark> marks;
  const Bytes bytes = SmallArchive(&marks);
  const int allowed[] = {0, RS_ARCHIVE_KEPT_OPEN, RS_FORM_BAD, RS_FORM_BAD_VERSION, RS_POOL_NOT_HANDLED, -3, -4};
  const uint8_t flips[] = {0x01, 0x80, 0xFF};
  for (const ArcMark& mark : marks) {
    for (uint32_t at = mark.offset; at < mark.offset + mark.size; ++at) {
      const uint8_t flip = flips[at % 3];
      SCOPED_TRACE(testing::Message() << mark.what << " byte " << at << " ^ " << int(flip));
      Bytes bad = bytes;
      bad[at] ^= flip;
      GuardedBlocks blocks;
      GuardedManager manager(&blocks);
      int result = WriteAndLoad(manager, "corrupt.bfr", bad);
      EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), result), std::end(allowed)) << result;
      EXPECT_LE(manager.GetOnDemandStore()->files.GetCount(), 1u);
      LookUpEverything(manager);
    }
  }
}

}  // namespace
