// A vehicle-ride level built in test code and played on the real engine:
// level 2's file holds the ride's object resources (boxes with twelve short
// animations each, in the global on-demand store as the game's data keeps
// them), its two splines, the ten station markers in front of where the
// camera stops, their lights and the goal; the global archive holds tones
// for the ride's sounds. The learning library runs on stores of the test's
// own; frames run on a scripted clock with scripted keys and mouse, and the
// enemy's posing is stood for by calling its bone module each frame (the
// boxes have no bones).
#pragma once
#include "../interface/NoMixer.h"
#include "AnswerOrbs.h"
#include "ArcSceneLevel.h"
#include "CameraModule.h"
#include "ClCollisionShape.h"
#include "GameObjects.h"
#include "GrDeviceFixture.h"
#include "Hero.h"
#include "MissionHud.h"
#include "MpMatrix43.h"
#include "ObAnim.h"
#include "ObCamera.h"
#include "ObCreate.h"
#include "R0Anim.h"
#include "R0EngineFrame.h"
#include "R0InputDevice.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "RsObjectData.h"
#include "SnSoundManager.h"
#include "SoundWriters.h"
#include "SqTestDevice.h"
#include "VehicleRide.h"

#include "GameTallyFixture.h"
#include "GameTestSupport.h"

#include <algorithm>
#include <memory>
#include <set>

