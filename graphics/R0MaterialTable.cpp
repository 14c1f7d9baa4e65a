// The material table: one growable array of rows in the global heap, shared
// with the 3D library through g_R0MaterialTable. A row is in use while its
// name key is non-zero; its reference count is a counter on top.
#include "R0MaterialTable.h"

#include "PR_Object.h"
#include "R0Hash.h"
#include "R0Memory.h"

#include <cctype>
#include <cstring>

// Rows are handed out by number and reused: an add takes the first row whose name key is 0 and
// grows the array by the growth step when there is none, while a release just clears the key and
// leaves the row in place. Row numbers held elsewhere thus stay valid through growth and through
// the release of other rows. The caller's current heap decides two things: an add records it as
// the row's owner, and freeing a context clears the rows with that owner, or the whole table when
// it is the global heap.
static int s_growthStep = 100;

static void ClearRows(int first, int last) {
  for (int row = first; row < last; ++row) {
    R0Material& m = g_R0MaterialTable[row];
    memset(&m, 0, sizeof m);
    m.color[0] = m.color[1] = m.color[2] = 255.0f;
  }
}

static int Resize(int rows) {
  void* grown =
      R0MemoryReallocInHeap(g_R0MaterialTable, uint32_t(rows) * uint32_t(sizeof(R0Material)), R0_HEAP_GLOBAL);
  if (!grown) return -1;
  g_R0MaterialTable = static_cast<R0Material*>(grown);
  const int old = g_R0MaterialCount;
  g_R0MaterialCount = rows;
  // Growing from 100 to 200 clears rows 100 to 199 and keeps the rest; after FreeTable the old
  // count is 0, so every row is cleared.
  ClearRows(old, rows);
  return 0;
}

static void FreeTable() {
  if (g_R0MaterialTable) R0MemoryFreeToHeap(g_R0MaterialTable, R0_HEAP_GLOBAL);
  g_R0MaterialTable = nullptr;
  g_R0MaterialCount = 0;
}

int R0MaterialSystemInit(int n) {
  FreeTable();
  // A growth step of 0 would leave a full table unable to grow.
  s_growthStep = n > 0 ? n : 100;
  // With n of 0 or less no table exists yet; the first add finds row 0 equal to the count of 0 and
  // grows to 100 rows.
  return n > 0 ? Resize(n) : 0;
}

void R0MaterialSystemShutDown(bool restart) {
  R0MaterialFreeContext();
  if (restart && R0MemoryGetHeapID() == R0_HEAP_GLOBAL) R0MaterialSystemInit(100);
}

void R0MaterialFreeContext() {
  const R0HeapID caller = R0MemoryGetHeapID();
  if (caller == R0_HEAP_GLOBAL) {
    FreeTable();
    return;
  }
  for (int row = 0; row < g_R0MaterialCount; ++row)
    if (g_R0MaterialTable[row].ownerContext == caller) g_R0MaterialTable[row].nameKey = 0;
}

int R0MaterialGetCount() { return g_R0MaterialCount; }

R0Material* R0MaterialGetRow(int row) {
  // A released row within the range is still returned; its name key of 0 tells it apart.
  return g_R0MaterialTable && row >= 0 && row < g_R0MaterialCount ? &g_R0MaterialTable[row] : nullptr;
}

int R0MaterialAdd(const R0Material* record) {
  R0Material copy;  // the record may be a row, which growing moves
  memcpy(&copy, record, sizeof copy);
  int row = 0;
  while (row < g_R0MaterialCount && g_R0MaterialTable[row].nameKey != 0) ++row;
  if (row == g_R0MaterialCount && Resize(g_R0MaterialCount + s_growthStep) != 0) return -1;
  R0Material& m = g_R0MaterialTable[row];
  m = copy;
  // Set after the copy, so a record taken from another row does not bring its count and owner
  // along.
  m.refCount = 1;
  m.ownerContext = R0MemoryGetHeapID();
  m.overlayIndex = -1;
  return row;
}

