// What the machine's own files share: reaching the header, the tables, the
// data section and the map of instruction starts of a loaded instance.
#pragma once
#include "Amx.h"
#include <cstring>

// Code addresses are absolute after relocation and live in cells.
static_assert(sizeof(void*) == sizeof(cell), "the machine needs 32-bit addresses");

inline AMX_HEADER* amxHeader(const AMX* amx) { return (AMX_HEADER*)amx->base; }

inline unsigned char* amxDataSection(const AMX* amx) {
  return amx->data ? amx->data : amx->base + amxHeader(amx)->dat;
}

inline unsigned char* amxCode(const AMX* amx) { return amx->base + amxHeader(amx)->cod; }

inline ucell amxCodeSize(const AMX* amx) {
  const AMX_HEADER* h = amxHeader(amx);
  return (ucell)(h->dat - h->cod);
}

// True when the code offset is the start of an instruction in the map of
// a code section of cells cells.
inline bool amxMapHas(const unsigned char* map, ucell cells, int64_t offset) {
  if (offset < 0 || (offset & 3) != 0 || offset / 4 >= cells)
    return false;
  return (map[offset >> 5] >> ((offset >> 2) & 7)) & 1;
}

inline bool amxIsInstruction(const AMX* amx, int64_t offset) {
  return amxMapHas(amx->codemap, amxCodeSize(amx) / 4, offset);
}

// The header test shared by the flags and memory queries and clone.
inline int amxCheckHeader(const AMX* amx) {
  if (!amx || !amx->base)
    return AMX_ERR_FORMAT;
  const AMX_HEADER* h = amxHeader(amx);
  if (h->magic != AMX_MAGIC)
    return AMX_ERR_FORMAT;
  if (h->file_version > AMX_MAX_FILE_VERSION || h->amx_version < AMX_MIN_AMX_VERSION)
    return AMX_ERR_VERSION;
  return AMX_ERR_NONE;
}

// The table between two header offsets, as entries of defsize bytes.
inline AMX_FUNCSTUB* amxEntry(const AMX* amx, int32_t table, int index) {
  return (AMX_FUNCSTUB*)(amx->base + table + (size_t)index * amxHeader(amx)->defsize);
}

// Offset of the table that ends the tag table: the name table from file
// version 7 on, the code before.
inline int32_t amxTagsEnd(const AMX_HEADER* h) {
  return h->file_version > 6 ? h->nametable : h->cod;
}

// An entry's name; with defsize 24 the name fills at most 20 bytes and may
// lack its terminator, so every user goes by the length given here.
inline const char* amxEntryName(const AMX* amx, const AMX_FUNCSTUB* entry, size_t* length) {
  const AMX_HEADER* h = amxHeader(amx);
  const char* name;
  size_t room;
  if (h->defsize == (int16_t)sizeof(AMX_FUNCSTUB)) {
    name = (const char*)amx->base + entry->nameofs;
    room = (size_t)h->size - entry->nameofs;  // the loader saw the terminator
  } else {
    name = (const char*)entry + sizeof(ucell);
    room = (size_t)h->defsize - sizeof(ucell);
  }
  *length = strnlen(name, room);
  return name;
}

// Stack and heap meet no closer than the margin: true when they do.
inline bool amxCollides(cell stk, cell hea) { return (int64_t)stk - hea < AMX_STACK_MARGIN; }