namespace ridetest {

constexpr uint32_t VEHICLE_SPLINE = 0x1600026, ENEMY_SPLINE = 0x1600027, GOAL = 0x1000024;
constexpr uint32_t FIRST_MARKER = 0xF0000D, FIRST_LIGHT = 0x1000021;
constexpr uint32_t BUILT_IN_POSITION = 0x40000001;
constexpr uint32_t PREPARED = 0x10000;
constexpr uint32_t FIRST_RIDE_INDEX = 0x9A;
const MpVector3D CENTRE = {0, 7.2f, 0};

inline std::set<int>& KeysDown() {
  static std::set<int> keys;
  return keys;
}
inline SHORT WINAPI ScriptedKeys(int key) { return KeysDown().count(key) ? SHORT(0x8001) : 0; }
inline uint32_t& Now() {
  static uint32_t now = 0;
  return now;
}

// The back buffer, read back.
struct Screen : GrDeviceFixture {
  using GrDeviceFixture::SaveFrame;
  // Pixels that the pick takes, in rows top to bottom - 1 and columns left
  // to right - 1 (the whole frame by default).
  template <class Pick> static int Count(Pick pick, int top = 0, int bottom = 480, int left = 0, int right = 640) {
    GrSnapshot shot = ReadBackBuffer();
    int n = 0;
    for (int y = top; y < bottom && y < shot.height; ++y)
      for (int x = left; x < right && x < shot.width; ++x) n += pick(shot.pixels[size_t(y * shot.width + x)]);
    return n;
  }
};


// Twelve animations of ten frames each: every number the ride plays exists
// and a played-once one ends within a frame.
inline std::vector<uint8_t> TwelveAnimations() {
  R0AnimSet* set = R0AnimSetCreate(12);
  for (uint32_t i = 0; i < 12; ++i) {
    set->anims[i]->rate = 1;
    R0AnimSetRange(set->anims[i], 0, 9);
    R0AnimSetLength(set->anims[i], 10);
    R0AnimSetName(set->anims[i], ("a" + std::to_string(i)).c_str());
  }
  std::vector<uint8_t> flat(R0AnimSetSerialize(set, nullptr, 0));
  R0AnimSetSerialize(set, flat.data(), uint32_t(flat.size()));
  R0AnimSetFree(set);
  return flat;
}

// An animated object's record: visible and unculled in the first two
// channels, playing nothing, over the level's blob of that number.
inline ArcData AnimRecord(uint32_t key, uint32_t blob) {
  ArcData fields;
  fields.U32(0).U32(1).U32(3);  // from +72: a pad, blend type 1 keeps the materials', channels 0 and 1
  for (int channel = 0; channel < 2; ++channel) fields.U32(0xFFFFFFFF).F32(0).U16(0).U16(0).F32(1);
  ArcData data;
  data.U16(OB_ANIM).U16(0).U16(2).U16(0).U32(key).U32(0);
  data.Append(ArcObjectData(OB_ANIM, 4, {}, {-1, -1, -1}, 0x1 | 0x10, fields));
  for (int part = 0; part < 2; ++part) data.Text("TrFm").U32(PREPARED | blob).U32(0);
  return data;
}

inline ArcData Tone() {
  const int rate = 22050;
  std::string wav = SqWavImage(rate, 1, SqTone(rate, 1, rate / 20, 440, 3000));
  return ArcSoundEntry({0xFFFFFFFF, 0xFFFF, 1, std::vector<uint8_t>(wav.begin(), wav.end()), {}});
}

// The camera's forward axis at a station: the camera mode's start, turned
// back by the station's angle as the orbit turns it.
inline MpVector3D ForwardAt(float angle) {
  MpMatrix43 m;
  MpMatrix43Identity(&m);
  MpMatrix43RotateY(&m, 3.44159f);
  MpMatrix43RotateX(&m, -0.08f);
  MpMatrix43RotateY(&m, -angle);
  MpVector3D at = m.at;
  MpVector3DNormalize(&at, &at);
  return at;
}

inline const float STATION_ANGLES[VEHICLE_STATIONS] = {0.0f,     0.628318f, 1.256636f, 1.884954f, 2.513272f,
                                                        3.14159f, 3.769908f, 4.398226f, 5.026544f, 5.654862f};

class VehicleRideTest : public GameLevelTest {
protected:
  void SetUp() override {
    GameLevelTest::SetUp();
    VehicleRideReset();
    R0EngineFrameReset();
    m_device = std::make_unique<SqTestDevice>();
    ASSERT_TRUE(m_device->Ready());
    R0GrSetPresentFunctions(&GR_KEEP_PICTURE);
    g_R0SystemConfig.flags = 0;
    g_R0SystemState = {};
    g_R0SystemState.flags = R0_SYSTEM_ACTIVE;
    R0SystemResetMinFrameTime();
    CameraModuleReset();
    KeysDown().clear();
    R0KeyboardSetKeySource(ScriptedKeys);
    ASSERT_EQ(R0DeviceInit(R0_DEVICE_KEYBOARD, 0), 0);
    ASSERT_EQ(R0DeviceInit(R0_DEVICE_MOUSE, 0), 2);
    R0MixerSetPort(&kNoMixer);
    ASSERT_EQ(R0SoundSystemInit(), 0);
    ASSERT_EQ(SnSoundManager::Init(32), 0);
    Now() = EvEventManager::GetMilliseconds() + 1000;
    EvEventManager::SetTimeSource([] { return Now(); });
    stores.Make();
  }
  void TearDown() override {
    SnSoundManager::SetPlayRecord(false);
    for (uint32_t id = 0; id < R0_DEVICE_COUNT; ++id) R0DeviceShutDown(id);
    R0KeyboardSetKeySource(nullptr);
    EvEventManager::SetTimeSource(nullptr);
    CameraModuleReset();
    R0GrSetPresentFunctions(nullptr);
    RsResourceManager::SetShowProgress(1);
    R0SystemConfigReset();
    g_R0SystemState = {};
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    // The channels' sounds lie in the level's heap: they go before it does.
    SnSoundManager::Shutdown();
    R0SoundSystemUninit();
    R0MixerSetPort(nullptr);
    GameLevelTest::TearDown();
    R0EngineFrameReset();
    m_device.reset();
    QuestionSetReset();
    ContentFetchReset();
    HeroStateReset();
    OrbPoolReset();
    VehicleRideReset();
    stores.Remove();
  }

