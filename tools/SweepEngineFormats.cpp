// Sweep row of resource archives: a file of forms in both byte orders,
// resident and on demand, read by a resource manager with the built-in
// form registry, each form's fix-up run, then every entry looked up and
// given back, and the manager and its level heap let go as at a level
// change. The archive reading is shared with the rows of other archives.
#include "SweepDriver.h"

#include "ArcBuilder.h"
#include "ArcForms.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0String.h"
#include "RsBlob.h"
#include "RsEngineManager.h"
#include "RsIdRes.h"
#include "RsManager.h"
#include "RsStore.h"
#include "R0StringTable.h"
#include "UtEndian.h"
#include "UtString.h"

#include <string>

namespace {

// Allocates every pool in the level heap, which the sweep resets after each
// input as a level change does.
class SweepManager : public RsManager {
public:
  SweepManager(RsFormRegRow* moreRows, uint32_t moreCount) {
    AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false);
    AddFormRegistry(moreRows, moreCount, false);
  }
  int AllocateBlock(uint32_t pool, uint32_t size, void** block) override {
    if (pool != RS_POOL_GLOBAL && pool != RS_POOL_GLOBAL_ON_DEMAND) return RsManager::AllocateBlock(pool, size, block);
    *block = R0MemoryAllocFromHeap(size, R0_HEAP_LEVEL2);
    return *block ? 0 : -4;
  }
};

}  // namespace

ArcChunk SweepVersioned(ArcChunk form) {
  const uint8_t* code = reinterpret_cast<const uint8_t*>(form.type.c_str());
  if (uint32_t version = RsGetFormVersion(RsCodeFromBytes(code))) form.version = version;
  return form;
}

SweepResult SweepRunArchive(uint8_t* data, uint32_t size, const SweepArchiveReading& reading) {
  std::string path = SweepWriteScratch("sweep.bfr", data, size);
  R0String pathView;
  R0StringViewCString(&pathView, path.c_str());
  SweepManager* manager = new SweepManager(reading.moreRows, reading.moreCount);
  int result = manager->LoadFile(R0_LOC_NATIVEPATH_ID, &pathView);
  if (reading.activate) reading.activate(manager);
  // Whatever was filed before a failure stays filed: it is looked up too.
  for (const char* type : reading.types)
    for (uint32_t store : {0x80000000u, 0x20000000u, 0u})
      for (uint32_t index = 0; index < 4; ++index) {
        RsResourceHandle handle{RsCodeFromBytes(reinterpret_cast<const uint8_t*>(type)), store | index, nullptr, 0};
        if (manager->Find(&handle) == 0 && handle.data) {
          uint32_t sum = 0;
          for (uint32_t i = 0; i < handle.length; ++i) sum += static_cast<const uint8_t*>(handle.data)[i];
          (void)sum;
          if (reading.use) reading.use(&handle);
          manager->Release(&handle);
        }
      }
  delete manager;
  // As at a level change: the string tables of the level's heap go with it.
  R0StringTableForgetHeap(R0_HEAP_LEVEL2);
  return result == 0 || result == RS_ARCHIVE_KEPT_OPEN ? SweepAccepted() : SweepRefused();
}

namespace {

ArcChunk Table(const char* type, bool little, uint32_t pool, std::vector<std::optional<ArcData>> entries) {
  return SweepVersioned(ArcMakeTable(type, little, pool, 0, std::move(entries)));
}

ArcData SoundEntry() {
  // The form's head (parameter set, flags), then a little-endian description
  // with an event table of one 72-byte controller and 4 bytes of data.
  ArcData data = ArcData().U32(0x01020304).U16(0xFFFE).U16(0x8001).U16(7).U16(0xEEEE).U32(0).U32(0xEEEEEEEE);
  const ArcBytes desc = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x48, 0, 0, 0,
                         0x1C, 0, 0, 0, 4, 0, 0, 0, 0x64, 0, 0, 0};
  return data.Raw(desc).Zeros(32).Raw({0xFF, 0xFF, 0xFF, 0xFF}).Zeros(36).Text("DATA");
}

// A font resource blob: blobs stay in the machine's order in either archive.
ArcData FontEntry() {
  ArcBytes blob = {RS_BLOB_FONT, 0, 0, 0, 25, 1, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 0};
  blob.resize(8 + 280 + 1, 0);
  for (int i = 0; i < 5; ++i) blob[8 + 24 + i] = uint8_t("Arial"[i]);
  return ArcData().Raw(blob);
}

