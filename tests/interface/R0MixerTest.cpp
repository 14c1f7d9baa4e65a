// The mixer operations over a fake mixer, so that no test touches the
// machine's volumes: levels to control values, the microphone chosen by
// name, save and restore (also through the fatal-exit hook the sound
// manager installs), and controls that could not be read.
#include "R0Mixer.h"
#include "R0Sound.h"
#include "R0SystemConfig.h"
#include "R0SystemError.h"
#include "SnSoundManager.h"
#include "SqTraceCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct FakeControl {
  uint32_t value = 0;
  bool readable = true;
  int writes = 0;
};

struct FakeLine {
  uint32_t type;
  std::map<int, FakeControl> controls;  // by R0_MIXER_VOLUME, R0_MIXER_MUTE
};

struct FakeDestination {
  FakeLine line;
  std::vector<FakeLine> sources;
  std::vector<R0MixerItem> selection;  // empty: none
  int selectionWrites = 0;
};

struct FakeDevice {
  bool opens = true;
  std::vector<FakeDestination> destinations;
};

std::vector<FakeDevice> g_devices;

FakeLine* LineOf(void* mixer, uint32_t d, uint32_t s) {
  FakeDevice* device = static_cast<FakeDevice*>(mixer);
  if (d >= device->destinations.size()) return nullptr;
  FakeDestination& destination = device->destinations[d];
  if (s == R0_MIXER_DESTINATION) return &destination.line;
  return s < destination.sources.size() ? &destination.sources[s] : nullptr;
}

const R0MixerPort kFakeMixer = {
    [] { return uint32_t(g_devices.size()); },
    [](uint32_t device) -> void* { return g_devices[device].opens ? &g_devices[device] : nullptr; },
    [](void*) {},
    [](void* mixer) { return uint32_t(static_cast<FakeDevice*>(mixer)->destinations.size()); },
    [](void* mixer, uint32_t d) { return uint32_t(static_cast<FakeDevice*>(mixer)->destinations[d].sources.size()); },
    [](void* mixer, uint32_t d, uint32_t s) {
      FakeLine* line = LineOf(mixer, d, s);
      return line ? line->type : uint32_t(R0_MIXER_LINE_OTHER);
    },
    [](void* mixer, uint32_t d, uint32_t s, int control, uint32_t* value) {
      FakeLine* line = LineOf(mixer, d, s);
      if (!line || !line->controls.count(control) || !line->controls[control].readable) return false;
      *value = line->controls[control].value;
      return true;
    },
    [](void* mixer, uint32_t d, uint32_t s, int control, uint32_t value) {
      FakeLine* line = LineOf(mixer, d, s);
      if (!line || !line->controls.count(control)) return false;
      line->controls[control].value = value;
      ++line->controls[control].writes;
      return true;
    },
    [](void* mixer, uint32_t d, R0MixerItem* items, int room) {
      auto& selection = static_cast<FakeDevice*>(mixer)->destinations[d].selection;
      if (selection.empty()) return -1;
      for (int i = 0; i < int(selection.size()) && i < room; ++i) items[i] = selection[i];
      return int(selection.size());
    },
    [](void* mixer, uint32_t d, const R0MixerItem* items, int count) {
      FakeDestination& destination = static_cast<FakeDevice*>(mixer)->destinations[d];
      destination.selection.assign(items, items + count);
      ++destination.selectionWrites;
      return true;
    },
};

FakeLine Line(uint32_t type, uint32_t volume, uint32_t mute) {
  return FakeLine{type, {{R0_MIXER_VOLUME, {volume}}, {R0_MIXER_MUTE, {mute}}}};
}

R0MixerItem Item(const char* name, uint32_t selected) {
  R0MixerItem item{};
  std::strncpy(item.name, name, sizeof item.name - 1);
  item.selected = selected;
  return item;
}

