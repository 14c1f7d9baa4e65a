// The standard natives, called from assembled programs: tables of calls with
// the result, the error that ends the run and the text left in the buffer.
#include "AmxNatives.h"
#include "AmxTestScript.h"
#include <cmath>
#include <ctime>

namespace {

// Pushes the arguments in reverse, calls the native and drops them.
std::string Call(const std::string& native, const std::vector<std::string>& args) {
  // The first argument is pushed last, which puts it right above the byte count.
  std::string code;
  for (auto it = args.rbegin(); it != args.rend(); ++it)
    code += "push.c " + *it + "\n";
  // The count is in bytes, and the native call leaves the stack alone. One argument gives push.c
  // 4, then stack 8 to drop the argument and the count. The native's result is still in pri
  // afterwards, so callers can append stor.pri or let main return it.
  code += "push.c " + std::to_string(args.size() * 4) + "\nsysreq.c " + native + "\n";
  code += "stack " + std::to_string((args.size() + 1) * 4) + "\n";
  return code;
}

std::string F(float f) {
  cell c;
  memcpy(&c, &f, 4);
  return std::to_string(c);
}

// Expected results go through the same text as arguments do, so floats are compared bit for bit,
// with no tolerance.
cell FloatCell(float f) { return (cell)std::stol(F(f)); }

// Every program declares this whole list, so a name that none of the three tables binds makes the
// check in Bind fail.
const std::vector<std::string> kNatives = {
    "numargs", "getarg", "setarg", "heapspace", "funcidx", "swapchars", "tolower", "toupper",
    "min", "max", "clamp", "random", "getproperty", "setproperty", "deleteproperty", "existproperty",
    "float", "floatstr", "floatmul", "floatdiv", "floatadd", "floatsub", "floatfract", "floatround",
    "floatcmp", "floatsqroot", "floatpower", "floatlog", "floatsin", "floatcos", "floattan", "floatabs",
    "ispacked", "memcpy", "strcat", "strcmp", "strdel", "strfind", "strins", "strlen", "strmid",
    "strpack", "strunpack", "strval", "uudecode", "uuencode", "valstr"};

// out (16 cells, holding "ab") is at 0 and blank (8 cells) at 64; tail is
// the last cell of the data and holds an unterminated 'x'.
const char* kData = R"(
.data
out:   .string "ab"
       .zero 13
blank: .zero 8
out2:  .zero 8
empty: .string ""
abc:   .string "abc"
ABC:   .string "ABC"
abd:   .string "abd"
ab:    .string "ab"
cd:    .string "cd"
pabc:  .packed "abc"
pcd:   .packed "cd"
hello: .string "hello"
phello: .packed "hello"
ll:    .string "ll"
LL:    .string "LL"
l:     .string "l"
xyz:   .string "xyz"
x:     .string "x"
X:     .string "X"
a:     .string "a"
b:     .string "b"
tnargs: .string "nargs"
nosuch: .string "nosuch"
long64: .string "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
minus42: .string " -42"
plus7:  .string "+7"
twelve: .string "12ab"
long50: .string "11111111111111111111111111111111111111111111111111"
f25:   .string "2.5"
f59:   .string "0.500000000000000000000000000000000000000000000000000000000"
f60:   .string "100000000000000000000000000000000000000000000000000000000000"
almost: .cell 0x00FFFFFF 0
mark:  .cell 0x01000000 0
bytes: .cell 0x00636261 0
tail:  .cell 'x'
)";

// The body runs inside main, and whatever its last call leaves in pri is the run's result. nargs
// is the only public and so has index 0, which the funcidx cases look for.
std::string Program(const std::string& body) {
  std::string source = ".main main\n.public nargs\n";
  for (const auto& n : kNatives)
    source += ".native " + n + "\n";
  return source + kData + ".code\nmain: proc\n" + body + "retn\nnargs: proc\nretn\n";
}

// Each table binds what it has; the last one reports what is still unbound.
void Bind(AMX* amx) {
  amx_CoreInit(amx);
  amx_FloatInit(amx);
  // This call has to come last: the two before it may report natives that are still missing, which
  // is why their results are dropped.
  ASSERT_EQ(amx_StringInit(amx), AMX_ERR_NONE);
}

