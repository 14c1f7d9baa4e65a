// Resource blobs: the header check, preparation by type, and saving,
// loading, copying and cloning whole blobs.
#include "RsBlob.h"

#include "ClResourceBlobs.h"
#include "GrResourceBlobs.h"
#include "R0Debug.h"
#include "FlFile.h"
#include "R0File.h"
#include "R0Memory.h"
#include "R0StringTable.h"

#include <cstring>

// Checks a blob's header against the bytes held, runs the preparation its type has, and copies,
// saves or loads it as one flat block. Callers with outside bytes go through the check first;
// preparation repeats it and then picks a function from a table by type. Copying goes by the
// prepared byte: an unprepared blob is copied byte for byte, while a prepared one must go through
// its type's writer or be refused. Saving and cloning both rest on the copy step, so what it
// cannot flatten must be turned away before they reach it.
static const RsBlobHeader* HeaderOf(const void* blob) { return static_cast<const RsBlobHeader*>(blob); }

// Data size + 8, or 0 when that does not fit 32 bits.
static uint32_t TotalOf(const void* blob) {
  uint32_t size = HeaderOf(blob)->size;
  // The test comes before the sum because the sum could wrap: a size of 0xFFFFFFF7 gives
  // 0xFFFFFFFF, while 0xFFFFFFF8 gives 0, which callers take as a refusal.
  return size > UINT32_MAX - sizeof(RsBlobHeader) ? 0 : size + uint32_t(sizeof(RsBlobHeader));
}

int RsResourceCheck(const void* blob, uint32_t length) {
  if (!blob || length < sizeof(RsBlobHeader)) return RS_BLOB_BAD;
  const RsBlobHeader* header = HeaderOf(blob);
  uint32_t held = length - uint32_t(sizeof(RsBlobHeader));
  uint32_t entrySize = header->type == RS_BLOB_STRING_TABLE ? uint32_t(sizeof(R0StringTableEntry)) : 1;
  // Dividing the bytes held, rather than multiplying the stored count, keeps a huge count from
  // wrapping. With 280-byte entries and a length of 568, 560 bytes are held and a string table may
  // claim 2 entries; other types may claim 560 bytes.
  if (header->prepared || header->size > held / entrySize) return RS_BLOB_BAD;
  return 0;
}

// A negative result makes the archive reader empty that table slot, so one bad blob does not cost
// the whole table.
int RsResourceBlobFixup(void* entry, const UtEndian*, uint32_t length) { return RsResourceCheck(entry, length); }

typedef int (*Preparation)(void* blob, uint32_t length);

static int PrepareStringTable(void* blob, uint32_t length) {
  return R0StringTablePrepare(static_cast<R0StringTable*>(blob), length);
}

// Indexed by blob type; null where a type has none.
static const Preparation kPreparations[] = {
    nullptr,                     // 0
    R0GrObjectBlobPrepare,       // 1 draw object
    nullptr,                     // 2
    ClCollisionShapePrepare,     // 3
    nullptr,                     // 4
    R0MaterialBlockPrepare,      // 5
    nullptr,                     // 6
    R0TextureBlockPrepare,       // 7
    ClAabbTreePrepare,           // 8
    R0EmitterDefinitionPrepare,  // 9
    MpSplinePrepare,             // 10
    PrepareStringTable,          // 11
    ClGridMapPrepare,            // 12
    nullptr,                     // 13
    R0PixelMapBlockPrepare,      // 14
    R0GrFontResourcePrepare,     // 15
    R0AnimPrepare,               // 16
};

int RsResourcePrepare(void* blob, uint32_t length) {
  if (!blob || length < sizeof(RsBlobHeader)) return RS_BLOB_BAD;
  // Tested before RsResourceCheck, which refuses a prepared blob and would turn a harmless second
  // call into an error.
  if (HeaderOf(blob)->prepared) return 1;
  if (RsResourceCheck(blob, length) < 0) return RS_BLOB_BAD;
  uint8_t type = HeaderOf(blob)->type;
  // The bound guards the lookup: the table ends at type 16, so a type byte of 17 or more counts as
  // having no preparation.
  Preparation prepare = type < sizeof kPreparations / sizeof kPreparations[0] ? kPreparations[type] : nullptr;
  if (!prepare) return 0;
  int result = prepare(blob, length);
  // Positive results become 0, so that 1 keeps its single meaning of already prepared.
  return result < 0 ? result : 0;
}

void* RsResourceGetData(void* blob) { return static_cast<uint8_t*>(blob) + sizeof(RsBlobHeader); }
uint8_t RsResourceIsPrepared(const void* blob) { return HeaderOf(blob)->prepared; }
uint32_t RsResourceGetSize(const void* blob) { return TotalOf(blob); }

// Prepared trees and grid maps have writers that flatten them again; other
// prepared blobs hold addresses and cannot be copied.
static bool IsCopyable(const void* blob) {
  const RsBlobHeader* header = HeaderOf(blob);
  return !header->prepared || header->type == RS_BLOB_AABB_TREE || header->type == RS_BLOB_GRID_MAP;
}