// A sound card: speakers with wave and microphone sources, a recording line
// with a microphone and a line-in source and a selection between them.
FakeDevice Card() {
  FakeDevice card;
  card.destinations.push_back(FakeDestination{Line(R0_MIXER_LINE_SPEAKERS, 40000, 0),
                                              {Line(R0_MIXER_LINE_WAVEOUT, 30000, 1),
                                               Line(R0_MIXER_LINE_MICROPHONE, 20000, 0),
                                               Line(R0_MIXER_LINE_OTHER, 10000, 0)},
                                              {}});
  card.destinations.push_back(FakeDestination{Line(R0_MIXER_LINE_WAVEIN, 5000, 1),
                                              {Line(R0_MIXER_LINE_MICROPHONE, 6000, 1), Line(R0_MIXER_LINE_OTHER, 7000, 0)},
                                              {Item("Line In", 1), Item("MIC", 0), Item("Mic Volume", 0),
                                               Item("Microphone Boost", 0), Item("CD Audio", 1)}});
  return card;
}

FakeControl& Control(int device, int destination, int source, int control) {
  FakeDestination& d = g_devices[device].destinations[destination];
  return (source < 0 ? d.line : d.sources[source]).controls[control];
}

std::vector<uint32_t> Selected(int device) {
  std::vector<uint32_t> out;
  for (const R0MixerItem& item : g_devices[device].destinations[1].selection) out.push_back(item.selected);
  return out;
}

class R0MixerTest : public testing::Test {
protected:
  void SetUp() override {
    g_devices = {Card()};
    R0MixerSetPort(&kFakeMixer);
  }
  void TearDown() override { R0MixerSetPort(nullptr); }
};

}  // namespace

// Levels 0-255 become 0-65535; above 255 counts as 255. Speakers and every
// wave source on them get the level and are unmuted; nothing else moves.
TEST_F(R0MixerTest, WaveVolumeScalesTheLevel) {
  const struct {
    uint32_t level, control;
  } cases[] = {{0, 0}, {128, 32896}, {255, 65535}, {300, 65535}};
  for (const auto& c : cases) {
    R0MixerSetWaveVolume(c.level);
    EXPECT_EQ(c.control, Control(0, 0, -1, R0_MIXER_VOLUME).value) << c.level;
    EXPECT_EQ(c.control, Control(0, 0, 0, R0_MIXER_VOLUME).value) << c.level;
  }
  EXPECT_EQ(0u, Control(0, 0, 0, R0_MIXER_MUTE).value);
  EXPECT_EQ(20000u, Control(0, 0, 1, R0_MIXER_VOLUME).value) << "the microphone is no wave source";
  EXPECT_EQ(255u, R0MixerGetSpeakerVolume());
  Control(0, 0, -1, R0_MIXER_VOLUME).value = 32896;
  EXPECT_EQ(128u, R0MixerGetSpeakerVolume());
}

// The microphone is chosen by name in any case, the other items are
// deselected, it is unmuted for recording and muted on the speakers.
TEST_F(R0MixerTest, MicrophoneIsChosenByName) {
  R0MixerSetMicVolume(255);
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 1, 0, 0}), Selected(0));
  EXPECT_EQ(65535u, Control(0, 1, 0, R0_MIXER_VOLUME).value);
  EXPECT_EQ(0u, Control(0, 1, 0, R0_MIXER_MUTE).value);
  EXPECT_EQ(65535u, Control(0, 1, -1, R0_MIXER_VOLUME).value);
  EXPECT_EQ(0u, Control(0, 1, -1, R0_MIXER_MUTE).value);
  EXPECT_EQ(1u, Control(0, 0, 1, R0_MIXER_MUTE).value) << "not heard while it records";
  EXPECT_EQ(7000u, Control(0, 1, 1, R0_MIXER_VOLUME).value);
  EXPECT_EQ(255u, R0MixerGetMicVolume());

  // A selection without a microphone is left as it is.
  g_devices = {Card()};
  g_devices[0].destinations[1].selection = {Item("Line In", 1), Item("Microphones", 0)};
  R0MixerSetMicVolume(10);
  EXPECT_EQ(0, g_devices[0].destinations[1].selectionWrites);
  EXPECT_EQ((std::vector<uint32_t>{1, 0}), Selected(0));
}

