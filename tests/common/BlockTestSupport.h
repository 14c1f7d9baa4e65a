// Shared by the block tests: converters, blocks copied out of the engine
// heap, a copy that ends right before an inaccessible page (so a read past
// the end faults), trace capture, and a dictionary holding every kind of
// value with a table holding every kind of column.
#pragma once
#include "MpVector3D.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "RsDictRes.h"
#include "RsTableRes.h"
#include "SqTraceCapture.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtEndian.h"
#include "UtString.h"
#include "UtTableArray.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace blocktest {

using Bytes = std::vector<uint8_t>;

// The two To converters lead from native order to a named one, the direction DictBlock and
// TableBlock need because they write a block from a live object. The two From converters lead
// back, for code that reads such a block's bytes.
inline const UtEndian* ToBig() { return UtEndian::GetConverter(UT_ENDIAN_NATIVE, UT_ENDIAN_BIG); }
inline const UtEndian* ToLittle() { return UtEndian::GetConverter(UT_ENDIAN_NATIVE, UT_ENDIAN_LITTLE); }
inline const UtEndian* FromBig() { return UtEndian::GetConverter(UT_ENDIAN_BIG, UT_ENDIAN_NATIVE); }
inline const UtEndian* FromLittle() { return UtEndian::GetConverter(UT_ENDIAN_LITTLE, UT_ENDIAN_NATIVE); }

inline uint32_t Key(const char* name) { return R0HashString(name); }
inline UtString Ansi(const char* text) { return UtString(text, R0_STRING_ANSI); }
// Takes the length from the record instead of stopping at a zero byte, so embedded zeros survive.
// The data is read as single bytes; nothing converts a wide string.
inline std::string Text(const UtString& s) {
  const R0String* r = s.GetRecord();
  return std::string(reinterpret_cast<const char*>(r->data), r->length);
}

// Takes over the block: once copied it goes back to the engine heap, so the caller's pointer is
// dead afterwards. The block must not be null, and size must be the one its creator reported.
inline Bytes Take(void* block, uint32_t size) {
  Bytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
  RsResourceFreeData(block);
  return bytes;
}
// A block that could not be created comes back as an empty vector, so a test can check for failure
// with empty().
inline Bytes DictBlock(const UtDict& dict, const UtEndian* converter) {
  uint32_t size = 0;
  void* block = RsDictResCreate(&dict, converter, &size);
  return block ? Take(block, size) : Bytes();
}
inline Bytes TableBlock(const UtTable& table, const UtEndian* converter) {
  uint32_t size = 0;
  void* block = RsTableResCreate(&table, converter, &size);
  return block ? Take(block, size) : Bytes();
}

// The bytes, ending exactly where a no-access page begins.
class Guarded {
public:
  explicit Guarded(const Bytes& bytes) : m_size(uint32_t(bytes.size())) {
    const uint32_t page = 4096;
    // Rounds the size up to whole pages and adds one page for the guard. 10 bytes give 4096 + 4096
    // = 8192, 4096 bytes also give 8192, and 0 bytes give the guard page alone.
    m_span = (m_size + page - 1) / page * page + page;
    m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, m_span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(m_base + m_span - page, page, PAGE_NOACCESS, &old);
    // Sets the data flush against the guard page, so 10 bytes start at offset 4086. The start is
    // therefore aligned only as far as the size is.
    m_data = m_base + m_span - page - m_size;
    // With no bytes m_data is the first address of the guard page, where nothing may be read or
    // written.
    if (m_size) memcpy(m_data, bytes.data(), m_size);
  }
  // MEM_RELEASE demands a size of 0 and gives back the whole reservation, guard page included.
  ~Guarded() { VirtualFree(m_base, 0, MEM_RELEASE); }
  // A copy would share m_base and release it twice.
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  uint8_t* data() { return m_data; }
  uint32_t size() const { return m_size; }
  // Copies the present contents, so changes made in place through data() show up here.
  Bytes bytes() const { return Bytes(m_data, m_data + m_size); }

private:
  uint8_t* m_base;
  uint8_t* m_data;
  uint32_t m_size;
  uint32_t m_span;
};

// Collects trace lines while it lives.
using TraceCapture = SqTraceCapture;

// Callers name T because a braced list gives the compiler nothing to deduce it from.
template <typename T> UtTable::TypedArray<T> ArrayOf(std::vector<T> elements) {
  return UtTable::TypedArray<T>(elements);
}

