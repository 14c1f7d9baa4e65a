// Test helpers of the sound tests: WAV images and tones (the tools' writers,
// SoundWriters.h), and the mixed output that the tests' ALSA configuration
// (SoundCapture.conf) writes to the raw file SUMQUEST_SOUND_CAPTURE names:
// 16-bit stereo at 44100 Hz.
#pragma once
#include "../../tools/SoundWriters.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int kSqCaptureRate = 44100;

// The Windows path of the capture file, empty when the tests run without it.
inline std::string SqCapturePath() {
  char unix[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("SUMQUEST_SOUND_CAPTURE", unix, sizeof unix);
  if (n == 0 || n >= sizeof unix) return "";
  std::string path = "Z:" + std::string(unix, n);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// What was mixed, as interleaved left and right samples.
inline std::vector<int16_t> SqReadCapture() {
  std::vector<int16_t> samples;
  HANDLE h = CreateFileA(SqCapturePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return samples;
  DWORD size = GetFileSize(h, nullptr), got = 0;
  samples.resize(size / 4 * 2);
  ReadFile(h, samples.data(), DWORD(samples.size() * 2), &got, nullptr);
  CloseHandle(h);
  samples.resize(got / 2);
  return samples;
}

// The capture without the stretches of silence that a mixer falling behind
// puts between its periods (at least 8 quiet frames on both sides): what
// remains is what was played, in order. A signal of its own never rests
// that long near zero.
inline std::vector<int16_t> SqWithoutGaps(const std::vector<int16_t>& capture) {
  std::vector<int16_t> heard;
  size_t frames = capture.size() / 2, i = 0;
  auto quiet = [&](size_t f) { return std::abs(capture[2 * f]) < 30 && std::abs(capture[2 * f + 1]) < 30; };
  while (i < frames) {
    size_t j = i;
    while (j < frames && quiet(j)) ++j;
    if (j - i < 8) j = j > i ? j : i + 1;
    else i = j;
    for (; i < j; ++i) heard.insert(heard.end(), {capture[2 * i], capture[2 * i + 1]});
  }
  return heard;
}

// Frame index of the first frame louder than the threshold on either side,
// or -1.
inline long SqFirstLoud(const std::vector<int16_t>& capture, int threshold = 1000, size_t from = 0) {
  for (size_t i = from; 2 * i + 1 < capture.size(); ++i)
    if (std::abs(capture[2 * i]) > threshold || std::abs(capture[2 * i + 1]) > threshold) return long(i);
  return -1;
}

// Frame index just past the last frame louder than the threshold, or -1.
inline long SqLastLoud(const std::vector<int16_t>& capture, int threshold = 1000) {
  for (size_t i = capture.size() / 2; i-- > 0;)
    if (std::abs(capture[2 * i]) > threshold || std::abs(capture[2 * i + 1]) > threshold) return long(i + 1);
  return -1;
}

// Root mean square of one side (0 left, 1 right) over frames [from, to).
inline double SqRms(const std::vector<int16_t>& capture, int side, long from, long to) {
  double sum = 0;
  long n = 0;
  for (long i = from; i < to && size_t(2 * i + side) < capture.size(); ++i, ++n)
    sum += double(capture[2 * i + side]) * capture[2 * i + side];
  return n ? std::sqrt(sum / n) : 0.0;
}

// Sign changes of the left side over frames [from, to).
inline int SqCrossings(const std::vector<int16_t>& capture, long from, long to) {
  int n = 0;
  for (long i = from + 1; i < to && size_t(2 * i) < capture.size(); ++i)
    if ((capture[2 * i] >= 0) != (capture[2 * i - 2] >= 0)) ++n;
  return n;
}
