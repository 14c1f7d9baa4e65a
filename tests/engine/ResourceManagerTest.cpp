// The resource manager as the program meets it: the global archive with
// the files its global level lists and the five preparation steps, lookups
// by store, names to ids (global names first), level forms and their ids,
// interfaces built from interface forms, extension files, and the loading
// progress display.
#include "ArcForms.h"
#include "ArchiveTestSupport.h"
#include "AsmAssembler.h"
#include "ResourceTestSupport.h"
#include "GrGraphicsManager.h"
#include "PR_Hardware.h"
#include "R0GrSystem.h"
#include "R0Hash.h"
#include "R0StringTable.h"
#include "R0SystemConfig.h"
#include "R0System.h"
#include "RsEngineManager.h"
#include "RsInterfaceForms.h"
#include "RsLevelForms.h"
#include "RsObjectData.h"
#include "RsObjectRecords.h"
#include "RsResourceManager.h"
#include "SqTestGame.h"
#include "SqTestDevice.h"
#include "UiEditControl.h"
#include "UiInterface.h"
#include "UiText.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace archivetest;
using blocktest::FromBig;
using blocktest::TraceCapture;

namespace {

using Entries = std::vector<std::optional<ArcData>>;

// An id-map block: the 12-byte header (big-endian order byte), then the
// pairs sorted by key.
ArcChunk Names(const std::map<std::string, uint32_t>& names, uint32_t pool = RS_POOL_GLOBAL) {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (const auto& [name, value] : names) pairs.push_back({R0HashCRC32(name.data(), int32_t(name.size())), value});
  std::sort(pairs.begin(), pairs.end());
  ArcData data;
  data.U32(uint32_t(pairs.size())).U32(0).U8(1).Zeros(3);
  for (const auto& [key, value] : pairs) data.U32(key).U32(value);
  ArcChunk form = ArcMakeBlock("IdFm", false, pool, data);
  form.version = ArcVersion(0, 0);
  return form;
}

// A resource blob of a type with four bytes of data (blobs are little-endian).
ArcChunk Blob(const char* type, uint8_t blobType) {
  ArcChunk form = ArcMakeBlock(type, true, RS_POOL_GLOBAL, ArcData().U8(blobType).Zeros(3).U32(4).U32(0));
  form.version = ArcVersion(0, 0);
  return form;
}

// A string table (table id 3) of one entry.
ArcChunk Strings(const std::string& text) {
  ArcData data;
  data.U8(11).U8(3).Zeros(2).U32(1);
  data.U32(0x4).U32(0).U32(0).U32(uint32_t(text.size())).U32(256).U32(0).Text(text).Zeros(256 - uint32_t(text.size()));
  ArcChunk form = ArcMakeBlock("StFm", true, RS_POOL_GLOBAL, data);
  form.version = ArcVersion(0, 0);
  return form;
}

// A global script block: a real program with one public function.
ArcChunk Script() {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(AsmAssemble(".public started\n.code\nstarted: proc\n retn\n", AsmOptions{}, &image, &error)) << error;
  return ArcMakeBlock("ScFm", false, RS_POOL_GLOBAL, ArcData().Raw(image));
}

// A texture-blob table: lookups find its entries.
ArcChunk Textures(uint32_t firstId, uint32_t count, uint32_t pool = RS_POOL_GLOBAL) {
  Entries entries;
  for (uint32_t i = 0; i < count; ++i) entries.push_back(ArcData().U8(7).Zeros(3).U32(4).U32(firstId + i));
  return ArcMakeTable("TrFm", true, pool, firstId, entries);
}

// The texture-blob number of the entry an id finds, or -1.
int64_t TextureAt(uint32_t id) {
  RsResourceHandle handle{RsMakeFormType("TrFm"), id, nullptr, 0};
  if (RsResourceManager::FindResource(&handle) < 0) return -1;
  uint32_t value;
  memcpy(&value, static_cast<uint8_t*>(handle.data) + 8, 4);
  RsResourceManager::UnlockResource(&handle);
  return value;
}

const RsBlockForm* GlobalBlock(const char (&type)[5]) {
  return RsStoreFindBlockForm(RsGetEngineManager()->GetResidentStore(), RsMakeFormType(type));
}

std::string TableString(uint32_t table, uint32_t index) {
  R0String* s = R0StringTableGetString(R0StringTableMakeId(table, index));
  return s && s->data ? std::string(reinterpret_cast<char*>(s->data), s->length) : "<none>";
}

// The manager starts with the test game's registry, whose level 0 traces
// "game: level 0 status N".
class ResourceManagerTest : public ResourceTest {
protected:
  void SetUp() override {
    ResourceTest::SetUp();
    ASSERT_EQ(RsResourceManager::Init(LevelRegistry, LevelRegistryCount, 0), 0);
  }

