// The frame loop and the engine clock: frame lengths and the averaged rate
// from a scripted millisecond source, the clock across the 2^32 wrap, the
// frame-rate cap, the minimum frame time, and the level change at the end
// of a frame.
#include "EvEventManager.h"
#include "EvEventQueue.h"
#include "MpModuleList.h"
#include "PR_Input.h"
#include "ObBase.h"
#include "R0EngineFrame.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "RsResourceManager.h"
#include "SqSystemTest.h"

#include <cmath>
#include <vector>

namespace {

std::vector<uint32_t> g_readings;
size_t g_next = 0;

// The scripted source: each clock update takes the next reading; past the
// end the last one repeats.
uint32_t scriptedMilliseconds() {
  uint32_t reading = g_readings[g_next < g_readings.size() ? g_next : g_readings.size() - 1];
  ++g_next;
  return reading;
}

class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_sqTrace.clear();
    R0DebugSetSink(SqTraceSink);
    EvEventManager::ShutDown();
    R0EngineFrameReset();
    R0SystemConfigReset();
    g_R0SystemConfig.flags = 0;  // nothing waits in the background
    g_R0SystemState = {};
    PR_Input_SetApplicationActive(0);  // no window to bring back: the pump only paces
    R0SystemResetMinFrameTime();
    g_next = 0;
    EvEventManager::SetTimeSource(scriptedMilliseconds);
  }
  void TearDown() override {
    EvEventManager::SetTimeSource(nullptr);
    EvEventManager::ShutDown();
    R0EngineFrameReset();
    R0SystemResetMinFrameTime();
    R0DebugSetSink(nullptr);
    SqResetLevels();
  }
};

TEST_F(FrameTest, TwentyFramesTakeTheirLengthsFromTheSourceAndAverageTheRateOverTen) {
  // The first reading is the clock's start (8 ms before it); 1100 comes
  // twice, and a frame lasts at least 1 ms.
  g_readings = {1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100,
                1100, 1126, 1136, 1146, 1156, 1166, 1176, 1186, 1196, 1206};
  struct Expected {
    uint32_t milliseconds, length;
    float rate;
  };
  const Expected frames[20] = {
    {1010, 18, 0.0f},   {1020, 10, 0.0f},   {1030, 10, 0.0f},   {1040, 10, 0.0f},   {1050, 10, 0.0f},
    {1060, 10, 0.0f},   {1070, 10, 0.0f},   {1080, 10, 0.0f},
    {1090, 10, 102.04f},  // the start and nine frames: 98 ms
    {1100, 10, 102.04f},  {1101, 1, 102.04f},   {1126, 25, 102.04f},  {1136, 10, 102.04f}, {1146, 10, 102.04f},
    {1156, 10, 102.04f},  {1166, 10, 102.04f},  {1176, 10, 102.04f},  {1186, 10, 102.04f},
    {1196, 10, 94.34f},   // ten frames: 106 ms
    {1206, 10, 94.34f},
  };
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i + 1);
    uint32_t before = EvEventManager::GetMilliseconds();
    ASSERT_EQ(R0EngineFrame(0), 0);
    EXPECT_EQ(EvEventManager::GetMilliseconds(), frames[i].milliseconds);
    EXPECT_EQ(EvEventManager::GetPreviousMilliseconds(), i == 0 ? 992u : before);
    EXPECT_EQ(EvEventManager::GetMillisecondsDiff(), frames[i].length);
    EXPECT_FLOAT_EQ(EvEventManager::GetSecondsDiff(), float(frames[i].length) / 1000.0f);
    EXPECT_FLOAT_EQ(EvEventManager::GetSeconds(), float(frames[i].milliseconds) / 1000.0f);
    EXPECT_NEAR(EvEventManager::GetFrameRate(), frames[i].rate, 0.01f);
  }
  EXPECT_EQ(g_next, g_readings.size());  // one reading a frame
}

