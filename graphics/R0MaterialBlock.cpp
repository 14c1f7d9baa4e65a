// Material blocks and library files: reading, loading into the table,
// unloading, and writing the table back out.
#include "R0MaterialBlock.h"

#include "FlFile.h"
#include "R0File.h"
#include "R0Memory.h"
#include "R0MaterialTable.h"
#include "R0SystemConfig.h"
#include "R0Texture.h"
#include "RsBlob.h"

#include <cstring>

// Moves materials between the table and stored blocks: a header, a row count and fixed-size rows,
// each made of seven texture keys and a material record. Loading checks the whole block, turns
// keys into this run's texture handles and adds each row or takes a reference to the one already
// there; unloading finds rows by name key and drops references. Writing does the reverse for the
// rows in use. A library file is such a block behind a 4-byte size, read into a temporary buffer
// and given to the same functions.
enum : uint32_t { TEXTURE_KEYS = 7 * 4, LAYERED = 0x10001 };
// Records are stored byte for byte, so a change in the size of R0Material breaks the stored format
// and stops the build here.
static_assert(TEXTURE_KEYS + sizeof(R0Material) == R0_MATERIAL_BLOCK_ROW);

static uint32_t ReadU32(const void* at) {
  uint32_t value;
  // Copied rather than read through a pointer, since the address need not be aligned.
  memcpy(&value, at, 4);
  return value;
}

static RsBlobHeader HeaderOf(const void* blob) {
  RsBlobHeader header;
  memcpy(&header, blob, sizeof header);
  return header;
}

static const uint8_t* RowAt(const void* blob, uint32_t n) {
  return static_cast<const uint8_t*>(blob) + R0_MATERIAL_BLOCK_HEAD + n * R0_MATERIAL_BLOCK_ROW;
}

// The row count of a block held in length bytes, or -1 when its sizes do
// not agree with each other and with length, or a name runs off its field.
static int64_t CheckedCount(const void* blob, uint32_t length) {
  // Tested first, so that the header can be read and the subtraction below cannot wrap.
  if (!blob || length < R0_MATERIAL_BLOCK_HEAD) return -1;
  const RsBlobHeader header = HeaderOf(blob);
  if (header.type != RS_BLOB_MATERIAL_BLOCK || header.size > length - sizeof header || header.size < 4) return -1;
  const uint32_t count = ReadU32(static_cast<const uint8_t*>(blob) + sizeof header);
  // The division bounds count before it is multiplied, so the product cannot overflow 32 bits;
  // after that the size must match exactly.
  if (count > (header.size - 4) / R0_MATERIAL_BLOCK_ROW || header.size != 4 + count * R0_MATERIAL_BLOCK_ROW) return -1;
  // The name is looked for right behind the texture keys, which relies on it being the first
  // member of R0Material.
  for (uint32_t n = 0; n < count; ++n)
    if (!memchr(RowAt(blob, n) + TEXTURE_KEYS, 0, sizeof(R0Material::name))) return -1;
  return count;
}

// Blocks handed over without their length are taken at their header's word;
// the resource manager has checked that against the bytes it read.
static uint32_t LengthOf(const void* blob) {
  const uint32_t size = HeaderOf(blob).size;
  // A sum that would pass 32 bits becomes 0, which CheckedCount refuses as too short.
  return size > UINT32_MAX - sizeof(RsBlobHeader) ? 0 : size + uint32_t(sizeof(RsBlobHeader));
}

bool R0MaterialBlockHolds(const void* blob, uint32_t length) { return CheckedCount(blob, length) >= 0; }

int R0MaterialBlockPrepare(void* blob, uint32_t length) {
  if (!blob || length < sizeof(RsBlobHeader)) return RS_BLOB_BAD;
  // A block already marked answers 1 without being checked again; the mark below is set only after
  // a full check.
  if (HeaderOf(blob).prepared) return 1;
  if (!R0MaterialBlockHolds(blob, length)) return RS_BLOB_BAD;
  static_cast<RsBlobHeader*>(blob)->prepared = 1;
  return 0;
}

void R0MaterialDropLayers(int row) {
  R0Material* m = R0MaterialGetRow(row);
  if (!m) return;
  // A plain 4 also clears the depth bits of the word. With one stage left, R0MaterialBindTextures
  // binds no further texture.
  m->typeWord = 4;
  m->stageTexture[1] = 0;
  m->stageCount = 1;
  m->overlayKey = 0;
  m->overlayIndex = -1;
}