// The text at a data address, with "p:" or "u:" for its form.
std::string TextAt(Script& s, cell address) {
  cell* p;
  // A fatal assertion can't be used here, because the function returns a value.
  EXPECT_EQ(amx_GetAddr(&s.amx, address, &p), AMX_ERR_NONE);
  char text[80];
  amx_GetString(text, p, 0, sizeof text);
  // A packed string has its first character in the top byte of the cell: packed "abc" starts with
  // 0x61626300, unpacked "abc" with 0x61. The cast keeps first bytes of 0x80 and above from
  // looking negative. An empty string reads as "u:".
  return std::string((ucell)p[0] >= 0x01000000 ? "p:" : "u:") + text;
}

// result is compared only when no error is expected. An empty out means the text isn't checked, so
// an expected empty string is written "u:". at is a byte address in the data, such as 64 for
// blank.
struct Case {
  std::string native;
  std::vector<std::string> args;
  cell result;
  int error = AMX_ERR_NONE;
  std::string out = "";  // the text at at afterwards, when given
  cell at = 0;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string what = c.native;
    for (const auto& a : c.args)
      what += " " + a;
    // Each case gets a fresh instance, so out holds "ab" at the start and a row can't see what an
    // earlier one wrote to the data.
    Script s(Program(Call(c.native, c.args)));
    ASSERT_EQ(s.loaded, AMX_ERR_NONE) << what;
    Bind(&s.amx);
    cell result = 0;
    // A native that fails ends the run, and its error is what the run returns.
    EXPECT_EQ(s.Run("", &result), c.error) << what;
    if (c.error == AMX_ERR_NONE) {
      EXPECT_EQ(result, c.result) << what;
    }
    if (!c.out.empty()) {
      EXPECT_EQ(TextAt(s, c.at), c.out) << what;
    }
  }
}

// The integer natives work on whole cells: swapchars reverses the four bytes. clamp accepts equal
// bounds, but a lower bound above the upper one is an error rather than a result.
TEST(AmxNatives, CoreCharactersIntegersAndLookups) {
  // funcidx separates three outcomes: a name that isn't public gives -1, a name too long to look
  // up raises a native error, and text that can't be read up to its terminator raises a memory
  // error.
  RunCases({
      {"swapchars", {"0x11223344"}, 0x44332211},
      {"tolower", {"'A'"}, 'a'},
      {"tolower", {"0xC0"}, 0xE0},        // through the code page
      {"toupper", {"'z'"}, 'Z'},
      {"toupper", {"0x10061"}, 0x10061},  // beyond the code page: unchanged
      {"toupper", {"-1"}, -1},
      {"min", {"-1", "1"}, -1},
      {"max", {"-1", "1"}, 1},
      {"clamp", {"5", "1", "3"}, 3},
      {"clamp", {"0", "1", "3"}, 1},
      {"clamp", {"2", "3", "3"}, 3},
      {"clamp", {"2", "3", "1"}, 0, AMX_ERR_NATIVE},
      {"funcidx", {"tnargs"}, 0},
      {"funcidx", {"nosuch"}, -1},
      {"funcidx", {"long64"}, 0, AMX_ERR_NATIVE},
      {"funcidx", {"tail"}, 0, AMX_ERR_MEMACCESS},  // no terminator before the heap
      {"funcidx", {"0x7FFFFFF0"}, 0, AMX_ERR_MEMACCESS},
  });
}

