// The system's host port under Wine: the hosting window is made in the
// main window, the media player control is created in it with its start
// properties where the system provides it, and the missing Shockwave
// control leaves no window behind.
#include "PR_Hardware.h"
#include "R0ActiveX.h"
#include "R0MediaHost.h"
#include "R0SwHost.h"
#include "SqTestWindow.h"

#include <gtest/gtest.h>

namespace {

// Runs the real system port against real windows. SetUp starts the ActiveX support, goes back to
// the default port and makes a fresh test window the main window, which serves as parent where a
// test passes none. The tests then create a hosting window or a control and look at it with plain
// Win32 calls, and the two that go through a host also check that the main window has no child
// left at the end.
class R0HostPortTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(R0SystemActiveXInit(), 0);
    R0HostSetPort(nullptr);
    PR_SetWindow(m_window.handle(), m_window.instance());
  }
  // Runs before m_window is destroyed, so the main window is never a handle to a dead window.
  void TearDown() override { PR_SetWindow(nullptr, nullptr); }
  SqTestWindow m_window{320, 240};
};

TEST_F(R0HostPortTest, TheHostingWindowIsMadeInTheMainWindow) {
  const R0HostPort* port = R0HostGetPort();
  HWND window = port->createWindow(m_window.handle(), 4, 6, 50, 40);
  ASSERT_NE(window, nullptr);
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  EXPECT_STREQ(name, "AtlAxWin80");
  EXPECT_EQ(GetParent(window), m_window.handle());
  EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_CLIPSIBLINGS);
  DestroyWindow(window);
}

TEST_F(R0HostPortTest, TheMediaPlayerTakesItsPropertiesWhereTheSystemHasIt) {
  // The corners are inclusive, so 0 to 159 and 0 to 119 give a client area of 160 by 120.
  R0MediaHost* host = R0MediaCreate(nullptr, 10, 10, 0, 0, 159, 119, nullptr);
  if (!host) GTEST_SKIP() << "the media player control is not on this system";
  EXPECT_EQ(GetParent(host->window), m_window.handle());
  EXPECT_TRUE(IsWindowVisible(host->window));
  RECT r;
  GetClientRect(host->window, &r);
  EXPECT_EQ(r.right, 160);
  EXPECT_EQ(r.bottom, 120);
  const R0HostPort* port = R0HostGetPort();
  int32_t value = 0;
  if (port->getInt(host->player, nullptr, L"enableContextMenu", &value) != 0) {
    // GTEST_SKIP returns from the test at once, so the host has to be destroyed before it.
    R0MediaDestroy(host);
    EXPECT_EQ(GetWindow(m_window.handle(), GW_CHILD), nullptr);
    GTEST_SKIP() << "the player control is hosted but answers no dispatch by name here";
  }
  EXPECT_EQ(value, 0);
  EXPECT_EQ(port->getInt(host->player, nullptr, L"stretchToFit", &value), 0);
  EXPECT_EQ(value, -1);
  // 128 * 100 / 255 is 50 for the player; scaling 50 back would give 127, so a reading of 128
  // shows that the set value is remembered.
  R0MediaSetVolume(host, 128);
  int32_t volume = 0;
  R0MediaGetVolume(host, &volume);
  EXPECT_EQ(volume, 128) << "the player's 50 reads back as what was set";
  EXPECT_EQ(R0MediaStop(host), 0);
  EXPECT_EQ(port->connect(host->player, &DIID__MediaPlayerEventSink, nullptr, nullptr), -1)
      << "a connected sink cannot connect twice";
  R0MediaDestroy(host);
  EXPECT_EQ(GetWindow(m_window.handle(), GW_CHILD), nullptr);
}

TEST_F(R0HostPortTest, AMissingShockwaveControlGivesNoHostAndLeavesNoWindow) {
  EXPECT_EQ(R0SwHostCreate(nullptr, 0, 0, 0, 0, 99, 99, L"C:\\movie.dcr"), nullptr);
  EXPECT_EQ(GetWindow(m_window.handle(), GW_CHILD), nullptr);
}

}  // namespace
