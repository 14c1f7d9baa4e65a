// The global texture table: rows, their counts and owners, lookups by name
// key, and textures made from image files or made empty.
#include "R0Texture.h"
#include "R0TextureInternal.h"

#include "PR_Hardware.h"
#include "PR_Image.h"
#include "PR_Memory.h"
#include "PR_TextureFormat.h"
#include "R0D3DRenderTarget.h"
#include "R0D3DRawTexture.h"
#include "R0Debug.h"
#include "R0File.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0MemFile.h"
#include "R0Memory.h"
#include "R0String.h"

#include <cstring>
#include <initializer_list>

// Keeps textures in one flat table, where a handle is the row's index and the CRC of the name is
// its key; row 0 is never given out. A loader decodes a file into pixels, takes a row by key,
// converts the pixels to a Direct3D texture and attaches it, which also records size and format. A
// loader given a name already present adds a reference instead, unless replacing is on. Rows go
// when their count runs out or their owner heap frees them. Growth moves the table, so row
// pointers must not outlive a call that can add a row.
static R0TextureEntry* s_rows = nullptr;
// Length of the table with row 0 included; Row refuses handles at or above it.
static uint32_t s_rowCount = 0;
// Count a new row starts with. At 10001 a matched add and release leave the row in place, so it
// stays until R0TextureFreeAll, which ignores counts; StartCountScope lowers this to 1.
static uint32_t s_startCount = R0_TEXTURE_START_PERMANENT;
// When on, a load under a known name refills the same row, so handles held elsewhere show the new
// image.
static bool s_replaceExisting = false;
static uint32_t s_defaultPixelFormat = 8;

enum : uint32_t { GROWTH = 100 };

// The table may have been made in another heap than the caller's.
static void FreeTable() {
  if (s_rows) R0MemoryFreeToHeap(s_rows, R0HeapID(R0MemoryFindHeap(s_rows)));
  // The row count stays as it was, because NewRow still needs the old length after this call.
  s_rows = nullptr;
}

// Null for handle 0, for a handle past the table and for a free row, so callers need only this one
// test.
static R0TextureEntry* Row(R0TextureHandle handle) {
  if (handle == 0 || handle >= s_rowCount || !s_rows[handle].key) return nullptr;
  return &s_rows[handle];
}

// Releases until the COM count is 0, so references held outside the row go too. A pointer from
// R0TextureGetD3DTexture is dead after this.
static void ReleaseD3D(R0TextureEntry* row) {
  if (!row->texture) return;
  while (row->texture->Release() > 0) {}
  row->texture = nullptr;
}

// Lookups compare only this hash, so two names with the same CRC share one row.
static uint32_t KeyOf(const char* name) { return R0HashCRC32(name, int32_t(strlen(name))); }

static uint32_t StringText(const R0String* string, char* out, uint32_t size) {
  // A null string leaves terminated, empty text; size must be at least 1 for this.
  out[0] = 0;
  if (string) R0StringGetText(out, size, R0_STRING_ANSI, string);
  return uint32_t(strlen(out));
}

int R0TextureGetFileType(const char* name) {
  static const struct { const char* extension; int kind; } kinds[] = {
      {".PCX", 1}, {".BLK", 3}, {".PAK", 4}, {".LBM", 5}, {".IFF", 5}, {".BMP", 6},
      {".3DF", 7}, {".JPG", 8}, {".TGA", 9}, {".DDS", 10}, {".PNG", 11},
  };
  // Only the last dot counts: "a.b.TGA" compares as ".TGA" and gives 9. A dot inside a directory
  // name, with none in the file name, matches nothing in the list.
  const char* dot = name ? strrchr(name, '.') : nullptr;
  if (!dot) return R0_TEXFILE_UNKNOWN;
  for (const auto& entry : kinds)
    if (R0CStrCompareNoCase(dot, entry.extension) == 0) return entry.kind;
  return R0_TEXFILE_UNKNOWN;
}

// Lifecycle

