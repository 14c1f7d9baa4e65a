// UtVariant: getters, read-only forms and setters per kind, the mismatch
// rules and their traces, assignment that keeps the target's kind, and
// ownership of what a variant holds.
#include "UtVariant.h"

#include "MpVector3D.h"
#include "R0Debug.h"
#include "SqHeapCheck.h"
#include "TableTestSupport.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtString.h"
#include "UtTable.h"

#include <gtest/gtest.h>

#include <cstring>

// Trace lines land in a fixed buffer, so that capturing allocates nothing
// in the heap a leak check is watching.
static char s_lines[16][160];
// Entries at or beyond this count are leftovers of earlier tests and must not be read. Its address
// also serves as the sample pointer of the VOIDPTR row.
static int s_lineCount;

// Lines after the sixteenth are dropped, and a line longer than 159 characters is cut, so an
// expected message must be shorter than that to match.
static void CaptureLine(const char* line) {
  if (s_lineCount < 16) snprintf(s_lines[s_lineCount++], sizeof s_lines[0], "%s", line);
}

// Whether the trace held exactly this one line besides the size diagnostics
// that building a dictionary or store in place writes.
static ::testing::AssertionResult TracedOnly(const char* expected) {
  // Any line that is neither a size diagnostic nor the expected text fails at once; the count then
  // catches a message that is missing or repeated. A null expectation means that nothing but size
  // diagnostics may appear. Texts are compared whole, including a trailing newline.
  int found = 0;
  for (int i = 0; i < s_lineCount; ++i) {
    if (strstr(s_lines[i], "sizeof ==")) continue;
    if (expected && strcmp(s_lines[i], expected) == 0) ++found;
    else return ::testing::AssertionFailure() << "unexpected trace: " << s_lines[i];
  }
  if (expected && found != 1) return ::testing::AssertionFailure() << "traced " << found << " times: " << expected;
  return ::testing::AssertionSuccess();
}

// The sink is global, so TearDown removes it to keep the traces of other tests out of this buffer.
// ClearTrace only resets the count, which lets one test check several steps separately.
class VariantTest : public ::testing::Test {
protected:
  void SetUp() override {
    s_lineCount = 0;
    R0DebugSetSink(CaptureLine);
  }
  void TearDown() override { R0DebugSetSink(nullptr); }
  void ClearTrace() { s_lineCount = 0; }
};

// GetCString is not const, hence the cast; it lets the helper take the const references that the
// read-only getters return.
static const char* Text(const UtString& s) { return static_cast<const char*>(const_cast<UtString&>(s).GetCString()); }

static UtString MakeString(const char* text) { return UtString(text, R0_STRING_ANSI); }

// One row per kind: its writable getter, its read-only form, a setter with
// a value unlike the default, and tests for the default and the set value.
struct KindCase {
  const char* name;
  uint32_t tag;
  // The parameter is not const, so the call picks the writable getter, which gives an empty
  // variant its kind. The same call through the const parameter of read picks the form that leaves
  // the variant alone.
  void (*get)(UtVariant&);
  void (*read)(const UtVariant&);
  void (*set)(UtVariant&);
  // Both tests take a const variant, so checking a value cannot turn an empty variant into the
  // kind being looked for.
  bool (*isDefault)(const UtVariant&);
  bool (*isSet)(const UtVariant&);
  // Expected from the setter as well: a mismatched set traces the getter's message, not one of its
  // own.
  const char* getMessage;
  // Kept apart from getMessage because the wording differs for some kinds: the vector's getter
  // says "GetMpVector3D" where the read-only form says "MpVector3D".
  const char* readMessage;
};

