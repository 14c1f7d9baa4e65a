// Loading a program image. Images come from files and archives, so every
// offset, count and name is checked against the block that holds the image,
// the compact area is test-decoded and the code walked before the machine
// writes a byte: a refused image is left exactly as it was. Then the compact
// cells are expanded in place, the code relocated to absolute addresses and
// the extension libraries considered.
#include "AmxInternal.h"
#include "AmxOpcode.h"
#include "R0Debug.h"
#include <new>

namespace {

const int kRing = 64;  // cells that may wait during in-place expansion

// Reads code cells in order, from a plain image or by decoding a compact
// one; past the stored cells it gives zeros, as expansion leaves them.
struct CellReader {
  const unsigned char* p;
  const unsigned char* end;
  bool compact;

  cell next() {
    if (!compact) {
      cell c = 0;
      if (end - p >= 4)
        memcpy(&c, p, 4);
      p += 4;
      return c;
    }
    if (p >= end)
      return 0;
    ucell c = (*p & 0x40) ? ~0u : 0u;  // bit 0x40 of the first group is the sign
    unsigned char b;
    do {
      b = *p++;
      c = (c << 7) | (b & 0x7F);
    } while ((b & 0x80) && p < end);
    return (cell)c;
  }
};

bool aligned(int32_t v) { return (v & 3) == 0; }

bool nameEnds(const unsigned char* image, int32_t size, uint32_t offset) {
  return offset < (uint32_t)size && memchr(image + offset, 0, (size_t)size - offset);
}

// Header offsets, table sizes and names against the stored image and the
// block. Only reads.
int checkLayout(const unsigned char* image, uint32_t blocksize) {
  const AMX_HEADER* h = (const AMX_HEADER*)image;
  if (h->defsize == 8) {
    if (h->nametable < AMX_HEADER_SIZE || (int64_t)h->nametable + 2 > h->size || h->size > (int64_t)blocksize)
      return AMX_ERR_FORMAT;
    uint16_t longest;
    memcpy(&longest, image + h->nametable, 2);
    if (longest > AMX_NAME_MAX)
      return AMX_ERR_FORMAT;
  } else if (h->defsize != 24) {
    return AMX_ERR_FORMAT;
  }
  if (h->stp <= 0)
    return AMX_ERR_FORMAT;
  if (h->size < AMX_HEADER_SIZE || (uint32_t)h->size > blocksize)
    return AMX_ERR_FORMAT;
  if (!(h->cod <= h->dat && h->dat <= h->hea && h->hea <= h->stp) || h->cod > h->size)
    return AMX_ERR_FORMAT;
  if (!aligned(h->cod) || !aligned(h->dat) || !aligned(h->hea) || !aligned(h->stp))
    return AMX_ERR_FORMAT;
  if (!(h->flags & AMX_FLAG_COMPACT) && h->dat > h->size)
    return AMX_ERR_FORMAT;
  // The tables follow one another between the header and the code.
  const int32_t bounds[] = {AMX_HEADER_SIZE, h->publics, h->natives, h->libraries,
                            h->pubvars, h->tags, amxTagsEnd(h), h->cod};
  for (size_t i = 1; i < sizeof bounds / sizeof bounds[0]; i++)
    if (bounds[i] < bounds[i - 1])
      return AMX_ERR_FORMAT;
  if (h->defsize == 8 && h->nametable > h->cod)
    return AMX_ERR_FORMAT;
  for (int t = 1; t <= 5; t++) {
    int32_t from = bounds[t], to = bounds[t + 1];
    if ((to - from) % h->defsize != 0)
      return AMX_ERR_FORMAT;
    for (int32_t at = from; h->defsize == 8 && at < to; at += 8) {
      AMX_FUNCSTUB entry;
      memcpy(&entry, image + at, sizeof entry);
      if (!nameEnds(image, h->size, entry.nameofs))
        return AMX_ERR_FORMAT;
    }
  }
  // The data, heap and stack live in the block.
  if ((uint32_t)h->stp > blocksize)
    return AMX_ERR_MEMORY;
  return AMX_ERR_NONE;
}

// Cells stored in the compact area, or -1 when its last cell is cut off.
int64_t compactCells(const unsigned char* image, int32_t cod, int32_t size) {
  int64_t cells = 0;
  for (int32_t at = cod; at < size; at++)
    if (!(image[at] & 0x80))
      cells++;
  if (size > cod && (image[size - 1] & 0x80))
    return -1;
  return cells;
}

// Expands the compact area in place from its end backward. A decoded cell
// whose place still holds bytes not yet decoded waits in the ring until the
// decoding has moved below it. With write false nothing is written and the
// result only says whether the ring suffices.
bool expandCompact(unsigned char* image, int32_t cod, int32_t size, ucell cells, bool write) {
  struct Pending { int32_t at; ucell value; } ring[kRing];
  int first = 0, count = 0;
  int32_t end = size;  // bytes below end are not yet decoded
  for (ucell i = cells; i-- > 0;) {
    int32_t start = end - 1;
    while (start > cod && (image[start - 1] & 0x80))
      start--;
    CellReader r{image + start, image + end, true};
    Pending cellNow{cod + (int32_t)(i * 4), (ucell)r.next()};
    end = start;
    if (count == kRing)
      return false;
    ring[(first + count++) % kRing] = cellNow;
    // Places are taken highest first, so the oldest waiting cells free first.
    while (count > 0 && ring[first].at >= end) {
      if (write)
        memcpy(image + ring[first].at, &ring[first].value, 4);
      first = (first + 1) % kRing;
      count--;
    }
  }
  return true;
}

// Walks the code, marking instruction starts in map: every opcode known,
// every operand inside the code, no SYSREQ.D (only the machine patches it in),
// and a last instruction that cannot run on past the end of the code.
int walkCode(CellReader& reader, ucell cells, unsigned char* map) {
  ucell i = 0;
  cell op = OP_NONE;
  while (i < cells) {
    op = reader.next();
    if (op <= OP_NONE || op >= OP_COUNT || op == OP_SYSREQ_D)
      return AMX_ERR_INVINSTR;
    map[i >> 3] |= (unsigned char)(1 << (i & 7));
    i++;
    AmxOperand kind = amxOpcodes[op].operand;
    cell count = 0;
    if (amxCountedOperands(kind)) {
      if (i == cells)
        return AMX_ERR_INVINSTR;
      count = reader.next();
    }
    int64_t operands = amxOperandCells(kind, count);
    if (operands < 0 || operands > (int64_t)(cells - i))
      return AMX_ERR_INVINSTR;
    for (int64_t k = amxCountedOperands(kind) ? 1 : 0; k < operands; k++)
      reader.next();
    i += (ucell)operands;
  }
  return cells > 0 && amxFallsThrough(op) ? AMX_ERR_INVINSTR : AMX_ERR_NONE;
}

// Adds the code section's address to every code address operand.
void relocate(cell* code, ucell cells, ucell codeAddress) {
  for (ucell i = 0; i < cells;) {
    AmxOperand kind = amxOpcodes[code[i++]].operand;
    if (kind == AMXO_CODE)
      code[i] += codeAddress;
    if (kind == AMXO_CASETBL)
      for (cell k = 0; k <= code[i]; k++)
        code[i + 1 + 2 * k] += codeAddress;  // the default, then each case
    i += (ucell)amxOperandCells(kind, amxCountedOperands(kind) ? code[i] : 0);
  }
}

// The publics and main name instruction starts.
int checkEntries(const unsigned char* image, const unsigned char* map, ucell cells) {
  const AMX_HEADER* h = (const AMX_HEADER*)image;
  for (int32_t at = h->publics; at < h->natives; at += h->defsize) {
    ucell address;
    memcpy(&address, image + at, 4);
    if (!amxMapHas(map, cells, address))
      return AMX_ERR_FORMAT;
  }
  if (h->cip >= 0 && !amxMapHas(map, cells, h->cip))
    return AMX_ERR_FORMAT;
  return AMX_ERR_NONE;
}

// Every check of the image; nothing is written. On success map holds the
// instruction starts.
int checkImage(unsigned char* image, unsigned char* map) {
  const AMX_HEADER* h = (const AMX_HEADER*)image;
  ucell cells = (ucell)(h->dat - h->cod) / 4;
  CellReader reader{image + h->cod, image + h->dat, false};
  if (h->flags & AMX_FLAG_COMPACT) {
    int64_t stored = compactCells(image, h->cod, h->size);
    if (stored < 0 || stored * 4 > (int64_t)h->hea - h->cod)
      return AMX_ERR_FORMAT;
    if (!expandCompact(image, h->cod, h->size, (ucell)stored, false))
      return AMX_ERR_FORMAT;
    reader = CellReader{image + h->cod, image + h->size, true};
  }
  int err = walkCode(reader, cells, map);
  return err ? err : checkEntries(image, map, cells);
}

// Every library is skipped as one that cannot be loaded: the machine runs no
// code that a program image names.
void skipLibraries(AMX* amx) {
  const AMX_HEADER* h = amxHeader(amx);
  for (int32_t at = h->libraries; at < h->pubvars; at += h->defsize) {
    AMX_FUNCSTUB* entry = (AMX_FUNCSTUB*)(amx->base + at);
    size_t length;
    const char* name = amxEntryName(amx, entry, &length);
    R0DebugPrintf("script: extension library \"%.*s\" not loaded\n", (int)length, name);
    entry->address = 0;
  }
}

}  // namespace