  void WriteArchive(const std::string& name, const ArcChunk& top) { Write(name, Build(top)); }
  static int LoadGlobal(const char* name = "BFResource.bfr") { return RsResourceManager::LoadGlobalResourceFile(name); }
  static int Extension(const char* name) { return RsResourceManager::LoadExtensionResourceFile(UtString(name, R0_STRING_ANSI)); }
};

TEST_F(ResourceManagerTest, TheGlobalArchiveLoadsItsGlobalLevelsFilesPreparesItsBlocksAndCallsLevelZero) {
  ASSERT_TRUE(CreateDirectoryA(PathOf("global").c_str(), nullptr));
  WriteArchive("global\\Extra.bfr", ArcMakeCat({Textures(0, 3), Blob("MtFm", 5)}));
  WriteArchive("BFResource.bfr",
               ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_START), ArcLevelEntry(RS_LEVEL_GLOBAL, {"global\\Extra.bfr"})}),
                           Names({{"Hero", 7}, {"Shared", 1}}), Strings("Hello"), Blob("TxFm", 7), Script()}));
  TraceCapture trace;
  ASSERT_EQ(LoadGlobal(), 0);

  EXPECT_EQ(TraceCapture::Count("Progress -- >> Loading resource file BFResource.bfr"), 1);
  EXPECT_EQ(TraceCapture::Count("Progress -- >> Loading resource file global\\Extra.bfr"), 1);
  EXPECT_EQ(TraceCapture::Count("game: level 0 status 0"), 1);
  EXPECT_EQ(RsResourceManager::GetStartLevel(), 0);
  void* global = nullptr;
  EXPECT_EQ(RsResourceManager::FindLevelForm(1, &global), 0);
  EXPECT_EQ(RsLevelFormsGetGlobalLevel(), 1);
  EXPECT_EQ(TextureAt(0x80000002), 2);  // from the file the global level lists
  // Textures and materials were handed to the graphics services and their
  // blocks dropped; names, strings and the script stay.
  EXPECT_EQ(GlobalBlock("TxFm"), nullptr);
  EXPECT_EQ(GlobalBlock("MtFm"), nullptr);
  ASSERT_NE(GlobalBlock("IdFm"), nullptr);
  EXPECT_EQ(GlobalBlock("IdFm")->flags & 1, 1u);
  EXPECT_EQ(RsResourceManager::GetIDFromName("Hero"), 7);
  EXPECT_EQ(TableString(3, 0), "Hello");
  EXPECT_NE(GlobalBlock("ScFm"), nullptr);
}

TEST_F(ResourceManagerTest, APreparationStepThatFailsStopsTheStepsAfterItAndLevelZeroHearsIt) {
  // A name block whose count claims more pairs than it holds.
  ArcChunk broken = ArcMakeBlock("IdFm", false, RS_POOL_GLOBAL, ArcData().U32(9).U32(0).U8(1).Zeros(3).U32(1).U32(2));
  broken.version = ArcVersion(0, 0);
  WriteArchive("BFResource.bfr", ArcMakeCat({Blob("TxFm", 7), Blob("MtFm", 5), broken, Strings("Later")}));
  TraceCapture trace;
  EXPECT_EQ(LoadGlobal(), -3010);
  EXPECT_EQ(TraceCapture::Count("game: level 0 status -3010"), 1);
  EXPECT_EQ(GlobalBlock("TxFm"), nullptr);  // the steps before it ran
  EXPECT_EQ(GlobalBlock("MtFm"), nullptr);
  EXPECT_EQ(TableString(3, 0), "<none>");  // the one after it did not
}

TEST_F(ResourceManagerTest, AGlobalArchiveWithoutLevelsOrAtAllStillCallsLevelZero) {
  TraceCapture trace;
  EXPECT_EQ(LoadGlobal(), -3001);
  EXPECT_EQ(TraceCapture::Count("game: level 0 status -3001"), 1);
  WriteArchive("BFResource.bfr", ArcMakeCat({Strings("Alone")}));
  EXPECT_EQ(LoadGlobal(), 0);
  EXPECT_EQ(TraceCapture::Count("game: level 0 status 0"), 1);
  EXPECT_EQ(TableString(3, 0), "Alone");
  EXPECT_EQ(RsResourceManager::GetStartLevel(), RS_NO_LEVEL);
}