// A tree's sections as it holds them: its triangle records (header offset
// 52) and its vertices (offset 40); none for a blob too short to hold them.
static uint32_t TreeSections(const void* blob) {
  const uint8_t* tree = static_cast<const uint8_t*>(blob) + sizeof(RsBlobHeader);
  // The later of the two fields starts at 52 and takes 4 bytes, so 56 bytes of data are needed
  // before either is read.
  if (HeaderOf(blob)->size < 56) return 0;
  uint32_t triangles, vertices;
  memcpy(&triangles, tree + 52, 4);
  memcpy(&vertices, tree + 40, 4);
  return (triangles ? 0x1u : 0) | (vertices ? 0x2u : 0);
}

uint32_t RsResourceCopyOut(const void* blob, void* destination, uint32_t capacity) {
  uint32_t total = TotalOf(blob);
  // A null destination asks for the size alone, so capacity matters only when there is somewhere
  // to write.
  if (total == 0 || (destination && capacity < total)) return 0;
  const RsBlobHeader* header = HeaderOf(blob);
  const uint8_t* data = static_cast<const uint8_t*>(blob) + sizeof(RsBlobHeader);
  if (!header->prepared) {
    if (destination) memcpy(destination, blob, total);
    return total;
  }
  if (header->type == RS_BLOB_AABB_TREE) {
    if (destination) ClAabbTreeWrite(data, destination, capacity, TreeSections(blob));
    return total;
  }
  if (header->type == RS_BLOB_GRID_MAP) return ClGridMapWrite(data, destination, capacity);
  // Other prepared types get their size but nothing is written; RsResourceClone and RsResourceSave
  // rule them out with IsCopyable before relying on a copy.
  return total;
}

void* RsResourceClone(const void* blob) {
  uint32_t total = TotalOf(blob);
  if (total == 0 || !IsCopyable(blob)) return nullptr;
  void* copy = R0MemoryAlloc(total);
  if (copy && RsResourceCopyOut(blob, copy, total) == 0) {
    R0MemoryFree(copy);
    copy = nullptr;
  }
  return copy;
}

int RsResourceSave(const void* blob, uint32_t location, const R0String* path) {
  uint32_t total = TotalOf(blob);
  if (total == 0 || !IsCopyable(blob)) return RS_BLOB_NOT_COPYABLE;
  void* copy = nullptr;
  // Only a prepared blob needs a flattened copy; an unprepared one is written straight from the
  // caller's memory.
  if (HeaderOf(blob)->prepared) {
    copy = RsResourceClone(blob);
    if (!copy) return RS_BLOB_NOT_COPYABLE;
  }
  // Staged beside the old file, so that a failed save leaves it whole.
  int saved = FlSaveFileStaged(location, path, copy ? copy : blob, total);
  if (copy) R0MemoryFree(copy);
  if (saved == FL_WRITE_FAILED) return RS_BLOB_NOT_WRITTEN;
  return saved == FL_OK ? 0 : RS_BLOB_NOT_OPENED;
}

void* RsResourceLoad(uint32_t location, const R0String* path, uint32_t* size) {
  if (size) *size = 0;
  R0File* file = R0FileOpen(location, path, R0_FILE_READ);
  if (!file) return nullptr;
  RsBlobHeader header;
  int32_t fileSize = R0FileGetSize(file);
  void* blob = nullptr;
  // The comparison is signed so that a negative file size fails here instead of becoming a huge
  // length in the check.
  if (fileSize >= int32_t(sizeof header) && R0FileRead(file, &header, sizeof header, 1) == 1 &&
      RsResourceCheck(&header, uint32_t(fileSize)) == 0) {
    // Cannot wrap, as the check has bounded the size by the file. Bytes behind the blob are left
    // unread: a 120-byte file whose header says 92 yields a 100-byte blob.
    uint32_t total = header.size + uint32_t(sizeof header);
    blob = R0MemoryAlloc(total);
    // Back to the start, because reading the header moved the position and the block must hold the
    // header too.
    if (blob && (!R0FileSeek(file, 0, 0) || R0FileRead(file, blob, total, 1) != 1)) {
      R0MemoryFree(blob);
      blob = nullptr;
    }
    if (blob && size) *size = total;
  } else {
    R0DebugPrintf("ERROR - Resource blob file is not a blob or says more than it holds\n");
  }
  R0FileClose(file);
  return blob;
}

int RsResourceFree(void* blob) {
  R0MemoryFree(blob);
  return 0;
}

uint32_t RsStripExtension(char* text) {
  if (!text) return 0;
  uint32_t length = uint32_t(strlen(text));
  // The first dot counts, not the last, and the result is the length before the cut:
  // "dir.v2/wall.tga" becomes "dir" and 15 is returned.
  if (char* dot = strchr(text, '.')) *dot = 0;
  return length;
}