// Three rows; every column class; array cells of 0, 1 and 3 elements; a
// column default, and an array column whose default array is not empty.
inline UtTable RichTable() {
  using std::vector;
  UtTable table;
  uint32_t key = 100;
  // Keys follow the order of the calls, from 100 for the first column to 115 for the last.
  // Inserting a column in the middle renumbers those after it, so add new ones at the end.
  auto add = [&](UtTable::Array* column) { table.AppendColumn(column, key++); };

  auto* u32 = new UtTable::TypedArray<unsigned long>(vector<unsigned long>{1, 0xFFFFFFFFul, 0x80000000ul}, 7ul);
  add(u32);
  add(new UtTable::TypedArray<long>(vector<long>{-1, 0, 0x7FFFFFFF}));
  // -0.0f compares equal to 0.0f, so a lost sign shows only when the bits are compared.
  add(new UtTable::TypedArray<float>(vector<float>{1.5f, -0.0f, 3.25e10f}));
  add(new UtTable::TypedArray<UtString>(
      vector<UtString>{Ansi(""), Ansi("abcde"), UtString(L"AB")}, Ansi("dflt")));
  add(new UtTable::TypedArray<MpVector3D>(vector<MpVector3D>{{1, 2, 3}, {-4, 5.5f, 0}, {0, 0, 1e-3f}}));

  // The first dictionary stays empty, the second holds one number, and the third a string and a
  // nested dictionary. The dictionary array cells further down reuse all three.
  vector<UtDict> dicts(3);
  dicts[1][Key("a")].SetU32(1);
  dicts[2][Key("s")].SetUtString(Ansi("nested"));
  dicts[2][Key("d")].GetUtDict()[Key("x")].SetF32(2.0f);
  UtDict dictDefault;
  // No row has this key, so a default mistaken for a row's value can be told apart.
  dictDefault[Key("only in the default")].SetU32(9);
  add(new UtTable::TypedArray<UtDict>(dicts, dictDefault));

  vector<UtTable> tables(3);
  tables[1].AddColumn<long>(5);
  tables[1].SetS32Cell(1, 0, -9);
  add(new UtTable::TypedArray<UtTable>(tables));

  vector<UtData> stores(3);
  // Only the third store is filled, with one value set at row -1 and one at row 0; the other two
  // stay empty.
  stores[2].SetValue(nullptr, Key("score"), UtVariant(12ul), -1);
  stores[2].SetValue(nullptr, Key("row field"), UtVariant(Ansi("r0")), 0);
  add(new UtTable::TypedArray<UtData>(stores));

  using A = UtTable::TypedArray<unsigned long>;
  add(new UtTable::TypedArray<A>(vector<A>{ArrayOf<unsigned long>({}), ArrayOf<unsigned long>({4}),
                                           ArrayOf<unsigned long>({1, 2, 3})}));
  using L = UtTable::TypedArray<long>;
  // This cell's array carries an element default of its own, -5, apart from the column's default,
  // which is the whole array {8, 9}.
  L withDefault(vector<long>{-2}, -5);
  add(new UtTable::TypedArray<L>(vector<L>{withDefault, ArrayOf<long>({}), ArrayOf<long>({-1, -2, -3})},
                                 ArrayOf<long>({8, 9})));
  using F = UtTable::TypedArray<float>;
  add(new UtTable::TypedArray<F>(vector<F>{ArrayOf<float>({0.5f}), ArrayOf<float>({}), ArrayOf<float>({1, 2, 3})}));
  using S = UtTable::TypedArray<UtString>;
  add(new UtTable::TypedArray<S>(
      vector<S>{ArrayOf<UtString>({}), ArrayOf<UtString>({Ansi("one")}),
                ArrayOf<UtString>({Ansi("x"), UtString(L"wide"), Ansi("four")})}));
  using V = UtTable::TypedArray<MpVector3D>;
  add(new UtTable::TypedArray<V>(vector<V>{ArrayOf<MpVector3D>({{1, 1, 1}}), ArrayOf<MpVector3D>({}),
                                           ArrayOf<MpVector3D>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})}));
  using D = UtTable::TypedArray<UtDict>;
  add(new UtTable::TypedArray<D>(vector<D>{ArrayOf<UtDict>({}), ArrayOf<UtDict>({dicts[2]}),
                                           ArrayOf<UtDict>({dicts[0], dicts[1], dicts[2]})}));
  using T = UtTable::TypedArray<UtTable>;
  add(new UtTable::TypedArray<T>(vector<T>{ArrayOf<UtTable>({tables[1]}), ArrayOf<UtTable>({}),
                                           ArrayOf<UtTable>({tables[0], tables[1], tables[2]})}));
  using G = UtTable::TypedArray<UtData>;
  add(new UtTable::TypedArray<G>(vector<G>{ArrayOf<UtData>({}), ArrayOf<UtData>({stores[2]}),
                                           ArrayOf<UtData>({stores[0], stores[1], stores[2]})}));
  // The columns arrive with their elements already in them, so this count must agree with the
  // three that each one holds.
  table.SetRowCount(3);
  return table;
}

// Every kind of value a dictionary block holds, nested ones included.
inline UtDict RichDict() {
  UtDict dict;
  // Four different bytes, so a missed or doubled swap shows: reversed, the value reads 0xEFBEADDE.
  dict[Key("u32")].SetU32(0xDEADBEEF);
  dict[Key("s32")].SetS32(-123456);
  dict[Key("f32")].SetF32(-2.5f);
  dict[Key("ansi")].SetUtString(Ansi("hello"));
  dict[Key("wide")].SetUtString(UtString(L"h\u00e9llo"));
  dict[Key("empty")].SetUtString(Ansi(""));
  dict[Key("vector")].SetMpVector3D({1.0f, -2.0f, 0.25f});
  // The address is only a number to carry through a block; nothing may follow it.
  dict[Key("pointer")].SetVoidPtr(reinterpret_cast<void*>(0x1234));
  // The reference is used up before another key goes into dict, so it does not matter whether
  // adding one moves the entries.
  UtDict& nested = dict[Key("dict")].GetUtDict();
  nested[Key("inner")].SetS32(-1);
  nested[Key("deeper")].GetUtDict()[Key("text")].SetUtString(Ansi("deep"));
  // The table has dictionaries, tables and stores in its own cells, so this one value takes a
  // reader through several levels of nesting.
  dict[Key("table")].SetUtTable(RichTable());
  UtData store;
  store.SetValue(nullptr, Key("level"), UtVariant(3ul), -1);
  // Row 1 is set while row 0 never is, which leaves a gap before it.
  store.SetValue(nullptr, Key("speed"), UtVariant(1.25f), 1);
  dict[Key("store")].SetUtData(store);
  return dict;
}

}  // namespace blocktest
