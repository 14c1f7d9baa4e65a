// Debug drawing: the drawing colour, the line list and its flush through
// the engine's own line material, screen lines and triangles.
#include "R0GrDebugDraw.h"

#include "R0MaterialApply.h"
#include "PR_GFX.h"
#include "PR_Hardware.h"
#include "PR_VertexList.h"
#include "R0GrFrame.h"
#include "R0GrSystem.h"

#include <cmath>
#include <cstring>

// Queues coloured lines for one later draw and sends solid triangles straight to the Direct3D 9
// device. Both take the shared drawing colour at the moment of the call, so a colour change
// affects what is drawn afterwards, not lines already queued. The lists have to be created, and a
// viewport has to be active, before a line is accepted; R0GrFlushLines then draws the queue. The
// tints and the drawing material are just stored here for other code to fetch.
static PR_VertexList s_lines = {};
static PR_VertexList s_screen = {};
static bool s_listsMade = false;  // the lists allocate on first use
static float s_drawColor[4] = {1, 1, 1, 1};
static float s_defaultTint[4] = {1, 1, 1, 1};
// The faded look's ambient starts darker than the quads' tint; setting the
// default tint sets both.
static const float kFadeTintStart[4] = {0.5f, 0.5f, 0.5f, 0.5f};
static float s_fadeTint[4] = {0.5f, 0.5f, 0.5f, 0.5f};
static R0MaterialHandle s_drawMaterial = {};
static R0Material s_lineMaterial;
static bool s_lineMaterialMade = false;

// A repeated call returns at once, so lists that may already hold vertices are not initialised
// again.
int R0GrDebugListsCreate() {
  if (s_listsMade) return 0;
  // The vertex sizes follow from the formats: three position floats and a packed colour make 16
  // bytes, four floats and a colour make 20.
  PR_InitVertexList(&s_lines, 16, D3DFVF_XYZ | D3DFVF_DIFFUSE, PR_GROW_STEP, 512);
  PR_InitVertexList(&s_screen, 20, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, PR_GROW_STEP, 64);
  s_listsMade = true;
  return 0;
}

// Clearing the flag makes R0GrDrawLine return -1 until R0GrDebugListsCreate has run again.
void R0GrDebugListsFree() {
  PR_FreeVertexList(&s_screen);
  PR_FreeVertexList(&s_lines);
  s_screen = {};
  s_lines = {};
  s_listsMade = false;
}

// Drops lines that were queued but not flushed. The flag stays set, so queuing can go on without
// another create.
void R0GrDebugListsEmpty() { s_lines.count = s_screen.count = 0; }

PR_VertexList* R0GrGetLineList() { return &s_lines; }

int R0GrSetDrawColor(const float colour[4]) {
  memcpy(s_drawColor, colour, sizeof s_drawColor);
  return 0;
}
int R0GrGetDrawColor(float colour[4]) {
  memcpy(colour, s_drawColor, sizeof s_drawColor);
  return 0;
}
int R0GrSetDrawMaterial(const R0MaterialHandle* handle) {
  if (!handle) return -1;
  s_drawMaterial = *handle;
  return 0;
}
const R0MaterialHandle* R0GrGetDrawMaterial() { return &s_drawMaterial; }

void R0GrSetDefaultTint(const float colour[4]) {
  memcpy(s_defaultTint, colour, sizeof s_defaultTint);
  memcpy(s_fadeTint, colour, sizeof s_fadeTint);
}
const float* R0GrGetDefaultTint() { return s_defaultTint; }
const float* R0GrGetFadeTint() { return s_fadeTint; }

void R0GrDebugDrawReset() {
  const float white[4] = {1, 1, 1, 1};
  R0GrSetDrawColor(white);
  // The two tints are written separately because R0GrSetDefaultTint would make the fade tint white
  // as well.
  memcpy(s_defaultTint, white, sizeof s_defaultTint);
  memcpy(s_fadeTint, kFadeTintStart, sizeof s_fadeTint);
  // Makes the next flush with queued lines build the line material afresh.
  s_lineMaterialMade = false;
  s_drawMaterial = {};
}

int R0GrDrawLine(const UtVector3D* a, const UtVector3D* b) {
  if (!R0GrGetViewport() || !s_listsMade) return -1;
  // The colour is packed into both vertices here, which is why a later R0GrSetDrawColor leaves
  // this line as it is.
  const uint32_t colour = R0GrPackColor(s_drawColor);
  PR_AddColoredVertex(&s_lines, a->x, a->y, a->z, colour);
  PR_AddColoredVertex(&s_lines, b->x, b->y, b->z, colour);
  return 0;
}

