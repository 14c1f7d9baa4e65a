// Shader constants: the staging copies of the constant registers and the
// slots' sources (lights, transforms, camera, fog, material, time, literal
// values) uploaded before a batch is drawn.
#include "PR_Shader.h"

#include "PR_Hardware.h"
#include "PR_Light.h"
#include "PR_SegmentBuffer.h"
#include "R0Material.h"

#include <cstring>

// Works out the value behind each constant slot of a shader and sends it to the device. The upload
// functions go through a shader's slots in order and pick the assembly or high-level path by
// source kind. Assembly slots address registers by number and pass through a staging array, while
// high-level slots are set by name through the D3DX constant table and bypass staging. Both vertex
// paths share the helpers that read lights, matrices, camera, fog and material, so a source number
// has to keep its meaning in both.
enum { kRegisters = 256 };
// One row of four floats per register. The vertex copy is also read back, because light sources
// take their fourth component from it.
static float s_vertexStaging[kRegisters][4];
static float s_pixelStaging[kRegisters][4];

// The whole run must fit: register 252 with count 4 ends at 256 and passes, 253 with count 4 is
// refused. A count of zero is refused too.
static bool InRange(int reg, int count) { return reg >= 0 && count > 0 && reg + count <= kRegisters; }

// Uploads straight from the caller's data and leaves the staging copy alone, so a value set this
// way isn't seen by a later light slot. Out-of-range runs are dropped silently.
void PR_SetVertexShaderConstant(int reg, const float* data, int count) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (device && InRange(reg, count)) device->SetVertexShaderConstantF(UINT(reg), data, UINT(count));
}

void PR_SetPixelShaderConstant(int reg, const float* data, int count) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (device && InRange(reg, count)) device->SetPixelShaderConstantF(UINT(reg), data, UINT(count));
}

// Writes count vectors to the staging copy and uploads them from there.
static void Stage(int reg, const float* data, int count) {
  // Checked here as well as in the upload, since the copy below would otherwise write outside the
  // array. Staging is updated even when there is no device.
  if (!InRange(reg, count)) return;
  memcpy(s_vertexStaging[reg], data, size_t(count) * 16);
  PR_SetVertexShaderConstant(reg, s_vertexStaging[reg], count);
}

static void StageVector(int reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  Stage(reg, v, 1);
}

static PR_Matrix Transposed(const PR_Matrix& m) {
  PR_Matrix t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[r][c] = m.m[c][r];
  return t;
}

// The product that applies a first, then b.
static PR_Matrix Then(const PR_Matrix& a, const PR_Matrix& b) {
  PR_Matrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      // Direct3D's fixed-function matrices act on row vectors, so the transform applied first
      // stands on the left.
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  return out;
}

static PR_Matrix DeviceTransform(D3DTRANSFORMSTATETYPE which) {
  // Without a device the result is the zero matrix, not identity.
  PR_Matrix m = {};
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (device) device->GetTransform(which, reinterpret_cast<D3DMATRIX*>(&m));
  return m;
}

// A scene light by number; null when the scene has fewer.
static const PR_Light* SceneLight(int n) {
  const PR_LightList* scene = PR_GetSceneLights();
  // Covers a missing light list too, so callers need only test for null.
  return scene && n >= 0 && n < scene->inUse ? &scene->lights[n] : nullptr;
}

// The first three directional scene lights (null for missing ones).
static void DirectionalLights(const PR_Light* out[3]) {
  // Keeps scene order and skips lights of other types; the last loop fills all remaining entries,
  // so callers may pass an uninitialized array.
  int found = 0;
  const PR_LightList* scene = PR_GetSceneLights();
  for (int i = 0; scene && i < scene->inUse && found < 3; ++i)
    if (scene->lights[i].type == PR_LIGHT_DIRECTIONAL) out[found++] = &scene->lights[i];
  while (found < 3) out[found++] = nullptr;
}

