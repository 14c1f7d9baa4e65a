// The program's tables as the host sees them: counts, entries by index,
// lookups by name (bisection over the sorted publics and natives) and by tag
// id, binding natives, and the four user-data slots.
#include "AmxInternal.h"

namespace {

// Turns header offsets into table sizes and reads or fills the fixed-size entries in between. A
// table has no stored count: it ends where the next one starts, so its byte span divided by
// defsize gives the number, and 48 bytes of 8-byte entries make 6. The lookups take their bounds
// from these counts and report through AMX_ERR codes, with results in out arguments. amx_Register
// writes host functions into the natives table and raises a flag once none is unbound.
int count(const AMX* amx, int32_t from, int32_t to) { return (to - from) / amxHeader(amx)->defsize; }

int numPublics(const AMX* amx) { return count(amx, amxHeader(amx)->publics, amxHeader(amx)->natives); }
int numNatives(const AMX* amx) { return count(amx, amxHeader(amx)->natives, amxHeader(amx)->libraries); }
int numPubVars(const AMX* amx) { return count(amx, amxHeader(amx)->pubvars, amxHeader(amx)->tags); }
int numTags(const AMX* amx) { return count(amx, amxHeader(amx)->tags, amxTagsEnd(amxHeader(amx))); }

// Entries of another size leave the room after their address cell for the name, so with a
// four-byte ucell a defsize of 24 gives 20. Otherwise the name table opens with the length as a
// 16-bit number.
int longestName(const AMX* amx) {
  const AMX_HEADER* h = amxHeader(amx);
  if (h->defsize != (int16_t)sizeof(AMX_FUNCSTUB))
    return h->defsize - (int)sizeof(ucell);
  uint16_t longest;
  memcpy(&longest, amx->base + h->nametable, 2);
  return longest;
}

// Copies an entry's name, cut to the longest name the program announces.
void copyName(const AMX* amx, const AMX_FUNCSTUB* entry, char* name) {
  size_t length;
  const char* text = amxEntryName(amx, entry, &length);
  if (length > (size_t)longestName(amx))
    length = (size_t)longestName(amx);
  memcpy(name, text, length);
  // The terminator comes on top of the cut length, so the caller's buffer needs amx_NameLength
  // plus one bytes.
  name[length] = '\0';
}

// The sign tells where the entry stands relative to the name: entry "ab" against "abc" matches
// over two characters, finds 'c' next and gives -1.
int compareName(const AMX* amx, const AMX_FUNCSTUB* entry, const char* name) {
  size_t length;
  const char* text = amxEntryName(amx, entry, &length);
  int order = strncmp(text, name, length);
  if (order != 0)
    return order;
  return name[length] == '\0' ? 0 : -1;  // a prefix sorts first
}

// Bisection over a table sorted by name.
int findByName(const AMX* amx, int32_t table, int entries, const char* name, int* index) {
  // An empty table starts with high at -1, so the loop is skipped and the search reports a miss.
  int low = 0, high = entries - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int order = compareName(amx, amxEntry(amx, table, middle), name);
    if (order == 0) {
      *index = middle;
      return AMX_ERR_NONE;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  *index = INT32_MAX;
  // The index left by a miss is past any table, so getEntry would refuse it with AMX_ERR_INDEX.
  return AMX_ERR_NOTFOUND;
}

int getEntry(const AMX* amx, int32_t table, int entries, int index, char* name) {
  if (index < 0 || index >= entries)
    return AMX_ERR_INDEX;
  copyName(amx, amxEntry(amx, table, index), name);
  return AMX_ERR_NONE;
}

}  // namespace

int amx_NameLength(AMX* amx, int* length) {
  *length = longestName(amx);
  return AMX_ERR_NONE;
}

int amx_NumPublics(AMX* amx, int* number) { *number = numPublics(amx); return AMX_ERR_NONE; }
int amx_NumNatives(AMX* amx, int* number) { *number = numNatives(amx); return AMX_ERR_NONE; }
int amx_NumPubVars(AMX* amx, int* number) { *number = numPubVars(amx); return AMX_ERR_NONE; }

int amx_NumTags(AMX* amx, int* number) {
  *number = 0;
  // The count is zeroed before this test, so a caller that ignores the version error still sees no
  // tags.
  if (amxHeader(amx)->file_version < 5)
    return AMX_ERR_VERSION;
  *number = numTags(amx);
  return AMX_ERR_NONE;
}

int amx_GetPublic(AMX* amx, int index, char* name) {
  return getEntry(amx, amxHeader(amx)->publics, numPublics(amx), index, name);
}

int amx_GetNative(AMX* amx, int index, char* name) {
  return getEntry(amx, amxHeader(amx)->natives, numNatives(amx), index, name);
}

int amx_GetPubVar(AMX* amx, int index, char* name, cell* address) {
  int err = getEntry(amx, amxHeader(amx)->pubvars, numPubVars(amx), index, name);
  if (!err)
    *address = (cell)amxEntry(amx, amxHeader(amx)->pubvars, index)->address;
  return err;
}

int amx_GetTag(AMX* amx, int index, char* name, cell* tag_id) {
  if (amxHeader(amx)->file_version < 5)
    return AMX_ERR_VERSION;
  int err = getEntry(amx, amxHeader(amx)->tags, numTags(amx), index, name);
  // For a tag entry the address field carries the tag's id, not a location.
  if (!err)
    *tag_id = (cell)amxEntry(amx, amxHeader(amx)->tags, index)->address;
  return err;
}

int amx_FindPublic(AMX* amx, const char* name, int* index) {
  return findByName(amx, amxHeader(amx)->publics, numPublics(amx), name, index);
}

int amx_FindNative(AMX* amx, const char* name, int* index) {
  return findByName(amx, amxHeader(amx)->natives, numNatives(amx), name, index);
}

// Public variables need not be sorted: a straight search.
int amx_FindPubVar(AMX* amx, const char* name, cell* address) {
  const AMX_HEADER* h = amxHeader(amx);
  for (int i = 0; i < numPubVars(amx); i++) {
    const AMX_FUNCSTUB* entry = amxEntry(amx, h->pubvars, i);
    if (compareName(amx, entry, name) == 0) {
      *address = (cell)entry->address;
      return AMX_ERR_NONE;
    }
  }
  *address = 0;
  return AMX_ERR_NOTFOUND;
}

// Tags are sorted by id.
int amx_FindTagId(AMX* amx, cell tag_id, char* name) {
  const AMX_HEADER* h = amxHeader(amx);
  int low = 0, high = numTags(amx) - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    const AMX_FUNCSTUB* entry = amxEntry(amx, h->tags, middle);
    // Ids compare as signed cells, so the table must ascend in signed order.
    if ((cell)entry->address == tag_id) {
      copyName(amx, entry, name);
      return AMX_ERR_NONE;
    }
    if ((cell)entry->address < tag_id)
      low = middle + 1;
    else
      high = middle - 1;
  }
  name[0] = '\0';
  return AMX_ERR_NOTFOUND;
}

