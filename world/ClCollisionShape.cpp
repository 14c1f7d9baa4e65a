// Collision shapes as blobs and owned copies: preparation of a stored shape
// in place, clones, freeing, the flat block and its file.
#include "ClCollisionShape.h"

#include "R0Debug.h"
#include "R0Memory.h"
#include "RsBlob.h"

#include <cstdio>
#include <cstring>
#include <utility>

static constexpr uint32_t kHead = sizeof(RsBlobHeader);
static constexpr uint32_t kRecord = sizeof(ClCollisionShape);
static constexpr uint32_t kPart = sizeof(ClCollisionPart);

static uint32_t PadToFour(uint32_t n) { return (n + 3u) & ~3u; }

ClCollisionShape* ClCollisionShapeCreate() {
  ClCollisionShape* shape = static_cast<ClCollisionShape*>(R0MemoryAllocZeroed(kRecord));
  if (shape) shape->owned = 1;
  return shape;
}

// Preparation -----------------------------------------------------------------

// Offsets are relative to the record, which lies kHead bytes into the blob;
// held is the number of bytes from the record on.
static bool Fits(uint32_t at, uint32_t size, uint32_t held) { return at <= held && size <= held - at; }

// The stored mesh blob: its head and its data within the bytes held, of a
// mesh type, and not claiming to be prepared. Its end, padded, or 0 when
// refused.
static uint32_t CheckMesh(const uint8_t* record, uint32_t at, uint32_t held) {
  if (at < kRecord || !Fits(at, kHead, held)) return 0;
  RsBlobHeader head;
  memcpy(&head, record + at, kHead);
  if (head.prepared || (head.type != RS_BLOB_AABB_TREE && head.type != RS_BLOB_GRID_MAP)) return 0;
  if (!Fits(at + kHead, head.size, held)) return 0;
  return PadToFour(at + kHead + head.size);
}

// The stored part chain: every node within the bytes held, the first after
// the record and its mesh, each next one further on without overlapping
// (the writer puts them 52 bytes apart), so no chain loops. The number of
// nodes, or -1 when refused.
static int CheckParts(const uint8_t* record, uint32_t at, uint32_t firstFree, uint32_t held) {
  if (at < firstFree) return -1;
  int count = 0;
  for (;;) {
    if (!Fits(at, kPart, held)) return -1;
    count++;
    uint32_t next;
    memcpy(&next, record + at + offsetof(ClCollisionPart, next), 4);
    if (next == 0) return count;
    if (next < kPart || next > held - at) return -1;
    at += next;
  }
}

int ClCollisionShapePrepare(void* blob, uint32_t length) {
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  if (length < kHead) return RS_BLOB_BAD;
  if (head->prepared) return 1;
  if (head->size > length - kHead || head->size < kRecord) return RS_BLOB_BAD;
  uint8_t* bytes = static_cast<uint8_t*>(blob) + kHead;
  uint32_t held = head->size;
  ClCollisionShape* shape = reinterpret_cast<ClCollisionShape*>(bytes);
  uint32_t meshAt = uint32_t(reinterpret_cast<uintptr_t>(shape->mesh));
  uint32_t partsAt = uint32_t(reinterpret_cast<uintptr_t>(shape->parts));
  uint32_t firstFree = kRecord;
  if (meshAt && !(firstFree = CheckMesh(bytes, meshAt, held))) return RS_BLOB_BAD;
  if (partsAt && CheckParts(bytes, partsAt, firstFree, held) < 0) return RS_BLOB_BAD;
  // Only now is anything changed: the mesh's own preparation refuses
  // without touching its bytes.
  if (meshAt) {
    uint8_t* mesh = bytes + meshAt;
    if (RsResourcePrepare(mesh, kHead + reinterpret_cast<RsBlobHeader*>(mesh)->size) != 0) return RS_BLOB_BAD;
    shape->mesh = mesh;
  }
  if (partsAt) {
    shape->parts = reinterpret_cast<ClCollisionPart*>(bytes + partsAt);
    for (ClCollisionPart* part = shape->parts; part->next;) {
      part->next = reinterpret_cast<ClCollisionPart*>(reinterpret_cast<uint8_t*>(part) +
                                                      reinterpret_cast<uintptr_t>(part->next));
      part = part->next;
    }
  }
  // Stored corners may come reversed; the tests take them as minimum and
  // maximum, so every axis is put in order.
  float* lo = &shape->minimum.x;
  float* hi = &shape->maximum.x;
  for (int axis = 0; axis < 3; axis++) {
    if (lo[axis] > hi[axis]) std::swap(lo[axis], hi[axis]);
  }
  shape->owned = 0;
  shape->drawObject = nullptr;  // an address from another run means nothing here
  head->prepared = 1;
  return 0;
}

