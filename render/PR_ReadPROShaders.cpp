// The shader chunks of a PRO file: vertex shaders in three layouts, pixel
// shaders in three. Shaders are only queued while the file is read and
// join the library's lists when the whole file has been taken, so that a
// refused file adds none (a good copy loaded next would otherwise find its
// names known and keep the damaged code); a shader whose name is known
// already is skipped.
#include "PR_ReadPROInternal.h"

#include "PR_Memory.h"
#include "PR_Shader.h"

#include <cstring>
#include <vector>

// A shader as a chunk holds it; the pointers reach into the file image.
struct PR_ProShader {
  bool           vertex;
  char           name[32];
  uint32_t       declaration;
  uint16_t       profile;  // the extra 16 bits of the third layouts
  int32_t        sourceKind;
  const uint8_t* code;
  uint32_t       codeLength;
  const uint8_t* second;
  uint32_t       secondLength;
  const uint8_t* declText;
  uint32_t       declLength;
  uint32_t       constantCount, constantSize;  // records of 24 or 56 bytes
  const uint8_t* constants;
};

static bool ReadBlock(PR_Span& body, const uint8_t*& data, uint32_t& length) {
  length = body.U32();
  if (!body.Holds(length, 1)) return false;
  data = body.Here();
  return body.Skip(length);
}

static bool ReadShader(PR_Span& body, uint16_t id, PR_ProShader& shader) {
  const char* name = body.String(PR_PRO_MAX_STRING);
  if (!name) return false;
  strncpy(shader.name, name, 31);  // the lists hold names of 31 characters
  shader.vertex = id < PR_CHUNK_PSHADERS1;
  const bool layout3 = id == PR_CHUNK_VSHADERS3 || id == PR_CHUNK_PSHADERS3;
  const uint32_t code = body.U32();
  shader.declaration = layout3 ? code & 0xFFFF : code;
  shader.profile = layout3 ? uint16_t(code >> 16) : 0;
  shader.sourceKind = layout3 ? int32_t(body.U32()) : PR_SHADER_ASSEMBLY;
  bool ok;
  if (id == PR_CHUNK_VSHADERS2 || id == PR_CHUNK_VSHADERS3)
    ok = ReadBlock(body, shader.code, shader.codeLength) && ReadBlock(body, shader.second, shader.secondLength) &&
         ReadBlock(body, shader.declText, shader.declLength);
  else
    ok = ReadBlock(body, shader.code, shader.codeLength);
  if (!ok) return false;
  shader.constantCount = body.U32();
  shader.constantSize = (id == PR_CHUNK_VSHADERS1 || id == PR_CHUNK_VSHADERS2 || id == PR_CHUNK_PSHADERS1) ? 24 : 56;
  if (!body.Holds(shader.constantCount, shader.constantSize)) return false;
  shader.constants = body.Here();
  return body.Skip(uint64_t(shader.constantCount) * shader.constantSize);
}

// A terminated copy of a text block; length counts the terminator.
static char* CopyText(const uint8_t* data, uint32_t size, int32_t* length) {
  const bool terminated = size > 0 && data[size - 1] == 0;
  const uint32_t n = terminated ? size : size + 1;
  char* text = static_cast<char*>(PR_MemAlloc(n));
  if (!text) return *length = 0, nullptr;
  memcpy(text, data, size);
  text[n - 1] = 0;
  *length = int32_t(n);
  return text;
}

static PR_ShaderConstant* CopyConstants(const PR_ProShader& s) {
  if (s.constantCount == 0) return nullptr;
  auto* slots = PR_AllocArray<PR_ShaderConstant>(s.constantCount);
  for (uint32_t i = 0; slots && i < s.constantCount; ++i) memcpy(&slots[i], s.constants + i * s.constantSize, s.constantSize);
  return slots;
}

// A new record of the shader's list with what both kinds hold; null when
// the name is known already.
template <typename Record> static Record* NewRecord(const PR_ProShader& s, Record* (*find)(const char*), Record* (*alloc)()) {
  if (find(s.name)) return nullptr;
  Record* shader = alloc();
  if (!shader) return nullptr;
  memcpy(shader->name, s.name, sizeof shader->name);
  shader->declarationCode = s.declaration;
  shader->kind = s.profile;
  shader->sourceKind = s.sourceKind;
  shader->code = CopyText(s.code, s.codeLength, &shader->codeLength);
  shader->constants = CopyConstants(s);
  shader->constantCount = shader->constants ? int32_t(s.constantCount) : 0;
  return shader;
}

// Only assembly and high-level shaders are made; other kinds stay as read.
static bool Compiled(const PR_ProShader& s) { return s.sourceKind == PR_SHADER_ASSEMBLY || s.sourceKind == PR_SHADER_HLSL; }

static void AddVertexShader(const PR_ProShader& s) {
  PR_VertexShader* shader = NewRecord(s, PR_FindVertexShader, PR_AllocVertexShader);
  if (!shader) return;
  if (s.second) shader->fvfText = CopyText(s.second, s.secondLength, &shader->fvfLength);
  if (s.declText) shader->declarationText = CopyText(s.declText, s.declLength, &shader->declarationLength);
  if (!Compiled(s)) return;
  D3DVERTEXELEMENT9 parsed[PR_MAX_DECL_ELEMENTS + 1];
  const D3DVERTEXELEMENT9* elements = nullptr;
  if (shader->declarationText && shader->declarationText[0] && shader->declarationText[0] != '\r') {
    PR_ParseVertexDecl(shader->declarationText, parsed);
    elements = parsed;
  } else {
    elements = PR_GetDefaultVertexDeclaration(s.declaration);
  }
  PR_InitializeVertexShader(shader, elements);
}

static void AddPixelShader(const PR_ProShader& s) {
  PR_PixelShader* shader = NewRecord(s, PR_FindPixelShader, PR_AllocPixelShader);
  if (shader && Compiled(s)) PR_InitializePixelShader(shader);
}

// The shaders of the file being read, in file order; they point into its
// image, which outlives the load.
static std::vector<PR_ProShader> s_queued;

bool PR_ReadPROShaders(uint16_t id, PR_Span body) {
  const uint16_t count = body.U16();
  if (body.failed) return false;
  for (uint16_t i = 0; i < count; ++i) {
    PR_ProShader shader = {};
    if (!ReadShader(body, id, shader)) return false;
    s_queued.push_back(shader);
  }
  return true;
}

void PR_RegisterPROShaders() {
  for (const PR_ProShader& shader : s_queued) shader.vertex ? AddVertexShader(shader) : AddPixelShader(shader);
  PR_DropPROShaders();
}

void PR_DropPROShaders() { std::vector<PR_ProShader>().swap(s_queued); }
