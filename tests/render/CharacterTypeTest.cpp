// Character types loaded from archives the project's writers make: the type
// and motion texts, meshes, skeletons, weights, matrices and motions, the
// table's references and contexts, shared motions, and damaged archives.
#include "ChrWriter.h"
#include "PR_ProFixture.h"
#include "ProWriter.h"
#include "R0CHR_CharacterType.h"
#include "R0MemoryHeap.h"
#include "SqTestFiles.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

// Packs small sets of files into character archives in memory, loads them as types and checks what
// the types hold, how long they live and which bad parts are dropped. HeroFiles gives a complete
// character; most tests change single entries of that map, pack it with Archive and load it
// through LoadMemory. The types sit in one global table that the fixture opens before each test
// and shuts down afterwards. A second load of a name in the same context finds the existing type,
// so a test that wants a fresh load must first release the old one.
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Other tests edit copies of this text by searching for exact pieces such as "ANIMATION_TYPE ANB"
// and "ANIM_FILE hero.anb" and replacing a fixed number of characters, so those lines must keep
// their spelling.
const char* kHeroText =
    "NUM_LAYERS 1\n"
    "MESH_LAYER 0\n"
    "LAYER_ACTIVE 1\n"
    "ANIMATION_TYPE ANB\n"
    "MESH_FILE hero_mesh.pro\n"
    "BONES_FILE hero_bones.pro\n"
    "ANIM_FILE hero.anb\n"
    "WEIGHT_FILE hero.wgt\n"
    "MOT_FILE hero.mot\n"
    "BBOXLAYER 0\n"
    "BBOXSEG 0\n"
    "BBOXMIN -1 -2 -3\n"
    "BBOXMAX 1 2 3\n"
    "MAX_HEALTH 40\n"
    "SCALE 2 2 2";  // the last line, without its end

// The second space after EMITTER_BONE is deliberate: one space separates the value, and the other
// becomes part of the bone's name, " hand".
const char* kHeroMotions =
    "NUM_MOTIONS 2\n"
    "MOTION 0\n"
    "MOTION_NAME walk\n"
    "MOTION_FRAMES 0 30\n"
    "NUM_EVENTS 2\n"
    "EVENT_NUMBER 0\n"
    "EVENT_TYPE TRAIL_COLOR\n"
    "EVENT_COLOR 1 2 3\n"
    "EVENT_NUMBER 1\n"
    "EVENT_TYPE EMITTER\n"
    "EMITTER_BONE  hand\n"
    "MOTION 1\n"
    "MOTION_NAME run\n"
    "BLOCK_FRAME 4\n";

// The mesh has two segments but the weights cover just the first, which the loader accepts; the
// reverse is refused in a later test. The final argument to CwWriteMatrices makes the count of two
// be stored as -2.
Files HeroFiles() {
  PwModel mesh = PwTriangleModel("mesh");
  mesh.segments.push_back(mesh.segments[0]);
  CwWeights weights(1, std::vector<std::vector<CwInfluence>>(3, std::vector<CwInfluence>(1)));
  // Bone 2 is the highest index a skeleton of three bones allows.
  weights[0][2][0].bone = 2;
  return {{"hero.SCR", Text(kHeroText)},
          {"hero.mot", Text(kHeroMotions)},
          {"hero_mesh.pro", PwWriteModel(mesh)},
          {"hero_bones.pro", PwWriteModel(PwBonesModel(3))},
          {"hero.anb", CwWriteANB({CwWalkMotion()})},
          {"hero.wgt", CwWriteWeights(weights)},
          {"matrices.dat", CwWriteMatrices({std::vector<float>(16, 1.0f), std::vector<float>(16, 2.0f)}, true)}};
}

// Entries follow the map's key order, which compares bytes, so "hero.SCR" comes before "hero.anb"
// whatever order the test listed them in.
std::vector<uint8_t> Archive(const Files& files) {
  std::vector<CwEntry> entries;
  for (const auto& [name, bytes] : files) entries.push_back({name, bytes});
  return CwWriteArchive(entries);
}

class CharacterTypeTest : public PR_ProFixture {
protected:
  void SetUp() override {
    PR_ProFixture::SetUp();
    R0CHR_InitializeCharacterTypes(16);
  }
  void TearDown() override {
    {
      // Shutdown frees the types of the current heap context, so the global one is selected for
      // it. The inner braces end that choice before the base fixture is torn down.
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      R0CHR_ShutdownCharacterTypes();
    }
    PR_ProFixture::TearDown();
  }
  // The type is named without the extension: "hero.chr" becomes "hero", and its text is looked up
  // in the archive as hero.SCR.
  int LoadMemory(const char* name, std::vector<uint8_t>& bytes) {
    return R0CHR_LoadCharacterTypeFromMemory(name, bytes.data(), int32_t(bytes.size()));
  }
};