TEST_F(ResourceManagerTest, LevelFilesMustStayUnderTheResourceLocation) {
  ASSERT_TRUE(CreateDirectoryA(PathOf("inner").c_str(), nullptr));
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"Level.bfr", true},       {"sub\\Level.bfr", true},     {"sub/dir/Level.bfr", true},
      {"..\\Level.bfr", false},  {"sub\\..\\..\\x", false},    {"a/../b.bfr", false},
      {"\\Level.bfr", false},    {"/Level.bfr", false},        {"C:\\Level.bfr", false},
      {"C:Level.bfr", false},    {"Level.bfr:stream", false},  {"", false},
      {"..", false},             {"...bfr", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    R0String name;
    EXPECT_EQ(RsIsPlainRelativePath(R0StringViewCString(&name, c.name)), c.plain);
  }
  // An archive beside the resource folder that a global level names: not loaded.
  Write("Outside.bfr", Build(ArcMakeCat({Textures(40, 1)})));
  WriteArchive("inner\\BFResource.bfr", ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL, {"..\\Outside.bfr"})})}));
  TraceCapture trace;
  EXPECT_EQ(LoadGlobal("inner\\BFResource.bfr"), -3001);
  EXPECT_EQ(TraceCapture::Count("game: level 0 status -3001"), 1);
  EXPECT_EQ(TextureAt(0x80000000 | 40), -1);
}

// Hand-typed from the entry's layout, big-endian: flags 3 (start and global),
// 8 channels, graphics word 0x0000000200000001, colour (1, 0.5, 0, 1), one
// file "a.bfr" of capacity 256.
Bytes HandLevelEntry() {
  Bytes entry = Hex("00000003 00000008 00000001 00000002 3F800000 3F000000 00000000 3F800000 00000001"
                    "00000004 00000000 00000000 00000005 00000100 00000000 612E626672");
  entry.resize(36 + 280);
  return entry;
}

TEST_F(ResourceManagerTest, ALevelEntryConvertsOnceAndTakesTheNextLevelId) {
  Bytes first = HandLevelEntry(), second = HandLevelEntry();
  second[3] = 0;  // neither start nor global
  ASSERT_EQ(RsLvFmSwap(first.data(), FromBig(), uint32_t(first.size())), 0);
  RsLvFmEntry* level = reinterpret_cast<RsLvFmEntry*>(first.data());
  EXPECT_EQ(level->flags & 0xF, 3u);
  EXPECT_EQ(level->channelCount, 8u);
  EXPECT_EQ(level->graphicsLow, 1u);
  EXPECT_EQ(level->graphicsHigh, 2u);
  EXPECT_EQ(level->background[1], 0.5f);
  ASSERT_EQ(level->fileCount, 1u);
  RsLvFmFile* file = level->Files();
  EXPECT_EQ(file->name.native, 1u);
  EXPECT_EQ(file->name.length, 5u);
  EXPECT_EQ(file->name.capacity, 256u);
  EXPECT_EQ(file->name.text, file->text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->text), 5), "a.bfr");
  EXPECT_EQ(RsLevelFormsGetStartLevel(), 0);
  EXPECT_EQ(RsLevelFormsGetGlobalLevel(), 0);

  // Converting the same entry again changes nothing and takes no id.
  Bytes converted = first;
  EXPECT_EQ(RsLvFmSwap(first.data(), FromBig(), uint32_t(first.size())), 0);
  EXPECT_EQ(first, converted);
  second[3] = 1;  // the next entry converted is level 1
  ASSERT_EQ(RsLvFmSwap(second.data(), FromBig(), uint32_t(second.size())), 0);
  EXPECT_EQ(RsLevelFormsGetStartLevel(), 1);
  EXPECT_EQ(RsLevelFormsGetGlobalLevel(), 0);
}

