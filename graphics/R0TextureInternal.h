// What the texture table's own files share: taking and filling rows.
#pragma once
#include "R0Texture.h"

// The row of the key with one more reference, fresh or reused; *existing
// says whether it was there already (and is to be returned as it is).
R0TextureHandle R0TextureTakeRow(uint32_t key, bool* existing);
// The row named so, its Direct3D texture released, or a new one at count 1.
R0TextureHandle R0TextureTakeRenderRow(const char* name);
// Hands the row the texture and fills its size and format from level 0.
void R0TextureAttach(R0TextureHandle handle, IDirect3DTexture9* texture, uint8_t levels);
// Releases the row's Direct3D texture and keeps the row.
void R0TextureDetach(R0TextureHandle handle);
// Frees the row whatever its count.
void R0TextureFreeRow(R0TextureHandle handle);