// How many rows of the given size a heap block holds.
size_t KeyRoom(const void* block, size_t row) { return block ? R0HeapUsableSize(block) / row : 0; }

// A failed ASSERT returns from this helper only and the calling test goes on, so each pointer is
// checked here before it is followed.
void ExpectHero(const R0CHR_CharacterType* type) {
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->name, "hero");
  EXPECT_EQ(type->scale[0], 2.0f) << "the last line counts";
  // MAX_HEALTH from the text ends up in this parameter.
  EXPECT_EQ(type->modelParams[1], 40.0f);
  EXPECT_EQ(type->loadedMotion, -1);
  ASSERT_EQ(type->layerCount, 1);
  const R0CHR_Layer& layer = type->layers[0];
  EXPECT_EQ(layer.active, 1);
  EXPECT_EQ(layer.animationKind, R0CHR_KIND_ANB);
  ASSERT_NE(layer.mesh, nullptr);
  const PR_BoundingBox& box = layer.mesh->segments[0].box;
  EXPECT_EQ(box.minY, -2.0f);
  // The third value of BBOXMAX, carried into the box's corner list.
  EXPECT_EQ(box.corners[6][2], 3.0f);
  EXPECT_EQ(layer.mesh->segments[1].baseMatrix.m[0][0], 1.0f) << "identity under a skeleton";
  ASSERT_NE(layer.motionData, nullptr);
  ASSERT_EQ(layer.motionData->motionCount, 1);
  EXPECT_STREQ(layer.motionData->motions[0].name, "walk");
  EXPECT_EQ(layer.motionData->motions[0].tracks[1].linearFlags, 0x5u);
  ASSERT_NE(layer.motionInfo, nullptr);
  EXPECT_EQ(layer.motionInfo->count, 2u);
  const R0CHR_MotionInfo& walk = layer.motionInfo->motions[0];
  EXPECT_STREQ(walk.name, "walk");
  EXPECT_EQ(walk.lastFrame, 30);
  // The motion text gives neither a type nor a distance for walk, so 3 and 50 are what the loader
  // fills in by itself.
  EXPECT_EQ(walk.type, 3);
  EXPECT_EQ(walk.minDistance, 50.0f);
  ASSERT_EQ(walk.eventCount, 2);
  // EVENT_COLOR 1 2 3 is packed with the first value in the lowest byte: 1 | 2 << 8 | 3 << 16.
  EXPECT_EQ(walk.events[0].trailColor, 0x030201u);
  EXPECT_STREQ(walk.events[1].emitter.bone, " hand");
  // BLOCK_FRAME 4 alone sets both the flag and the frame.
  EXPECT_EQ(layer.motionInfo->motions[1].blockFlag, 1);
  EXPECT_EQ(layer.motionInfo->motions[1].blockFrame, 4);
  ASSERT_NE(layer.bones, nullptr);
  ASSERT_NE(layer.weights, nullptr);
  EXPECT_EQ(layer.weights->segments[0].vertices[2].influences[0].bone, 2u);
  // The bones' key buffers hold the longest track of the layer's motions.
  const PR_Segment& bone = layer.bones->segments[2];
  // The bone has no keys of its own, yet room for them is already allocated.
  EXPECT_EQ(bone.rotationKeyCount, 0);
  EXPECT_NE(bone.rotationKeys, nullptr);
  EXPECT_EQ(KeyRoom(bone.rotationKeys, sizeof(PR_Keyframe)), 4u);
  EXPECT_EQ(KeyRoom(bone.positionKeys, sizeof(PR_VectorKeyframe)), 2u);
}

TEST_F(CharacterTypeTest, ATypeLoadsFromAnArchiveFileAndFromMemory) {
  std::vector<uint8_t> bytes = Archive(HeroFiles());
  const std::string folder = SqTestFolder("chartype");
  CreateDirectoryA(folder.c_str(), nullptr);
  PwSaveFile(folder + "\\hero.chr", bytes);
  char saved[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, saved);
  // The loader gets a bare name and looks for hero.chr in the current directory, so the test moves
  // there for the load. It moves back before the folder is removed, since Windows does not delete
  // a process's current directory.
  SetCurrentDirectoryA(folder.c_str());
  const int fromFile = R0CHR_LoadCharacterType("hero");
  SetCurrentDirectoryA(saved);
  SqRemoveTree(folder);
  // The folder is already gone at this point, so the type has to stand without its file.
  ExpectHero(R0CHR_GetCharacterType(fromFile));
  // The count must reach 0 here, or the load from memory below would just find this type again and
  // read nothing.
  EXPECT_EQ(R0CHR_ReleaseCharacterType(fromFile), 0);
  ExpectHero(R0CHR_GetCharacterType(LoadMemory("hero.chr", bytes)));
  EXPECT_TRUE(PR_ProReported().errors.empty());
}

