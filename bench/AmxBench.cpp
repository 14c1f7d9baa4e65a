// The interpreter's speed: a loop with arithmetic, an array access and a
// function call per iteration, run as a script and as the same loop in C++
// in the same run; the ratio of their times is the figure to note.
// Build with optimisation (a Release tree) for figures worth noting.
#include "Amx.h"
#include "AsmAssembler.h"
#include "R0Time.h"

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kIterations = 3000000;

// for (i = 0; i < n; i++) { v = mix(i); table[i & 15] += v; sum += table[(i + 5) & 15] >> 1; }
const char* kLoop = R"(
.public loop
.data
table: .zero 16
.code
mix:  proc                ; x * 3 + 7
      load.s.pri 12
      smul.c 3
      add.c 7
      retn
loop: proc
      push.c 0            ; frm-4: sum
      push.c 0            ; frm-8: i
next: load.s.pri -8
      load.s.alt 12
      jsgeq done
      push.pri
      push.c 4
      call mix
      push.pri            ; frm-12: v
      load.s.pri -8
      const.alt 15
      and
      const.alt table
      idxaddr
      move.alt
      load.i
      push.alt
      load.s.alt -12
      add
      pop.alt
      stor.i              ; table[i & 15] += v
      load.s.pri -8
      add.c 5
      const.alt 15
      and
      const.alt table
      lidx
      const.alt 1
      sshr
      load.s.alt -4
      add
      stor.s.pri -4       ; sum += table[(i + 5) & 15] >> 1
      stack 4
      inc.s -8
      jump next
done: load.s.pri -4
      stack 8
      retn
)";

__attribute__((noinline)) int32_t Mix(int32_t x) { return (int32_t)((uint32_t)x * 3u + 7u); }

__attribute__((noinline)) int32_t NativeLoop(int32_t n) {
  int32_t table[16] = {};
  uint32_t sum = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t v = Mix(i);
    table[i & 15] = (int32_t)((uint32_t)table[i & 15] + (uint32_t)v);
    sum += (uint32_t)(table[(i + 5) & 15] >> 1);
  }
  return (int32_t)sum;
}

double Seconds(uint64_t start) { return double(R0TimeGetMicroseconds() - start) / 1e6; }

}  // namespace

int main() {
  std::vector<uint8_t> image;
  std::string error;
  if (!AsmAssemble(kLoop, AsmOptions{}, &image, &error)) {
    fprintf(stderr, "AmxBench: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> block = AsmLoadBlock(image);
  AMX amx{};
  if (amx_Init(&amx, block.data(), (uint32_t)block.size()) != AMX_ERR_NONE)
    return 1;

  uint64_t start = R0TimeGetMicroseconds();
  int32_t expected = NativeLoop(kIterations);
  double native = Seconds(start);

  cell result = 0;
  amx_Push(&amx, kIterations);
  start = R0TimeGetMicroseconds();
  int err = amx_Exec(&amx, &result, 0);
  double script = Seconds(start);
  amx_Cleanup(&amx);
  if (err != AMX_ERR_NONE || result != expected) {
    fprintf(stderr, "AmxBench: the script gave %d (error %d), C++ %d\n", (int)result, err, (int)expected);
    return 1;
  }
  printf("%d iterations (arithmetic, an array access and a call each)\n", (int)kIterations);
  printf("  C++ loop       %8.1f ms\n", native * 1000);
  printf("  script loop    %8.1f ms\n", script * 1000);
  printf("  ratio          %8.1f (script time / C++ time)\n", script / native);
  return 0;
}
