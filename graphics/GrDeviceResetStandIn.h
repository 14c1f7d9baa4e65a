// What the device reset calls of the model buffers.
#pragma once

// Releases the hardware buffers of every loaded model before a reset, and
// makes them again afterwards.
void R0D3DReleaseModelBuffers();
void R0D3DRecreateModelBuffers();
