// The media player's video settings in a scratch key of the registry: the
// eleven values overridden and put back, a value that was missing deleted
// again, one that held 0xFFFFFFFF written back, and a run that never shut
// down mended by the next start from the game's backup.
#include "VideoSettingsSupport.h"

namespace {

class MediaPlayerSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_root = "Software\\SumquestTest" + std::to_string(GetCurrentProcessId());
    m_settings = m_root + "\\VideoSettings";
    m_backup = m_root + "\\Backup";
    Remove();
    MediaPlayerSetKeys(m_settings.c_str(), m_backup.c_str());
    MediaPlayerSettingsReset();
  }
  void TearDown() override {
    MediaPlayerSetKeys(nullptr, nullptr);
    MediaPlayerSettingsReset();
    Remove();
  }
  void Remove() {
    RegDeleteKeyA(HKEY_CURRENT_USER, m_settings.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, m_backup.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, m_root.c_str());
  }

  std::string m_root, m_settings, m_backup;
};

TEST_F(MediaPlayerSettingsTest, ARunOverridesTheElevenValuesAndPutsThemBack) {
  SqWriteVideoValues(m_settings, SqVideoBefore());
  MediaPlayerSettings(1);
  EXPECT_EQ(SqReadVideoValues(m_settings), SqVideoOverridden());
  EXPECT_TRUE(SqKeyExists(m_backup));
  MediaPlayerSettings(0);
  EXPECT_EQ(SqReadVideoValues(m_settings), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(m_backup));
}

// The second start finds the first run's values overridden: it puts back
// what its backup holds before saving them again.
TEST_F(MediaPlayerSettingsTest, AStartAfterARunThatNeverShutDownPutsBackTheValuesBeforeIt) {
  SqWriteVideoValues(m_settings, SqVideoBefore());
  MediaPlayerSettings(1);
  MediaPlayerSettingsReset();  // the run ends without its shutdown; the next one starts afresh
  MediaPlayerSettings(1);
  EXPECT_EQ(SqReadVideoValues(m_settings), SqVideoOverridden());
  MediaPlayerSettings(0);
  EXPECT_EQ(SqReadVideoValues(m_settings), SqVideoBefore());
  EXPECT_FALSE(SqKeyExists(m_backup));
}

TEST_F(MediaPlayerSettingsTest, WithoutTheKeyNothingIsWrittenOrPutBack) {
  MediaPlayerSettings(1);
  MediaPlayerSettings(0);
  EXPECT_FALSE(SqKeyExists(m_settings));
  EXPECT_FALSE(SqKeyExists(m_backup));
  // A shutdown without a start changes nothing either.
  SqWriteVideoValues(m_settings, SqVideoBefore());
  MediaPlayerSettings(0);
  EXPECT_EQ(SqReadVideoValues(m_settings), SqVideoBefore());
}

}  // namespace
