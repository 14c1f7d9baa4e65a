// Material application. Every state goes through the 3D library's caches,
// so a material that changes little costs little. The blend types' set-ups
// are one table of rows below; KEEP leaves a state as the previous material
// left it.
#include "R0MaterialApply.h"

#include "PR_Hardware.h"
#include "PR_SegmentBuffer.h"
#include "R0D3DMaterial.h"
#include "R0GrDebugDraw.h"
#include "R0GrViewport.h"
#include "R0MaterialTable.h"
#include "R0ShadowMap.h"

// Turns a material record into render, sampler and texture stage states. R0MaterialApply sets the
// cull mode, then either runs the fixed set-up of the current shadow pass or restores the ambient
// colour, binds the textures and applies the row that SetupOf builds for the blend type. The last
// scene material and a marker for a replaced ambient colour are kept between calls, so the order
// of materials and passes matters.
static const R0Material* s_lastApplied = nullptr;
static int s_ambientMarker = 0;

const R0Material* R0MaterialGetLastApplied() { return s_lastApplied; }
int R0MaterialGetAmbientMarker() { return s_ambientMarker; }

void R0MaterialApplyReset() {
  s_lastApplied = nullptr;
  s_ambientMarker = 0;
}

int R0MaterialDepthWrite(int fallback, uint32_t typeWord) {
  if (fallback) return (typeWord & 0x200) ? 0 : fallback;
  return (typeWord & 0x100) ? 1 : 0;
}

int R0MaterialDepthFunc(int fallback, uint32_t typeWord) {
  if (fallback) return (typeWord & 0x800) ? D3DCMP_ALWAYS : fallback;
  return (typeWord & 0x400) ? D3DCMP_LESSEQUAL : 0;
}

static void SetAmbient(const float colour[4]) { PR_SetRenderState(D3DRS_AMBIENT, R0GrPackColor(colour)); }

static void SetSampler(DWORD stage, const R0Material* m) {
  PR_SetSamplerState(stage, D3DSAMP_ADDRESSU, m->stage[stage].addressU);
  PR_SetSamplerState(stage, D3DSAMP_ADDRESSV, m->stage[stage].addressV);
}

void R0MaterialBindTextures(const R0Material* m) {
  R0SelectTexture(R0TextureHandle(m->stageTexture[0]));
  SetSampler(0, m);
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  // With a layer above 0 selected, stage 1 is left as it is and binding starts at stage 2.
  const int first = PR_GetDrawState()->selectedLayer > 0 ? 2 : 1;
  for (int stage = first; stage < m->stageCount && stage < 7; ++stage) {
    // A negative handle leaves the stage with what it had; 0 is still passed on.
    if (m->stageTexture[stage] < 0) continue;
    // Stage 0 went through R0SelectTexture; the further stages are set on the device itself.
    device->SetTexture(DWORD(stage), R0TextureGetD3DTexture(R0TextureHandle(m->stageTexture[stage])));
    SetSampler(DWORD(stage), m);
  }
}

// The casters draw as flat silhouettes in the shadow colour.
static void ApplyCasterPass() {
  R0D3DSetMaterialPreset(1);
  R0SelectTexture(0);
  float colour[4];
  R0ShadowMapGetColor(colour);
  SetAmbient(colour);
  R0D3DSetColorSource(0, 0);
  PR_SetRenderState(D3DRS_FOGENABLE, FALSE);
  // Direct3D 9 uses AMBIENT only while lighting is on, and the shadow colour was set as the
  // ambient colour.
  PR_SetRenderState(D3DRS_LIGHTING, TRUE);
  PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  PR_SetRenderState(D3DRS_ZENABLE, FALSE);
  PR_SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  PR_SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  PR_SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  PR_SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  R0D3DSetStageMode(0, 0, 0);
  // Tells the next normal material that the scene's ambient colour has to be written again.
  s_ambientMarker = 1;
}

