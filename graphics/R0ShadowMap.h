// The shadow map: casters drawn as flat silhouettes in the shadow colour
// into a square render-target texture, seen by an orthographic camera along
// the light above the viewed area; receivers drawn again with that texture
// projected onto them. One for the whole program; the pass it is in tells
// material application which fixed set-up to use.
#pragma once
#include <cstdint>

#include "PR_Matrix.h"
#include "R0GrViewport.h"
#include "R0Texture.h"
#include "UtVector3D.h"

enum : int { R0_SHADOW_PASS_NONE = 0, R0_SHADOW_PASS_CASTERS = 1, R0_SHADOW_PASS_RECEIVERS = 2 };
constexpr float R0_SHADOW_NO_CUTOFF = -9999.0f;

// -1 with shadows switched off, without projected textures, or when the
// texture cannot be made (then nothing is kept); else 0.
int R0ShadowMapCreate(int size);
int R0ShadowMapInitTexture();  // 0, -1 when the texture slot cannot be made
// Clears the texture again (a device reset loses it); 0.
int R0ShadowMapClear();
int R0ShadowMapDestroy();  // 1 when there is nothing to destroy
// Back to the start state, destroying what exists.
void R0ShadowMapReset();

// The caster pass renders into the texture from the shadow camera and puts
// the camera, view, viewport and depth surface back at its end.
int R0ShadowMapBeginCasters();
int R0ShadowMapEndCasters();
int R0ShadowMapBeginReceivers();
int R0ShadowMapEndReceivers();
int R0ShadowMapGetPass();

// Source = the light's position; light vector = its forward axis (third
// row), normalised, times the light distance.
int R0ShadowMapSetLight(const R0GrMatrix43* light);
int R0ShadowMapSetDepthOffset(float offset);
int R0ShadowMapSetCameraDistance(float distance);
int R0ShadowMapSetColor(const float rgba[4]);
int R0ShadowMapGetColor(float rgba[4]);
// The half edge of the shadow area; the field of view follows as
// asin(half / light distance).
int   R0ShadowMapSetAreaSize(float half);
void  R0ShadowMapSetCutoff(float cutoff);
float R0ShadowMapGetCutoff();
// The cube of half the area's edge around the focus.
int R0ShadowMapGetBounds(UtVector3D* min, UtVector3D* max);
R0TextureHandle R0ShadowMapGetTexture();  // 0 without a texture

// The focus ahead of the viewing camera and the source along the light.
void R0ShadowMapPlaceCamera(const R0GrMatrix43* camera);
// inverse(view) x shadow view x projection x bias into texture stage 0.
HRESULT R0ShadowMapSetTextureMatrix();
void    R0ShadowMapGetProjection(PR_Matrix* out);

// What tests and the drawing of casters read.
struct PR_Camera;
PR_Camera*         R0ShadowMapGetCamera();
const PR_Viewport* R0ShadowMapGetViewport();
float              R0ShadowMapGetFieldOfView();
const UtVector3D*  R0ShadowMapGetLightVector();
