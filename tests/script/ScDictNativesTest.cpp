// Dictionary natives through assembled programs: a get creates its key,
// values of another type survive every typed access, strings are cut by
// the size the script gives, and only dictionaries scripts made can be
// deleted by them.
#include "ScNativeTable.h"
#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Memory.h"
#include "UtDict.h"

namespace {

std::string g_trace;

class DictNatives : public ::testing::Test {
protected:
  void SetUp() override {
    R0SystemMemoryInit();
    ScScriptingManager::Init();
    g_trace.clear();
    R0DebugSetSink([](const char* line) { g_trace += line; });
  }
  void TearDown() override {
    R0DebugSetSink(nullptr);
    ScScriptingManager::Init();
  }
};

std::string PackedText(NativeTable& t, cell address) {
  char text[64] = {};
  amx_GetString(text, &t.Cell(address), 0, sizeof text);
  return text;
}

const char* kTexts = "abc: .packed \"abc\"\nseven: .string \"abcdefg\"\neight: .string \"abcdefgh\"\n"
                     "empty: .string \"\"\n";

TEST_F(DictNatives, TypedValuesKeysAndDefaults) {
  NativeTable t(kTexts);
  t.Run({
      {"UtGetDictKey abc", (cell)R0HashString("abc")},
      {"UtGetDictKey empty", 0},
      {"UtGetDictKey 0x7FFFFFF0", 0},  // unreadable
      {"UtDictCreate -1 >0", kAny},
      {"UtDictHasKey @0 1", 0},
      {"UtDictGetU32 @0 1", 0},
      {"UtDictHasKey @0 1", 1},  // the get made it
      {"UtDictSetF32 @0 2 2.5f", 0},
      {"UtDictGetU32 @0 2", 0},  // another type: the default
      {"UtDictGetS32 @0 2", 0},
      {"UtDictGetF32 @0 2", FloatBits(2.5f)},  // and the float stays
      {"UtDictSetS32 @0 3 -7", 0},
      {"UtDictGetS32 @0 3", -7},
      {"UtDictSetU32 @0 4 0xFFFFFFFF", 0},
      {"UtDictGetU32 @0 4", -1},
      {"UtDictErase @0 3", 0},
      {"UtDictHasKey @0 3", 0},
      {"UtDictGetF32 @0 3", FloatBits(0)},
  });
  EXPECT_NE(g_trace, "");  // the mismatched gets said why
  EXPECT_NE(t.Slot(0), 0);
}

TEST_F(DictNatives, StringsFitTheirSizeOrComeBackEmpty) {
  NativeTable t(kTexts);
  t.Run({
      {"UtDictCreate -1 >0", kAny},
      {"UtDictSetString @0 7 seven", 0},
      {"UtDictSetString @0 7 empty", 0},  // leaves the value
      {"UtDictGetString @0 7 buf 2", 0},
  });
  EXPECT_EQ(PackedText(t, kBuf), "abcdefg");
  t.Run({
      {"UtDictSetString @0 8 eight", 0},
      {"UtDictGetString @0 8 buf 2", 0},
  });
  EXPECT_EQ(PackedText(t, kBuf), "");
  t.Run({
      {"UtDictGetString @0 8 buf 3", 0},
  });
  EXPECT_EQ(PackedText(t, kBuf), "abcdefgh");
  t.Run({
      {"UtDictSetString @0 9 empty", 0},  // an absent key becomes the empty string
      {"UtDictGetString @0 9 buf 4", 0},
      {"UtDictGetString @0 7 buf 0", -1},
      {"UtDictGetString @0 7 0x7FFFFFF0 2", -1},
      {"UtDictGetString @0 7 buf 9999", -1},  // more cells than the data has
      {"UtDictGetString 0 7 buf 4", -1},
  });
  EXPECT_EQ(PackedText(t, kBuf), "");
}

// The setters that assign through a typed accessor refuse a key of another
// type: the old value stays, the trace says why and the script hears -3.
TEST_F(DictNatives, SettersOnAKeyOfAnotherTypeKeepItAndFail) {
  NativeTable t(kTexts);
  t.Vec(kVa) = {1, 2, 3};
  t.Run({
      {"UtDictCreate -1 >0", kAny},
      {"UtDictCreate -1 >1", kAny},
      {"UtDictSetF32 @0 2 2.5f", 0},
  });
  g_trace.clear();
  t.Run({
      {"UtDictSetString @0 2 seven", -3},
      {"UtDictSetVector @0 2 va", -3},
      {"UtDictSetDict @0 2 @1", -3},
      {"UtDictSetDict @0 2 0", -3},
      {"UtDictGetF32 @0 2", FloatBits(2.5f)},
  });
  EXPECT_NE(g_trace, "");
}

TEST_F(DictNatives, VectorsAndNestedDictionaries) {
  NativeTable t(kTexts);
  t.Vec(kVa) = {1, -2, 0.5f};
  t.Vec(kVb) = {9, 9, 9};
  t.Run({
      {"UtDictCreate -1 >0", kAny},
      {"UtDictSetVector @0 1 va", 0},
      {"UtDictGetVector @0 1 vb", 0},
      {"UtDictGetVector @0 1 0x7FFFFFF0", -1},
      {"UtDictGetVector 0 1 vb", -1},
      {"UtDictSetVector @0 2 0x7FFFFFF0", 0},  // the key is still made, as the zero vector
      {"UtDictGetVector @0 2 out", 0},
  });
  EXPECT_EQ(t.Vec(kVb).y, -2);
  EXPECT_EQ(t.Vec(kVb).z, 0.5f);
  EXPECT_EQ(t.Vec(kOut).x, 0);

  t.Run({
      {"UtDictCreate -1 >1", kAny},
      {"UtDictSetS32 @1 5 42", 0},
      {"UtDictSetDict @0 3 @1", 0},
      {"UtDictGetDict @0 3 >2", kAny},
      {"UtDictGetS32 @2 5", 42},
      {"UtDictSetS32 @2 5 43", 0},  // a copy: the stored one keeps 42
      {"UtDictGetDict @0 3 >3", kAny},
      {"UtDictGetS32 @3 5", 42},
      {"UtDictSetDict @0 4 @0", 0},  // a dictionary into itself
      {"UtDictGetDict @0 4 >3", kAny},
      {"UtDictHasKey @3 3", 1},
      {"UtDictSetDict @0 3 0", 0},  // no source: the value stays
      {"UtDictGetDict @0 3 >3", kAny},
      {"UtDictGetS32 @3 5", 42},
      {"UtDictGetDict 0 3", 0},
  });
  EXPECT_NE(t.Slot(2), t.Slot(3));
}

// Scripts delete what they made, once; a deleted dictionary's handle then
// names nothing, and a dictionary never made by a script cannot be deleted.
TEST_F(DictNatives, DeleteTakesOnlyScriptMadeDictionaries) {
  NativeTable t(kTexts);
  t.Run({
      {"UtDictCreate -1 >0", kAny},
      {"UtDictSetS32 @0 1 5", 0},
      {"UtDictGetDict @0 2 >1", kAny},
      {"UtDictDelete @1", 0},
      {"UtDictDelete @0", 0},
      {"UtDictDelete @0", -3},
      {"UtDictGetS32 @0 1", -3},
      {"UtDictSetS32 @0 1 6", -3},
      {"UtDictHasKey @0 1", -3},
      {"UtDictDelete 0", 0},
      {"UtDictDelete 12345", -3},
      {"UtDictSetS32 0 1 6", 0},  // a null dictionary changes nothing
      {"UtDictGetU32 0 1", 0},
      {"UtDictHasKey 0 1", 0},
  });
}

}  // namespace
