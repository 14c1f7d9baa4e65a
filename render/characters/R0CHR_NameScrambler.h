// The scrambler of entry names in character archives, shared by the reader
// and the archive writer. A linear congruential generator is restarted from
// the archive header's seed for every entry; each step gives the shift of
// one name byte: stored = plain + shift, plain = stored - shift (mod 256).
#pragma once
#include <cstdint>

struct R0CHR_NameScrambler {
  uint32_t state;
  uint32_t seed;
};

inline void R0CHR_ScramblerRestart(R0CHR_NameScrambler* g) { g->state = g->seed; }

inline uint8_t R0CHR_ScramblerNext(R0CHR_NameScrambler* g) {
  g->state = g->state * 1664525u + 1013904223u;
  return uint8_t(g->state >> 24);  // the high bits vary most
}