// The receivers multiply what is drawn by the projected shadow texture.
static void ApplyReceiverPass() {
  R0D3DSetMaterialPreset(2);
  R0SelectTexture(R0ShadowMapGetTexture());
  PR_SetRenderState(D3DRS_FOGENABLE, FALSE);
  PR_SetRenderState(D3DRS_LIGHTING, FALSE);
  PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  PR_SetRenderState(D3DRS_ZENABLE, TRUE);
  PR_SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // Less-equal lets a surface drawn a second time at the same depth pass the test; depth itself is
  // not written again.
  PR_SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  PR_SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  R0D3DSetBlendMode(2);
  PR_SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  R0D3DSetStageMode(1, 0, 1);
  s_ambientMarker = 2;
}

enum : int { KEEP = -1 };
// Selects which stage function ApplySetup calls, and with it how stageArgs is read.
enum Stages : int { STAGES_KEEP, STAGES_MODE, STAGES_LIT, STAGES_LAYERED };

// One blend type's set-up; blend 0 is off, 1 to 4 on with that mode.
struct Setup {
  // Rows fill these fields in order, and fields a row leaves out take the defaults: {V, 0, F} sets
  // the colour source and fog and keeps everything else. Moving a field shifts the values of every
  // row in SetupOf.
  int vertexColor = KEEP, emissive = 0;
  int fog = KEEP, lighting = KEEP, shade = KEEP;
  int zEnable = KEEP, zWrite = KEEP, zFunc = KEEP;
  int blend = KEEP, alphaRef = KEEP, alphaTest = KEEP;
  Stages stages = STAGES_KEEP;
  int stageArgs[3] = {0, 0, 0};
};

static Setup SetupOf(const R0Material* m, uint32_t type) {
  // X is true only for a positive handle, so 0 and negative ones both count as untextured.
  const int T = m->translucent != 0, V = m->vertexColor != 0, X = m->stageTexture[0] > 0;
  // A shade mode of 0 (a record that names none) is the device's default.
  const int S = m->shadeMode >= D3DSHADE_FLAT && m->shadeMode <= D3DSHADE_PHONG ? int(m->shadeMode) : D3DSHADE_GOURAUD;
  const int F = PR_GetSettings()->fogEnable != 0;
  // Non-zero defaults mean that only 0x200 and 0x800 act here: a word of 0x204 gives W 0 and Z
  // less-equal.
  const int W = R0MaterialDepthWrite(1, m->typeWord), Z = R0MaterialDepthFunc(D3DCMP_LESSEQUAL, m->typeWord);
  const int ref = int(m->alphaRef);
  // The common case: blended and alpha-tested when translucent.
  Setup s{V, 0, F, 1, S, 1, W, Z, T ? 1 : 0, T ? ref : KEEP, T, STAGES_MODE, {X, T, 0}};
  // Types 4 and 5 adjust the common row, the other cases replace it, and a type not listed uses it
  // unchanged.
  switch (type) {
  case 2: return {V, 0, 0, int(m->lit), D3DSHADE_FLAT, 1, W, Z, 0, KEEP, KEEP, STAGES_MODE, {0, 0, 0}};
  case 3: return {V, 0, F, 1, S, 1, W, Z, T ? 1 : 0, KEEP, T ? 0 : KEEP, STAGES_MODE, {0, 0, 0}};
  // Vertex colours switch lighting off for this type.
  case 4: s.emissive = 1, s.lighting = V ? 0 : 1; return s;
  case 5: s.fog = 0, s.lighting = 0, s.stages = STAGES_LIT, s.stageArgs[0] = V, s.stageArgs[1] = T; return s;
  case 6: return {V, 0, F, 1, S, 1, W, Z, 4, KEEP, KEEP, STAGES_MODE, {X, T, 0}};
  case 7: return {V, 0, F, 1, S, 1, W, Z, 2, KEEP, KEEP, STAGES_MODE, {X, T, 0}};
  case 8: return {V, 0, F};
  case 9: return {0, 0, 0, 1, D3DSHADE_FLAT, 1, 1, D3DCMP_LESSEQUAL, 2, KEEP, 0, STAGES_MODE, {X, 0, 0}};
  // The layered rows use fixed depth states, so the type word's depth bits have no effect on them.
  case 0x10001: return {V, 0, F, 0, D3DSHADE_GOURAUD, 1, 1, D3DCMP_LESSEQUAL, 0, KEEP, 0, STAGES_LAYERED, {1}};
  case 0x10002: return {V, 0, 0, 0, D3DSHADE_GOURAUD, 1, 0, D3DCMP_LESSEQUAL, 3, KEEP, 0, STAGES_LAYERED, {2}};
  case 0x10004: return {V, 0, 0, 0, D3DSHADE_FLAT, 0, KEEP, KEEP, 1, KEEP, 0, STAGES_MODE, {1, 1, 0}};
  case 0x10005: return {1, 1, F, 0, D3DSHADE_FLAT, 1, 0, D3DCMP_LESSEQUAL, 1, KEEP, 0, STAGES_MODE, {X, 1, 0}};
  // Every field stays at its default, so ApplySetup changes nothing, not even the colour source.
  case 0x10006: return {};
  default: return s;
  }
}

