// The program's display mode: chosen from the settings the display
// enumerates, switched to and back only when the program runs windowed
// with resolution switching.
#include "DisplayScript.h"
#include "R0GrSystem.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplaySettingTest, TheRefreshRateChoosesAmongSettingsOfTheWantedSize) {
  // Each row runs one search: the rates on offer, the wanted one, then the expected result and
  // rate. With 75, 60, 56 and 60 wanted the answer is 75, since enumeration order decides and an
  // exact match met later does not win.
  const struct {
    std::vector<DWORD> rates;  // of 800 x 600 x 32, enumerated in this order
    DWORD wanted;
    int result;
    DWORD chosen;
  } cases[] = {
    {{56, 60, 75}, 60, 0, 60},
    {{75, 60, 56}, 60, 0, 75},  // the first at or above the wanted rate
    {{56, 59}, 60, 0, 59},      // none: the fastest below it
    {{59, 56}, 60, 0, 59},
    {{}, 60, -1, 0},
    {{56, 60, 75}, 0, 0, 56},   // no wanted rate: the first
  };
  for (const auto& c : cases) {
    // A fresh script for each row, so settings pushed for one row are gone before the next is
    // searched.
    DisplayScript::Scope scope;
    DisplayScript& script = DisplayScript::Get();
    // Both decoys run at 60, the wanted rate of most rows, but one has another size and the other
    // another depth. In the row without rates they are all there is, and the search must answer
    // -1.
    script.settings.push_back(DisplayScript::Setting(1024, 768, 32, 60));
    script.settings.push_back(DisplayScript::Setting(800, 600, 16, 60));
    for (DWORD rate : c.rates) script.settings.push_back(DisplayScript::Setting(800, 600, 32, rate));
    DEVMODEA chosen = {};
    EXPECT_EQ(R0GrSystemFindDisplaySetting(800, 600, 32, c.wanted, &chosen), c.result) << c.wanted;
    // A failed search is judged by its result alone; the 0 in that row is only a filler.
    if (c.result == 0) {
      EXPECT_EQ(chosen.dmDisplayFrequency, c.chosen) << c.wanted;
      EXPECT_EQ(chosen.dmPelsWidth, 800u);
      EXPECT_EQ(chosen.dmBitsPerPel, 32u);
    }
  }
}

TEST(DisplaySettingTest, SettingsTheDisplayRefusesOrThatLackFieldsAreSkipped) {
  DisplayScript::Scope scope;
  DisplayScript& script = DisplayScript::Get();
  // With 60 wanted, 85 and 72 drop out for their missing fields and 70 and 58 because the display
  // refuses them. That leaves 57, below the wanted rate, as the fallback.
  script.settings = {
    DisplayScript::Setting(800, 600, 32, 85, DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY),  // no depth
    DisplayScript::Setting(800, 600, 32, 72, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT),        // no rate
    DisplayScript::Setting(800, 600, 32, 70),
    DisplayScript::Setting(800, 600, 32, 58),
    DisplayScript::Setting(800, 600, 32, 57),
  };
  // The script compares the frequency before it looks at the flags, so these two fail the CDS_TEST
  // trial as well as a real change.
  script.refused = {70, 58};
  DEVMODEA chosen = {};
  ASSERT_EQ(R0GrSystemFindDisplaySetting(800, 600, 32, 60, &chosen), 0);
  EXPECT_EQ(chosen.dmDisplayFrequency, 57u);
  // Without a wanted rate a setting needs no frequency field.
  ASSERT_EQ(R0GrSystemFindDisplaySetting(800, 600, 32, 0, &chosen), 0);
  // The entry at 85 still lacks its depth and is passed over; the one at 72 lacks only the rate
  // field, which no longer matters, so it is the first that fits.
  EXPECT_EQ(chosen.dmDisplayFrequency, 72u);
}

class DisplayModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemConfigReset();
    R0GrSystemResetDisplayState();
    desktop = DisplayScript::Setting(1024, 768, 32, 60);
    // The system state keeps a pointer to this member, so TearDown has to clear it before the
    // fixture is destroyed.
    g_R0SystemState.desktopSettings = &desktop;
  }
  void TearDown() override {
    R0GrSystemResetDisplayState();
    g_R0SystemState.desktopSettings = nullptr;
    R0SystemConfigReset();
  }
  // As a member it is built before SetUp and destroyed after TearDown, so display calls made by
  // the resets also reach the script and not the real display.
  DisplayScript::Scope scope;
  DEVMODEA desktop;
};

