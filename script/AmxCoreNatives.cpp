// The core native table: the calling function's arguments, public lookup,
// characters and integers, the random generator and the property list that
// every script instance of the process shares.
#include "AmxNatives.h"
#include "AmxNativeArgs.h"
#include <ctime>
#include <new>

namespace {

// Native functions that scripts call by the names in kCoreNatives, once amx_CoreInit has
// registered them with an instance. Script arguments start at params[1]; script addresses are
// resolved by amxNativeCells and the text helpers, whose failure becomes a raised error or a plain
// result. The random seed and the property list are process-wide: a property set by one script can
// be found by another, and amx_CoreCleanup empties the list for all. The start seed doubles as the
// mark of a generator not yet seeded.
const uint32_t kStartSeed = 0xCAA938DB;
uint32_t g_seed = kStartSeed;

struct Property {
  Property* next;
  cell id;
  cell value;
  std::vector<ucell> name;
};
Property* g_properties;  // newest first

// The calling function's frame: saved frame, return address, argument
// bytes, then the arguments.
cell* callerFrame(AMX* amx, int64_t cells) { return amxNativeCells(amx, amx->frm, cells); }

// The address that argument number arg holds, or -1 when there is none.
bool argumentAddress(AMX* amx, cell arg, cell* address) {
  // Three cells are checked before frame[2] is read; then the frame is fetched again with room up
  // to the argument. For arg 2 that is 6 cells, and the address is in frame[5].
  cell* frame = callerFrame(amx, 3);
  if (!frame || arg < 0 || arg >= frame[2] / 4)
    return false;
  frame = callerFrame(amx, 3 + (int64_t)arg + 1);
  if (!frame)
    return false;
  *address = frame[3 + arg];
  return true;
}

cell n_numargs(AMX* amx, const cell*) {
  cell* frame = callerFrame(amx, 3);
  return frame ? frame[2] / 4 : amxNativeFail(amx, AMX_ERR_MEMACCESS);
}

cell n_getarg(AMX* amx, const cell* params) {
  cell address;
  if (!argumentAddress(amx, params[1], &address))
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  cell* p = amxNativeCells(amx, (cell)((int64_t)address + (int64_t)params[2] * 4), 1);
  return p ? *p : amxNativeFail(amx, AMX_ERR_MEMACCESS);
}

cell n_setarg(AMX* amx, const cell* params) {
  cell address;
  if (!argumentAddress(amx, params[1], &address))
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  // Worked out in 64 bits and range-checked before the narrowing, as a large index could otherwise
  // wrap round to a valid address. An unreachable cell gives 0 without an error, while a missing
  // argument raises one.
  int64_t target = (int64_t)address + (int64_t)params[2] * 4;
  cell* p = (target < 0 || target > INT32_MAX) ? nullptr : amxNativeCells(amx, (cell)target, 1);
  if (!p)
    return 0;
  *p = params[3];
  return 1;
}

// In bytes; the AMX_STACK_MARGIN between heap and stack is not taken off.
cell n_heapspace(AMX* amx, const cell*) { return amx->stk - amx->hea; }

cell n_funcidx(AMX* amx, const cell* params) {
  AmxText text;
  if (!amxNativeReadText(amx, params[1], &text))
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  // name holds 63 characters and the terminator. A name that is no public function gives -1
  // instead of an error.
  if (text.chars.size() >= 64)
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  char name[64];
  for (size_t i = 0; i < text.chars.size(); i++)
    name[i] = (char)text.chars[i];
  name[text.chars.size()] = 0;
  int index;
  return amx_FindPublic(amx, name, &index) == AMX_ERR_NONE ? index : -1;
}

cell n_swapchars(AMX*, const cell* params) {
  // Reverses the four bytes: 0x11223344 becomes 0x44332211.
  ucell v = (ucell)params[1];
  return (cell)((v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24));
}

cell n_tolower(AMX*, const cell* params) { return (cell)amxLowerChar((ucell)params[1]); }
cell n_toupper(AMX*, const cell* params) { return (cell)amxUpperChar((ucell)params[1]); }
cell n_min(AMX*, const cell* params) { return params[1] < params[2] ? params[1] : params[2]; }
cell n_max(AMX*, const cell* params) { return params[1] > params[2] ? params[1] : params[2]; }

cell n_clamp(AMX* amx, const cell* params) {
  cell value = params[1], low = params[2], high = params[3];
  if (high < low)
    return amxNativeFail(amx, AMX_ERR_NATIVE);
  return value < low ? low : value > high ? high : value;
}

// The old seed multiplied in 16-bit halves, as the generator always has.
cell n_random(AMX*, const cell* params) {
  if (g_seed == kStartSeed)
    g_seed = (uint32_t)time(nullptr);
  uint32_t lo = g_seed & 0xFFFF, hi = g_seed >> 16;
  // Gives the bits from 16 up of seed * 1103515245 + 12345, as 1103515245 is 16838 * 65536 +
  // 20077. Seed 1 gives 0 + 16838, and a limit of 100 then returns 38.
  uint32_t result = ((lo * 20077u + 12345u) >> 16) + lo * 16838u + hi * 20077u + ((hi * 16838u) << 16);
  result &= 0x7FFFFFFF;
  g_seed = g_seed * 1103515245u + 12345u;
  ucell max = (ucell)params[1];
  // Limit 0 returns the whole 31-bit number. So does a negative limit, which as unsigned is larger
  // than any result.
  return (cell)(max ? result % max : result);
}

bool sameName(const std::vector<ucell>& a, const std::vector<ucell>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++)
    if (amxLowerChar(a[i]) != amxLowerChar(b[i]))
      return false;
  return true;
}

