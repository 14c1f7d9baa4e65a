// Growable vertex lists: immediate-mode vertices collected in system memory
// and drawn in one call, as a line list through a vertex buffer of the
// list's own or as indexed triangles straight from memory.
#pragma once
#include <d3d9.h>

#include <cstdint>

enum { PR_GROW_DOUBLE = 0, PR_GROW_STEP = 1 };

struct PR_VertexList {
  int                     capacity;
  int                     count;
  uint8_t*                data;  // from the global heap (heap id 0)
  int                     vertexSize;
  int                     fvf;
  uint8_t                 growthMode;
  int                     step;  // the first capacity, and the increment of PR_GROW_STEP
  IDirect3DVertexBuffer9* buffer;  // for line drawing, made on demand
  int                     bufferCapacity;
};

struct PR_ColoredVertex {
  float    x, y, z;
  uint32_t colour;
};
struct PR_TexturedVertex {
  float    x, y, z;
  uint32_t colour;
  float    u, v;
};
static_assert(sizeof(PR_ColoredVertex) == 16 && sizeof(PR_TexturedVertex) == 24);

int PR_InitVertexList(PR_VertexList* list, int vertexSize, int fvf, uint8_t growthMode, int step);
// The new vertex, or null when the list cannot grow.
PR_ColoredVertex*  PR_AddColoredVertex(PR_VertexList* list, float x, float y, float z, uint32_t colour);
PR_TexturedVertex* PR_AddTexturedVertex(PR_VertexList* list, float x, float y, float z, uint32_t colour, float u,
                                        float v);
// Draws count / 2 lines and empties the list; with fewer than 2 vertices
// nothing is drawn and the list keeps them. 0.
int PR_DrawVertexListLines(PR_VertexList* list);
// Draws count / 2 triangles (quads of four vertices) from memory with the
// caller's 16-bit indices, FVF and states, counts them and empties the list.
int PR_DrawVertexListIndexed(PR_VertexList* list, const uint16_t* indices);
int PR_GetVertexListCount(const PR_VertexList* list);
int PR_FreeVertexList(PR_VertexList* list);

// Triangles drawn by indexed vertex lists since the library started.
uint32_t PR_GetTrianglesDrawn();