// A stored row as a record of this run: textures by key, and none of the
// shader records or overlay rows that the writer's run had cached.
static void ReadRow(const uint8_t* row, R0Material* record) {
  memcpy(record, row + TEXTURE_KEYS, sizeof *record);
  for (int stage = 0; stage < 7; ++stage) {
    const uint32_t key = ReadU32(row + 4 * stage);
    // The handle in the stored record belongs to the run that wrote it, so it is always replaced;
    // key 0 means no texture.
    record->stageTexture[stage] = key ? int32_t(R0TextureFindByKey(key)) : 0;
  }
  record->vertexShader = nullptr;
  record->pixelShader = nullptr;
  record->overlayIndex = -1;
}

static void LoadRow(const uint8_t* row, int mode) {
  R0Material record;
  ReadRow(row, &record);
  // For a known name key the load takes a reference, which R0MaterialUnloadBlock later drops; a
  // negative answer means the row has to be added.
  const int found = R0MaterialAddRefByKey(record.nameKey);
  if (found >= 0) {
    // Only mode 3 overwrites a row that exists; otherwise the table's version wins.
    if (mode != 3) return;
    R0Material& m = *R0MaterialGetRow(found);
    // Reference count and owner belong to the table, not to the file, so they are carried across
    // the copy.
    const uint16_t references = m.refCount;
    const uint8_t owner = m.ownerContext;
    m = record;
    m.refCount = references;
    m.ownerContext = owner;
    return;
  }
  const int added = R0MaterialAdd(&record);
  // Layers are dropped only from rows just added, never from rows that were already there.
  if (added >= 0 && (g_R0SystemConfig.flags & R0_CONFIG_DISABLE_LAYER_TEXTURE) &&
      R0MaterialGetRow(added)->typeWord == LAYERED)
    R0MaterialDropLayers(added);
}

int R0MaterialLoadBlock(void* blob, int mode) {
  if (!blob) return RS_BLOB_BAD;
  const uint32_t length = LengthOf(blob);
  const int64_t count = CheckedCount(blob, length);
  // Refused before anything is freed, so a bad block in mode 1 leaves the table as it was.
  if (count < 0 || R0MaterialBlockPrepare(blob, length) < 0) return RS_BLOB_BAD;
  // A fresh table is the global heap's to make; a level starting over frees
  // only its own rows, so that the shared ones stay for everybody else.
  if (mode == 1 && R0MemoryGetHeapID() == R0_HEAP_GLOBAL) {
    R0MaterialSystemInit(int(count));
  } else if (mode == 1) {
    R0MaterialFreeContext();
    // LoadRow treats every mode but 3 alike, so the rows are now simply added or referenced.
    mode = 2;
  }
  for (uint32_t n = 0; n < count; ++n) LoadRow(RowAt(blob, n), mode);
  return 0;
}

int R0MaterialUnloadBlock(void* blob) {
  if (!blob) return RS_BLOB_BAD;
  const int64_t count = CheckedCount(blob, LengthOf(blob));
  if (count < 0) return RS_BLOB_BAD;
  for (uint32_t n = 0; n < count; ++n) {
    const int row = R0MaterialFindByKey(ReadU32(RowAt(blob, n) + TEXTURE_KEYS + offsetof(R0Material, nameKey)));
    // Rows no longer in the table are passed over; the others lose one reference, matching the one
    // from loading.
    if (row >= 0) R0MaterialDropRef(row);
  }
  return 0;
}

static uint32_t RowsInUse() {
  uint32_t used = 0;
  // A name key of 0 marks a free row.
  for (int row = 0; row < R0MaterialGetCount(); ++row) used += g_R0MaterialTable[row].nameKey != 0;
  return used;
}

uint32_t R0MaterialGetBlockSize() { return R0_MATERIAL_BLOCK_HEAD + R0_MATERIAL_BLOCK_ROW * RowsInUse(); }

// A row as stored: texture handles as keys (0 for what is not a texture of
// the table), no addresses of this run.
static void WriteRow(const R0Material& m, uint8_t* out) {
  R0Material record = m;
  for (int stage = 0; stage < 7; ++stage) {
    const R0TextureHandle handle = m.stageTexture[stage] > 0 ? R0TextureHandle(m.stageTexture[stage]) : 0;
    const uint32_t key = handle && R0TextureGetEntry(handle) ? R0TextureGetKey(handle) : 0;
    // A texture without a key leaves no handle behind. One with a key keeps its handle in the
    // record, which ReadRow replaces on loading.
    if (!key) record.stageTexture[stage] = 0;
    memcpy(out + 4 * stage, &key, 4);
  }
  record.vertexShader = nullptr;
  record.pixelShader = nullptr;
  memcpy(out + TEXTURE_KEYS, &record, sizeof record);
}

