// The game natives outside dictionaries and objects, through assembled
// programs: vectors, contact infos and the ray query, the sound natives'
// argument checks, scripts run by natives, random numbers and constants.
#include "ScNativeTable.h"
#include "ClCollisionManager.h"
#include "ClCollisionShape.h"
#include "EvEventManager.h"
#include "ObPosition.h"
#include "R0Memory.h"
#include "SnSoundManager.h"
#include "UtDict.h"
#include <cstdlib>

namespace {

class GameNatives : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
  }
  void TearDown() override { ScScriptingManager::Init(); }
};

TEST_F(GameNatives, VectorArithmeticAndUnreadableVectors) {
  NativeTable t;
  t.Vec(kVa) = {3, 0, 4};
  t.Vec(kVb) = {0, 1, 0};
  t.Run({
      {"R0VectorDot va vb", FloatBits(0)},
      {"R0VectorDot va va", FloatBits(25)},
      {"R0VectorLength va", FloatBits(5)},
      {"R0VectorLength 0x7FFFFFF0", 0},
      {"R0VectorDot va -8", 0},
      {"R0VectorCross va vb out", 0},
  });
  EXPECT_EQ(t.Vec(kOut).x, -4);
  EXPECT_EQ(t.Vec(kOut).z, 3);
  t.Run({{"R0VectorAdd va vb out", 0}});
  EXPECT_EQ(t.Vec(kOut).y, 1);
  t.Run({{"R0VectorSubtract va vb out", 0}});
  EXPECT_EQ(t.Vec(kOut).y, -1);
  t.Run({{"R0VectorScale va 0.5f out", 0}});
  EXPECT_EQ(t.Vec(kOut).z, 2);
  t.Run({{"R0VectorNegate va out", 0}});
  EXPECT_EQ(t.Vec(kOut).x, -3);
  t.Run({{"R0VectorNormalize va out", 0}});
  EXPECT_FLOAT_EQ(t.Vec(kOut).x, 0.6f);

  t.Vec(kOut) = {7, 8, 9};
  t.Vec(kVa) = {0, 0, 0};
  t.Run({
      {"R0VectorNormalize va out", 1},  // too short: out stays
      {"R0VectorNormalize va 0x7FFFFFF0", -3},
      {"R0VectorAdd va 0x7FFFFFF0 out", -3},
      {"R0VectorCross va vb 0x7FFFFFF0", -3},
      {"R0VectorScale 0x7FFFFFF0 1.0f out", -3},
      {"R0VectorNegate va -4", -3},
  });
  EXPECT_EQ(t.Vec(kOut).x, 7);
  EXPECT_EQ(t.Vec(kOut).z, 9);
}

// A contact is read only at the records it was made with room for; the
// normal's native takes the vector before the index.
TEST_F(GameNatives, ContactInfosAndTheRayQuery) {
  ClCollisionManager::Init();
  ClCollisionShape* ball = ClCollisionShapeCreate();
  MpVector3D centre = {0, 0, 0};
  ClCollisionShapeSetSphere(ball, &centre, 1, -1);
  ObPosition* target = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  target->SetCollisionShape(ball);
  ObPosition* bare = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);

  NativeTable t;
  t.Slot(1) = ScHandleOf(target);
  t.Slot(2) = ScHandleOf(bare);
  t.Vec(kVa) = {-5, 0, 0};
  t.Vec(kVb) = {5, 0, 0};
  t.Run({
      {"ClContactInfoCreate 2 >0", kAny},
      {"ClCollisionManagerGetRayContactInfo va vb @1 @0 4", CL_RESULT_SEGMENT_HIT},
      {"ClContactInfoGetContactPoint @0 0 out", 0},
  });
  EXPECT_FLOAT_EQ(t.Vec(kOut).x, -1);
  t.Run({
      {"ClCollisionManagerGetRayContactInfo va vb @1 @0 1", CL_RESULT_SEGMENT_HIT},
      {"ClContactInfoGetNormal @0 out 0", 0},
  });
  EXPECT_FLOAT_EQ(t.Vec(kOut).x, -1);
  t.Run({
      {"ClContactInfoGetContactPoint @0 1 out", 0},  // inside the room made
      {"ClContactInfoGetContactPoint @0 2 out", -3},  // past it
      {"ClContactInfoGetNormal @0 out 2", -3},
      {"ClContactInfoGetNormal @0 out -1", -3},
      {"ClContactInfoGetContactPoint @0 0 0x7FFFFFF0", -3},
      {"ClContactInfoSetResultFlags @0 4", 0},
      {"ClContactInfoSetResultFlags 0 4", -3},
      {"ClCollisionManagerGetRayContactInfo va vb @1 0 0", CL_RESULT_SEGMENT_HIT},
      {"ClCollisionManagerGetRayContactInfo va vb @2 @0 0", -3},  // no shape
      {"ClCollisionManagerGetRayContactInfo va vb 0 @0 0", -3},
      {"ClCollisionManagerGetRayContactInfo va vb @1 @1 0", -3},  // an object as the contact
      {"ClCollisionManagerGetRayContactInfo 0x7FFFFFF0 vb @1 @0 0", -3},
      {"ClContactInfoCreate 0 >3", kAny},
      {"ClContactInfoGetContactPoint @3 0 out", -3},  // no records at all
      {"ClContactInfoCreate -1", -3},
      {"ClContactInfoDelete @3", 0},
      {"ClContactInfoDelete @0", 0},
      {"ClContactInfoDelete @0", -3},
      {"ClContactInfoGetContactPoint @0 0 out", -3},
      {"ClContactInfoDelete 0", 0},
  });
  target->Delete();
  bare->Delete();
  ClCollisionShapeFree(ball);
}

