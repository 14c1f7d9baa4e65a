// The video probe on this machine's DirectDraw and Direct3D 9: a probe
// leaves nothing of an earlier one behind, and the desktop size holds at
// the 32-bit limit instead of wrapping.
#include "CSVideoProbe.h"

#include <windows.h>

#include <d3d9.h>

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

TEST(CSVideoProbeTest, AProbeKeepsNothingOfAnEarlierOne) {
  CSVideoInfo info = {};
  info.is3DOnly = true;
  info.isTextureAlphaOK = true;
  info.isTriangleAlphaOK = true;
  info.is3DHWEnabled = true;
  info.maxTextureWidth = 12345;
  info.desktopSize = 1;
  strcpy(info.deviceDesc, "stale description");
  strcpy(info.deviceName, "stale name");
  CSProbeVideo(&info);

  CSVideoInfo fresh = {};
  CSProbeVideo(&fresh);
  EXPECT_TRUE(info.probed);
  EXPECT_FALSE(info.is3DOnly);
  EXPECT_EQ(info.is3DHWExists, fresh.is3DHWExists);
  EXPECT_EQ(info.is3DHWEnabled, fresh.is3DHWEnabled);
  EXPECT_EQ(info.isTextureAlphaOK, fresh.isTextureAlphaOK);
  EXPECT_EQ(info.isTriangleAlphaOK, fresh.isTriangleAlphaOK);
  EXPECT_EQ(info.maxTextureWidth, fresh.maxTextureWidth);
  EXPECT_EQ(info.desktopSize, fresh.desktopSize);
  EXPECT_STREQ(info.deviceDesc, fresh.deviceDesc);
  EXPECT_STREQ(info.deviceName, fresh.deviceName);
  EXPECT_STRNE(info.deviceName, "stale name");
}

}  // namespace