int amx_Init(AMX* amx, void* program, uint32_t blocksize) {
  if (!amx || !program)
    return AMX_ERR_PARAMS;
  if (amx->flags & AMX_FLAG_RELOC)
    return AMX_ERR_INIT;
  unsigned char* image = (unsigned char*)program;
  AMX_HEADER* h = (AMX_HEADER*)image;
  if (blocksize < AMX_HEADER_SIZE || h->magic != AMX_MAGIC)
    return AMX_ERR_FORMAT;
  if (h->file_version < AMX_MIN_FILE_VERSION || h->amx_version > AMX_MAX_AMX_VERSION)
    return AMX_ERR_VERSION;
  int err = checkLayout(image, blocksize);
  if (err)
    return err;
  ucell cells = (ucell)(h->dat - h->cod) / 4;
  unsigned char* map = new (std::nothrow) unsigned char[cells / 8 + 1]();
  if (!map)
    return AMX_ERR_MEMORY;
  err = checkImage(image, map);
  if (err) {
    delete[] map;
    return err;
  }

  // The image is good: from here on it is written.
  if (h->flags & AMX_FLAG_COMPACT) {
    ucell stored = (ucell)compactCells(image, h->cod, h->size);
    expandCompact(image, h->cod, h->size, stored, true);
    memset(image + h->cod + stored * 4, 0, (size_t)(h->hea - h->cod) - stored * 4);
  }
  memset(image + h->stp - 4, 0, 4);
  amx->base = image;
  amx->data = nullptr;
  amx->hlw = amx->hea = h->hea - h->dat;
  amx->stp = amx->stk = h->stp - h->dat - 4;
  if (!amx->callback)
    amx->callback = amx_Callback;
  amx->codemap = map;

  amx->flags = AMX_FLAG_BROWSE;
  amx->sysreq_d = OP_SYSREQ_D;
  relocate((cell*)(image + h->cod), cells, (ucell)(uintptr_t)(image + h->cod));
  amx->flags = AMX_FLAG_RELOC;
  if (h->natives == h->libraries)
    amx->flags |= AMX_FLAG_NTVREG;  // nothing to bind
  for (int32_t at = h->natives; at < h->libraries; at += h->defsize)
    ((AMX_FUNCSTUB*)(image + at))->address = 0;  // bound only by amx_Register
  skipLibraries(amx);
  return AMX_ERR_NONE;
}

