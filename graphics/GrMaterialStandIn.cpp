// Stands in until the materials exist: the table's life and the add that the
// library's loader and the tests use.
#include "GrMaterialStandIn.h"

#include "R0Hash.h"
#include "R0Memory.h"

#include <cstring>

static int g_growthStep = 100;

static void ClearRows(int first, int last) {
  for (int row = first; row < last; ++row) {
    R0Material& m = g_R0MaterialTable[row];
    memset(&m, 0, sizeof m);
    m.color[0] = m.color[1] = m.color[2] = 255.0f;
  }
}

static int Resize(int rows) {
  void* grown = R0MemoryReallocInHeap(g_R0MaterialTable, static_cast<uint32_t>(rows) * sizeof(R0Material),
                                      R0_HEAP_GLOBAL);
  if (!grown) return -1;
  g_R0MaterialTable = static_cast<R0Material*>(grown);
  int old = g_R0MaterialCount;
  g_R0MaterialCount = rows;
  ClearRows(old, rows);
  return 0;
}

int R0MaterialSystemInit(int n) {
  if (g_R0MaterialTable) R0MemoryFreeToHeap(g_R0MaterialTable, R0_HEAP_GLOBAL);
  g_R0MaterialTable = nullptr;
  g_R0MaterialCount = 0;
  g_growthStep = n > 0 ? n : 100;
  return n > 0 ? Resize(n) : 0;
}

void R0MaterialFreeContext() {
  const R0HeapID caller = R0MemoryGetHeapID();
  if (caller == R0_HEAP_GLOBAL) {
    if (g_R0MaterialTable) R0MemoryFreeToHeap(g_R0MaterialTable, R0_HEAP_GLOBAL);
    g_R0MaterialTable = nullptr;
    g_R0MaterialCount = 0;
    return;
  }
  for (int row = 0; row < g_R0MaterialCount; ++row)
    if (g_R0MaterialTable[row].ownerContext == caller) g_R0MaterialTable[row].nameKey = 0;
}

int R0MaterialAdd(const R0Material* record) {
  int row = 0;
  while (row < g_R0MaterialCount && g_R0MaterialTable[row].nameKey != 0) ++row;
  if (row == g_R0MaterialCount && Resize(g_R0MaterialCount + g_growthStep) != 0) return -1;
  R0Material& m = g_R0MaterialTable[row];
  memcpy(&m, record, sizeof m);
  m.refCount = 1;
  m.ownerContext = R0MemoryGetHeapID();
  m.overlayIndex = -1;
  return row;
}

void R0MaterialSetName(R0Material* material, const char* name) {
  memset(material->name, 0, sizeof material->name);
  strncpy(material->name, name, sizeof material->name - 1);
  material->nameKey = R0HashCRC32(name, static_cast<int32_t>(strlen(name)));
}

int R0MaterialGetCount() { return g_R0MaterialCount; }
