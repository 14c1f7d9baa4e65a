// The scripting manager: selectors reaching the global script, the level's
// own script and the extension nodes, the object under `this`, and images
// that fail to load leaving their instance reusable. Scripts report what
// they saw through the process-wide property list.
#include "AmxNatives.h"
#include "MpSpline.h"
#include "ObSpline.h"
#include "AmxTestScript.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"
#include "ScScript.h"
#include "ScScriptingManager.h"
#include "SqTestFiles.h"

namespace {

// Public a sets property id to `this`, public b sets property id + 1.
std::string Recorder(int id) {
  std::string source = ".public a\n.public b\n.native this\n.native setproperty\n.data\nk: .string \"k\"\n.code\n";
  // Arguments are pushed last to first, then their size in bytes: 16 for setproperty's four cells,
  // so stack 20 drops those and the size cell too. The handle that this leaves in pri is the value
  // pushed between the two k's. With id 10, public a writes property 10 and public b property 11.
  for (int i = 0; i < 2; i++)
    source += std::string(i ? "b" : "a") + ": proc\npush.c 0\nsysreq.c this\nstack 4\npush.c k\npush.pri\n" +
              "push.c k\npush.c " + std::to_string(id + i) + "\npush.c 16\nsysreq.c setproperty\nstack 20\nretn\n";
  return source;
}

// The bare image, as an archive holds it: it does not reach its stack top.
std::vector<uint8_t> Image(const std::string& source) { return AssembleOrFail(source); }

// The current heap decides where the image goes: under heap 0 it becomes the global script, but
// with R0_HEAP_LEVEL1 current and a context prepared by SetupNextLevel the same call loads the
// level's own script.
int Load(const std::vector<uint8_t>& image) {
  return ScScriptingManager::LoadGlobalScript(image.data(), (uint32_t)image.size());
}

int LoadNode(int kind, const std::vector<uint8_t>& image) {
  return ScScriptingManager::LoadLevelScript(kind, image.data(), (uint32_t)image.size());
}

// Reads a property through a small script of its own, which works because the property list
// belongs to the process and not to one AMX instance. retn leaves getproperty's result in pri, so
// it comes back as main's return value.
cell Property(int id) {
  Script s(".main main\n.native getproperty\n.data\nk: .string \"k\"\nout: .zero 4\n.code\nmain: proc\n"
           "push.c out\npush.c 0\npush.c k\npush.c " + std::to_string(id) +
           "\npush.c 16\nsysreq.c getproperty\nstack 20\nretn\n");
  amx_CoreInit(&s.amx);
  cell value = -99;
  EXPECT_EQ(s.Run("", &value), AMX_ERR_NONE);
  return value;
}

// Addresses with no object behind them: the tests need only two distinct non-null pointers to be
// turned into handles, and code that read through them would fault.
ObBase* const kObjectA = reinterpret_cast<ObBase*>(0x1000);
ObBase* const kObjectB = reinterpret_cast<ObBase*>(0x2000);

class ScriptingManager : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
    amx_CoreCleanup(nullptr);
  }
  // Both the active and the prepared level context are let go before the level's heap is reset
  // under them. The global heap is made current again because the level test ends with the level's
  // heap current.
  void TearDown() override {
    ScScriptingManager::ResetLevel();
    ScScriptingManager::ClearNextLevel();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0MemoryResetHeap(R0_HEAP_LEVEL1);
    ScScriptingManager::Init();
    amx_CoreCleanup(nullptr);
  }
};

