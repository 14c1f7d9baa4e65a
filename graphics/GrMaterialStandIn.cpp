// Stands in until the materials exist: the table's life and the add that the
// library's loader and the tests use.
#include "GrMaterialStandIn.h"

#include "R0Hash.h"
#include "R0Memory.h"

#include <cstring>

// Keeps the materials in one growable array in the global heap, where a row is free when its
// nameKey is 0. Loading a block adds rows or raises the counts of those present, and unloading
// lowers them until a row is free again. Handles name a row by number, and their values are read
// from the row and applied back to it. Growing may move the array, so keep row numbers, not
// R0Material pointers, across an add.
static int g_growthStep = 100;

static void ClearRows(int first, int last) {
  for (int row = first; row < last; ++row) {
    R0Material& m = g_R0MaterialTable[row];
    memset(&m, 0, sizeof m);
    m.color[0] = m.color[1] = m.color[2] = 255.0f;
  }
}

// The table and count change only once the allocation succeeds, so a failure leaves both as they
// were. Only rows past the old count are cleared, since earlier ones may be in use.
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

// A positive n is both the first size and the growth step: 16 gives 16 rows, then 32. Otherwise
// the first add makes 100.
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
  // The caller's rows are freed whatever their reference count. The array keeps its size, so other
  // contexts' row numbers stay valid.
  for (int row = 0; row < g_R0MaterialCount; ++row)
    if (g_R0MaterialTable[row].ownerContext == caller) g_R0MaterialTable[row].nameKey = 0;
}

int R0MaterialAdd(const R0Material* record) {
  int row = 0;
  while (row < g_R0MaterialCount && g_R0MaterialTable[row].nameKey != 0) ++row;
  // With 100 rows in use and a step of 100, the search stops at 100, the table grows to 200 and
  // the record takes row 100.
  if (row == g_R0MaterialCount && Resize(g_R0MaterialCount + g_growthStep) != 0) return -1;
  R0Material& m = g_R0MaterialTable[row];
  // The record brings its own nameKey, which must not be 0, or the next add would take this row
  // again.
  memcpy(&m, record, sizeof m);
  m.refCount = 1;
  m.ownerContext = R0MemoryGetHeapID();
  m.overlayIndex = -1;
  return row;
}

void R0MaterialSetName(R0Material* material, const char* name) {
  memset(material->name, 0, sizeof material->name);
  strncpy(material->name, name, sizeof material->name - 1);
  // The key covers the whole name, even where the stored copy was cut to fit.
  material->nameKey = R0HashCRC32(name, static_cast<int32_t>(strlen(name)));
}

int R0MaterialGetCount() { return g_R0MaterialCount; }

R0Material* R0MaterialHandleGetMaterial(const R0MaterialHandle* handle) {
  if (!handle || handle->row < 0 || handle->row >= g_R0MaterialCount) return nullptr;
  return &g_R0MaterialTable[handle->row];
}

int R0MaterialHandleRead(R0MaterialHandle* handle) {
  const R0Material* m = R0MaterialHandleGetMaterial(handle);
  if (!m) return -14;
  handle->blendType = m->typeWord;
  handle->texture = uint32_t(m->stageTexture[0]);
  for (int i = 0; i < 4; ++i) handle->color[i] = m->color[i] / 255.0f;
  handle->translucent = uint8_t(m->translucent);
  handle->vertexColor = uint8_t(m->vertexColor);
  return 0;
}

int R0MaterialHandleApply(const R0MaterialHandle* handle) {
  R0Material* m = R0MaterialHandleGetMaterial(handle);
  if (!m) return -14;
  m->typeWord = handle->blendType;
  m->stageTexture[0] = int32_t(handle->texture);
  for (int i = 0; i < 3; ++i) m->color[i] = handle->color[i] * 255.0f;
  // Alpha 1.0 is stored as 250, so reading it back gives about 0.98.
  m->color[3] = handle->color[3] * 250.0f;
  m->vertexColor = handle->vertexColor;
  m->translucent = handle->translucent;
  m->alphaRef = 1;
  return 0;
}

void R0MaterialHandleSetColor(R0MaterialHandle* handle, const float rgba[4]) {
  memcpy(handle->color, rgba, sizeof handle->color);
  handle->vertexColor = 0;
}

int R0MaterialHandleSetBlendType(R0MaterialHandle* handle, uint32_t type, int alsoMaterial) {
  // The test is on the type the handle has now, not the new one: from 0x10000 up it is kept, and
  // the call still returns 0.
  if (handle->blendType >= 0x10000) return 0;
  handle->blendType = type;
  R0Material* m = alsoMaterial ? R0MaterialHandleGetMaterial(handle) : nullptr;
  if (m) m->typeWord = type;
  return 0;
}

static uint32_t BlockCount(const void* block) {
  uint32_t count;
  memcpy(&count, static_cast<const uint8_t*>(block) + 8, 4);
  return count;
}

static const R0Material* BlockRecord(const void* block, uint32_t i) {
  const uint8_t* row = static_cast<const uint8_t*>(block) + R0_MATERIAL_BLOCK_HEAD + i * R0_MATERIAL_BLOCK_ROW;
  // The 28 bytes skipped are the seven texture keys; record 2 starts at 12 + 2 x 1068 + 28 = 2176.
  return reinterpret_cast<const R0Material*>(row + 28);
}

int R0MaterialLoadBlock(void* block, int) {
  if (!block) return 0;
  for (uint32_t i = 0; i < BlockCount(block); ++i) {
    R0Material record;
    memcpy(&record, BlockRecord(block, i), sizeof record);
    // A key that occurs twice in a block adds one row with count 2, which unloading the same block
    // lowers twice.
    const int row = R0MaterialFindByKey(record.nameKey);
    if (row >= 0) g_R0MaterialTable[row].refCount++;
    else R0MaterialAdd(&record);
  }
  return 0;
}

// Returns -16 only when the last reference goes and the row becomes free. A negative row is
// ignored, so a failed key search can be passed straight in.
int R0MaterialDropRef(int row) {
  if (row < 0 || row >= g_R0MaterialCount || g_R0MaterialTable[row].nameKey == 0) return 0;
  R0Material& m = g_R0MaterialTable[row];
  if (--m.refCount > 0) return 0;
  m.nameKey = 0;
  return -16;
}

int R0MaterialUnloadBlock(void* block) {
  if (!block) return 0;
  for (uint32_t i = 0; i < BlockCount(block); ++i) {
    uint32_t key;
    memcpy(&key, &BlockRecord(block, i)->nameKey, 4);
    R0MaterialDropRef(R0MaterialFindByKey(key));
  }
  return 0;
}

int R0ShadowMapGetPass() { return 0; }
