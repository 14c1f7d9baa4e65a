// The device-state setters of material application.
#include "R0D3DMaterial.h"

#include "PR_Hardware.h"
#include "PR_Log.h"

// Turns material settings into Direct3D 9 state: what stage 0 samples, how lighting colours the
// surface, how stages combine and how the result blends. The texture and the material go straight
// to the device and are skipped when there is none; render, stage and sampler states go through
// the PR_ setters. Device state persists between draws, so the stage functions also set values
// that undo what another of them may have left.
void R0SelectTexture(R0TextureHandle handle) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  IDirect3DTexture9* texture = handle ? R0TextureGetD3DTexture(handle) : nullptr;
  // A failure is reported only in debug mode; the caller is not told.
  if (FAILED(device->SetTexture(0, texture)) && PR_GetSettings()->debug)
    PR_LogMessage(PR_LOG_ERROR, "Can't set texture stage\nFile: %s\nLine: %d\nFunction: %s\n", __FILE__, __LINE__,
                  "R0SelectTexture");
}

static void SetDeviceMaterial(const D3DMATERIAL9& material) {
  if (IDirect3DDevice9* device = PR_GetHardwareState()->device) device->SetMaterial(&material);
}

// The material starts as all zeros, so a type other than 1 or 2 sets one that reflects and emits
// nothing.
void R0D3DSetMaterialPreset(int type) {
  D3DMATERIAL9 material = {};
  if (type == 1) material.Ambient = {1, 1, 1, 1};
  if (type == 2) material.Diffuse = {1, 1, 1, 1};
  SetDeviceMaterial(material);
}

void R0D3DSetBlendMode(int type) {
  static const DWORD kPairs[][2] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
      {D3DBLEND_ONE, D3DBLEND_ONE},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
  };
  // The table is indexed by type - 1, so this range check also guards the array. Mode 3, for
  // example, reads entry 2 and adds source to destination.
  if (type < 1 || type > 4) return;
  PR_SetRenderState(D3DRS_SRCBLEND, kPairs[type - 1][0]);
  PR_SetRenderState(D3DRS_DESTBLEND, kPairs[type - 1][1]);
}

// Record colours run from 0 to 255 and Direct3D wants 0 to 1: 51 becomes 0.2.
static D3DCOLORVALUE Scaled(const float c[4]) { return {c[0] / 255, c[1] / 255, c[2] / 255, c[3] / 255}; }

void R0D3DApplyMaterial(const R0Material* m) {
  D3DMATERIAL9 material = {};
  material.Ambient = {1, 1, 1, 1};
  const D3DCOLORVALUE colour = Scaled(m->color);
  // Bits 8 to 15 are ignored and the rest must equal 4: 0x0304 matches, 0x0305 does not.
  if ((m->typeWord & ~0xFF00u) == 4) {
    material.Emissive = colour;
    // Lighting takes the output alpha from the diffuse colour, so the alpha stays here although
    // the visible colour moved to emissive.
    material.Diffuse = {0, 0, 0, colour.a};
  } else {
    material.Diffuse = colour;
  }
  const bool specular = m->specularPower != 0;
  if (specular) {
    material.Specular = Scaled(m->specular);
    material.Power = m->specularPower;
  }
  // Set in both cases, or a material without a specular power would inherit the highlight of the
  // one before.
  PR_SetRenderState(D3DRS_SPECULARENABLE, specular);
  SetDeviceMaterial(material);
}

void R0D3DSetColorSource(int vertexColor, int emissive) {
  PR_SetRenderState(D3DRS_COLORVERTEX, vertexColor ? TRUE : FALSE);
  // At most one of these is true. With vertexColor zero, emissive is ignored and both sources
  // return to the material.
  const bool toEmissive = vertexColor && emissive, toDiffuse = vertexColor && !emissive;
  PR_SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, toEmissive ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
  PR_SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, toDiffuse ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
}

static void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  PR_SetTextureStageState(stage, state, value);
}

void R0D3DSetStageMode(int textured, int alpha, int projected) {
  Stage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // A disabled colour operation ends the stage chain, so stages set up by R0D3DSetStageModes stop
  // contributing.
  Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  if (!textured) {
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAOP, alpha ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
  } else {
    if (projected) {
      Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      PR_SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
      PR_SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
      Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
      // The transform yields four components and the first three are divided by the fourth. The
      // texture matrix is not set here.
      Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
    } else {
      Stage(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
      Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      // Undoes the generated coordinates and the projection of the other branch.
      Stage(0, D3DTSS_TEXCOORDINDEX, 0);
      Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAOP, alpha ? D3DTOP_MODULATE : D3DTOP_DISABLE);
  }
  if (alpha) Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void R0D3DSetStageModeLit(int textured, int alpha) {
  Stage(0, D3DTSS_TEXCOORDINDEX, 0);
  Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Stage(0, D3DTSS_COLORARG2, textured ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
  // MODULATE2X leaves the texture unchanged at a diffuse value of 0.5 and brightens it above that.
  // Without textured, the texture is added to itself: 0.4 gives 0.8, and sums above 1 are clamped.
  Stage(0, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE2X : D3DTOP_ADD);
  if (alpha) {
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  } else {
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void R0D3DSetStageModes(int mode) {
  Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Stage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  Stage(0, D3DTSS_TEXCOORDINDEX, mode == 1 ? 0 : 2);
  Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // With a base of 0.8 and a second layer of 0.25, mode 1 gives 0.8 x 0.75 = 0.6 and other modes
  // give 0.2. Stage 2 then multiplies by the diffuse colour. R0SelectTexture fills stage 0 only,
  // so stage 1's texture has to be bound separately.
  Stage(1, D3DTSS_COLORARG1, mode == 1 ? (D3DTA_TEXTURE | D3DTA_COMPLEMENT) : D3DTA_TEXTURE);
  Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  Stage(1, D3DTSS_TEXCOORDINDEX, 1);
  Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  Stage(2, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Stage(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
  Stage(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
  Stage(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
}