// The per-kind tests loop over this table, so a new row is covered by all of them. A set value has
// to differ from the kind's default, or isSet could not tell a stored value from an untouched one.
static const KindCase kKinds[] = {
    {"ULONG", UT_TYPE_ULONG, [](UtVariant& v) { v.GetU32(); }, [](const UtVariant& v) { v.GetU32(); },
     [](UtVariant& v) { v.SetU32(7); }, [](const UtVariant& v) { return v.GetU32() == 0; },
     [](const UtVariant& v) { return v.GetU32() == 7; },
     "UtVariant GetU32(): type is not UT_TYPE_ULONG, returning 0\n",
     "UtVariant GetU32(): type is not UT_TYPE_ULONG, returning 0\n"},
    {"SLONG", UT_TYPE_SLONG, [](UtVariant& v) { v.GetS32(); }, [](const UtVariant& v) { v.GetS32(); },
     [](UtVariant& v) { v.SetS32(-7); }, [](const UtVariant& v) { return v.GetS32() == 0; },
     [](const UtVariant& v) { return v.GetS32() == -7; },
     "UtVariant GetS32(): type is not UT_TYPE_SLONG, returning 0\n",
     "UtVariant GetS32(): type is not UT_TYPE_SLONG, returning 0\n"},
    {"FLOAT", UT_TYPE_FLOAT, [](UtVariant& v) { v.GetF32(); }, [](const UtVariant& v) { v.GetF32(); },
     [](UtVariant& v) { v.SetF32(1.5f); }, [](const UtVariant& v) { return v.GetF32() == 0.0f; },
     [](const UtVariant& v) { return v.GetF32() == 1.5f; },
     "UtVariant GetF32(): type is not UT_TYPE_FLOAT, returning 0\n",
     "UtVariant GetF32(): type is not UT_TYPE_FLOAT, returning 0\n"},
    {"STRING", UT_TYPE_STRING, [](UtVariant& v) { v.GetUtString(); }, [](const UtVariant& v) { v.GetUtString(); },
     [](UtVariant& v) { v.SetUtString(MakeString("x")); },
     [](const UtVariant& v) { return v.GetUtString().GetByteLength() == 0; },
     [](const UtVariant& v) { return strcmp(Text(v.GetUtString()), "x") == 0; },
     "UtVariant GetUtString: type is not UT_TYPE_STRING, returning empty string\n",
     "UtVariant GetUtString: type is not UT_TYPE_STRING, returning empty string\n"},
    {"VECTOR3D", UT_TYPE_VECTOR3D, [](UtVariant& v) { v.GetMpVector3D(); },
     [](const UtVariant& v) { v.GetMpVector3D(); }, [](UtVariant& v) { v.SetMpVector3D({1, 2, 3}); },
     [](const UtVariant& v) {
       const MpVector3D& p = v.GetMpVector3D();
       return p.x == 0 && p.y == 0 && p.z == 0;
     },
     [](const UtVariant& v) {
       const MpVector3D& p = v.GetMpVector3D();
       return p.x == 1 && p.y == 2 && p.z == 3;
     },
     "UtVariant GetMpVector3D: type is not UT_TYPE_VECTOR3D, returning zero vector\n",
     "UtVariant MpVector3D: type is not UT_TYPE_VECTOR3D, returning zero vector\n"},
    {"UTDICT", UT_TYPE_UTDICT, [](UtVariant& v) { v.GetUtDict(); }, [](const UtVariant& v) { v.GetUtDict(); },
     [](UtVariant& v) {
       // The dictionary is local and dies when the lambda returns, so the later check for 9 under
       // key 1 passes only if the variant holds a copy of its own.
       UtDict d;
       d[1].SetU32(9);
       v.SetUtDict(d);
     },
     [](const UtVariant& v) { return v.GetUtDict().empty(); },
     [](const UtVariant& v) { return v.GetUtDict().size() == 1 && v.GetUtDict().at(1).GetU32() == 9; },
     "UtVariant GetUtDict: type is not UT_TYPE_UTDICT, returning empty dict\n",
     "UtVariant UtDict: type is not UT_TYPE_UTDICT, returning empty dict\n"},
    {"UTTABLE", UT_TYPE_UTTABLE, [](UtVariant& v) { v.GetUtTable(); }, [](const UtVariant& v) { v.GetUtTable(); },
     [](UtVariant& v) { v.SetUtTable(SqSample<UtTable>::Make(4)); },
     [](const UtVariant& v) { return v.GetUtTable().GetColumnCount() == 0 && v.GetUtTable().GetRowCount() == 0; },
     [](const UtVariant& v) { return SqSample<UtTable>::Matches(v.GetUtTable(), 4); },
     "UtVariant GetUtTable: type is not UT_TYPE_UTTABLE, returning empty table\n",
     "UtVariant UtTable: type is not UT_TYPE_UTTABLE, returning empty table\n"},
    {"UTDATA", UT_TYPE_UTDATA, [](UtVariant& v) { v.GetUtData(); }, [](const UtVariant& v) { v.GetUtData(); },
     [](UtVariant& v) { v.SetUtData(SqSample<UtData>::Make(4)); },
     [](const UtVariant& v) { return const_cast<UtData&>(v.GetUtData()).GetRecord()->GetType(SqSample<UtData>::Kid()) == 0; },
     [](const UtVariant& v) { return SqSample<UtData>::Matches(v.GetUtData(), 4); },
     "UtVariant GetUtData: type is not UT_TYPE_UTDATA, returning empty data\n",
     "UtVariant UtData: type is not UT_TYPE_UTDATA, returning empty data\n"},
    {"VOIDPTR", UT_TYPE_VOIDPTR, [](UtVariant& v) { v.GetVoidPtr(); }, [](const UtVariant& v) { v.GetVoidPtr(); },
     [](UtVariant& v) { v.SetVoidPtr(&s_lineCount); }, [](const UtVariant& v) { return v.GetVoidPtr() == nullptr; },
     [](const UtVariant& v) { return v.GetVoidPtr() == &s_lineCount; },
     "UtVariant GetVoidPtr: type is not UT_TYPE_VOIDPTR, returning 0\n",
     "UtVariant GetVoidPtr: type is not UT_TYPE_VOIDPTR, returning 0\n"},
};

