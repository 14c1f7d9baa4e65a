// The handle table. Handles count up and are never reused, so a script that
// kept one after its thing went finds nothing rather than another thing.
// They start far from the small numbers and data addresses that scripts
// hold in plenty, and carry their type in the low bits, so that a stray
// cell is unlikely to name anything.
#include "ScHandle.h"
#include "AmxNativeArgs.h"
#include "UiItem.h"
#include <unordered_map>

namespace {

struct Entry {
  void* thing;
  ScHandleType type;
  int heap;  // -1 for a thing in no heap, which no heap's end retires
};

constexpr cell kFirstHandle = 0x5C000000;
constexpr cell kLastHandle = 0x7FFFFFF0;
constexpr int kTypeBits = 4;

std::unordered_map<cell, Entry> g_byHandle;
std::unordered_map<void*, cell> g_byThing;
cell g_next = kFirstHandle;

void forget(const void* thing) { ScHandleRetireThing(const_cast<void*>(thing)); }

}  // namespace

cell ScHandleIssue(void* thing, ScHandleType type) {
  if (!thing)
    return 0;
  auto found = g_byThing.find(thing);
  if (found != g_byThing.end())
    return ScHandleGet(found->second, type) ? found->second : 0;
  if (g_next >= kLastHandle)
    return 0;
  cell handle = g_next | type;
  g_next += 1 << kTypeBits;
  if (type == SC_HANDLE_ITEM || type == SC_HANDLE_INTERFACE || type == SC_HANDLE_FONT)
    UiSetForgetHook(forget);  // the interface layer tells us what it deletes
  AmxGlobalHeapScope global;  // the table outlives every level
  g_byHandle[handle] = {thing, type, R0MemoryFindHeap(thing)};
  g_byThing[thing] = handle;
  return handle;
}

void* ScHandleGet(cell handle, ScHandleType type) {
  auto found = g_byHandle.find(handle);
  return found != g_byHandle.end() && found->second.type == type ? found->second.thing : nullptr;
}

void ScHandleRetireThing(void* thing) {
  auto found = g_byThing.find(thing);
  if (found == g_byThing.end())
    return;
  g_byHandle.erase(found->second);
  g_byThing.erase(found);
}

void ScHandleRetireHeap(R0HeapID heap) {
  std::erase_if(g_byHandle, [&](const auto& e) {
    if (e.second.heap != (int)heap)
      return false;
    g_byThing.erase(e.second.thing);
    return true;
  });
}

void ScHandleReset() {
  g_byHandle.clear();
  g_byThing.clear();
  g_next = kFirstHandle;
}
