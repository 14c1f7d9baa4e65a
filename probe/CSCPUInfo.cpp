// Building the processor record: the vendor text and its maker, the fields
// of leaf 1, the clock, the brand string, and which makers and families can
// be asked for the extended leaves at all.
#include "CSCPUInfo.h"

#include <cstring>

namespace {

struct VendorRow {
  char text[13];
  int32_t maker;
};

const VendorRow s_vendors[] = {
    {"GenuineIntel", CS_MAKER_INTEL}, {"UMC UMC UMC ", CS_MAKER_UMC},
    {"AuthenticAMD", CS_MAKER_AMD},   {"AMD ISBETTER", CS_MAKER_AMD},
    {"CyrixInstead", CS_MAKER_CYRIX}, {"NexGenDriven", CS_MAKER_NEXGEN},
    {"CentaurHauls", CS_MAKER_IDT},   {"RiseRiseRise", CS_MAKER_RISE},
    {"GenuineTMx86", CS_MAKER_TRANSMETA}, {"TransmetaCPU", CS_MAKER_TRANSMETA},
    {"Geode By NSC", CS_MAKER_NSC},
};

const char* const s_makerNames[] = {
    "Advanced Micro Devices", "Intel Corporation", "National Semiconductor",
    "United Microelectronics Corp.", "Cyrix Corp., VIA Inc.", "NexGen Inc., Advanced Micro Devices",
    "IDT\\Centaur, Via Inc.", "Rise", "Transmeta",
};

int32_t MakerOfVendor(const char vendor[13]) {
  for (const VendorRow& row : s_vendors)
    if (memcmp(row.text, vendor, 13) == 0) return row.maker;
  return CS_MAKER_UNKNOWN;
}

uint32_t Bits(uint32_t word, int low, int count) { return (word >> low) & ((1u << count) - 1); }

}  // namespace

CSCPUInfo::CSCPUInfo(const CSCPUSource& source) : m_source(&source) {
  uint32_t regs[4];
  if (!m_source->Cpuid(0, regs)) {
    maker = CS_MAKER_UNKNOWN;
    return;
  }
  // The vendor text is EBX, EDX, ECX in that order.
  memcpy(vendor, &regs[1], 4);
  memcpy(vendor + 4, &regs[3], 4);
  memcpy(vendor + 8, &regs[2], 4);
  vendor[12] = 0;
  maker = MakerOfVendor(vendor);

  if (!m_source->Cpuid(1, regs)) memset(regs, 0, sizeof regs);
  stepping = int32_t(Bits(regs[0], 0, 4));
  model = int32_t(Bits(regs[0], 4, 4));
  family = int32_t(Bits(regs[0], 8, 4));
  type = int32_t(Bits(regs[0], 12, 4));
  extModel = int32_t(Bits(regs[0], 16, 4));
  extFamily = int32_t(Bits(regs[0], 20, 8));
  hasTimeStampCounter = Bits(regs[3], 4, 1) != 0;

  if (hasTimeStampCounter) {
    m_clock = m_source->MeasureClock();
    clock = &m_clock;
  }
  if (!ReadBrandString()) LookUpModelName();

  if (maker != CS_MAKER_INTEL && HasExtendedLeaf(0x80000001) && m_source->Cpuid(0x80000001, regs))
    amdMultiProcessor = Bits(regs[3], 19, 1) != 0;
}

const char* CSCPUInfo::GetMakerName() const {
  if (maker < 0 || maker >= int32_t(sizeof s_makerNames / sizeof s_makerNames[0])) return "Unknown Manufacturer";
  return s_makerNames[maker];
}

// Processors from before the extended leaves may answer them with garbage,
// so those makers' early families are never asked. Intel family 6 counts
// as early only without an extended model: the later ones all have them.
bool CSCPUInfo::HasExtendedLeaf(uint32_t leaf) const {
  bool early = false;
  switch (maker) {
  case CS_MAKER_AMD: early = family < 5 || (family == 5 && model < 6); break;
  case CS_MAKER_INTEL: early = family < 15 && !(family == 6 && extModel != 0); break;
  case CS_MAKER_CYRIX: early = family < 5 || (family == 5 && model < 4) || (family == 6 && model < 5); break;
  case CS_MAKER_IDT: early = family < 5 || (family == 5 && model < 8); break;
  case CS_MAKER_TRANSMETA: early = family < 5; break;
  default: break;
  }
  if (early) return false;
  uint32_t regs[4];
  if (!m_source->Cpuid(0x80000000, regs)) return false;
  return (regs[0] & 0x7FFFFFFF) >= (leaf & 0x7FFFFFFF);
}

bool CSCPUInfo::ReadBrandString() {
  if (!HasExtendedLeaf(0x80000004)) return false;
  char text[49];
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t regs[4];
    if (!m_source->Cpuid(0x80000002 + i, regs)) return false;
    memcpy(text + 16 * i, regs, 16);
  }
  text[48] = 0;
  // Intel pads its brand string at the front; a text of nothing but padding
  // stays as it is.
  if (maker == CS_MAKER_INTEL) {
    size_t start = 0;
    while (start < 48 && (text[start] == ' ' || text[start] == 0)) ++start;
    if (start < 48) memmove(text, text + start, sizeof text - start);
  }
  memcpy(name, text, sizeof text);
  return true;
}
