// The byte-reversing converters and the choice of converter for a pair of
// byte orders. Values are reversed as bytes in memory and never loaded as
// floating point, so every bit pattern (NaN payloads included) survives.
#include "UtEndian.h"

#include <cstring>

static uint16_t Swap(uint16_t bits) { return __builtin_bswap16(bits); }
static uint32_t Swap(uint32_t bits) { return __builtin_bswap32(bits); }
static uint64_t Swap(uint64_t bits) { return __builtin_bswap64(bits); }

// Through an integer of the value's size, copied as bytes.
template <typename Word, typename T> static void Reverse(T* value) {
  static_assert(sizeof(Word) == sizeof(T));
  Word bits;
  memcpy(&bits, value, sizeof bits);
  bits = Swap(bits);
  memcpy(value, &bits, sizeof bits);
}

void UtEndianReverse::ConvertDouble(double* value) const { Reverse<uint64_t>(value); }
void UtEndianReverse::ConvertInt64(int64_t* value) const { Reverse<uint64_t>(value); }
void UtEndianReverse::ConvertUInt64(uint64_t* value) const { Reverse<uint64_t>(value); }
void UtEndianReverse::ConvertFloat(float* value) const { Reverse<uint32_t>(value); }
void UtEndianReverse::ConvertInt32(int32_t* value) const { Reverse<uint32_t>(value); }
void UtEndianReverse::ConvertUInt32(uint32_t* value) const { Reverse<uint32_t>(value); }
void UtEndianReverse::ConvertInt16(int16_t* value) const { Reverse<uint16_t>(value); }
void UtEndianReverse::ConvertUInt16(uint16_t* value) const { Reverse<uint16_t>(value); }

static const UtEndianLToN s_littleToNative{};
static const UtEndianBToN s_bigToNative{};
static const UtEndianNToB s_nativeToBig{};
static const UtEndianNToL s_nativeToLittle{};

// A source other than native is honoured only with a native target: every
// caller converts between a stored order and the machine's.
const UtEndian* UtEndian::GetConverter(int from, int to) {
  if (to == UT_ENDIAN_NATIVE) {
    if (from == UT_ENDIAN_BIG) return &s_bigToNative;
    if (from == UT_ENDIAN_LITTLE) return &s_littleToNative;
    return nullptr;
  }
  if (from < UT_ENDIAN_BIG || from > UT_ENDIAN_NATIVE) return nullptr;
  if (to == UT_ENDIAN_BIG) return &s_nativeToBig;
  if (to == UT_ENDIAN_LITTLE) return &s_nativeToLittle;
  return nullptr;
}
