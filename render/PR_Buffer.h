// Direct3D buffer wrappers of the 3D library: the stream-source cache, the
// vertex-processing setting and the material callback of segment drawing.
#pragma once
#include <d3d9.h>

// Records the pair in the cache and binds it at offset 0.
void PR_SetStreamSource(int stream, IDirect3DVertexBuffer9* buffer, UINT stride);
void PR_RestoreStreamSources();  // binds again every cached stream with a buffer
void PR_ClearStreamSources();    // empties the cache (after device resets)

// The current software-vertex-processing setting; -1 until a draw sets it.
int  PR_GetVertexProcessing();
void PR_SetVertexProcessingUnset();
