// The engine's layer over the 3D library's Direct3D 9 device.
#pragma once
#include <d3d9.h>

#include <cstdint>

// Resets the device with the library's presentation parameters after it
// was lost, fetches the new back buffer and puts the default state back.
// D3DERR_DEVICELOST when the reset fails.
HRESULT R0D3DResetDevice();

// A screen-space quad over the inclusive pixel rectangle x1..x2, y1..y2,
// textured from (u1, v1) to (u2, v2) with whatever stage 0 holds; the tint
// (0xAARRGGBB) is each corner's colour, white when null.
void R0D3DDrawScreenQuad(int x1, int x2, int y1, int y2, float u1, float u2, float v1, float v2,
                         const uint32_t* tint);

struct PR_VertexList;
struct R0MemFile;
struct jpeg_decompress_struct;

// Draws a vertex list's vertices as count / 2 lines through its own vertex
// buffer and empties it; fewer than two vertices are kept for the next call.
void R0D3DFlushLines(PR_VertexList* list);
// Draws the list from memory as count / 2 indexed triangles, counts them in
// the primitive statistics and empties the list.
void R0D3DFlushIndexedTriangles(PR_VertexList* list, const uint16_t* indices);
// The JPEG reader's data source over an engine memory file.
void R0JpegInitFileSource(jpeg_decompress_struct* decompressor, R0MemFile* file);