  // The ride's level at that row of the track, its round begun on the
  // mission's lesson (the global level started the link); the level's
  // procedure has run.
  void StartRide(int32_t track = 0, int32_t row = 0) {
    MissionRow("IceChaseA");
    FlowItemName.Assign("IceChaseA", R0_STRING_ANSI);
    m_globalForms.push_back(Table("SnFm", true, RS_POOL_GLOBAL, 0, Sounds(0x81A00000, 0x35)));
    WriteArchives({});
    Write("L2.bfr", Build(RideLevel()));
    // The global level's start puts the flow at its start: the track is
    // chosen after it, as the track choice would.
    ASSERT_EQ(RsResourceManager::LoadGlobalResourceFile("BFResource.bfr"), 0);
    g_GameGlobals.TrackIndex = track;
    g_GameGlobals.RowIndex = row;
    ASSERT_EQ(RsResourceManager::LoadLevel(2, nullptr), 0);
    ASSERT_GE(RsResourceManager::ReinitializeManagers(2), 0);
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    EvEventManager::ClearReinitializeRequest();
    SnSoundManager::SetPlayRecord(true);
    // The boxes' round shapes, for the shots to hit.
    SqScopedHeapId level(RsLevelGetActiveHeap());
    Shape(g_VehicleRide.vehicleId, 1.5f);
    const float across[VEHICLE_PANELS] = {-4.5f, -1.5f, 1.5f, 4.5f};
    for (uint32_t i = 0; i < VEHICLE_PANELS; ++i) {
      Shape(g_VehicleRide.panelIds[i], 1.0f);
      // The box enemy has no bones: the panels hang side by side instead.
      const MpVector3D at = {across[i], -2.0f, i >= 2 ? -1.0f : 0.0f};
      if (ObPosition* panel = ObGetPositionObject(g_VehicleRide.panelIds[i])) panel->SetPosition(&at, OB_SPACE_PARENT);
    }
  }

  // One engine frame of ms with the input as scripted, the enemy posed.
  static void Frame(uint32_t ms = 50) {
    Now() += ms;
    for (uint32_t id : {uint32_t(R0_DEVICE_MOUSE), uint32_t(R0_DEVICE_KEYBOARD)}) R0DeviceUpdate(id, 0);
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ASSERT_EQ(R0EngineFrame(0), 0);
    EvEventManager::ClearReinitializeRequest();
    if (VehicleBone* bone = VehicleBoneModule()) {
      MpMatrix43Identity(&ArmMatrix());
      EXPECT_EQ(bone->Adjust(Drawn(g_VehicleRide.enemyId), 3, &ArmMatrix()), 1);
    }
  }
  // The arm's bone as the module left it in the last frame (from identity).
  static MpMatrix43& ArmMatrix() {
    static MpMatrix43 matrix;
    return matrix;
  }
  static void Frames(uint32_t n, uint32_t ms = 50) {
    for (uint32_t i = 0; i < n; ++i) Frame(ms);
  }
  // Frames until the condition holds, at most n; whether it did.
  template <class Until> static bool FramesUntil(uint32_t n, Until until, uint32_t ms = 50) {
    for (uint32_t i = 0; i < n; ++i) {
      if (until()) return true;
      Frame(ms);
    }
    return until();
  }
  static bool Asking() {
    return g_VehicleRide.enemyState == EnemyHovering || g_VehicleRide.enemyState == EnemyWaiting;
  }
  // A click of the left button at a client point, seen by the next frame.
  static void Click(int x, int y) {
    R0MouseHandleMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    R0MouseHandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Frame();
    R0MouseHandleMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // Where an object shows on the screen.
  static std::pair<int, int> OnScreen(uint32_t id) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    MpVector3D at = {};
    if (ObPosition* object = ObGetPositionObject(id)) object->GetPosition(&at, OB_SPACE_WORLD);
    int x = 0, y = 0;
    float depth = 0;
    g_GameGlobals.MainCamera->WorldToScreen(&at, &x, &y, &depth);
    return {x, y};
  }
  // The ride's panels of an answer kind that can still be hit.
  static std::vector<uint32_t> Panels(int32_t answer) {
    std::vector<uint32_t> ids;
    for (uint32_t id : g_VehicleRide.panelIds) {
      const OrbRecord* panel = OrbRecordOf(id);
      if (panel && panel->state == ORB_ACTIVE && panel->answer == answer) ids.push_back(id);
    }
    return ids;
  }
  static int32_t AnimOf(uint32_t id) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    ObAnim* object = dynamic_cast<ObAnim*>(RsResourceManager::GetObject(id));
    int32_t anim = -1;
    if (object) object->GetAnimID(&anim);
    return anim;
  }
  static ObDraw* Drawn(uint32_t id) {
    SqScopedHeapId level(RsLevelGetActiveHeap());
    return GetDrawObject(id);
  }
  // Every sound that started since the last call, in order.
  static std::vector<uint32_t> Plays() {
    std::vector<uint32_t> plays;
    for (uint32_t i = 0; const SnPlayRecordEntry* play = SnSoundManager::GetPlay(i); ++i) plays.push_back(play->sound);
    SnSoundManager::SetPlayRecord(true);
    return plays;
  }
  static size_t Count(const std::vector<uint32_t>& plays, uint32_t sound) {
    return size_t(std::count(plays.begin(), plays.end(), sound));
  }