int R0GrFlushLines() {
  // An empty queue returns before the world matrix, material or texture is touched.
  if (PR_GetVertexListCount(&s_lines) == 0) return 0;
  if (!s_lineMaterialMade) {
    memset(&s_lineMaterial, 0, sizeof s_lineMaterial);
    s_lineMaterial.typeWord = 2;
    s_lineMaterial.vertexColor = 1;
    s_lineMaterialMade = true;
  }
  // Queued points are already world positions, so the world matrix must be the identity. It stays
  // set after the flush.
  R0GrMatrix43 identity;
  R0GrMatrixIdentity(&identity);
  R0GrSetWorldMatrix(&identity);
  R0MaterialApply(&s_lineMaterial);
  // Unbinding comes after R0MaterialApply, so stage 0 is empty whatever that call left bound
  // there.
  if (IDirect3DDevice9* device = PR_GetHardwareState()->device) device->SetTexture(0, nullptr);
  PR_DrawVertexListLines(&s_lines);
  return 0;
}

int R0GrDrawLine2D(int x1, int y1, int x2, int y2) {
  const float* c = s_drawColor;
  // Bypasses the line list, so no flush is needed. Alpha is dropped and the channels are
  // truncated: 0.5 * 255 = 127.5 becomes 127.
  PRGFX_DrawLine(x1, y1, x2, y2, PRGFX_MakeColor(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255)));
  return 0;
}

// The field order has to match D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, since the device reads
// the vertices by that layout with sizeof as the stride.
struct LitVertex {
  float x, y, z, nx, ny, nz;
  uint32_t colour;
};
// Laid out for D3DFVF_XYZ | D3DFVF_DIFFUSE; it has no normal because blended triangles are drawn
// unlit.
struct ColouredVertex {
  float x, y, z;
  uint32_t colour;
};

// Crosses the edges that leave b, so corner order decides the side: a = (1,0,0), b = (0,0,0), c =
// (0,1,0) gives (0,0,1), and swapping a and c gives (0,0,-1). A triangle without area yields the
// zero vector instead of a division by zero.
static UtVector3D FaceNormal(const UtVector3D& a, const UtVector3D& b, const UtVector3D& c) {
  const UtVector3D e1 = a - b, e2 = c - b;
  UtVector3D n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
  const float length = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
  return length > 0 ? n * (1.0f / length) : n;
}

// Blended triangles leave the depth buffer alone, so that what is drawn
// behind them later still shows; opaque ones are lit by their face normal.
static void DrawSolidTriangle(const UtVector3D& a, const UtVector3D& b, const UtVector3D& c) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return;
  R0GrMatrix43 identity;
  R0GrMatrixIdentity(&identity);
  R0GrSetWorldMatrix(&identity);
  device->SetTexture(0, nullptr);
  // Without a vertex shader the device uses its fixed-function pipeline, which the lighting and
  // texture stage states below control.
  device->SetVertexShader(nullptr);
  PR_SetRenderState(D3DRS_COLORVERTEX, TRUE);
  // Lighting takes the diffuse colour from the vertex instead of the current material, so the
  // drawing colour also shows on lit triangles.
  PR_SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  PR_SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  PR_SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  PR_SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  const uint32_t colour = R0GrPackColor(s_drawColor);
  // The top byte of the packed colour is alpha; 255 means opaque.
  if ((colour >> 24) < 255) {
    PR_SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    PR_SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    PR_SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    PR_SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    PR_SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    PR_SetRenderState(D3DRS_LIGHTING, FALSE);
    PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    const ColouredVertex v[3] = {{a.x, a.y, a.z, colour}, {b.x, b.y, b.z, colour}, {c.x, c.y, c.z, colour}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
    // Puts back fixed values, not those found on entry, so a caller that relies on other settings
    // must set them again.
    PR_SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    PR_SetRenderState(D3DRS_ZENABLE, TRUE);
    PR_SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    PR_SetRenderState(D3DRS_LIGHTING, TRUE);
    PR_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  } else {
    const UtVector3D n = FaceNormal(a, b, c);
    PR_SetRenderState(D3DRS_LIGHTING, TRUE);
    PR_SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    const LitVertex v[3] = {{a.x, a.y, a.z, n.x, n.y, n.z, colour},
                            {b.x, b.y, b.z, n.x, n.y, n.z, colour},
                            {c.x, c.y, c.z, n.x, n.y, n.z, colour}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
  }
  ++g_R0GrPrimitiveCounts[1];
}

// With flags 3 the solid triangle is drawn now, while its edges wait for R0GrFlushLines. The
// result is 0 even when the lines are refused for lack of a viewport.
int R0GrDrawTriangle(const UtVector3D* a, const UtVector3D* b, const UtVector3D* c, int flags) {
  if (flags & 1) {
    R0GrDrawLine(a, b);
    R0GrDrawLine(b, c);
    R0GrDrawLine(c, a);
  }
  if (flags & 2) DrawSolidTriangle(*a, *b, *c);
  return 0;
}