// These natives read the frame of the function that calls them, so they need a real call with
// arguments: main pushes 9, v, 7 and the byte count 12, and numargs answers 12 / 4 = 3. Arguments
// count from 0, so 1 is the address of v and getarg(1, 1) gives 6. The failing getarg comes last
// because it ends the run.
TEST(AmxNatives, CallerArgumentsThroughTheFrame) {
  // f(7, v, 9) with v a two-cell array; f stores what the natives give.
  Script s(".main main\n.native numargs\n.native getarg\n.native setarg\n"
           ".data\nv: .cell 5 6\nr: .zero 6\n.code\n"
           "main: proc\npush.c 9\npush.c v\npush.c 7\npush.c 12\ncall f\nretn\n"
           "f: proc\n" +
           Call("numargs", {}) + "stor.pri r\n" + Call("getarg", {"1", "1"}) + "stor.pri r+4\n" +
           Call("setarg", {"1", "0", "42"}) + "stor.pri r+8\n" + Call("setarg", {"1", "-1", "1"}) +
           "stor.pri r+12\n" + Call("setarg", {"1", "500", "1"}) + "stor.pri r+16\n" +
           Call("getarg", {"3", "0"}) + "retn\n");
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  Bind(&s.amx);
  cell result;
  EXPECT_EQ(s.Run("", &result), AMX_ERR_NATIVE);  // there is no fourth argument
  cell* v;
  // Stores made before the error remain in the data. v starts at address 0 and r follows its two
  // cells, so r is v[2] onward.
  ASSERT_EQ(amx_GetAddr(&s.amx, 0, &v), AMX_ERR_NONE);
  EXPECT_EQ(v[0], 42);
  // The two refused setarg calls left the array alone.
  EXPECT_EQ(v[1], 6);
  EXPECT_EQ(v[2], 3);  // numargs
  EXPECT_EQ(v[3], 6);  // getarg(1, 1)
  EXPECT_EQ(v[4], 1);  // setarg(1, 0)
  EXPECT_EQ(v[5], 0);  // below the data
  EXPECT_EQ(v[6], 0);  // between heap and stack
}

// The 31-bit value of the old seed, computed in one 64-bit product.
cell Expected(uint32_t* seed, ucell max) {
  // Takes bits 16 to 46 of the product. It has to come before the seed is advanced, since the seed
  // keeps only the low 32 bits and the upper part would be lost.
  uint32_t value = (uint32_t)(((uint64_t)*seed * 1103515245u + 12345u) >> 16) & 0x7FFFFFFF;
  *seed = *seed * 1103515245u + 12345u;
  // A max of 0 means no reduction. Otherwise the result is 0 to max - 1.
  return (cell)(max ? value % max : value);
}

TEST(AmxNatives, RandomSeedsFromTheClockAtItsFirstCall) {
  // The generator's state outlives an instance, so a test that ran earlier may have seeded it
  // already.
  amx_CoreResetRandom();
  Script s(Program(Call("random", {"0"}) + "stor.pri out\n" + Call("random", {"10"}) + "stor.pri out+4\n" +
                   Call("random", {"0"})));
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  Bind(&s.amx);
  // The clock is read on both sides of the run because a second may tick over in between. The loop
  // below tries every second in that range as the seed.
  uint32_t before = (uint32_t)time(nullptr);
  cell third;
  ASSERT_EQ(s.Run("", &third), AMX_ERR_NONE);
  uint32_t after = (uint32_t)time(nullptr);
  cell* got;
  amx_GetAddr(&s.amx, 0, &got);
  bool matched = false;
  for (uint32_t t = before; t <= after && !matched; t++) {
    uint32_t seed = t;
    cell a = Expected(&seed, 0), b = Expected(&seed, 10), c = Expected(&seed, 0);
    // The three values must follow from one and the same seed, which also proves that the later
    // calls don't seed again.
    matched = got[0] == a && got[1] == b && third == c;
  }
  EXPECT_TRUE(matched);
  EXPECT_GE(got[1], 0);
  EXPECT_LT(got[1], 10);
}