// Can be called once per list: entries already bound are skipped, and AMX_ERR_NOTFOUND means some
// are still open, which a later list may fill.
int amx_Register(AMX* amx, const AMX_NATIVE_INFO* list, int number) {
  const AMX_HEADER* h = amxHeader(amx);
  int err = AMX_ERR_NONE;
  for (int i = 0; i < numNatives(amx); i++) {
    AMX_FUNCSTUB* entry = amxEntry(amx, h->natives, i);
    if (entry->address != 0)
      continue;
    // A negative number means the list runs to a null name. Otherwise the count is tested first,
    // so a counted list needs no closing row.
    for (int k = 0; (number < 0 || k < number) && list[k].name; k++)
      if (compareName(amx, entry, list[k].name) == 0) {
        entry->address = (ucell)(uintptr_t)list[k].func;
        break;
      }
    if (entry->address == 0)
      err = AMX_ERR_NOTFOUND;
  }
  if (!err)
    amx->flags |= AMX_FLAG_NTVREG;
  return err;
}

AMX_NATIVE_INFO* amx_NativeInfo(const char* name, AMX_NATIVE func) {
  // One shared record: the next call overwrites it, so register it first, with a number of 1
  // because no null row follows.
  static AMX_NATIVE_INFO info;
  info.name = name;
  info.func = func;
  return &info;
}

int amx_SetCallback(AMX* amx, AMX_CALLBACK callback) {
  amx->callback = callback;
  return AMX_ERR_NONE;
}

int amx_SetDebugHook(AMX* amx, AMX_DEBUG debug) {
  amx->debug = debug;
  return AMX_ERR_NONE;
}

int amx_RaiseError(AMX* amx, int error) {
  amx->error = error;
  return AMX_ERR_NONE;
}

int amx_GetUserData(AMX* amx, long tag, void** ptr) {
  for (int i = 0; i < AMX_USERTAGS; i++)
    if (amx->usertags[i] == tag && tag != 0) {
      *ptr = amx->userdata[i];
      return AMX_ERR_NONE;
    }
  // A miss leaves the caller's pointer untouched.
  return AMX_ERR_USERDATA;
}

int amx_SetUserData(AMX* amx, long tag, void* ptr) {
  if (tag == 0)
    return AMX_ERR_PARAMS;  // 0 marks a free slot
  // The tag's own slot is sought before a free one. With tags 0, 7, 0, 0, setting 7 must reuse
  // slot 1; taking slot 0 would store the tag twice. A null pointer still keeps its slot taken.
  int slot = -1;
  for (int i = 0; i < AMX_USERTAGS && slot < 0; i++)
    if (amx->usertags[i] == tag)
      slot = i;
  for (int i = 0; i < AMX_USERTAGS && slot < 0; i++)
    if (amx->usertags[i] == 0)
      slot = i;
  if (slot < 0)
    return AMX_ERR_INDEX;
  amx->usertags[slot] = tag;
  amx->userdata[slot] = ptr;
  return AMX_ERR_NONE;
}
