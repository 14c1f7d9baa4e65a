// A cube-puzzle level built in test code and played on the real device
// with the real learning library: level 1's world holds the board's markers
// (rows of slots on the left of the screen, the tray on the right), the
// gates, lamp, meter, button and success object as animated boxes, the
// level's camera, and the pieces' resources; the library's packet 49 holds
// the board lessons. The world's shapes are spheres the fixture gives the
// markers, cubes and button once the level is set up. Frames run on a
// scripted clock; the mouse is fed its messages.
#pragma once
#include "AnswerOrbs.h"
#include "ArcSceneLevel.h"
#include "Blockhunt.h"
#include "ClCollisionShape.h"
#include "GameObjects.h"
#include "GameTallyFixture.h"
#include "GrDeviceFixture.h"
#include "LevelProcedures.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "R0Anim.h"
#include "R0EngineFrame.h"
#include "R0InputDevice.h"
#include "R0SystemConfig.h"
#include "SqTestDevice.h"

#include "GameTestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace blockhunt {

// Sums of 1 + 4 = 5, extra numbers from 2 and 3; half of them of another operator.
inline GameBoardLesson SumsLesson(const std::string& second = "") {
  GameBoardLesson lesson{second.empty() ? "Sums" : "Mixed", {{"Operator1", "Add"}}, {}};
  if (!second.empty()) lesson.texts.push_back({"Operator2", second});
  lesson.numbers = {{"ARangeBegin", 1}, {"ARangeEnd", 1}, {"BRangeBegin", 4}, {"BRangeEnd", 4},
                    {"CRangeBegin", 0}, {"CRangeEnd", 20}, {"DRangeBegin", 2}, {"DRangeEnd", 3}};
  return lesson;
}

// Draws that pick the first candidate, then the last, in turn: the extra
// numbers come out 2 then 3 and every shuffle swaps the same two places an
// even number of times, so the board is laid out in list order.
inline int s_draw = 0;
inline int Alternate() { return (s_draw++ & 1) ? 32767 : 0; }

inline uint32_t s_now = 0;


// Record numbers of the level's object table: the pieces' resource ids
// index it (0x300001 is record 1, 0x40000E record 14, the camera 0x500011
// record 17).
enum : uint32_t {
  REC_WORLD = 0, REC_NUMBER_LOCK = 1, REC_CLOSED_HAND = 2, REC_OPEN_HAND = 3, REC_LIGHT = 4, REC_OPERATOR_LOCK = 5,
  REC_DIVIDE = 6, REC_SUBTRACT = 7, REC_MULTIPLY = 8, REC_ADD = 9, REC_MARKER = 10, REC_ANIMATED = 11,
  REC_TRAY_MARKER = 12, REC_NUMBER_CUBE = 14, REC_CAMERA = 17, REC_COUNT = 18,
};
constexpr uint32_t CAMERA_RESOURCE = 0x00500011, LIGHT_ID = 31;

// Five short animations (0 to 4) of 100 positions, 100 ms at speed 1.
inline std::vector<uint8_t> Animations() {
  R0AnimSet* set = R0AnimSetCreate(5);
  for (uint32_t i = 0; i < 5; ++i) {
    set->anims[i]->rate = 1;
    R0AnimSetLength(set->anims[i], 100);  // a model's controller plays the length it is given
    R0AnimSetRange(set->anims[i], 0, 99);
  }
  std::vector<uint8_t> flat(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, flat.data(), uint32_t(flat.size()));
  R0AnimSetFree(set);
  return flat;
}

// Visible in channels 0 and 1, blend type 1; an animated object plays nothing.
inline ArcData DrawnFields(bool animated) {
  ArcData fields;
  fields.U32(0).U32(1).U32(0x3);
  if (animated)
    for (int channel = 0; channel < 2; ++channel) fields.U32(0xFFFFFFFF).F32(0).U16(0).Zeros(2).F32(1);
  return fields;
}

inline ArcInstance Placed(uint32_t record, uint32_t id, const std::array<float, 3>& at) {
  bool animated = record == REC_ANIMATED;
  ArcInstance instance{record, id, 0x2, 0, 0, uint16_t(animated ? 3 : 2), 4, at};
  instance.flagWord = ARC_DRAW_VISIBLE;
  instance.classFields = DrawnFields(animated);
  return instance;
}

