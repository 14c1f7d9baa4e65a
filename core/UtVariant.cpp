// UtVariant: values built in place in the value area, the per-kind defaults
// and the mismatch rules. A variant changes kind only from or to empty.
#include "UtVariant.h"

#include "UtVector3D.h"
#include "R0Debug.h"
#include "R0Memory.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtString.h"
#include "UtTable.h"

#include <new>
#include <type_traits>

// What each kind is called and what a mismatch traces: the getter's message
// and the shorter one of some read-only forms.
template <typename T> struct UtKind;

template <> struct UtKind<unsigned long> {
  static constexpr uint32_t tag = UT_TYPE_ULONG;
  static constexpr const char* mismatch = "UtVariant GetU32(): type is not UT_TYPE_ULONG, returning 0\n";
  static constexpr const char* readMismatch = mismatch;
};
template <> struct UtKind<long> {
  static constexpr uint32_t tag = UT_TYPE_SLONG;
  static constexpr const char* mismatch = "UtVariant GetS32(): type is not UT_TYPE_SLONG, returning 0\n";
  static constexpr const char* readMismatch = mismatch;
};
template <> struct UtKind<float> {
  static constexpr uint32_t tag = UT_TYPE_FLOAT;
  static constexpr const char* mismatch = "UtVariant GetF32(): type is not UT_TYPE_FLOAT, returning 0\n";
  static constexpr const char* readMismatch = mismatch;
};
template <> struct UtKind<UtString> {
  static constexpr uint32_t tag = UT_TYPE_STRING;
  static constexpr const char* mismatch =
      "UtVariant GetUtString: type is not UT_TYPE_STRING, returning empty string\n";
  static constexpr const char* readMismatch = mismatch;
};
template <> struct UtKind<UtVector3D> {
  static constexpr uint32_t tag = UT_TYPE_VECTOR3D;
  static constexpr const char* mismatch =
      "UtVariant GetMpVector3D: type is not UT_TYPE_VECTOR3D, returning zero vector\n";
  static constexpr const char* readMismatch =
      "UtVariant MpVector3D: type is not UT_TYPE_VECTOR3D, returning zero vector\n";
};
template <> struct UtKind<UtDict> {
  static constexpr uint32_t tag = UT_TYPE_UTDICT;
  static constexpr const char* mismatch = "UtVariant GetUtDict: type is not UT_TYPE_UTDICT, returning empty dict\n";
  static constexpr const char* readMismatch = "UtVariant UtDict: type is not UT_TYPE_UTDICT, returning empty dict\n";
};
template <> struct UtKind<UtTable> {
  static constexpr uint32_t tag = UT_TYPE_UTTABLE;
  static constexpr const char* mismatch =
      "UtVariant GetUtTable: type is not UT_TYPE_UTTABLE, returning empty table\n";
  static constexpr const char* readMismatch =
      "UtVariant UtTable: type is not UT_TYPE_UTTABLE, returning empty table\n";
};
template <> struct UtKind<UtData> {
  static constexpr uint32_t tag = UT_TYPE_UTDATA;
  static constexpr const char* mismatch = "UtVariant GetUtData: type is not UT_TYPE_UTDATA, returning empty data\n";
  static constexpr const char* readMismatch = "UtVariant UtData: type is not UT_TYPE_UTDATA, returning empty data\n";
};
template <> struct UtKind<void*> {
  static constexpr uint32_t tag = UT_TYPE_VOIDPTR;
  static constexpr const char* mismatch = "UtVariant GetVoidPtr: type is not UT_TYPE_VOIDPTR, returning 0\n";
  static constexpr const char* readMismatch = mismatch;
};

static_assert(sizeof(UtString) <= SIZEOF_UTDATA && alignof(UtString) <= 8);
static_assert(sizeof(UtVector3D) <= SIZEOF_UTDATA && alignof(UtVector3D) <= 8);
static_assert(sizeof(UtDict) <= SIZEOF_UTDATA && alignof(UtDict) <= 8);
static_assert(sizeof(UtTable) <= SIZEOF_UTDATA && alignof(UtTable) <= 8);
static_assert(sizeof(UtData) <= SIZEOF_UTDATA && alignof(UtData) <= 8);

// The shared defaults, built before main in this order and destroyed at
// exit in reverse. Nothing hands them out writable.
static const UtString s_defaultString;
static const UtDict s_defaultDict;
static const UtTable s_defaultTable;
static const UtData s_defaultData;

template <typename T> static const T& Default() {
  static const T zero{};  // the numbers, the zero vector and the null pointer
  return zero;
}
template <> const UtString& Default<UtString>() { return s_defaultString; }
template <> const UtDict& Default<UtDict>() { return s_defaultDict; }
template <> const UtTable& Default<UtTable>() { return s_defaultTable; }
template <> const UtData& Default<UtData>() { return s_defaultData; }

