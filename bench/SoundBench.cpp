// The sound manager's per-frame update with all 32 channels playing looped
// 3D sounds that follow moving objects, a moving listener, and a full sync
// queue on every channel each frame, against the sound system's update
// alone over the same playing channels, in the same run. Build with
// optimisation (scripts/bench SoundBench) for figures worth noting.
#include "ObPosition.h"
#include "R0MultiByte.h"
#include "R0Sound.h"
#include "R0SystemConfig.h"
#include "SnSoundManager.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts the sound system, then the manager, and gives each channel a looped tone tied to its own
// moving object. Each frame moves the objects, queues sync events and times the manager's update,
// then sets the same positions again and times the sound system's update alone. Setup stops at the
// first channel that fails, which lets the frame loop use channels 0 to 31 without checking them.
constexpr int kChannels = 32, kFrames = 2000, kRate = 22050;

// A description embedding a mono 16-bit WAV image of a tone.
std::vector<uint8_t> ToneDescription(int ms, double hertz) {
  // At 500 ms this gives 11025 frames and 22050 data bytes. The image holds the description, a
  // 44-byte WAV header and the samples, in that order.
  uint32_t frames = uint32_t(kRate * ms / 1000), data = frames * 2;
  std::vector<uint8_t> image(sizeof(R0SoundDesc) + 44 + data);
  // The last field holds an offset from the start of the image, not an address, until
  // R0SoundDescRelocate has run on the finished image.
  R0SoundDesc header{0, 0, -1, 0, 0, nullptr, 44 + data, reinterpret_cast<void*>(sizeof(R0SoundDesc))};
  std::memcpy(image.data(), &header, sizeof header);
  uint8_t* wav = image.data() + sizeof header;
  auto put = [&](int at, uint32_t value, int width) {
    // Writes the low byte first, as WAV requires: a RIFF size of 22086 (0x5646) is stored as 46 56
    // 00 00.
    for (int i = 0; i < width; ++i) wav[at + i] = uint8_t(value >> (8 * i));
  };
  std::memcpy(wav, "RIFF", 4);
  put(4, 36 + data, 4);
  std::memcpy(wav + 8, "WAVEfmt ", 8);
  put(16, 16, 4), put(20, 1, 2), put(22, 1, 2), put(24, kRate, 4), put(28, kRate * 2, 4), put(32, 2, 2), put(34, 16, 2);
  std::memcpy(wav + 36, "data", 4);
  put(40, data, 4);
  for (uint32_t i = 0; i < frames; ++i)
    put(44 + 2 * int(i), uint32_t(int16_t(3000 * std::sin(6.2831853 * hertz * i / kRate))) & 0xFFFF, 2);
  R0SoundDescRelocate(reinterpret_cast<R0SoundDesc*>(image.data()), uint32_t(image.size()));
  return image;
}

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return double(t.QuadPart) / double(f.QuadPart);
}

void Move(std::vector<ObPosition*>& objects, ObPosition* listener, int frame) {
  // The index shifts the phase and sets y, so no two objects share a position; z grows twice as
  // fast as the listener's, so the distance between them keeps changing.
  for (size_t i = 0; i < objects.size(); ++i)
    objects[i]->SetPositionXYZ(std::cos(0.01f * float(frame + int(i))) * 10.0f, float(i), 0.02f * float(frame), 2);
  listener->SetPositionXYZ(0.0f, 0.0f, 0.01f * float(frame), 2);
}

}  // namespace

int main() {
  R0InitMultiByte();
  g_R0SystemConfig.flags |= R0_CONFIG_DISABLE_SAVE_SOUND_SETTING;  // leave the machine's mixer alone
  if (R0SoundSystemInit() != 0 || SnSoundManager::Init(kChannels) != 0) {
    std::printf("the sound system did not start\n");
    return 1;
  }
  std::vector<std::vector<uint8_t>> descriptions;
  std::vector<ObPosition*> objects;
  auto* listener = new ObPosition(1, nullptr, nullptr, nullptr, nullptr);
  SnSoundManager::SetListenerObject(listener);
  SnSoundSettings settings;
  settings.params.flags = SN_PARAM_3D;
  settings.params.loopCount = -1;
  for (int i = 0; i < kChannels; ++i) {
    // Half a second of 220 + 10i Hz is a whole number of cycles (110 for the first channel), so
    // the tone meets itself where it loops. Growing the outer vector moves the inner ones without
    // moving their bytes, so the pointers given to earlier sounds stay valid.
    descriptions.push_back(ToneDescription(500, 220.0 + 10 * i));
    objects.push_back(new ObPosition(1, nullptr, nullptr, nullptr, nullptr));
    auto* sound = new SnSound(SnSoundID(i + 1), SN_CHANNEL_ANY, 0xFFFFFFFFu, 5,
                              descriptions.back().data());
    SnChannelID channel = SnChannelID(i);
    if (SnSoundManager::AttachSound(sound, &channel, &settings, 5, false, objects.back()) != 0 ||
        SnSoundManager::PlayChannel(channel) != 0) {
      std::printf("channel %d did not play\n", i);
      return 1;
    }
    // The callback is empty, so it adds next to nothing of its own to the timed update.
    SnSoundManager::SetChannelCallback(channel, [](int, SnSoundID, SnChannelID, uint32_t, uint32_t) {});
  }
  const char* names[] = {"a", "bb", "ccc", "dddd", "eeeee"};

  double manager = 0, system = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    Move(objects, listener, frame);
    // Queues 5 events on each of 32 channels, 160 a frame, before the clock is read, so that
    // queuing them is not timed.
    for (SnChannelID c = 0; c < kChannels; ++c)
      for (const char* name : names)
        SnSoundManager::SyncPointCallback(name, int(std::strlen(name)), g_SnChannelList.Find(c)->layerSound);
    double start = Now();
    SnSoundManager::Update();
    manager += Now() - start;

    Move(objects, listener, frame);
    start = Now();
    R0SoundSystemUpdate();
    system += Now() - start;
  }
  int playing = 0;
  // Counted after the last frame, so the printed line shows whether the channels kept playing
  // throughout.
  for (SnChannelID c = 0; c < kChannels; ++c) playing += SnSoundManager::IsChannelPlaying(c);
  std::printf("%d frames, %d of %d channels playing 3D sounds on moving objects, 5 sync events each a frame\n",
              kFrames, playing, kChannels);
  // Totals are in seconds: 0.1 s over 2000 frames prints as 50 us.
  std::printf("  SnSoundManager::Update   %8.2f us a frame\n", manager / kFrames * 1e6);
  std::printf("  R0SoundSystemUpdate only %8.2f us a frame\n", system / kFrames * 1e6);
  std::printf("  ratio manager / system   %8.2f\n", manager / system);
  // The manager stops before the sound system it was started on, and the objects its channels
  // follow are deleted only after both.
  SnSoundManager::Shutdown();
  R0SoundSystemUninit();
  for (ObPosition* object : objects) delete object;
  delete listener;
  return 0;
}
