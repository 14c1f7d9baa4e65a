// The shader chunks of a PRO file: vertex shaders in three layouts, pixel
// shaders in three. The whole chunk is checked before any shader of it is
// handed to the shader lists, so a refused file adds none.
#include "PR_ReadPROInternal.h"

#include "PR_ReadPRONeighbours.h"

#include <cstring>
#include <vector>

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
  shader.value = layout3 ? uint16_t(code >> 16) : 0;
  shader.kind = layout3 ? int32_t(body.U32()) : 0;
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

bool PR_ReadPROShaders(uint16_t id, PR_Span body) {
  const uint16_t count = body.U16();
  if (body.failed) return false;
  std::vector<PR_ProShader> shaders(count);
  for (PR_ProShader& shader : shaders)
    if (!ReadShader(body, id, shader)) return false;
  for (const PR_ProShader& shader : shaders) PR_ProAddShader(shader);
  return true;
}
