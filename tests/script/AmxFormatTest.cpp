// The program image format: hand-typed images pin the layout (so that the
// assembler and the loader cannot share one misreading), the loader's
// refusals leave the image untouched, and no truncated or corrupted image
// makes the loader crash or read past its block.
#include "AmxTestScript.h"
#include "AmxOpcode.h"
#include <windows.h>

namespace {

using Bytes = std::vector<uint8_t>;

// One public "f" returning 42, one data cell 7, 64 cells of stack and heap.
const Bytes kPlain = {
    0x60, 0x00, 0x00, 0x00,  // size 96
    0xE0, 0xF1,              // magic
    0x08, 0x08,              // file_version, amx_version
    0x00, 0x00,              // flags
    0x08, 0x00,              // defsize 8
    0x44, 0x00, 0x00, 0x00,  // cod 68
    0x5C, 0x00, 0x00, 0x00,  // dat 92
    0x60, 0x00, 0x00, 0x00,  // hea 96
    0x60, 0x01, 0x00, 0x00,  // stp 352
    0xFF, 0xFF, 0xFF, 0xFF,  // cip: no main
    0x38, 0x00, 0x00, 0x00,  // publics 56
    0x40, 0x00, 0x00, 0x00,  // natives 64
    0x40, 0x00, 0x00, 0x00,  // libraries 64
    0x40, 0x00, 0x00, 0x00,  // pubvars 64
    0x40, 0x00, 0x00, 0x00,  // tags 64
    0x40, 0x00, 0x00, 0x00,  // nametable 64
    0x08, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00,  // public: code 8, name at 66
    0x01, 0x00, 'f', 0x00,                           // longest name 1, "f"
    0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 0: halt 0
    0x2E, 0x00, 0x00, 0x00,                          // 8: proc
    0x0B, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00,  // 12: const.pri 42
    0x30, 0x00, 0x00, 0x00,                          // 20: retn
    0x07, 0x00, 0x00, 0x00,                          // data: 7
};

// The same program in the compact encoding.
const Bytes kCompact = [] {
  Bytes b(kPlain.begin(), kPlain.begin() + 68);
  b[0] = 76;    // size
  b[8] = 0x04;  // compact
  // 120 needs two groups (0x40 would be its sign), the rest one each.
  b.insert(b.end(), {0x80, 0x78, 0x00, 0x2E, 0x0B, 0x2A, 0x30, 0x07});
  return b;
}();

const char* kSource = R"(
.public f
.stack 64
.code
f:  proc
    const.pri 42
    retn
.data
    .cell 7
)";