// Restoring writes back every saved value, on the first five devices that
// open; a control unreadable at saving is never written; no devices, no
// effect and getters of 0.
TEST_F(R0MixerTest, RestorePutsBackWhatWasSaved) {
  g_devices = {Card(), Card(), Card(), Card(), Card(), Card()};
  g_devices[1].opens = false;
  Control(0, 1, 0, R0_MIXER_VOLUME).readable = false;
  SqTraceCapture trace;
  R0MixerSaveRestore(true);
  EXPECT_EQ(1, trace.Count("mixerOpen() failed"));

  R0MixerSetWaveVolume(255);
  R0MixerSetMicVolume(255);
  R0MixerSaveRestore(false);
  for (int device : {0, 2, 3, 4}) {
    EXPECT_EQ(40000u, Control(device, 0, -1, R0_MIXER_VOLUME).value) << device;
    EXPECT_EQ(30000u, Control(device, 0, 0, R0_MIXER_VOLUME).value) << device;
    EXPECT_EQ(1u, Control(device, 0, 0, R0_MIXER_MUTE).value) << device;
    EXPECT_EQ(0u, Control(device, 0, 1, R0_MIXER_MUTE).value) << device;
    EXPECT_EQ(5000u, Control(device, 1, -1, R0_MIXER_VOLUME).value) << device;
    EXPECT_EQ(1u, Control(device, 1, -1, R0_MIXER_MUTE).value) << device;
    EXPECT_EQ(1u, Control(device, 1, 0, R0_MIXER_MUTE).value) << device;
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 0, 0, 1}), Selected(device)) << device;
  }
  EXPECT_EQ(6000u, Control(2, 1, 0, R0_MIXER_VOLUME).value);
  EXPECT_EQ(65535u, Control(0, 1, 0, R0_MIXER_VOLUME).value) << "never read, so never written back";
  EXPECT_EQ(1, Control(0, 1, 0, R0_MIXER_VOLUME).writes) << "only the set wrote it";
  EXPECT_EQ(65535u, Control(5, 0, -1, R0_MIXER_VOLUME).value) << "the sixth device is not saved";

  g_devices.clear();
  R0MixerSetWaveVolume(100);
  R0MixerSaveRestore(true);
  R0MixerSaveRestore(false);
  EXPECT_EQ(0u, R0MixerGetMicVolume());
  EXPECT_EQ(0u, R0MixerGetSpeakerVolume());
}

// The sound manager saves at start and restores at shutdown, and a fatal
// exit in between restores too; with DisableSaveSoundSetting it leaves the
// mixer alone.
TEST_F(R0MixerTest, SoundManagerRestoresAlsoOnFatalExit) {
  ASSERT_EQ(0, R0SoundSystemInit());
  ASSERT_EQ(0, SnSoundManager::Init(2));
  EXPECT_TRUE(SnSoundManager::SetWaveVolume(200));
  EXPECT_EQ(200u, SnSoundManager::GetSpeakerVolume());
  R0SystemRunFatalExitHook();
  EXPECT_EQ(40000u, Control(0, 0, -1, R0_MIXER_VOLUME).value);
  SnSoundManager::SetWaveVolume(200);
  SnSoundManager::Shutdown();
  EXPECT_EQ(40000u, Control(0, 0, -1, R0_MIXER_VOLUME).value);
  SnSoundManager::SetWaveVolume(200);
  R0SystemRunFatalExitHook();
  EXPECT_EQ(51400u, Control(0, 0, -1, R0_MIXER_VOLUME).value) << "no hook once shut down";

  uint32_t flags = g_R0SystemConfig.flags;
  g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_SAVE_SOUND_SETTING;
  ASSERT_EQ(0, SnSoundManager::Init(2));
  SnSoundManager::SetWaveVolume(10);
  R0SystemRunFatalExitHook();
  SnSoundManager::Shutdown();
  EXPECT_EQ(2570u, Control(0, 0, -1, R0_MIXER_VOLUME).value);
  g_R0SystemConfig.flags = flags;
  R0SoundSystemUninit();
}
