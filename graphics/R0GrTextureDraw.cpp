// Screen-space texture drawing through the engine's quad material, and the
// textured quad in 3D of the debug drawing.
#include "R0GrTextureDraw.h"

#include "R0MaterialApply.h"
#include "PR_Hardware.h"
#include "R0D3DUtil.h"
#include "R0GrDebugDraw.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"
#include "R0GrViewport.h"

#include <algorithm>
#include <cstring>

// Draws textures either flat on the screen or as a quad in 3D. The screen functions, plain,
// tinted, scaled or fitted to a rectangle, end in R0GrDrawTextureQuadScreen, which applies one
// shared material, cuts the quad to the active viewport and passes it on. The 3D function does
// without that material: it sets the world matrix and the device states itself and draws two
// triangles. Both ways answer 0 even when nothing could be drawn.
static R0Material s_quadMaterial;
static bool s_quadMaterialMade = false;

// Filled on first use and then handed out as the same object, so whatever a caller changes in it
// stays for the next draw.
static R0Material* QuadMaterial() {
  if (!s_quadMaterialMade) {
    memset(&s_quadMaterial, 0, sizeof s_quadMaterial);
    for (float& c : s_quadMaterial.color) c = 255.0f;
    s_quadMaterial.stageCount = 1;
    s_quadMaterial.typeWord = 0x10004;
    s_quadMaterial.lit = 1;
    s_quadMaterial.vertexColor = 1;
    // Clamping keeps filtering at the texture's border from mixing in texels of the opposite edge.
    s_quadMaterial.stage[0].addressU = D3DTADDRESS_CLAMP;
    s_quadMaterial.stage[0].addressV = D3DTADDRESS_CLAMP;
    s_quadMaterialMade = true;
  }
  return &s_quadMaterial;
}

int R0GrDrawTextureQuadScreen(R0TextureHandle texture, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                              int x, int y, int width, int height, const float* tint) {
  R0GrViewport* v = R0GrGetViewport();
  const float textureWidth = float(R0TextureGetWidth(texture)), textureHeight = float(R0TextureGetHeight(texture));
  if (!v || textureWidth <= 0 || textureHeight <= 0) return 0;
  // A negative size stands for the texture's full size, counted from the start position. For a
  // 64-pixel texture, width -1 at x 10 gives right 74, one past the last pixel drawn.
  const int sourceRight = sourceX + (sourceWidth < 0 ? int(textureWidth) : sourceWidth);
  const int sourceBottom = sourceY + (sourceHeight < 0 ? int(textureHeight) : sourceHeight);
  const int right = x + (width < 0 ? int(textureWidth) : width);
  const int bottom = y + (height < 0 ? int(textureHeight) : height);
  if (!R0GrViewportIntersectsRect(v, x, right, y, bottom)) return 0;

  R0Material* material = QuadMaterial();
  // Written on each call before the material is applied, since the shared material still names the
  // previous texture.
  material->stageTexture[0] = int32_t(texture);
  R0MaterialApply(material);

  float u1 = float(sourceX) / textureWidth, u2 = float(sourceRight) / textureWidth;
  float v1 = float(sourceY) / textureHeight, v2 = float(sourceBottom) / textureHeight;
  // The quad covers x .. right - 1; cut it to the viewport, moving the
  // texture coordinates in proportion.
  float x1 = float(x), x2 = float(right), y1 = float(y), y2 = float(bottom);
  // Texture coordinate per screen pixel, taken before the cuts below change the corners.
  const float du = (u2 - u1) / (x2 - x1), dv = (v2 - v1) / (y2 - y1);
  const PR_Viewport& p = v->viewport;
  // The coordinate moves first, while x1 still holds the old edge. A 64-pixel texture drawn at x
  // -16 in a viewport starting at 0 gets u1 = 16 / 64 = 0.25. The viewport's x2 and y2 are
  // inclusive, hence the + 1 in the far-edge tests.
  if (x1 < float(p.x1)) u1 += (float(p.x1) - x1) * du, x1 = float(p.x1);
  if (x2 > float(p.x2 + 1)) u2 -= (x2 - float(p.x2 + 1)) * du, x2 = float(p.x2 + 1);
  if (y1 < float(p.y1)) v1 += (float(p.y1) - y1) * dv, y1 = float(p.y1);
  if (y2 > float(p.y2 + 1)) v2 -= (y2 - float(p.y2 + 1)) * dv, y2 = float(p.y2 + 1);
  const uint32_t packed = R0GrPackColor(tint ? tint : R0GrGetDefaultTint());
  R0D3DDrawScreenQuad(int(x1), int(x2) - 1, int(y1), int(y2) - 1, u1, u2, v1, v2, &packed);
  return 0;
}