int R0TextureSystemInit(uint32_t count) {
  // The current heap is switched to the global one for the call, since only then does
  // R0TextureFreeAll drop all rows and the table itself.
  if (s_rows) {
    const R0HeapID heap = R0MemoryGetHeapID();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0TextureFreeAll();
    R0MemorySetHeapID(heap);
  }
  if (count == 0) return 1;
  s_rows = static_cast<R0TextureEntry*>(R0MemoryAllocZeroed(count * sizeof(R0TextureEntry)));
  // Row 0 is reserved, so a table of 100 rows holds 99 textures before it grows.
  s_rowCount = s_rows ? count : 0;
  return s_rows ? 0 : 1;
}

void R0TextureFreeAll() {
  const R0HeapID heap = R0MemoryGetHeapID();
  R0D3DFreeHeapSlots(heap);  // render textures go with their rows
  for (uint32_t i = 1; i < s_rowCount; ++i) {
    R0TextureEntry& row = s_rows[i];
    // Any heap but the global one frees just the rows it owns, whatever their reference counts.
    if (!row.key || (heap != R0_HEAP_GLOBAL && row.ownerHeap != heap)) continue;
    ReleaseD3D(&row);
    row = {};
  }
  // Rows of other heaps may still be in use, so the table outlives this call.
  if (heap != R0_HEAP_GLOBAL) return;
  FreeTable();
  s_rowCount = 0;
}

void R0TextureSystemShutDown(bool restart) {
  R0TextureFreeAll();
  // Only the global heap restarts the table, because R0TextureSystemInit throws away the rows of
  // every heap.
  if (restart && R0MemoryGetHeapID() == R0_HEAP_GLOBAL) R0TextureSystemInit(GROWTH);
}

uint32_t R0TextureGetRowCount() { return s_rowCount; }
const R0TextureEntry* R0TextureGetEntry(R0TextureHandle handle) { return Row(handle); }

void R0TextureSetReplaceExisting(bool on) { s_replaceExisting = on; }
bool R0TextureGetReplaceExisting() { return s_replaceExisting; }
void R0TextureSetPermanent(bool on) { s_startCount = on ? uint32_t(R0_TEXTURE_START_PERMANENT) : 1u; }
void R0TextureSetDefaultPixelFormat(uint32_t format) { s_defaultPixelFormat = format; }

// Holds the start count at 1 while a load or creation runs.
struct StartCountScope {
  // The member is initialised before the constructor body runs, so it holds the value from before
  // the change. Scopes nest: from 10001 an outer one saves 10001, an inner one saves 1, and
  // leaving both brings back 10001.
  uint32_t saved = s_startCount;
  StartCountScope() { s_startCount = 1; }
  ~StartCountScope() { s_startCount = saved; }
};

// Rows

// The first free row from row 1, growing the table by 100 rows when full.
static R0TextureHandle NewRow(uint32_t key) {
  // Freed rows are used again, so an old handle can come to name a different texture.
  uint32_t index = 1;
  while (index < s_rowCount && s_rows[index].key) ++index;
  if (index >= s_rowCount) {
    // A full table of 100 rows becomes 200 and the new row is 100. With no table yet, 101 rows are
    // made and the new row is 1.
    const uint32_t count = (s_rowCount ? s_rowCount : 1) + GROWTH;
    auto* rows = static_cast<R0TextureEntry*>(R0MemoryAllocZeroed(count * sizeof(R0TextureEntry)));
    if (!rows) return 0;
    // Copying whole rows moves ownership of the Direct3D textures to the new table; the old one is
    // freed without releasing them.
    if (s_rows) memcpy(rows, s_rows, s_rowCount * sizeof(R0TextureEntry));
    FreeTable();
    index = s_rowCount ? s_rowCount : 1;
    s_rows = rows;
    s_rowCount = count;
  }
  R0TextureEntry& row = s_rows[index];
  row = {};
  row.key = key;
  row.references = uint16_t(s_startCount);
  row.ownerHeap = R0MemoryGetHeapID();
  return index;
}

// Adds a reference when the key is known, otherwise makes a row. When existing comes back true the
// caller must leave the row as it is and discard its own image; when false, the row has no
// Direct3D texture and waits for R0TextureAttach. 0 means the table could not grow.
R0TextureHandle R0TextureTakeRow(uint32_t key, bool* existing) {
  R0TextureHandle handle = R0TextureAddRefByKey(key);
  *existing = handle && !s_replaceExisting;
  if (handle && s_replaceExisting) ReleaseD3D(&s_rows[handle]);
  return handle ? handle : NewRow(key);
}