// A variant of a kind other than the case's: the unsigned 7, or for the
// unsigned case the long -5.
static UtVariant OtherKind(const KindCase& c) { return c.tag == UT_TYPE_ULONG ? UtVariant(-5L) : UtVariant(7UL); }

// The type is tested first, so the getter runs only on a matching variant. On any other it would
// add a trace line and return a zero.
static bool HoldsOtherKind(const KindCase& c, const UtVariant& v) {
  return c.tag == UT_TYPE_ULONG ? v.GetType() == UT_TYPE_SLONG && v.GetS32() == -5
                                : v.GetType() == UT_TYPE_ULONG && v.GetU32() == 7;
}

TEST_F(VariantTest, GetterOnEmptyBecomesTheKindWithItsZeroValue) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    ClearTrace();
    UtVariant v;
    // The getter's result is ignored; what counts is its side effect on the empty variant, which
    // takes the kind without a mismatch trace.
    c.get(v);
    EXPECT_EQ(v.GetType(), c.tag);
    EXPECT_TRUE(TracedOnly(nullptr));
    if (c.isDefault) {
      EXPECT_TRUE(c.isDefault(v));
    }
  }
}

TEST_F(VariantTest, ReadOnlyFormOnEmptyTracesAndStaysEmpty) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    ClearTrace();
    // Being const, the variant has no way to take on a kind, so the read must trace its message
    // and hand out a default held elsewhere.
    const UtVariant v;
    c.read(v);
    EXPECT_EQ(v.GetType(), UT_TYPE_NONE);
    EXPECT_TRUE(TracedOnly(c.readMessage));
  }
}

