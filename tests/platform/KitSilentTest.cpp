// Without a sound device the kit starts on a silent output whose clock
// runs. The test runs itself again while the suite's ALSA configuration is
// emptied for a moment, so that DirectSound finds no device in that run.
#include "KitTestSupport.h"
#include "SqTestFiles.h"

#include <fstream>
#include <sstream>

namespace {

// Runs this program on the silent part of the test; its exit code.
DWORD RunSilentPart() {
  std::string command = "\"" + SqProgramPath() + "\" --gtest_filter=KitSilent.* --gtest_brief=1";
  SetEnvironmentVariableA("SUMQUEST_SILENT_CHILD", "1");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA("SUMQUEST_SILENT_CHILD", nullptr);
  if (!started) return 2;
  DWORD code = 3;
  if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

TEST(KitSilent, ClockRunsWithoutADevice) {
  if (GetEnvironmentVariableA("SUMQUEST_SILENT_CHILD", nullptr, 0) == 0) {
    // The configuration ALSA_CONFIG_PATH names, next to this program.
    std::string path = SqProgramFolder() + "\\SoundCapture.conf";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream saved;
    saved << in.rdbuf();
    in.close();
    SqWriteFile(path, "# No devices while the silent output is tried.\n");
    DWORD code = RunSilentPart();
    SqWriteFile(path, saved.str());
    EXPECT_EQ(0u, code) << "the run without a device failed";
    return;
  }
  KitRun kit;
  bool silent = false;
  ASSERT_EQ(SK_OK, SkSystemIsSilent(kit.system(), &silent));
  EXPECT_TRUE(silent);
  std::string image = SqWavImage(22050, 1, SqTone(22050, 1, 22050 / 5, 300));
  SkSound* sound = kit.FromMemory(image);
  SkSoundAddSyncPoint(sound, 100, "middle", nullptr);
  SkChannel channel = kit.Start(sound);
  SkChannelSetPaused(channel, false);
  uint32_t position = 0;
  for (int i = 0; i < 100 && position == 0; ++i, Sleep(5)) {
    kit.Update();
    SkChannelGetPosition(channel, &position);
  }
  EXPECT_GT(position, 0u) << "time passes on the silent output";
  ASSERT_TRUE(kit.WaitForEnd(channel));
  EXPECT_EQ(1, KitNotices::Count(SK_CALLBACK_SYNCPOINT));
  EXPECT_EQ(1, KitNotices::Count(SK_CALLBACK_END));
  SkSoundRelease(sound);
}
