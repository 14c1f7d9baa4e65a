// CRC-32 key ids and the 64-bit CRC, both byte by byte through a table.
// The tables are computed by the compiler, so hashing is safe from any
// thread and there is no first-call set-up.
#include "R0Hash.h"

#include <array>
#include <cstring>

namespace {

template <typename Word, Word Polynomial>
constexpr std::array<Word, 256> MakeReflectedTable() {
  std::array<Word, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    Word c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? Word(Polynomial ^ (c >> 1)) : Word(c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> s_crc32Table = MakeReflectedTable<uint32_t, 0xEDB88320u>();
constexpr std::array<uint64_t, 256> s_crc64Table = MakeReflectedTable<uint64_t, 0x95AC9329AC4BC9B5ull>();

}  // namespace

uint32_t R0HashCRC32Update(uint32_t crc, int32_t length, const void* data) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (int32_t i = 0; i < length; ++i) crc = s_crc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t R0HashCRC32(const void* data, int32_t length) { return R0HashCRC32Update(0, length, data); }

uint32_t R0HashString(const char* text) { return R0HashCRC32(text, int32_t(strlen(text))); }

uint64_t R0HashCRC64(const void* data, int32_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t crc = ~uint64_t(0);
  for (int32_t i = 0; i < length; ++i) crc = s_crc64Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}