// A property is found by id and name, or by id and value when the name argument is empty; the text
// argument then supplies or receives the name. Setting and deleting return the old value: x goes
// from 5 to 7 and setproperty answers 5, after which a search for value 5 finds nothing. With a
// and hello both at 3, the search meets hello, the later one. Names come back packed, so "hello"
// with its terminator is 6 bytes and doesn't fit the single cell at tail.
TEST(AmxNatives, PropertiesAreSharedByEveryInstanceNewestFirst) {
  // Properties left by other tests would change the results below, so the list is emptied first.
  amx_CoreCleanup(nullptr);
  // Each call runs in an instance of its own: the list belongs to the process.
  RunCases({
      {"setproperty", {"1", "empty", "5", "x"}, 0},
      {"getproperty", {"1", "empty", "5", "out"}, 5, AMX_ERR_NONE, "p:x"},
      {"existproperty", {"1", "X", "0"}, 1},  // names without case
      {"setproperty", {"1", "X", "7", "empty"}, 5},
      {"getproperty", {"1", "x", "0", "out"}, 7, AMX_ERR_NONE, "u:ab"},  // out untouched
      {"getproperty", {"1", "empty", "5", "out"}, 0},
      {"deleteproperty", {"1", "x", "0"}, 7},
      {"existproperty", {"1", "x", "0"}, 0},
      {"deleteproperty", {"1", "x", "0"}, 0},
      {"setproperty", {"2", "a", "3", "empty"}, 0},
      {"setproperty", {"2", "hello", "3", "empty"}, 0},
      {"getproperty", {"2", "empty", "3", "out"}, 3, AMX_ERR_NONE, "p:hello"},
      {"getproperty", {"2", "empty", "3", "tail"}, 0, AMX_ERR_MEMACCESS},  // "hello" needs two cells
      {"setproperty", {"3", "tail", "1", "empty"}, 0, AMX_ERR_MEMACCESS},
  });
  amx_CoreCleanup(nullptr);
  // a was set under id 2 and never deleted, so its absence shows that the cleanup emptied the
  // list.
  RunCases({{"existproperty", {"2", "a", "0"}, 0}});
}

// floatfract subtracts the floor, so -1.25 gives -1.25 + 2 = 0.75 and not -0.25. floatadd's
// expected value is summed in double and then narrowed. A text too long for floatstr yields 0
// without an error, while a square root or logarithm outside its domain ends the run.
TEST(AmxNatives, FloatArithmeticRoundingAndDomains) {
  // floatround's method 0 sends halves upward, so 2.5 becomes 3 but -2.5 becomes -2; 1 rounds
  // down, 2 up and 3 toward zero. The angle mode is 0 for radians, 1 for degrees and 2 for grades,
  // where 100 is a right angle.
  RunCases({
      {"float", {"3"}, FloatCell(3)},
      {"float", {"-7"}, FloatCell(-7)},
      {"floatstr", {"f25"}, FloatCell(2.5f)},
      {"floatstr", {"f59"}, FloatCell(0.5f)},
      {"floatstr", {"f60"}, 0},
      {"floatstr", {"empty"}, 0},
      {"floatmul", {F(1.5f), F(2)}, FloatCell(3)},
      {"floatdiv", {F(1), F(4)}, FloatCell(0.25f)},
      {"floatadd", {F(0.1f), F(0.2f)}, FloatCell((float)((double)0.1f + (double)0.2f))},
      {"floatsub", {F(1), F(0.25f)}, FloatCell(0.75f)},
      {"floatfract", {F(-1.25f)}, FloatCell(0.75f)},
      {"floatround", {F(-2.5f), "3"}, -2},
      {"floatround", {F(-2.5f), "0"}, -2},
      {"floatround", {F(2.5f), "0"}, 3},
      {"floatround", {F(-2.5f), "1"}, -3},
      {"floatround", {F(-2.5f), "2"}, -2},
      {"floatround", {F(2.25f), "7"}, 2},
      {"floatcmp", {F(1), F(2)}, -1},
      {"floatcmp", {F(2), F(1)}, 1},
      {"floatcmp", {F(2), F(2)}, 0},
      {"floatsqroot", {F(2.25f)}, FloatCell(1.5f)},
      {"floatsqroot", {F(-4)}, 0, AMX_ERR_DOMAIN},
      {"floatpower", {F(2), F(10)}, FloatCell(1024)},
      {"floatlog", {F(1000), F(10)}, FloatCell(3)},
      {"floatlog", {F(8), F(2)}, FloatCell(3)},
      {"floatlog", {F(0), F(10)}, 0, AMX_ERR_DOMAIN},
      {"floatlog", {F(8), F(-2)}, 0, AMX_ERR_DOMAIN},
      {"floatsin", {F(90), "1"}, FloatCell(1)},
      {"floatsin", {F(100), "2"}, FloatCell(1)},
      {"floatsin", {F(0.5f), "0"}, FloatCell((float)sin(0.5))},
      {"floatcos", {F(0), "0"}, FloatCell(1)},
      {"floattan", {F(45), "1"}, FloatCell(1)},
      {"floatabs", {F(-0.5f)}, FloatCell(0.5f)},
  });
}

