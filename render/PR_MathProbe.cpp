// The processor feature word of the maths library: what CPUID reports.
#include "PR_Math.h"

#include <cpuid.h>

#include <cstring>

// Standard leaf 0 gives the vendor and the highest standard leaf, then leaves 1 and 0x80000001
// supply the bits that are gathered into one word.
uint32_t PR_ProbeCPU() {
  unsigned a, b, c, d;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return 0;
  uint32_t word = 0x1;
  char vendor[13] = {};
  // CPUID returns the vendor text in the order EBX, EDX, ECX; the thirteenth byte stays 0 and ends
  // the string.
  std::memcpy(vendor, &b, 4), std::memcpy(vendor + 4, &d, 4), std::memcpy(vendor + 8, &c, 4);
  bool amd = std::strcmp(vendor, "AuthenticAMD") == 0;
  unsigned signature = 0, features = 0;
  if (a >= 1 && __get_cpuid(1, &signature, &b, &c, &features)) {
    word |= 0x2;
    if (features & (1u << 4)) word |= 0x10;
    if (features & (1u << 23)) word |= 0x20;
    if (features & (1u << 15)) word |= 0x40;
    if (features & (1u << 12)) word |= 0x1000;
    if (features & (1u << 25)) word |= 0x600;
  }
  unsigned extended = 0;
  // EAX of leaf 0x80000000 is the highest extended leaf.
  if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a >= 0x80000001 && __get_cpuid(0x80000001, &a, &b, &c, &extended)) {
    word |= 0x4;
    if (extended & (1u << 31)) word |= 0x80;
    if (amd && (extended & (1u << 30))) word |= 0x100;
    if (amd && (extended & (1u << 22)) && !(features & (1u << 25))) word |= 0x200;
  }
  // If leaf 1 wasn't read, signature is 0 and the range test fails.
  unsigned model = signature & 0xFFF;
  if (amd && model >= 0x588 && model <= 0x5FF) word |= 0x800;
  return word;
}

uint32_t PR_ProbeCPU3DNow() { return PR_ProbeCPU() & 0x80; }
