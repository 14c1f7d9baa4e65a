// The host interface: lookups, binding natives, user data, script memory,
// strings and UTF-8, clones, header queries and the extension libraries.
#include "AmxTestScript.h"
#include "SqTraceCapture.h"

namespace {

// Drives the host functions directly and compares their error codes and output arguments. Most
// tests assemble a small program into a Script, whose constructor loads it with amx_Init, then run
// it by name with Run. Two tests share the tables below, whose names are deliberately declared out
// of alphabetical order. Data starts at address 0, so score is at 0 and level at 4. What a host
// call pushes stays on the script's stack or heap until a run or a release takes it away, so the
// order of calls matters.
const char* kTables = R"(
.public gamma
.public alpha
.public beta
.native zeta
.native eta
.native theta
.pubvar score score
.pubvar level level
.tag Fixed 0x40000002
.tag Float 0x40000001
.library Extras
.data
score: .cell 10
level: .cell 20
.code
alpha: proc
       retn
beta:  proc
       retn
gamma: proc
       retn
)";

TEST(AmxHost, LookupsByNameAndIdInBothEntrySizes) {
  for (int defsize : {8, 24}) {
    AsmOptions options;
    options.defsize = defsize;
    Script s(kTables, options);
    ASSERT_EQ(s.loaded, AMX_ERR_NONE);
    int n, index;
    char name[32];
    amx_NumPublics(&s.amx, &n);
    EXPECT_EQ(n, 3);
    // The index from the find is fed straight to the get, so the check holds whatever order the
    // table stores its entries in.
    for (const char* wanted : {"alpha", "beta", "gamma"}) {
      ASSERT_EQ(amx_FindPublic(&s.amx, wanted, &index), AMX_ERR_NONE) << wanted;
      ASSERT_EQ(amx_GetPublic(&s.amx, index, name), AMX_ERR_NONE);
      EXPECT_STREQ(name, wanted);
    }
    for (const char* wanted : {"eta", "theta", "zeta"}) {
      ASSERT_EQ(amx_FindNative(&s.amx, wanted, &index), AMX_ERR_NONE) << wanted;
      ASSERT_EQ(amx_GetNative(&s.amx, index, name), AMX_ERR_NONE);
      EXPECT_STREQ(name, wanted);
    }
    // The absent names are the empty one, a prefix and an extension of alpha, one that sorts
    // between entries and one that sorts after them. A failed find overwrites index with
    // 0x7FFFFFFF, so no earlier index survives it.
    for (const char* absent : {"", "alph", "alphas", "delta", "zzz"}) {
      EXPECT_EQ(amx_FindPublic(&s.amx, absent, &index), AMX_ERR_NOTFOUND) << absent;
      EXPECT_EQ(index, 0x7FFFFFFF);
    }
    // Valid indices are 0 to 2 here: 3 is the first one past the end.
    EXPECT_EQ(amx_GetPublic(&s.amx, 3, name), AMX_ERR_INDEX);
    EXPECT_EQ(amx_GetNative(&s.amx, -1, name), AMX_ERR_INDEX);

    cell address;
    EXPECT_EQ(amx_FindPubVar(&s.amx, "level", &address), AMX_ERR_NONE);
    EXPECT_EQ(address, 4);
    EXPECT_EQ(amx_FindPubVar(&s.amx, "lives", &address), AMX_ERR_NOTFOUND);
    // The failed lookup zeroes the address, which is also where score lives, so a caller has to go
    // by the error code.
    EXPECT_EQ(address, 0);
    EXPECT_EQ(amx_FindTagId(&s.amx, 0x40000001, name), AMX_ERR_NONE);
    EXPECT_STREQ(name, "Float");
    EXPECT_EQ(amx_FindTagId(&s.amx, 0x40000003, name), AMX_ERR_NOTFOUND);
    cell id;
    // Fixed is declared first but sits at index 1, so an index into the tag table is not the order
    // of declaration.
    EXPECT_EQ(amx_GetTag(&s.amx, 1, name, &id), AMX_ERR_NONE);
    EXPECT_EQ(id, 0x40000002);
    amx_NameLength(&s.amx, &n);
    // Extras, the longest name in the program, has 6 characters. A 24-byte entry leaves 20 bytes
    // beside its four-byte address.
    EXPECT_EQ(n, defsize == 8 ? 6 : 20);
  }
}