// Sizes are in cells and include the terminator. strpack into 1 cell keeps "hel", and strcat into
// 4 cells appends one character to "ab" and returns 1. strcat, strpack, strunpack and strmid cut
// what doesn't fit, whereas strins refuses: "abcd" needs 5 cells and fails with 4. A size that
// fits on paper doesn't help if the data ends sooner, which is what the rows with tail and mark
// test.
TEST(AmxNatives, StringsReadBothFormsAndStayInsideTheirBuffers) {
  // strdel returns 1 only if it removed something. For memcpy the index and count are bytes and
  // the limit is cells: 2 + 3 bytes exceed 1 cell, so it returns 0 and copies nothing. At tail the
  // same copy passes a limit of 16 but leaves the memory, which is an error. uuencode returns the
  // characters written: a length character, four for the three bytes and a newline make 6. More
  // than one line's worth, 64 bytes, returns 0.
  RunCases({
      {"strlen", {"abc"}, 3},
      {"strlen", {"pabc"}, 3},
      {"strlen", {"empty"}, 0},
      {"strlen", {"tail"}, 0, AMX_ERR_MEMACCESS},
      {"ispacked", {"pabc"}, 1},
      {"ispacked", {"abc"}, 0},
      {"ispacked", {"almost"}, 0},  // the machine's packed mark, not one below it
      {"ispacked", {"mark"}, 1},
      {"strpack", {"out", "abc", "16"}, 3, AMX_ERR_NONE, "p:abc"},
      {"strpack", {"out", "hello", "1"}, 3, AMX_ERR_NONE, "p:hel"},
      {"strpack", {"tail", "hello", "16"}, 0, AMX_ERR_NATIVE},
      {"strunpack", {"out", "phello", "16"}, 5, AMX_ERR_NONE, "u:hello"},
      {"strunpack", {"out", "pabc", "2"}, 1, AMX_ERR_NONE, "u:a"},
      {"strunpack", {"tail", "pabc", "16"}, 0, AMX_ERR_NATIVE},
      {"strcat", {"out", "abc", "16"}, 3, AMX_ERR_NONE, "u:ababc"},
      {"strcat", {"out", "pcd", "16"}, 2, AMX_ERR_NONE, "u:abcd"},   // dest's form
      {"strcat", {"out", "abc", "4"}, 1, AMX_ERR_NONE, "u:aba"},
      {"strcat", {"blank", "pabc", "8"}, 3, AMX_ERR_NONE, "p:abc", 64},  // empty: source's form
      {"strcat", {"tail", "abc", "16"}, 0, AMX_ERR_MEMACCESS},  // dest has no terminator
      {"strcat", {"mark", "long64", "100"}, 0, AMX_ERR_NATIVE},  // the result runs past the data
      {"strcmp", {"abc", "abd", "0", "2"}, 0},
      {"strcmp", {"abc", "abd", "0", "3"}, -1},
      {"strcmp", {"abd", "abc", "0", "10"}, 1},
      {"strcmp", {"ab", "abc", "0", "10"}, -1},
      {"strcmp", {"empty", "abc", "0", "10"}, -3},  // the lengths, as for any other pair
      {"strcmp", {"abc", "empty", "0", "10"}, 3},
      {"strcmp", {"empty", "empty", "0", "10"}, 0},
      {"strcmp", {"abc", "ABC", "1", "10"}, 0},
      {"strcmp", {"abc", "ABC", "0", "10"}, 1},
      {"strcmp", {"pabc", "abc", "0", "10"}, 0},
      {"strfind", {"hello", "ll", "0", "0"}, 2},
      {"strfind", {"phello", "LL", "1", "0"}, 2},
      {"strfind", {"hello", "LL", "0", "0"}, -1},
      {"strfind", {"hello", "l", "0", "3"}, 3},
      {"strfind", {"hello", "xyz", "0", "0"}, -1},
      {"strfind", {"hello", "empty", "0", "0"}, -1},
      {"strfind", {"hello", "l", "0", "9"}, -1},
      {"strmid", {"out", "hello", "1", "3", "16"}, 2, AMX_ERR_NONE, "u:el"},
      {"strmid", {"out", "phello", "1", "100", "16"}, 4, AMX_ERR_NONE, "p:ello"},
      {"strmid", {"out", "hello", "1", "100", "3"}, 2, AMX_ERR_NONE, "u:el"},
      {"strmid", {"out", "hello", "3", "1", "16"}, 0, AMX_ERR_NONE, "u:"},
      {"strmid", {"tail", "hello", "0", "5", "16"}, 0, AMX_ERR_NATIVE},
      {"strdel", {"out", "0", "1"}, 1, AMX_ERR_NONE, "u:b"},
      {"strdel", {"out", "0", "100"}, 1, AMX_ERR_NONE, "u:"},
      {"strdel", {"out", "2", "3"}, 0, AMX_ERR_NONE, "u:ab"},
      {"strdel", {"out", "1", "1"}, 0, AMX_ERR_NONE, "u:ab"},
      {"strins", {"out", "cd", "1", "16"}, 1, AMX_ERR_NONE, "u:acdb"},
      {"strins", {"out", "cd", "2", "5"}, 1, AMX_ERR_NONE, "u:abcd"},
      {"strins", {"out", "cd", "3", "16"}, 0, AMX_ERR_NATIVE},  // beyond the end
      {"strins", {"out", "cd", "0", "4"}, 0, AMX_ERR_NATIVE},   // does not fit
      {"strins", {"mark", "long64", "0", "100"}, 0, AMX_ERR_NATIVE},
      {"strval", {"minus42"}, -42},
      {"strval", {"twelve"}, 12},
      {"strval", {"plus7"}, 7},
      {"strval", {"long50"}, 0, AMX_ERR_NATIVE},
      {"valstr", {"out", "-1234", "0"}, 5, AMX_ERR_NONE, "u:-1234"},
      {"valstr", {"out", "-2147483648", "1"}, 11, AMX_ERR_NONE, "p:-2147483648"},
      {"valstr", {"out", "0", "0"}, 1, AMX_ERR_NONE, "u:0"},
      {"valstr", {"tail", "12", "0"}, 0, AMX_ERR_MEMACCESS},
      {"memcpy", {"out", "bytes", "-1", "3", "16"}, 0},
      {"memcpy", {"out", "bytes", "0", "-1", "16"}, 0},
      {"memcpy", {"out", "bytes", "2", "3", "1"}, 0},
      {"memcpy", {"tail", "bytes", "2", "3", "16"}, 0, AMX_ERR_MEMACCESS},
      {"uuencode", {"out", "bytes", "3", "16"}, 6, AMX_ERR_NONE, "p:#86)C\n"},
      {"uuencode", {"out", "bytes", "64", "16"}, 0, AMX_ERR_NONE, "u:"},
  });
}