TEST_F(VariantTest, SetterOnEmptyOrSameKindStoresTheValue) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    ClearTrace();
    UtVariant v;
    c.set(v);
    EXPECT_EQ(v.GetType(), c.tag);
    if (c.isSet) {
      EXPECT_TRUE(c.isSet(v));
    }
    // The variant already has the kind now, so this pair covers the path on a filled variant. The
    // trace check at the end spans both rounds and the isSet read between them.
    c.get(v);
    c.set(v);
    EXPECT_EQ(v.GetType(), c.tag);
    EXPECT_TRUE(TracedOnly(nullptr));
  }
}

TEST_F(VariantTest, MismatchTracesAndKeepsTheVariantsOwnKindAndValue) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    UtVariant v = OtherKind(c);
    // A const name for the same variant, needed to reach the read-only overload while v stays
    // writable for the getter and the setter.
    const UtVariant& readOnly = v;
    ClearTrace();
    c.get(v);
    EXPECT_TRUE(TracedOnly(c.getMessage));
    ClearTrace();
    c.set(v);
    EXPECT_TRUE(TracedOnly(c.getMessage));
    ClearTrace();
    c.read(readOnly);
    EXPECT_TRUE(TracedOnly(c.readMessage));
    // Checked after all three accesses, so a change of kind or value by any one of them shows
    // here.
    EXPECT_TRUE(HoldsOtherKind(c, v));
  }
}

TEST_F(VariantTest, ChangeTypeStartsFromTheKindsDefault) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    // Starting from a filled variant shows that the old value is discarded, not converted: an
    // unsigned 7 changed to FLOAT must read 0, not 7.
    UtVariant v = OtherKind(c);
    EXPECT_EQ(v.ChangeType(c.tag), 0);
    EXPECT_EQ(v.GetType(), c.tag);
    if (c.isDefault) {
      EXPECT_TRUE(c.isDefault(v));
    }
    c.set(v);
    EXPECT_EQ(v.ChangeType(c.tag), 0);  // the same tag changes nothing
    if (c.isSet) {
      EXPECT_TRUE(c.isSet(v));
    }
    // Changing to UT_TYPE_NONE counts as success and empties the variant, unlike the rejected tags
    // in the next test, which also leave it empty but return a negative result.
    EXPECT_EQ(v.ChangeType(UT_TYPE_NONE), 0);
    EXPECT_EQ(v.GetType(), UT_TYPE_NONE);
  }
}

TEST_F(VariantTest, ChangeTypeToAnArrayOrUnknownTagLeavesItEmpty) {
  // On these tags the old value is lost as well: the variant starts as unsigned 3 and ends empty,
  // so a caller that gets a negative result cannot go on using what was there before.
  for (uint32_t tag : {3u, 17u, 20u}) {
    SCOPED_TRACE(tag);
    ClearTrace();
    UtVariant v(3UL);
    EXPECT_LT(v.ChangeType(tag), 0);
    EXPECT_EQ(v.GetType(), UT_TYPE_NONE);
    EXPECT_TRUE(TracedOnly("ChangeType: unsupported type, shouldn't get here"));
  }
}

