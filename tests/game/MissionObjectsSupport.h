// Mission levels for the level-object tests: level 5 started on the game's
// registry, then its objects made in the level's heap and numbered in its
// slot as the level's own instances would be: a straight spline 1933 long
// along x, markers, doors, gates and platforms of each kind, the hero; a
// scripted clock whose frames the tests step, and the warning boxes kept.
#pragma once
#include "ChaseRobot.h"
#include "EvEventManager.h"
#include "GameObjects.h"
#include "GameGlobals.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "LevelValues.h"
#include "MissionPlatforms.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObDraw.h"
#include "ObGroup.h"
#include "ObSpline.h"
#include "R0SystemError.h"
#include "RsEngineManager.h"
#include "SqQuietBoxes.h"
#include "SqTraceCapture.h"
#include "UtTable.h"

#include "GameTestSupport.h"

#include <string>
#include <vector>

constexpr uint32_t SQ_HERO_SPLINE_TYPE = 0x00A00001;
constexpr uint32_t SQ_SPLINE_ID = 0x500;
constexpr uint32_t SQ_HERO_ID = 0x501;

class MissionObjectsTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    WriteArchives({});
    ASSERT_NO_FATAL_FAILURE(Start(5));
    HeroStateReset();
    LevelObjectsClear();
    g_MissionPositions = {};
    Boxes().clear();
    R0SystemSetMessageBoxHook([](int kind, const char* text, const char*) {
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      Boxes().push_back(std::to_string(kind) + ":" + text);
      return 1;
    });
    s_now = EvEventManager::GetMilliseconds() + 1000;  // later than any earlier frame
    EvEventManager::SetTimeSource([] { return s_now; });
    EvEventManager::UpdateClock(0);
  }
  void TearDown() override {
    R0SystemSetMessageBoxHook(SqUnexpectedBox);
    EvEventManager::SetTimeSource(nullptr);
    GameSetRandomSource(nullptr);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    HeroStateReset();
    LevelObjectsClear();
    GameLevelTest::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }

  // An object of the class made in code, of that type and numbered id in
  // the active level, at the world position.
  // The tests work in the global heap (the test framework's records must
  // outlive the level's heap); what belongs to the level is made in its own.
  template <class T> static T* Make(uint32_t type, uint32_t id, const MpVector3D& at = {0, 0, 0}) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    T* object = new T(type, nullptr, nullptr, nullptr, nullptr);
    object->objectId = int32_t(id);
    RsLevelGetActiveSlot()->objects.Put(id, object);
    if constexpr (!std::is_same_v<T, ObBase>) object->SetPositionXYZ(at.x, at.y, at.z, OB_SPACE_WORLD);
    return object;
  }
  // A straight spline along x from the origin, as long as asked.
  static ObSpline* MakeSpline(uint32_t type, uint32_t id, float length = 1933) {
    ObSpline* spline = Make<ObSpline>(type, id);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    const MpVector3D line[2] = {{0, 0, 0}, {length, 0, 0}};
    spline->curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, length);
    return spline;
  }
  // The hero standing at the point, or on the object of that id.
  // The work done in the level's heap, as the game does it.
  template <class Work> static auto InLevel(Work work) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return work();
  }
  static ObDraw* Drawn(uint32_t id) { return InLevel([id] { return GetDrawObject(id); }); }
  static uint16_t LevelId() { return InLevel([] { return RsResourceManager::GetLevelID(); }); }
  // The point of the test spline at t, raised by lift.
  static MpVector3D OnSpline(float t, float lift = 0) {
    MpVector3D at = {};
    InLevel([&] { return GetSplineObject(SQ_SPLINE_ID)->GetPositionAt(t, &at); });
    at.y += lift;
    return at;
  }
  static void AddMembers(ObGroup* group, std::initializer_list<ObBase*> members) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    int32_t index = 0;
    for (ObBase* member : members) group->AddMember(member, &index);
  }
  static ObDraw* MakeHero(const MpVector3D& at) {
    ObDraw* hero = Make<ObDraw>(0x204000AA, SQ_HERO_ID, at);
    g_HeroState.heroId = SQ_HERO_ID;
    return hero;
  }
  static void StandOn(uint32_t objectId) {
    g_HeroState.groundId = objectId;
    g_HeroState.onGround = 1;
  }
  // The next frame, ms after the last.
  static void Frame(uint32_t ms) {
    s_now += ms;
    EvEventManager::UpdateClock(0);
  }
  static int Sounded(uint32_t sound) {
    char line[40];
    snprintf(line, sizeof line, "Last sound = %x", sound);
    return SqTraceCapture::Count(line);
  }
  // A table of unsigned cells, a row a vector of them, as a level's
  // procedure loads its mission tables.
  static UtTable CellTable(const std::vector<std::vector<unsigned long>>& rows, uint32_t columns) {
    UtTable table;
    for (uint32_t c = 0; c < columns; ++c) table.AddColumn<unsigned long>(100 + c);
    for (uint32_t r = 0; r < rows.size(); ++r)
      for (uint32_t c = 0; c < rows[r].size() && c < columns; ++c) table.SetU32Cell(r, c, rows[r][c]);
    return table;
  }
  static inline uint32_t s_now = 0;
};