// Nothing plays without sounds loaded; what matters here is what the
// natives check and that the channel goes back as 16 bits.
TEST_F(GameNatives, SoundNativesCheckTheirCellsAndObjects) {
  NativeTable t;
  t.Cell(kBuf) = 0x12340003;
  t.Run({
      {"SnSoundManagerPlaySound 77 0x7FFFFFF0 0 0 0 0", -3},
      {"SnSoundManagerPlaySound 77 buf 0 0 0 12345", -3},  // names no object
      {"SnSoundManagerPlaySound 77 buf 0 0 1 0", kAny},
      {"SnSoundManagerSet3DPosition 3 0x7FFFFFF0 0", -3},
      {"SnSoundManagerSet3DPosition 3 va 12345", -3},
      {"SnSoundManagerGetSoundID 3", -1},
      {"SnSoundManagerStop -1", 0},  // every channel, however many play
      {"SnSoundManagerStop 3", SN_ERR_NO_CHANNEL},
  });
  EXPECT_EQ(t.Cell(kBuf), 3);
}

// The clock natives read the frame's clock: its time in milliseconds and
// the last frame's length as a float cell.
TEST_F(GameNatives, TheClockIsTheFramesClock) {
  static uint32_t now;
  EvEventManager::SetTimeSource([] { return now; });
  now = 1000;
  EvEventManager::UpdateClock(0);
  now = 1250;
  EvEventManager::UpdateClock(0);
  NativeTable t;
  t.Run({
      {"EvEventManagerGetMilliseconds", 1250},
      {"EvEventManagerGetSecondsDiff", FloatBits(0.25f)},
  });
  now = 1375;
  EvEventManager::UpdateClock(0);
  t.Run({
      {"EvEventManagerGetMilliseconds", 1375},
      {"EvEventManagerGetSecondsDiff", FloatBits(0.125f)},
  });
  EvEventManager::SetTimeSource(nullptr);
  EvEventManager::ShutDown();
}

// With an object the native runs a function of a loaded script; without
// one a script file needs a location and a name, and is not run without
// them.
TEST_F(GameNatives, RunScriptChecksItsTargetRandomAndConstants) {
  NativeTable t("name: .string \"none.amx\"\nempty: .string \"\"\n");
  ObPosition* object = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  t.Slot(0) = ScHandleOf(object);
  srand(7);
  cell first = rand(), second = rand();
  srand(7);
  t.Run({
      {"ScScriptingManagerRunScript 0 0 empty -1 name", -3},
      {"ScScriptingManagerRunScript 0 0 empty 2 empty", -3},
      {"ScScriptingManagerRunScript 0 0 empty 2 0x7FFFFFF0", -3},
      {"ScScriptingManagerRunScript 12345 0 empty 2 name", -3},
      {"ScScriptingManagerRunScript @0 0x80000000 name -1 empty", SC_ERR_RUN},  // no global script loaded
      {"EvEventManagerActivateObject 0", -3},
      {"EvEventManagerActivateObject 12345", -3},
      {"R0Rand", first},  // the process's one generator
      {"R0Rand", second},
      {"R0_CAMERA_TEXT_TRANS_FG", 1},
      {"R0_CAMERA_TEXT_TRANS_BG", 0},
      {"R0_CAMERA_TEXT_TRANS_NONE", 2},
      {"UiInterfaceGetItem 1 2", -3},
  });
  object->Delete();
}

// A script run for an object by another script finds it under `this`:
// here it keeps a value in the object's own dictionary.
TEST_F(GameNatives, RunScriptRunsTheFunctionForTheObject) {
  std::vector<uint8_t> image = AssembleOrFail(
      ".public a\n.native this\n.native UtDictSetS32\n.code\n"
      "a: proc\npush.c 0\nsysreq.c this\nstack 4\npush.c 77\npush.c 1\npush.pri\npush.c 12\n"
      "sysreq.c UtDictSetS32\nstack 16\nretn\n");
  ASSERT_EQ(ScScriptingManager::LoadGlobalScript(image.data(), (uint32_t)image.size()), 0);
  ObPosition* object = new ObPosition(0x40100001, nullptr, nullptr, nullptr, nullptr);
  NativeTable t;
  t.Slot(0) = ScHandleOf(object);
  t.Run({
      {"ScScriptingManagerRunScript @0 0x80000000 0 -1 0", 0},
      {"UtDictGetS32 @0 1", 77},
  });
  EXPECT_EQ((*object)[1].GetS32(), 77);
  object->Delete();
}

}  // namespace
