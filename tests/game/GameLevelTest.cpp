// The game on the real engine's levels: the bindings objects take in a
// mission world and in a vehicle ride, the global level's procedure with
// its level-sequence tables, and the choice of a level's music from a
// table typed byte by byte.
#include "CameraModule.h"
#include "GameStart.h"
#include "Hero.h"
#include "LevelMusic.h"
#include "R0GrFont.h"
#include "ObPosition.h"
#include "StandardObjects.h"
#include "StepLists.h"
#include "ZorbitTALLY.h"

#include "GameTestSupport.h"

namespace {

class GameBindings : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    WriteArchives({});
  }
  void TearDown() override {
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    GameLevelTest::TearDown();
  }
  // The level active, a standard camera and positioned object made in it.
  void StartWithObjects(uint16_t levelId) {
    Start(levelId);
    R0MemorySetHeapID(RsLevelGetActiveHeap());
    m_camera = RsResourceManager::CreateObject(0x40500002);
    m_position = RsResourceManager::CreateObject(0x40200001);
    ASSERT_NE(m_camera, nullptr);
    ASSERT_NE(m_position, nullptr);
  }
  ObBase* m_camera = nullptr;
  ObBase* m_position = nullptr;

  static const ObjectBinding* Binding(uint32_t id) {
    ObjectBinding* found = nullptr;
    RsResourceManager::FindObjectBinding(id, &found, RS_BINDING_BY_TYPE);
    return found;
  }
};

// A mission world's table holds its splines and robots only: the camera
// takes level 0's row, the positioned object (which level 0 lacks) none,
// and an id below the shared range only the level's own.
TEST_F(GameBindings, AMissionWorldTakesLevelZerosRowsForTheIdsItLacks) {
  ASSERT_NO_FATAL_FAILURE(StartWithObjects(5));
  EXPECT_EQ(m_camera->initCallback, CameraObjectInit);
  EXPECT_EQ(m_camera->steps, FreeCameraStepList);
  EXPECT_EQ(m_position->initCallback, nullptr);
  EXPECT_EQ(m_position->steps, nullptr);

  ASSERT_NE(Binding(0x204000AA), nullptr);
  EXPECT_EQ(Binding(0x204000AA)->init, HeroInit);
  EXPECT_EQ(Binding(0x204000AA)->steps, HeroStepList);
  EXPECT_NE(Binding(0x00A00024), nullptr);  // the 36th spline
  EXPECT_EQ(Binding(0x00A00025), nullptr);
  EXPECT_EQ(Binding(0x0040000D), nullptr);  // the boss level's own
}

// The ride's own rows win: its camera steps, the positioned object's row,
// and the hero's row of nothing, which leaves the hero no behaviour.
TEST_F(GameBindings, AVehicleRideBindsItsOwnCameraAndMasksTheHero) {
  ASSERT_NO_FATAL_FAILURE(StartWithObjects(2));
  EXPECT_EQ(m_camera->steps, VehicleCameraStepList);
  EXPECT_EQ(m_position->initCallback, PositionInit);

  const ObjectBinding* hero = Binding(0x204000AA);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(RsResourceManager::ApplyObjectBinding(m_position, hero), 0);
  EXPECT_EQ(m_position->initCallback, nullptr);
  EXPECT_EQ(m_position->steps, nullptr);  // the positioned object had none to keep
}

class GlobalLevel : public GameLevelTest {};

// Track t's table has t + 1 rows.
std::map<uint32_t, ArcData> SequenceTables() {
  std::map<uint32_t, ArcData> tables;
  for (uint32_t track = 0; track < GAME_TRACK_COUNT; ++track)
    tables[(LEVEL_SEQUENCE_FIRST_TABLE & 0xFFFF) + track] =
        SqU32Table(std::vector<std::vector<uint32_t>>(track + 1, {track}), 1);
  return tables;
}

TEST_F(GlobalLevel, LoadsTheEightSequenceTablesOnceAndStartsTheLink) {
  WriteArchives(SequenceTables());
  g_GameGlobals.TrackIndex = 3;
  Start(5);
  ASSERT_NE(ZorbitTALLYPointer, nullptr);
  UtTable* tables[GAME_TRACK_COUNT];
  for (uint32_t track = 0; track < GAME_TRACK_COUNT; ++track) {
    tables[track] = g_GameGlobals.LevelSequenceTable[track];
    ASSERT_NE(tables[track], nullptr) << track;
    EXPECT_EQ(tables[track]->GetRowCount(), track + 1);
  }
  EXPECT_EQ(g_GameGlobals.TrackIndex, 0);
  EXPECT_EQ(g_GameGlobals.RowIndex, -1);

  // A second run keeps what the first made.
  ZorbitTALLY* link = ZorbitTALLYPointer;
  RsLevelInitInfo again = {0, 0, 0};
  GlobalLevelProc(&again);
  EXPECT_EQ(ZorbitTALLYPointer, link);
  for (uint32_t track = 0; track < GAME_TRACK_COUNT; ++track)
    EXPECT_EQ(g_GameGlobals.LevelSequenceTable[track], tables[track]);
}