TEST_F(FrameTest, TheClockRunsOnAcrossTheWrapOfItsMilliseconds) {
  g_readings = {0xFFFFFFF0u, 0xFFFFFFFAu, 0x00000004u, 0x00000004u, 0x0000000Eu, 0xFFFFFFFFu};
  EvEventManager::UpdateClock(8);
  EXPECT_EQ(EvEventManager::GetMilliseconds(), 0xFFFFFFE8u);
  const uint32_t expected[][2] = {{0xFFFFFFFAu, 18}, {0x00000004u, 10}, {0x00000005u, 1}, {0x0000000Eu, 9}};
  for (const auto& [milliseconds, length] : expected) {
    EvEventManager::UpdateClock(0);
    EXPECT_EQ(EvEventManager::GetMilliseconds(), milliseconds);
    EXPECT_EQ(EvEventManager::GetMillisecondsDiff(), length);
    EXPECT_FLOAT_EQ(EvEventManager::GetSecondsDiff(), float(length) / 1000.0f);
  }
  // A reading that went backwards does not throw the clock back by 2^32.
  EvEventManager::UpdateClock(0);
  EXPECT_EQ(EvEventManager::GetMilliseconds(), 0x0000000Fu);
  EXPECT_EQ(EvEventManager::GetMillisecondsDiff(), 1u);
}

TEST_F(FrameTest, TheRateCapSetsTheMinimumFrameTimeInTicks) {
  struct Case {
    float rate;
    int result;
    float ticks;
    uint32_t milliseconds;
  };
  const Case cases[] = {
    {30.0f, 0, 3.96f, 33},   {5000.0f, 0, 1.0f, 8}, {1000.0f, 0, 1.0f, 8},  {60.0f, 0, 1.92f, 16},
    {999.0f, 0, 0.12f, 1},   {1.0f, -6, 1.0f, 8},   {0.5f, -6, 1.0f, 8},    {NAN, -6, 1.0f, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate);
    R0SystemResetMinFrameTime();
    EXPECT_EQ(EvEventManager::SetFrameRateLimit(c.rate), c.result);
    EXPECT_NEAR(g_R0MinFrameTime, c.ticks, 0.001f);
    EXPECT_EQ(R0SystemGetMinFrameTime(), c.milliseconds);
  }
  R0SystemSetMinFrameTime(50);
  EXPECT_NEAR(g_R0MinFrameTime, 6.0f, 0.001f);
  EXPECT_EQ(R0SystemGetMinFrameTime(), 50u);
}

TEST_F(FrameTest, ALevelChangeRunsAtTheEndOfTheFrameWithTheLastRequestAndResetsTheClock) {
  g_readings = {5000, 5010, 5020, 9000, 9030, 9040};
  ASSERT_EQ(R0EngineFrame(0), 0);
  EXPECT_EQ(EvEventManager::GetActiveQueue(), nullptr);

  // Two requests in one frame: only the last is activated (the first would
  // fail: it is not the level loaded last).
  ASSERT_EQ(RsResourceManager::LoadLevel(5, nullptr), 0);
  ASSERT_EQ(RsResourceManager::LoadLevel(7, nullptr), 0);
  EXPECT_EQ(EvEventManager::GetPendingLevel(), 7);
  g_sqTrace.clear();
  ASSERT_EQ(R0EngineFrame(0), 0);
  EXPECT_EQ(SqTraceLines({"Progress -- Reinitializing", "ERROR - "}),
            std::vector<std::string>{"Progress -- Reinitializing engine managers..."});
  EXPECT_EQ(EvEventManager::GetPendingLevel(), 0xFFFF);
  EXPECT_FALSE(EvEventManager::IsReinitializeRequested());
  EXPECT_NE(EvEventManager::GetActiveQueue(), nullptr);

  // The load took 4 s; the next frame counts from 8 ms before the reset.
  EXPECT_EQ(EvEventManager::GetMilliseconds(), 8992u);
  ASSERT_EQ(R0EngineFrame(0), 0);
  EXPECT_EQ(EvEventManager::GetMillisecondsDiff(), 38u);
  g_sqTrace.clear();
  ASSERT_EQ(R0EngineFrame(0), 0);
  EXPECT_TRUE(SqTraceLines({"Progress -- Reinitializing"}).empty());
}