TEST(AmxHost, RegisteringSeveralListsBindsTheirUnion) {
  Script s(kTables);
  auto f = [](AMX*, const cell*) -> cell { return 0; };
  // This list has no null entry to end it, so it may only be passed with a count. The second one
  // ends in a null pair and can use -1.
  const AMX_NATIVE_INFO first[] = {{"eta", f}, {"zeta", f}, {"theta", f}};
  const AMX_NATIVE_INFO second[] = {{"thet", f}, {"theta", f}, {nullptr, nullptr}};
  // The call reports NOTFOUND because a native is still unbound, yet eta and zeta stay bound. The
  // second list supplies only theta, and its thet, which the program doesn't declare, is passed
  // over.
  EXPECT_EQ(amx_Register(&s.amx, first, 2), AMX_ERR_NOTFOUND);  // theta is beyond the count
  EXPECT_EQ(s.amx.flags & AMX_FLAG_NTVREG, 0);
  cell result;
  // alpha calls no native, but the machine refuses to run anything until the whole native table is
  // bound.
  EXPECT_EQ(s.Run("alpha", &result), AMX_ERR_NOTFOUND);
  EXPECT_EQ(amx_Register(&s.amx, second, -1), AMX_ERR_NONE);
  EXPECT_NE(s.amx.flags & AMX_FLAG_NTVREG, 0);
  EXPECT_EQ(s.Run("alpha", &result), AMX_ERR_NONE);
}

TEST(AmxHost, UserDataHasFourSlots) {
  AMX amx{};
  int values[5];
  for (long tag = 1; tag <= 4; tag++)
    EXPECT_EQ(amx_SetUserData(&amx, tag, &values[tag - 1]), AMX_ERR_NONE);
  EXPECT_EQ(amx_SetUserData(&amx, 5, &values[4]), AMX_ERR_INDEX);
  EXPECT_EQ(amx_SetUserData(&amx, 3, &values[4]), AMX_ERR_NONE);  // replacing always works
  void* out = nullptr;
  EXPECT_EQ(amx_GetUserData(&amx, 3, &out), AMX_ERR_NONE);
  EXPECT_EQ(out, &values[4]);
  // A tag that was never stored gives USERDATA, while storing a fifth one gave INDEX.
  EXPECT_EQ(amx_GetUserData(&amx, 5, &out), AMX_ERR_USERDATA);
}

