// Material application: one material record turned into device state as
// its blend type asks, or, while the shadow map draws, into the fixed state
// of the running shadow pass. The 3D library calls it at every material
// change of the segments it draws.
#pragma once
#include <cstdint>

#include "R0Material.h"

// 0, or 1 when the material is left out of the running shadow pass.
int R0MaterialApply(const R0Material* material);
// The 3D library's material callback: the same for a row of the table.
int R0MaterialApplyRow(int row);
// Binds the material's stage textures and their sampler address modes.
void R0MaterialBindTextures(const R0Material* material);
// Depth write and depth function of a type word: with a non-zero default
// only 0x200 (no write) and 0x800 (always passes) act; with default 0 only
// 0x100 (write) and 0x400 (less-equal).
int R0MaterialDepthWrite(int fallback, uint32_t typeWord);
int R0MaterialDepthFunc(int fallback, uint32_t typeWord);

const R0Material* R0MaterialGetLastApplied();
// Which pass set AMBIENT last: 0 normal, 1 casters, 2 receivers.
int  R0MaterialGetAmbientMarker();
void R0MaterialApplyReset();  // no last material, marker 0