TEST_F(VariantTest, ConstructionTakesTheValuesKind) {
  UtDict dict;
  dict[4].SetS32(-1);
  MpVector3D vector = {1, 2, 3};
  const struct {
    UtVariant v;
    uint32_t tag;
  } cases[] = {
      {UtVariant(), UT_TYPE_NONE},
      {UtVariant(2UL), UT_TYPE_ULONG},
      {UtVariant(-2L), UT_TYPE_SLONG},
      {UtVariant(2.5f), UT_TYPE_FLOAT},
      {UtVariant(MakeString("abc")), UT_TYPE_STRING},
      {UtVariant(vector), UT_TYPE_VECTOR3D},
      {UtVariant(dict), UT_TYPE_UTDICT},
      {UtVariant(UtTable()), UT_TYPE_UTTABLE},
      {UtVariant(UtData()), UT_TYPE_UTDATA},
      {UtVariant(static_cast<void*>(&dict)), UT_TYPE_VOIDPTR},
  };
  // The checks below address rows by position, so a row inserted or moved in the table means
  // renumbering them.
  for (const auto& c : cases) EXPECT_EQ(c.v.GetType(), c.tag);
  EXPECT_EQ(cases[1].v.GetU32(), 2u);
  EXPECT_EQ(cases[2].v.GetS32(), -2);
  EXPECT_EQ(cases[3].v.GetF32(), 2.5f);
  EXPECT_STREQ(Text(cases[4].v.GetUtString()), "abc");
  EXPECT_EQ(cases[5].v.GetMpVector3D().z, 3.0f);
  EXPECT_EQ(cases[6].v.GetUtDict().at(4).GetS32(), -1);
  // The pointer is stored as it is, so it still equals the address of the local dictionary, while
  // row 6 holds a dictionary of its own.
  EXPECT_EQ(cases[9].v.GetVoidPtr(), &dict);
}

// A mismatched unsigned read or write never disturbs the long it meets,
// nor what a later mismatch yields.
TEST_F(VariantTest, MismatchedNumberReadsGiveZeroAndKeepTheValue) {
  UtVariant v(-5L);
  // A mismatched read does not reinterpret the bits: -5 would show up as 4294967291 if it did.
  EXPECT_EQ(v.GetU32(), 0u);
  EXPECT_EQ(v.GetS32(), -5);
  // The 7 is dropped; the variant keeps both its kind and its -5.
  v.SetU32(7);
  EXPECT_EQ(v.GetType(), UT_TYPE_SLONG);
  EXPECT_EQ(v.GetS32(), -5);
  UtVariant other(1.0f);
  // Neither the converted value 1 nor the bit pattern of 1.0f comes back, but plain 0.
  EXPECT_EQ(other.GetU32Value(), 0u);
}

// Writes through what a mismatch hands out go nowhere: not into the next
// mismatch, not into the defaults that read-only forms and ChangeType use.
TEST_F(VariantTest, WritesThroughAMismatchedReferenceAreLost) {
  // Three separate variants, because the thing a mismatch hands out is not part of the variant
  // asked. Writing through a and reading through b shows whether a write survives from one
  // mismatch to the next.
  UtVariant a(1UL), b(2UL), c(3UL);
  a.GetS32() = 9;
  EXPECT_EQ(b.GetS32(), 0);
  a.GetUtString() = MakeString("spoiled");
  EXPECT_EQ(b.GetUtString().GetByteLength(), 0u);
  a.GetUtDict()[1].SetU32(1);
  EXPECT_TRUE(b.GetUtDict().empty());
  a.GetMpVector3D().x = 4;
  EXPECT_EQ(b.GetMpVector3D().x, 0.0f);
  a.GetVoidPtr() = &a;
  EXPECT_EQ(b.GetVoidPtrValue(), nullptr);
  a.GetUtTable().AddRow();
  EXPECT_EQ(b.GetUtTable().GetRowCount(), 0u);

  // Spoiled once more, since the reads through b above have already been given fresh values. What
  // c sees next must come from defaults that these writes cannot reach.
  a.GetUtDict()[2].SetU32(2);
  a.GetUtString() = MakeString("spoiled");
  const UtVariant& readOnly = c;
  EXPECT_TRUE(readOnly.GetUtDict().empty());
  EXPECT_EQ(readOnly.GetUtString().GetByteLength(), 0u);
  // Here c really becomes a dictionary, so it must start from an empty one and not from the entry
  // just written through a.
  EXPECT_EQ(c.ChangeType(UT_TYPE_UTDICT), 0);
  EXPECT_TRUE(c.GetUtDict().empty());
  EXPECT_EQ(c.ChangeType(UT_TYPE_STRING), 0);
  EXPECT_EQ(c.GetUtString().GetByteLength(), 0u);
}

