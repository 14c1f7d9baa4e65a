// Direct3D buffer wrappers of the 3D library: the stream-source cache,
// vertex and index buffers and the vertex-processing setting.
#pragma once
#include "PR_Matrix.h"

#include <d3d9.h>

#include <cstdint>

// Records the pair in the cache and binds it at offset 0.
void PR_SetStreamSource(int stream, IDirect3DVertexBuffer9* buffer, UINT stride);
void PR_RestoreStreamSources();  // binds again every cached stream with a buffer
void PR_ClearStreamSources();    // empties the cache (after device resets)

// The current software-vertex-processing setting; -1 until a draw sets it.
int  PR_GetVertexProcessing();
void PR_SetVertexProcessingUnset();

// Vertex and index buffers. Failures go to PR_Error (-8, -9).
IDirect3DVertexBuffer9* MakeVertexBuffer(uint32_t format, int stride, int count, int software);
IDirect3DIndexBuffer9*  MakeIndexBuffer(int count, int software);
void  PR_FreeVertexBuffer(IDirect3DVertexBuffer9* buffer);
void  PR_FreeIndexBuffer(IDirect3DIndexBuffer9* buffer);
void* PR_LockVertexBuffer(IDirect3DVertexBuffer9* buffer);
void* PR_LockIndexBuffer(IDirect3DIndexBuffer9* buffer, int bytes);
void  PR_UnlockVertexBuffer(IDirect3DVertexBuffer9* buffer);
void  PR_UnlockIndexBuffer(IDirect3DIndexBuffer9* buffer);
// Software or hardware vertex processing for the next draw; 0 when a
// wanted shader cannot be used.
int   PR_SetVertexProcessing(int shaderWanted, uint32_t batchFlags);
void  ConvertPRtoD3DMatrix(const PR_Matrix* in, D3DMATRIX* out);
void  SetTnLWorldMatrix(const PR_Matrix* matrix);