TEST_F(ResourceManagerTest, ALevelEntryWhoseFileListOrNamesDoNotFitIsRefusedUnchanged) {
  struct Case {
    const char* what;
    uint32_t at;  // where the 32-bit big-endian value goes
    uint32_t value;
    uint32_t length;  // bytes the entry holds
  };
  const Case cases[] = {
      {"more files than the entry holds", 32, 2, 36 + 280},
      {"a file list cut short", 32, 1, 36 + 279},
      {"a name longer than its buffer", 36 + 12, 257, 36 + 280},
      {"a capacity beyond the fixed buffer", 36 + 16, 300, 36 + 280},
      {"no room for the header", 0, 3, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes entry = HandLevelEntry();
    entry[c.at] = uint8_t(c.value >> 24), entry[c.at + 1] = uint8_t(c.value >> 16);
    entry[c.at + 2] = uint8_t(c.value >> 8), entry[c.at + 3] = uint8_t(c.value);
    const Bytes before = entry;
    EXPECT_EQ(RsLvFmSwap(entry.data(), FromBig(), c.length), -3);
    EXPECT_EQ(entry, before);
  }
  EXPECT_EQ(RsLevelFormsGetStartLevel(), RS_NO_LEVEL);
}

TEST_F(ResourceManagerTest, TwoGlobalArchivesNumberTheirLevelsOneAfterTheOther) {
  WriteArchive("One.bfr", ArcMakeCat({ArcLevelTable({ArcLevelEntry(0), ArcLevelEntry(RS_LEVEL_START)})}));
  // Its levels are 2 and 3, so its table's first id is 2.
  ArcChunk second = ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL), ArcLevelEntry(RS_LEVEL_START | RS_LEVEL_GLOBAL)});
  second.firstId = 2;
  WriteArchive("BFResource.bfr", ArcMakeCat({second}));
  EXPECT_EQ(RsResourceManager::LoadResourceFile(UtString("One.bfr", R0_STRING_ANSI)), 0);
  EXPECT_EQ(RsResourceManager::GetStartLevel(), 1);
  EXPECT_EQ(LoadGlobal(), 0);
  EXPECT_EQ(RsResourceManager::GetStartLevel(), 3);
  EXPECT_EQ(RsLevelFormsGetGlobalLevel(), 3);
}

TEST_F(ResourceManagerTest, LookupsGoToTheStoreTheIdNames) {
  WriteArchive("Global.bfr", ArcMakeCat({Textures(0, 6), Textures(10, 2, RS_POOL_GLOBAL_ON_DEMAND)}));
  WriteArchive("Level.bfr", ArcMakeCat({Textures(3, 4, RS_POOL_LEVEL), Textures(20, 1, RS_POOL_LEVEL_ON_DEMAND)}));
  EXPECT_EQ(RsResourceManager::LoadResourceFile(UtString("Global.bfr", R0_STRING_ANSI)), RS_ARCHIVE_KEPT_OPEN);
  EXPECT_EQ(RsResourceManager::LoadResourceFile(UtString("Level.bfr", R0_STRING_ANSI)), RS_ARCHIVE_KEPT_OPEN);
  // The test runs in the global heap, not the active level's: its level
  // slot is the loading slot, which the level pools filled.
  ASSERT_NE(R0MemoryGetHeapID(), RsLevelGetActiveHeap());
  const struct {
    uint32_t id;
    int64_t found;
  } cases[] = {
      {0x80000005, 5},  {0x80000006, -1}, {0x00000005, 5},  {0x00000002, -1}, {0x30000005, 5},
      {0x20000000 | 11, 11}, {0x10000000 | 20, 20}, {0x10000000 | 11, -1}, {0x80000000 | 20, -1},
      {0x80000000 | 0x10000 | 1, 1},  // prepared on the way: a texture blob
      {0x80020001, -1}, {0x00020005, -1}, {0x40000002, -1},  // no extension manager; no built-in textures
  };
  for (const auto& c : cases) EXPECT_EQ(TextureAt(c.id), c.found) << std::hex << c.id;

  RsResourceHandle handle{RsMakeFormType("TrFm"), 0x80020001, nullptr, 0};
  EXPECT_EQ(RsResourceManager::UnlockResource(&handle), -3008);
  // A level-slot on-demand entry is counted per lookup and given back per unlock.
  RsResourceHandle counted{RsMakeFormType("TrFm"), 0x10000000 | 20, nullptr, 0};
  RsTableEntry* entry = nullptr;
  ASSERT_EQ(RsResourceManager::FindResource(&counted, &entry), 0);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(RsResourceManager::FindResource(&counted), 0);
  EXPECT_EQ(entry->refCount, 2u);
  RsResourceManager::UnlockResource(&counted);
  RsResourceManager::UnlockResource(&counted);
  EXPECT_EQ(entry->refCount, 0u);
  EXPECT_EQ(entry->data, nullptr);
}