// A known name keeps its handle and count but loses its texture, whether or not replacing is on.
// No reference is added, unlike R0TextureTakeRow.
R0TextureHandle R0TextureTakeRenderRow(const char* name) {
  if (R0TextureHandle handle = R0TextureFindByName(name)) {
    ReleaseD3D(&s_rows[handle]);
    return handle;
  }
  StartCountScope scope;
  return NewRow(KeyOf(name));
}

// Drops the Direct3D texture only; the key, count and handle stay valid for a later attach.
void R0TextureDetach(R0TextureHandle handle) {
  if (R0TextureEntry* row = Row(handle)) ReleaseD3D(row);
}

// Frees the row at once, whatever its count.
void R0TextureFreeRow(R0TextureHandle handle) {
  if (R0TextureEntry* row = Row(handle)) {
    ReleaseD3D(row);
    *row = {};
  }
}

// The row takes ownership of the texture. The old pointer is overwritten without a release, so a
// texture already there must be detached first. The row also passes to the current heap.
void R0TextureAttach(R0TextureHandle handle, IDirect3DTexture9* texture, uint8_t levels) {
  R0TextureEntry* row = Row(handle);
  if (!row) return;
  row->texture = texture;
  row->levels = levels;
  row->ownerHeap = R0MemoryGetHeapID();
  D3DSURFACE_DESC desc;
  // Without a texture the size and format fields keep what they held.
  if (!texture || texture->GetLevelDesc(0, &desc) != D3D_OK) return;
  row->width = uint16_t(desc.Width);
  row->height = uint16_t(desc.Height);
  row->pixelFormat = R0D3DGetPixelFormatFromFormat(desc.Format);
  row->bytesPerPixel = uint8_t(R0D3DGetFormatBytes(desc.Format));
  if (desc.Format == D3DFMT_A4R4G4B4) row->bytesPerPixel = 2;
}

// An image read by the 3D library becomes the row's texture: 32-bit pixels,
// or an 8-bit surface with its palette. Either is freed here.
static R0TextureHandle AddImage(const char* name, uint8_t* pixels, PR_Surface surface, const uint8_t* palette,
                                int width, int height) {
  // From here the row must be filled or the image dropped; both paths free the pixels and the
  // surface.
  bool existing;
  R0TextureHandle handle = R0TextureTakeRow(KeyOf(name), &existing);
  if (existing || !handle) {
    PR_MemFree(pixels);
    if (surface) PR_FreeSurface(surface);
    return handle;
  }
  R0TextureEntry& row = s_rows[handle];
  row.flagByte = 0;
  // Provisional values: R0TextureAttach replaces them with what level 0 of the finished texture
  // reports.
  row.pixelFormat = s_defaultPixelFormat;
  row.width = uint16_t(width);
  row.height = uint16_t(height);
  int levels = 0;
  IDirect3DTexture9* texture = pixels ? PR_ConvertTexture32(pixels, width, height, 0, &levels)
                                      : PR_ConvertTexture(surface, palette, 0, &levels);
  PR_MemFree(pixels);
  if (surface) PR_FreeSurface(surface);
  R0TextureAttach(handle, texture, uint8_t(levels));
  return handle;
}

static R0TextureHandle ReadImage(const char* name, R0MemFile* file) {
  int width = 0, height = 0;
  uint8_t* pixels = nullptr;
  // The decoder is chosen by the name's extension, not by the file's contents.
  switch (R0TextureGetFileType(name)) {
    case R0_TEXFILE_BMP:
      if (PR_GetBMPBitCount(file) > 8) {
        pixels = PR_ReadBMP32(file, &width, &height);
        break;
      } else {
        uint8_t palette[768];
        PR_Surface surface = PR_ReadBMP8(file, palette, &width, &height);
        // The 8-bit case returns directly because its palette lives only in this block.
        return surface ? AddImage(name, nullptr, surface, palette, width, height) : 0;
      }
    case R0_TEXFILE_JPG: pixels = PR_ReadJPEG(file, &width, &height); break;
    case R0_TEXFILE_TGA: pixels = PR_ReadTGA(file, &width, &height); break;
    case R0_TEXFILE_PNG: pixels = PR_ReadPNG(file, &width, &height); break;
    default: break;
  }
  return pixels ? AddImage(name, pixels, nullptr, nullptr, width, height) : 0;
}

