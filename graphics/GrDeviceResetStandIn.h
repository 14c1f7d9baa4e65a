// What the device reset calls of the model buffers and the shadow map.
#pragma once

// Releases the hardware buffers of every loaded model before a reset, and
// makes them again afterwards.
void R0D3DReleaseModelBuffers();
void R0D3DRecreateModelBuffers();
// Clears the shadow map's texture, whose contents a reset loses; 0.
int R0ShadowMapClear();