TEST_F(ScriptingManager, GlobalSelectorsRunPublicsWithTheObjectUnderThis) {
  // The top bit with zeros down to bit 16 names the global script, and the low half is the index
  // of the public, so 0x80000001 runs public b.
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000000, 0), SC_ERR_RUN);  // none loaded
  ASSERT_EQ(Load(Image(Recorder(10))), 0);
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000000, 0), 0);
  cell a = Property(10);
  EXPECT_NE(a, 0);
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000001, 0), 0);
  EXPECT_EQ(Property(11), a);  // the same handle every time
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectB, (int32_t)0x80000000, 0), 0);
  EXPECT_NE(Property(10), a);
  EXPECT_EQ(ScScriptingManager::CallFunction(nullptr, (int32_t)0x80000000, 0), 0);
  EXPECT_EQ(Property(10), 0);
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000002, 0), SC_ERR_NO_FUNCTION);
  // Selectors meant for a level, with or without the top bit, fail when no level is set up; they
  // do not fall back to the global script.
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80020000, 0), SC_ERR_RUN);  // no context
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, 0, 0), SC_ERR_RUN);

  // Selector -1 means no script, which succeeds unless the second field is set. A null reference
  // counts as no script as well.
  ScObjectScriptRef none{-1, 0}, required{-1, 1}, second{(int32_t)0x80000001, 0};
  EXPECT_EQ(ScScriptingManager::RunObjectScript(kObjectB, nullptr), 0);
  EXPECT_EQ(ScScriptingManager::RunObjectScript(kObjectB, &none), 0);
  EXPECT_EQ(ScScriptingManager::RunObjectScript(kObjectB, &required), SC_ERR_REQUIRED);
  EXPECT_EQ(ScScriptingManager::RunObjectScript(kObjectB, &second), 0);
  EXPECT_NE(Property(11), a);
}

TEST_F(ScriptingManager, RefusedImagesLeaveTheInstanceEmptyAndReusable) {
  std::vector<uint8_t> good = Image(Recorder(10));
  // Works on a copy, so good can be loaded again between cases. The write covers four bytes: at
  // offset 4 it replaces the 16-bit magic and the two version bytes behind it.
  auto patched = [&](size_t at, int32_t value) {
    std::vector<uint8_t> image = good;
    memcpy(&image[at], &value, 4);
    return image;
  };
  std::vector<uint8_t> shortImage(good.begin(), good.begin() + 40);
  std::vector<uint8_t> cut(good.begin(), good.end() - 4);
  std::vector<std::vector<uint8_t>> refused = {
      shortImage,
      patched(4, 0x1234),                   // magic
      cut,                                  // the header's size beyond the block
      patched(offsetof(AMX_HEADER, stp), (int32_t)good.size() - 4),  // stack top inside the image
      Image(".public a\n.native nosuchnative\n.code\na: proc\npush.c 0\nsysreq.c nosuchnative\nstack 4\nretn\n"),
  };
  for (size_t i = 0; i < refused.size(); i++) {
    // A good script goes in first so that the failed load has something to discard: the old script
    // must not go on answering selectors, hence SC_ERR_RUN below.
    ASSERT_EQ(Load(good), 0);
    EXPECT_EQ(Load(refused[i]), SC_ERR_LOAD) << i;
    EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000000, 0), SC_ERR_RUN) << i;
  }
  ASSERT_EQ(Load(good), 0);
  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000000, 0), 0);
  EXPECT_NE(Property(10), 0);
}