R0TextureHandle R0TextureCreateFromMemory(const char* name, const void* data, uint32_t size, bool check) {
  if (!name || strlen(name) > R0_TEXTURE_NAME_MAX) return 0;
  const uint32_t key = KeyOf(name);
  // The lookup comes before decoding, so a repeated name costs no second decode and gains one
  // reference.
  if (!s_replaceExisting) {
    if (R0TextureHandle found = R0TextureAddRefByKey(key)) return found;
  }
  R0MemFile* file = R0MemFileOpenMemory(const_cast<void*>(data), int32_t(size));
  R0TextureHandle handle = 0;
  if (file) {
    // Images start at a count of 1, so one release frees them.
    StartCountScope scope;
    handle = ReadImage(name, file);
  }
  if (handle && check) {
    IDirect3DTexture9* probe = nullptr;
    IDirect3DDevice9* device = PR_GetHardwareState()->device;
    if (device && device->CreateTexture(R0TextureGetWidth(handle), R0TextureGetHeight(handle), s_rows[handle].levels,
                                        0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &probe, nullptr) == D3D_OK)
      probe->Release();
  }
  if (handle) s_rows[handle].key = key;
  if (file) R0MemFileClose(file);
  if (!handle) R0DebugPrintf("R0Texture[%s] created from file in memory failed!!!.\n", name);
  return handle;
}

R0TextureHandle R0TextureLoadFile(uint32_t location, const R0String* path) {
  R0String* fileName = R0StringCreate();
  // The row is keyed by what R0LocGetFileName takes from the path, not by the whole path.
  char name[R0_TEXTURE_NAME_MAX];
  const bool named = fileName && R0LocGetFileName(path, fileName) && StringText(fileName, name, sizeof name) > 0;
  R0StringFree(fileName);
  if (!named) return 0;
  R0File* file = R0FileOpen(location, path, R0_FILE_READ);
  if (!file) return 0;
  const int32_t size = R0FileGetSize(file);
  // An empty or unreadable size gives no buffer, and the load then returns 0.
  void* buffer = size > 0 ? R0MemoryAlloc(uint32_t(size)) : nullptr;
  const bool read = buffer && R0FileRead(file, buffer, uint32_t(size), 1) == 1;
  R0FileClose(file);
  R0TextureHandle handle = read ? R0TextureCreateFromMemory(name, buffer, uint32_t(size), false) : 0;
  R0MemoryFree(buffer);
  return handle;
}

R0TextureHandle R0TextureLoadRecordBlob(const void* blob, uint32_t size);

R0TextureHandle R0TextureLoad(uint32_t location, const R0String* name, uint32_t kind, uint8_t pixelFormat) {
  char text[260];
  StringText(name, text, sizeof text);
  if (!s_replaceExisting) {
    if (R0TextureHandle found = R0TextureAddRefByName(text)) return found;
  }
  PR_HardwareState* hw = PR_GetHardwareState();
  // The requested format is shared hardware state read during conversion, so it is put back after
  // the load whether or not that worked. A pixelFormat of 0 leaves the current request in force.
  const int savedFormat = hw->requestedTextureFormat;
  if (pixelFormat > 0) hw->requestedTextureFormat = pixelFormat;
  R0TextureHandle handle = 0;
  {
    StartCountScope scope;
    // Kind 1 is an image file and kind 2 a stored texture record; other kinds load nothing.
    if (kind == 1) handle = R0TextureLoadFile(location, name);
    if (kind == 2) {
      R0File* file = R0FileOpen(location, name, R0_FILE_READ);
      const int32_t size = file ? R0FileGetSize(file) : -1;
      void* blob = size > 0 ? R0MemoryAlloc(uint32_t(size)) : nullptr;
      if (blob && R0FileRead(file, blob, uint32_t(size), 1) == 1) handle = R0TextureLoadRecordBlob(blob, uint32_t(size));
      if (file) R0FileClose(file);
      R0MemoryFree(blob);
    }
  }
  hw->requestedTextureFormat = savedFormat;
  return handle;
}