// What a getter hands out on a mismatch: a copy of the default made afresh
// each time, so a write through it is lost and never reaches the default.
// Objects are rebuilt in the global heap, so that the copy does not sit in
// a level heap that may be reset before the next mismatch.
template <typename T> static T& Scratch() {
  if constexpr (std::is_trivially_copyable_v<T>) {
    static T scratch;
    scratch = Default<T>();
    return scratch;
  } else {
    alignas(T) static unsigned char storage[sizeof(T)];
    static bool built = false;
    T* scratch = reinterpret_cast<T*>(storage);
    R0HeapID callerHeap = R0MemoryGetHeapID();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    if (built) scratch->~T();
    new (scratch) T(Default<T>());
    built = true;
    R0MemorySetHeapID(callerHeap);
    return *scratch;
  }
}

// Building a dictionary or a store in place reports its size against the
// declared storage, so that a grown class is noticed.
template <typename T> static void TraceBuildSize() {}
template <> void TraceBuildSize<UtDict>() {
  R0DebugPrintf("UtDict sizeof == %u, current SIZEOF_UTDICT == %u\n", unsigned(sizeof(UtDict)), SIZEOF_UTDICT);
}
template <> void TraceBuildSize<UtData>() {
  R0DebugPrintf("UtData sizeof == %u, current SIZEOF_UTDATA == %u\n", unsigned(sizeof(UtData)), SIZEOF_UTDATA);
}

template <typename T> T& UtVariant::Value() { return *std::launder(reinterpret_cast<T*>(m_value)); }
template <typename T> const T& UtVariant::Value() const {
  return *std::launder(reinterpret_cast<const T*>(m_value));
}

// Builds a copy of value in the empty value area. A store is copied by
// Assign, which leaves the new store's read-only flag clear.
template <typename T> void UtVariant::Construct(const T& value) {
  if constexpr (std::is_same_v<T, UtData>) {
    UtData* data = new (m_value) UtData();
    data->Assign(value);
  } else {
    new (m_value) T(value);
  }
  m_type = UtKind<T>::tag;
}

// The value as T when the variant holds T or was empty (it then becomes an
// empty T); null after the mismatch trace when it holds another kind.
template <typename T> T* UtVariant::Take() {
  if (m_type == UtKind<T>::tag) return &Value<T>();
  if (m_type != UT_TYPE_NONE) {
    R0DebugPrintf("%s", UtKind<T>::mismatch);
    return nullptr;
  }
  TraceBuildSize<T>();
  new (m_value) T();
  m_type = UtKind<T>::tag;
  return &Value<T>();
}

template <typename T> T& UtVariant::Get() {
  T* value = Take<T>();
  return value ? *value : Scratch<T>();
}

template <typename T> const T& UtVariant::Read() const {
  if (m_type == UtKind<T>::tag) return Value<T>();
  R0DebugPrintf("%s", UtKind<T>::readMismatch);
  return Default<T>();
}

template <typename T> UtVariant& UtVariant::Set(const T& value) {
  if (T* target = Take<T>()) *target = value;
  return *this;
}

