// Resource blobs: flat blocks opened by an 8-byte header that says what they
// are. A blob holds offsets until the subsystem owning its type prepares it,
// once, into its run-time form; whole blobs are saved, loaded, copied and
// cloned here. Blobs are stored in native (little-endian) order.
//
// Blobs come from archives and files, so the operations that meet a blob
// from outside take the bytes held and check its header against them.
#pragma once
#include "R0String.h"

#include <cstddef>
#include <cstdint>

class UtEndian;

struct RsBlobHeader {
  uint8_t type;       // RS_BLOB_*
  uint8_t ownerByte;  // the owning type's (fonts: 0 while the face name still points nowhere)
  uint8_t prepared;   // 0 as stored, 1 once prepared
  uint8_t reserved;
  uint32_t size;  // bytes of data behind the header; for string tables the entry count
};
static_assert(sizeof(RsBlobHeader) == 8);
static_assert(offsetof(RsBlobHeader, prepared) == 2 && offsetof(RsBlobHeader, size) == 4);

enum : uint8_t {
  RS_BLOB_DRAW_OBJECT = 1,
  RS_BLOB_COLLISION_SHAPE = 3,
  RS_BLOB_MATERIAL_BLOCK = 5,
  RS_BLOB_TEXTURE_BLOCK = 7,
  RS_BLOB_AABB_TREE = 8,
  RS_BLOB_EMITTER = 9,
  RS_BLOB_SPLINE = 10,
  RS_BLOB_STRING_TABLE = 11,  // 280 bytes per entry
  RS_BLOB_GRID_MAP = 12,
  RS_BLOB_PIXEL_MAP = 14,
  RS_BLOB_FONT = 15,
  RS_BLOB_ANIM = 16,
};

enum : int {
  RS_BLOB_BAD = -3010,          // a blob that does not hold together, or one stored as prepared
  RS_BLOB_NOT_OPENED = -10002,  // RsResourceSave: the file cannot be made
  RS_BLOB_NOT_WRITTEN = -10004,
  RS_BLOB_NOT_COPYABLE = -10005,  // prepared, of a type that cannot be written back
};

// 0 when an unprepared blob's header fits the length bytes held; else -3010.
// A blob stored as prepared would be taken for one whose offsets are already
// addresses, so it is refused too.
int RsResourceCheck(const void* blob, uint32_t length);
// The same check as the fix-up of tables of blobs; converts nothing.
int RsResourceBlobFixup(void* entry, const UtEndian* converter, uint32_t length);

// 1 when already prepared; otherwise the blob (of length bytes held) is
// checked and its type's preparation run: 0, or the failure (-3010 for a
// blob that does not hold together). Types without a preparation give 0
// and keep their flag at 0.
int RsResourcePrepare(void* blob, uint32_t length);

void*    RsResourceGetData(void* blob);
uint8_t  RsResourceIsPrepared(const void* blob);
uint32_t RsResourceGetSize(const void* blob);  // data size + 8; 0 when that does not fit 32 bits

// Writes the blob to a new file: 0, -10002 when the file cannot be made,
// -10004 when the write fails, -10005 for a prepared blob that cannot be
// written back (its offsets are addresses now). A prepared collision tree
// or grid map is written back through its owner's writer.
int RsResourceSave(const void* blob, uint32_t location, const R0String* path);
// A blob file read into the calling thread's heap; null with *size 0 when
// the file cannot be opened or read, its header claims more than the file
// holds or says prepared, or there is no memory.
void* RsResourceLoad(uint32_t location, const R0String* path, uint32_t* size);
// Frees a blob of RsResourceLoad or RsResourceClone; 0.
int RsResourceFree(void* blob);

// The blob's size when copied out; 0 when a destination is given with too
// little capacity (nothing is copied then) or the size does not fit 32 bits.
// Prepared blobs other than collision trees and grid maps are not copied.
uint32_t RsResourceCopyOut(const void* blob, void* destination, uint32_t capacity);
// A copy in the calling thread's heap; null when the blob cannot be copied.
void* RsResourceClone(const void* blob);

// Cuts a name at its first "." in place; the length before the cut.
uint32_t RsStripExtension(char* text);
