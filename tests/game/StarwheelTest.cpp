// The Starwheel course on the real engine: the ride along tracks of any
// length, the cycle's steering, collisions, destruction and restart, the
// mission's end, the answer orbs and the laser, and the scenery.
#include "StarwheelSupport.h"

namespace {

TEST_F(StarwheelTest, TheSetUpMakesTheCourse) {
  ASSERT_NO_FATAL_FAILURE(StartCourse());
  EXPECT_NE(g_Starwheel.cycleId, 0u);
  EXPECT_NE(g_StarwheelCourse.trackSplineId, 0u);
  EXPECT_NE(g_Starwheel.hitEmitterId, 0u);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_NE(g_StarwheelOrbs.orbIds[k], 0u) << k;
  EXPECT_NE(g_GameGlobals.MainCamera, nullptr);
  Run(20, 3);
  EXPECT_EQ(g_Orbs.count, 3u);
  EXPECT_GT(g_Starwheel.ridePos, 0.0f);
}

}  // namespace
