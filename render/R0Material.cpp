// The shared material table and the search by name key.
#include "R0Material.h"

#include "R0Memory.h"

// Resolves a name key to a row by scanning the table linearly under the caller's heap id.
R0Material* g_R0MaterialTable = nullptr;
int         g_R0MaterialCount = 0;

int R0MaterialFindByKey(uint32_t key) {
  // Free rows hold key 0, so a search for 0 could return one as a match.
  if (key == 0 || !g_R0MaterialTable) return R0_MATERIAL_NOT_FOUND;
  const R0HeapID caller = R0MemoryGetHeapID();
  for (int row = 0; row < g_R0MaterialCount; ++row) {
    const R0Material& m = g_R0MaterialTable[row];
    if (m.nameKey == key && (m.ownerContext == 0 || m.ownerContext == caller)) return row;
  }
  return R0_MATERIAL_NOT_FOUND;
}
