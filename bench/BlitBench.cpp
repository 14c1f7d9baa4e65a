// Pixel copies and pixel-map coding: 1:1 and scaled copies between 512 x
// 512 surfaces of different formats (the memory a texture lock hands out),
// and run-length coding of a 1024 x 1024 map, each against a plain copy of
// the same bytes in the same run.
#include "BenchTiming.h"
#include "R0PixelMap.h"
#include "R0SurfaceBlit.h"
#include "R0Time.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 512;
constexpr int kMapSide = 1024;
constexpr int kRuns = 10;

void Report(const char* what, double ms, double plain) {
  printf("BlitBench: %-44s %8.2f ms, plain copy %6.2f ms, ratio %6.1f\n", what, ms, plain, ms / plain);
}

}  // namespace

int main() {
  std::vector<uint32_t> wide(size_t(kSide) * kSide), target(wide.size());
  std::vector<uint16_t> narrow(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint32_t(i * 2654435761u) | 0xFF000000u;
  const R0BlitSurface source{reinterpret_cast<uint8_t*>(wide.data()), kSide * 4, kSide, kSide, 8};
  const R0BlitSurface same{reinterpret_cast<uint8_t*>(target.data()), kSide * 4, kSide, kSide, 8};
  const R0BlitSurface other{reinterpret_cast<uint8_t*>(narrow.data()), kSide * 2, kSide, kSide, 2};
  volatile uint8_t sink = 0;
  // Every buffer touched once, so that no figure pays for first-use faults.
  memcpy(target.data(), wide.data(), wide.size() * 4);
  memset(narrow.data(), 0, narrow.size() * 2);

  const double plain32 = BenchMsPerRun(kRuns, [&] {
    memcpy(target.data(), wide.data(), wide.size() * 4);
    sink = sink + target[7] != 0;
  });
  Report("1:1 A8R8G8B8 to A8R8G8B8", BenchMsPerRun(kRuns, [&] {
    R0SurfaceCopy(source, 0, 0, 0, 0, same, 0, 0, nullptr, 0, 0);
  }), plain32);
  Report("1:1 A8R8G8B8 to R5G6B5", BenchMsPerRun(kRuns, [&] {
    R0SurfaceCopy(source, 0, 0, 0, 0, other, 0, 0, nullptr, 0, 0);
  }), plain32);
  // Scaled: a 384 x 384 rectangle spread over the whole target.
  Report("scaled 384 to 512 A8R8G8B8 to A8R8G8B8", BenchMsPerRun(kRuns, [&] {
    R0SurfaceStretchCopy(source, 0, 0, 384, 384, same, 0, 0, kSide, kSide, nullptr, 0, 0);
  }), plain32);
  Report("scaled 384 to 512 A8R8G8B8 to R5G6B5", BenchMsPerRun(kRuns, [&] {
    R0SurfaceStretchCopy(source, 0, 0, 384, 384, other, 0, 0, kSide, kSide, nullptr, 0, 0);
  }), plain32);

  // A map of soft shapes: long runs with noisy edges.
  R0PixelMap* map = R0PixelMapCreate(kMapSide, kMapSide, 8);
  const uint32_t bytes = map->stride * map->height;
  for (uint32_t y = 0; y < map->height; ++y)
    for (uint32_t x = 0; x < map->stride; ++x)
      map->data[y * map->stride + x] = uint8_t(((x / 37 + y / 29) % 3) * 100 + ((x * 7 + y) % 11 == 0 ? x % 5 : 0));
  std::vector<uint8_t> coded(R0PixelMapRLEBound(map->stride, map->height), 0), decoded(bytes, 0);
  uint32_t size = 0;
  const double plainMap = BenchMsPerRun(kRuns, [&] {
    memcpy(decoded.data(), map->data, bytes);
    sink = sink + decoded[9] != 0;
  });
  Report("RLE encoding of 1024 x 1024", BenchMsPerRun(kRuns, [&] {
    size = R0PixelMapEncodeRLE(map->data, map->stride, map->height, coded.data(), uint32_t(coded.size()));
  }), plainMap);
  Report("RLE decoding of 1024 x 1024", BenchMsPerRun(kRuns, [&] {
    R0PixelMapDecodeRLE(coded.data(), size, decoded.data(), map->stride, map->height);
  }), plainMap);
  printf("BlitBench: the map codes to %u of %u bytes; decoded %s\n", size, bytes,
         memcmp(decoded.data(), map->data, bytes) == 0 ? "equal" : "DIFFERENT");
  R0PixelMapDestroy(map);
  return 0;
}