TEST(AmxNatives, BytesCopiedAndUuencodedComeBackUnchanged) {
  // memcpy writes bytes at a byte index; five bytes with zeros encode with
  // grave accents and decode to what was encoded.
  Script s(Program(Call("memcpy", {"blank", "bytes", "1", "3", "2"}) + Call("uuencode", {"out", "bytes", "5", "16"}) +
                   Call("uudecode", {"out2", "out", "8"})));
  ASSERT_EQ(s.loaded, AMX_ERR_NONE);
  Bind(&s.amx);
  cell decoded;
  ASSERT_EQ(s.Run("", &decoded), AMX_ERR_NONE);
  EXPECT_EQ(decoded, 5);
  // The first character is 32 + 5, the byte count. The bytes 61 62 63 give 86)C, and the two
  // zeros, padded to a full group, give four grave accents.
  EXPECT_EQ(TextAt(s, 0), "p:%86)C````\n");
  cell* data;
  amx_GetAddr(&s.amx, 0, &data);
  // Address 64 is cell 16. The copy left byte 0 at zero and put 61 62 63 in bytes 1 to 3, and the
  // first byte in memory is the lowest in the cell.
  EXPECT_EQ(data[16], 0x63626100);  // blank, from byte 1 on
  EXPECT_EQ(data[24], 0x00636261);  // out2
  // Five bytes were decoded, so only the lowest byte of the second cell is part of the result.
  EXPECT_EQ(data[25] & 0xFF, 0);
}

}  // namespace
