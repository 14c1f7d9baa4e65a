// The global texture table: every texture the engine uses is a row named by
// its handle (the row index; 0 is no texture). Rows are shared by name and
// counted; they come from image files, from stored texture records (blobs
// of one, blocks of many) or are made empty and drawn into.
#pragma once
#include <d3d9.h>

#include <cstddef>
#include <cstdint>

typedef uint32_t R0TextureHandle;  // 0 for none
struct R0String;

struct R0TextureEntry {
  uint32_t key;  // CRC-32 of the name; 0 marks a free row
  uint16_t width, height;
  uint16_t references;
  uint8_t bytesPerPixel;
  uint8_t levels;
  uint8_t flagByte;
  uint32_t pixelFormat;  // R0PixelFormat
  uint8_t optionByte;
  uint8_t ownerHeap;
  IDirect3DTexture9* texture;  // owned by the row
};

// A locked level 0.
struct R0SurfaceLock {
  uint8_t* bits;
  int32_t pitch;
  uint16_t width, height;
  uint32_t pixelFormat;
  IDirect3DSurface9* surface;
};

// The stored form of one texture; the levels follow as raw texture files.
struct R0TextureRecord {
  uint32_t key;
  uint32_t levelOffsets[10];  // from the start of the record
  uint32_t levelSizes[10];
  uint32_t pixelFormat;
  uint8_t bytesPerPixel;
  uint8_t flagByte;
  uint8_t optionByte;
  uint8_t levelCount;  // 0 to 10
};
static_assert(sizeof(R0TextureRecord) == 92);
static_assert(offsetof(R0TextureRecord, levelSizes) == 44 && offsetof(R0TextureRecord, pixelFormat) == 84);

enum : uint32_t { R0_TEXTURE_START_PERMANENT = 10001, R0_TEXTURE_NAME_MAX = 64 };

// Texture file kinds by extension; only BMP, JPEG, TGA and PNG are read.
enum R0TextureFileType : int {
  R0_TEXFILE_UNKNOWN = 0, R0_TEXFILE_PCX = 1, R0_TEXFILE_BLK = 3, R0_TEXFILE_PAK = 4, R0_TEXFILE_LBM = 5,
  R0_TEXFILE_BMP = 6, R0_TEXFILE_3DF = 7, R0_TEXFILE_JPG = 8, R0_TEXFILE_TGA = 9, R0_TEXFILE_DDS = 10,
  R0_TEXFILE_PNG = 11,
};
int R0TextureGetFileType(const char* name);

// Lifecycle. FreeAll frees the calling heap's rows, or everything (and the
// table) from the global heap.
int  R0TextureSystemInit(uint32_t count);
void R0TextureFreeAll();
void R0TextureSystemShutDown(bool restart);
uint32_t R0TextureGetRowCount();
const R0TextureEntry* R0TextureGetEntry(R0TextureHandle handle);  // null for a free or absent row

// Switches.
void R0TextureSetReplaceExisting(bool on);
bool R0TextureGetReplaceExisting();
void R0TextureSetPermanent(bool on);
void R0TextureSetDefaultPixelFormat(uint32_t format);

// Loading and making.
R0TextureHandle R0TextureLoad(uint32_t location, const R0String* name, uint32_t kind, uint8_t pixelFormat);
R0TextureHandle R0TextureLoadDefault(uint32_t location, const R0String* name, uint32_t kind);
R0TextureHandle R0TextureLoadFile(uint32_t location, const R0String* path);
R0TextureHandle R0TextureCreateFromMemory(const char* name, const void* data, uint32_t size, bool check);
R0TextureHandle R0TextureCreateFromResource(const void* data, uint32_t size, const char* name, bool check,
                                            uint32_t reserved, int kind, uint32_t reserved2);
R0TextureHandle R0TextureCreate(const R0String* name, uint32_t width, uint32_t height, uint32_t format,
                                uint32_t reserved, uint32_t mipLevels = 1);

// Lookups and references.
R0TextureHandle R0TextureFindByKey(uint32_t key);
R0TextureHandle R0TextureFindByName(const char* name);
R0TextureHandle R0TextureAddRefByKey(uint32_t key);
R0TextureHandle R0TextureAddRefByName(const char* name);
int             R0TextureAddRef(R0TextureHandle handle);
int             R0TextureRelease(R0TextureHandle handle);
R0TextureHandle R0TextureReleaseByKey(uint32_t key);
int             R0TextureReleaseAndCount(R0TextureHandle handle);

// Accessors.
uint32_t R0TextureGetWidth(R0TextureHandle handle);
uint32_t R0TextureGetHeight(R0TextureHandle handle);
uint32_t R0TextureGetBytesPerPixel(R0TextureHandle handle);
uint32_t R0TextureGetPixelFormat(R0TextureHandle handle);
uint32_t R0TextureGetKey(R0TextureHandle handle);
void     R0TextureSetFlagByte(R0TextureHandle handle, uint8_t value);
void     R0TextureSetOptionByte(R0TextureHandle handle, uint8_t value);
void     R0TextureSetName(R0TextureHandle handle, const char* name);
int      R0TextureList(R0TextureHandle* handles, uint32_t* count);
IDirect3DTexture9* R0TextureGetD3DTexture(R0TextureHandle handle);

int  R0TextureLock(R0TextureHandle handle, R0SurfaceLock* lock);
void R0TextureUnlock(R0SurfaceLock* lock);

bool R0TextureRoundSize(uint32_t* width, uint32_t* height);

// Stored records, blobs (type 6) and blocks (type 7). A record is checked
// against the size held before it is read; a bad one loads nothing.
R0TextureHandle R0TextureLoadRecord(const void* record, uint32_t size);
uint32_t        R0TextureGetRecordSize(R0TextureHandle handle);
uint32_t        R0TextureWriteRecord(R0TextureHandle handle, void* out, uint32_t capacity);  // bytes, 0 on failure
bool            R0TextureCheckRecord(const void* record, uint32_t size);
bool            R0TextureBlockHolds(const void* blob, uint32_t length);  // chain and records, whatever the flag
int             R0TextureBlockPrepare(void* blob, uint32_t length);
int             R0TextureLoadBlock(void* blob, int mode);
int             R0TextureLoadBlockFile(uint32_t location, const R0String* name, int mode);
int             R0TextureUnloadBlock(void* blob);
int             R0TextureUnloadBlockFile(uint32_t location, const R0String* name);
uint32_t        R0TextureGetSaveAllSize();
uint32_t        R0TextureWriteAll(void* out, uint32_t capacity);  // the block, 0 when it does not fit
int             R0TextureSaveAll(uint32_t location, const R0String* name);
int             R0TextureSave(R0TextureHandle handle, uint32_t location, const R0String* name, uint32_t kind);

// JPEG files of a rectangle of a texture (0 and 0 for the whole); quality
// 5 to 100, 80 at start (1 for any other value, which is not taken).
int R0TextureSaveJPEG(R0TextureHandle handle, uint32_t location, const R0String* name, int x, int y, int width,
                      int height);
int R0TextureSetJPEGQuality(int reserved, int quality);
// The same for a locked surface (a render target's).
int R0SurfaceSaveJPEG(const R0SurfaceLock* lock, uint32_t location, const R0String* name, int x, int y, int width,
                      int height);
