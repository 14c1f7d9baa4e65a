// The Starwheel course built in test code and run on the real engine: a
// global archive naming level 24, whose procedure makes the world group,
// finds its straight track spline and runs the course's set-up; the
// course's object records (drawn without models, or as boxes for the
// device), its layout and ride tables, obstacle groups of two flying
// members and a marker. Every animated object gets twelve animations of
// 1000 ms and a ball; frames run the level's queue, then its collision
// pass, on a scripted clock with a scripted mouse.
#pragma once
#include "AnswerOrbs.h"
#include "ArcSceneLevel.h"
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "ContentFetch.h"
#include "GameObjects.h"
#include "Hero.h"
#include "LevelObjects.h"
#include "MpSpline.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "ObSpline.h"
#include "QuestionSet.h"
#include "R0Anim.h"
#include "R0GrCharacter.h"
#include "R0GrObject.h"
#include "R0InputDevice.h"
#include "R0Memory.h"
#include "R0System.h"
#include "RsObjectData.h"
#include "SqTraceCapture.h"
#include "Starwheel.h"
#include "StarwheelOrbs.h"
#include "StarwheelScenery.h"

#include "GameTestSupport.h"

#include <string>
#include <vector>

// The course's layout: rows of (count, start, end or step).
struct SqCourseRow {
  long count;
  float start, second;
};

struct SqCourse {
  float trackLength = 1933;
  float rideStart = 0.0f, rideEnd = 1.0f;
  std::vector<SqCourseRow> questions = {{2, 0.1f, 0.3f}};
  std::vector<SqCourseRow> targets = {};
  std::vector<SqCourseRow> groups = {};
  bool models = false;  // boxes to draw, in place of animated stand-ins
};

class StarwheelTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    ResetCourse();
    ObAnim::SetCreateHook(nullptr);
  }
  void TearDown() override {
    ObAnim::SetCreateHook(nullptr);
    R0DebugSetSink(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    g_R0SystemState.flags &= ~uint32_t(R0_SYSTEM_ACTIVE);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    ResetCourse();
    GameLevelTest::TearDown();
  }
  static void ResetCourse() {
    OrbPoolReset();
    OrbGameReset();
    QuestionSetReset();
    HeroStateReset();
    LevelObjectsClear();
    ContentFetchReset();
    StarwheelStateReset(false);
    StarwheelOrbsReset();
    SceneryReset();
    g_StarwheelCourse = StarwheelCourse();
    SlowMachine = false;
  }

  // The archives of the course, then level 24 activated (its procedure runs
  // the set-up) with the trace captured and the clock and mouse scripted.
  void StartCourse(const SqCourse& course = SqCourse()) {
    if (!course.models) ObAnim::SetCreateHook(GiveAnimations);
    WriteCourse(course);
    R0DebugSetSink(SqTraceSink);
    g_sqTrace.clear();
    // The course's objects are read on demand: the global file stays open.
    ASSERT_GE(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), 0);
    ASSERT_EQ(RsResourceManager::LoadLevel(24, nullptr), 0);
    ASSERT_GE(RsResourceManager::ReinitializeManagers(24), 0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    ObAnim::SetCreateHook(nullptr);
    s_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return s_now; });
    EvEventManager::UpdateClock(0);
    g_R0SystemState.flags |= R0_SYSTEM_ACTIVE;
    R0DeviceInit(R0_DEVICE_MOUSE, 0);
  }

  template <class Work> static auto InLevel(Work work) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return work();
  }
  // Frames of ms each: input, the queue's updates, the collision pass.
  static void Run(uint32_t ms, uint32_t frames = 1) {
    for (uint32_t i = 0; i < frames; ++i) {
      s_now += ms;
      EvEventManager::UpdateClock(0);
      R0DeviceUpdate(R0_DEVICE_MOUSE, 0);
      InLevel([] {
        EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
        return ClCollisionManager::Update(0);
      });
    }
  }
  static void MouseAt(int x, int y) { R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
  static void Click(int x, int y) {
    MouseAt(x, y);
    R0MouseHandleMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    Run(10);
    R0MouseHandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Run(10);
  }

  static ObAnim* Anim(uint32_t id) { return InLevel([id] { return dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id)); }); }
  static ObAnim* Cycle() { return Anim(g_Starwheel.cycleId); }
  static int32_t AnimId(ObAnim* object) {
    int32_t id = -1;
    object->GetAnimID(&id);
    return id;
  }
  static float AnimOffset(ObAnim* object) {
    float offset = -1;
    object->GetAnimOffset(&offset);
    return offset;
  }
  static MpVector3D Where(ObPosition* object) {
    MpVector3D at = {};
    object->GetPosition(&at, OB_SPACE_WORLD);
    return at;
  }
  // Where the main camera shows the object.
  static std::pair<int, int> OnScreen(ObPosition* object) {
    MpVector3D at = Where(object);
    int x = 0, y = 0;
    float depth = 0;
    InLevel([&] { return g_GameGlobals.MainCamera->WorldToScreen(&at, &x, &y, &depth); });
    return {x, y};
  }
  // Every sound asked for since the last call, in order.
  static std::vector<uint32_t> Plays() {
    std::vector<uint32_t> plays;
    for (const std::string& line : SqTraceLines({"Last sound = "}))
      plays.push_back(uint32_t(std::stoul(line.substr(13), nullptr, 16)));
    g_sqTrace.clear();
    return plays;
  }
  // A question of the set with its correct answers and distracters.
  static void Question(uint32_t q, std::vector<const char*> correct, std::vector<const char*> wrong) {
    g_QuestionSet.QuestionCount = std::max(g_QuestionSet.QuestionCount, q + 1);
    g_QuestionSet.CorrectCount[q] = uint32_t(correct.size());
    g_QuestionSet.DistracterCount[q] = uint32_t(wrong.size());
    for (uint32_t i = 0; i < correct.size(); ++i)
      g_QuestionSet.CorrectAnswers[QUESTION_MAX_CORRECT * q + i].Assign(correct[i], R0_STRING_ANSI);
    for (uint32_t i = 0; i < wrong.size(); ++i)
      g_QuestionSet.Distracters[QUESTION_MAX_DISTRACTERS * q + i].Assign(wrong[i], R0_STRING_ANSI);
  }
  static OrbRecord* OrbOfKind(int32_t kind, uint32_t skip = 0) {
    for (uint32_t i = 0; i < g_Orbs.count; ++i)
      if (g_Orbs.records[i].answer == kind && skip-- == 0) return &g_Orbs.records[i];
    return nullptr;
  }

  static constexpr uint32_t ANIM_LENGTH = 1000, ANIM_COUNT = 12;
  static inline uint32_t s_now = 0;

