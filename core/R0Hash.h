// Key ids and hashes: the CRC-32 that turns names into 32-bit key ids, and
// a 64-bit CRC offered beside it.
#pragma once
#include <cstdint>

// CRC-32 of length bytes (the zlib / IEEE 802.3 CRC); 0 for length <= 0.
uint32_t R0HashCRC32(const void* data, int32_t length);

// Continues a CRC-32 from an earlier result, so that chained calls give the
// CRC of the concatenated bytes. R0HashCRC32 is this with crc 0.
uint32_t R0HashCRC32Update(uint32_t crc, int32_t length, const void* data);

// CRC-32 of a terminated 8-bit text, up to its terminator.
uint32_t R0HashString(const char* text);

// 64-bit CRC (reflected polynomial 0x95AC9329AC4BC9B5, all-ones start, no
// final xor) of length bytes.
uint64_t R0HashCRC64(const void* data, int32_t length);
