// The game's tests on the real engine: the game's registry handed to the
// resource manager, a global archive with the tables a test gives (its
// level table naming levels 0, 2 and 5, whose files the test writes too),
// and the game's records put back afterwards.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ArcForms.h"
#include "EvEventManager.h"
#include "GameGlobals.h"
#include "GameMath.h"
#include "LevelValues.h"
#include "LoadProgress.h"
#include "ObjectText.h"
#include "R0Engine.h"
#include "ObBase.h"
#include "PR_Input.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "ResourceTestSupport.h"
#include "RsLevelForms.h"
#include "RsLevelLoad.h"
#include "SoundEvents.h"
#include "SqQuietBoxes.h"
#include "UtTable.h"

using namespace archivetest;

// A table block of unsigned columns, a row a vector of cells (0 for the
// cells a row lacks), little-endian as the tables' forms are.
inline ArcData SqU32Table(const std::vector<std::vector<uint32_t>>& rows, uint32_t columns) {
  std::vector<ArcColumn> table;
  for (uint32_t c = 0; c < columns; ++c) {
    table.push_back({100 + c, ArcValue::U32, {}, {}});
    for (const std::vector<uint32_t>& row : rows) table.back().cells.push_back(ArcValue::U(c < row.size() ? row[c] : 0));
  }
  return ArcTableBlock(table, true);
}

// Table entries by their index (the low 16 bits of the id), the rest empty.
inline ArcChunk SqTables(uint32_t pool, const std::map<uint32_t, ArcData>& tables) {
  std::vector<std::optional<ArcData>> entries;
  for (const auto& [index, block] : tables) {
    if (entries.size() <= index) entries.resize(index + 1);
    entries[index] = block;
  }
  return Table("TbFm", true, pool, 0, entries);
}

// The program active and its frames run at once on a scripted clock: what
// the tests that run frames on a device set before their first one.
inline void SqActiveFrames() {
  g_R0SystemConfig.flags = 0;
  g_R0SystemState = {};
  g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
  PR_Input_SetApplicationActive(0);
  PR_Input_SetEnumerateOnRequest(0);
  R0SystemResetMinFrameTime();
}

class GameLevelTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    EvEventManager::ShutDown();  // the queues of an earlier test's levels are gone with their heaps
    ResetGame();
    // Level 5 is a chase world without a hero's spline, whose set-up warns:
    // boxes are recorded (g_sqBoxes) for the tests that look.
    g_sqBoxes.clear();
    R0SystemSetMessageBoxHook(SqBoxHook);
    ASSERT_GE(RsResourceManager::Init(LevelRegistry, LevelRegistryCount, 0), 0);
  }
  void TearDown() override {
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
    g_sqBoxes.clear();
    ResetGame();
    EvEventManager::ShutDown();
    ResourceTest::TearDown();
  }
  static void ResetGame() {
    GameGlobalsReset();
    LevelValuesReset();
    SoundEventsReset();
    LoadProgressReset();
    LabelFontsClear();
    GameSetRandomSource(nullptr);
  }

  // The global archive with these resident global tables, and the files of
  // levels 2 and 5 with their own resident tables.
  void WriteArchives(const std::map<uint32_t, ArcData>& globalTables,
                     const std::map<uint32_t, ArcData>& level5Tables = {}) {
    std::vector<ArcChunk> global = {
        ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL), std::nullopt, ArcLevelEntry(0, {"L2.bfr"}), std::nullopt,
                       std::nullopt, ArcLevelEntry(0, {"L5.bfr"})})};
    if (!globalTables.empty()) global.push_back(SqTables(RS_POOL_GLOBAL, globalTables));
    global.insert(global.end(), m_globalForms.begin(), m_globalForms.end());
    Write("BFResource.bfr", Build(ArcMakeCat(global)));
    std::map<uint32_t, ArcData> own = level5Tables;
    if (own.empty()) own[0] = SqU32Table({{5}}, 1);  // a level needs something of its own
    Write("L2.bfr", Build(ArcMakeCat({SqTables(RS_POOL_LEVEL, {{0, SqU32Table({{2}}, 1)}})})));
    Write("L5.bfr", Build(m_level5 ? *m_level5 : ArcMakeCat({SqTables(RS_POOL_LEVEL, own)})));
  }
  std::vector<ArcChunk> m_globalForms;  // further forms of the global archive
  std::optional<ArcChunk> m_level5;     // level 5's file in place of its tables

  // The global archive, then the level activated; the heap id is left global.
  static void Start(uint16_t levelId) {
    ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), 0);
    ASSERT_EQ(RsResourceManager::LoadLevel(levelId, nullptr), 0);
    ASSERT_GE(RsResourceManager::ReinitializeManagers(levelId), 0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
};