TEST_F(DisplayModeTest, WithoutResolutionSwitchingTheDisplayIsNeverChanged) {
  // Switching needs the resolution flag without the full-screen flag: the first entry has both,
  // the second neither.
  const uint32_t configs[] = {R0_CONFIG_FULL_SCREEN | R0_CONFIG_RES_SWITCH, 0};
  for (uint32_t flags : configs) {
    g_R0SystemConfig.flags = flags;
    R0GrSystemResetDisplayState();
    EXPECT_EQ(R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_USER), 0);
    EXPECT_EQ(R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_SYSTEM), 0);
    // The mode number makes no difference here; with switching on, an unsupported number is an
    // error.
    EXPECT_EQ(R0GrSystemSetDisplayMode(7), 0);
  }
  // One script serves both passes of the loop, so these lists cover all six calls.
  EXPECT_TRUE(DisplayScript::Get().changes.empty());
  EXPECT_TRUE(DisplayScript::Get().tests.empty());
}

TEST_F(DisplayModeTest, WithResolutionSwitchingEachModeIsSetOnRequest) {
  g_R0SystemConfig.flags = R0_CONFIG_RES_SWITCH;
  EXPECT_EQ(R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_USER), -1);  // not chosen yet
  R0DisplayMode mode;
  EXPECT_EQ(R0GrSystemGetDisplayMode(&mode), -1);
  EXPECT_EQ(mode.width, 0);

  // The system mode needs no earlier choice: it is set from the desktop settings that SetUp
  // supplied, hence the width of 1024.
  ASSERT_EQ(R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_SYSTEM), 0);
  ASSERT_EQ(DisplayScript::Get().changes.size(), 1u);
  EXPECT_EQ(DisplayScript::Get().changes[0].dmPelsWidth, 1024u);

  SqTraceCapture trace;
  EXPECT_EQ(R0GrSystemSetDisplayMode(3), -1);
  EXPECT_EQ(SqTraceCapture::Count("display mode 3 is unsupported"), 1);
  // Makes real changes fail while trials with CDS_TEST still succeed.
  DisplayScript::Get().changeFails = true;
  EXPECT_EQ(R0GrSystemSetDisplayMode(R0_DISPLAY_MODE_SYSTEM), -1);
  EXPECT_EQ(SqTraceCapture::Count("ERROR - R0GrSystemSetDisplayMode --> ChangeDisplaySettings with 1024 x 768"), 1);
}

TEST_F(DisplayModeTest, ADeviceStartWithoutAMatchingSettingFailsBeforeTheLibraryStarts) {
  g_R0SystemConfig.flags = R0_CONFIG_RES_SWITCH | R0_CONFIG_REFRESH_RATE;
  g_R0SystemConfig.RefreshRate = 60.0f;
  // The only setting has the wanted rate but the wrong size, so the search for 800 x 600 finds
  // nothing.
  DisplayScript::Get().settings = {DisplayScript::Setting(640, 480, 32, 60)};
  SqTraceCapture trace;
  EXPECT_EQ(R0GrSystemInitializeDevice(0, nullptr, nullptr, 800, 600, 0), -1);
  EXPECT_EQ(SqTraceCapture::Count("Display setting 800 x 600, 32 bit, 60 refresh, not found!!"), 1);
  EXPECT_EQ(R0GrIsDeviceRunning(), 0);
  EXPECT_TRUE(DisplayScript::Get().changes.empty());
  R0DisplayMode mode;
  EXPECT_EQ(R0GrSystemGetDisplayMode(&mode), -1);  // the failed choice is not recorded
  EXPECT_EQ(g_R0SystemState.programSettings, nullptr);
}

TEST_F(DisplayModeTest, AChangeTheDisplayRefusesFailsTheDeviceStart) {
  g_R0SystemConfig.flags = R0_CONFIG_RES_SWITCH | R0_CONFIG_BIT_DEPTH;
  g_R0SystemConfig.BitDepth = 16;
  DisplayScript::Get().settings = {DisplayScript::Setting(800, 600, 16, 60)};
  DisplayScript::Get().changeFails = true;
  SqTraceCapture trace;
  EXPECT_EQ(R0GrSystemInitializeDevice(0, nullptr, nullptr, 800, 600, 0), -1);
  EXPECT_EQ(SqTraceCapture::Count("ChangeDisplaySettings with 800 x 600, 16 bit, 60 refresh, failed!!"), 1);
  // The one recorded trial shows that the search accepted the setting and that the start failed
  // later, at the real change.
  EXPECT_EQ(DisplayScript::Get().tests.size(), 1u);
  EXPECT_EQ(R0GrIsDeviceRunning(), 0);
}

// All three queries hand an unknown kind back as their answer, negative numbers included.
TEST(MemoryQueryTest, AnUnknownKindComesBackUnchanged) {
  EXPECT_EQ(R0GrSystemGetFreeMemory(5), 5);
  EXPECT_EQ(R0GrSystemGetTotalMemory(0), 0);
  EXPECT_EQ(R0GrSystemGetInitialFreeMemory(-4), -4);
}

}  // namespace