TEST_F(GlobalLevel, MissingTablesStayEmptyAndAFailedLoadDoesNothing) {
  WriteArchives({});
  Start(5);
  for (UtTable* table : g_GameGlobals.LevelSequenceTable) {
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 0u);
  }

  GameGlobalsReset();
  g_GameGlobals.RowIndex = 4;
  RsLevelInitInfo failed = {0, 0, -3011};
  GlobalLevelProc(&failed);
  EXPECT_EQ(ZorbitTALLYPointer, nullptr);
  EXPECT_EQ(g_GameGlobals.LevelSequenceTable[0], nullptr);
  EXPECT_EQ(g_GameGlobals.RowIndex, 4);
}

// The music table, typed from the table block's layout (little-endian):
// columns level id, key (signed), first and second sound.
//   level 5, key 0: 0x111 alone    level 2, key 0: 0x222
//   level 5, key 7: 0x333 or 0x444  level 5, key 8: 0x555
const char* const MUSIC_TABLE_BYTES =
    "04000000 00000000 02 000000"                                         // 4 columns, little-endian
    "00000000 02000000 20000000 04000000 05000000 02000000 05000000 05000000 64000000"  // u32 level
    "00000000 04000000 20000000 04000000 00000000 00000000 07000000 08000000 65000000"  // s32 key
    "00000000 02000000 20000000 04000000 11010000 22020000 33030000 55050000 66000000"  // first
    "00000000 02000000 20000000 04000000 00000000 00000000 44040000 00000000 67000000";  // second

int s_draw = 0;
int Draw() { return s_draw; }

TEST_F(GameLevelTest, LevelMusicTakesTheLastMatchingRowAndDrawsBetweenTwoSounds) {
  WriteArchives({{MUSIC_TABLE & 0xFFFF, Block(Hex(MUSIC_TABLE_BYTES))}});
  Start(5);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  GameSetRandomSource(Draw);
  struct Case {
    int32_t key;
    int draw;
    uint32_t music;
  };
  const Case cases[] = {
      {0, 0, 0x555},        // every row of the level matches; the last one wins
      {8, 0, 0x555},        {7, 0, 0x333},   {7, 6553, 0x333},  // draws below a fifth take the first
      {7, 6554, 0x444},     {7, 32767, 0x444}, {9, 0, DEFAULT_MUSIC},
  };
  for (const Case& c : cases) {
    s_draw = c.draw;
    EXPECT_EQ(LevelMusicChoice(c.key), c.music) << c.key << " " << c.draw;
  }
}

TEST_F(GameLevelTest, WithoutAMusicTableTheDefaultPlays) {
  WriteArchives({});
  Start(2);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  EXPECT_EQ(LevelMusicChoice(0), DEFAULT_MUSIC);
}

// Font 0x82300000 is the global archive's first font entry.
TEST_F(GameLevelTest, LabelFontsAreMadeOnceALevelFromTheFontResource) {
  m_globalForms.push_back(Table("FtFm", true, RS_POOL_GLOBAL, 0, {ArcFontEntry("Arial")}));
  WriteArchives({});
  Start(5);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  MakeLabelFonts();
  struct Size {
    R0GrFont* font;
    LONG width, height;
  };
  const Size sizes[] = {{LabelFontFirst(), 8, 48}, {LabelFontSecond(), 6, 28}, {LabelFont(1), 11, 96},
                        {LabelFont(2), 12, 64},    {LabelFont(3), 6, 48},       {LabelFont(4), 10, 48},
                        {LabelFont(5), 6, 48}};
  for (const Size& size : sizes) {
    ASSERT_NE(size.font, nullptr);
    LOGFONTA face = {};
    ASSERT_NE(GetObjectA(size.font->font, sizeof face, &face), 0);
    EXPECT_EQ(face.lfWidth, size.width);
    EXPECT_EQ(std::abs(face.lfHeight), size.height);
    EXPECT_EQ(face.lfWeight, FW_BOLD);
  }
  EXPECT_EQ(LabelFont(0), LabelFontFirst());
  EXPECT_EQ(LabelFont(6), nullptr);

  R0GrFont* first = LabelFontFirst();
  MakeLabelFonts();
  EXPECT_EQ(LabelFontFirst(), first);  // made once
  LabelFontsClear();
  MakeLabelFonts();
  EXPECT_NE(LabelFontFirst(), nullptr);  // made again, as in a new level
}

TEST_F(GameLevelTest, WithoutTheFontResourceTheLabelFontsStayNull) {
  WriteArchives({});
  Start(5);
  SqScopedHeapId level(RsLevelGetActiveHeap());
  MakeLabelFonts();
  EXPECT_EQ(LabelFontFirst(), nullptr);
  EXPECT_EQ(LabelFont(3), nullptr);
}

}  // namespace
