// Stored textures: records of raw levels, texture blobs (type 6) holding
// one and texture blocks (type 7) chaining many, and the writers of each.
// Records come from files and archives: every offset, size and level count
// is checked against the bytes held before a byte is read.
#include "R0D3DRawTexture.h"
#include "R0Texture.h"
#include "R0TextureInternal.h"

#include "PR_Hardware.h"
#include "R0File.h"
#include "R0Memory.h"
#include "RsBlob.h"

#include <algorithm>
#include <cstring>

enum : uint32_t { RS_BLOB_TEXTURE = 6, ITEM_LINK = 4 };

static R0TextureRecord HeaderOf(const void* record) {
  R0TextureRecord header;
  memcpy(&header, record, sizeof header);
  return header;
}

bool R0TextureCheckRecord(const void* record, uint32_t size) {
  if (!record || size < sizeof(R0TextureRecord)) return false;
  const R0TextureRecord header = HeaderOf(record);
  // A key of 0 marks a free row: a texture filed under it could never be
  // found or given back.
  if (header.levelCount > 10 || header.key == 0) return false;
  for (uint32_t i = 0; i < header.levelCount; ++i) {
    const uint32_t offset = header.levelOffsets[i], length = header.levelSizes[i];
    if (offset < sizeof header || length < sizeof(R0RawTextureHeader) || offset > size || length > size - offset)
      return false;
  }
  // The first level's format is the texture's: only rows of pixels are read.
  R0RawTextureHeader first;
  if (header.levelCount > 0) memcpy(&first, static_cast<const uint8_t*>(record) + header.levelOffsets[0], sizeof first);
  return header.levelCount == 0 || R0D3DIsRowFormat(first.format);
}