TEST_F(FrameTest, ARequestedObjectDumpListsTheFramesUpdatesAndAnObjectsQuitEndsTheLoop) {
  g_readings = {3000, 3010, 3020, 3030};
  ASSERT_EQ(RsResourceManager::LoadLevel(2, nullptr), 0);
  ASSERT_EQ(R0EngineFrame(0), 0);  // activates the level: it has a queue from now on
  ObBase* object = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(EvEventManager::ActivateObject(object), 1000);
  R0EngineRequestObjectDump();
  ASSERT_EQ(R0EngineFrame(0), 0);
  EXPECT_EQ(SqReadFile("ObjectDumpData.txt"), "# 1,\tOB_BASE,\tType: 40100000,\tID: ffffffff\r\n");  // a text file
  DeleteFileA("ObjectDumpData.txt");

  static const ObStepFunction quit[] = {[](ObBase*, uint32_t) { return int(OB_STEP_END); }, nullptr};
  object->SetCallbackList(quit);
  g_sqTrace.clear();
  ASSERT_EQ(RsResourceManager::LoadLevel(2, nullptr), 0);
  EXPECT_EQ(R0EngineFrame(0), -2001);
  EXPECT_TRUE(SqTraceLines({"Progress -- Reinitializing"}).empty());  // no level change after a quit
  EXPECT_EQ(EvEventManager::GetObjectCount(), 1);  // the frame before
  EvEventManager::DeactivateObject(object);
  object->Delete();
}

// What ran in a frame, in order; a plain buffer, since the level's heap
// serves the frame.
char g_ran[8];
size_t g_ranCount = 0;
void ran(char what) {
  if (g_ranCount + 1 < sizeof g_ran) g_ran[g_ranCount++] = what, g_ran[g_ranCount] = 0;
}

struct FramePhysics : MpPhysicsModule {
  int FirstPass() override { return ran('1'), 0; }
  int SecondPass() override { return ran('2'), 0; }
};

TEST_F(FrameTest, PhysicsModulesRunBeforeAndAfterTheObjectUpdates) {
  g_readings = {4000, 4010, 4020};
  ASSERT_EQ(RsResourceManager::LoadLevel(2, nullptr), 0);
  ASSERT_EQ(R0EngineFrame(0), 0);  // activates the level, with an empty module list
  FramePhysics physics;
  ASSERT_EQ(MpModuleListAddModule(&physics), 0);
  static const ObStepFunction update[] = {[](ObBase*, uint32_t) { return ran('U'), int(OB_STEP_REPEAT); }, nullptr};
  ObBase* object = new ObBase(0x40100000, nullptr, nullptr, nullptr, nullptr);
  object->SetCallbackList(update);
  ASSERT_EQ(EvEventManager::ActivateObject(object), 1000);
  g_ranCount = 0;
  ASSERT_EQ(R0EngineFrame(0), 0);
  EXPECT_STREQ(g_ran, "1U2");
  EvEventManager::DeactivateObject(object);
  object->Delete();
}

TEST_F(FrameTest, AQuitFromTheSystemEndsTheLoopBeforeTheClockMoves) {
  g_readings = {2000, 2010};
  g_R0SystemState.flags |= R0_SYSTEM_QUIT;
  EXPECT_EQ(R0EngineFrame(0), -2);
  EXPECT_EQ(EvEventManager::GetMilliseconds(), 1992u);  // only the start of the clock
  EXPECT_EQ(R0EngineRun(0), 0);
}

}  // namespace