// A form whose entries no blob check meets at reading ("PtFm"): entry 0 an
// empty texture block as stored, entry 1 the same block claiming to be
// prepared already, its offsets as they lie in the archive.
ArcChunk UncheckedBlobs(uint32_t pool) {
  Entries entries = {ArcData().U8(7).Zeros(3).U32(4).U32(0), ArcData().U8(7).U8(0).U8(1).U8(0).U32(4).U32(0)};
  ArcChunk form = ArcMakeTable("PtFm", true, pool, 0, entries);
  form.version = ArcVersion(9, 0);
  return form;
}

// A lookup that prepares takes a blob's prepared flag only from the engine:
// one stored as prepared in a form without a blob check is not handed out,
// resident or on demand, nor to an object record's handle; a blob stored as
// it should be is prepared once and found again, and again once reloaded.
TEST_F(ResourceManagerTest, OnlyBlobsTheEnginePreparedCountAsPrepared) {
  WriteArchive("Unchecked.bfr", ArcMakeCat({UncheckedBlobs(RS_POOL_GLOBAL), UncheckedBlobs(RS_POOL_GLOBAL_ON_DEMAND)}));
  ASSERT_EQ(RsResourceManager::LoadResourceFile(UtString("Unchecked.bfr", R0_STRING_ANSI)), RS_ARCHIVE_KEPT_OPEN);
  auto find = [](uint32_t id, RsTableEntry** entry = nullptr) {
    RsResourceHandle handle{RsMakeFormType("PtFm"), id, nullptr, 0};
    const int result = RsResourceManager::FindResource(&handle, entry);
    EXPECT_EQ(result < 0, handle.data == nullptr) << std::hex << id;
    return result < 0 ? -1 : int(static_cast<const uint8_t*>(handle.data)[2]);  // the flag, or -1 when refused
  };
  const struct {
    uint32_t id;
    int flag;  // after the lookup, -1 when refused
  } cases[] = {
      {0x80000000 | 0x10000 | 0, 1}, {0x80000000 | 0x10000 | 0, 1},  // prepared, then found prepared
      {0x80000000 | 0x10000 | 1, -1},                                 // the archive's flag
      {0x80000000 | 1, 1},                                            // no preparation asked: as stored
  };
  for (const auto& c : cases) EXPECT_EQ(find(c.id), c.flag) << std::hex << c.id;

  RsTableEntry* entry = nullptr;
  const uint32_t onDemand = 0x20000000 | 0x10000;
  EXPECT_EQ(find(onDemand | 1, &entry), -1);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(find(onDemand, &entry), 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(find(onDemand), 1);
  EXPECT_EQ(entry->refCount, 2u);
  RsResourceHandle counted{RsMakeFormType("PtFm"), onDemand, nullptr, 0};
  RsResourceManager::UnlockResource(&counted);
  RsResourceManager::UnlockResource(&counted);
  EXPECT_EQ(find(onDemand), 1) << "read again, prepared again";
  RsResourceManager::UnlockResource(&counted);

  RsObjectHandle parts[2] = {{RsMakeFormType("PtFm"), 0x80000000 | 0x10000, nullptr},
                             {RsMakeFormType("PtFm"), 0x80000000 | 0x10000 | 1, nullptr}};
  EXPECT_LT(RsResourceManager::LockResources(parts, 2, nullptr), 0);
  EXPECT_NE(parts[0].data, nullptr);
  EXPECT_EQ(parts[1].data, nullptr);
}

TEST_F(ResourceManagerTest, NamesResolveInTheExtensionThenTheGlobalThenTheActiveLevelsBlocks) {
  WriteArchive("BFResource.bfr", ArcMakeCat({Names({{"Shared", 1}, {"GlobalOnly", 2}})}));
  ASSERT_EQ(LoadGlobal(), 0);
  // The active level's block, as an archive would give it (big-endian).
  std::vector<std::pair<uint32_t, uint32_t>> pairs = {{R0HashCRC32("Shared", 6), 10}, {R0HashCRC32("LevelOnly", 9), 11}};
  std::sort(pairs.begin(), pairs.end());
  ArcData levelData;
  levelData.U32(2).U32(0).U8(1).Zeros(3);
  for (const auto& [key, value] : pairs) levelData.U32(key).U32(value);
  const Bytes level = levelData.Render(true);
  RsBlockForm* block = static_cast<RsBlockForm*>(R0MemoryAllocFromHeap(RS_FORM_RECORD_SIZE + uint32_t(level.size()), 0));
  ASSERT_NE(block, nullptr);
  memcpy(RsFormData(block), level.data(), level.size());
  *block = RsBlockForm{nullptr, RsMakeFormType("IdFm"), 0, FromBig(), RsFormData(block), uint32_t(level.size())};
  RsStoreAddBlockForm(&RsLevelGetActiveSlot()->resident, block);
  ASSERT_EQ(RsPrepareIDData(&RsLevelGetActiveSlot()->resident), 0);

  EXPECT_EQ(RsResourceManager::GetIDFromName("Shared"), 1);
  EXPECT_EQ(RsResourceManager::GetIDFromName("GlobalOnly"), 2);
  EXPECT_EQ(RsResourceManager::GetIDFromName("LevelOnly"), 11);
  EXPECT_EQ(RsResourceManager::GetIDFromName("Nobody"), -1);
  EXPECT_EQ(RsResourceManager::GetIDFromName(""), -1);

  WriteArchive("Ext.bfr", ArcMakeCat({Names({{"Shared", 20}, {"ExtOnly", 21}})}));
  ASSERT_EQ(Extension("Ext.bfr"), 0);
  EXPECT_EQ(RsResourceManager::GetIDFromName("Shared"), 20);
  EXPECT_EQ(RsResourceManager::GetIDFromName("ExtOnly"), 21);
  RsLevelSlotReset(RsLevelGetActiveSlot(), RS_NO_LEVEL);
  RsStoreFreeBlock(block);
}

TEST_F(ResourceManagerTest, TheFirstExtensionFileMakesTheExtensionManagerAndLaterOnesAddToIt) {
  ASSERT_EQ(RsGetExtensionManager(), nullptr);
  WriteArchive("Ext1.bfr", ArcMakeCat({ArcLevelTable({ArcLevelEntry(0, {"Ext2.bfr"})}), Textures(0, 2)}));
  WriteArchive("Ext2.bfr", ArcMakeCat({Textures(5, 1, RS_POOL_LEVEL)}));
  WriteArchive("Ext3.bfr", ArcMakeCat({Textures(8, 1)}));
  ASSERT_EQ(Extension("Ext1.bfr"), 0);
  RsExtensionManager* manager = RsGetExtensionManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->m_lastPool, -1);
  ASSERT_EQ(Extension("Ext3.bfr"), 0);
  EXPECT_EQ(RsGetExtensionManager(), manager);
  const struct {
    uint32_t id;
    int64_t found;
  } cases[] = {
      {0x80020001, 1}, {0x80020008, 8},  // its own resident store
      {0x00020005, 5},                   // its second store: the file its level entry listed
      {0x80000001, -1},                  // the engine manager has none of them
  };
  for (const auto& c : cases) EXPECT_EQ(TextureAt(c.id), c.found) << std::hex << c.id;
  RsLevelResetAll();  // the level is unloaded: the extension manager goes
  EXPECT_EQ(RsGetExtensionManager(), nullptr);
  EXPECT_EQ(TextureAt(0x80020001), -1);
}