uint32_t R0MaterialWriteBlock(void* block, uint32_t capacity) {
  const uint32_t size = R0MaterialGetBlockSize();
  // Nothing is written to a buffer that is too small, and the answer is 0.
  if (!block || capacity < size) return 0;
  uint8_t* bytes = static_cast<uint8_t*>(block);
  // The stored size leaves out the header itself; LengthOf adds it back.
  const RsBlobHeader header = {RS_BLOB_MATERIAL_BLOCK, 0, 0, 0, size - uint32_t(sizeof(RsBlobHeader))};
  memcpy(bytes, &header, sizeof header);
  // Derived from the size, so the loop below must skip exactly the rows that RowsInUse does not
  // count.
  const uint32_t count = (size - R0_MATERIAL_BLOCK_HEAD) / R0_MATERIAL_BLOCK_ROW;
  memcpy(bytes + sizeof header, &count, 4);
  uint8_t* out = bytes + R0_MATERIAL_BLOCK_HEAD;
  for (int row = 0; row < R0MaterialGetCount(); ++row) {
    if (g_R0MaterialTable[row].nameKey == 0) continue;
    WriteRow(g_R0MaterialTable[row], out);
    out += R0_MATERIAL_BLOCK_ROW;
  }
  return size;
}

int R0MaterialBlockGetColor(const void* block, int n, float rgba[4]) {
  // A null or refused block counts as -1 rows, so every n fails the test below and rgba stays
  // untouched.
  const int64_t count = block ? CheckedCount(block, LengthOf(block)) : -1;
  if (n < 0 || n >= count) return 1;
  float colour[4];
  memcpy(colour, RowAt(block, uint32_t(n)) + TEXTURE_KEYS + offsetof(R0Material, color), sizeof colour);
  // Stored channels run to 255: 255 becomes 1.0 and 51 becomes 0.2.
  for (int i = 0; i < 4; ++i) rgba[i] = colour[i] / 255;
  return 0;
}

// Library files

static void* ReadOpened(R0File* file) {
  const int32_t fileSize = R0FileGetSize(file);
  uint32_t size = 0;
  if (fileSize < 4 || R0FileRead(file, &size, 4, 1) != 1) return nullptr;
  // The leading size must equal the rest of the file: a file of 1004 bytes has to say 1000.
  if (size != uint32_t(fileSize) - 4 || size < R0_MATERIAL_BLOCK_HEAD) return nullptr;
  void* block = R0MemoryAlloc(size);
  if (!block) return nullptr;
  // A short read or a block that fails the check frees the buffer; on success the caller owns it
  // and must free it.
  if (R0FileRead(file, block, size, 1) != 1 || CheckedCount(block, size) < 0) {
    R0MemoryFree(block);
    return nullptr;
  }
  return block;
}

void* R0MaterialReadLibrary(uint32_t location, const R0String* name) {
  R0File* file = R0FileOpen(location, name, R0_FILE_READ);
  if (!file) return nullptr;
  void* block = ReadOpened(file);
  // Closed whether or not the read succeeded.
  R0FileClose(file);
  return block;
}

int R0MaterialLoadLibrary(uint32_t location, const R0String* name, int mode) {
  void* block = R0MaterialReadLibrary(location, name);
  if (!block) return -1;
  const int result = R0MaterialLoadBlock(block, mode);
  // Each row passes through a local record on its way to the table, so the buffer is not needed
  // after loading.
  R0MemoryFree(block);
  return result;
}

int R0MaterialUnloadLibrary(uint32_t location, const R0String* name) {
  // The file is read again to learn which rows to release, so it should still list the rows it had
  // when loaded.
  void* block = R0MaterialReadLibrary(location, name);
  if (!block) return -1;
  const int result = R0MaterialUnloadBlock(block);
  R0MemoryFree(block);
  return result;
}

int R0MaterialSaveLibrary(uint32_t location, const R0String* name) {
  const uint32_t size = R0MaterialGetBlockSize();
  uint8_t* file = static_cast<uint8_t*>(R0MemoryAlloc(4 + size));
  if (!file) return -1;
  memcpy(file, &size, 4);
  int result = -1;
  // Success needs both steps: the block must fill exactly the size stored in front of it, and the
  // file must be saved.
  if (R0MaterialWriteBlock(file + 4, size) == size && FlSaveFileStaged(location, name, file, 4 + size) == FL_OK)
    result = 0;
  R0MemoryFree(file);
  return result;
}