// In a called function the argument bytes are at frame offset 8, the first argument at 12 and the
// second at 16. sum counts its second argument down and keeps the total on the stack: with 4 cells
// it adds elements 3, 2, 1 and 0, so 4 + 3 + 2 + 1 = 10.
TEST(AmxHost, HeapCellsPushedArraysAndStrings) {
  Script s(R"(
.public sum
.public first
.stack 64
.code
sum:   proc              ; sum(array, count)
       zero.pri
       push.pri
next:  load.s.pri 16
       jzer done
       add.c -1
       stor.s.pri 16
       load.s.alt 12
       lidx
       pop.alt
       add
       push.pri
       jump next
done:  pop.pri
       retn
first: proc              ; the first cell of a string
       load.s.pri 12
       load.i
       retn
)");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  const cell hea = s.amx.hea;
  cell address, *physical, result = 0;
  const cell numbers[] = {1, 2, 3, 4};
  // Arguments are pushed last first: the count goes in before the array so that the array's
  // address becomes argument one.
  ASSERT_EQ(amx_Push(&s.amx, 4), AMX_ERR_NONE);
  ASSERT_EQ(amx_PushArray(&s.amx, &address, &physical, numbers, 4), AMX_ERR_NONE);
  EXPECT_EQ(physical[3], 4);
  EXPECT_EQ(s.Run("sum", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 10);
  EXPECT_EQ(s.amx.hea, hea + 16);  // the host releases what it pushed
  amx_Release(&s.amx, address);
  EXPECT_EQ(s.amx.hea, hea);

  ASSERT_EQ(amx_PushString(&s.amx, &address, &physical, "Hi!", 1, 0), AMX_ERR_NONE);
  EXPECT_EQ(s.Run("first", &result), AMX_ERR_NONE);
  // Packed characters fill a cell from its high byte: 0x48, 0x69, 0x21 and the terminating zero.
  EXPECT_EQ((ucell)result, 0x48692100u);
  amx_Release(&s.amx, address);
  ASSERT_EQ(amx_PushString(&s.amx, &address, &physical, u"\u00e9", 0, 1), AMX_ERR_NONE);
  EXPECT_EQ(s.Run("first", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 0xE9);
  amx_Release(&s.amx, address);

  // Allot keeps 16 cells between heap and stack; Release never goes below
  // the heap's bottom.
  EXPECT_EQ(amx_Allot(&s.amx, 1000, &address, &physical), AMX_ERR_MEMORY);
  // The gap is in bytes, hence the division. room is the largest request that leaves the margin
  // whole, and one cell more must fail.
  const int room = (s.amx.stk - s.amx.hea) / 4 - 16;
  EXPECT_EQ(amx_Allot(&s.amx, room + 1, &address, &physical), AMX_ERR_MEMORY);
  EXPECT_EQ(amx_Allot(&s.amx, room, &address, &physical), AMX_ERR_NONE);
  // With just the margin left, a push is refused as well.
  EXPECT_EQ(amx_Push(&s.amx, 1), AMX_ERR_STACKERR);
  amx_Release(&s.amx, -100);
  // The release to -100 was ignored, not clamped: the heap top is still where the allotment put
  // it.
  EXPECT_EQ(s.amx.hea, hea + room * 4);
  amx_Release(&s.amx, address);
  EXPECT_EQ(s.amx.hea, hea);

  cell* p;
  EXPECT_EQ(amx_GetAddr(&s.amx, hea, &p), AMX_ERR_MEMACCESS);  // between heap and stack
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(amx_GetAddr(&s.amx, s.amx.stp, &p), AMX_ERR_MEMACCESS);
}

TEST(AmxHost, ScriptStringsPackedUnpackedAndWide) {
  // The largest size below is 4 cells, which leaves the fifth as a guard.
  cell cells[5];
  int length;
  // size counts cells and includes the terminator: 4 unpacked cells hold 3 characters, 2 packed
  // cells are 8 bytes and hold 7.
  struct Case {
    int pack;
    size_t size;
    const char* expected;
  } cases[] = {{0, 4, "abc"}, {0, 3, "ab"}, {1, 2, "abcdefg"}, {1, 1, "abc"}};
  for (const Case& c : cases) {
    memset(cells, 0x55, sizeof cells);
    ASSERT_EQ(amx_SetString(cells, "abcdefgh", c.pack, 0, c.size), AMX_ERR_NONE);
    char back[16];
    amx_GetString(back, cells, 0, sizeof back);
    EXPECT_STREQ(back, c.expected);
    amx_StrLen(cells, &length);
    EXPECT_EQ(length, (int)strlen(c.expected));
    EXPECT_EQ(cells[c.size], 0x55555555) << "written past the size";
  }
  // Wide text: a surrogate pair is one character of an unpacked string.
  const char16_t wide[] = u"a\U0001F600b";
  amx_SetString(cells, wide, 0, 1, 4);
  EXPECT_EQ(cells[1], 0x1F600);
  char16_t back[8];
  amx_GetString(back, cells, 1, 8);
  EXPECT_EQ(std::u16string(back), std::u16string(wide));
  // The size counts 16-bit units: a, the pair and a terminator would need 4, and 3 are given.
  amx_GetString(back, cells, 1, 3);  // no room for the pair: cut before it
  EXPECT_EQ(std::u16string(back), u"a");
  EXPECT_EQ(amx_StrLen(nullptr, &length), AMX_ERR_PARAMS);
}

TEST(AmxHost, Utf8Helpers) {
  struct Get {
    const char* text;
    int expected;
    cell value;
    int bytes;
  } gets[] = {{"A", 0, 'A', 1},          {"\xC3\xA9", 0, 0xE9, 2},      {"\xE2\x82\xAC", 0, 0x20AC, 3},
              {"\xF0\x9F\x98\x80", 0, 0x1F600, 4}, {"\xC0\x80", 25, 0, 0}, {"\xED\xA0\x80", 25, 0, 0},
              {"\x80", 25, 0, 0},        {"\xC3", 25, 0, 0},            {"\xF8\x88\x80\x80\x80", 25, 0, 0}};
  for (const Get& g : gets) {
    const char* end;
    // Preset to -1 so that the zero expected from a malformed sequence proves the call wrote it.
    // end then stays at the start of the text.
    cell value = -1;
    EXPECT_EQ(amx_UTF8Get(g.text, &end, &value), g.expected) << g.text;
    EXPECT_EQ(value, g.value);
    EXPECT_EQ(end - g.text, g.bytes);
  }
  char out[4], *end;
  // U+20AC takes three bytes, so two are refused. The later 0x110000 has room enough and fails for
  // its value, being past the last code point.
  EXPECT_EQ(amx_UTF8Put(out, &end, 2, 0x20AC), AMX_ERR_PARAMS);
  ASSERT_EQ(amx_UTF8Put(out, &end, 3, 0x20AC), AMX_ERR_NONE);
  EXPECT_EQ(std::string(out, end), "\xE2\x82\xAC");
  EXPECT_EQ(amx_UTF8Put(out, &end, 4, 0x110000), AMX_ERR_PARAMS);
  int length;
  EXPECT_EQ(amx_UTF8Check("a\xC3\xA9z", &length), AMX_ERR_NONE);
  // The length counts characters, not bytes: four bytes make three.
  EXPECT_EQ(length, 3);
  EXPECT_EQ(amx_UTF8Check("a\xC3", &length), AMX_ERR_PARAMS);
  const cell unpacked[] = {'A', 0xE9, 0x20AC, 0x1F600, 0};
  EXPECT_EQ(amx_UTF8Len(unpacked, &length), AMX_ERR_NONE);
  // The cells take 1 + 2 + 3 + 4 bytes in UTF-8, without the terminator.
  EXPECT_EQ(length, 10);
  const cell packed[] = {(cell)0x41E90000, 0};
  EXPECT_EQ(amx_UTF8Len(packed, &length), AMX_ERR_NONE);
  EXPECT_EQ(length, 3);
}

TEST(AmxHost, CloneSharesCodeWithItsOwnData) {
  Script s(".public bump\n.data\nn: .cell 5\n.code\nbump: proc\ninc n\nload.pri n\nretn\n");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  long code, data, stackheap;
  ASSERT_EQ(amx_MemInfo(&s.amx, &code, &data, &stackheap), AMX_ERR_NONE);
  EXPECT_EQ(data, 4);
  // The clone's block holds data, heap and stack but no code. It has to outlive the clone.
  std::vector<uint8_t> own((size_t)(data + stackheap));
  AMX clone{};
  ASSERT_EQ(amx_Clone(&clone, &s.amx, own.data()), AMX_ERR_NONE);
  cell result;
  EXPECT_EQ(amx_Exec(&clone, &result, 0), AMX_ERR_NONE);
  EXPECT_EQ(amx_Exec(&clone, &result, 0), AMX_ERR_NONE);
  // The clone counts 5, 6, 7 in its own n; the original, run afterwards, goes from 5 to 6.
  EXPECT_EQ(result, 7);
  EXPECT_EQ(s.Run("bump", &result), AMX_ERR_NONE);
  EXPECT_EQ(result, 6);
  // The clone is a bare AMX, so it needs this call, while the original is cleaned up by Script's
  // destructor.
  amx_Cleanup(&clone);

  AMX unloaded{};
  EXPECT_EQ(amx_Clone(&clone, nullptr, own.data()), AMX_ERR_FORMAT);
  EXPECT_EQ(amx_Clone(nullptr, &s.amx, own.data()), AMX_ERR_PARAMS);
  EXPECT_EQ(amx_Clone(&clone, &unloaded, own.data()), AMX_ERR_INIT);
}

TEST(AmxHost, HeaderQueriesLibrariesAndInitialisingTwice) {
  AsmOptions compact;
  compact.compact = true;
  // The capture must exist before the Script, because amx_Init runs in that constructor and writes
  // the line counted below.
  SqTraceCapture trace;
  Script s(".library Extras\n.code\nf: halt 0\n", compact);
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  EXPECT_EQ(trace.Count("Extras"), 1);  // no library is loaded, the entry says so
  uint16_t flags;
  EXPECT_EQ(amx_Flags(&s.amx, &flags), AMX_ERR_NONE);
  EXPECT_EQ(flags, AMX_FLAG_COMPACT);
  EXPECT_EQ(amx_Init(&s.amx, s.block.data(), (uint32_t)s.block.size()), AMX_ERR_INIT);
  EXPECT_EQ(amx_InitJIT(&s.amx, nullptr, nullptr), AMX_ERR_INIT_JIT);
  AMX empty{};
  EXPECT_EQ(amx_Flags(&empty, &flags), AMX_ERR_FORMAT);
  EXPECT_EQ(amx_MemInfo(&empty, nullptr, nullptr, nullptr), AMX_ERR_FORMAT);
}

}  // namespace