  GameTallyStores stores;
  std::unique_ptr<SqTestDevice> m_device;

private:
  static std::vector<std::optional<ArcData>> Sounds(uint32_t base, uint32_t count) {
    std::vector<std::optional<ArcData>> entries(count);
    for (uint32_t id : VEHICLE_SOUND_IDS)
      if ((id & 0xFFFF0000) == base) entries[id & 0xFFFF] = Tone();
    if (base == 0x21A00000) entries[0x02] = Tone();
    if (base == 0x81A00000) entries[0x34] = Tone();
    return entries;
  }
  static void Shape(uint32_t id, float radius) {
    ObPosition* object = ObGetPositionObject(id);
    ClCollisionShape* shape = ClCollisionShapeCreate();
    if (!object || !shape) return;
    const MpVector3D centre = {0, 0, 0};
    ClCollisionShapeSetSphere(shape, &centre, radius, -1);
    object->SetCollisionShape(shape);
  }

  // The ride's objects by their types' indexes, each over a box of its own.
  struct Part {
    uint32_t index;
    float size;
    std::array<float, 4> colour;
  };
  static std::vector<Part> Parts() {
    std::vector<Part> parts = {
        {0x9A, 0.2f, {255, 255, 0, 255}},  {0xAA, 1.0f, {128, 128, 128, 255}}, {0xDE, 0.3f, {255, 160, 0, 255}},
        {0x19D, 0.1f, {255, 255, 255, 255}}, {0x1B3, 1.6f, {150, 40, 200, 255}}, {0x1B4, 0.8f, {230, 230, 255, 255}},
        {0x1B5, 0.4f, {0, 255, 0, 255}},  {0x1B6, 0.2f, {0, 200, 255, 255}},
    };
    for (uint32_t vehicle : {0x16Fu, 0x171u, 0x173u, 0x1ABu, 0x1ACu, 0x1ADu})
      parts.push_back({vehicle, 1.2f, {40, 180, 60, 255}});
    return parts;
  }

  // A white point light where the camera waits at the first station.
  static ArcInstance Lamp() {
    const MpVector3D f = ForwardAt(0);
    ArcInstance lamp{3, 0x30, RS_INSTANCE_HAS_DATA, 0, 0, OB_LIGHT, 4,
                     {CENTRE.x - 15 * f.x, CENTRE.y + 3, CENTRE.z - 15 * f.z}};
    lamp.flagWord = 0x100;
    lamp.classFields.U32(0).U32(1).F32(0).F32(0).F32(1000).F32(1).F32(1).F32(1).F32(1);
    return lamp;
  }

