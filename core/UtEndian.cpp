// The byte-reversing converters and the choice of converter for a pair of
// byte orders. Values are reversed as bytes in memory and never loaded as
// floating point, so every bit pattern (NaN payloads included) survives.
#include "UtEndian.h"

#include <cstring>

static void ReverseBytes(void* value, size_t size) {
  uint8_t* p = static_cast<uint8_t*>(value);
  for (size_t i = 0, j = size - 1; i < j; ++i, --j) {
    uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

void UtEndianReverse::ConvertDouble(double* value) const { ReverseBytes(value, 8); }
void UtEndianReverse::ConvertInt64(int64_t* value) const { ReverseBytes(value, 8); }
void UtEndianReverse::ConvertUInt64(uint64_t* value) const { ReverseBytes(value, 8); }
void UtEndianReverse::ConvertFloat(float* value) const { ReverseBytes(value, 4); }
void UtEndianReverse::ConvertInt32(int32_t* value) const { ReverseBytes(value, 4); }
void UtEndianReverse::ConvertUInt32(uint32_t* value) const { ReverseBytes(value, 4); }
void UtEndianReverse::ConvertInt16(int16_t* value) const { ReverseBytes(value, 2); }
void UtEndianReverse::ConvertUInt16(uint16_t* value) const { ReverseBytes(value, 2); }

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