TEST_F(ScriptingManager, LevelContextsNodesByKindAndHandlesRetiredWithTheLevel) {
  ASSERT_EQ(Load(Image(Recorder(10))), 0);  // the global script, heap 0
  R0MemorySetHeapID(R0_HEAP_LEVEL1);
  EXPECT_EQ(LoadNode(1, Image(Recorder(30))), SC_ERR_LOAD);  // no context yet
  ASSERT_EQ(ScScriptingManager::SetupNextLevel(), 0);
  EXPECT_EQ(ScScriptingManager::SetupNextLevel(), SC_ERR_NEXT_LEVEL_EXISTS);
  ASSERT_EQ(Load(Image(Recorder(20))), 0);  // the level's own script
  ASSERT_EQ(LoadNode(1, Image(Recorder(30))), 0);
  ASSERT_EQ(LoadNode(3, Image(Recorder(40))), 0);
  ASSERT_EQ(LoadNode(2, Image(Recorder(50))), 0);
  // Public a does not even call the native; declaring it is enough to refuse the image. The
  // prepared context stays usable, as SetupLevel shows next.
  EXPECT_EQ(LoadNode(0, Image(".public a\n.native nosuchnative\n.code\na: proc\nretn\n")), SC_ERR_LOAD);
  ASSERT_EQ(ScScriptingManager::SetupLevel(), 0);  // adopts the prepared context
  // Its handle goes with the heap that holds it: a block of the level's heap.
  auto* levelObject = static_cast<ObBase*>(R0MemoryAllocFromHeap(16, R0_HEAP_LEVEL1));

  // Selector 0x20001 has no top bit, 2 in the upper half and 1 in the lower, so it runs public b
  // of the kind 3 node and sets property 40 + 1 = 41. With the top bit, 0x80020000 runs public a
  // of the kind 2 node and sets 50.
  struct Case {
    int32_t selector;
    int property;
  } cases[] = {{0, 20}, {1, 21}, {(int32_t)0x80020000, 50}, {0x20001, 41}, {(int32_t)0x80000000, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScScriptingManager::CallFunction(levelObject, c.selector, 0), 0) << std::hex << c.selector;
    EXPECT_NE(Property(c.property), 0) << std::hex << c.selector;
  }
  cell before = Property(20);

  ScScriptingManager::ResetLevel();
  EXPECT_EQ(ScScriptingManager::CallFunction(levelObject, 0, 0), SC_ERR_RUN);
  EXPECT_EQ(ScScriptingManager::CallFunction(levelObject, 0x20000, 0), SC_ERR_RUN);
  // The global script outlives the level. The object's address is unchanged, yet it gets a new
  // handle, because the old one was retired with the level's heap.
  EXPECT_EQ(ScScriptingManager::CallFunction(levelObject, (int32_t)0x80000000, 0), 0);
  EXPECT_NE(Property(10), before);  // the old level's objects lost their handles
  EXPECT_NE(Property(10), 0);
}

}  // namespace

namespace {

// main counts its runs in a global and sets property id to the count.
std::string Counter(int id, int stackCells = 64) {
  // The count lives in the image's data section, so it tells whether an image was kept or loaded
  // again: two runs of one loaded image give 1 and then 2, a fresh load starts at 1. A larger
  // stackCells moves the stack top without adding code.
  return ".main main\n.native setproperty\n.stack " + std::to_string(stackCells) +
         "\n.data\nk: .string \"k\"\nn: .cell 0\n.code\nmain: proc\n"
         "load.pri n\nadd.c 1\nstor.pri n\npush.c k\npush.pri\npush.c k\npush.c " + std::to_string(id) +
         "\npush.c 16\nsysreq.c setproperty\nstack 20\nretn\n";
}

std::string Bytes(const std::vector<uint8_t>& image) { return std::string(image.begin(), image.end()); }

class ScriptFiles : public ScriptingManager {
protected:
  void SetUp() override {
    ScriptingManager::SetUp();
    ASSERT_TRUE(R0InitMultiByte());
    ASSERT_TRUE(R0LocationsStaticInit());
    root = SqTestFolder("sqrun");
    // Keeps what follows the last backslash, the part that RunScriptFile needs as a path relative
    // to a location.
    name = root.substr(root.rfind('\\') + 1);
    SqRemoveTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
  }
  void TearDown() override {
    SqRemoveTree(root);
    ScriptingManager::TearDown();
  }
  void Write(const char* file, const std::string& bytes) { SqWriteFile(root + "\\" + file, bytes); }
  // Relies on root lying directly in the folder that R0_LOC_TEMP_ID stands for, since only its
  // last component is passed on.
  int Run(const char* file) { return ScScriptingManager::RunScriptFile(R0_LOC_TEMP_ID, (name + "\\" + file).c_str()); }