static const R0Material* CurrentMaterial() {
  // The row comes from the draw state, so the current material must be set before constants are
  // uploaded.
  const int row = PR_GetDrawState()->currentMaterial;
  return g_R0MaterialTable && row >= 0 && row < g_R0MaterialCount ? &g_R0MaterialTable[row] : nullptr;
}

// The four values of a material source (36, 39, 40), or false.
static bool MaterialValues(int source, float v[4]) {
  const R0Material* m = CurrentMaterial();
  if (!m) return false;
  if (source == 36) {
    // Brings colour components from a 0-255 scale to 0-1; 51 becomes 0.2.
    for (int i = 0; i < 4; ++i) v[i] = m->color[i] / 255.0f;
  } else if (source == 39) {
    // Reads by byte offset from the colour, so this depends on the field order and sizes in
    // R0Material.
    memcpy(v, reinterpret_cast<const uint8_t*>(m->color) + 16, 16);  // the four values after the colour
  } else {
    v[0] = m->specularPower, v[1] = v[2] = v[3] = 0;
  }
  return true;
}

// The vector of a light source (1-24), by the light's number and field.
static void LightVector(int source, float v[4]) {
  // Sources run in three groups of eight: 1-8 direction, 9-16 colour, 17-24 position. Source 10
  // gives field 1 and light 1, the second light's colour. A missing light gives zeros.
  const int field = (source - 1) / 8;
  const PR_Light* light = SceneLight((source - 1) % 8);
  const float* from = !light ? nullptr : field == 0 ? light->spotDirection : field == 1 ? light->color : light->position;
  // Only three components are written; the caller decides what the fourth holds.
  for (int i = 0; i < 3; ++i) v[i] = from ? from[i] : 0.0f;
}

static void FogVector(float v[4]) {
  const PR_Settings* s = PR_GetSettings();
  v[0] = s->fogStart, v[1] = s->fogEnd;
  // The reciprocal of the fog range lets a shader scale by multiplying: start 100 and end 300 give
  // 0.005. Equal distances give 0, avoiding a division by zero.
  v[2] = s->fogEnd != s->fogStart ? 1.0f / (s->fogEnd - s->fogStart) : 0.0f;
  v[3] = 0;
}

static void CameraVector(float v[4]) {
  const PR_Camera* camera = PR_GetHardwareState()->activeCamera;
  for (int i = 0; i < 3; ++i) v[i] = camera ? camera->source[i] : 0.0f;
  v[3] = 0;
}

// A matrix source (26-31, 38, 41) as the device holds it, or false.
static bool MatrixSource(int source, PR_Matrix* out) {
  switch (source) {
    // World, then view, then projection; another order would give a different transform.
    case 26: *out = Then(Then(DeviceTransform(D3DTS_WORLD), DeviceTransform(D3DTS_VIEW)), DeviceTransform(D3DTS_PROJECTION)); return true;
    case 27: case 30: case 41: *out = DeviceTransform(D3DTS_WORLD); return true;
    case 28: *out = DeviceTransform(D3DTS_VIEW); return true;
    case 29: *out = DeviceTransform(D3DTS_PROJECTION); return true;
    case 31: case 38: *out = Then(DeviceTransform(D3DTS_WORLD), DeviceTransform(D3DTS_VIEW)); return true;
    default: return false;
  }
}

// The sources 43 and 44: the first three directional lights' vectors.
static void StageDirectionalLights(int reg, int source) {
  const PR_Light* lights[3];
  DirectionalLights(lights);
  for (int i = 0; i < 3; ++i) {
    const PR_Light* l = lights[i];
    const float* direction = l ? l->spotDirection : nullptr;
    // Direction is read only when the light exists; a missing light still stages zeros, which
    // clears values left by an earlier batch.
    StageVector(reg + i, l ? direction[0] : 0, l ? direction[1] : 0, l ? direction[2] : 0, 0);
    // Source 43 fills three registers, source 44 nine: directions, then colours, then strengths.
    // With reg 10, the second light uses 11, 14 and 17. Each register is range-checked on its own.
    if (source != 44) continue;
    StageVector(reg + i + 3, l ? l->color[0] : 0, l ? l->color[1] : 0, l ? l->color[2] : 0, 0);
    const float strength = l ? l->strength : 0.0f;
    StageVector(reg + i + 6, strength, strength, strength, 0);
  }
}

