// Allocation rate of a level heap against the C runtime's malloc and free,
// on one mixed pattern, and the time of a level-heap reset.
#include "R0Memory.h"
#include "R0Time.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kOperations = 2000000;
constexpr int kLive = 4096;

// One fixed sequence of (slot, size) pairs: a slot holding a block frees it,
// an empty slot allocates, so both allocators see the same pattern.
struct Step {
  uint32_t slot;
  uint32_t size;
};

std::vector<Step> makePattern() {
  std::mt19937 rng(2026);
  std::vector<Step> steps(kOperations);
  for (Step& s : steps) s = {uint32_t(rng() % kLive), 8 + uint32_t(rng() % 4089)};
  return steps;
}

template <typename Alloc, typename Free>
double run(const std::vector<Step>& steps, Alloc alloc, Free release) {
  std::vector<void*> slots(kLive, nullptr);
  uint64_t start = R0TimeGetMicroseconds();
  for (const Step& s : steps) {
    void*& slot = slots[s.slot];
    if (slot) {
      release(slot);
      slot = nullptr;
    } else {
      slot = alloc(s.size);
      static_cast<char*>(slot)[0] = 1;
    }
  }
  for (void* p : slots)
    if (p) release(p);
  double seconds = double(R0TimeGetMicroseconds() - start) / 1e6;
  return double(steps.size()) / seconds;
}

}  // namespace

int main() {
  const std::vector<Step> steps = makePattern();
  double heap = run(steps, [](uint32_t n) { return R0MemoryAllocFromHeap(n, 1); }, [](void* p) { R0MemoryFreeToHeap(p, 1); });
  double crt = run(steps, [](uint32_t n) { return malloc(n); }, [](void* p) { free(p); });
  printf("mixed 8..4096 bytes, %d operations\n", kOperations);
  printf("  level heap   %12.0f ops/s\n", heap);
  printf("  malloc/free  %12.0f ops/s\n", crt);
  printf("  ratio        %12.2f\n", heap / crt);

  R0MemoryResetHeap(1);
  std::mt19937 rng(7);
  for (int i = 0; i < 100000; ++i) R0MemoryAllocFromHeap(8 + rng() % 256, 1);
  R0HeapStats stats;
  R0MemoryGetHeapStats(1, &stats);
  uint64_t start = R0TimeGetMicroseconds();
  R0MemoryResetHeap(1);
  uint64_t took = R0TimeGetMicroseconds() - start;
  printf("reset of a level heap with 100000 live blocks in %u segments: %llu us\n", stats.segmentCount,
         static_cast<unsigned long long>(took));
  return 0;
}