TEST_F(CharacterTypeTest, ReferencesCountPerContextAndShutdownFreesByContext) {
  std::vector<uint8_t> bytes = Archive(HeroFiles());
  const int a = LoadMemory("hero.chr", bytes);
  ASSERT_GE(a, 0);
  EXPECT_EQ(LoadMemory("HERO.chr", bytes), a) << "found again, case-blind";
  // One reference from the first load and one from the second, which returned the same index.
  EXPECT_EQ(R0CHR_GetTypeReferences(a), 2);
  EXPECT_EQ(R0CHR_ReleaseCharacterType(a), 1);
  EXPECT_TRUE(R0CHR_IsLastTypeReference(a));
  int inOne;
  {
    // The current heap scope decides the context. The same name loaded inside it makes a second
    // type with an index of its own.
    SqScopedHeapId one(R0_HEAP_LEVEL1);
    EXPECT_EQ(R0CHR_FindCharacterType("hero"), -1) << "context 0's type is not context 1's";
    inOne = LoadMemory("hero.chr", bytes);
    ASSERT_GE(inOne, 0);
    EXPECT_NE(inOne, a);
  }
  EXPECT_EQ(R0CHR_FindCharacterType("hero"), a);
  {
    SqScopedHeapId one(R0_HEAP_LEVEL1);
    // Run inside the level scope, this frees the type at inOne and leaves the one at a, as the
    // next two checks show.
    R0CHR_ShutdownCharacterTypes();
  }
  EXPECT_EQ(R0CHR_GetCharacterType(inOne), nullptr);
  EXPECT_NE(R0CHR_GetCharacterType(a), nullptr);
  EXPECT_EQ(R0CHR_ReleaseCharacterType(a), 0);
  EXPECT_EQ(R0CHR_GetCharacterType(a), nullptr);
}

// What the type text and the archive decide about a load.
TEST_F(CharacterTypeTest, TextsAndNamesDecideWhatLoads) {
  // ROTATION is the last line with content here and has its line end plus an empty line after it,
  // the counterpart to the unfinished last line of kHeroText.
  Files lastLine = {{"t.SCR", Text("SCALE 3 3 3\nROTATION 1 2 3\n\n")}};
  std::vector<uint8_t> withEnd = Archive(lastLine);
  const R0CHR_CharacterType* t = R0CHR_GetCharacterType(LoadMemory("t.chr", withEnd));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->scale[1], 3.0f);
  EXPECT_EQ(t->rotation[2], 3.0f);
  EXPECT_EQ(t->layerCount, 0) << "no NUM_LAYERS, no layers";
  std::vector<uint8_t> noText = Archive({{"other.SCR", Text("SCALE 2 2 2\n")}});
  EXPECT_EQ(LoadMemory("t2.chr", noText), -1) << "no t2.SCR";
  EXPECT_EQ(R0CHR_LoadCharacterType(std::string(60, 'n').c_str()), -1) << "too long for its file name";
  EXPECT_EQ(R0CHR_LoadCharacterType("no_such_character"), -1);
}

TEST_F(CharacterTypeTest, AnAnmLayerReadsAnmWithAccumulatedTurns) {
  Files files = HeroFiles();
  std::string text = kHeroText;
  // 18 is the length of "ANIMATION_TYPE ANB" and 8 that of "hero.anb"; the counts must match the
  // searched text or neighbouring characters would be cut.
  text.replace(text.find("ANIMATION_TYPE ANB"), 18, "ANIMATION_TYPE ANM");
  text.replace(text.find("hero.anb"), 8, "hero.anm");
  files["hero.SCR"] = Text(text);
  CwMotion turn;
  turn.name = "turn";
  turn.lastKeyTime = 20;
  turn.tracks.resize(2);
  // A quaternion with z and w both at sqrt(0.5), about 0.7071, is a turn of 90 degrees about z.
  const float half = std::sqrt(0.5f);
  turn.tracks[0].rotations.resize(2);
  for (CwRotationKey& k : turn.tracks[0].rotations) k.q[2] = half, k.q[3] = half;  // a quarter about z each
  turn.tracks[0].rotations[1].time = 20;
  turn.tracks[0].rotations[1].flags = 0x80;
  files["hero.anm"] = CwWriteANM({turn});
  std::vector<uint8_t> bytes = Archive(files);
  const R0CHR_CharacterType* type = R0CHR_GetCharacterType(LoadMemory("hero.chr", bytes));
  ASSERT_NE(type, nullptr);
  const R0CHR_AnimData* data = type->layers[0].motionData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->kind, R0CHR_KIND_ANM);
  const PR_Keyframe* keys = static_cast<const PR_Keyframe*>(data->motions[0].tracks[0].rotationKeys);
  EXPECT_EQ(keys[1].flags, 0x80);
  // The second key's own turn is a quarter; its absolute one is the product with the first: z =
  // 0.5 + 0.5 = 1 and w = 0.5 - 0.5 = 0, which is 180 degrees.
  EXPECT_NEAR(keys[1].absolute.z, 1.0f, 1e-5f) << "two quarters make a half turn";
  EXPECT_NEAR(keys[1].absolute.w, 0.0f, 1e-5f);
  EXPECT_EQ(type->layers[0].mesh->segments[0].rotationKeys, nullptr) << "an ANM mesh's own keys are dropped";
}

