// sqplay: plays a sound file (PCM WAV, Ogg Vorbis or FLAC), or a range of
// it, through the sound system to its end and prints each notice with the
// position it came at. Run under the tests' capture configuration
// (ALSA_CONFIG_PATH naming tests/common/SoundCapture.conf, the raw file in
// SUMQUEST_SOUND_CAPTURE), --out writes what was mixed as a WAV file.
//   sqplay FILE [START_MS [END_MS]] [--out PLAYED.wav]
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0Sound.h"
#include "R0SoundInternal.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static bool s_ended = false;
static R0Sound* s_sound = nullptr;

static void onEnd(R0Sound* sound) {
  std::printf("%6d ms  end of playback\n", R0SoundGetPosition(sound));
  s_ended = true;
}

static void onSync(const char* name, int length, R0Sound* sound) {
  std::printf("%6d ms  sync point \"%.*s\"\n", R0SoundGetPosition(sound), length, name);
}

// The raw capture (16-bit stereo at 44100 Hz) as a WAV file.
static bool writeCapture(const char* out) {
  char unix[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("SUMQUEST_SOUND_CAPTURE", unix, sizeof unix);
  if (n == 0 || n >= sizeof unix) {
    std::fprintf(stderr, "sqplay: --out needs the capture configuration (SUMQUEST_SOUND_CAPTURE is not set)\n");
    return false;
  }
  std::string path = "Z:" + std::string(unix, n);
  for (char& c : path)
    if (c == '/') c = '\\';
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    std::fprintf(stderr, "sqplay: nothing was captured in %s\n", unix);
    return false;
  }
  std::vector<char> data;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) data.insert(data.end(), buffer, buffer + got);
  std::fclose(in);
  uint32_t bytes = uint32_t(data.size() & ~size_t(3));
  uint32_t header[11] = {0x46464952, 36 + bytes, 0x45564157, 0x20746d66, 16, 0x00020001, 44100, 44100 * 4, 0x00100004,
                         0x61746164, bytes};
  FILE* wav = std::fopen(out, "wb");
  if (!wav) {
    std::fprintf(stderr, "sqplay: cannot write %s\n", out);
    return false;
  }
  bool written = std::fwrite(header, sizeof header, 1, wav) == 1 && std::fwrite(data.data(), 1, bytes, wav) == bytes;
  written = std::fclose(wav) == 0 && written;
  std::printf("wrote %u frames heard to %s\n", bytes / 4, out);
  return written;
}

int main(int argc, char** argv) {
  const char* file = nullptr;
  const char* out = nullptr;
  std::vector<long> range;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    else if (!file) file = argv[i];
    else range.push_back(std::strtol(argv[i], nullptr, 10));
  }
  if (!file || range.size() > 2) {
    std::fprintf(stderr, "usage: sqplay FILE [START_MS [END_MS]] [--out PLAYED.wav]\n");
    return 2;
  }
  char full[MAX_PATH];
  if (!GetFullPathNameA(file, MAX_PATH, full, nullptr) || !R0InitMultiByte() || !R0LocationsStaticInit()) return 1;
  if (R0SoundSystemInit() != 0) {
    std::fprintf(stderr, "sqplay: the sound system did not start\n");
    return 1;
  }
  bool silent = false;
  SkSystemIsSilent(R0SoundKit(), &silent);
  if (silent) std::printf("no sound device: playing on the silent output\n");

  R0String name;
  s_sound = R0SoundCreateFromFile(R0_LOC_NATIVEPATH_ID, R0StringViewCString(&name, full), 0, onSync, onEnd);
  if (!s_sound) {
    std::fprintf(stderr, "sqplay: %s cannot be played\n", full);
    R0SoundSystemUninit();
    return 1;
  }
  R0SoundRanges ranges{range.empty() ? 0 : int32_t(range[0]), range.size() < 2 ? -1 : int32_t(range[1]), 0, -1};
  std::printf("%s: %d ms, playing %d to %d ms\n", file, R0SoundGetLength(s_sound), ranges.playStart,
              ranges.playEnd == -1 ? R0SoundGetLength(s_sound) : ranges.playEnd);
  SnSoundParams params;
  bool played = R0SoundPlay(s_sound, &params, nullptr, &ranges, nullptr);
  while (played && !s_ended) {
    R0SoundSystemUpdate();
    Sleep(10);
  }
  // What the mixer still holds after the end notice is heard too.
  for (int i = 0; i < 20; ++i, Sleep(10)) R0SoundSystemUpdate();
  R0SoundRelease(s_sound);
  R0SoundSystemUninit();
  if (!played) std::fprintf(stderr, "sqplay: the sound did not start\n");
  return played && (!out || writeCapture(out)) ? 0 : 1;
}