static void Set(D3DRENDERSTATETYPE state, int value) {
  // Without the test, KEEP would reach the device as 0xFFFFFFFF.
  if (value != KEEP) PR_SetRenderState(state, DWORD(value));
}

static void ApplySetup(const Setup& s) {
  if (s.vertexColor != KEEP) R0D3DSetColorSource(s.vertexColor, s.emissive);
  Set(D3DRS_FOGENABLE, s.fog);
  Set(D3DRS_LIGHTING, s.lighting);
  Set(D3DRS_SHADEMODE, s.shade);
  Set(D3DRS_ZENABLE, s.zEnable);
  Set(D3DRS_ZWRITEENABLE, s.zWrite);
  Set(D3DRS_ZFUNC, s.zFunc);
  // One number serves as switch and mode: 0 turns blending off, 3 turns it on with mode 3.
  if (s.blend != KEEP) {
    PR_SetRenderState(D3DRS_ALPHABLENDENABLE, s.blend != 0);
    R0D3DSetBlendMode(s.blend);
  }
  Set(D3DRS_ALPHAREF, s.alphaRef);
  Set(D3DRS_ALPHATESTENABLE, s.alphaTest);
  switch (s.stages) {
  case STAGES_MODE: R0D3DSetStageMode(s.stageArgs[0], s.stageArgs[1], s.stageArgs[2]); break;
  case STAGES_LIT: R0D3DSetStageModeLit(s.stageArgs[0], s.stageArgs[1]); break;
  case STAGES_LAYERED: R0D3DSetStageModes(s.stageArgs[0]); break;
  case STAGES_KEEP: break;
  }
}

int R0MaterialApply(const R0Material* m) {
  // Set before the pass is looked at, so two-sided materials are drawn from both sides in the
  // shadow passes as well.
  PR_SetRenderState(D3DRS_CULLMODE, m->twoSided ? D3DCULL_NONE : D3DCULL_CCW);
  const int pass = R0ShadowMapGetPass();
  if (pass != 0 && m->noShadow) return 1;
  if (pass == 1) {
    ApplyCasterPass();
    return 0;
  }
  if (pass == 2) {
    ApplyReceiverPass();
    return 0;
  }
  // The shadow passes replace the scene's ambient colour: the first normal
  // material after them puts it back.
  if (s_ambientMarker != 0) {
    SetAmbient(R0GrGetAmbient());
    s_ambientMarker = 0;
  }
  // The shadow passes return earlier, so this stays the last material of the normal scene.
  s_lastApplied = m;
  R0D3DApplyMaterial(m);
  if (m->stageTexture[0] > 0) R0MaterialBindTextures(m);
  // The second byte carries the depth bits that SetupOf reads from the full word; without them
  // 0x10201 becomes type 0x10001.
  const uint32_t type = m->typeWord & ~0xFF00u;
  // Must follow the material and texture calls above, whose colours and texture it replaces.
  if (type == 9) {  // the faded look
    R0D3DSetMaterialPreset(1);
    R0SelectTexture(0);
    SetAmbient(R0GrGetFadeTint());
  }
  ApplySetup(SetupOf(m, type));
  return 0;
}

int R0MaterialApplyRow(int row) {
  const R0Material* m = R0MaterialGetRow(row);
  // A row without a record changes no state and still answers 0.
  return m ? R0MaterialApply(m) : 0;
}