  static ArcChunk RideLevel() {
    std::vector<std::optional<ArcData>> blobs;
    // The vehicle's spline runs across in front of the turret, 193.3 long:
    // a speed factor of 10. The enemy's circles the centre through the
    // stations.
    const MpVector3D ahead = ForwardAt(0), right = {-ahead.z, 0, ahead.x};
    ArcSpline drive;
    drive.positions = {{CENTRE.x + 3 * ahead.x - 4 * right.x, 1, CENTRE.z + 3 * ahead.z - 4 * right.z},
                       {CENTRE.x + 3 * ahead.x + 189.3f * right.x, 1, CENTRE.z + 3 * ahead.z + 189.3f * right.z}};
    blobs.push_back(ArcSplineBlob(drive));
    ArcSpline circle;
    circle.flags = 0x40 | 0x8;
    for (int i = 0; i < 16; ++i) {
      float a = 6.2831853f * float(i) / 16;
      circle.positions.push_back({12 * std::cos(a), 6, 12 * std::sin(a)});
    }
    blobs.push_back(ArcSplineBlob(circle));
    std::vector<std::optional<ArcData>> levelRecords = {
        std::nullopt, ArcObjectRecord(OB_SPLINE, 0x5B, {{"TrFm", PREPARED | 0}, {"TrFm", PREPARED | 0}}),
        ArcObjectRecord(OB_SPLINE, 0x5C, {{"TrFm", PREPARED | 1}, {"TrFm", PREPARED | 1}}),
        ArcObjectRecord(OB_LIGHT, 0x5D)};
    std::vector<std::optional<ArcData>> rideRecords;
    const std::vector<uint8_t> animations = TwelveAnimations();
    for (const Part& part : Parts()) {
      uint32_t blob = uint32_t(blobs.size());
      blobs.push_back(ArcBoxObject(0x7100 + blob, part.size, part.size, part.size, part.colour, false, animations));
      uint32_t at = part.index - FIRST_RIDE_INDEX;
      if (rideRecords.size() <= at) rideRecords.resize(at + 1);
      rideRecords[at] = AnimRecord(0x7000 + part.index, blob);
    }
    std::vector<ArcInstance> instances = {
        {0x00A00001, VEHICLE_SPLINE, RS_INSTANCE_HAS_DATA, 0, 0, OB_SPLINE, 4, {0, 0, 0}},
        {0x00A00002, ENEMY_SPLINE, RS_INSTANCE_HAS_DATA, 0, 0, OB_SPLINE, 4, {0, 0, 0}},
        {BUILT_IN_POSITION, GOAL, RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION, 4, {0, 0, 0}},
        Lamp(),
    };
    for (uint32_t row = 0; row < VEHICLE_STATIONS; ++row) {
      MpVector3D f = ForwardAt(STATION_ANGLES[row]);
      std::array<float, 3> at = {CENTRE.x + 12 * f.x, 6, CENTRE.z + 12 * f.z};
      instances.push_back({BUILT_IN_POSITION, FIRST_MARKER - row, RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION, 4, at});
      instances.push_back({BUILT_IN_POSITION, FIRST_LIGHT - row, RS_INSTANCE_HAS_DATA, 0, 0, OB_POSITION, 4, at});
    }
    ArcChunk rideObjects = Table("ObFm", true, RS_POOL_GLOBAL_ON_DEMAND, FIRST_RIDE_INDEX, rideRecords);
    ArcChunk levelObjects = Table("ObFm", true, RS_POOL_LEVEL, 0, levelRecords);
    return ArcMakeCat({levelObjects, rideObjects, Table("SnFm", true, RS_POOL_GLOBAL_ON_DEMAND, 0, Sounds(0x21A00000, 0x46)),
                       Table("TrFm", true, RS_POOL_LEVEL, 0, blobs),
                       SingleBlock("InFm", true, RS_POOL_LEVEL, ArcInstanceBlock(instances))});
  }
};

}  // namespace ridetest
