// The form registry: for every form type an archive may hold, the version it
// must carry, whether it is a table of entries or a single block, and the
// function that brings one entry into native byte order.
#pragma once
#include <cstdint>

class UtEndian;

// Four characters read from the most significant byte: "DtFm" is 0x4474466D.
typedef uint32_t RsFormType;

constexpr RsFormType RsMakeFormType(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
         uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// Converts one entry of length bytes to native order in place; negative on
// failure (an entry that does not hold together is refused unchanged).
typedef int (*RsFormFixup)(void* entry, const UtEndian* converter, uint32_t length);

enum : uint16_t { RS_FORM_KIND_TABLE = 0, RS_FORM_KIND_BLOCK = 1 };

struct RsFormRegRow {
  RsFormType formType;
  uint8_t majorVersion;
  uint8_t minorVersion;
  uint16_t kind;  // RS_FORM_KIND_*; the reader refuses any other value
  RsFormFixup fixup;  // none for single blocks

  // The version word a form of this type must carry: generation 1 in the
  // top nibble, then major and minor.
  uint32_t GetVersion() const { return 0x10000000u | uint32_t(majorVersion) << 8 | minorVersion; }
};
static_assert(sizeof(RsFormRegRow) == 12);

// One registry as a manager knows it.
struct RsFormRegListEntry {
  RsFormRegRow* rows;
  uint32_t count;
};

uint32_t      RsFormRegistryGetCount();
RsFormRegRow* RsFormRegistryGetTable();  // sorted by form type on first use
int           RsFormRegistrySort(RsFormRegRow* rows, uint32_t count);
int           RsFormRegistryFind(RsFormRegRow* rows, uint32_t count, RsFormType type, RsFormRegRow** row);
uint32_t      RsGetFormVersion(RsFormType type);  // 0 for a type the engine lacks