// An interface entry in the layout of the form, big-endian: a text item
// with text, an edit box without, and a plain item showing an object whose
// class-0 creation data follows its instance header.
ArcData Interface() { return ArcInterfaceEntry(); }

ArcChunk InterfaceTable(Entries entries) {
  ArcChunk form = ArcMakeTable("IfFm", false, RS_POOL_GLOBAL, 0, std::move(entries));
  form.version = ArcVersion(2, 0);
  return form;
}

TEST_F(ResourceManagerTest, AnInterfaceFormBuildsItsItemsWithTheirTextsTwiceFromOneConversion) {
  WriteArchive("Ui.bfr", ArcMakeCat({InterfaceTable({Interface()})}));
  ASSERT_EQ(RsResourceManager::LoadResourceFile(UtString("Ui.bfr", R0_STRING_ANSI)), 0);
  TraceCapture trace;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    UiInterface* ui = RsResourceManager::CreateInterface(0x80000000, 2);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetType(), 0x5100);
    ASSERT_EQ(ui->SizeOf(), 3);
    UiText* text = dynamic_cast<UiText*>(ui->GetItem(0x7001));
    ASSERT_NE(text, nullptr);
    UtString read;
    text->GetText(&read);
    EXPECT_EQ(std::string(read.GetCString()), "Score");
    UiEditControl* edit = dynamic_cast<UiEditControl*>(ui->GetItem(0x7002));
    ASSERT_NE(edit, nullptr);
    edit->GetText(&read);
    EXPECT_EQ(read.GetLength(), 0u);
    ASSERT_NE(ui->GetItem(0x7003), nullptr);
    EXPECT_EQ(ui->GetItem(0x7003)->GetObject(), nullptr);  // no object record 9
    delete ui;
  }
  EXPECT_EQ(TraceCapture::Count("Unable to create object type 80000009 for UiItem type 7003"), 2);
  EXPECT_EQ(RsResourceManager::CreateInterface(0x80000001, 0), nullptr);
}