void PR_InitializeVertexShaderConstant(PR_VertexShader* shader, int n) {
  if (!shader || n < 0 || n >= shader->constantCount || !shader->constants) return;
  const PR_ShaderConstant& slot = shader->constants[n];
  const int reg = slot.reg;
  const int source = slot.source;
  float v[4] = {0, 0, 0, 0};
  PR_Matrix m;
  // Source numbers that match no branch, such as 34, upload nothing and leave the register as it
  // was.
  if (source >= 1 && source <= 24) {
    // Slots run in order, so a literal slot can set the fourth value first: if it stages 1 there,
    // a later light slot on the same register replaces x, y and z and keeps the 1.
    if (InRange(reg, 1)) memcpy(v, s_vertexStaging[reg], sizeof v);  // the fourth value stays as staged
    LightVector(source, v);
    Stage(reg, v, 1);
  } else if (source == 25) {
    // The literal words already hold float bit patterns, so they are reinterpreted, not converted.
    Stage(reg, reinterpret_cast<const float*>(slot.values), 1);
  } else if (MatrixSource(source, &m)) {
    const bool plain = source == 30 || source == 38;
    // Transposing puts each matrix column in one register, so a dot product of a row vector with a
    // register gives one output component. Sources 30 and 38 skip this and put rows in the
    // registers.
    const PR_Matrix upload = plain ? m : Transposed(m);
    // Source 41 sends only the first three transposed rows, leaving the fourth register free for
    // another slot.
    Stage(reg, &upload.m[0][0], source == 41 ? 3 : 4);
  } else if (source == 32 || source == 33) {
    // Source 33 falls through with v untouched and so uploads a zero vector.
    if (source == 32) CameraVector(v);
    Stage(reg, v, 1);
  } else if (source == 36 || source == 39 || source == 40) {
    // With no valid current material nothing is staged, and the register keeps its previous value.
    if (MaterialValues(source, v)) Stage(reg, v, 1);
  } else if (source == 37) {
    FogVector(v);
    Stage(reg, v, 1);
  } else if (source == 42) {
    StageVector(reg, PR_GetTotalTicks(), 0, 0, 0);
  } else if (source == 43 || source == 44) {
    StageDirectionalLights(reg, source);
  }
}

void PR_SetHLSLVertexShaderConstant(PR_VertexShader* shader, const char* name, const float* data, int count) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!shader || !shader->constantTable || !name || !device) return;
  ID3DXConstantTable* table = shader->constantTable;
  D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
  if (!handle) return;
  // The count chooses the table call: 16 floats are one matrix, 4 a vector, 1 a scalar, and other
  // counts, such as 12, a plain float array. Data must hold at least count floats.
  if (count == 16) table->SetMatrix(device, handle, reinterpret_cast<const D3DXMATRIX*>(data));
  else if (count == 4) table->SetVector(device, handle, reinterpret_cast<const D3DXVECTOR4*>(data));
  else if (count == 1) table->SetFloat(device, handle, *data);
  else table->SetFloatArray(device, handle, data, UINT(count));
}

int PR_SetHLSLPixelShaderConstant(PR_PixelShader* shader, const char* name, const float* data, int count) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!shader || !shader->constantTable || !name || !device) return 0;
  D3DXHANDLE handle = shader->constantTable->GetConstantByName(nullptr, name);
  // A name absent from the constant table, for instance one the compiler dropped as unused, is
  // skipped quietly.
  if (!handle) return 0;
  shader->constantTable->SetFloatArray(device, handle, data, UINT(count));
  // Reports that the name was found; the result of the set call itself isn't checked.
  return 1;
}

