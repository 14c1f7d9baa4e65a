// UtVariant: the engine's tagged value. A typed access never fails: an empty
// variant becomes the asked kind, another kind traces and yields a default.
#pragma once
#include <cstdint>

class UtString;
class UtDict;
class UtTable;
class UtData;
struct UtVector3D;

// Type tags; an odd tag (tag + 1) names an array of the even kind below it,
// which only table columns hold.
enum : uint32_t {
  UT_TYPE_NONE = 0,
  UT_TYPE_ULONG = 2,
  UT_TYPE_SLONG = 4,
  UT_TYPE_FLOAT = 6,
  UT_TYPE_STRING = 8,
  UT_TYPE_VECTOR3D = 10,
  UT_TYPE_UTDICT = 12,
  UT_TYPE_UTTABLE = 14,
  UT_TYPE_UTDATA = 16,
  UT_TYPE_VOIDPTR = 18,
};

// Declared storage of the two largest kinds. The value area is sized by
// them, so the variant needs no complete type of what it may hold.
constexpr uint32_t SIZEOF_UTDICT = 28;
constexpr uint32_t SIZEOF_UTDATA = 68;

class UtVariant {
public:
  UtVariant();
  UtVariant(unsigned long value);
  UtVariant(long value);
  UtVariant(float value);
  UtVariant(const UtString& value);
  UtVariant(const UtVector3D& value);
  UtVariant(const UtDict& value);
  UtVariant(const UtTable& value);
  UtVariant(const UtData& value);
  UtVariant(void* value);
  UtVariant(const UtVariant& other);  // UtVariantCopy
  ~UtVariant();

  // Assigns through this variant's getter of the source's kind: an empty
  // variant takes the kind, another kind keeps its own value.
  UtVariant& operator=(const UtVariant& other);

  uint32_t GetType() const { return m_type; }
  int ChangeType(uint32_t tag);
  void Reset();

  // Getters: the value of this kind; an empty variant first becomes the
  // kind with a zero or empty value. On another kind they trace and hand
  // out a scratch copy of the default, made afresh on every mismatch, so
  // that what a caller writes to it is lost and the shared default stays.
  unsigned long& GetU32();
  long& GetS32();
  float& GetF32();
  UtString& GetUtString();
  UtVector3D& GetMpVector3D();
  UtDict& GetUtDict();
  UtTable& GetUtTable();
  UtData& GetUtData();
  void*& GetVoidPtr();
  unsigned long GetU32Value();
  long GetS32Value();
  float GetF32Value();
  void* GetVoidPtrValue();

  // Read-only forms: never change the variant; an empty variant or another
  // kind traces and yields the shared default.
  unsigned long GetU32() const;
  long GetS32() const;
  float GetF32() const;
  const UtString& GetUtString() const;
  const UtVector3D& GetMpVector3D() const;
  const UtDict& GetUtDict() const;
  const UtTable& GetUtTable() const;
  const UtData& GetUtData() const;
  void* GetVoidPtr() const;

  // Setters: an empty variant or one of the kind takes the value; another
  // kind traces the getter's message and keeps its own.
  UtVariant& SetU32(unsigned long value);
  UtVariant& SetS32(long value);
  UtVariant& SetF32(float value);
  UtVariant& SetUtString(const UtString& value);
  UtVariant& SetMpVector3D(const UtVector3D& value);
  UtVariant& SetUtDict(const UtDict& value);
  UtVariant& SetUtTable(const UtTable& value);
  UtVariant& SetUtData(const UtData& value);
  UtVariant& SetVoidPtr(void* value);
  UtVariant& AddF32(float value);

private:
  template <typename T> T& Value();
  template <typename T> const T& Value() const;
  template <typename T> T* Take();
  template <typename T> T& Get();
  template <typename T> const T& Read() const;
  template <typename T> UtVariant& Set(const T& value);
  template <typename T> void Construct(const T& value);
  void CopyFrom(const UtVariant& other);

  uint32_t m_type;
  alignas(8) unsigned char m_value[SIZEOF_UTDATA];
};
