// The device-state setters that material application is built from: the
// stage-0 texture, the Direct3D material (presets and from a material
// record), colour sources, blend-factor pairs and texture-stage set-ups.
// Every state goes through the 3D library's caches.
#pragma once
#include <cstdint>

#include "R0Material.h"
#include "R0Texture.h"

// Stage 0's texture (none for the null handle).
void R0SelectTexture(R0TextureHandle handle);
// 1: ambient (1, 1, 1, 1) only; 2: diffuse (1, 1, 1, 1) only.
void R0D3DSetMaterialPreset(int type);
// The SRCBLEND / DESTBLEND pair of modes 1 to 4; other modes change nothing.
void R0D3DSetBlendMode(int type);
// Ambient white, the record's colour as diffuse (as emissive for type 4),
// and its specular colour when it has a specular power.
void R0D3DApplyMaterial(const R0Material* material);
// Vertex colours feed the emissive (emissive set) or the diffuse colour.
void R0D3DSetColorSource(int vertexColor, int emissive);
// Stage 0 from the diffuse colour, modulated by the texture, or (projected)
// the texture alone at camera-space positions through the texture transform.
void R0D3DSetStageMode(int textured, int alpha, int projected);
// Stage 0 doubled by the texture (the look of lit surfaces without lighting).
void R0D3DSetStageModeLit(int textured, int alpha);
// Two texture layers: mode 1 darkens the base by the complement of the
// second layer, other modes modulate it; the diffuse colour comes last.
void R0D3DSetStageModes(int mode);