TEST_F(VariantTest, AddF32) {
  UtVariant v;
  // On an empty variant the sum starts at 0 and the kind becomes FLOAT, so the first call gives
  // 2.5 and the second 5.0.
  v.AddF32(2.5f);
  EXPECT_EQ(v.GetType(), UT_TYPE_FLOAT);
  EXPECT_EQ(v.GetF32(), 2.5f);
  v.AddF32(2.5f);
  EXPECT_EQ(v.GetF32(), 5.0f);

  UtVariant other(4UL);
  ClearTrace();
  // The addition is lost: the unsigned 4 stays, and the only sign of it is the float getter's
  // mismatch message.
  other.AddF32(1.0f);
  EXPECT_EQ(other.GetU32(), 4u);
  EXPECT_TRUE(TracedOnly("UtVariant GetF32(): type is not UT_TYPE_FLOAT, returning 0\n"));
}

TEST_F(VariantTest, AssignmentKeepsTheTargetsKindUntilReset) {
  UtVariant text(MakeString("words"));
  UtVariant target(1.0f);
  ClearTrace();
  // Assignment never changes the kind of a filled target. The message names the string getter
  // because the source's kind decides what the target is asked for.
  target = text;
  EXPECT_EQ(target.GetType(), UT_TYPE_FLOAT);
  EXPECT_EQ(target.GetF32(), 1.0f);
  EXPECT_TRUE(TracedOnly("UtVariant GetUtString: type is not UT_TYPE_STRING, returning empty string\n"));

  // Only an empty target takes over the source's kind, so Reset is the way to assign a value of
  // another kind.
  target.Reset();
  target = text;
  EXPECT_EQ(target.GetType(), UT_TYPE_STRING);
  // Changing the source afterwards shows that the target holds its own text and not a shared
  // buffer.
  text.GetUtString() = MakeString("changed");
  EXPECT_STREQ(Text(target.GetUtString()), "words");
}

TEST_F(VariantTest, AssignmentOfTheSameKindTakesTheValue) {
  UtVariant target(3UL), source(8UL);
  target = source;
  EXPECT_EQ(target.GetU32(), 8u);

  UtVariant s1(MakeString("one")), s2(MakeString("two"));
  s1 = s2;
  EXPECT_STREQ(Text(s1.GetUtString()), "two");
  // Self-assignment must not release the string before it has been copied.
  s1 = s1;
  EXPECT_STREQ(Text(s1.GetUtString()), "two");
}

TEST_F(VariantTest, AssigningAnEmptyVariantChangesNothing) {
  UtVariant target(6L);
  // Assigning an empty variant does not clear the target: it keeps its 6 and a trace is written.
  // Clearing takes Reset or ChangeType(UT_TYPE_NONE).
  target = UtVariant();
  EXPECT_EQ(target.GetS32(), 6);
  EXPECT_TRUE(TracedOnly("UtVariant operator =, value of UtVariant is of type UT_TYPE_NONE"));
}

TEST_F(VariantTest, BuildingADictOrStoreInPlaceTracesItsSize) {
  UtVariant d, s;
  d.GetUtDict();
  s.GetUtData();
  // An assertion rather than an expectation, since the comparisons below would otherwise read
  // lines left over from an earlier test.
  ASSERT_GE(s_lineCount, 2);  // a new store then builds its root's "__schema" in place too
  char expected[2][96];
  // The first number follows the size in the current build, while 28 and 68 are fixed parts of the
  // message text.
  snprintf(expected[0], sizeof expected[0], "UtDict sizeof == %u, current SIZEOF_UTDICT == 28\n", unsigned(sizeof(UtDict)));
  snprintf(expected[1], sizeof expected[1], "UtData sizeof == %u, current SIZEOF_UTDATA == 68\n", unsigned(sizeof(UtData)));
  EXPECT_STREQ(s_lines[0], expected[0]);
  EXPECT_STREQ(s_lines[1], expected[1]);
}

