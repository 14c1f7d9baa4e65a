// Tracks and sets as resource blobs (type 16, the kind in the head's second
// byte) and as resource files.
#include "R0AnimTrack.h"

#include "PR_Memory.h"
#include "RsBlob.h"

// Checks and opens blobs made of a head and a flat record, and moves them to and from resource
// files. Loading goes through R0AnimTrackPrepare, which relocates the record where it lies, and
// then gives either a pointer into the blob or an owned copy. Saving measures first, writes into a
// temporary buffer of that size and stores it.
static constexpr uint32_t kHead = sizeof(RsBlobHeader);

int R0AnimTrackPrepare(void* blob, uint32_t length) {
  if (!blob || length < kHead) return RS_BLOB_BAD;
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  if (head->type != RS_BLOB_ANIM) return RS_BLOB_BAD;
  // Relocating twice would add the base address to fields that are already pointers, so a prepared
  // blob stops here.
  if (head->prepared) return 1;
  const uint8_t kind = head->ownerByte;
  if (kind < R0TRACK_TEXTURE || kind > R0TRACK_SET) return RS_BLOB_BAD;
  // The subtraction cannot wrap, since length was found to be at least kHead above.
  if (head->size > length - kHead) return RS_BLOB_BAD;  // claims more than is held
  if (R0AnimRelocateTrack(kind, static_cast<uint8_t*>(blob) + kHead, head->size) != 0) return RS_BLOB_BAD;
  // Set only after success, so a refused blob stays marked as unprepared.
  head->prepared = 1;
  return 0;
}

// The prepared record behind the head when the blob holds the kind asked for.
static void* Prepared(void* blob, uint32_t length, bool set, int32_t* kind) {
  // Both 0 and 1 pass: a blob prepared by an earlier load can be opened again.
  if (R0AnimTrackPrepare(blob, length) < 0) return nullptr;
  const uint8_t k = static_cast<RsBlobHeader*>(blob)->ownerByte;
  if ((k == R0TRACK_SET) != set) return nullptr;
  if (kind) *kind = k;
  return static_cast<uint8_t*>(blob) + kHead;
}

void* R0AnimTrackLoad(void* blob, uint32_t length, int copy, int32_t* type) {
  int32_t kind = 0;
  void* track = Prepared(blob, length, false, &kind);
  if (!track) return nullptr;
  if (type) *type = kind;
  // Without copy the track lies inside the blob and lasts no longer than it does.
  return copy ? R0AnimTrackCopy(kind, track) : track;
}

R0AnimTrackSet* R0AnimLoadTrackSet(void* blob, uint32_t length, int copy) {
  R0AnimTrackSet* set = static_cast<R0AnimTrackSet*>(Prepared(blob, length, true, nullptr));
  return set && copy ? R0AnimTrackSetCopy(set) : set;
}

// Files hold the blob as written; what is loaded is an owned copy.
static void* LoadFile(uint32_t location, const R0String* path, uint32_t kind, bool set, int32_t* type) {
  if (kind != 2) return nullptr;
  uint32_t size = 0;
  void* blob = RsResourceLoad(location, path, &size);
  if (!blob) return nullptr;
  // A copy is needed because the blob it comes from is freed on the next line.
  void* loaded = set ? static_cast<void*>(R0AnimLoadTrackSet(blob, size, 1)) : R0AnimTrackLoad(blob, size, 1, type);
  RsResourceFree(blob);
  return loaded;
}

void* R0AnimTrackLoadFile(uint32_t location, const R0String* path, uint32_t kind, int32_t* type) {
  return LoadFile(location, path, kind, false, type);
}

R0AnimTrackSet* R0AnimLoadTrackSetFile(uint32_t location, const R0String* path, uint32_t kind) {
  return static_cast<R0AnimTrackSet*>(LoadFile(location, path, kind, true, nullptr));
}

static int SaveBlob(uint32_t size, uint32_t location, const R0String* path,
                    uint32_t (*write)(const void* what, int32_t type, void* out, uint32_t room), const void* what,
                    int32_t type) {
  void* blob = size ? PR_MemAlloc(size) : nullptr;
  if (!blob) return -1;
  // A writer that fills another size than was measured gives -1, and nothing is saved.
  const int result = write(what, type, blob, size) == size ? RsResourceSave(blob, location, path) : -1;
  PR_MemFree(blob);
  return result;
}

int R0AnimTrackSave(int32_t type, const void* track, uint32_t location, const R0String* path) {
  // The null buffer makes this first call measure only; size 0, as for a null track, ends in -1.
  return SaveBlob(R0AnimTrackWriteBlob(type, track, nullptr, 0), location, path,
                  [](const void* t, int32_t k, void* out, uint32_t room) { return R0AnimTrackWriteBlob(k, t, out, room); },
                  track, type);
}

int R0AnimSaveTrackSet(const R0AnimTrackSet* set, uint32_t location, const R0String* path) {
  return SaveBlob(R0AnimGetTrackSetFlatSize(set), location, path,
                  [](const void* s, int32_t, void* out, uint32_t room) {
                    return R0AnimFlattenTrackSet(static_cast<const R0AnimTrackSet*>(s), out, room);
                  },
                  set, R0TRACK_SET);
}