UtVariant::UtVariant() : m_type(UT_TYPE_NONE) {}
UtVariant::UtVariant(unsigned long value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(long value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(float value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(const UtString& value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(const UtVector3D& value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(const UtDict& value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(const UtTable& value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(const UtData& value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(void* value) : m_type(UT_TYPE_NONE) { Construct(value); }
UtVariant::UtVariant(const UtVariant& other) : m_type(UT_TYPE_NONE) { CopyFrom(other); }
UtVariant::~UtVariant() { Reset(); }

// Builds a copy of other's value into this empty variant.
void UtVariant::CopyFrom(const UtVariant& other) {
  switch (other.m_type) {
    case UT_TYPE_ULONG: Construct(other.Value<unsigned long>()); break;
    case UT_TYPE_SLONG: Construct(other.Value<long>()); break;
    case UT_TYPE_FLOAT: Construct(other.Value<float>()); break;
    case UT_TYPE_STRING: Construct(other.Value<UtString>()); break;
    case UT_TYPE_VECTOR3D: Construct(other.Value<UtVector3D>()); break;
    case UT_TYPE_UTDICT: Construct(other.Value<UtDict>()); break;
    case UT_TYPE_UTTABLE: Construct(other.Value<UtTable>()); break;
    case UT_TYPE_UTDATA: Construct(other.Value<UtData>()); break;
    case UT_TYPE_VOIDPTR: Construct(other.Value<void*>()); break;
    default: break;  // an empty source gives an empty variant
  }
}

UtVariant& UtVariant::operator=(const UtVariant& other) {
  switch (other.m_type) {
    case UT_TYPE_NONE:
      R0DebugPrintf("UtVariant operator =, value of UtVariant is of type UT_TYPE_NONE");
      return *this;
    case UT_TYPE_ULONG: return Set(other.Value<unsigned long>());
    case UT_TYPE_SLONG: return Set(other.Value<long>());
    case UT_TYPE_FLOAT: return Set(other.Value<float>());
    case UT_TYPE_VOIDPTR: return Set(other.Value<void*>());
    case UT_TYPE_VECTOR3D: return Set(other.Value<UtVector3D>());
    default: break;
  }
  if (this == &other) return *this;  // the objects below would copy onto themselves
  switch (other.m_type) {
    case UT_TYPE_STRING: return Set(other.Value<UtString>());
    case UT_TYPE_UTDICT: return Set(other.Value<UtDict>());
    case UT_TYPE_UTTABLE: return Set(other.Value<UtTable>());
    case UT_TYPE_UTDATA: return Set(other.Value<UtData>());
    default: return *this;  // a variant holds no other tag
  }
}

void UtVariant::Reset() {
  switch (m_type) {
    case UT_TYPE_STRING: Value<UtString>().~UtString(); break;
    case UT_TYPE_UTDICT: Value<UtDict>().~UtDict(); break;
    case UT_TYPE_UTTABLE: Value<UtTable>().~UtTable(); break;
    case UT_TYPE_UTDATA: Value<UtData>().~UtData(); break;
    default: break;  // numbers, the vector and the pointer own nothing
  }
  m_type = UT_TYPE_NONE;
}

// The new kind starts from a copy of its default; tag 0 empties the variant.
int UtVariant::ChangeType(uint32_t tag) {
  if (tag == m_type) return 0;
  Reset();
  switch (tag) {
    case UT_TYPE_NONE: break;
    case UT_TYPE_ULONG: Construct(Default<unsigned long>()); break;
    case UT_TYPE_SLONG: Construct(Default<long>()); break;
    case UT_TYPE_FLOAT: Construct(Default<float>()); break;
    case UT_TYPE_STRING: Construct(Default<UtString>()); break;
    case UT_TYPE_VECTOR3D: Construct(Default<UtVector3D>()); break;
    case UT_TYPE_UTDICT: Construct(Default<UtDict>()); break;
    case UT_TYPE_UTTABLE: Construct(Default<UtTable>()); break;
    case UT_TYPE_UTDATA: Construct(Default<UtData>()); break;
    case UT_TYPE_VOIDPTR: Construct(Default<void*>()); break;
    default:
      R0DebugPrintf("ChangeType: unsupported type, shouldn't get here");
      return -3;
  }
  return 0;
}

unsigned long& UtVariant::GetU32() { return Get<unsigned long>(); }
long& UtVariant::GetS32() { return Get<long>(); }
float& UtVariant::GetF32() { return Get<float>(); }
UtString& UtVariant::GetUtString() { return Get<UtString>(); }
UtVector3D& UtVariant::GetMpVector3D() { return Get<UtVector3D>(); }
UtDict& UtVariant::GetUtDict() { return Get<UtDict>(); }
UtTable& UtVariant::GetUtTable() { return Get<UtTable>(); }
UtData& UtVariant::GetUtData() { return Get<UtData>(); }
void*& UtVariant::GetVoidPtr() { return Get<void*>(); }
unsigned long UtVariant::GetU32Value() { return Get<unsigned long>(); }
long UtVariant::GetS32Value() { return Get<long>(); }
float UtVariant::GetF32Value() { return Get<float>(); }
void* UtVariant::GetVoidPtrValue() { return Get<void*>(); }

unsigned long UtVariant::GetU32() const { return Read<unsigned long>(); }
long UtVariant::GetS32() const { return Read<long>(); }
float UtVariant::GetF32() const { return Read<float>(); }
const UtString& UtVariant::GetUtString() const { return Read<UtString>(); }
const UtVector3D& UtVariant::GetMpVector3D() const { return Read<UtVector3D>(); }
const UtDict& UtVariant::GetUtDict() const { return Read<UtDict>(); }
const UtTable& UtVariant::GetUtTable() const { return Read<UtTable>(); }
const UtData& UtVariant::GetUtData() const { return Read<UtData>(); }
void* UtVariant::GetVoidPtr() const { return Read<void*>(); }

UtVariant& UtVariant::SetU32(unsigned long value) { return Set(value); }
UtVariant& UtVariant::SetS32(long value) { return Set(value); }
UtVariant& UtVariant::SetF32(float value) { return Set(value); }
UtVariant& UtVariant::SetUtString(const UtString& value) { return Set(value); }
UtVariant& UtVariant::SetMpVector3D(const UtVector3D& value) { return Set(value); }
UtVariant& UtVariant::SetUtDict(const UtDict& value) { return Set(value); }
UtVariant& UtVariant::SetUtTable(const UtTable& value) { return Set(value); }
UtVariant& UtVariant::SetUtData(const UtData& value) { return Set(value); }
UtVariant& UtVariant::SetVoidPtr(void* value) { return Set(value); }

UtVariant& UtVariant::AddF32(float value) {
  if (float* target = Take<float>()) *target += value;
  return *this;
}
