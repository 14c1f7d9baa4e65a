// A processor given by recorded CPUID register values instead of the one the
// tests run on: the vendor text, the leaf-1 signature and features, the
// extended leaves' limit, features and brand string. Leaves it was not
// given answer zeros, as unused leaves do.
#pragma once
#include "CSCPUInfo.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

class RecordedCPU final : public CSCPUSource {
public:
  struct Leaves {
    const char* vendor;         // 12 characters; null: CPUID faults
    uint32_t signature;         // leaf 1 EAX
    uint32_t features;          // leaf 1 EDX
    uint32_t maxExtended;       // leaf 0x80000000 EAX
    uint32_t extendedFeatures;  // leaf 0x80000001 EDX
    std::string brand;          // leaves 0x80000002-4, zero-padded to 48 bytes
  };

  explicit RecordedCPU(const Leaves& leaves, int32_t clock = 0) : m_faults(!leaves.vendor), m_clock(clock) {
    if (m_faults) return;
    uint32_t text[3];
    memcpy(text, leaves.vendor, 12);
    m_leaves[0] = {1, text[0], text[2], text[1]};
    m_leaves[1] = {leaves.signature, 0, 0, leaves.features};
    m_leaves[0x80000000] = {leaves.maxExtended, 0, 0, 0};
    m_leaves[0x80000001] = {0, 0, 0, leaves.extendedFeatures};
    char brand[48] = {};
    memcpy(brand, leaves.brand.data(), leaves.brand.size() < 48 ? leaves.brand.size() : 48);
    for (uint32_t i = 0; i < 3; ++i) memcpy(m_leaves[0x80000002 + i].data(), brand + 16 * i, 16);
  }

  bool Cpuid(uint32_t leaf, uint32_t regs[4]) const override {
    if (m_faults) return false;
    auto found = m_leaves.find(leaf);
    for (int i = 0; i < 4; ++i) regs[i] = found == m_leaves.end() ? 0 : found->second[i];
    return true;
  }

  int32_t MeasureClock() const override {
    ++clockMeasurements;
    return m_clock;
  }

  mutable int clockMeasurements = 0;

private:
  bool m_faults;
  int32_t m_clock;
  std::map<uint32_t, std::array<uint32_t, 4>> m_leaves;
};

// Leaf-1 EAX from its fields.
constexpr uint32_t Signature(uint32_t family, uint32_t model, uint32_t stepping = 0, uint32_t extFamily = 0,
                             uint32_t extModel = 0) {
  return extFamily << 20 | extModel << 16 | family << 8 | model << 4 | stepping;
}

constexpr uint32_t TIME_STAMP_COUNTER = 1u << 4;  // leaf 1 EDX
constexpr uint32_t AMD_MULTIPROCESSOR = 1u << 19; // leaf 0x80000001 EDX