// World positions of the board's markers, in front of the camera that mode
// 4 places at (4.5, 0, 49) looking back along z: world x grows to the left,
// some 12 pixels a unit, and the tray lies right of x = 485.
inline std::array<float, 3> NumberSlotAt(uint32_t s) {
  const float xs[3] = {18, 10, 4};
  return {xs[s % 3], 12.0f - 6.0f * float(s / 3), 0};
}
inline std::array<float, 3> OperatorSlotAt(uint32_t r) { return {14, 12.0f - 6.0f * float(r), 0}; }
inline std::array<float, 3> NumberTrayAt(uint32_t s) { return {s % 2 ? -14.0f : -11.0f, 10.0f - 3.0f * float(s / 2), 0}; }
inline std::array<float, 3> OperatorTrayAt(uint32_t s) { return {s % 2 ? -20.0f : -17.0f, 10.0f - 3.0f * float(s / 2), 0}; }
constexpr std::array<float, 3> BUTTON_AT = {10, -14, 0};

inline ArcChunk BoardLevel() {
  const ArcData marker = ArcBoxObject(0x5401, 0.9f, 0.9f, 0.1f, {200, 200, 200, 255});
  const std::vector<std::pair<uint32_t, ArcData>> drawn = {
      {REC_NUMBER_LOCK, ArcBoxObject(0x5402, 1.1f, 1.1f, 0.05f, {120, 120, 120, 255})},
      {REC_CLOSED_HAND, ArcBoxObject(0x5403, 0.3f, 0.3f, 0.3f, {255, 120, 0, 255})},
      {REC_OPEN_HAND, ArcBoxObject(0x5404, 0.3f, 0.3f, 0.3f, {255, 220, 0, 255})},
      {REC_OPERATOR_LOCK, ArcBoxObject(0x5405, 1.1f, 1.1f, 0.05f, {90, 90, 90, 255})},
      {REC_DIVIDE, ArcBoxObject(0x5406, 0.8f, 0.8f, 0.8f, {160, 0, 160, 255})},
      {REC_SUBTRACT, ArcBoxObject(0x5407, 0.8f, 0.8f, 0.8f, {0, 160, 160, 255})},
      {REC_MULTIPLY, ArcBoxObject(0x5408, 0.8f, 0.8f, 0.8f, {160, 160, 0, 255})},
      {REC_ADD, ArcBoxObject(0x5409, 0.8f, 0.8f, 0.8f, {0, 200, 0, 255})},
      {REC_MARKER, marker},
      {REC_ANIMATED, ArcBoxObject(0x540A, 1.5f, 1.0f, 0.5f, {200, 40, 40, 255}, false, Animations())},
      {REC_TRAY_MARKER, ArcBoxObject(0x540B, 0.9f, 0.9f, 0.1f, {60, 60, 200, 255})},
      {REC_NUMBER_CUBE, ArcBoxObject(0x540C, 0.9f, 0.9f, 0.9f, {40, 90, 220, 255})},
  };
  std::vector<std::optional<ArcData>> records(REC_COUNT), blobs;
  records[REC_WORLD] = ArcObjectRecord(6, 0x60);
  records[REC_LIGHT] = ArcObjectRecord(5, 0x62);
  records[REC_CAMERA] = ArcObjectRecord(4, 0x61);
  for (const auto& [record, blob] : drawn) {
    const ArcHandle part = {"TrFm", 0x10000 | uint32_t(blobs.size())};
    bool animated = record == REC_ANIMATED;
    records[record] = ArcObjectRecord(animated ? 3 : 2, 0x70 + record, {part, part}, ARC_DRAW_VISIBLE, DrawnFields(animated));
    blobs.push_back(blob);
  }
  ArcInstance camera = ArcSceneCamera(30, {0, 0, -10}, 1, {0.1f, 0.1f, 0.15f});
  camera.resourceId = CAMERA_RESOURCE;
  ArcInstance light = ArcSceneLight(LIGHT_ID);
  light.resourceId = REC_LIGHT;
  std::vector<ArcInstance> instances = {ArcSceneWorld(29), camera, light};
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s) instances.push_back(Placed(REC_TRAY_MARKER, 0x100002C - s, NumberTrayAt(s)));
  for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_SLOTS; ++s) instances.push_back(Placed(REC_MARKER, 0xF0000C - s, NumberSlotAt(s)));
  for (uint32_t r = 0; r < BLOCKHUNT_ROWS; ++r) instances.push_back(Placed(REC_MARKER, 0xF00011 - r, OperatorSlotAt(r)));
  for (uint32_t s = 0; s < BLOCKHUNT_OPERATOR_TRAY; ++s)
    instances.push_back(Placed(REC_TRAY_MARKER, 0xF00019 - s, OperatorTrayAt(s)));
  const std::pair<uint32_t, std::array<float, 3>> animated[] = {
      {0x100001E, BUTTON_AT}, {0x100001D, {-2, -14, 0}}, {0x100002E, {18, -14, 0}},
      {0x100002F, {11, 18, -3}}, {0x100001C, {11, -20, -3}}, {0x100001B, {-8, 18, 0}}};
  for (const auto& [id, at] : animated) instances.push_back(Placed(REC_ANIMATED, id, at));
  ArcChunk objects = ArcMakeTable("ObFm", true, 8, 0, std::move(records));
  objects.version = ArcVersion(2, 0);
  ArcChunk resources = ArcMakeTable("TrFm", true, 8, 0, std::move(blobs));
  return ArcMakeCat({objects, resources, ArcMakeBlock("InFm", true, 8, ArcInstanceBlock(instances))});
}