ClCollisionShape* ClCollisionShapeGetResourceShape(void* blob) {
  const RsBlobHeader* head = static_cast<const RsBlobHeader*>(blob);
  if (!head || head->type != RS_BLOB_COLLISION_SHAPE || !head->prepared) return nullptr;
  return reinterpret_cast<ClCollisionShape*>(static_cast<uint8_t*>(blob) + kHead);
}

// Copies ------------------------------------------------------------------------

static ClCollisionShape* CloneShape(const ClCollisionShape* source) {
  ClCollisionShape* copy = ClCollisionShapeCreate();
  if (!copy) return nullptr;
  *copy = *source;
  copy->owned = 1;
  copy->mesh = nullptr;
  copy->parts = nullptr;
  ClCollisionPart** tail = &copy->parts;
  for (const ClCollisionPart* part = source->parts; part; part = part->next) {
    ClCollisionPart* node = static_cast<ClCollisionPart*>(R0MemoryAlloc(kPart));
    if (!node) {
      ClCollisionShapeFree(copy);
      return nullptr;
    }
    *node = *part;
    node->next = nullptr;
    *tail = node;
    tail = &node->next;
  }
  if (source->mesh && !(copy->mesh = RsResourceClone(source->mesh))) {
    ClCollisionShapeFree(copy);
    return nullptr;
  }
  return copy;
}

ClCollisionShape* ClCollisionShapeClone(void* blob) {
  const ClCollisionShape* shape = ClCollisionShapeGetResourceShape(blob);
  return shape ? CloneShape(shape) : nullptr;
}

ClCollisionShape* ClCollisionShapeLoad(uint32_t location, const R0String* name) {
  uint32_t size = 0;
  void* blob = RsResourceLoad(location, name, &size);
  if (!blob) return nullptr;
  ClCollisionShape* shape = nullptr;
  if (static_cast<RsBlobHeader*>(blob)->type == RS_BLOB_COLLISION_SHAPE && RsResourcePrepare(blob, size) == 0)
    shape = ClCollisionShapeClone(blob);
  RsResourceFree(blob);  // the copy holds everything it needs
  return shape;
}

int ClCollisionShapeFree(ClCollisionShape* shape) {
  if (!shape || !shape->owned) return 0;
  if (shape->mesh) RsResourceFree(shape->mesh);
  for (ClCollisionPart* part = shape->parts; part;) {
    ClCollisionPart* next = part->next;
    R0MemoryFree(part);
    part = next;
  }
  R0MemoryFree(shape);
  return 0;
}

// The flat block ------------------------------------------------------------------

static uint32_t MeshSize(const ClCollisionShape* shape) {
  return shape->mesh ? RsResourceCopyOut(shape->mesh, nullptr, 0) : 0;
}

uint32_t ClCollisionShapeGetFlatSize(const ClCollisionShape* shape) {
  uint32_t size = kHead + kRecord + PadToFour(MeshSize(shape));
  for (const ClCollisionPart* part = shape->parts; part; part = part->next) size += kPart;
  return size;
}

uint32_t ClCollisionShapeWrite(const ClCollisionShape* shape, void* buffer, uint32_t bufferSize) {
  uint32_t size = ClCollisionShapeGetFlatSize(shape);
  if (!buffer) return size;
  if (bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  RsBlobHeader head = {RS_BLOB_COLLISION_SHAPE, 0, 0, 0, size - kHead};
  memcpy(out, &head, kHead);
  ClCollisionShape record = *shape;
  uint32_t meshSize = MeshSize(shape), at = kRecord;
  record.mesh = nullptr;
  record.drawObject = nullptr;
  if (meshSize) {
    RsResourceCopyOut(shape->mesh, out + kHead + at, meshSize);
    record.mesh = reinterpret_cast<void*>(uintptr_t(at));
    at += PadToFour(meshSize);
  }
  record.parts = shape->parts ? reinterpret_cast<ClCollisionPart*>(uintptr_t(at)) : nullptr;
  memcpy(out + kHead, &record, kRecord);
  for (const ClCollisionPart* part = shape->parts; part; part = part->next) {
    ClCollisionPart node = *part;
    node.next = part->next ? reinterpret_cast<ClCollisionPart*>(uintptr_t(kPart)) : nullptr;
    memcpy(out + kHead + at, &node, kPart);
    at += kPart;
  }
  return size;
}

int ClCollisionShapeSave(const ClCollisionShape* shape, const char* path) {
  uint32_t size = ClCollisionShapeGetFlatSize(shape);
  void* block = R0MemoryAllocZeroed(size);
  if (!block) return 1;
  ClCollisionShapeWrite(shape, block, size);
  int result = 1;
  if (FILE* file = fopen(path, "w+b")) {
    bool written = fwrite(block, size, 1, file) == 1;
    result = fclose(file) == 0 && written ? 0 : 1;
  }
  if (result) R0DebugPrintf("ERROR - ClCollisionShapeSave --> %s could not be written\n", path);
  R0MemoryFree(block);
  return result;
}