// A sharer holds a reference on its source until it goes, and its bones'
// key buffers fit the source's motions, not the file read last.
TEST_F(CharacterTypeTest, SharedMotionsHoldTheirSource) {
  std::vector<uint8_t> hero = Archive(HeroFiles());
  Files bigFiles = HeroFiles();
  CwMotion big = CwWalkMotion();
  // Nine rotation keys against the four of the ordinary walk make it visible which motions the
  // bones' buffers were sized by.
  big.tracks[0].rotations.resize(9);
  bigFiles["hero.anb"] = CwWriteANB({big});
  // The archive must hold a text named after the type, or loading big.chr would fail.
  bigFiles["big.SCR"] = bigFiles["hero.SCR"];
  std::vector<uint8_t> bigArchive = Archive(bigFiles);
  Files sharerFiles = HeroFiles();
  std::string text = kHeroText;
  text.replace(text.find("ANIM_FILE hero.anb"), 18, "SHARE_ANIMATIONS hero");
  sharerFiles["sharer.SCR"] = Text(text);
  std::vector<uint8_t> sharerArchive = Archive(sharerFiles);

  const int source = LoadMemory("hero.chr", hero);
  // Loaded between the source and the sharer so that it is the last motion file read when the
  // sharer sizes its buffers. Room for 9 keys below instead of 4 would mean the wrong motions were
  // measured.
  ASSERT_GE(LoadMemory("big.chr", bigArchive), 0);
  const int sharer = LoadMemory("sharer.chr", sharerArchive);
  ASSERT_GE(sharer, 0);
  const R0CHR_Layer& layer = R0CHR_GetCharacterType(sharer)->layers[0];
  // The same pointers, not equal copies. The motion texts are shared as well, although the
  // sharer's archive has a hero.mot and its text still names it.
  EXPECT_EQ(layer.motionData, R0CHR_GetCharacterType(source)->layers[0].motionData);
  EXPECT_EQ(layer.motionInfo, R0CHR_GetCharacterType(source)->layers[0].motionInfo);
  EXPECT_EQ(KeyRoom(layer.bones->segments[0].rotationKeys, sizeof(PR_Keyframe)), 4u);
  // One reference is the test's own load, the other is held by the sharer.
  EXPECT_EQ(R0CHR_GetTypeReferences(source), 2);
  EXPECT_EQ(R0CHR_ReleaseCharacterType(source), 1) << "the sharer still plays its motions";
  EXPECT_EQ(R0CHR_ReleaseCharacterType(sharer), 0);
  EXPECT_EQ(R0CHR_GetCharacterType(source), nullptr) << "the sharer's reference was the last";

  // With the source gone from the table the same archive no longer loads, and the failure is
  // reported once as fatal.
  EXPECT_EQ(LoadMemory("sharer.chr", sharerArchive), -1);
  ASSERT_EQ(PR_ProReported().fatal.size(), 1u);
  EXPECT_EQ(PR_ProReported().fatal[0], "Cannot find shared animation source|R0CHR_LoadCharacterTypeFromLibrary");
}