private:
  // Twelve animations and a ball for an animated object made without a model.
  static void GiveAnimations(ObBase* object) {
    ObAnim* animated = static_cast<ObAnim*>(object);
    if (animated->drawObject) return;
    auto* drawObject = static_cast<R0GrObject*>(R0MemoryAllocZeroed(sizeof(R0GrObject)));
    drawObject->currentAnimation = drawObject->secondAnimation = -1;
    for (uint32_t i = 0; i < ANIM_COUNT; ++i) {
      R0Anim* anim = R0AnimCreate(R0ANIM_PLAIN);
      anim->length = int32_t(ANIM_LENGTH);
      R0GrObjectAddAnimation(drawObject, anim);
      R0AnimFree(anim);
    }
    animated->drawObject = drawObject;
    ClCollisionShape* shape = ClCollisionShapeCreate();
    const MpVector3D centre = {0, 0, 0};
    ClCollisionShapeSetSphere(shape, &centre, 1.0f, -1);
    animated->SetCollisionShape(shape);
  }

  static ArcData Layout(const std::vector<SqCourseRow>& rows) {
    std::vector<ArcColumn> columns = {{1, ArcValue::S32, {}, {}}, {2, ArcValue::F32, {}, {}}, {3, ArcValue::F32, {}, {}}};
    for (const SqCourseRow& row : rows) {
      columns[0].cells.push_back(ArcValue::S(int32_t(row.count)));
      columns[1].cells.push_back(ArcValue::F(row.start));
      columns[2].cells.push_back(ArcValue::F(row.second));
    }
    return ArcTableBlock(columns, true);
  }
  static ArcData TrackBlob(float length) {
    const MpVector3D line[2] = {{0, 0, 0}, {0, 0, length}};
    MpSpline* curve = MpSplineCreate(2, line, nullptr, nullptr, MP_SPLINE_UNIFORM, length);
    std::vector<uint8_t> blob(MpSplineGetSerializedSize(curve));
    MpSplineSerialize(curve, blob.data(), uint32_t(blob.size()));
    MpSplineFree(curve);
    return ArcData().Raw(blob);
  }

  void WriteCourse(const SqCourse& course) {
    constexpr uint32_t PREPARED = 0x10000, GLOBAL_RESIDENT = 0x80000000;
    // The course's own objects, by the low bits of their ids: global and
    // on demand (0x20xxxxxx), global and resident (0x80xxxxxx).
    std::vector<std::optional<ArcData>> onDemand(0x1A5), resident(8), models;
    auto drawn = [&](uint16_t objectClass, uint32_t key, const std::array<float, 4>& colour, float size) {
      if (!course.models) return ArcObjectRecord(objectClass, key);
      // A box shown in the first two channels; an animated one starts no
      // animation of its own.
      const uint32_t box = GLOBAL_RESIDENT | PREPARED | uint32_t(models.size());
      models.push_back(ArcBoxObject(0x5300 + uint32_t(models.size()), size, size, size, colour));
      ArcData fields;
      fields.U32(0).U32(1).U32(0x3);
      if (objectClass == OB_ANIM)
        for (int channel = 0; channel < 2; ++channel) fields.U32(0xFFFFFFFF).F32(0).U16(0).U16(0).F32(1);
      ArcData record;
      record.U16(objectClass).U16(0).U16(2).U16(0).U32(key).U32(0);
      record.Append(ArcObjectData(objectClass, 4, {}, {-1, -1, -1}, 0, fields));
      for (int part = 0; part < 2; ++part) record.Text("TrFm").U32(box).U32(0);
      return record;
    };
    for (uint32_t id : {0x199, 0x19A, 0x19B, 0x19C, 0x1A0, 0x1A1, 0x1A2, 0x1A3})
      onDemand[id] = drawn(OB_ANIM, id, {200, 120, 60, 255}, 3);                   // targets
    onDemand[0x19D] = drawn(OB_DRAW, 0x19D, {255, 255, 0, 255}, 0.2f);              // the shot
    onDemand[0x19E] = drawn(OB_ANIM, 0x19E, {128, 128, 128, 255}, 2);               // the carrier
    onDemand[0x19F] = drawn(OB_ANIM, 0x19F, {40, 220, 255, 255}, 1.2f);             // the cycle
    onDemand[0x1A4] = drawn(OB_ANIM, 0x1A4, {255, 60, 200, 255}, 1.5f);             // orbs
    onDemand[0x97] = drawn(OB_DRAW, 0x97, {255, 0, 0, 255}, 0.3f);                  // target markers
    onDemand[0x9A] = drawn(OB_DRAW, 0x9A, {255, 255, 255, 255}, 0.1f);              // the crosshair
    for (uint32_t id : {0x01, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2})
      onDemand[id] = drawn(OB_DRAW, id, {150, 150, 150, 255}, 2);                   // debris
    resident[0] = ArcObjectRecord(OB_POSITION, 0x80);                               // a group's marker
    resident[5] = ArcObjectRecord(OB_ANIM, 0x85);                                   // beams
    resident[6] = ArcObjectRecord(OB_EMITTER, 0x86);                                // the shot's trail
    resident[7] = ArcObjectRecord(OB_EMITTER, 0x87);                                // hit and explosions
    std::vector<ArcChunk> global = {ArcLevelTable(LevelTable()), Table("ObFm", true, RS_POOL_GLOBAL_ON_DEMAND, 0, onDemand),
                                    Table("ObFm", true, RS_POOL_GLOBAL, 0, resident)};
    global.back().version = ArcVersion(2, 0);
    global[1].version = ArcVersion(2, 0);
    if (!models.empty()) global.push_back(Table("TrFm", true, RS_POOL_GLOBAL, 0, models));
    Write("BFResource.bfr", Build(ArcMakeCat(global)));

    // Level 24: the world group holding the track, sixteen obstacle group
    // types over one member list, the four tables of variant 0.
    constexpr uint32_t BUILT_IN_POSITION = 0x40000001;
    std::vector<std::optional<ArcData>> objects(0x1C);
    objects[0x07] = ArcObjectRecord(OB_SPLINE, 0x5B, {{"TrFm", PREPARED}, {"TrFm", PREPARED}});
    objects[0x0B] = ArcObjectRecord(OB_GROUP, 0x6A, {{"GrFm", 0}, {"GrFm", 0}});
    for (uint32_t id = 0x0C; id <= 0x1B; ++id) objects[id] = ArcObjectRecord(OB_GROUP, 0x6B, {{"GrFm", 1}, {"GrFm", 1}});
    if (course.models) objects[0x02] = ArcObjectRecord(OB_LIGHT, 0x62);  // the light of the boxes
    ArcChunk objectTable = Table("ObFm", true, RS_POOL_LEVEL, 0, objects);
    objectTable.version = ArcVersion(2, 0);
    const uint16_t HAS_DATA = RS_INSTANCE_HAS_DATA;
    std::vector<std::optional<ArcData>> tables(0x0E);
    tables[0x01] = Layout(course.groups);
    tables[0x05] = Layout(course.targets);
    tables[0x09] = Layout(course.questions);
    tables[0x0D] = ArcTableBlock({{1, ArcValue::F32, {ArcValue::F(course.rideStart)}, {}},
                                  {2, ArcValue::F32, {ArcValue::F(course.rideEnd)}, {}}},
                                 true);
    std::vector<ArcChunk> level = {
              objectTable,
              Table("TrFm", true, RS_POOL_LEVEL, 0, {TrackBlob(course.trackLength)}),
              Table("GrFm", true, RS_POOL_LEVEL, 0,
                    {ArcGroupList({{0x00A00007, 240, HAS_DATA, 0, 0, OB_SPLINE, 4, {0, 0, 0}}}),
                     ArcGroupList({{BUILT_IN_POSITION, 0, HAS_DATA, 0, 0, OB_POSITION, 4, {-6, 0, 0}},
                                   {BUILT_IN_POSITION, 0, HAS_DATA, 0, 0, OB_POSITION, 4, {6, 0, 0}},
                                   {0x80200000, 0}})}),
              Table("TbFm", true, RS_POOL_LEVEL, 0, tables)};
    if (course.models) level.push_back(SingleBlock("InFm", true, RS_POOL_LEVEL, ArcInstanceBlock({ArcSceneLight(13)})));
    Write("L24.bfr", Build(ArcMakeCat(level)));
  }
  static std::vector<std::optional<ArcData>> LevelTable() {
    std::vector<std::optional<ArcData>> levels(25);
    levels[0] = ArcLevelEntry(RS_LEVEL_GLOBAL);
    levels[24] = ArcLevelEntry(0, {"L24.bfr"});
    return levels;
  }
};