  std::string root, name;
};

TEST_F(ScriptFiles, ASecondRunKeepsTheGlobalsAndAnotherNameLoadsAfresh) {
  Write("a.amx", Bytes(Image(Counter(60))));
  Write("b.amx", Bytes(Image(Counter(61))));
  EXPECT_EQ(Run("a.amx"), 0);
  EXPECT_EQ(Run("a.amx"), 0);
  EXPECT_EQ(Property(60), 2);
  EXPECT_EQ(Run("b.amx"), 0);
  // Only one image is kept: b.amx has displaced a.amx, so this run reads the file again and its
  // count drops from 2 to 1.
  EXPECT_EQ(Run("a.amx"), 0);
  EXPECT_EQ(Property(60), 1);
  EXPECT_EQ(Property(61), 1);
}

TEST_F(ScriptFiles, RefusedFilesAndNamesLeaveNothingCached) {
  std::vector<uint8_t> good = Image(Counter(60));
  std::string wrongMagic = Bytes(good);
  // Byte 4 is the low byte of the header's 16-bit magic number.
  wrongMagic[4] = 0;
  std::string shortRead = Bytes(good).substr(0, good.size() - 8);
  Write("magic.amx", wrongMagic);
  Write("short.amx", shortRead);
  Write("header.amx", Bytes(good).substr(0, 40));
  // 8200 cells of 4 bytes ask for 32800 bytes of stack, although the file itself is no longer than
  // the good one.
  Write("big.amx", Bytes(Image(Counter(62, 8200))));  // stack top past the working image
  for (const char* file : {"missing.amx", "magic.amx", "short.amx", "header.amx", "big.amx"})
    EXPECT_EQ(Run(file), SC_ERR_RUN) << file;
  Write("magic.amx", Bytes(good));  // a failed name is read again
  EXPECT_EQ(Run("magic.amx"), 0);
  EXPECT_EQ(Property(60), 1);

  Write("a.amx", Bytes(good));
  // a.amx exists by now, so a missing file is not what is tested. The second path even resolves to
  // that very file and is still refused for its \"..\".
  std::string escapes[] = {"..\\" + name + "\\a.amx", name + "\\..\\" + name + "\\a.amx", "\\" + name + "\\a.amx",
                           "/" + name + "/a.amx", root + "\\a.amx", ""};
  for (const std::string& path : escapes)
    EXPECT_EQ(ScScriptingManager::RunScriptFile(R0_LOC_TEMP_ID, path.c_str()), SC_ERR_RUN) << path;
  EXPECT_EQ(ScScriptingManager::RunScriptFile(0x7777, "a.amx"), SC_ERR_RUN);  // no such location
}

TEST_F(ScriptFiles, TheSameNameAtAnotherLocationIsAnotherFile) {
  Write("a.amx", Bytes(Image(Counter(60))));
  std::string other = root + "\\other";
  CreateDirectoryA(other.c_str(), nullptr);
  CreateDirectoryA((other + "\\" + name).c_str(), nullptr);
  SqWriteFile(other + "\\" + name + "\\a.amx", Bytes(Image(Counter(61))));
  R0String path;
  std::string otherName = name + "\\other";
  ASSERT_TRUE(R0LocSetCurrentPath(R0_LOC_TEMP_ID, R0StringViewCString(&path, otherName.c_str())));
  EXPECT_EQ(Run("a.amx"), 0);
  // Both calls pass the same relative path; only the location differs. If the kept image were
  // matched by path alone, this call would run the first file again, leaving property 60 at 2 and
  // property 61 unset.
  EXPECT_EQ(ScScriptingManager::RunScriptFile(R0_LOC_CURRENT_ID, (name + "\\a.amx").c_str()), 0);
  EXPECT_EQ(Property(60), 1);
  EXPECT_EQ(Property(61), 1);
}

}  // namespace


