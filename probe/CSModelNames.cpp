// The model-name table: a name for each maker, family and model the library
// knows, and an "unknown" name for the rest of each family and maker. The
// texts are code page 1252 bytes (0x99 the trade mark, 0xB5 the micro sign),
// written as escapes so that no editor can change them.
#include "CSCPUInfo.h"

#include <cstring>

namespace {

constexpr int8_t ANY = -1;

// Rows are searched in order: a maker's named models first, then the
// "unknown" rows that take the rest of a family or of the maker.
struct ModelRow {
  int8_t maker;
  int8_t family;  // family 15 plus the extended family
  int8_t model;   // the extended model above the model for families 6 and 15
  bool listed;
  const char* name;
};

constexpr ModelRow s_models[] = {
    {CS_MAKER_AMD, 4, 3, true, "80486DX2"},
    {CS_MAKER_AMD, 4, 7, true, "80486DX2 WriteBack"},
    {CS_MAKER_AMD, 4, 8, true, "80486DX4"},
    {CS_MAKER_AMD, 4, 9, true, "80486DX4 WriteBack"},
    {CS_MAKER_AMD, 4, 14, true, "5x86"},
    {CS_MAKER_AMD, 4, 15, true, "5x86WB"},
    {CS_MAKER_AMD, 4, ANY, false, "Unknown 80486 family"},
    {CS_MAKER_AMD, 5, 0, true, "SSA5 (PR75, PR90, PR100)"},
    {CS_MAKER_AMD, 5, 1, true, "5k86 (PR120, PR133)"},
    {CS_MAKER_AMD, 5, 2, true, "5k86 (PR166)"},
    {CS_MAKER_AMD, 5, 3, true, "5k86 (PR200)"},
    {CS_MAKER_AMD, 5, 6, true, "K6 (0.30 \xB5m)"},
    {CS_MAKER_AMD, 5, 7, true, "K6 (0.25 \xB5m)"},
    {CS_MAKER_AMD, 5, 8, true, "K6-2"},
    {CS_MAKER_AMD, 5, 9, true, "K6-III"},
    {CS_MAKER_AMD, 5, 13, true, "K6-2+ or K6-III+ (0.18 \xB5m)"},
    {CS_MAKER_AMD, 5, ANY, false, "Unknown 80586 family"},
    {CS_MAKER_AMD, 6, 1, true, "Athlon\x99 (0.25 \xB5m)"},
    {CS_MAKER_AMD, 6, 2, true, "Athlon\x99 (0.18 \xB5m)"},
    {CS_MAKER_AMD, 6, 3, true, "Duron\x99 (SF core)"},
    {CS_MAKER_AMD, 6, 4, true, "Athlon\x99 (Thunderbird core)"},
    {CS_MAKER_AMD, 6, 6, true, "Athlon\x99 (Palomino core)"},
    {CS_MAKER_AMD, 6, 7, true, "Duron\x99 (Morgan core)"},
    {CS_MAKER_AMD, 6, 8, true, "Athlon\x99 XP (Thoroughbred core)"},
    {CS_MAKER_AMD, 6, ANY, false, "Unknown K7 family"},
    {CS_MAKER_AMD, ANY, ANY, false, "Unknown AMD family"},

    {CS_MAKER_INTEL, 3, ANY, true, "i80386 Newer family"},
    {CS_MAKER_INTEL, 4, 0, true, "i80486 DX-25/33"},
    {CS_MAKER_INTEL, 4, 1, true, "i80486 DX-50"},
    {CS_MAKER_INTEL, 4, 2, true, "i80486 SX"},
    {CS_MAKER_INTEL, 4, 3, true, "i80486 DX2"},
    {CS_MAKER_INTEL, 4, 4, true, "i80486 SL"},
    {CS_MAKER_INTEL, 4, 5, true, "i80486 SX2"},
    {CS_MAKER_INTEL, 4, 7, true, "i80486 DX2 WriteBack"},
    {CS_MAKER_INTEL, 4, 8, true, "i80486 DX4"},
    {CS_MAKER_INTEL, 4, 9, true, "i80486 DX4 WriteBack"},
    {CS_MAKER_INTEL, 4, ANY, false, "i80486 Unknown family"},
    {CS_MAKER_INTEL, 5, 0, true, "Pentium P5 A-Step"},
    {CS_MAKER_INTEL, 5, 1, true, "Pentium P5"},
    {CS_MAKER_INTEL, 5, 2, true, "Pentium P54C"},
    {CS_MAKER_INTEL, 5, 3, true, "Pentium P24T OverDrive"},
    {CS_MAKER_INTEL, 5, 4, true, "Pentium MMX P55C"},
    {CS_MAKER_INTEL, 5, 7, true, "Pentium P54C"},
    {CS_MAKER_INTEL, 5, 8, true, "Pentium MMX P55C (0.25\xB5m)"},
    {CS_MAKER_INTEL, 5, ANY, false, "Pentium Unknown family"},
    {CS_MAKER_INTEL, 6, 0, true, "Pentium Pro P6 A-Step"},
    {CS_MAKER_INTEL, 6, 1, true, "Pentium Pro P6"},
    {CS_MAKER_INTEL, 6, 3, true, "Pentium2 (0.28 \xB5m)"},
    {CS_MAKER_INTEL, 6, 5, true, "Pentium2 (0.25 \xB5m)"},
    {CS_MAKER_INTEL, 6, 6, true, "Pentium2 With On-Die L2 Cache"},
    {CS_MAKER_INTEL, 6, 7, true, "Pentium3 (0.25 \xB5m)"},
    {CS_MAKER_INTEL, 6, 8, true, "Pentium3 (0.18 \xB5m) With 256 KB On-Die L2 Cache "},
    {CS_MAKER_INTEL, 6, 10, true, "Pentium3 (0.18 \xB5m) With 1 Or 2 MB On-Die L2 Cache "},
    {CS_MAKER_INTEL, 6, 11, true, "Pentium3 (0.13 \xB5m) With 256 Or 512 KB On-Die L2 Cache "},
    {CS_MAKER_INTEL, 6, ANY, false, "Pentium Pro P6 Unknown family"},
    {CS_MAKER_INTEL, 7, ANY, true, "Itanium Merced (IA-64)"},
    {CS_MAKER_INTEL, 15, 0, true, "Pentium4 (0.18 \xB5m)"},
    {CS_MAKER_INTEL, 15, 1, true, "Pentium4 (0.18 \xB5m)"},
    {CS_MAKER_INTEL, 15, 2, true, "Pentium4 (0.13 \xB5m)"},
    {CS_MAKER_INTEL, 15, ANY, false, "Pentium4 Unknown family"},
    {CS_MAKER_INTEL, 16, ANY, true, "Itanium2 McKinley (IA-64)"},
    {CS_MAKER_INTEL, ANY, ANY, false, "Unknown Intel family"},

    {CS_MAKER_NSC, ANY, ANY, true, "Cx486SLC \\ DLC \\ Cx486S A-Step"},

    {CS_MAKER_UMC, 4, 1, true, "U5D"},
    {CS_MAKER_UMC, 4, 2, true, "U5S"},
    {CS_MAKER_UMC, ANY, ANY, false, "Unknown UMC family"},

    {CS_MAKER_CYRIX, 4, 4, true, "MediaGX GX, GXm"},
    {CS_MAKER_CYRIX, 4, 9, true, "5x86"},
    {CS_MAKER_CYRIX, 4, ANY, false, "Unknown Cx5x86 family"},
    {CS_MAKER_CYRIX, 5, 2, true, "Cx6x86"},
    {CS_MAKER_CYRIX, 5, 4, true, "MediaGX GXm"},
    {CS_MAKER_CYRIX, 5, ANY, false, "Unknown Cx6x86 family"},
    {CS_MAKER_CYRIX, 6, 0, true, "6x86MX"},
    {CS_MAKER_CYRIX, 6, 5, true, "Cyrix M2 Core"},
    {CS_MAKER_CYRIX, 6, 6, true, "WinChip C5A Core"},
    {CS_MAKER_CYRIX, 6, 7, true, "WinChip C5B\\C5C Core"},
    {CS_MAKER_CYRIX, 6, 8, true, "WinChip C5C-T Core"},
    {CS_MAKER_CYRIX, 6, ANY, false, "Unknown 6x86MX\\Cyrix III family"},
    {CS_MAKER_CYRIX, ANY, ANY, false, "Unknown Cyrix family"},

    {CS_MAKER_NEXGEN, 5, 0, true, "Nx586 or Nx586FPU"},
    {CS_MAKER_NEXGEN, ANY, ANY, false, "Unknown NexGen family"},

    {CS_MAKER_IDT, 5, 4, true, "C6"},
    {CS_MAKER_IDT, 5, 8, true, "C2"},
    {CS_MAKER_IDT, 5, 9, true, "C3"},
    {CS_MAKER_IDT, 6, 6, true, "VIA Cyrix III - Samuel"},
    {CS_MAKER_IDT, ANY, ANY, false, "Unknown IDT\\Centaur family"},

    {CS_MAKER_RISE, 5, 0, true, "mP6 (0.25 \xB5m)"},
    {CS_MAKER_RISE, 5, 2, true, "mP6 (0.18 \xB5m)"},
    {CS_MAKER_RISE, ANY, ANY, false, "Unknown Rise family"},

    {CS_MAKER_TRANSMETA, 5, 4, true, "Crusoe TM3x00 and TM5x00"},
    {CS_MAKER_TRANSMETA, 5, ANY, false, "Unknown Crusoe family"},
    {CS_MAKER_TRANSMETA, ANY, ANY, false, "Unknown Transmeta family"},

    {ANY, ANY, ANY, false, "Unknown family"},
};

// The only name that depends on more than family and model.
constexpr char s_athlonMP[] = "Athlon\x99 MP (Thoroughbred core)";

// Every name fits the record's name text (54 characters and a zero).
constexpr bool NamesFit() {
  for (const ModelRow& row : s_models) {
    size_t length = 0;
    while (row.name[length]) ++length;
    if (length > 54) return false;
  }
  return sizeof s_athlonMP <= 55;
}
static_assert(NamesFit());

const ModelRow& FindRow(int32_t maker, int32_t family, int32_t model) {
  for (const ModelRow& row : s_models) {
    if (row.maker != ANY && row.maker != maker) continue;
    if (row.family != ANY && row.family != family) continue;
    if (row.model != ANY && row.model != model) continue;
    return row;
  }
  return s_models[sizeof s_models / sizeof s_models[0] - 1];
}

}  // namespace

// The extended fields grew after the tables were made: a processor that
// uses them would otherwise be given the name of an old one that shares
// its low family and model bits.
bool CSCPUInfo::NewerThanTables() const {
  return (family == 6 && extModel != 0) || (family == 15 && extFamily != 0);
}

bool CSCPUInfo::LookUpModelName() {
  int32_t fullFamily = family == 15 ? family + extFamily : family;
  int32_t fullModel = (family == 6 || family == 15) ? (extModel << 4 | model) : model;
  const ModelRow& row = FindRow(maker, fullFamily, fullModel);
  if (!row.listed && NewerThanTables() && ReadBrandString()) return false;

  const char* text = row.name;
  if (maker == CS_MAKER_AMD && fullFamily == 6 && fullModel == 8 && amdMultiProcessor) text = s_athlonMP;
  memcpy(name, text, strlen(text) + 1);
  return row.listed;
}
