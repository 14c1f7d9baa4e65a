// Support for the table and store tests: sample cell values (for each
// element type a value made from a seed, a check that a value is still that
// sample, and a change deep inside it, in a nested dictionary, table or store
// where the type has one, so that a copy sharing anything with its source
// shows), and failure labels collected inside leak-checked work.
#pragma once
#include "MpVector3D.h"
#include "R0Hash.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtString.h"
#include "UtTable.h"
#include "UtTableArray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// Labels of the checks that failed inside leak-checked work; they are
// asserted afterwards, so that no failure message lands in the reset heap.
struct SqFailures {
  const char* labels[16];
  int count = 0;
  void Check(bool ok, const char* label) {
    if (!ok && count < 16) labels[count++] = label;
  }
};

inline ::testing::AssertionResult SqNoFailures(const SqFailures& f) {
  if (f.count == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  for (int i = 0; i < f.count; ++i) result << f.labels[i] << "; ";
  return result;
}

inline UtString SqStr(const char* text) { return UtString(text, R0_STRING_ANSI); }

inline bool SqIs(const UtString& s, const char* text) {
  return strcmp(const_cast<UtString&>(s).GetCString(), text) == 0;
}

inline UtString SqNumbered(const char* prefix, int seed) {
  char text[32];
  snprintf(text, sizeof text, "%s%d", prefix, seed);
  return SqStr(text);
}

template <typename T> struct SqSample;

template <> struct SqSample<unsigned long> {
  static unsigned long Make(int s) { return (unsigned long)s; }
  static bool Matches(const unsigned long& v, int s) { return v == (unsigned long)s; }
  static void Mutate(unsigned long& v) { v = 999; }
};
template <> struct SqSample<long> {
  static long Make(int s) { return -s; }
  static bool Matches(const long& v, int s) { return v == -s; }
  static void Mutate(long& v) { v = 999; }
};
template <> struct SqSample<float> {
  static float Make(int s) { return s + 0.5f; }
  static bool Matches(const float& v, int s) { return v == s + 0.5f; }
  static void Mutate(float& v) { v = 999; }
};
template <> struct SqSample<UtString> {
  static UtString Make(int s) { return SqNumbered("text ", s); }
  static bool Matches(const UtString& v, int s) {
    UtString expected = Make(s);
    return SqIs(v, expected.GetCString());
  }
  static void Mutate(UtString& v) { v = SqStr("changed"); }
};
template <> struct SqSample<MpVector3D> {
  static MpVector3D Make(int s) { return {float(s), float(s + 1), float(s + 2)}; }
  static bool Matches(const MpVector3D& v, int s) { return v.x == s && v.y == s + 1 && v.z == s + 2; }
  static void Mutate(MpVector3D& v) { v.y = 999; }
};

// {1: s, 2: {3: "nested s"}}
template <> struct SqSample<UtDict> {
  static UtDict Make(int s) {
    UtDict d;
    d[1].SetU32((unsigned long)s);
    d[2].GetUtDict()[3].SetUtString(SqNumbered("nested ", s));
    return d;
  }
  static bool Matches(const UtDict& d, int s) {
    if (d.GetType(1) != UT_TYPE_ULONG || d.at(1).GetU32() != (unsigned long)s) return false;
    if (d.GetType(2) != UT_TYPE_UTDICT || d.at(2).GetUtDict().GetType(3) != UT_TYPE_STRING) return false;
    UtString expected = SqNumbered("nested ", s);
    return SqIs(d.at(2).GetUtDict().at(3).GetUtString(), expected.GetCString());
  }
  static void Mutate(UtDict& d) { d[2].GetUtDict()[3].GetUtString() = SqStr("changed"); }
};

// A store: row 0 of field "n" holds s, the root's own "title" a text, and
// an appended child "kid" holds s in row 0 of its "n".
template <> struct SqSample<UtData> {
  static uint32_t N() { return R0HashString("n"); }
  static uint32_t Kid() { return R0HashString("kid"); }
  static UtData Make(int s) {
    UtData d;
    d.SetValue(nullptr, N(), UtVariant((unsigned long)s), 0);
    d.SetValue(nullptr, R0HashString("title"), UtVariant(SqNumbered("title ", s)), -1);
    UtDict* kid = d.AppendUtData(nullptr, SqStr("kid"), UtData());
    d.SetValue(kid, N(), UtVariant((unsigned long)s), 0);
    return d;
  }
  static bool Matches(const UtData& constData, int s) {
    UtData& d = const_cast<UtData&>(constData);  // reads need no change, but the store's API is not const
    UtVariant v;
    if (d.GetValue(nullptr, N(), v, 0).GetType() != UT_TYPE_ULONG || v.GetU32() != (unsigned long)s) return false;
    UtString title = SqNumbered("title ", s);
    d.GetValue(nullptr, R0HashString("title"), v, -1);
    if (v.GetType() != UT_TYPE_STRING || !SqIs(v.GetUtString(), title.GetCString())) return false;
    UtDict* root = d.GetRecord();
    if (root->GetType(Kid()) != UT_TYPE_UTDICT) return false;
    return d.GetValue(&(*root)[Kid()].GetUtDict(), N(), v, 0).GetU32() == (unsigned long)s;
  }
  static void Mutate(UtData& d) {
    d.SetValue(&(*d.GetRecord())[Kid()].GetUtDict(), N(), UtVariant((unsigned long)999), 0);
  }
};

// A table of three columns: unsigned long s, a dictionary sample and a
// store sample, one row.
template <> struct SqSample<UtTable> {
  static UtTable Make(int s) {
    UtTable t;
    t.SetU32Cell(0, uint32_t(t.AddColumn<unsigned long>(5)), (unsigned long)s);
    t.AppendColumn(UtTableArrayCreate(UT_TYPE_UTDICT), 6);
    Dicts(t)[0] = SqSample<UtDict>::Make(s);
    t.SetDataCell(0, uint32_t(t.AddColumn<UtData>(7)), SqSample<UtData>::Make(s));
    return t;
  }
  static UtTable::TypedArray<UtDict>& Dicts(const UtTable& t) {
    return *static_cast<UtTable::TypedArray<UtDict>*>(const_cast<UtTable&>(t).GetColumn(1));
  }
  static bool Matches(const UtTable& t, int s) {
    unsigned long u = 0;
    if (t.GetColumnCount() != 3 || t.GetRowCount() != 1) return false;
    if (t.GetU32Cell(0, 0, u) != 0 || u != (unsigned long)s) return false;
    if (t.GetColumnType(1) != UT_TYPE_UTDICT || !SqSample<UtDict>::Matches(Dicts(t)[0], s)) return false;
    UtData* data = const_cast<UtTable&>(t).GetDataCellRef(0, 2);
    return data && SqSample<UtData>::Matches(*data, s);
  }
  static void Mutate(UtTable& t) {
    SqSample<UtDict>::Mutate(Dicts(t)[0]);
    SqSample<UtData>::Mutate(*t.GetDataCellRef(0, 2));
  }
};

// An element array: two elements (s, s + 1) and a default value (s + 100).
template <typename T> struct SqSample<UtTable::TypedArray<T>> {
  static UtTable::TypedArray<T> Make(int s) {
    UtTable::TypedArray<T> a;
    a.SetDefault(SqSample<T>::Make(s + 100));
    a.Resize(2);
    a[0] = SqSample<T>::Make(s);
    a[1] = SqSample<T>::Make(s + 1);
    return a;
  }
  static bool Matches(const UtTable::TypedArray<T>& a, int s) {
    return a.GetSize() == 2 && SqSample<T>::Matches(a[0], s) && SqSample<T>::Matches(a[1], s + 1) &&
           a.GetDefault() && SqSample<T>::Matches(*a.GetDefault(), s + 100);
  }
  static void Mutate(UtTable::TypedArray<T>& a) { SqSample<T>::Mutate(a[0]); }
};