R0TextureHandle R0TextureLoadDefault(uint32_t location, const R0String* name, uint32_t kind) {
  return R0TextureLoad(location, name, kind, 0);
}

R0TextureHandle R0TextureCreateFromResource(const void* data, uint32_t size, const char* name, bool check, uint32_t,
                                            int kind, uint32_t) {
  StartCountScope scope;
  if (kind == 1) return R0TextureCreateFromMemory(name, data, size, check);
  if (kind == 2) return R0TextureLoadRecordBlob(data, size);
  return 0;
}

static void FillWhite(IDirect3DTexture9* texture, uint32_t levels) {
  for (uint32_t level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (texture->GetLevelDesc(level, &desc) != D3D_OK || texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
      continue;
    // Opaque white is every bit set in each of the formats made here.
    const uint32_t rowBytes = desc.Width * R0D3DGetFormatBytes(desc.Format) +
                              (desc.Format == D3DFMT_A4R4G4B4 ? desc.Width * 2 : 0);
    // Rows are stepped by the pitch, which may be wider than the pixels themselves.
    for (uint32_t y = 0; y < desc.Height; ++y) memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0xFF, rowBytes);
    texture->UnlockRect(level);
  }
}

// A known name returns its handle without adding a reference, unlike the loaders.
R0TextureHandle R0TextureCreate(const R0String* name, uint32_t width, uint32_t height, uint32_t format, uint32_t,
                                uint32_t mipLevels) {
  char text[260];
  StringText(name, text, sizeof text);
  const uint32_t key = KeyOf(text);
  R0TextureHandle found = R0TextureFindByKey(key);
  if (found && !s_replaceExisting) return found;
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  IDirect3DTexture9* texture = nullptr;
  // The new texture is made before the old one is released, so when the device refuses, a row
  // being replaced keeps its picture.
  if (!device || device->CreateTexture(width, height, mipLevels, 0, R0D3DGetFormatFromPixelFormat(format),
                                       D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
    return found;
  StartCountScope scope;
  R0TextureHandle handle = found;
  if (found) ReleaseD3D(&s_rows[found]);
  else handle = NewRow(key);
  if (!handle) {
    texture->Release();
    return 0;
  }
  // A mipLevels of 0 asks Direct3D for the full chain, so the real count is read back from the
  // texture.
  FillWhite(texture, texture->GetLevelCount());
  R0TextureAttach(handle, texture, uint8_t(texture->GetLevelCount()));
  // The format asked for wins over the one R0TextureAttach derived from the surface; 0 keeps the
  // derived one.
  s_rows[handle].pixelFormat = format ? format : s_rows[handle].pixelFormat;
  return handle;
}

// Lookups and references

R0TextureHandle R0TextureFindByKey(uint32_t key) {
  // Key 0 marks a free row, so searching for it would return an unused slot.
  if (!key) return 0;
  for (uint32_t i = 1; i < s_rowCount; ++i)
    if (s_rows[i].key == key) return i;
  return 0;
}

R0TextureHandle R0TextureFindByName(const char* name) { return name ? R0TextureFindByKey(KeyOf(name)) : 0; }

R0TextureHandle R0TextureAddRefByKey(uint32_t key) {
  R0TextureHandle handle = R0TextureFindByKey(key);
  if (handle) R0TextureAddRef(handle);
  return handle;
}

R0TextureHandle R0TextureAddRefByName(const char* name) { return name ? R0TextureAddRefByKey(KeyOf(name)) : 0; }

int R0TextureAddRef(R0TextureHandle handle) {
  R0TextureEntry* row = Row(handle);
  return row ? ++row->references : 0;
}

int R0TextureReleaseAndCount(R0TextureHandle handle) {
  R0TextureEntry* row = Row(handle);
  if (!row) return 0;
  // The test keeps a count of 0 from wrapping to 65535; such a row is simply freed.
  if (row->references > 0) --row->references;
  if (row->references > 0) return row->references;
  ReleaseD3D(row);
  *row = {};
  return 0;
}

// Returns 1 for a handle without a row, which R0TextureReleaseAndCount cannot tell from a row just
// freed.
int R0TextureRelease(R0TextureHandle handle) {
  if (!Row(handle)) return 1;
  R0TextureReleaseAndCount(handle);
  return 0;
}

// The handle returned may already be free; it tells only that the key was found.
R0TextureHandle R0TextureReleaseByKey(uint32_t key) {
  R0TextureHandle handle = R0TextureFindByKey(key);
  R0TextureRelease(handle);
  return handle;
}

// Accessors

uint32_t R0TextureGetWidth(R0TextureHandle handle) { return Row(handle) ? Row(handle)->width : 0; }
uint32_t R0TextureGetHeight(R0TextureHandle handle) { return Row(handle) ? Row(handle)->height : 0; }
uint32_t R0TextureGetBytesPerPixel(R0TextureHandle handle) { return Row(handle) ? Row(handle)->bytesPerPixel : 0; }
uint32_t R0TextureGetPixelFormat(R0TextureHandle handle) { return Row(handle) ? Row(handle)->pixelFormat : 0; }
uint32_t R0TextureGetKey(R0TextureHandle handle) { return Row(handle) ? Row(handle)->key : 0; }
IDirect3DTexture9* R0TextureGetD3DTexture(R0TextureHandle handle) { return Row(handle) ? Row(handle)->texture : nullptr; }

void R0TextureSetFlagByte(R0TextureHandle handle, uint8_t value) {
  if (R0TextureEntry* row = Row(handle)) row->flagByte = value;
}
void R0TextureSetOptionByte(R0TextureHandle handle, uint8_t value) {
  if (R0TextureEntry* row = Row(handle)) row->optionByte = value;
}
void R0TextureSetName(R0TextureHandle handle, const char* name) {
  // Duplicates are not looked for: if two rows share a key, lookups find the lower one.
  if (R0TextureEntry* row = Row(handle); row && name) row->key = KeyOf(name);
}

// With null handles it only counts. Otherwise count holds the capacity on entry: room for 2 with 3
// textures writes two handles, returns -1 and leaves count at 2.
int R0TextureList(R0TextureHandle* handles, uint32_t* count) {
  uint32_t used = 0;
  for (uint32_t i = 1; i < s_rowCount; ++i) {
    if (!s_rows[i].key) continue;
    if (handles && used >= *count) return -1;
    if (handles) handles[used] = i;
    ++used;
  }
  *count = used;
  return 0;
}

int R0TextureLock(R0TextureHandle handle, R0SurfaceLock* lock) {
  R0TextureEntry* row = Row(handle);
  *lock = {};
  IDirect3DSurface9* surface = nullptr;
  // GetSurfaceLevel adds a reference to the surface, which the lock holds until R0TextureUnlock. A
  // failed lock stays zeroed, so unlocking it does nothing.
  if (!row || !row->texture || row->texture->GetSurfaceLevel(0, &surface) != D3D_OK) return 1;
  D3DLOCKED_RECT locked;
  if (surface->LockRect(&locked, nullptr, 0) != D3D_OK) {
    surface->Release();
    return 1;
  }
  *lock = {static_cast<uint8_t*>(locked.pBits), locked.Pitch, row->width, row->height, row->pixelFormat, surface};
  return 0;
}

void R0TextureUnlock(R0SurfaceLock* lock) {
  if (lock->surface) {
    lock->surface->UnlockRect();
    lock->surface->Release();
  }
  *lock = {};
}

// Moves each side to the nearer listed size, the lower on a tie: 96 becomes 64 and 100 becomes
// 128. Sides below 8 or above 4096 stay as they are.
bool R0TextureRoundSize(uint32_t* width, uint32_t* height) {
  static const uint32_t sides[] = {8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
  bool changed = false;
  for (uint32_t* side : {width, height}) {
    for (size_t i = 0; i + 1 < sizeof sides / sizeof sides[0]; ++i) {
      const uint32_t low = sides[i], high = sides[i + 1];
      if (*side <= low || *side >= high) continue;
      *side = *side - low <= high - *side ? low : high;
      changed = true;
      break;
    }
  }
  return changed;
}