void PR_InitializeHLSLVertexShaderConstant(PR_VertexShader* shader, int n) {
  if (!shader || n < 0 || n >= shader->constantCount || !shader->constants) return;
  const PR_ShaderConstant& slot = shader->constants[n];
  // The slot's name may fill all 32 characters without a terminating zero, so the copy has room
  // for one more.
  char name[33];
  memcpy(name, slot.name, 32);
  name[32] = 0;
  const int source = slot.source;
  float v[4] = {0, 0, 0, 0};
  PR_Matrix m;
  // The constant table transposes matrices itself, so only the one source
  // that asks for a transposed matrix is transposed here.
  if (source >= 1 && source <= 24) {
    // Here the fourth component stays 0, as no staged value is read back.
    LightVector(source, v);
    PR_SetHLSLVertexShaderConstant(shader, name, v, 4);
  } else if (source == 25) {
    PR_SetHLSLVertexShaderConstant(shader, name, reinterpret_cast<const float*>(slot.values), 4);
  } else if (MatrixSource(source, &m)) {
    if (source == 38) m = Transposed(m);
    PR_SetHLSLVertexShaderConstant(shader, name, &m.m[0][0], source == 41 ? 12 : 16);
  } else if (source == 32 || source == 33) {
    if (source == 32) CameraVector(v);
    PR_SetHLSLVertexShaderConstant(shader, name, v, 4);
  } else if (source == 36 || source == 39 || source == 40) {
    if (MaterialValues(source, v)) PR_SetHLSLVertexShaderConstant(shader, name, v, 4);
  } else if (source == 37) {
    FogVector(v);
    PR_SetHLSLVertexShaderConstant(shader, name, v, 4);
  } else if (source == 42) {
    v[0] = PR_GetTotalTicks();
    PR_SetHLSLVertexShaderConstant(shader, name, v, 4);
  }
}

void PR_InitializePixelShaderConstant(PR_PixelShader* shader, int n) {
  if (!shader || n < 0 || n >= shader->constantCount || !shader->constants) return;
  const PR_ShaderConstant& slot = shader->constants[n];
  // Pixel slots know one source, 1, meaning the literal values; in vertex slots the same number is
  // a light direction and literals are 25.
  if (slot.source != 1 || !InRange(slot.reg, 1)) return;
  memcpy(s_pixelStaging[slot.reg], slot.values, 16);
  PR_SetPixelShaderConstant(slot.reg, s_pixelStaging[slot.reg], 1);
}

void PR_InitializeHLSLPixelShaderConstant(PR_PixelShader* shader, int n) {
  if (!shader || n < 0 || n >= shader->constantCount || !shader->constants) return;
  const PR_ShaderConstant& slot = shader->constants[n];
  if (slot.source != 1) return;
  char name[33];
  memcpy(name, slot.name, 32);
  name[32] = 0;
  PR_SetHLSLPixelShaderConstant(shader, name, reinterpret_cast<const float*>(slot.values), 4);
}

// Needs a non-null shader. A record of kind PR_SHADER_NONE matches neither branch, so its slots
// are passed over.
void PR_UploadVertexShaderConstants(PR_VertexShader* shader) {
  for (int n = 0; n < shader->constantCount; ++n) {
    if (shader->sourceKind == PR_SHADER_ASSEMBLY) PR_InitializeVertexShaderConstant(shader, n);
    else if (shader->sourceKind == PR_SHADER_HLSL) PR_InitializeHLSLVertexShaderConstant(shader, n);
  }
}

void PR_UploadPixelShaderConstants(PR_PixelShader* shader) {
  for (int n = 0; n < shader->constantCount; ++n) {
    if (shader->sourceKind == PR_SHADER_ASSEMBLY) PR_InitializePixelShaderConstant(shader, n);
    else if (shader->sourceKind == PR_SHADER_HLSL) PR_InitializeHLSLPixelShaderConstant(shader, n);
  }
}
