// Script memory for the host and the natives: data addresses to pointers,
// heap cells allotted and released, and arguments pushed for the next run.
#include "AmxInternal.h"

int amx_GetAddr(AMX* amx, cell amx_addr, cell** phys_addr) {
  ucell a = (ucell)amx_addr;
  if (a >= (ucell)amx->stp || (a >= (ucell)amx->hea && a < (ucell)amx->stk)) {
    *phys_addr = nullptr;
    return AMX_ERR_MEMACCESS;
  }
  *phys_addr = (cell*)(amxDataSection(amx) + a);
  return AMX_ERR_NONE;
}

int amx_Allot(AMX* amx, int cells, cell* amx_addr, cell** phys_addr) {
  if (cells < 0)
    return AMX_ERR_PARAMS;
  int64_t top = (int64_t)amx->hea + (int64_t)cells * 4;
  if (amx->stk - top < AMX_STACK_MARGIN)
    return AMX_ERR_MEMORY;
  if (amx_addr)
    *amx_addr = amx->hea;
  if (phys_addr)
    *phys_addr = (cell*)(amxDataSection(amx) + amx->hea);
  amx->hea = (cell)top;
  return AMX_ERR_NONE;
}

// Never below the heap's bottom: the data under it is the program's own.
int amx_Release(AMX* amx, cell amx_addr) {
  if (amx_addr < amx->hea && amx_addr >= amx->hlw)
    amx->hea = amx_addr;
  return AMX_ERR_NONE;
}

int amx_Push(AMX* amx, cell value) {
  if (amxCollides(amx->stk - 4, amx->hea))
    return AMX_ERR_STACKERR;
  amx->stk -= 4;
  memcpy(amxDataSection(amx) + amx->stk, &value, 4);
  amx->paramcount++;
  return AMX_ERR_NONE;
}

// Copies cells onto the heap and pushes their address; nothing stays
// allotted when the push fails.
static int pushHeapCells(AMX* amx, cell* amx_addr, cell** phys_addr, int cells,
                         const cell* copy, const void* text, int pack, int use_wchar) {
  cell address;
  cell* physical;
  int err = amx_Allot(amx, cells, &address, &physical);
  if (err)
    return err;
  if (copy)
    memcpy(physical, copy, (size_t)cells * 4);
  else
    amx_SetString(physical, text, pack, use_wchar, (size_t)cells);
  err = amx_Push(amx, address);
  if (err) {
    amx_Release(amx, address);
    return err;
  }
  if (amx_addr)
    *amx_addr = address;
  if (phys_addr)
    *phys_addr = physical;
  return AMX_ERR_NONE;
}

int amx_PushArray(AMX* amx, cell* amx_addr, cell** phys_addr, const cell array[], int numcells) {
  if (!array || numcells < 0)
    return AMX_ERR_PARAMS;
  return pushHeapCells(amx, amx_addr, phys_addr, numcells, array, nullptr, 0, 0);
}

int amx_PushString(AMX* amx, cell* amx_addr, cell** phys_addr, const void* text, int pack, int use_wchar) {
  if (!text)
    return AMX_ERR_PARAMS;
  size_t length = 0;
  if (use_wchar)
    while (((const char16_t*)text)[length])
      length++;
  else
    length = strlen((const char*)text);
  size_t cells = pack ? length / 4 + 1 : length + 1;
  if (cells > INT32_MAX / 4)
    return AMX_ERR_MEMORY;
  return pushHeapCells(amx, amx_addr, phys_addr, (int)cells, nullptr, text, pack, use_wchar);
}