int amx_InitJIT(AMX*, void*, void*) { return AMX_ERR_INIT_JIT; }

// No library is ever loaded, so there is none to clean up or unload.
int amx_Cleanup(AMX* amx) {
  if (!amx)
    return AMX_ERR_PARAMS;
  delete[] amx->codemap;
  amx->codemap = nullptr;
  return AMX_ERR_NONE;
}

int amx_Clone(AMX* clone, AMX* source, void* data) {
  if (!source)
    return AMX_ERR_FORMAT;
  if (!clone || !data)
    return AMX_ERR_PARAMS;
  if (!(source->flags & AMX_FLAG_RELOC))
    return AMX_ERR_INIT;
  int err = amxCheckHeader(source);
  if (err)
    return err;
  const AMX_HEADER* h = amxHeader(source);
  size_t mapBytes = amxCodeSize(source) / 32 + 1;
  unsigned char* map = new (std::nothrow) unsigned char[mapBytes];
  if (!map)
    return AMX_ERR_MEMORY;
  memcpy(map, source->codemap, mapBytes);
  // The clone's data starts as the source's initialised data, its heap and
  // stack empty.
  size_t initialised = (size_t)(h->hea - h->dat), whole = (size_t)(h->stp - h->dat);
  memcpy(data, amxDataSection(source), initialised);
  memset((unsigned char*)data + initialised, 0, whole - initialised);
  *clone = AMX{};
  clone->base = source->base;
  clone->data = (unsigned char*)data;
  clone->callback = source->callback;
  clone->debug = source->debug;
  clone->hlw = clone->hea = h->hea - h->dat;
  clone->stp = clone->stk = source->stp;
  clone->flags = source->flags;
  clone->sysreq_d = source->sysreq_d;
  clone->codemap = map;
  return AMX_ERR_NONE;
}

int amx_Flags(AMX* amx, uint16_t* flags) {
  *flags = 0;
  int err = amxCheckHeader(amx);
  if (err)
    return err;
  *flags = (uint16_t)amxHeader(amx)->flags;
  return AMX_ERR_NONE;
}

int amx_MemInfo(AMX* amx, long* codesize, long* datasize, long* stackheap) {
  int err = amxCheckHeader(amx);
  if (err)
    return err;
  const AMX_HEADER* h = amxHeader(amx);
  if (codesize)
    *codesize = h->dat - h->cod;
  if (datasize)
    *datasize = h->hea - h->dat;
  if (stackheap)
    *stackheap = h->stp - h->hea;
  return AMX_ERR_NONE;
}

uint16_t* amx_Align16(uint16_t* v) { return v; }
uint32_t* amx_Align32(uint32_t* v) { return v; }
uint64_t* amx_Align64(uint64_t* v) { return v; }