// A name-to-id block of three pairs, in the archive's order.
ArcData IdBlock(bool little) {
  uint32_t size = 0;
  void* block = RsIdResCreate(3, &size);
  for (uint32_t i = 0; i < 3; ++i) RsIdResSetEntry(block, i, 0x30u - 0x10u * i, 100 + i);
  RsIdResFinish(block, UtEndian::GetConverter(UT_ENDIAN_NATIVE, little ? UT_ENDIAN_LITTLE : UT_ENDIAN_BIG));
  ArcBytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
  RsResourceFreeData(block);
  return ArcData().Raw(bytes);
}

// String table 5 of two entries, stored in the machine's order.
ArcData StringBlock() {
  R0StringTable* table = R0StringTableCreate(5, 2);
  R0StringAssignCString(R0StringTableGetEntry(table, 0), "Well done!", R0_STRING_ANSI);
  R0StringAssignCString(R0StringTableGetEntry(table, 1), "Try again", R0_STRING_ANSI);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(table);
  ArcBytes stored(bytes, bytes + sizeof(R0StringTable) + 2 * sizeof(R0StringTableEntry));
  stored[offsetof(R0StringTable, prepared)] = 0;
  R0StringTableFree(table);
  return ArcData().Raw(stored);
}

void ArchiveSeeds(std::vector<SweepBytes>* out) {
  for (bool little : {false, true}) {
    ArcData matrixList = ArcData().U32(0).U32(0x1234).U32(1).U32(0).U32(3);
    for (int i = 0; i < 12; ++i) matrixList.F32(float(i));
    ArcData physics = ArcData().U32(2);
    for (int i = 0; i < 26; ++i) physics.F32(1.5f);
    ArcData dict = ArcData().U32(1).U32(0).U32(0x01000000).U32(0x5B2BE317).U32(2).U32(0).U32(4).U32(3);
    ArcInstance member{0x10, 0x20};
    ArcChunk top = ArcMakeCat({
        Table("DtFm", little, RS_POOL_GLOBAL, {dict, std::nullopt, dict}),
        Table("MlFm", little, RS_POOL_GLOBAL_ON_DEMAND, {matrixList}),
        Table("SnFm", little, RS_POOL_GLOBAL, {SoundEntry()}),
        Table("SsFm", little, RS_POOL_GLOBAL, {ArcData().U16(1).U16(128).U16(3).U16(4).F32(0.25f).F32(8).U32(1).U32(2).U32(3)}),
        Table("PhFm", little, RS_POOL_GLOBAL_ON_DEMAND, {physics}),
        Table("ObFm", little, RS_POOL_GLOBAL, {ArcObjectRecord(2, 0x55, {{"DtFm", 0x80000000}})}),
        Table("GrFm", little, RS_POOL_GLOBAL, {ArcGroupList({member, member})}),
        Table("LvFm", little, RS_POOL_GLOBAL, {ArcLevelEntry(3, {"level1.bfr"})}),
        Table("IfFm", little, RS_POOL_GLOBAL, {ArcInterfaceEntry()}),
        Table("FtFm", little, RS_POOL_GLOBAL_ON_DEMAND, {FontEntry()}),
        SweepVersioned(ArcMakeBlock("InFm", little, RS_POOL_GLOBAL, ArcInstanceBlock({member}))),
        SweepVersioned(ArcMakeBlock("IdFm", little, RS_POOL_GLOBAL, IdBlock(little))),
        SweepVersioned(ArcMakeBlock("StFm", little, RS_POOL_GLOBAL, StringBlock())),
    });
    ArcBytes bytes;
    std::string error;
    if (ArcBuild(top, &bytes, nullptr, &error)) out->push_back(bytes);
  }
}

// The level's name-to-id block and string table made ready, as activation
// does, then asked what the level asks of them.
void Activate(RsManager* manager) {
  RsResidentStore* store = manager->GetResidentStore();
  if (RsPrepareIDData(store) == 0)
    if (RsBlockForm* ids = RsStoreFindBlockForm(store, RsMakeFormType("IdFm")))
      for (uint32_t key : {0x10u, 0x20u, 0x30u, 0xFFFFFFFFu}) RsIdResFind(ids->data, key, ids->dataSize);
  if (RsPrepareStringData(store) == 0)
    for (uint32_t index = 0; index < 4; ++index)
      if (R0String* text = R0StringTableGetString(R0StringTableMakeId(5, index))) UtString(text).GetCString();
  RsRemoveStringData(store);
}

SweepResult RunArchive(uint8_t* data, uint32_t size) {
  SweepArchiveReading reading;
  reading.types = {"DtFm", "MlFm", "SnFm", "SsFm", "PhFm", "ObFm", "GrFm", "LvFm", "InFm", "IfFm", "FtFm"};
  reading.activate = Activate;
  return SweepRunArchive(data, size, reading);
}

}  // namespace

void SweepAddEngineFormats(std::vector<SweepFormat>* rows) {
  rows->push_back({"resource-archive", ArchiveSeeds, RunArchive, false, true, 0, true});
}