TEST_F(VariantTest, CopyIsDeepAndAnEmptySourceCopiesSilently) {
  UtVariant tree;
  tree.GetUtDict()[1].GetUtDict()[2].SetUtString(MakeString("leaf"));
  UtVariant copy(tree);
  // One change replaces an existing leaf and the next adds a key, both two levels down. The
  // original's inner dictionary must still hold one entry, "leaf", so the nested levels were
  // copied too.
  copy.GetUtDict()[1].GetUtDict()[2].GetUtString() = MakeString("other");
  copy.GetUtDict()[1].GetUtDict()[3].SetU32(3);
  const UtDict& inner = tree.GetUtDict().at(1).GetUtDict();
  EXPECT_EQ(inner.size(), 1u);
  EXPECT_STREQ(Text(inner.at(2).GetUtString()), "leaf");

  ClearTrace();
  UtVariant empty;
  UtVariant emptyCopy(empty);
  EXPECT_EQ(emptyCopy.GetType(), UT_TYPE_NONE);
  // Copy construction from an empty variant writes no trace, whereas assigning one does. The count
  // is compared directly, so even a size diagnostic would fail here.
  EXPECT_EQ(s_lineCount, 0);
}

// A variant owns everything below it: a nested tree of dictionaries,
// strings, tables and stores, copied, assigned and destroyed, leaves no block.
TEST_F(VariantTest, NestedTreeIsReleasedWithoutLeaks) {
  R0DebugSetSink(nullptr);
  uint32_t left = SqBlocksLeftBy([] {
    UtVariant root;
    UtDict& top = root.GetUtDict();
    for (uint32_t i = 0; i < 8; ++i) {
      UtDict& child = top[i].GetUtDict();
      child[1].SetUtString(MakeString("a string long enough to need a buffer"));
      child[2].GetUtDict()[3].SetMpVector3D({1, 2, 3});
      child[4].GetUtTable();
      child[5].GetUtData();
      // The address of the top dictionary is stored as a bare pointer. Variants do not own what it
      // points to, and the copies carry the same address, so freeing it with the tree would
      // release the dictionary more than once.
      child[6].SetVoidPtr(&top);
    }
    UtVariant copy(root);
    UtVariant assigned;
    assigned = root;
    // The target already holds a whole tree at this point, so this assignment must also release
    // what it replaces.
    assigned = copy;
    copy.GetUtDict()[0].Reset();
    UtVariant changed(root);
    // Drops the full copied tree in one step and leaves an empty string in its place.
    changed.ChangeType(UT_TYPE_STRING);
    // The braces matter: with parentheses the line would declare a function instead of a variable.
    UtVariant data{UtData()};
    UtVariant dataCopy(data);
  });
  EXPECT_EQ(left, 0u);
}

// A mismatch while the caller works in a level heap leaves nothing there:
// the scratch copy lives in the global heap and survives a level reset.
TEST_F(VariantTest, MismatchScratchStaysOutOfTheCallersHeap) {
  R0DebugSetSink(nullptr);
  // The second round meets scratch values left by the first, after the level heap has been reset
  // in between, so both building and replacing them are covered.
  for (int round = 0; round < 2; ++round) {
    uint32_t left = SqBlocksLeftBy([] {
      UtVariant v(1UL);
      v.GetUtData();
      v.GetUtDict();
      v.GetUtString();
      v.GetUtTable();
    });
    EXPECT_EQ(left, 0u);
  }
  // The next mismatch rebuilds the scratch, which frees the last one: that
  // must not touch the level heap that was reset.
  UtVariant v(1UL);
  v.GetUtData();
  v.GetUtDict()[1].SetU32(1);
  // The variant's own value outlasts the mismatches and the write through one of them.
  EXPECT_EQ(v.GetU32(), 1u);
}
