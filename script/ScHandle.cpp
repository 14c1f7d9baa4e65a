// The handle table of objects that crossed into scripts. Handles count up
// and are never reused, so a script that kept one after its object went
// finds nothing rather than another object.
#include "ScHandle.h"
#include "AmxNativeArgs.h"
#include <vector>

namespace {

struct Entry {
  cell handle;
  ObBase* object;
  R0HeapID heap;
};
std::vector<Entry> g_entries;
cell g_lastHandle;

}  // namespace

cell ScHandleOf(ObBase* object, R0HeapID heap) {
  if (!object)
    return 0;
  for (const Entry& e : g_entries)
    if (e.object == object)
      return e.handle;
  if (g_lastHandle == INT32_MAX)
    return 0;
  AmxGlobalHeapScope global;
  g_entries.push_back({++g_lastHandle, object, heap});
  return g_lastHandle;
}

ObBase* ScHandleObject(cell handle) {
  for (const Entry& e : g_entries)
    if (handle != 0 && e.handle == handle)
      return e.object;
  return nullptr;
}

void ScHandleRetire(ObBase* object) {
  std::erase_if(g_entries, [&](const Entry& e) { return e.object == object; });
}

void ScHandleRetireHeap(R0HeapID heap) {
  std::erase_if(g_entries, [&](const Entry& e) { return e.heap == heap; });
}

void ScHandleReset() {
  g_entries.clear();
  g_lastHandle = 0;
}