struct Screen : GrDeviceFixture {
  using GrDeviceFixture::SaveFrame;
};

class BlockhuntTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    SqActiveFrames();
    ASSERT_EQ(R0DeviceInit(R0_DEVICE_MOUSE, 0), 2);
    ResetPlay();
    stores.boardLessons = {SumsLesson(), SumsLesson("Multiply")};
    ASSERT_NO_FATAL_FAILURE(stores.Make());
    StartLink();
    s_draw = 0;
    GameSetRandomSource(Alternate);
    s_now = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return s_now; });
    Write("BFResource.bfr", Build(ArcMakeCat({ArcLevelTable({ArcLevelEntry(RS_LEVEL_GLOBAL), ArcLevelEntry(0, {"L1.bfr"})})})));
    Write("L1.bfr", Build(BoardLevel()));
  }
  void TearDown() override {
    EvEventManager::SetTimeSource(nullptr);
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    R0SystemConfigReset();
    g_R0SystemState = {};
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    ResetPlay();
    GameTallyReset();
    stores.Remove();
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
  }
  static void ResetPlay() {
    BlockhuntReset();
    OrbPoolReset();
    OrbGameReset();
    QuestionSetReset();
    GameFlowReset();
    ContentFetchReset();
  }

  // Level 1 played from the board lesson of that name, with the row's
  // equation count, start state and extra numbers; its first frame run.
  void StartBoard(const char* lesson, int32_t equations, int32_t startState, int32_t extras = 2) {
    EquationCount = equations;
    StartState = startState;
    ExtraNumberCount = extras;
    MissionRow(lesson, int32_t(GAME_BOARD_PACKET));
    FlowItemName.Assign(lesson, R0_STRING_ANSI);
    ASSERT_NO_FATAL_FAILURE(Start(1));
    EvEventManager::ClearReinitializeRequest();
    {
      // The scene's light shines along +z; this camera looks back along -z.
      SqScopedHeapId level(RsLevelGetActiveHeap());
      if (ObPosition* light = ObGetPositionObject(LIGHT_ID)) light->RotateAroundY(3.14159f);
    }
    GiveShapes();
    Frame();
  }
  // The level's procedure again, as a new activation runs it.
  void RestartBoard(const char* lesson, int32_t startState) {
    StartState = startState;
    MissionRow(lesson, int32_t(GAME_BOARD_PACKET));
    {
      SqScopedHeapId level(RsLevelGetActiveHeap());
      RsLevelInitInfo info = {1, 0, 0};
      BlockhuntLevelProc(&info);
    }
    GiveShapes();
    Frame();
  }
  static void GiveShapes() {
    const BlockhuntBoard& board = g_BlockhuntBoard;
    std::vector<uint32_t> ids(board.numberCubeIds, board.numberCubeIds + BLOCKHUNT_NUMBER_CUBES);
    for (const uint32_t* list : {board.numberTrayMarkerIds, board.numberEquationMarkerIds})
      ids.insert(ids.end(), list, list + (list == board.numberTrayMarkerIds ? BLOCKHUNT_NUMBER_CUBES : BLOCKHUNT_NUMBER_SLOTS));
    ids.insert(ids.end(), board.operatorCubeIds, board.operatorCubeIds + BLOCKHUNT_OPERATOR_CUBES);
    ids.insert(ids.end(), board.operatorEquationMarkerIds, board.operatorEquationMarkerIds + BLOCKHUNT_ROWS);
    ids.insert(ids.end(), board.operatorTrayMarkerIds, board.operatorTrayMarkerIds + BLOCKHUNT_OPERATOR_TRAY);
    ids.push_back(board.checkButtonId);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    const MpVector3D centre = {0, 0, 0};
    for (uint32_t id : ids) {
      ObPosition* object = ObGetPositionObject(id);
      ASSERT_NE(object, nullptr) << std::hex << id;
      ClCollisionShape* ball = ClCollisionShapeCreate();
      ASSERT_NE(ball, nullptr);
      ClCollisionShapeSetSphere(ball, &centre, 1.0f, -1);
      object->SetCollisionShape(ball);
    }
  }

  // The mouse is sampled as the program's start-up would have listed it.
  static void Frame(uint32_t ms = 40) {
    s_now += ms;
    R0DeviceUpdate(R0_DEVICE_MOUSE, 0);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ASSERT_EQ(R0EngineFrame(0), 0);
  }
  // Where a world point shows in the window.
  static std::pair<int, int> ScreenOf(const MpVector3D& at) {
    int x = -1, y = -1;
    float depth = 0;
    SqScopedHeapId level(RsLevelGetActiveHeap());
    if (ObCamera* camera = g_GameGlobals.MainCamera) camera->WorldToScreen(&at, &x, &y, &depth);
    return {x, y};
  }
  static void MoveTo(std::pair<int, int> at) { R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.first, at.second)); }
  // A press and a release there, a frame each.
  static void Click(std::pair<int, int> at) {
    MoveTo(at);
    Frame();
    R0MouseHandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.first, at.second));
    Frame();
    R0MouseHandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.first, at.second));
    Frame();
  }
  static void Click(const MpVector3D& at) { Click(ScreenOf(at)); }
  static void ClickButton() { Click(MpVector3D{BUTTON_AT[0], BUTTON_AT[1], BUTTON_AT[2]}); }

  // The number tray slot holding a cube of that value, -1 when none.
  static int TraySlotOf(int32_t value) {
    const BlockhuntBoard& board = g_BlockhuntBoard;
    for (uint32_t s = 0; s < BLOCKHUNT_NUMBER_CUBES; ++s)
      if (board.numberTrayStates[s] == SlotFilled && OrbRecordOf(board.numberTrayCubeIds[s])->value == value)
        return int(s);
    return -1;
  }
  // A cube of that value dragged from the tray into equation slot s.
  static void Fill(uint32_t s, int32_t value) {
    int t = TraySlotOf(value);
    ASSERT_GE(t, 0) << value;
    Click(g_BlockhuntBoard.numberTrayPositions[t]);
    ASSERT_TRUE(g_BlockhuntBoard.carrying) << "picked " << value;
    Click(g_BlockhuntBoard.numberEquationPositions[s]);
    ASSERT_EQ(g_BlockhuntBoard.numberEquationStates[s], SlotFilled) << s;
  }
  static float AnimOffset(uint32_t id, int32_t* anim = nullptr) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ObAnim* object = GetAnimObject(id);
    float offset = -1;
    if (object) object->GetAnimOffset(&offset);
    if (object && anim) object->GetAnimID(anim);
    return offset;
  }
  static int Count(const int32_t* states, uint32_t n, int32_t state) { return int(std::count(states, states + n, state)); }

  GameTallyStores stores;
  std::unique_ptr<SqTestDevice> m_device;
};

}  // namespace blockhunt