int R0GrDrawTexture(R0TextureHandle texture, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int x, int y,
                    int width, int height) {
  return R0GrDrawTextureQuadScreen(texture, sourceX, sourceY, sourceWidth, sourceHeight, x, y, width, height, nullptr);
}

int R0GrDrawTextureTinted(R0TextureHandle texture, int x, int y, const float tint[4]) {
  return R0GrDrawTextureQuadScreen(texture, 0, 0, -1, -1, x, y, -1, -1, tint);
}

int R0GrDrawTextureAt(R0TextureHandle texture, int x, int y) { return R0GrDrawTextureTinted(texture, x, y, nullptr); }

int R0GrDrawTextureScaled(R0TextureHandle texture, int x, int y, float scaleX, float scaleY, const float tint[4]) {
  if (scaleX == 1.0f && scaleY == 1.0f) return R0GrDrawTextureTinted(texture, x, y, tint);
  // The fraction is cut off: 65 pixels at 0.5 give 32. A negative scale gives a negative size,
  // which the quad function takes as the texture's own size, not as mirroring.
  const int width = int(float(R0TextureGetWidth(texture)) * scaleX);
  const int height = int(float(R0TextureGetHeight(texture)) * scaleY);
  return R0GrDrawTextureQuadScreen(texture, 0, 0, -1, -1, x, y, width, height, tint);
}

int R0GrDrawTextureScaledAt(R0TextureHandle texture, int x, int y, float scaleX, float scaleY) {
  return R0GrDrawTextureScaled(texture, x, y, scaleX, scaleY, nullptr);
}

int R0GrDrawTextureRectTinted(R0TextureHandle texture, int left, int right, int top, int bottom, const float tint[4]) {
  // An empty or reversed span becomes -1, so the texture keeps its own size along that axis.
  const int width = right > left ? right - left : -1, height = bottom > top ? bottom - top : -1;
  return R0GrDrawTextureQuadScreen(texture, 0, 0, -1, -1, left, top, width, height, tint);
}

int R0GrDrawTextureRect(R0TextureHandle texture, int left, int right, int top, int bottom) {
  return R0GrDrawTextureRectTinted(texture, left, right, top, bottom, nullptr);
}

// The textured quad in 3D ---------------------------------------------

int R0GrDrawTextureQuad(const R0GrMatrix43* placement, const float scale[2], float x, float y, int sourceX1,
                        int sourceY1, int sourceX2, int sourceY2, uint32_t texture, float size) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  const uint32_t textureWidth = R0TextureGetWidth(texture), textureHeight = R0TextureGetHeight(texture);
  if (!device || !textureWidth || !textureHeight) return 0;
  const float w = float(textureWidth) * size * scale[0], h = float(textureHeight) * size * scale[1];
  // Divides by the size less one, unlike the screen quad, so that the last texel's index maps to
  // 1: 63 in a 64-pixel texture. A one-pixel side uses 0 to avoid dividing by zero.
  const float du = textureWidth > 1 ? 1.0f / float(textureWidth - 1) : 0.0f;
  const float dv = textureHeight > 1 ? 1.0f / float(textureHeight - 1) : 0.0f;
  const float u1 = float(sourceX1) * du, u2 = float(sourceX2) * du, v1 = float(sourceY1) * dv,
              v2 = float(sourceY2) * dv;
  // The member order must match the FVF set below: position, normal, one texture coordinate pair.
  struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  // Facing the placement's -z, the side a camera looking along +z sees.
  const Vertex quad[6] = {{x, y + h, 0, 0, 0, -1, u1, v1},     {x + w, y + h, 0, 0, 0, -1, u2, v1},
                          {x, y, 0, 0, 0, -1, u1, v2},         {x, y, 0, 0, 0, -1, u1, v2},
                          {x + w, y + h, 0, 0, 0, -1, u2, v1}, {x + w, y, 0, 0, 0, -1, u2, v2}};
  R0GrSetWorldMatrix(placement);
  device->SetTexture(0, R0TextureGetD3DTexture(texture));
  // Without a vertex shader the fixed-function pipeline runs, which the states below configure.
  device->SetVertexShader(nullptr);
  PR_SetRenderState(D3DRS_COLORVERTEX, FALSE);
  PR_SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
  PR_SetRenderState(D3DRS_LIGHTING, FALSE);
  PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Stage 0 passes the texture's colour through unchanged, so neither lighting nor a material
  // colour tints the quad.
  PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  PR_SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof quad[0]);
  // Only culling is put back; the other states, the texture and the world matrix stay as set here,
  // so later drawing must set what it needs.
  PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // Counts the two triangles by hand for the primitive statistics, as this draw goes straight to
  // the device.
  g_R0GrPrimitiveCounts[1] += 2;
  return 0;
}
