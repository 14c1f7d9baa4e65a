// Stands in until material application exists: the states of the two blend
// types that the engine's own line and quad materials use.
#include "GrMaterialApplyStandIn.h"

#include "PR_Hardware.h"
#include "R0Texture.h"

#include <cstring>

// Turns one material record into Direct3D 9 state. R0MaterialApply sets culling and the device
// material, binds the stage 0 texture if the record has one, then picks one of two setups by blend
// type. The screen quad type blends its texture over the target with depth off; other types draw
// unblended with depth on, from the diffuse colour alone.
static void SetColorSource(bool vertexColor) {
  PR_SetRenderState(D3DRS_COLORVERTEX, vertexColor);
  PR_SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, vertexColor ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
  PR_SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
}

// Lighting takes the diffuse colour from here only when SetColorSource picks the material as its
// source. Colours go from the 0 to 255 scale to 0 to 1, so 51 becomes 0.2.
static void ApplyDeviceMaterial(const R0Material* m) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  D3DMATERIAL9 d = {};
  d.Ambient = {1, 1, 1, 1};
  d.Diffuse = {m->color[0] / 255, m->color[1] / 255, m->color[2] / 255, m->color[3] / 255};
  device->SetMaterial(&d);
}

// Stage 0 from the diffuse colour alone, or modulated by the texture.
static void SetStages(bool textured, bool alpha) {
  PR_SetTextureStageState(0, D3DTSS_COLORARG1, textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
  PR_SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // SELECTARG1 passes the diffuse colour through untouched, so a texture still bound to the stage
  // has no effect on an untextured draw.
  PR_SetTextureStageState(0, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_ALPHAARG1, textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
  PR_SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  PR_SetTextureStageState(0, D3DTSS_ALPHAOP, !alpha ? D3DTOP_DISABLE : textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  PR_SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // Stage 1 ends the cascade, so whatever is set on later stages does not matter.
  PR_SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  PR_SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

static void BindStage0(const R0Material* m) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  device->SetTexture(0, m->stageTexture[0] > 0 ? R0TextureGetD3DTexture(R0TextureHandle(m->stageTexture[0])) : nullptr);
  PR_SetSamplerState(0, D3DSAMP_ADDRESSU, m->stage[0].addressU);
  PR_SetSamplerState(0, D3DSAMP_ADDRESSV, m->stage[0].addressV);
}

int R0MaterialApply(const R0Material* m) {
  PR_SetRenderState(D3DRS_CULLMODE, m->twoSided ? D3DCULL_NONE : D3DCULL_CCW);
  ApplyDeviceMaterial(m);
  const bool textured = m->stageTexture[0] > 0;
  if (textured) BindStage0(m);
  // Bits 8 to 15 are flags and not part of the type: 0x10204 is compared as 0x10004.
  const uint32_t blendType = m->typeWord & ~0xFF00u;
  SetColorSource(m->vertexColor != 0);
  PR_SetRenderState(D3DRS_FOGENABLE, FALSE);
  PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  if (blendType == 0x10004) {
    PR_SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    PR_SetRenderState(D3DRS_LIGHTING, FALSE);
    PR_SetRenderState(D3DRS_ZENABLE, FALSE);
    PR_SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    PR_SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    PR_SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetStages(true, true);
    return 0;
  }
  PR_SetRenderState(D3DRS_LIGHTING, m->lit);
  PR_SetRenderState(D3DRS_ZENABLE, TRUE);
  // The flags come from the full word: 0x200 leaves the depth buffer unwritten and 0x800 passes at
  // any depth, so 0xA02 does both.
  PR_SetRenderState(D3DRS_ZWRITEENABLE, (m->typeWord & 0x200) ? FALSE : TRUE);
  PR_SetRenderState(D3DRS_ZFUNC, (m->typeWord & 0x800) ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL);
  PR_SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  SetStages(false, false);
  return 0;
}
