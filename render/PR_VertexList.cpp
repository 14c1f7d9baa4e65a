// Vertex lists. Their blocks live in the global heap because a list is
// reused frame after frame whatever level is loading.
#include "PR_VertexList.h"

#include "PR_Buffer.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"

#include <cstring>

// Collects vertices in a growing memory block and draws them as lines or indexed triangles. A list
// must be initialised first, which sets its fields without freeing earlier blocks. The Add
// functions take their place from NextVertex, and a draw that gets as far as submitting empties
// the count but keeps the block for the next round. Lines go through a vertex buffer owned by the
// list, indexed triangles straight from the block. PR_FreeVertexList releases both.
int PR_InitVertexList(PR_VertexList* list, int vertexSize, int fvf, uint8_t growthMode, int step) {
  *list = {0, 0, nullptr, vertexSize, fvf, growthMode, step, nullptr, 0};
  return 0;
}

static void* AllocateGlobal(uint32_t size) {
  PR_HardwareState* hw = PR_GetHardwareState();
  // The heap context is a shared setting, so it is saved, switched to 0 for the one allocation and
  // put back. FreeGlobal does the same, so a block is freed under the context it came from.
  const int saved = hw->getContext ? hw->getContext() : 0;
  if (hw->setContext) hw->setContext(0);
  void* block = PR_MemAlloc(size);
  if (hw->setContext) hw->setContext(saved);
  return block;
}

static void FreeGlobal(void* block) {
  PR_HardwareState* hw = PR_GetHardwareState();
  const int saved = hw->getContext ? hw->getContext() : 0;
  if (hw->setContext) hw->setContext(0);
  PR_MemFree(block);
  if (hw->setContext) hw->setContext(saved);
}

// Room for one more vertex; its address, or null when the list cannot grow.
static uint8_t* NextVertex(PR_VertexList* list) {
  if (list->count == list->capacity) {
    // With step 4, doubling gives 4, 8, 16 and the other mode 4, 8, 12.
    const int grown = list->capacity == 0              ? list->step
                      : list->growthMode == PR_GROW_DOUBLE ? list->capacity * 2
                                                           : list->capacity + list->step;
    // A step of 0 on an empty list would give no room, so the add fails here.
    if (grown <= list->count) return nullptr;
    uint8_t* data = static_cast<uint8_t*>(AllocateGlobal(uint32_t(grown * list->vertexSize)));
    if (!data) return nullptr;
    if (list->data) memcpy(data, list->data, size_t(list->count) * list->vertexSize);
    FreeGlobal(list->data);
    // Growth moves the vertices, so pointers returned by earlier adds are no longer valid. A
    // failed allocation returns before this and leaves the list whole.
    list->data = data;
    list->capacity = grown;
  }
  return list->data + size_t(list->count++) * list->vertexSize;
}

PR_ColoredVertex* PR_AddColoredVertex(PR_VertexList* list, float x, float y, float z, uint32_t colour) {
  auto* v = reinterpret_cast<PR_ColoredVertex*>(NextVertex(list));
  // Writes a whole PR_ColoredVertex, so the list's vertexSize must be at least that large.
  if (v) *v = {x, y, z, colour};
  return v;
}

PR_TexturedVertex* PR_AddTexturedVertex(PR_VertexList* list, float x, float y, float z, uint32_t colour, float u,
                                        float v) {
  auto* t = reinterpret_cast<PR_TexturedVertex*>(NextVertex(list));
  if (t) *t = {x, y, z, colour, u, v};
  return t;
}

// The list's buffer with room for its vertices, made anew when too small.
static bool EnsureBuffer(PR_VertexList* list, IDirect3DDevice9* device) {
  if (list->buffer && list->bufferCapacity >= list->count) return true;
  if (list->buffer) list->buffer->Release();
  list->buffer = nullptr;
  list->bufferCapacity = 0;
  // The extra step of room lets the list grow a little before the buffer must be made again.
  const int capacity = list->count + list->step;
  if (FAILED(device->CreateVertexBuffer(UINT(capacity * list->vertexSize), D3DUSAGE_WRITEONLY, DWORD(list->fvf),
                                        D3DPOOL_MANAGED, &list->buffer, nullptr))) {
    list->buffer = nullptr;
    return false;
  }
  list->bufferCapacity = capacity;
  return true;
}

int PR_DrawVertexListLines(PR_VertexList* list) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!device) return 0;
  device->SetVertexShader(nullptr);
  device->SetFVF(DWORD(list->fvf));
  if (list->count < 2) return 0;
  void* locked = nullptr;
  const UINT bytes = UINT(list->count * list->vertexSize);
  if (EnsureBuffer(list, device) && SUCCEEDED(list->buffer->Lock(0, bytes, &locked, 0))) {
    memcpy(locked, list->data, bytes);
    list->buffer->Unlock();
    PR_SetStreamSource(0, list->buffer, UINT(list->vertexSize));
    // Two vertices make a line, so five draw two lines and the last vertex is left out.
    device->DrawPrimitive(D3DPT_LINELIST, 0, UINT(list->count / 2));
  }
  list->count = 0;
  return 0;
}

int PR_DrawVertexListIndexed(PR_VertexList* list, const uint16_t* indices) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  // Counts quads: four vertices make two triangles, so eight need 4 * 3 = 12 indices. The vertex
  // format is not set here and must already be on the device.
  const int triangles = list->count / 2;
  if (device && triangles > 0 &&
      SUCCEEDED(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(list->count), UINT(triangles), indices,
                                               D3DFMT_INDEX16, list->data, UINT(list->vertexSize))))
    PR_GetHardwareState()->trianglesDrawn += uint32_t(triangles);
  list->count = 0;
  return 0;
}

int PR_GetVertexListCount(const PR_VertexList* list) { return list->count; }

int PR_FreeVertexList(PR_VertexList* list) {
  FreeGlobal(list->data);
  list->data = nullptr;
  // Step, vertex size and growth mode stay, so the next add starts a new block.
  list->count = list->capacity = 0;
  if (list->buffer) list->buffer->Release();
  list->buffer = nullptr;
  list->bufferCapacity = 0;
  return 0;
}

uint32_t PR_GetTrianglesDrawn() { return PR_GetHardwareState()->trianglesDrawn; }
