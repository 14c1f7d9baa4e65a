// Vertex layouts of shaders: the built-in declarations for 1 to 8 texture
// sets, and the FVF and declaration texts that model files carry. The texts
// are outside input: words are read with width-limited formats and a line
// that names something outside the tables adds nothing.
#include "PR_Shader.h"

#include "PR_Error.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Supplies Direct3D 9 vertex layouts from fixed tables or from text.
// PR_GetDefaultVertexDeclaration builds its eight lists on first use and hands out pointers into
// them. The two parsers share ForEachLine and upper-case each word before looking it up, so case
// does not matter in the texts. PR_ParseFVF sums bits and bytes, while PR_ParseVertexDecl lets the
// first word choose one of two line readers, both of which append through a DeclWriter that tracks
// stream and offset.
static const D3DVERTEXELEMENT9 kEnd = D3DDECL_END();

// Built-in lists: position, normal, colour as FLOAT3, then the sets.
static D3DVERTEXELEMENT9 s_defaults[8][4 + 8];
static bool s_defaultsMade = false;

static void MakeDefaults() {
  for (int n = 1; n <= 8; ++n) {
    D3DVERTEXELEMENT9* e = s_defaults[n - 1];
    e[0] = {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
    e[1] = {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0};
    e[2] = {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
    // The three FLOAT3 fields take 36 bytes, so set k starts at 36 + 8k: set 0 at 36, set 7 at 92.
    // With eight sets the end element fills the last of the twelve places.
    for (int k = 0; k < n; ++k)
      e[3 + k] = {0, WORD(36 + 8 * k), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, BYTE(k)};
    e[3 + n] = kEnd;
  }
  s_defaultsMade = true;
}

const D3DVERTEXELEMENT9* PR_GetDefaultVertexDeclaration(uint32_t code) {
  // Only the low four bits count: 0x12 selects two sets, while 0 and 9 to 15 give null. The list
  // returned is static, so the caller must not free it.
  const uint32_t n = code & 15;
  if (n < 1 || n > 8) return nullptr;
  if (!s_defaultsMade) MakeDefaults();
  return s_defaults[n - 1];
}

// Calls line(text) for every line; a line is cut at 255 characters.
template <typename Line>
static void ForEachLine(const char* text, Line line) {
  while (*text) {
    const char* end = text;
    while (*end && *end != '\n' && *end != '\r') ++end;
    char buffer[256];
    // The cut leaves room for the terminator. The rest of a long line is dropped, not read as a
    // further line, because the scan goes on from end.
    const size_t length = size_t(end - text) < sizeof buffer - 1 ? size_t(end - text) : sizeof buffer - 1;
    memcpy(buffer, text, length);
    buffer[length] = 0;
    line(buffer);
    // Steps over one line-end character, so CR LF yields an extra empty line, which the callbacks
    // ignore. At the terminator it stays put and the loop ends.
    text = *end ? end + 1 : end;
  }
}

static void Upper(char* word) {
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  for (; *word; ++word) *word = char(std::toupper(static_cast<unsigned char>(*word)));
}

struct FvfWord {
  const char* word;
  uint32_t bits;
  int bytes;
};

// Blended positions count 12 bytes for the position and 4 for each blend
// value beyond the first.
static const FvfWord kFvfWords[] = {
  {"D3DFVF_DIFFUSE", 0x40, 4},  {"D3DFVF_NORMAL", 0x10, 12}, {"D3DFVF_PSIZE", 0x20, 4},
  {"D3DFVF_SPECULAR", 0x80, 4}, {"D3DFVF_XYZ", 0x2, 12},     {"D3DFVF_XYZB1", 0x6, 12},
  {"D3DFVF_XYZB2", 0x8, 16},    {"D3DFVF_XYZB3", 0xA, 20},   {"D3DFVF_XYZB4", 0xC, 24},
  {"D3DFVF_XYZB5", 0xE, 28},    {"D3DFVF_TEX1", 0x100, 8},   {"D3DFVF_TEX2", 0x200, 16},
  {"D3DFVF_TEX3", 0x300, 24},   {"D3DFVF_TEX4", 0x400, 32},  {"D3DFVF_TEX5", 0x500, 40},
  {"D3DFVF_TEX6", 0x600, 48},   {"D3DFVF_TEX7", 0x700, 56},  {"D3DFVF_TEX8", 0x800, 64},
  {"D3DFVF_UBYTE4", 0x1000, 4},
};

uint32_t PR_ParseFVF(const char* text, int* vertexSize) {
  int size = 0;
  uint32_t code = 0;
  if (!text || !*text) {
    // An absent or empty text means position, normal and diffuse colour: 0x02 | 0x10 | 0x40 = 0x52
    // and 12 + 12 + 4 = 28 bytes.
    code = 0x52, size = 28;
  } else {
    ForEachLine(text, [&](const char* line) {
      char word[64];
      int extra = 0;
      // %i also takes hexadecimal and octal, so "EXTRA 0x10" adds 16 bytes. Without a number EXTRA
      // still sets its bit but adds no size.
      const int fields = sscanf(line, "%63s %i", word, &extra);
      if (fields < 1) return;
      Upper(word);
      if (strcmp(word, "EXTRA") == 0) {
        code |= 0x1;
        if (fields == 2) size += extra;
        return;
      }
      for (const FvfWord& w : kFvfWords) {
        if (strcmp(word, w.word) != 0) continue;
        // The lines D3DFVF_XYZ and D3DFVF_TEX2 give 0x2 | 0x200 = 0x202 and 12 + 16 = 28 bytes.
        code |= w.bits;
        size += w.bytes;
        return;
      }
    });
  }
  if (vertexSize) *vertexSize = size;
  return code;
}

struct DeclType {
  const char* word;
  int bytes;
};

// The row number is used directly as the D3DDECLTYPE value, so the order must follow that
// enumeration; kMethods and kUsages depend on theirs in the same way.
static const DeclType kTypes[] = {
  {"TYPE_FLOAT1", 4},   {"TYPE_FLOAT2", 8},     {"TYPE_FLOAT3", 12},    {"TYPE_FLOAT4", 16},      {"TYPE_D3DCOLOR", 4},
  {"TYPE_UBYTE4", 4},   {"TYPE_SHORT2", 4},     {"TYPE_SHORT4", 8},     {"TYPE_UBYTE4N", 4},      {"TYPE_SHORT2N", 4},
  {"TYPE_SHORT4N", 8},  {"TYPE_USHORT2N", 4},   {"TYPE_USHORT4N", 8},   {"TYPE_UDEC3", 4},        {"TYPE_DEC3N", 4},
  {"TYPE_FLOAT16_2", 4}, {"TYPE_FLOAT16_4", 8},
};
static const char* const kMethods[] = {"METHOD_DEFAULT", "METHOD_PARTIALU", "METHOD_PARTIALV", "METHOD_CROSSUV",
                                       "METHOD_UV",      "METHOD_LOOKUP",   "METHOD_LOOKUPPRESAMPLED"};
static const char* const kUsages[] = {"USAGE_POSITION", "USAGE_BLENDWEIGHT", "USAGE_BLENDINDICES", "USAGE_NORMAL",
                                      "USAGE_PSIZE",    "USAGE_TEXCOORD",    "USAGE_TANGENT",      "USAGE_BINORMAL",
                                      "USAGE_TESSFACTOR", "USAGE_POSITIONT", "USAGE_COLOR",        "USAGE_FOG",
                                      "USAGE_DEPTH",    "USAGE_SAMPLE"};

template <typename T, size_t N, typename Word>
static int IndexOf(const T (&table)[N], const char* word, Word wordOf) {
  for (size_t i = 0; i < N; ++i)
    if (strcmp(wordOf(table[i]), word) == 0) return int(i);
  return -1;
}

// Builds the list element by element, keeping room for the end element.
struct DeclWriter {
  // Belongs to the caller and needs PR_MAX_DECL_ELEMENTS + 1 places, as End may write just after a
  // full list.
  D3DVERTEXELEMENT9* elements;
  int count = 0;
  bool ended = false;
  WORD stream = 0;
  int offset = 0;

  void Add(int type, int method, int usage, int usageIndex, int bytes) {
    // The offset is kept as an int so that a value beyond the WORD field is noticed here and not
    // wrapped.
    if (ended || count >= PR_MAX_DECL_ELEMENTS || offset > 0xFFFF) return;
    elements[count++] = {stream, WORD(offset), BYTE(type), BYTE(method), BYTE(usage), BYTE(usageIndex)};
    offset += bytes;
  }
  void End() {
    // Only the first call writes, so an END line and the closing call in PR_ParseVertexDecl can
    // both happen.
    if (!ended) elements[count] = kEnd;
    ended = true;
  }
};

static void ReadDeclarationLine(DeclWriter& out, const char* line) {
  char type[64], method[64], usage[64];
  int value = 0;
  if (sscanf(line, "%63s", type) != 1) return;
  Upper(type);
  if (strcmp(type, "DX_STREAM") == 0) {
    if (sscanf(line, "%*s %i", &value) != 1) return;
    out.stream = WORD(value & 0xFFFF);
    // Offsets count from the start of each stream's vertex. A FLOAT3 and then a FLOAT2 land at 0
    // and 12, and the next DX_STREAM line begins at 0 again.
    out.offset = 0;
    return;
  }
  if (strcmp(type, "END") == 0) return out.End();
  if (sscanf(line, "%63s %63s %63s %i", type, method, usage, &value) != 4) return;
  Upper(type), Upper(method), Upper(usage);
  const int t = IndexOf(kTypes, type, [](const DeclType& d) { return d.word; });
  const int m = IndexOf(kMethods, method, [](const char* w) { return w; });
  const int u = IndexOf(kUsages, usage, [](const char* w) { return w; });
  // The usage index is stored in a BYTE, hence the limit of 255. A rejected line does not advance
  // the offset either.
  if (t < 0 || m < 0 || u < 0 || value < 0 || value > 255) return;
  out.Add(t, m, u, value, kTypes[t].bytes);
}

// The older format: registers of a few types, everything else default.
static void ReadOlderLine(DeclWriter& out, const char* line) {
  static const DeclType kOlder[] = {{"FLOAT1", 4}, {"FLOAT2", 8}, {"FLOAT3", 12}, {"FLOAT4", 16}, {"D3DCOLOR", 4}, {"UBYTE4", 4}};
  // Runs parallel to kOlder: the row found there picks the Direct3D type here, so both must change
  // together.
  static const int kOlderTypes[] = {D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,
                                    D3DDECLTYPE_FLOAT4, D3DDECLTYPE_D3DCOLOR, D3DDECLTYPE_UBYTE4};
  char word[64], type[64];
  int value = 0;
  if (sscanf(line, "%63s", word) != 1) return;
  Upper(word);
  if (strcmp(word, "END") == 0) return out.End();
  if (strcmp(word, "STREAM") == 0 && sscanf(line, "%*s %i", &value) == 1) {
    out.stream = WORD(value & 0xFFFF);
    return;
  }
  if (strcmp(word, "REG") != 0 || sscanf(line, "%*s %i %63s", &value, type) != 2) return;
  Upper(type);
  const int t = IndexOf(kOlder, type, [](const DeclType& d) { return d.word; });
  if (t >= 0) out.Add(kOlderTypes[t], 0, 0, 0, kOlder[t].bytes);
}

int PR_ParseVertexDecl(const char* text, D3DVERTEXELEMENT9* elements) {
  if (!text || !elements || !*text) return 0;
  DeclWriter out{elements};
  // Starts empty because sscanf writes nothing when the text is all white space; the comparison
  // below then still reads a valid string.
  char first[64] = "";
  sscanf(text, "%63s", first);
  Upper(first);
  if (strcmp(first, "DX_STREAM") == 0) {
    ForEachLine(text, [&](const char* line) { ReadDeclarationLine(out, line); });
  } else {
    PR_MessageBox(1, "Using DX8 or invalid declaration!", "Vertex Declaration");
    ForEachLine(text, [&](const char* line) { ReadOlderLine(out, line); });
  }
  out.End();  // a text without END still gives a list that ends
  return 0;
}
