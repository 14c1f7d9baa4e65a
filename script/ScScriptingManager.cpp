// The scripting manager. Program images come from archives and files and
// are outside input: each is checked, then copied into a block of its stack
// top's size in its instance's heap (heap 0 for the global script, the
// level's heap for level and extension scripts), as the machine keeps data,
// heap and stack in the block. Contexts and nodes live in the level's heap
// and go with it without destructors.
#include "ScScriptingManager.h"
#include "ScScript.h"
#include "AmxNatives.h"
#include "ScGameNatives.h"
#include "ScHandle.h"
#include "R0Memory.h"
#include <cstring>

namespace {

struct ScScriptNode {
  ScScriptNode* next;
  int32_t key;
  ScScript script;
};

struct ScLevelScriptContext {
  R0HeapID owner;
  ScScript script;
  ScScriptNode* nodes;  // newest first
};

ScScript g_global;
ScLevelScriptContext* g_active;
ScLevelScriptContext* g_next;

}  // namespace

void ScClearScript(ScScript* s) {
  if (s->amx.base)
    amx_Cleanup(&s->amx);
  if (s->block)
    R0MemoryFreeToHeap(s->block, s->heap);
  memset(s, 0, sizeof *s);
}

int ScBindNatives(AMX* amx) {
  amx_CoreInit(amx);
  amx_FloatInit(amx);
  amx_StringInit(amx);
  return ScGameNativesInit(amx);  // only the last binding counts
}

namespace {

// Checks the image as the machine will, copies it into a block of stp bytes
// of the heap and binds the four native tables; a failure leaves the script
// empty and reusable.
int initScript(ScScript* s, const void* image, uint32_t size, R0HeapID heap) {
  ScClearScript(s);
  if (!image || size < sizeof(AMX_HEADER))
    return SC_ERR_LOAD;
  AMX_HEADER h;
  memcpy(&h, image, sizeof h);
  if (h.magic != AMX_MAGIC || h.size < (int32_t)sizeof h || (uint32_t)h.size > size || h.stp < h.size)
    return SC_ERR_LOAD;
  s->block = R0MemoryAllocZeroedFromHeap((uint32_t)h.stp, heap);
  if (!s->block)
    return SC_ERR_LOAD;
  s->heap = heap;
  memcpy(s->block, image, (size_t)h.size);
  int err = amx_Init(&s->amx, s->block, (uint32_t)h.stp);
  if (err == AMX_ERR_NONE)
    err = ScBindNatives(&s->amx);
  if (err != AMX_ERR_NONE) {
    ScClearScript(s);
    return SC_ERR_LOAD;
  }
  return 0;
}

// The next-level context when the caller's heap owns it, else the active.
ScLevelScriptContext* callerContext() {
  if (g_next && g_next->owner == R0MemoryGetHeapID())
    return g_next;
  return g_active;
}

ScLevelScriptContext* newContext() {
  R0HeapID heap = R0MemoryGetHeapID();
  auto* c = (ScLevelScriptContext*)R0MemoryAllocZeroedFromHeap(sizeof(ScLevelScriptContext), heap);
  if (c)
    c->owner = heap;
  return c;
}

// The context's instances hold blocks of the machine's own beside their
// programs; those go before the level's heap does.
void forgetContext(ScLevelScriptContext** context) {
  ScLevelScriptContext* c = *context;
  *context = nullptr;
  if (!c)
    return;
  if (c->script.amx.base)
    amx_Cleanup(&c->script.amx);
  for (ScScriptNode* n = c->nodes; n; n = n->next)
    if (n->script.amx.base)
      amx_Cleanup(&n->script.amx);
  ScHandleRetireHeap(c->owner);
}

}  // namespace

ScScript* ScChooseScript(int32_t selector) {
  bool global = ((uint32_t)selector >> 28) == 8;
  bool node = (selector & 0x20000) != 0;
  if (global && !node)
    return &g_global;
  ScLevelScriptContext* c = callerContext();
  if (!c)
    return nullptr;
  if (!node)
    return &c->script;
  for (ScScriptNode* n = c->nodes; n; n = n->next)
    if (n->key == (global ? 1 : 0))
      return &n->script;
  return nullptr;
}

int ScScriptingManager::Init() {
  ScClearScript(&g_global);
  ScClearScriptFile();
  g_active = g_next = nullptr;
  ScHandleReset();
  return 0;
}

void ScScriptingManager::ShutDown() {}

void ScScriptingManager::ResetLevel() { forgetContext(&g_active); }

int ScScriptingManager::SetupLevel() {
  if (g_next) {
    g_active = g_next;
    g_next = nullptr;
  } else {
    g_active = newContext();
  }
  return 0;
}

int ScScriptingManager::SetupNextLevel() {
  if (g_next)
    return SC_ERR_NEXT_LEVEL_EXISTS;
  g_next = newContext();
  return g_next ? 0 : SC_ERR_NO_MEMORY;
}

void ScScriptingManager::ClearNextLevel() { forgetContext(&g_next); }

int ScScriptingManager::LoadGlobalScript(const void* image, uint32_t size) {
  R0HeapID heap = R0MemoryGetHeapID();
  if (heap == R0_HEAP_GLOBAL)
    return initScript(&g_global, image, size, heap);
  ScLevelScriptContext* c = callerContext();
  if (!c)
    return SC_ERR_LOAD;
  return initScript(&c->script, image, size, c->owner);
}

int ScScriptingManager::LoadLevelScript(int kind, const void* image, uint32_t size) {
  ScLevelScriptContext* c = callerContext();
  if (!c)
    return SC_ERR_LOAD;
  auto* n = (ScScriptNode*)R0MemoryAllocZeroedFromHeap(sizeof(ScScriptNode), c->owner);
  if (!n)
    return SC_ERR_NO_MEMORY;
  n->key = (kind == 1 || kind == 2) ? 1 : 0;
  if (initScript(&n->script, image, size, c->owner) != 0) {
    R0MemoryFreeToHeap(n, c->owner);
    return SC_ERR_LOAD;
  }
  n->next = c->nodes;
  c->nodes = n;
  return 0;
}

int ScScriptingManager::CallFunction(ObBase* object, int32_t selector, uint32_t) {
  ScScript* s = ScChooseScript(selector);
  if (!s || !s->amx.base)
    return SC_ERR_RUN;
  AMX* amx = &s->amx;
  // A call from inside a running script puts the outer object back after.
  void* outer = nullptr;
  amx_GetUserData(amx, SC_THIS_TAG, &outer);
  void* handle = (void*)(intptr_t)ScHandleOf(object);
  if (amx_SetUserData(amx, SC_THIS_TAG, handle) != AMX_ERR_NONE)
    return SC_ERR_RUN;
  int count = 0;
  amx_NumPublics(amx, &count);
  int index = selector & 0xFFFF;
  int result = 0;
  if (index >= count) {
    result = SC_ERR_NO_FUNCTION;
  } else {
    cell ignored;
    result = amx_Exec(amx, &ignored, index) == AMX_ERR_NONE ? 0 : SC_ERR_RUN;
  }
  amx_SetUserData(amx, SC_THIS_TAG, outer);
  return result;
}

int ScScriptingManager::RunObjectScript(ObBase* object, const ScObjectScriptRef* ref) {
  if (!ref)
    return 0;
  if (ref->selector != -1)
    return CallFunction(object, ref->selector, 0);
  return ref->required ? SC_ERR_REQUIRED : 0;
}