int R0MaterialFindByName(const char* name) {
  if (!name || g_R0MaterialCount == 0) return R0_MATERIAL_NOT_FOUND;
  char upper[sizeof(R0Material::name)];
  int length = 0;
  while (length < int(sizeof upper) && name[length]) {
    upper[length] = char(toupper(static_cast<unsigned char>(name[length])));
    ++length;
  }
  return R0MaterialFindByKey(R0HashCRC32(upper, length));
}

static int AddRef(int row) {
  // A negative row is a not-found code and passes through to the caller uncounted.
  if (row >= 0) ++g_R0MaterialTable[row].refCount;
  return row;
}

int R0MaterialAddRefByKey(uint32_t key) { return AddRef(R0MaterialFindByKey(key)); }
int R0MaterialAddRefByName(const char* name) { return AddRef(R0MaterialFindByName(name)); }

int R0MaterialRelease(int row) {
  if (R0Material* m = R0MaterialGetRow(row)) m->nameKey = 0;
  return R0_MATERIAL_RELEASED;
}

int R0MaterialDropRef(int row) {
  R0Material* m = R0MaterialGetRow(row);
  if (!m || m->nameKey == 0) return 0;
  // A count of 2 becomes 1 and the row stays; 1 becomes 0 and frees it; a count already 0 frees it
  // without going negative.
  if (m->refCount > 0) --m->refCount;
  if (m->refCount > 0) return 0;
  R0MaterialRelease(row);
  return 1;
}

int R0MaterialReleaseByName(const char* name) {
  const int row = R0MaterialFindByName(name);
  return row < 0 ? row : R0MaterialDropRef(row);
}

int R0MaterialAddIfMissing(const char* name, R0Material* record) {
  if (R0MaterialFindByName(name) >= 0) return 0;
  R0MaterialSetName(record, name);
  R0MaterialAdd(record);
  return 0;
}

void R0MaterialSetName(R0Material* m, const char* name) {
  memset(m->name, 0, sizeof m->name);
  // One byte short of the field, so the zero from memset ends the stored name.
  strncpy(m->name, name, sizeof m->name - 1);
  m->nameKey = R0HashCRC32(name, int32_t(strlen(name)));
}

void R0MaterialSetNameKey(R0Material* m, uint32_t key) { m->nameKey = key; }
void R0MaterialSetAlpha(R0Material* m, uint8_t alpha) { m->color[3] = alpha; }

void R0MaterialSetRGB(R0Material* m, float red, float green, float blue) {
  m->color[0] = red;
  m->color[1] = green;
  m->color[2] = blue;
}

void R0MaterialSetType(R0Material* m, uint32_t typeWord) { m->typeWord = typeWord; }
void R0MaterialSetTexture(R0Material* m, int32_t texture) { m->stageTexture[0] = texture; }
void R0MaterialSetStageTexture(R0Material* m, int stage, int32_t texture) { m->stageTexture[stage] = texture; }
void R0MaterialSetTwoSided(R0Material* m, uint8_t twoSided) { m->twoSided = twoSided; }

void R0MaterialSetSpecular(R0Material* m, const float rgba[4], float power) {
  memcpy(m->specular, rgba, sizeof m->specular);
  m->specularPower = power;
}

void R0MaterialSetOverlayName(R0Material* m, const char* name) {
  m->overlayKey = name ? R0HashCRC32(name, int32_t(strlen(name))) : 0;
}

void R0SegmentSetMaterial(PR_Segment* segment, int row) {
  // Faces hold the row in 16 bits, so it must lie in 0 to 65535; -1 would be stored as 65535.
  for (int32_t f = 0; f < segment->faceCount; ++f) segment->faces[f].material = uint16_t(row);
}

void R0ObjectSetMaterial(PR_Object* model, int row) {
  for (int32_t s = 0; s < model->segmentCount; ++s) R0SegmentSetMaterial(&model->segments[s], row);
}