TEST_F(ResourceManagerTest, AnInterfaceEntryThatDoesNotHoldTogetherIsRefusedUnchanged) {
  const Bytes good = Build(ArcMakeTable("IfFm", false, 1, 0, {Interface()}));
  // The entry as the form holds it: behind the chunk, form and table heads.
  const uint32_t start = 12 + 20 + 16 + 4;
  const uint32_t firstText = start + 36 + 8 + 88 + 4;
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t value;
    bool sixteen;
  };
  const Case cases[] = {
      {"an item kind of media", start + 36, RS_UI_MEDIA, true},
      {"an unknown item kind", start + 36, 9, true},
      {"a text longer than its capacity", firstText + 12, 9, false},
      {"a capacity beyond the entry", firstText + 16, 4000, false},
      {"more items than the entry holds", start, 4, false},
      {"creation data of an unknown class", uint32_t(good.size()) - 24 - 28 + 4, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    uint8_t* at = bytes.data() + c.at;
    if (c.sixteen) at[0] = uint8_t(c.value >> 8), at[1] = uint8_t(c.value);
    else at[0] = uint8_t(c.value >> 24), at[1] = uint8_t(c.value >> 16), at[2] = uint8_t(c.value >> 8), at[3] = uint8_t(c.value);
    Bytes entry(bytes.begin() + start, bytes.end());
    const Bytes before = entry;
    EXPECT_LT(RsIfFmSwap(entry.data(), FromBig(), uint32_t(entry.size())), 0);
    EXPECT_EQ(entry, before);
  }
  Bytes entry(good.begin() + start, good.end());
  ASSERT_EQ(RsIfFmSwap(entry.data(), FromBig(), uint32_t(entry.size())), 0);
  const RsIfFmEntry* ui = reinterpret_cast<const RsIfFmEntry*>(entry.data());
  EXPECT_EQ(ui->conversion, 1u);
  EXPECT_EQ(ui->x, -4);
  EXPECT_EQ(ui->height, 480u);
  // A text item without text is 100 bytes and its slot stays null.
  uint8_t* edit = entry.data() + 36 + 100 + 24 + 8;
  const RsUiItemInt* editInt = RsGetUiItemInt(RS_UI_EDIT);
  EXPECT_EQ(RsGetUiItemInt(RS_UI_TEXT)->GetStoredSize(entry.data() + 36), 100u + 24 + 8);
  EXPECT_EQ(editInt->GetStoredSize(edit), 104u);
  EXPECT_EQ(*editInt->GetTextSlot(edit), nullptr);
  EXPECT_EQ(RsGetUiItemInt(5), nullptr);
}

TEST_F(ResourceManagerTest, ObjectCreationDataHasTheSizeOfItsClass) {
  const uint32_t sizes[] = {24, 76, 84, 116, 156, 112, 104, 92, 80, 80, 80, 0};
  for (uint32_t c = 0; c < 12; ++c) EXPECT_EQ(RsObjectDataSize(c), sizes[c]) << c;
  // Floats and words turn, the unconverted bytes of a spline do not.
  Bytes spline = Hex("0020 0004 00000001");
  spline.resize(80);
  spline[76] = 0xAB;
  ASSERT_EQ(RsObjectDataSwap(9, spline.data(), FromBig()), 0);
  EXPECT_EQ(spline[0], 0x20);
  EXPECT_EQ(spline[2], 0x04);
  EXPECT_EQ(spline[4], 0x01);
  EXPECT_EQ(spline[76], 0xAB);
  EXPECT_EQ(RsObjectDataSwap(11, spline.data(), FromBig()), -3010);
}

