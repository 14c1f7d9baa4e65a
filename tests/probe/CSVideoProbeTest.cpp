// The video probe on this machine's DirectDraw and Direct3D 9: a probe
// leaves nothing of an earlier one behind, and the desktop size holds at
// the 32-bit limit instead of wrapping.
#include "CSVideoProbe.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CSVideoProbeTest, DesktopSizeHoldsAtTheLimit) {
  const struct {
    int32_t pitch;
    uint32_t height;
    uint32_t bytes;
  } cases[] = {
      {3200, 600, 1920000u},          {0, 768, 0u},
      {65536, 65535, 0xFFFF0000u},    {65536, 65536, 0xFFFFFFFFu},  // 4 GiB would wrap to 0
      {0x7FFFFFFF, 3, 0xFFFFFFFFu},   {1, 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(CSDesktopSize(c.pitch, c.height), c.bytes) << c.pitch << " x " << c.height;
}

// Every field was written by a probe before, with values this machine's
// probe never gives (a probe costs seconds under Wine: one is enough here).
TEST(CSVideoProbeTest, AProbeKeepsNothingOfAnEarlierOne) {
  CSVideoInfo info = {};
  info.is3DOnly = true;
  info.maxTextureWidth = 12345;
  info.maxTextureHeight = 12345;
  info.desktopSize = 1;
  strcpy(info.deviceDesc, "stale description");
  strcpy(info.deviceName, "stale name");
  CSProbeVideo(&info);

  EXPECT_TRUE(info.probed);
  EXPECT_FALSE(info.is3DOnly);
  EXPECT_NE(info.maxTextureWidth, 12345u);
  EXPECT_NE(info.maxTextureHeight, 12345u);
  EXPECT_NE(info.desktopSize, 1u);
  EXPECT_STRNE(info.deviceDesc, "stale description");
  EXPECT_STRNE(info.deviceName, "stale name");
  // DirectDraw's first 3D driver leaves 3D present but not enabled; only
  // the hardware device, which enables it, may make the two differ.
  EXPECT_TRUE(!info.is3DHWEnabled || info.is3DHWExists);
}

}  // namespace