// The bytes, ending exactly where a no-access page begins, so that a read
// past them faults.
class Guarded {
public:
  explicit Guarded(const Bytes& bytes) : m_size(bytes.size()) {
    const size_t page = 4096;
    m_span = (m_size + page - 1) / page * page + page;
    m_base = (uint8_t*)VirtualAlloc(nullptr, m_span, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD old;
    VirtualProtect(m_base + m_span - page, page, PAGE_NOACCESS, &old);
    m_data = m_base + m_span - page - m_size;
    memcpy(m_data, bytes.data(), m_size);
  }
  ~Guarded() { VirtualFree(m_base, 0, MEM_RELEASE); }
  Guarded(const Guarded&) = delete;
  uint8_t* data() { return m_data; }
  Bytes bytes() const { return Bytes(m_data, m_data + m_size); }

private:
  uint8_t* m_base;
  uint8_t* m_data;
  size_t m_size, m_span;
};

int Load(Bytes& block, AMX* amx) { return amx_Init(amx, block.data(), (uint32_t)block.size()); }

TEST(AmxFormat, AssemblerWritesTheHandTypedImages) {
  EXPECT_EQ(AssembleOrFail(kSource), kPlain);
  AsmOptions compact;
  compact.compact = true;
  EXPECT_EQ(AssembleOrFail(kSource, compact), kCompact);
}

TEST(AmxFormat, HandTypedImagesRunAndCompactExpandsToThePlainCells) {
  // Both load at the same address, so their relocated cells must match.
  Bytes block(352);
  Bytes expanded[2];
  for (int i = 0; i < 2; i++) {
    const Bytes& image = i == 0 ? kPlain : kCompact;
    std::fill(block.begin(), block.end(), 0xCD);
    std::copy(image.begin(), image.end(), block.begin());
    AMX amx{};
    ASSERT_EQ(Load(block, &amx), AMX_ERR_NONE);
    cell result = 0;
    EXPECT_EQ(amx_Exec(&amx, &result, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 42);
    expanded[i].assign(block.begin() + 68, block.begin() + 96);
    amx_Cleanup(&amx);
  }
  EXPECT_EQ(expanded[0], expanded[1]);
  EXPECT_EQ(Bytes(expanded[0].end() - 4, expanded[0].end()), (Bytes{7, 0, 0, 0}));
}

TEST(AmxFormat, PackedStringsKeepTheirFirstCharacterInTheTopByte) {
  Bytes image = AssembleOrFail(".data\n.packed \"abcde\"\n.string \"ab\"\n");
  const AMX_HEADER* h = (const AMX_HEADER*)image.data();
  Bytes data(image.begin() + h->dat, image.begin() + h->hea);
  EXPECT_EQ(data, (Bytes{'d', 'c', 'b', 'a', 0, 0, 0, 'e',  // packed, two cells
                         'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0, 0}));
}

// A large compact program: code addresses, natives, a case table, strings,
// negative and five-group cells.
const char* kRichSource = R"(
.main main
.public twice
.native add
.native bump
.pubvar counter counter
.tag Float 0x40000001
.library Extras
.stack 128
.data
counter: .cell -1 0x7FFFFFFF -0x80000000 64 -65 twice
text:    .packed "four"
.code
main:  proc
       load.pri counter
       switch cases
one:   push.c 7
       push.c 4
       sysreq.c add
       stack 8
       retn
other: const.pri 9
       push.c 0
       call twice
       retn
twice: proc
       smul.c 2
       retn
cases: casetbl other 1 one -1 one
)";

struct Refusal {
  const char* what;
  size_t offset;  // where the patch goes
  int width;      // bytes of value written
  uint32_t value;
  int expected;
};

TEST(AmxFormat, RefusedImagesAreLeftAsTheyWere) {
  const Refusal cases[] = {
      {"file_version 5", 6, 1, 5, AMX_ERR_VERSION},
      {"amx_version 9", 7, 1, 9, AMX_ERR_VERSION},
      {"bad magic", 4, 2, 0xF1E1, AMX_ERR_FORMAT},
      {"defsize 16", 10, 2, 16, AMX_ERR_FORMAT},
      {"name table announcing 128", 64, 2, 128, AMX_ERR_FORMAT},
      {"stp 0", 24, 4, 0, AMX_ERR_FORMAT},
      {"size beyond the block", 0, 4, 400, AMX_ERR_FORMAT},
      {"dat before cod", 16, 4, 64, AMX_ERR_FORMAT},
      {"hea beyond stp", 20, 4, 356, AMX_ERR_FORMAT},
      {"stp beyond the block", 24, 4, 356, AMX_ERR_MEMORY},
      {"table of half entries", 36, 4, 60, AMX_ERR_FORMAT},
      {"name outside the image", 60, 4, 96, AMX_ERR_FORMAT},
      {"public inside an instruction", 56, 4, 16, AMX_ERR_FORMAT},
      {"main outside the code", 28, 4, 24, AMX_ERR_FORMAT},
      {"opcode 0", 76, 4, 0, AMX_ERR_INVINSTR},
      {"opcode 138", 76, 4, 138, AMX_ERR_INVINSTR},
      {"stored sysreq.d", 80, 4, OP_SYSREQ_D, AMX_ERR_INVINSTR},
      {"code that runs on past its end", 88, 4, OP_NOP, AMX_ERR_INVINSTR},
      {"operand past the end", 88, 4, OP_CONST_PRI, AMX_ERR_INVINSTR},
  };
  for (const Refusal& c : cases) {
    Bytes block(352, 0xCD);
    std::copy(kPlain.begin(), kPlain.end(), block.begin());
    memcpy(&block[c.offset], &c.value, c.width);
    const Bytes before = block;
    AMX amx{};
    EXPECT_EQ(Load(block, &amx), c.expected) << c.what;
    EXPECT_TRUE(block == before) << c.what;
    EXPECT_EQ(amx.flags & AMX_FLAG_RELOC, 0) << c.what;
    amx_Cleanup(&amx);
  }
}

TEST(AmxFormat, CompactAreaThatOverrunsHeaOrEndsMidCellIsRefused) {
  Bytes cut(352, 0);
  std::copy(kCompact.begin(), kCompact.end(), cut.begin());
  cut[75] = 0x87;  // the last cell never ends
  Bytes longer = cut;
  longer[75] = 0x07;
  longer[76] = 0x01;  // an eighth cell, where hea leaves room for seven
  longer[0] = 77;
  for (Bytes* block : {&cut, &longer}) {
    const Bytes before = *block;
    AMX amx{};
    EXPECT_EQ(Load(*block, &amx), AMX_ERR_FORMAT);
    EXPECT_TRUE(*block == before);
  }
}

// Cells whose encodings outgrow their places wait in a ring of 64; more
// than that cannot be expanded in place and the image is refused untouched.
TEST(AmxFormat, CompactExpansionWaitsInARingOf64) {
  for (int big : {40, 400}) {
    std::string source = ".main main\n.code\nmain: proc\nconst.pri 1\nretn\n.data\n";
    for (int i = 0; i < big; i++)
      source += ".cell 0x7FFFFFFF\n";
    AsmOptions compact;
    compact.compact = true;
    Bytes plainBlock = AsmLoadBlock(AssembleOrFail(source));
    Bytes block = AsmLoadBlock(AssembleOrFail(source, compact));
    const Bytes before = block;
    AMX amx{};
    int result = Load(block, &amx);
    if (big == 40) {
      ASSERT_EQ(result, AMX_ERR_NONE);
      const AMX_HEADER* h = (const AMX_HEADER*)plainBlock.data();
      EXPECT_TRUE(Bytes(block.begin() + h->dat, block.begin() + h->hea) ==
                  Bytes(plainBlock.begin() + h->dat, plainBlock.begin() + h->hea));
    } else {
      EXPECT_EQ(result, AMX_ERR_FORMAT);
      EXPECT_TRUE(block == before);
    }
    amx_Cleanup(&amx);
  }
}

// Every prefix and every single-byte corruption of small images, each
// ending at a no-access page: the loader refuses or accepts, never crashes
// or reads past the block, and what it refuses it leaves untouched.
TEST(AmxFormat, TruncatedAndCorruptedImagesNeverCrashTheLoader) {
  AsmOptions compact, wide;
  compact.compact = true;
  wide.defsize = 24;
  const Bytes images[] = {kPlain, kCompact, AsmLoadBlock(AssembleOrFail(kRichSource, compact)),
                          AsmLoadBlock(AssembleOrFail(kRichSource, wide)),
                          AsmLoadBlock(AssembleOrFail(kRichSource))};
  for (const Bytes& source : images) {
    Bytes image = source;
    image.resize(std::max<size_t>(image.size(), ((const AMX_HEADER*)source.data())->stp));
    for (size_t length = 0; length < image.size(); length++) {
      Guarded block(Bytes(image.begin(), image.begin() + length));
      AMX amx{};
      EXPECT_NE(amx_Init(&amx, block.data(), (uint32_t)length), AMX_ERR_NONE) << length;
      amx_Cleanup(&amx);
    }
    size_t stored = (size_t)((const AMX_HEADER*)source.data())->size;
    for (size_t at = 0; at < stored; at++)
      for (uint8_t value : {uint8_t(image[at] ^ 0xFF), uint8_t(image[at] + 1), uint8_t(0), uint8_t(0x80)}) {
        Bytes corrupt = image;
        corrupt[at] = value;
        Guarded block(corrupt);
        AMX amx{};
        if (amx_Init(&amx, block.data(), (uint32_t)corrupt.size()) != AMX_ERR_NONE) {
          EXPECT_TRUE(block.bytes() == corrupt) << "byte " << at;
        }
        amx_Cleanup(&amx);
      }
  }
}

TEST(AmxFormat, RichProgramRunsInEveryForm) {
  AsmOptions forms[3];
  forms[1].compact = true;
  forms[2].defsize = 24;
  auto add = [](AMX*, const cell* params) { return params[0] / 4 == 1 ? params[1] + 100 : -1; };
  const AMX_NATIVE_INFO natives[] = {{"add", add}, {"bump", add}, {nullptr, nullptr}};
  for (const AsmOptions& form : forms) {
    Script s(kRichSource, form);
    ASSERT_EQ(s.loaded, AMX_ERR_NONE);
    ASSERT_EQ(amx_Register(&s.amx, natives, -1), AMX_ERR_NONE);
    cell result = 0;
    EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
    EXPECT_EQ(result, 107);  // counter is -1: the case calls add(7)
    cell* counter;
    ASSERT_EQ(amx_GetAddr(&s.amx, 0, &counter), AMX_ERR_NONE);
    *counter = 3;  // no case: the default calls twice(9)
    EXPECT_EQ(s.Run("", &result), AMX_ERR_NONE);
    EXPECT_EQ(result, 18);
  }
}

}  // namespace
