// Frame lists in memory and as checked resource blobs.
#include "R0TUVAnim.h"

#include "PR_Memory.h"
#include "RsBlob.h"

#include <cstring>

// Builds frame lists in two forms: an owned list with its entries in a separate allocation, and
// one contiguous blob whose list points into itself. Serializing stores an offset where the
// pointer goes, and R0TUVAnimRelocate turns it back into a pointer and looks up the textures.
// Loading prepares a blob, copies its entries into an owned list and frees the blob.
static constexpr uint32_t kHead = sizeof(RsBlobHeader);
static constexpr uint32_t kEntries = kHead + sizeof(R0TUVAnim);  // 20

R0TUVAnim* R0TUVAnimCreate(uint32_t count) {
  // Keeps the entry bytes, and the size of the whole blob, within 32 bits.
  if (count > (UINT32_MAX - kEntries) / sizeof(R0TUVAnimEntry)) return nullptr;
  R0TUVAnim* list = static_cast<R0TUVAnim*>(PR_MemAllocZeroed(sizeof(R0TUVAnim)));
  if (!list) return nullptr;
  // The extra byte keeps the request above zero for an empty list, so a null result means failure.
  list->entries = static_cast<R0TUVAnimEntry*>(PR_MemAllocZeroed(count * sizeof(R0TUVAnimEntry) + 1));
  if (!list->entries) {
    PR_MemFree(list);
    return nullptr;
  }
  list->count = count;
  list->owned = 1;
  return list;
}

void R0TUVAnimFree(R0TUVAnim* list) {
  // A list inside a blob is left alone, since its memory goes with the blob.
  if (!list || !list->owned) return;
  PR_MemFree(list->entries);
  PR_MemFree(list);
}

R0TUVAnimEntry* R0TUVAnimGetEntry(R0TUVAnim* list, uint32_t i) {
  return list && i < list->count ? &list->entries[i] : nullptr;
}

uint32_t R0TUVAnimSerialize(const R0TUVAnim* list, void* buffer, uint32_t bufferSize) {
  // Summed in 64 bits so a large count cannot wrap. Two entries give 20 + 48 = 68 bytes, and the
  // head records 60, leaving itself out.
  uint64_t size = kEntries + uint64_t(list->count) * sizeof(R0TUVAnimEntry);
  if (size > UINT32_MAX) return 0;
  if (!buffer) return uint32_t(size);
  if (bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  RsBlobHeader head = {R0TUVANIM_BLOB, 0, 0, 0, uint32_t(size) - kHead};
  // Mirrors the list's layout: count, owned as 0, and the entries' offset in place of their
  // pointer.
  uint32_t record[3] = {list->count, 0, kEntries};
  memcpy(out, &head, kHead);
  memcpy(out + kHead, record, sizeof record);
  // The handles mean nothing in another run: a stored entry keeps only its key.
  for (uint32_t i = 0; i < list->count; i++) {
    R0TUVAnimEntry entry = list->entries[i];
    entry.texture = 0;
    memcpy(out + kEntries + i * sizeof entry, &entry, sizeof entry);
  }
  return uint32_t(size);
}

int R0TUVAnimRelocate(void* blob, uint32_t length) {
  if (!blob || uintptr_t(blob) % 4 || length < kEntries) return RS_BLOB_BAD;
  uint8_t* base = static_cast<uint8_t*>(blob);
  RsBlobHeader head;
  uint32_t record[3];
  memcpy(&head, base, kHead);
  memcpy(record, base + kHead, sizeof record);
  uint64_t size = kEntries + uint64_t(record[0]) * sizeof(R0TUVAnimEntry);
  // All checks come before the first write, so a refused blob is unchanged. Bytes past the
  // computed size are allowed. Once prepared, the third field holds a pointer instead of the
  // offset, which is why R0TUVAnimGet tests the prepared mark first.
  if (head.type != R0TUVANIM_BLOB || record[2] != kEntries || size > length || head.size != size - kHead) {
    return RS_BLOB_BAD;
  }
  R0TUVAnim* list = reinterpret_cast<R0TUVAnim*>(base + kHead);
  list->entries = reinterpret_cast<R0TUVAnimEntry*>(base + kEntries);
  list->owned = 0;
  for (uint32_t i = 0; i < list->count; i++) list->entries[i].texture = R0TextureFindByKey(list->entries[i].key);
  // Marked last, once the pointer and the texture handles are in place.
  head.prepared = 1;
  memcpy(base, &head, kHead);
  return 0;
}

R0TUVAnim* R0TUVAnimGet(void* blob, uint32_t length) {
  if (!blob || length < kHead) return nullptr;
  if (!static_cast<RsBlobHeader*>(blob)->prepared && R0TUVAnimRelocate(blob, length) != 0) return nullptr;
  if (static_cast<RsBlobHeader*>(blob)->type != R0TUVANIM_BLOB) return nullptr;
  // Points into the blob, so it is valid only as long as the blob is.
  return reinterpret_cast<R0TUVAnim*>(static_cast<uint8_t*>(blob) + kHead);
}

R0TUVAnim* R0TUVAnimLoad(uint32_t location, const R0String* path) {
  uint32_t size = 0;
  void* blob = RsResourceLoad(location, path, &size);
  if (!blob) return nullptr;
  R0TUVAnim* loaded = R0TUVAnimGet(blob, size);
  R0TUVAnim* copy = loaded ? R0TUVAnimCreate(loaded->count) : nullptr;
  // The copied entries bring their resolved texture handles with them, so the copy needs no
  // preparing.
  if (copy) memcpy(copy->entries, loaded->entries, loaded->count * sizeof(R0TUVAnimEntry));
  RsResourceFree(blob);
  return copy;
}

int R0TUVAnimSave(const R0TUVAnim* list, uint32_t location, const R0String* path) {
  // The first call only measures; the second must write exactly that size, or -1 is returned and
  // nothing is saved.
  uint32_t size = R0TUVAnimSerialize(list, nullptr, 0);
  void* blob = size ? PR_MemAlloc(size) : nullptr;
  if (!blob) return -1;
  int result = R0TUVAnimSerialize(list, blob, size) == size ? RsResourceSave(blob, location, path) : -1;
  PR_MemFree(blob);
  return result;
}