namespace {

// A fragment without proc or retn, so one public can hold it twice. The source around it must
// declare k, this and setproperty.
std::string Record(int id) {
  return "push.c 0\nsysreq.c this\nstack 4\npush.c k\npush.pri\npush.c k\npush.c " + std::to_string(id) +
         "\npush.c 16\nsysreq.c setproperty\nstack 20\n";
}

// Stands for a game native that deletes an object and so runs its script.
cell RunInner(AMX*, const cell*) { return ScScriptingManager::CallFunction(kObjectB, (int32_t)0x80000001, 0); }

TEST_F(ScriptingManager, ANestedCallPutsTheOuterObjectBackUnderThis) {
  ASSERT_EQ(Load(Image(".public a\n.public b\n.native this\n.native setproperty\n.native ObObjectDelete\n"
                       ".data\nk: .string \"k\"\n.code\na: proc\n" +
                       Record(70) + "push.c 0\nsysreq.c ObObjectDelete\nstack 4\n" + Record(71) + "retn\nb: proc\n" +
                       Record(72) + "retn\n")),
            0);
  // The stub is patched after the load, because loading is what fills in the addresses of natives.
  // Its place is the header's natives offset plus index times defsize, and the address has to fit
  // in one cell.
  AMX* amx = &ScChooseScript((int32_t)0x80000000)->amx;
  int index;
  ASSERT_EQ(amx_FindNative(amx, "ObObjectDelete", &index), AMX_ERR_NONE);
  const AMX_HEADER* h = (const AMX_HEADER*)amx->base;
  ((AMX_FUNCSTUB*)(amx->base + h->natives + index * h->defsize))->address = (ucell)(uintptr_t)RunInner;

  EXPECT_EQ(ScScriptingManager::CallFunction(kObjectA, (int32_t)0x80000000, 0), 0);
  EXPECT_NE(Property(70), 0);
  EXPECT_NE(Property(72), 0);
  EXPECT_NE(Property(72), Property(70));
  // Property 71 is written after the inner call returns. Had that call left its own object in
  // place, 71 would match 72 instead of 70.
  EXPECT_EQ(Property(71), Property(70));
}

// A spline's keys reach the scripts: by selector through CallFunction, by
// reference through RunObjectScript, with the moving follower under `this`;
// the spline's own key runs have the spline there.
TEST_F(ScriptingManager, SplineKeysRunTheirScriptsForTheFollowerThatPassesThem) {
  ASSERT_EQ(Load(Image(Recorder(30))), 0);
  const MpVector3D line[2] = {{0, 0, 0}, {10, 0, 0}};
  ObSpline* spline = new ObSpline(0x40100001, nullptr, nullptr, nullptr, nullptr);
  spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, 10);
  ScObjectScriptRef second{(int32_t)0x80000001, 0};
  MpSplineSetScriptKeyCount(spline->curve, 2);
  // The two keys use the two ways to name a script: key 0 holds a selector and no data, key 1
  // holds selector 0 and a script reference as its data.
  MpSplineSetScriptKey(spline->curve, 0, 10000, 0x80000000, nullptr, 0);
  MpSplineSetScriptKey(spline->curve, 1, 20000, 0, &second, sizeof second);
  ObPosition* follower = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(spline->AddFollower(follower, 0), 0);

  // One move from the start passes both keys, so publics a and b both run, and equal handles in 30
  // and 31 show they saw the same follower.
  EXPECT_EQ(follower->MoveOnSpline(0.25f, 0), 0);
  cell handle = Property(30);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(Property(31), handle);

  float distance = 0;
  // Passing the first key again overwrites property 30, this time with the spline's handle in
  // place of the follower's.
  EXPECT_EQ(spline->RunSplineScripts(&distance, 1.5f), 0);
  EXPECT_NE(Property(30), handle);
  EXPECT_NE(Property(30), 0);
  spline->Delete();  // and its follower with it
}

}  // namespace