// Counts beyond what their files hold, bones outside the skeleton and
// events past their count are refused; a negative matrix count is its size.
TEST_F(CharacterTypeTest, FilesThatOverreachAreRefused) {
  // Each case replaces one file of the hero and checks the layer afterwards. The three weight
  // segments exceed the mesh's two, and bone 3 lies just past a skeleton numbered 0 to 2.
  const struct {
    const char* what;
    const char* file;
    std::vector<uint8_t> bytes;
    std::function<void(const R0CHR_Layer&)> check;
  } cases[] = {
      {"weights for more segments than the mesh", "hero.wgt", CwWriteWeights(CwWeights(3)),
       [](const R0CHR_Layer& l) { EXPECT_EQ(l.weights, nullptr); }},
      {"a bone outside the skeleton", "hero.wgt", CwWriteWeights({{{CwInfluence{3}}}}),
       [](const R0CHR_Layer& l) { EXPECT_EQ(l.weights, nullptr); }},
      {"keys beyond the motion file", "hero.anb",
       [] { auto b = CwWriteANB({CwWalkMotion()}); b.resize(b.size() - 8); return b; }(),
       [](const R0CHR_Layer& l) {
         // The motion file was cut by 8 bytes, and the loader drops the motion data as a whole
         // instead of keeping the part that fits.
         EXPECT_EQ(l.motionData, nullptr);
         EXPECT_EQ(PR_ProReported().errors, std::vector<int>{-12});
       }},
      {"too many events", "hero.mot", Text("NUM_MOTIONS 1\nMOTION 0\nMOTION_NAME jump\nNUM_EVENTS 2000\nNUM_EVENTS 1\nEVENT_NUMBER 1\n"),
       [](const R0CHR_Layer& l) {
         // The count of 2000 is refused but reading goes on, so the following NUM_EVENTS 1 takes
         // effect. Event number 1 is then past the only valid index, 0, and adds no second report.
         EXPECT_EQ(l.motionInfo->motions[0].eventCount, 1);
         EXPECT_EQ(PR_ProReported().fatal, std::vector<std::string>{"Too many events in character|jump"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reports add up across loads, so they are cleared to let each case compare against its own.
    PR_ProReported() = {};
    Files files = HeroFiles();
    files[c.file] = c.bytes;
    std::vector<uint8_t> bytes = Archive(files);
    const int index = LoadMemory("hero.chr", bytes);
    // A refused file costs the layer that one part; the type itself still loads.
    ASSERT_GE(index, 0);
    c.check(R0CHR_GetCharacterType(index)->layers[0]);
    // Without this release the next case would find "hero" in the table and its changed file would
    // not be read.
    R0CHR_ReleaseCharacterType(index);
  }
  Files skinned = HeroFiles();
  skinned["hero.SCR"] = Text(std::string("HARDWARE_SKINNING\n") + kHeroText);
  std::vector<uint8_t> bytes = Archive(skinned);
  const R0CHR_CharacterType* type = R0CHR_GetCharacterType(LoadMemory("hero.chr", bytes));
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->layers[0].weights->matrixCount, 2) << "stored as -2";
  // The second matrix was written with 2 in each element, so its last element shows that both were
  // read to the end.
  EXPECT_EQ(type->layers[0].weights->matrices[1].m[3][3], 2.0f);
}

TEST_F(CharacterTypeTest, DamagedArchivesLoadOrAreRefusedWithoutCrashOrLeak) {
  // The loop over bytes below loads the archive once for each byte, so the size of these files
  // sets how long the test runs.
  Files files = {{"d.SCR", Text("NUM_LAYERS 1\nMESH_FILE m.pro\nBONES_FILE b.pro\nANIM_FILE a.anb\nWEIGHT_FILE w\nANIMATION_TYPE ANB\n")},
                 {"m.pro", PwWriteModel(PwTriangleModel("m"))},
                 {"b.pro", PwWriteModel(PwBonesModel(1))},
                 {"a.anb", CwWriteANB({CwWalkMotion()})},
                 {"w", CwWriteWeights({{{CwInfluence{}}}})}};
  const std::vector<uint8_t> good = Archive(files);
  // Either result is accepted. A type that did load is released at once, so that the next damaged
  // archive is really read and no blocks of this one are counted as left behind.
  auto load = [this](std::vector<uint8_t> bytes) {
    const int index = LoadMemory("d.chr", bytes);
    if (index >= 0) R0CHR_ReleaseCharacterType(index);
  };
  const uint32_t left = SqBlocksLeftBy([&] {
    // Cuts the archive to lengths 0, 7, 14 and so on, starting with an empty one.
    for (size_t n = 0; n <= good.size(); n += 7) load(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
    for (size_t i = 0; i < good.size(); ++i) {
      std::vector<uint8_t> bad = good;
      // XOR with 0xFF inverts the eight bits, so the byte is sure to change: 0x00 becomes 0xFF.
      // Each round starts from a new copy, which keeps the damage to a single byte.
      bad[i] ^= 0xFF;
      load(bad);
    }
  });
  EXPECT_EQ(left, 0u);
}

}  // namespace