// A locked 32-bit surface as a bitmap file, for people to look at.
void SaveBitmap(const std::string& path, const D3DLOCKED_RECT& locked, int width, int height) {
  BITMAPINFOHEADER info = {sizeof info, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + DWORD(width * height * 4);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int y = 0; y < height; ++y)
    bytes.append(static_cast<const char*>(locked.pBits) + y * locked.Pitch, size_t(width) * 4);
  SqWriteFile(path, bytes);
}

// The built-in display needs a device: one is started for this test only.
// Its frame is saved as build/tests/progress-display.bmp.
TEST_F(ResourceManagerTest, TheProgressTextAndBarShowTheFractionTruncated) {
  RsResourceManager::UpdateProgressText(0.45f);
  const R0String* text = RsResourceManager::GetProgressText();
  auto shown = [&] { return std::string(reinterpret_cast<const char*>(text->data), text->length); };
  EXPECT_EQ(shown(), "Loading resources 44% complete.");
  RsResourceManager::UpdateProgressText(1.0f);
  EXPECT_EQ(shown(), "Loading resources 100% complete.");
  R0String message;
  RsResourceManager::SetProgressMessage(R0StringViewCString(&message, "Getting ready "));
  RsResourceManager::UpdateProgressText(0.07f);
  EXPECT_EQ(shown(), "Getting ready 7% complete.");
  RsResourceManager::SetShowProgress(0);
  RsResourceManager::UpdateProgressText(0.5f);
  EXPECT_EQ(shown(), "Getting ready 7% complete.");
  RsResourceManager::SetShowProgress(1);
  RsResourceManager::SetProgressMessage(nullptr);
  RsResourceManager::UpdateProgressText(0.45f);

  SqTestDevice device;
  ASSERT_TRUE(device.Ready());
  ASSERT_NE(R0GrGetViewport(), nullptr);
  // The frame as drawn, read before it is presented (a presented back
  // buffer is discarded): blue around, 11 yellow cells of 25, yellow ink
  // within the text's cells and none left of them.
  ASSERT_TRUE(RsProgressDrawFrame(text, 0.45f));
  R0GrEndScene();
  IDirect3DSurface9* back = PR_GetHardwareState()->backBuffer;
  D3DLOCKED_RECT locked = {};
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x] & 0xFFFFFF;
  };
  const uint32_t blue = 0x0000FF, yellow = 0xFFFF00, black = 0x000000, red = 0xFF0000;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  SaveBitmap(SqProgramFolder() + "\\progress-display.bmp", locked, 640, 480);
  EXPECT_EQ(pixel(5, 5), blue);
  int filled = 0, empty = 0;
  for (int i = 0; i < 25; ++i) {
    uint32_t cell = pixel((640 - 400) / 2 + 16 * i + 1, 240 + 10 + 1);
    filled += cell == yellow;
    empty += cell == black;
  }
  EXPECT_EQ(filled, 11);
  EXPECT_EQ(empty, 14);
  EXPECT_EQ(pixel((640 - 400) / 2 - 2, 251), blue);  // the bar begins where it should
  const int textLeft = (640 - 8 * int(text->length)) / 2;
  int ink = 0, stray = 0;
  for (int y = 240; y < 250; ++y) {  // above the bar, which begins 10 rows down
    for (int x = textLeft; x < textLeft + 8 * int(text->length); ++x) ink += pixel(x, y) == yellow;
    for (int x = 0; x < textLeft; ++x) stray += pixel(x, y) != blue;
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(stray, 0);
  back->UnlockRect();
  EXPECT_EQ(R0GrPresent(), 0);

  // With the display off nothing is cleared, drawn or presented.
  const float redColour[4] = {1, 0, 0, 1};
  ASSERT_EQ(R0GrClear(1, redColour), 0);
  RsResourceManager::SetShowProgress(0);
  EXPECT_FALSE(RsProgressDrawFrame(text, 1.0f));
  EXPECT_EQ(RsResourceManager::DrawProgress(text, 1.0f), 0);
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(pixel(5, 5), red);
  EXPECT_EQ(pixel((640 - 400) / 2 + 1, 251), red);
  back->UnlockRect();
}

}  // namespace
