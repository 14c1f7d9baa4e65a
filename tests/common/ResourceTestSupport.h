// A fixture for tests of the resource manager over archives at the
// resource location: the test's folder is the INI's ResourcePath, the string
// tables and the progress display start afresh, and afterwards no level,
// open archive or level heap block is left.
#pragma once
#include "ArchiveTestSupport.h"
#include "R0StringTable.h"
#include "RsEngineManager.h"
#include "RsLevelLoad.h"
#include "RsResourceManager.h"
#include "SqSystemTest.h"

class ResourceTest : public archivetest::ArchiveTest {
protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ASSERT_TRUE(WritePrivateProfileStringA("R0Loc", "ResourcePath", m_root.c_str(), SqProgramIni().c_str()));
    ASSERT_TRUE(R0LocationsStaticInit());
    R0StringTableReset();
    RsProgressReset();
  }
  // The global archive, then level 1 loaded and its managers started, as a
  // test's own archives hold them; the heap id is left global.
  static void StartLevel1() {
    ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), 0);
    ASSERT_EQ(RsResourceManager::LoadLevel(1, nullptr), 0);
    ASSERT_GE(RsResourceManager::ReinitializeManagers(1), 0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
  void TearDown() override {
    SqUnloadGraphics();
    RsResourceManager::ShutDown();
    RsResourceManager::Init(nullptr, 0, 0);  // no archive's files stay open
    SqResetLevels();
    R0StringTableReset();
    DeleteFileA(SqProgramIni().c_str());
    R0LocationsStaticInit();
    ArchiveTest::TearDown();
  }
};
