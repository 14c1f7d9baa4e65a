// The play end of a sound played again and again: one end point on the kit
// sound, where the latest play put it or none, and what is heard stops
// there, with one end notice a play.
#include "R0Sound.h"
#include "SqSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr int kRate = 44100;
int g_ends = 0;

void OnEnd(R0Sound*) { ++g_ends; }

int EndPoints(R0Sound* sound) {
  int n = 0;
  SkSyncPoint* point;
  char name[256];
  for (int i = 0; SkSoundGetSyncPoint(sound->kitSound, i, &point) == SK_OK; ++i)
    if (SkSoundGetSyncPointInfo(sound->kitSound, point, name, sizeof name, nullptr) == SK_OK &&
        std::strcmp(name, R0_SOUND_END_PLAY_OFFSET) == 0)
      ++n;
  return n;
}

// Plays with the given end (null: no ranges) and waits for its end notice,
// then a little longer for any notice that comes with it.
void PlayToItsEnd(R0Sound* sound, const R0SoundRanges* ranges) {
  g_ends = 0;
  SnSoundParams params;
  ASSERT_TRUE(R0SoundPlay(sound, &params, nullptr, ranges, nullptr));
  for (DWORD start = GetTickCount(); g_ends == 0 && GetTickCount() - start < 20000; Sleep(5)) R0SoundSystemUpdate();
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60; Sleep(5)) R0SoundSystemUpdate();
}

TEST(R0SoundPlayEnd, EachPlayMovesOrRemovesTheOneEndPoint) {
  ASSERT_FALSE(SqCapturePath().empty()) << "SUMQUEST_SOUND_CAPTURE is not set";
  ASSERT_EQ(0, R0SoundSystemInit());
  std::string wav = SqWavImage(kRate, 1, SqTone(kRate, 1, kRate * 7 / 10, 400, 10000));
  std::vector<uint8_t> image(sizeof(R0SoundDesc) + wav.size());
  R0SoundDesc header{0, 0, -1, 0, 0, nullptr, uint32_t(wav.size()), reinterpret_cast<void*>(sizeof(R0SoundDesc))};
  std::memcpy(image.data(), &header, sizeof header);
  std::memcpy(image.data() + sizeof header, wav.data(), wav.size());
  auto* desc = reinterpret_cast<R0SoundDesc*>(image.data());
  ASSERT_TRUE(R0SoundDescRelocate(desc, uint32_t(image.size())));
  R0Sound* sound = R0SoundCreateFromDesc(desc, 0, nullptr, OnEnd);
  ASSERT_NE(nullptr, sound);

  struct Play {
    const char* what;
    int32_t end;  // -1: played without ranges
    int endPoints;
  } plays[] = {
      {"ended at 200 ms", 200, 1},
      {"the same end again", 200, 1},
      {"a wider range", 450, 1},
      {"no range: to the sound's end", -1, 0},
  };
  int heardMs = 0;
  for (const Play& p : plays) {
    SCOPED_TRACE(p.what);
    R0SoundRanges ranges{0, p.end, 0, -1};
    PlayToItsEnd(sound, p.end == -1 ? nullptr : &ranges);
    EXPECT_EQ(1, g_ends);
    EXPECT_EQ(p.endPoints, EndPoints(sound));
    heardMs += p.end == -1 ? 700 : p.end;
  }
  R0SoundRelease(sound);
  R0SoundSystemUninit();

  // The plays one after another, the silence between them left out: each
  // heard up to its end, plus at most an update's and the mixer's lag.
  std::vector<int16_t> heard = SqWithoutGaps(SqReadCapture());
  long ms = long(heard.size() / 2) * 1000 / kRate;
  EXPECT_GE(ms, heardMs - 40);
  EXPECT_LT(ms, heardMs + 4 * 100);
}

}  // namespace
