// Byte-order converters: one serialiser writes and one reader reads the
// engine's binary formats in either byte order through these objects. Every
// conversion works in place; the converters are stateless shared instances.
#pragma once
#include <cstdint>

// Byte-order codes.
enum : int { UT_ENDIAN_BIG = 0, UT_ENDIAN_LITTLE = 1, UT_ENDIAN_NATIVE = 2 };

class UtEndian {
public:
  virtual void ConvertDouble(double* value) const = 0;
  virtual void ConvertInt64(int64_t* value) const = 0;
  virtual void ConvertUInt64(uint64_t* value) const = 0;
  virtual void ConvertFloat(float* value) const = 0;
  virtual void ConvertInt32(int32_t* value) const = 0;
  virtual void ConvertUInt32(uint32_t* value) const = 0;
  virtual void ConvertInt16(int16_t* value) const = 0;
  virtual void ConvertUInt16(uint16_t* value) const = 0;
  virtual int GetSourceOrder() const = 0;
  virtual int GetTargetOrder() const = 0;

  // (0, 2) big to native, (1, 2) little to native; any source 0 to 2 with
  // target 0 native to big, with target 1 native to little; null otherwise,
  // (2, 2) included.
  static const UtEndian* GetConverter(int from, int to);

  // True when this converter reverses byte order: hot loops over many
  // fields convert inline through Swap32 instead of a call per field.
  bool Reverses() const { return m_reverses; }
  uint32_t Swap32(uint32_t value) const { return m_reverses ? __builtin_bswap32(value) : value; }

protected:
  explicit constexpr UtEndian(bool reverses) : m_reverses(reverses) {}
  ~UtEndian() = default;

private:
  bool m_reverses;
};

// Leaves every value as it is: the machine is little-endian.
class UtEndianKeep : public UtEndian {
public:
  constexpr UtEndianKeep() : UtEndian(false) {}
  void ConvertDouble(double*) const override {}
  void ConvertInt64(int64_t*) const override {}
  void ConvertUInt64(uint64_t*) const override {}
  void ConvertFloat(float*) const override {}
  void ConvertInt32(int32_t*) const override {}
  void ConvertUInt32(uint32_t*) const override {}
  void ConvertInt16(int16_t*) const override {}
  void ConvertUInt16(uint16_t*) const override {}
};

// Reverses the bytes of every value; an 8-byte value as a whole.
class UtEndianReverse : public UtEndian {
public:
  constexpr UtEndianReverse() : UtEndian(true) {}
  void ConvertDouble(double* value) const override;
  void ConvertInt64(int64_t* value) const override;
  void ConvertUInt64(uint64_t* value) const override;
  void ConvertFloat(float* value) const override;
  void ConvertInt32(int32_t* value) const override;
  void ConvertUInt32(uint32_t* value) const override;
  void ConvertInt16(int16_t* value) const override;
  void ConvertUInt16(uint16_t* value) const override;
};

class UtEndianLToN final : public UtEndianKeep {
public:
  int GetSourceOrder() const override { return UT_ENDIAN_LITTLE; }
  int GetTargetOrder() const override { return UT_ENDIAN_NATIVE; }
};

class UtEndianNToL final : public UtEndianKeep {
public:
  int GetSourceOrder() const override { return UT_ENDIAN_NATIVE; }
  int GetTargetOrder() const override { return UT_ENDIAN_LITTLE; }
};

class UtEndianBToN final : public UtEndianReverse {
public:
  int GetSourceOrder() const override { return UT_ENDIAN_BIG; }
  int GetTargetOrder() const override { return UT_ENDIAN_NATIVE; }
};

class UtEndianNToB final : public UtEndianReverse {
public:
  int GetSourceOrder() const override { return UT_ENDIAN_NATIVE; }
  int GetTargetOrder() const override { return UT_ENDIAN_BIG; }
};
