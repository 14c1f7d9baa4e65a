// The processor record from recorded CPUID values: makers by vendor text,
// every model-table name byte for byte, brand strings and which processors
// may be asked for them, the clock, processors newer than the tables, and a
// machine without the instruction; last, the real processor's answers.
#include "CSCPUInfo.h"
#include "RecordedCPU.h"

#include <gtest/gtest.h>

#include <cpuid.h>

#include <cstring>
#include <string>

namespace {

// The exports' reading of the record.
std::string Model(CSCPUInfo& cpu) {
  // The answer, whether the name is a listed one, is dropped here: the lookup writes an "unknown"
  // name or a brand string into the record as well, so name is worth reading either way.
  cpu.LookUpModelName();
  return cpu.name;
}
// ReadBrandString shares the name field with the table lookup, so its answer has to be checked
// first. On false this gives an empty string instead of whatever text the field holds, and the
// tests read "" as "no brand string".
std::string ModelEx(CSCPUInfo& cpu) { return cpu.ReadBrandString() ? cpu.name : ""; }

// What a processor's leaves make of the record: maker, the load-time name
// text, the table name and whether it is a listed one, the brand string.
struct Processor {
  // Shown by SCOPED_TRACE when a check fails; nothing compares it.
  const char* what;
  // In order: vendor text, leaf 1 signature, leaf 1 features, highest extended leaf, extended
  // features, brand text. The signature holds stepping, model and family in its low three hex
  // digits from the right: 0x652 is family 6, model 5, stepping 2, which the table names "Pentium2
  // (0.25 \xB5m)". A null vendor stands for a processor without the instruction.
  RecordedCPU::Leaves leaves;
  // Also the index into kMakerNames, so it has to stay within that array.
  int32_t maker;
  // What the name field holds after LookUpModelName. For a processor with extended family or model
  // bits and a brand string this is the brand string, not a table entry.
  const char* model;
  // The answer expected from LookUpModelName: true only for a name found in the table, false for
  // the "unknown" names and for a brand string used in place of one.
  bool listed;
  // The text after padding is removed; empty where ReadBrandString is expected to answer false,
  // even if the leaves do hold a brand text, as for the Pentium M and the Conroe.
  const char* brand;
};

// Fifteen blanks and the 33 characters of "Intel(R) Pentium(R) 4 CPU 2.40GHz" make up the full 48
// bytes of a brand string. It must stay defined above s_processors, whose initializers read it:
// objects of one source file are constructed in the order of their definitions.
const std::string kPadded4(15, ' ');

// Leaves as these processors answer them (features in leaf 1 EDX and
// 0x80000001 EDX; a limit of 0 where the processor has no extended leaves).
const Processor s_processors[] = {
    {"Intel 80486DX2", {"GenuineIntel", 0x435, 0x3, 0, 0, ""}, CS_MAKER_INTEL, "i80486 DX2", true, ""},
    {"Intel Pentium MMX", {"GenuineIntel", 0x543, 0x008001BF, 0, 0, ""}, CS_MAKER_INTEL, "Pentium MMX P55C", true, ""},
    {"Intel Pentium II (Deschutes)", {"GenuineIntel", 0x652, 0x0183F9FF, 0, 0, ""}, CS_MAKER_INTEL,
     "Pentium2 (0.25 \xB5m)", true, ""},
    {"Intel Pentium III (Coppermine)", {"GenuineIntel", 0x683, 0x0383F9FF, 0, 0, ""}, CS_MAKER_INTEL,
     "Pentium3 (0.18 \xB5m) With 256 KB On-Die L2 Cache ", true, ""},
    // Family 6 below the extended models is never asked for a brand string.
    {"Intel Pentium M (Dothan)",
     {"GenuineIntel", 0x6D8, 0xAFE9FBFF, 0x80000004, 0, "        Intel(R) Pentium(R) M processor 1.70GHz"},
     CS_MAKER_INTEL, "Pentium Pro P6 Unknown family", false, ""},
    {"Intel Core 2 (Conroe)",
     {"GenuineIntel", 0x6F6, 0xBFEBFBFF, 0x80000008, 0, "Intel(R) Core(TM)2 CPU          6600  @ 2.40GHz"},
     CS_MAKER_INTEL, "Pentium Pro P6 Unknown family", false, ""},
    // With an extended model the low bits would read as a Pentium3.
    {"Intel Core 2 (Wolfdale)",
     {"GenuineIntel", 0x1067A, 0xBFEBFBFF, 0x80000008, 0, "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz"},
     CS_MAKER_INTEL, "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz", false,
     "Intel(R) Core(TM)2 Duo CPU     E8400  @ 3.00GHz"},
    {"Intel Core i7 (Bloomfield)",
     {"GenuineIntel", 0x106A5, 0xBFEBFBFF, 0x80000008, 0, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz"},
     CS_MAKER_INTEL, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz", false,
     "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz"},
    {"Intel Pentium 4 (Northwood)",
     {"GenuineIntel", 0xF29, 0xBFEBFBFF, 0x80000004, 0, kPadded4 + "Intel(R) Pentium(R) 4 CPU 2.40GHz"},
     CS_MAKER_INTEL, "Pentium4 (0.13 \xB5m)", true, "Intel(R) Pentium(R) 4 CPU 2.40GHz"},
    {"Intel Pentium 4 (Prescott)",
     {"GenuineIntel", 0xF41, 0xBFEBFBFF, 0x80000008, 0, kPadded4 + "Intel(R) Pentium(R) 4 CPU 3.00GHz"},
     CS_MAKER_INTEL, "Pentium4 Unknown family", false, "Intel(R) Pentium(R) 4 CPU 3.00GHz"},
    {"AMD K5 PR100", {"AuthenticAMD", 0x501, 0x000003BF, 0, 0, ""}, CS_MAKER_AMD, "SSA5 (PR75, PR90, PR100)", true, ""},
    {"AMD K5 sample", {"AMD ISBETTER", 0x500, 0x000003BF, 0, 0, ""}, CS_MAKER_AMD, "SSA5 (PR75, PR90, PR100)", true,
     ""},
    {"AMD K6-2", {"AuthenticAMD", 0x58C, 0x008021BF, 0x80000005, 0x808029BF, "AMD-K6(tm) 3D processor"},
     CS_MAKER_AMD, "K6-2", true, "AMD-K6(tm) 3D processor"},
    {"AMD Athlon (Thunderbird)", {"AuthenticAMD", 0x644, 0x0183F9FF, 0x80000008, 0xC1C3F9FF, "AMD Athlon(tm) Processor"},
     CS_MAKER_AMD, "Athlon\x99 (Thunderbird core)", true, "AMD Athlon(tm) Processor"},
    {"AMD Athlon XP (Thoroughbred)",
     {"AuthenticAMD", 0x681, 0x0383FBFF, 0x80000008, 0xC1C3FBFF, "AMD Athlon(tm) XP 2400+"}, CS_MAKER_AMD,
     "Athlon\x99 XP (Thoroughbred core)", true, "AMD Athlon(tm) XP 2400+"},
    {"AMD Athlon MP (Thoroughbred)",
     {"AuthenticAMD", 0x681, 0x0383FBFF, 0x80000008, 0xC1CBFBFF, "AMD Athlon(tm) MP 2400+"}, CS_MAKER_AMD,
     "Athlon\x99 MP (Thoroughbred core)", true, "AMD Athlon(tm) MP 2400+"},
    {"AMD Athlon 64 (ClawHammer)",
     {"AuthenticAMD", 0xF48, 0x078BFBFF, 0x80000018, 0xE1D3FBFF, "AMD Athlon(tm) 64 Processor 3200+"},
     CS_MAKER_AMD, "Unknown AMD family", false, "AMD Athlon(tm) 64 Processor 3200+"},
    // An extended family: named by the brand string.
    {"AMD Phenom II (Deneb)",
     {"AuthenticAMD", 0x100F42, 0x178BFBFF, 0x8000001B, 0xEFD3FBFF, "AMD Phenom(tm) II X4 940 Processor"},
     CS_MAKER_AMD, "AMD Phenom(tm) II X4 940 Processor", false, "AMD Phenom(tm) II X4 940 Processor"},
    {"Cyrix 6x86MX", {"CyrixInstead", 0x600, 0x0080A135, 0, 0, ""}, CS_MAKER_CYRIX, "6x86MX", true, ""},
    {"Cyrix MediaGX", {"CyrixInstead", 0x440, 0x1, 0, 0, ""}, CS_MAKER_CYRIX, "MediaGX GX, GXm", true, ""},
    {"IDT WinChip C6", {"CentaurHauls", 0x541, 0x008001BF, 0, 0, ""}, CS_MAKER_IDT, "C6", true, ""},
    {"VIA Cyrix III (Samuel)", {"CentaurHauls", 0x662, 0x00803035, 0, 0, ""}, CS_MAKER_IDT, "VIA Cyrix III - Samuel",
     true, ""},
    {"Rise mP6", {"RiseRiseRise", 0x502, 0x0080011D, 0, 0, ""}, CS_MAKER_RISE, "mP6 (0.25 \xB5m)", true, ""},
    {"NexGen Nx586", {"NexGenDriven", 0x502, 0x0, 0, 0, ""}, CS_MAKER_NEXGEN, "Nx586 or Nx586FPU", true, ""},
    {"Transmeta Crusoe", {"GenuineTMx86", 0x543, 0x0080893F, 0, 0, ""}, CS_MAKER_TRANSMETA,
     "Crusoe TM3x00 and TM5x00", true, ""},
    {"National Semiconductor Geode", {"Geode By NSC", 0x540, 0x00808131, 0, 0, ""}, CS_MAKER_NSC,
     "Cx486SLC \\ DLC \\ Cx486S A-Step", true, ""},
    {"UMC U5S", {"UMC UMC UMC ", 0x420, 0x0, 0, 0, ""}, CS_MAKER_UMC, "U5S", true, ""},
    {"Hygon Dhyana", {"HygonGenuine", 0x900F01, 0x178BFBFF, 0x8000001F, 0x2FD3FBFF, "Hygon C86 3185  8-core Processor"},
     CS_MAKER_UNKNOWN, "Hygon C86 3185  8-core Processor", false, "Hygon C86 3185  8-core Processor"},
    {"No identification instruction", {nullptr, 0, 0, 0, 0, ""}, CS_MAKER_UNKNOWN, "Unknown family", false, ""},
};

// Indexed by the CS_MAKER_ values, so the order here has to follow theirs; a new maker needs its
// name at the matching place.
const char* const kMakerNames[] = {
    "Advanced Micro Devices", "Intel Corporation", "National Semiconductor", "United Microelectronics Corp.",
    "Cyrix Corp., VIA Inc.", "NexGen Inc., Advanced Micro Devices", "IDT\\Centaur, Via Inc.", "Rise", "Transmeta",
    "Unknown Manufacturer",
};

// One record per row is named by its constructor, then by table, brand, table and brand again. All
// of these write the same name field, so the repeats show that no reading depends on what the one
// before it left there.
TEST(CSCPUInfoTest, RecordedProcessorsGetTheirMakerModelAndBrand) {
  for (const Processor& p : s_processors) {
    SCOPED_TRACE(p.what);
    // 1234 is the clock this source reports, a value easily told from the -1 used below for "no
    // clock". The source is a named object because its count of measurements is read at the end.
    RecordedCPU source(p.leaves, 1234);
    CSCPUInfo cpu(source);
    EXPECT_EQ(cpu.maker, p.maker);
    EXPECT_STREQ(cpu.GetMakerName(), kMakerNames[p.maker]);
    // Built with the brand string where there is one, else the table name.
    EXPECT_EQ(std::string(cpu.name), *p.brand ? p.brand : p.leaves.vendor ? p.model : "");
    // This call has to come before the next check, which reads the text it wrote.
    EXPECT_EQ(cpu.LookUpModelName(), p.listed);
    EXPECT_EQ(std::string(cpu.name), p.model);
    // Where no brand string may be read this is "", although the lookup above has just filled the
    // name field.
    EXPECT_EQ(ModelEx(cpu), p.brand);
    // The brand string comes back after a table lookup, and the other way.
    EXPECT_EQ(Model(cpu), p.model);
    EXPECT_EQ(ModelEx(cpu), p.brand);
    // The expectation comes from the recorded features themselves, not from a column of its own.
    // The 80486DX2 row has 0x3, without the counter's bit, so its clock must be missing; the
    // Pentium MMX row has 0x008001BF, with it.
    bool counter = (p.leaves.features & TIME_STAMP_COUNTER) != 0;
    // clock is a pointer that is null without a time stamp counter; -1 stands for null here so
    // that both cases compare as numbers.
    EXPECT_EQ(cpu.clock ? *cpu.clock : -1, counter ? 1234 : -1);
    // Counted after the constructor and all the name calls: the clock is measured once for the
    // record, not again with each reading, and not at all where there is no counter to measure
    // with.
    EXPECT_EQ(source.clockMeasurements, counter ? 1 : 0);
  }
}

// Every field gets a different value, so a field read from the wrong bits shows up as a wrong
// number.
TEST(CSCPUInfoTest, LeafOneFieldsAndTheMultiprocessorFlag) {
  // From the right, 0x0FF3A6B5 reads stepping 5, model 0xB, family 6, type 0xA, extended model 3
  // and extended family 0xFF. The highest extended leaf, 0x80000001, is just enough to reach the
  // multiprocessor flag.
  RecordedCPU source({"AuthenticAMD", 0x0FF3A6B5 /* ext family 0xFF, ext model 3, type 10 */, 0, 0x80000001,
                      AMD_MULTIPROCESSOR, ""});
  CSCPUInfo cpu(source);
  EXPECT_EQ(cpu.stepping, 5);
  EXPECT_EQ(cpu.model, 11);
  EXPECT_EQ(cpu.family, 6);
  // The type is taken as all four bits 12 to 15; a reading of only its low two bits would give 2.
  EXPECT_EQ(cpu.type, 10);
  EXPECT_EQ(cpu.extModel, 3);
  // The one field of eight bits, 20 to 27; a four-bit reading would give 15.
  EXPECT_EQ(cpu.extFamily, 0xFF);
  // The twelve vendor bytes come without a terminator, so the record has to add one for this
  // comparison to end.
  EXPECT_STREQ(cpu.vendor, "AuthenticAMD");
  EXPECT_TRUE(cpu.amdMultiProcessor);

  // Intel's record never takes the flag; nor does a maker whose extended
  // leaves end below 0x80000001.
  RecordedCPU intel({"GenuineIntel", Signature(15, 2), 0, 0x80000004, AMD_MULTIPROCESSOR, ""});
  // The extended leaves reach far enough here, so only the maker can keep the flag out.
  EXPECT_FALSE(CSCPUInfo(intel).amdMultiProcessor);
  // One leaf short: the flag is in the recorded values, but the processor does not claim to have
  // the leaf that carries it.
  RecordedCPU shortLeaves({"AuthenticAMD", Signature(6, 8), 0, 0x80000000, AMD_MULTIPROCESSOR, ""});
  EXPECT_FALSE(CSCPUInfo(shortLeaves).amdMultiProcessor);
}

// The match is exact. "genuineintel" fails on case, and the UMC text ending in a zero byte instead
// of its blank is unknown too, so a comparison must cover all twelve bytes. AMD and Transmeta each
// have two texts.
TEST(CSCPUInfoTest, VendorTextsMakeTheirMakers) {
  const struct {
    const char* vendor;  // the 12 bytes of leaf 0
    int32_t maker;
  } cases[] = {
      {"GenuineIntel", CS_MAKER_INTEL},     {"UMC UMC UMC ", CS_MAKER_UMC},   {"AuthenticAMD", CS_MAKER_AMD},
      {"AMD ISBETTER", CS_MAKER_AMD},       {"CyrixInstead", CS_MAKER_CYRIX}, {"NexGenDriven", CS_MAKER_NEXGEN},
      {"CentaurHauls", CS_MAKER_IDT},       {"RiseRiseRise", CS_MAKER_RISE},  {"GenuineTMx86", CS_MAKER_TRANSMETA},
      {"TransmetaCPU", CS_MAKER_TRANSMETA}, {"Geode By NSC", CS_MAKER_NSC},   {"genuineintel", CS_MAKER_UNKNOWN},
      {"UMC UMC UMC\0", CS_MAKER_UNKNOWN},  {"  Shanghai  ", CS_MAKER_UNKNOWN},
  };
  for (const auto& c : cases) {
    // Family 5, model 0 for every maker, with no features and no extended leaves: the vendor text
    // is the only thing that differs between the rows.
    RecordedCPU source({c.vendor, Signature(5, 0), 0, 0, 0, ""});
    CSCPUInfo cpu(source);
    EXPECT_EQ(cpu.maker, c.maker) << c.vendor;
    EXPECT_STREQ(cpu.GetMakerName(), kMakerNames[c.maker]);
  }
}

// Every name of the table, byte for byte, and the "unknown" name that takes
// the rest of each family and maker.
TEST(CSCPUInfoTest, ModelTableNamesByMakerFamilyAndModel) {
  const struct {
    const char* vendor;
    // Family and model are the four-bit fields of leaf 1, so 15 is the largest value; the extended
    // fields stay zero in this test.
    int32_t family;
    int32_t model;
    // \xB5 and \x99 are single bytes, the micro and trademark signs of the Windows Western code
    // page. Written as UTF-8 they would take more bytes and fail the comparison. A hex escape runs
    // on through any hex digits after it, so the character that follows must not be one; "m" and a
    // blank are fine.
    const char* name;
    bool listed;
  } cases[] = {
      {"AuthenticAMD", 4, 3, "80486DX2", true},
      {"AuthenticAMD", 4, 7, "80486DX2 WriteBack", true},
      {"AuthenticAMD", 4, 8, "80486DX4", true},
      {"AuthenticAMD", 4, 9, "80486DX4 WriteBack", true},
      {"AuthenticAMD", 4, 14, "5x86", true},
      {"AuthenticAMD", 4, 15, "5x86WB", true},
      {"AuthenticAMD", 4, 0, "Unknown 80486 family", false},
      {"AuthenticAMD", 5, 0, "SSA5 (PR75, PR90, PR100)", true},
      {"AuthenticAMD", 5, 1, "5k86 (PR120, PR133)", true},
      {"AuthenticAMD", 5, 2, "5k86 (PR166)", true},
      {"AuthenticAMD", 5, 3, "5k86 (PR200)", true},
      {"AuthenticAMD", 5, 6, "K6 (0.30 \xB5m)", true},
      {"AuthenticAMD", 5, 7, "K6 (0.25 \xB5m)", true},
      {"AuthenticAMD", 5, 8, "K6-2", true},
      {"AuthenticAMD", 5, 9, "K6-III", true},
      {"AuthenticAMD", 5, 13, "K6-2+ or K6-III+ (0.18 \xB5m)", true},
      {"AuthenticAMD", 5, 4, "Unknown 80586 family", false},
      {"AuthenticAMD", 6, 1, "Athlon\x99 (0.25 \xB5m)", true},
      {"AuthenticAMD", 6, 2, "Athlon\x99 (0.18 \xB5m)", true},
      {"AuthenticAMD", 6, 3, "Duron\x99 (SF core)", true},
      {"AuthenticAMD", 6, 4, "Athlon\x99 (Thunderbird core)", true},
      {"AuthenticAMD", 6, 6, "Athlon\x99 (Palomino core)", true},
      {"AuthenticAMD", 6, 7, "Duron\x99 (Morgan core)", true},
      {"AuthenticAMD", 6, 8, "Athlon\x99 XP (Thoroughbred core)", true},
      {"AuthenticAMD", 6, 10, "Unknown K7 family", false},
      {"AuthenticAMD", 3, 0, "Unknown AMD family", false},
      {"AuthenticAMD", 15, 1, "Unknown AMD family", false},

      {"GenuineIntel", 3, 9, "i80386 Newer family", true},
      {"GenuineIntel", 4, 0, "i80486 DX-25/33", true},
      {"GenuineIntel", 4, 1, "i80486 DX-50", true},
      {"GenuineIntel", 4, 2, "i80486 SX", true},
      {"GenuineIntel", 4, 3, "i80486 DX2", true},
      {"GenuineIntel", 4, 4, "i80486 SL", true},
      {"GenuineIntel", 4, 5, "i80486 SX2", true},
      {"GenuineIntel", 4, 7, "i80486 DX2 WriteBack", true},
      {"GenuineIntel", 4, 8, "i80486 DX4", true},
      {"GenuineIntel", 4, 9, "i80486 DX4 WriteBack", true},
      {"GenuineIntel", 4, 6, "i80486 Unknown family", false},
      {"GenuineIntel", 5, 0, "Pentium P5 A-Step", true},
      {"GenuineIntel", 5, 1, "Pentium P5", true},
      {"GenuineIntel", 5, 2, "Pentium P54C", true},
      {"GenuineIntel", 5, 3, "Pentium P24T OverDrive", true},
      {"GenuineIntel", 5, 4, "Pentium MMX P55C", true},
      {"GenuineIntel", 5, 7, "Pentium P54C", true},
      {"GenuineIntel", 5, 8, "Pentium MMX P55C (0.25\xB5m)", true},
      {"GenuineIntel", 5, 5, "Pentium Unknown family", false},
      {"GenuineIntel", 6, 0, "Pentium Pro P6 A-Step", true},
      {"GenuineIntel", 6, 1, "Pentium Pro P6", true},
      {"GenuineIntel", 6, 3, "Pentium2 (0.28 \xB5m)", true},
      {"GenuineIntel", 6, 5, "Pentium2 (0.25 \xB5m)", true},
      {"GenuineIntel", 6, 6, "Pentium2 With On-Die L2 Cache", true},
      {"GenuineIntel", 6, 7, "Pentium3 (0.25 \xB5m)", true},
      {"GenuineIntel", 6, 8, "Pentium3 (0.18 \xB5m) With 256 KB On-Die L2 Cache ", true},
      {"GenuineIntel", 6, 10, "Pentium3 (0.18 \xB5m) With 1 Or 2 MB On-Die L2 Cache ", true},
      {"GenuineIntel", 6, 11, "Pentium3 (0.13 \xB5m) With 256 Or 512 KB On-Die L2 Cache ", true},
      {"GenuineIntel", 6, 2, "Pentium Pro P6 Unknown family", false},
      {"GenuineIntel", 7, 0, "Itanium Merced (IA-64)", true},
      {"GenuineIntel", 15, 0, "Pentium4 (0.18 \xB5m)", true},
      {"GenuineIntel", 15, 1, "Pentium4 (0.18 \xB5m)", true},
      {"GenuineIntel", 15, 2, "Pentium4 (0.13 \xB5m)", true},
      {"GenuineIntel", 15, 3, "Pentium4 Unknown family", false},
      {"GenuineIntel", 8, 0, "Unknown Intel family", false},

      {"Geode By NSC", 4, 2, "Cx486SLC \\ DLC \\ Cx486S A-Step", true},
      {"Geode By NSC", 5, 5, "Cx486SLC \\ DLC \\ Cx486S A-Step", true},

      {"UMC UMC UMC ", 4, 1, "U5D", true},
      {"UMC UMC UMC ", 4, 2, "U5S", true},
      {"UMC UMC UMC ", 4, 3, "Unknown UMC family", false},
      {"UMC UMC UMC ", 5, 1, "Unknown UMC family", false},

      {"CyrixInstead", 4, 4, "MediaGX GX, GXm", true},
      {"CyrixInstead", 4, 9, "5x86", true},
      {"CyrixInstead", 4, 1, "Unknown Cx5x86 family", false},
      {"CyrixInstead", 5, 2, "Cx6x86", true},
      {"CyrixInstead", 5, 4, "MediaGX GXm", true},
      {"CyrixInstead", 5, 0, "Unknown Cx6x86 family", false},
      {"CyrixInstead", 6, 0, "6x86MX", true},
      {"CyrixInstead", 6, 5, "Cyrix M2 Core", true},
      {"CyrixInstead", 6, 6, "WinChip C5A Core", true},
      {"CyrixInstead", 6, 7, "WinChip C5B\\C5C Core", true},
      {"CyrixInstead", 6, 8, "WinChip C5C-T Core", true},
      {"CyrixInstead", 6, 9, "Unknown 6x86MX\\Cyrix III family", false},
      {"CyrixInstead", 7, 0, "Unknown Cyrix family", false},

      {"NexGenDriven", 5, 0, "Nx586 or Nx586FPU", true},
      {"NexGenDriven", 5, 1, "Unknown NexGen family", false},
      {"NexGenDriven", 6, 0, "Unknown NexGen family", false},

      {"CentaurHauls", 5, 4, "C6", true},
      {"CentaurHauls", 5, 8, "C2", true},
      {"CentaurHauls", 5, 9, "C3", true},
      {"CentaurHauls", 5, 5, "Unknown IDT\\Centaur family", false},
      {"CentaurHauls", 6, 6, "VIA Cyrix III - Samuel", true},
      {"CentaurHauls", 6, 7, "Unknown IDT\\Centaur family", false},
      {"CentaurHauls", 4, 6, "Unknown IDT\\Centaur family", false},

      {"RiseRiseRise", 5, 0, "mP6 (0.25 \xB5m)", true},
      {"RiseRiseRise", 5, 2, "mP6 (0.18 \xB5m)", true},
      {"RiseRiseRise", 5, 1, "Unknown Rise family", false},

      {"TransmetaCPU", 5, 4, "Crusoe TM3x00 and TM5x00", true},
      {"TransmetaCPU", 5, 3, "Unknown Crusoe family", false},
      {"GenuineTMx86", 6, 4, "Unknown Transmeta family", false},

      {"  Shanghai  ", 6, 15, "Unknown family", false},
  };
  for (const auto& c : cases) {
    // With no extended leaves and an empty brand text, the table is the only source a name can
    // come from.
    RecordedCPU source({c.vendor, Signature(uint32_t(c.family), uint32_t(c.model)), 0, 0, 0, ""});
    CSCPUInfo cpu(source);
    // The lookup runs before the name is read, since the constructor has already put a text of its
    // own there.
    EXPECT_EQ(cpu.LookUpModelName(), c.listed) << c.vendor << " " << c.family << "/" << c.model;
    EXPECT_EQ(std::string(cpu.name), c.name) << c.vendor << " " << c.family << "/" << c.model;
  }
  // The longest name just fits the record's 54 characters.
  EXPECT_EQ(strlen("Pentium3 (0.13 \xB5m) With 256 Or 512 KB On-Die L2 Cache "), 54u);
}

// The two records have the same signature and differ only in the flag of leaf 0x80000001. The
// highest extended leaf reaches that flag but stays below 0x80000004, so no brand string takes
// part.
TEST(CSCPUInfoTest, AthlonThoroughbredTakesTheMultiprocessorFlag) {
  RecordedCPU xp({"AuthenticAMD", Signature(6, 8), 0, 0x80000001, 0, ""});
  RecordedCPU mp({"AuthenticAMD", Signature(6, 8), 0, 0x80000001, AMD_MULTIPROCESSOR, ""});
  CSCPUInfo xpInfo(xp), mpInfo(mp);
  EXPECT_EQ(Model(xpInfo), "Athlon\x99 XP (Thoroughbred core)");
  EXPECT_EQ(Model(mpInfo), "Athlon\x99 MP (Thoroughbred core)");
}

// Intel fills its brand string out at the front; that padding goes, all of
// it blanks and zero bytes alike, but a text of nothing else stays as it is.
TEST(CSCPUInfoTest, BrandStringsAndTheirPadding) {
  // Ten digits, 26 small letters and 12 capitals: exactly 48 characters, leaving no room for a
  // terminator among the brand bytes. The rows below keep pointers into this string, so it has to
  // outlive them.
  const std::string full48 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";
  const struct {
    const char* vendor;
    // A std::string, because one row has zero bytes inside; its length of 27 is given by hand (4
    // bytes of padding and 23 of text), as a plain literal would end at the first zero.
    std::string brand;
    // For AMD the leading blanks are expected to stay: only Intel's padding is removed.
    const char* text;
  } cases[] = {
      {"GenuineIntel", "   Intel(R) Xeon(TM) CPU 2.80GHz", "Intel(R) Xeon(TM) CPU 2.80GHz"},
      {"GenuineIntel", std::string("\0 \0 Intel(R) Celeron(R) CPU", 27), "Intel(R) Celeron(R) CPU"},
      {"GenuineIntel", std::string(47, ' ') + "X", "X"},
      {"GenuineIntel", std::string(48, ' '), "                                                "},
      {"GenuineIntel", full48, full48.c_str()},
      {"AuthenticAMD", "  AMD Sempron(tm)", "  AMD Sempron(tm)"},
      {"AuthenticAMD", full48, full48.c_str()},
  };
  for (const auto& c : cases) {
    // Family 15 with leaves up to 0x80000004 is asked for its brand string under both makers, so
    // the rows test the text alone.
    RecordedCPU source({c.vendor, Signature(15, 2), 0, 0x80000004, 0, c.brand});
    CSCPUInfo cpu(source);
    EXPECT_EQ(ModelEx(cpu), c.text) << c.vendor << " [" << c.brand << "]";
  }
}

// Whether a processor is asked for its brand string at all: its maker's
// early families are not, and the extended leaves must reach 0x80000004,
// by their low 31 bits.
TEST(CSCPUInfoTest, WhichProcessorsAreAskedForABrandString) {
  // The rows sit on both sides of each limit: AMD starts at family 5 model 6, Cyrix at model 4 in
  // family 5 and model 5 in family 6, IDT at family 5 model 8. Intel needs family 15, or family 6
  // with an extended model.
  const struct {
    const char* vendor;
    uint32_t signature;
    // Without the top bit, 0x80000003 is 3 and falls short of 4, while 0x00000004 is 4 and passes
    // although its top bit is clear.
    uint32_t maxExtended;
    bool asked;
  } cases[] = {
      {"AuthenticAMD", Signature(4, 15), 0x80000004, false},
      {"AuthenticAMD", Signature(5, 5), 0x80000004, false},
      {"AuthenticAMD", Signature(5, 6), 0x80000004, true},
      {"AuthenticAMD", Signature(6, 0), 0x80000004, true},
      {"AuthenticAMD", Signature(6, 0), 0x80000003, false},
      {"AuthenticAMD", Signature(6, 0), 0x00000004, true},
      {"AuthenticAMD", Signature(6, 0), 0xFFFFFFFF, true},
      {"GenuineIntel", Signature(6, 8), 0x80000004, false},
      {"GenuineIntel", Signature(6, 8, 0, 0, 1), 0x80000004, true},
      {"GenuineIntel", Signature(14, 0), 0x80000004, false},
      {"GenuineIntel", Signature(15, 0), 0x80000004, true},
      {"CyrixInstead", Signature(4, 9), 0x80000004, false},
      {"CyrixInstead", Signature(5, 3), 0x80000004, false},
      {"CyrixInstead", Signature(5, 4), 0x80000004, true},
      {"CyrixInstead", Signature(6, 4), 0x80000004, false},
      {"CyrixInstead", Signature(6, 5), 0x80000004, true},
      {"CentaurHauls", Signature(4, 0), 0x80000004, false},
      {"CentaurHauls", Signature(5, 7), 0x80000004, false},
      {"CentaurHauls", Signature(5, 8), 0x80000004, true},
      {"TransmetaCPU", Signature(4, 0), 0x80000004, false},
      {"GenuineTMx86", Signature(5, 4), 0x80000004, true},
      {"Geode By NSC", Signature(4, 0), 0x80000004, true},
      {"NexGenDriven", Signature(5, 0), 0x80000004, true},
  };
  for (const auto& c : cases) {
    // Every row has a brand text recorded, so an empty answer means that the processor was not
    // asked, not that it had nothing to say.
    RecordedCPU source({c.vendor, c.signature, 0, c.maxExtended, 0, "Brand"});
    CSCPUInfo cpu(source);
    EXPECT_EQ(ModelEx(cpu), c.asked ? "Brand" : "") << c.vendor << " " << std::hex << c.signature << " "
                                                     << c.maxExtended;
  }
}

// A processor whose family or model goes on in the extended fields is not
// one of the old ones that share its low bits: it is named by its brand
// string, or by the family's unknown name, whatever the name text held.
TEST(CSCPUInfoTest, ProcessorsNewerThanTheTables) {
  // Most signatures would match an old entry by their low bits: Intel 6/7 is a Pentium3, Intel
  // 15/2 a Pentium4, AMD 6/8 an Athlon XP, Cyrix 6/0 a 6x86MX. Several come twice, with and
  // without extended leaves, to show both the brand string and the unknown name.
  const struct {
    const char* vendor;
    uint32_t signature;
    uint32_t maxExtended;
    const char* model;
    // True for one row only: the Itanium2 has a table entry of its own in the extended family, and
    // that name wins over the brand string it could also give.
    bool listed;
  } cases[] = {
      {"GenuineIntel", Signature(6, 7, 0, 0, 1), 0x80000008, "Brand", false},
      {"GenuineIntel", Signature(6, 7, 0, 0, 1), 0, "Pentium Pro P6 Unknown family", false},
      {"GenuineIntel", Signature(15, 2, 0, 2), 0x80000008, "Brand", false},
      {"GenuineIntel", Signature(15, 2, 0, 2), 0, "Unknown Intel family", false},
      {"GenuineIntel", Signature(15, 0, 0, 1), 0x80000008, "Itanium2 McKinley (IA-64)", true},
      {"AuthenticAMD", Signature(15, 1, 0, 8), 0x80000008, "Brand", false},
      {"AuthenticAMD", Signature(15, 1, 0, 8), 0, "Unknown AMD family", false},
      {"AuthenticAMD", Signature(6, 8, 0, 0, 1), 0, "Unknown K7 family", false},
      {"CyrixInstead", Signature(6, 0, 0, 0, 2), 0, "Unknown 6x86MX\\Cyrix III family", false},
  };
  for (const auto& c : cases) {
    // The brand text is recorded in every row; with a highest extended leaf of 0 it must stay
    // unread.
    RecordedCPU source({c.vendor, c.signature, 0, c.maxExtended, 0, "Brand"});
    CSCPUInfo cpu(source);
    // Overwrites the name the constructor left, so that the checks below pass only if the lookup
    // itself writes the text.
    strcpy(cpu.name, "stale");
    EXPECT_EQ(cpu.LookUpModelName(), c.listed) << c.vendor << " " << std::hex << c.signature;
    EXPECT_STREQ(cpu.name, c.model) << c.vendor << " " << std::hex << c.signature;
  }
}

TEST(CSCPUInfoTest, NoIdentificationInstruction) {
  // A null vendor is how the recorded source says that there is no CPUID instruction.
  RecordedCPU source({nullptr, 0, 0, 0, 0, ""});
  CSCPUInfo cpu(source);
  EXPECT_EQ(cpu.maker, CS_MAKER_UNKNOWN);
  EXPECT_STREQ(cpu.GetMakerName(), "Unknown Manufacturer");
  // An empty text, not a null pointer, so callers can read the vendor without a check.
  EXPECT_STREQ(cpu.vendor, "");
  EXPECT_EQ(cpu.family, 0);
  EXPECT_EQ(cpu.clock, nullptr);
  EXPECT_EQ(source.clockMeasurements, 0);
  // The lookup still writes a name here, whereas the constructor leaves the field empty for such a
  // processor.
  EXPECT_EQ(Model(cpu), "Unknown family");
  EXPECT_EQ(ModelEx(cpu), "");
}

// The processor the tests run on, read here with the compiler's own CPUID.
TEST(CSCPUInfoTest, TheMachineAnswersAsItsOwnInstructionDoes) {
  // Filled in the order EAX, EBX, ECX, EDX.
  unsigned int regs[4];
  // __get_cpuid answers 0 for a leaf the processor does not have and then leaves the registers
  // unset, hence the ASSERT.
  ASSERT_TRUE(__get_cpuid(0, &regs[0], &regs[1], &regs[2], &regs[3]));
  // Twelve bytes of text and a zero to end them.
  char vendor[13] = {};
  // The vendor text is spread over EBX, EDX and ECX in that order, so index 3 comes before index
  // 2: "Genu", "ineI", "ntel". It must be copied out before leaf 1 is read into the same
  // registers.
  memcpy(vendor, &regs[1], 4);
  memcpy(vendor + 4, &regs[3], 4);
  memcpy(vendor + 8, &regs[2], 4);
  ASSERT_TRUE(__get_cpuid(1, &regs[0], &regs[1], &regs[2], &regs[3]));

  // Built without a source, the record reads the processor it runs on.
  CSCPUInfo cpu;
  EXPECT_STREQ(cpu.vendor, vendor);
  // The shift binds tighter than the mask: a signature of 0x1067A gives family 6 here, then model
  // 7 and extended model 1 below.
  EXPECT_EQ(cpu.family, int32_t(regs[0] >> 8 & 15));
  EXPECT_EQ(cpu.model, int32_t(regs[0] >> 4 & 15));
  EXPECT_EQ(cpu.extModel, int32_t(regs[0] >> 16 & 15));
  // An ASSERT, since the branch below relies on this flag to decide whether there is a clock to
  // look at.
  ASSERT_EQ(cpu.hasTimeStampCounter, (regs[3] & TIME_STAMP_COUNTER) != 0);
  if (cpu.hasTimeStampCounter) {
    // Stops the test before the null pointer would be read.
    ASSERT_NE(cpu.clock, nullptr);
    // A measured clock differs from machine to machine and run to run, so only a wide range can be
    // expected of it.
    EXPECT_GT(*cpu.clock, 0);
    EXPECT_LT(*cpu.clock, 100000);
  }
}

}  // namespace