R0TextureHandle R0TextureLoadRecord(const void* record, uint32_t size) {
  if (!R0TextureCheckRecord(record, size)) return 0;
  const R0TextureRecord header = HeaderOf(record);
  const uint8_t* bytes = static_cast<const uint8_t*>(record);
  bool existing;
  R0TextureHandle handle = R0TextureTakeRow(header.key, &existing);
  if (existing || !handle) return handle;
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  IDirect3DTexture9* texture = nullptr;
  if (header.levelCount > 0 && device) {
    R0RawTextureHeader first;
    memcpy(&first, bytes + header.levelOffsets[0], sizeof first);
    if (first.width && first.height &&
        device->CreateTexture(first.width, first.height, header.levelCount, 0, D3DFORMAT(first.format),
                              D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
      texture = nullptr;
  }
  if (!texture) return handle;  // the row stays, without a texture
  const uint32_t levels = texture->GetLevelCount();
  for (uint32_t i = 0; i < header.levelCount && i < levels; ++i)
    R0D3DReadRawTexture(bytes + header.levelOffsets[i], header.levelSizes[i], texture, i);
  R0TextureAttach(handle, texture, header.levelCount);
  R0TextureSetFlagByte(handle, header.flagByte);
  R0TextureSetOptionByte(handle, header.optionByte);
  return handle;
}

// Each level's surface, or null.
static IDirect3DSurface9* Level(IDirect3DTexture9* texture, uint32_t level) {
  IDirect3DSurface9* surface = nullptr;
  return texture->GetSurfaceLevel(level, &surface) == D3D_OK ? surface : nullptr;
}

uint32_t R0TextureGetRecordSize(R0TextureHandle handle) {
  IDirect3DTexture9* texture = R0TextureGetD3DTexture(handle);
  if (!texture) return 0;
  uint32_t size = sizeof(R0TextureRecord);
  const uint32_t levels = std::min<uint32_t>(texture->GetLevelCount(), 10);
  for (uint32_t i = 0; i < levels; ++i) {
    IDirect3DSurface9* surface = Level(texture, i);
    size += R0D3DGetRawTextureSize(surface);
    if (surface) surface->Release();
  }
  return size;
}

uint32_t R0TextureWriteRecord(R0TextureHandle handle, void* out, uint32_t capacity) {
  const R0TextureEntry* row = R0TextureGetEntry(handle);
  if (!row || !row->texture || capacity < sizeof(R0TextureRecord)) return 0;
  R0TextureRecord header = {};
  header.key = row->key;
  header.pixelFormat = row->pixelFormat;
  header.bytesPerPixel = row->bytesPerPixel;
  header.flagByte = row->flagByte;
  header.optionByte = row->optionByte;
  header.levelCount = uint8_t(std::min<uint32_t>(row->texture->GetLevelCount(), 10));
  uint8_t* bytes = static_cast<uint8_t*>(out);
  uint32_t used = sizeof header;
  for (uint32_t i = 0; i < header.levelCount; ++i) {
    IDirect3DSurface9* surface = Level(row->texture, i);
    const uint32_t written = surface ? R0D3DWriteRawTexture(bytes + used, capacity - used, surface) : 0;
    if (surface) surface->Release();
    if (!written) return 0;
    header.levelOffsets[i] = used;
    header.levelSizes[i] = written;
    used += written;
  }
  memcpy(out, &header, sizeof header);
  return used;
}

// Blobs

static RsBlobHeader BlobHeader(const void* blob) {
  RsBlobHeader header;
  memcpy(&header, blob, sizeof header);
  return header;
}

// A texture blob held in size bytes: its record, or 0 when it does not hold.
R0TextureHandle R0TextureLoadRecordBlob(const void* blob, uint32_t size) {
  if (!blob || size < sizeof(RsBlobHeader)) return 0;
  const RsBlobHeader header = BlobHeader(blob);
  if (header.type != RS_BLOB_TEXTURE || header.size > size - sizeof header) return 0;
  return R0TextureLoadRecord(static_cast<const uint8_t*>(blob) + sizeof header, header.size);
}

int R0TextureSave(R0TextureHandle handle, uint32_t location, const R0String* name, uint32_t kind) {
  if (kind == 1) return R0TextureSaveJPEG(handle, location, name, 0, 0, 0, 0);
  if (kind != 2) return -1;
  const uint32_t recordSize = R0TextureGetRecordSize(handle);
  if (!recordSize) return -1;
  const uint32_t total = recordSize + sizeof(RsBlobHeader);
  uint8_t* blob = static_cast<uint8_t*>(R0MemoryAllocZeroed(total));
  if (!blob) return -1;
  int result = -1;
  if (R0TextureWriteRecord(handle, blob + sizeof(RsBlobHeader), recordSize) == recordSize) {
    const RsBlobHeader header = {RS_BLOB_TEXTURE, 0, 0, 0, recordSize};
    memcpy(blob, &header, sizeof header);
    result = RsResourceSave(blob, location, name);
  }
  R0MemoryFree(blob);
  return result;
}

// Blocks: at offset 8 the offset of the first item; each item is the offset
// of the next (0 ends) and a record, which runs to the next item.

struct ItemWalk {
  const uint8_t* block;
  uint32_t total;  // header and data
  uint32_t item;   // offset of the current item, 0 at the end
};

static uint32_t ReadU32(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  return value;
}

// The next item's offset; false when the chain leaves the block or turns
// back. The next item lies behind this one's link at least (the item walked
// is never more than a link from the end, so the sum cannot wrap): else
// the record between them would end before it begins.
static bool NextItem(const ItemWalk& walk, uint32_t* next, uint32_t* recordSize) {
  *next = ReadU32(walk.block + walk.item);
  const uint32_t end = *next ? *next : walk.total;
  if (*next && (*next < walk.item + ITEM_LINK || *next > walk.total - ITEM_LINK)) return false;
  *recordSize = end - walk.item - ITEM_LINK;
  return true;
}

// Calls visit(record, size) for each item; false when the chain is bad.
template <typename Visit> static bool WalkBlock(const void* blob, uint32_t length, Visit visit) {
  if (!blob || length < sizeof(RsBlobHeader) + 4) return false;
  const RsBlobHeader header = BlobHeader(blob);
  if (header.type != RS_BLOB_TEXTURE_BLOCK || header.size > length - sizeof header || header.size < 4) return false;
  ItemWalk walk = {static_cast<const uint8_t*>(blob), uint32_t(sizeof header) + header.size, 0};
  walk.item = ReadU32(walk.block + sizeof header);
  if (walk.item && (walk.item < sizeof header + 4 || walk.item > walk.total - ITEM_LINK)) return false;
  while (walk.item) {
    uint32_t next, size;
    if (!NextItem(walk, &next, &size)) return false;
    if (!visit(walk.block + walk.item + ITEM_LINK, size)) return false;
    walk.item = next;
  }
  return true;
}

bool R0TextureBlockHolds(const void* blob, uint32_t length) {
  return WalkBlock(blob, length, [](const uint8_t* record, uint32_t size) { return R0TextureCheckRecord(record, size); });
}

int R0TextureBlockPrepare(void* blob, uint32_t length) {
  if (!blob || length < sizeof(RsBlobHeader)) return RS_BLOB_BAD;
  if (BlobHeader(blob).prepared) return 1;
  if (!R0TextureBlockHolds(blob, length)) return RS_BLOB_BAD;
  static_cast<RsBlobHeader*>(blob)->prepared = 1;
  return 0;
}

static uint32_t BlockLength(const void* blob) { return uint32_t(sizeof(RsBlobHeader)) + BlobHeader(blob).size; }

int R0TextureLoadBlock(void* blob, int mode) {
  if (!blob) return RS_BLOB_BAD;
  const uint32_t length = BlockLength(blob);
  if (R0TextureBlockPrepare(blob, length) < 0) return RS_BLOB_BAD;
  // A fresh table is the global heap's to start; a level starting over
  // frees only its own rows and loads with sharing on.
  if (mode == 1 && R0MemoryGetHeapID() == R0_HEAP_GLOBAL) {
    R0TextureSystemInit(100);
  } else if (mode == 1) {
    R0TextureFreeAll();
    mode = 2;
  }
  const bool saved = R0TextureGetReplaceExisting();
  if (mode == 2 || mode == 3) R0TextureSetReplaceExisting(mode == 3);
  WalkBlock(blob, length, [](const uint8_t* record, uint32_t size) {
    R0TextureLoadRecord(record, size);
    return true;
  });
  R0TextureSetReplaceExisting(saved);
  return 0;
}

int R0TextureUnloadBlock(void* blob) {
  if (!blob) return RS_BLOB_BAD;
  const bool whole = WalkBlock(blob, BlockLength(blob), [](const uint8_t* record, uint32_t size) {
    if (size >= sizeof(R0TextureRecord)) R0TextureReleaseByKey(HeaderOf(record).key);
    return true;
  });
  return whole ? 0 : RS_BLOB_BAD;
}

// A block file read whole into the calling heap; null when it cannot be read.
static void* ReadBlockFile(uint32_t location, const R0String* name) {
  uint32_t size = 0;
  return RsResourceLoad(location, name, &size);
}

int R0TextureLoadBlockFile(uint32_t location, const R0String* name, int mode) {
  void* blob = ReadBlockFile(location, name);
  if (!blob) return 1;
  const int result = R0TextureLoadBlock(blob, mode);
  RsResourceFree(blob);
  return result;
}

int R0TextureUnloadBlockFile(uint32_t location, const R0String* name) {
  void* blob = ReadBlockFile(location, name);
  if (!blob) return 1;
  const int result = R0TextureUnloadBlock(blob);
  RsResourceFree(blob);
  return result;
}

static bool Saved(R0TextureHandle handle) {
  const R0TextureEntry* row = R0TextureGetEntry(handle);
  return row && row->texture;
}

uint32_t R0TextureGetSaveAllSize() {
  uint32_t size = sizeof(RsBlobHeader) + 4;
  for (R0TextureHandle h = 1; h < R0TextureGetRowCount(); ++h)
    if (Saved(h)) size += ITEM_LINK + R0TextureGetRecordSize(h);
  return size;
}

uint32_t R0TextureWriteAll(void* out, uint32_t capacity) {
  uint8_t* bytes = static_cast<uint8_t*>(out);
  uint32_t used = sizeof(RsBlobHeader) + 4;
  if (!out || capacity < used) return 0;
  memset(bytes, 0, used);
  uint32_t link = sizeof(RsBlobHeader);  // where the offset of the next item goes
  for (R0TextureHandle h = 1; h < R0TextureGetRowCount(); ++h) {
    if (!Saved(h)) continue;
    if (capacity - used < ITEM_LINK) return 0;
    const uint32_t written = R0TextureWriteRecord(h, bytes + used + ITEM_LINK, capacity - used - ITEM_LINK);
    if (!written) return 0;
    memcpy(bytes + link, &used, 4);
    link = used;
    memset(bytes + used, 0, ITEM_LINK);
    used += ITEM_LINK + written;
  }
  const RsBlobHeader header = {RS_BLOB_TEXTURE_BLOCK, 0, 0, 0, used - uint32_t(sizeof(RsBlobHeader))};
  memcpy(bytes, &header, sizeof header);
  return used;
}

int R0TextureSaveAll(uint32_t location, const R0String* name) {
  const uint32_t size = R0TextureGetSaveAllSize();
  void* blob = R0MemoryAlloc(size);
  if (!blob) return -1;
  const int result = R0TextureWriteAll(blob, size) ? RsResourceSave(blob, location, name) : -1;
  R0MemoryFree(blob);
  return result;
}