// By id and name when a name is given, else by id and value; prev is set to
// the link that points at the property.
Property* findProperty(cell id, const std::vector<ucell>& name, cell value, Property*** link) {
  // at points to the link itself, so the list head can be unlinked like any other property. The
  // newest match wins.
  for (Property** at = &g_properties; *at; at = &(*at)->next) {
    Property* p = *at;
    if (p->id == id && (name.empty() ? p->value == value : sameName(p->name, name))) {
      if (link)
        *link = at;
      return p;
    }
  }
  return nullptr;
}

// Reads the id, name and value arguments and finds the property.
bool lookUp(AMX* amx, const cell* params, Property** found, Property*** link, AmxText* name) {
  // False means the name could not be read. A property that does not exist gives true with found
  // null, so callers test both.
  if (!amxNativeReadText(amx, params[2], name)) {
    amx_RaiseError(amx, AMX_ERR_MEMACCESS);
    return false;
  }
  *found = findProperty(params[1], name->chars, params[3], link);
  return true;
}

cell n_getproperty(AMX* amx, const cell* params) {
  Property* p;
  AmxText name;
  if (!lookUp(amx, params, &p, nullptr, &name) || !p)
    return 0;
  // With an empty name the property was found by its value, and its name goes to params[4].
  if (name.chars.empty() &&
      !amxNativeWriteText(amx, params[4], p->name.data(), (int64_t)p->name.size(), true))
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  return p->value;
}

cell n_setproperty(AMX* amx, const cell* params) {
  Property* p;
  AmxText name, text;
  if (!lookUp(amx, params, &p, nullptr, &name))
    return 0;
  // With an empty name the search went by value, and params[4] holds the name to store. It is read
  // before the list is touched, so a failure changes nothing.
  if (name.chars.empty() && !amxNativeReadText(amx, params[4], &text))
    return amxNativeFail(amx, AMX_ERR_MEMACCESS);
  // Entered before the property and its name are allocated, and again where properties are
  // deleted; new code that allocates or frees them needs the same scope.
  AmxGlobalHeapScope global;
  cell old = 0;
  if (p) {
    old = p->value;
  } else {
    p = new (std::nothrow) Property{g_properties, 0, 0, {}};
    if (!p)
      return amxNativeFail(amx, AMX_ERR_MEMORY);
    g_properties = p;
  }
  p->id = params[1];
  p->value = params[3];
  p->name = name.chars.empty() ? text.chars : name.chars;
  return old;
}

cell n_deleteproperty(AMX* amx, const cell* params) {
  Property* p;
  Property** link;
  AmxText name;
  if (!lookUp(amx, params, &p, &link, &name) || !p)
    return 0;
  cell value = p->value;
  *link = p->next;
  AmxGlobalHeapScope global;
  delete p;
  return value;
}

cell n_existproperty(AMX* amx, const cell* params) {
  Property* p;
  AmxText name;
  // p is read only after lookUp has succeeded and set it.
  return lookUp(amx, params, &p, nullptr, &name) && p ? 1 : 0;
}

// The null pair must stay last: amx_CoreInit passes -1 as the count, so the list is read up to it.
const AMX_NATIVE_INFO kCoreNatives[] = {
    {"numargs", n_numargs},       {"getarg", n_getarg},
    {"setarg", n_setarg},         {"heapspace", n_heapspace},
    {"funcidx", n_funcidx},       {"swapchars", n_swapchars},
    {"tolower", n_tolower},       {"toupper", n_toupper},
    {"min", n_min},               {"max", n_max},
    {"clamp", n_clamp},           {"random", n_random},
    {"getproperty", n_getproperty}, {"setproperty", n_setproperty},
    {"deleteproperty", n_deleteproperty}, {"existproperty", n_existproperty},
    {nullptr, nullptr},
};

}  // namespace

int amx_CoreInit(AMX* amx) { return amx_Register(amx, kCoreNatives, -1); }

// The instance is ignored: cleaning up one script drops the properties of every script.
int amx_CoreCleanup(AMX*) {
  AmxGlobalHeapScope global;
  while (g_properties) {
    Property* next = g_properties->next;
    delete g_properties;
    g_properties = next;
  }
  return AMX_ERR_NONE;
}

// The next n_random then takes a fresh seed from the clock.
void amx_CoreResetRandom() { g_seed = kStartSeed; }
