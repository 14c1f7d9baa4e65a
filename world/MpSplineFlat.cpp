// Spline curves as flat blocks (blob type 10, also the whole of a spline
// file): the checked preparation in place, owned copies of prepared blocks,
// writing, and the files.
//
// Blocks come from archives and files: preparation walks the block in its
// written order (each part at or after the end of the one before, aligned
// and inside the bytes held), and changes nothing until all of it, the
// script track included, holds together.
#include "MpSpline.h"

#include "PR_Memory.h"
#include "R0Anim.h"
#include "RsBlob.h"

#include <cstdio>
#include <cstring>

// Turns a spline curve between live pointers and a flat block in which each pointer holds a byte
// offset from the block's start, with 0 for null. Preparing checks a block and then rewrites its
// offsets as pointers in place; looking the curve up works once that is done. Creating from a
// block prepares it, reads the points out and builds a separate curve, which is why loading can
// free its buffer at the end. Writing measures first, then lays the parts down in the order that
// the check walks.
static constexpr uint32_t kHead = sizeof(RsBlobHeader);
// The lowest offset a part may have, since the header and the curve record come first. Offsets
// count from the header, not from the record.
static constexpr uint32_t kPoints = kHead + sizeof(MpSpline);

// Accepts a part only at or after the cursor, then moves the cursor to its end, so accepted parts
// cannot overlap. The 64-bit sum does not wrap for 32-bit offsets. With the cursor at 100 and 200
// bytes held, 36 bytes at 164 end at 200 and pass; at 168 they would end at 204 and fail.
static bool Next(uint64_t offset, uint64_t size, uint64_t held, uint64_t* cursor) {
  if (offset < *cursor || offset % 4 || offset + size > held) return false;
  *cursor = offset + size;
  return true;
}

template <class T>
static T* At(uint8_t* base, T* offset) {
  return offset ? reinterpret_cast<T*>(base + uintptr_t(offset)) : nullptr;
}

// The point array is checked before the loop reads an entry of it. A point's position must come
// before its rotation, and both before the next point's parts.
static bool BlockHolds(const uint8_t* base, uint64_t held, uint64_t* end) {
  MpSpline flat;
  memcpy(&flat, base + kHead, sizeof flat);
  uint64_t cursor = kPoints;
  if (flat.count && !Next(uintptr_t(flat.points), uint64_t(flat.count) * sizeof(MpSplinePoint), held, &cursor)) {
    return false;
  }
  for (uint32_t i = 0; i < flat.count; i++) {
    MpSplinePoint point;
    memcpy(&point, base + uintptr_t(flat.points) + i * sizeof point, sizeof point);
    if (point.position && !Next(uintptr_t(point.position), sizeof(MpSplinePosition), held, &cursor)) return false;
    if (point.rotation && !Next(uintptr_t(point.rotation), sizeof(MpSplineRotation), held, &cursor)) return false;
  }
  // Just the start of the track is checked here; R0AnimRelocate is later given the bytes that
  // remain from there on.
  if (flat.track && (uintptr_t(flat.track) < cursor || uintptr_t(flat.track) % 4 || uintptr_t(flat.track) >= held)) {
    return false;
  }
  *end = cursor;
  return true;
}

int MpSplinePrepare(void* blob, uint32_t length) {
  if (!blob || length < kPoints || uintptr_t(blob) % 4) return RS_BLOB_BAD;
  uint8_t* base = static_cast<uint8_t*>(blob);
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  if (head->type != RS_BLOB_SPLINE) return RS_BLOB_BAD;
  if (head->prepared) return -1;
  // The smaller of the bytes passed and the size in the header counts. The length check above
  // keeps the subtraction from wrapping.
  uint64_t held = kHead + uint64_t(length - kHead < head->size ? length - kHead : head->size);
  uint64_t end;
  if (held < kPoints || !BlockHolds(base, held, &end)) return RS_BLOB_BAD;
  MpSpline* curve = reinterpret_cast<MpSpline*>(base + kHead);
  // The track is checked (and relocated) last: a refusal leaves every byte.
  if (curve->track) {
    uintptr_t at = uintptr_t(curve->track);
    if (R0AnimRelocate(reinterpret_cast<R0Anim*>(base + at), uint32_t(held - at)) != 0) return RS_BLOB_BAD;
    curve->track = reinterpret_cast<R0Anim*>(base + at);
    R0AnimSetLength(curve->track, MP_SPLINE_STEPS);
  }
  // Set once nothing can fail any more. A second call then returns -1 instead of adding the base
  // to the pointers again.
  head->prepared = 1;
  curve->time = 0;
  curve->flags &= ~MP_SPLINE_OWNED;
  // Without points the stored offset was not checked, so it is dropped.
  curve->points = curve->count ? At(base, curve->points) : nullptr;
  for (uint32_t i = 0; i < curve->count; i++) {
    curve->points[i].position = At(base, curve->points[i].position);
    curve->points[i].rotation = At(base, curve->points[i].rotation);
  }
  return 0;
}

// The curve lies inside the blob and lasts no longer than it. An unprepared block gives null,
// because its pointers are still offsets.
MpSpline* MpSplineFromResource(void* blob) {
  RsBlobHeader* head = static_cast<RsBlobHeader*>(blob);
  if (!blob || head->type != RS_BLOB_SPLINE || !head->prepared) return nullptr;
  return reinterpret_cast<MpSpline*>(static_cast<uint8_t*>(blob) + kHead);
}

// A private flat copy, so that the owned curve outlives the block its
// source lies in (a shared copy would point into it).
static R0Anim* TrackCopy(const R0Anim* source) {
  uint32_t size = R0AnimSerialize(source, nullptr, 0);
  R0Anim* copy = size ? static_cast<R0Anim*>(PR_MemAlloc(size)) : nullptr;
  if (!copy) return nullptr;
  if (R0AnimSerialize(source, copy, size) != size || R0AnimRelocate(copy, size) != 0) {
    PR_MemFree(copy);
    return nullptr;
  }
  copy->length = source->length;
  return copy;
}

MpSpline* MpSplineCreateFromResource(void* blob, uint32_t length) {
  int prepared = MpSplinePrepare(blob, length);
  // A block prepared earlier (-1) serves as well as one prepared just now.
  if (prepared != 0 && prepared != -1) return nullptr;
  const MpSpline* source = MpSplineFromResource(blob);
  if (!source) return nullptr;
  uint32_t n = source->count;
  MpVector3D* positions = nullptr;
  MpQuaternion* rotations = nullptr;
  // The extra 4 bytes keep the request above zero for a curve without points. Zeroing gives a
  // point that lacks its block a zero position or rotation.
  float* parameters = static_cast<float*>(PR_MemAllocZeroed(n * sizeof(float) + 4));
  if (source->flags & MP_SPLINE_POSITIONS) positions = static_cast<MpVector3D*>(PR_MemAllocZeroed(n * 12 + 4));
  if (source->flags & MP_SPLINE_ROTATIONS) rotations = static_cast<MpQuaternion*>(PR_MemAllocZeroed(n * 16 + 4));
  MpSpline* curve = nullptr;
  bool arrays = parameters && (positions || !(source->flags & MP_SPLINE_POSITIONS)) &&
                (rotations || !(source->flags & MP_SPLINE_ROTATIONS));
  if (arrays) {
    for (uint32_t i = 0; i < n; i++) {
      const MpSplinePoint& p = source->points[i];
      parameters[i] = p.parameter;
      if (positions && p.position) positions[i] = p.position->position;
      if (rotations && p.rotation) rotations[i] = p.rotation->rotation;
    }
    bool uniform = source->flags & MP_SPLINE_UNIFORM;
    // Only positions, rotations and parameters are handed on, not the block's tangents; a uniform
    // curve passes no parameters.
    curve = MpSplineCreate(n, positions, rotations, uniform ? nullptr : parameters, source->flags, source->length);
  }
  PR_MemFree(parameters);
  PR_MemFree(positions);
  PR_MemFree(rotations);
  if (!curve) return nullptr;
  curve->frameCount = source->frameCount;
  curve->speed = source->speed;
  if (source->track) {
    R0Anim* track = TrackCopy(source->track);
    if (!track) {
      MpSplineFree(curve);
      return nullptr;
    }
    // The copy is made before the old track goes, so the failure path above still frees a whole
    // curve.
    R0AnimFree(curve->track);
    curve->track = track;
  }
  return curve;
}

// Summed in 64 bits so that a curve too large for a 32-bit size gives 0 instead of a wrapped
// value. Two points with both blocks and no track take kPoints + 2 * 16 + 2 * 36 + 2 * 32, that is
// kPoints + 168 bytes.
uint32_t MpSplineGetSerializedSize(const MpSpline* curve) {
  uint64_t size = kPoints + uint64_t(curve->count) * sizeof(MpSplinePoint);
  for (uint32_t i = 0; i < curve->count; i++) {
    if (curve->points[i].position) size += sizeof(MpSplinePosition);
    if (curve->points[i].rotation) size += sizeof(MpSplineRotation);
  }
  if (curve->track) size += R0AnimSerialize(curve->track, nullptr, 0);
  return size > UINT32_MAX ? 0 : uint32_t(size);
}

uint32_t MpSplineSerialize(const MpSpline* curve, void* buffer, uint32_t bufferSize) {
  uint32_t size = MpSplineGetSerializedSize(curve);
  if (!size || bufferSize < size) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  memset(out, 0, size);
  RsBlobHeader head = {RS_BLOB_SPLINE, 0, 0, 0, size - kHead};
  memcpy(out, &head, kHead);
  MpSpline flat = *curve;
  flat.points = curve->count ? reinterpret_cast<MpSplinePoint*>(uintptr_t(kPoints)) : nullptr;
  uint32_t at = kPoints + curve->count * sizeof(MpSplinePoint);
  for (uint32_t i = 0; i < curve->count; i++) {
    // The offsets go into a copy, so the live curve keeps its pointers. For two full points the
    // first position lands at kPoints + 32, its rotation at + 68, the second position at + 100 and
    // its rotation at + 136.
    MpSplinePoint point = curve->points[i];
    if (point.position) {
      memcpy(out + at, point.position, sizeof(MpSplinePosition));
      point.position = reinterpret_cast<MpSplinePosition*>(uintptr_t(at));
      at += sizeof(MpSplinePosition);
    }
    if (point.rotation) {
      memcpy(out + at, point.rotation, sizeof(MpSplineRotation));
      point.rotation = reinterpret_cast<MpSplineRotation*>(uintptr_t(at));
      at += sizeof(MpSplineRotation);
    }
    memcpy(out + kPoints + i * sizeof point, &point, sizeof point);
  }
  // The copied record still holds the live track pointer, which must not be written as an offset.
  flat.track = nullptr;
  if (curve->track) {
    flat.track = reinterpret_cast<R0Anim*>(uintptr_t(at));
    R0AnimSerialize(curve->track, out + at, size - at);
  }
  memcpy(out + kHead, &flat, sizeof flat);
  return size;
}

MpSpline* MpSplineLoadFile(const char* path) {
  FILE* file = fopen(path, "rb");  // read-only media too
  if (!file) return nullptr;
  MpSpline* curve = nullptr;
  uint8_t* block = nullptr;
  long size = -1;
  RsBlobHeader head{};
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  // A size that could not be read is still -1 and fails here. The upper bound keeps the casts to
  // 32 bits exact, and the header's size must match the file to the byte.
  bool fits = size >= long(kPoints) && size < (1L << 30) && fseek(file, 0, SEEK_SET) == 0 &&
              fread(&head, kHead, 1, file) == 1 && head.type == RS_BLOB_SPLINE && head.size == uint32_t(size) - kHead;
  if (fits) block = static_cast<uint8_t*>(PR_MemAlloc(uint32_t(size)));
  if (block && fseek(file, 0, SEEK_SET) == 0 && fread(block, 1, size_t(size), file) == size_t(size)) {
    // Left set, it would make MpSplinePrepare return -1 without a check, and the raw offsets would
    // be taken for pointers.
    block[2] = 0;  // a file's prepared flag means nothing
    curve = MpSplineCreateFromResource(block, uint32_t(size));
  }
  PR_MemFree(block);
  fclose(file);
  return curve;
}

int MpSplineSaveFile(const MpSpline* curve, const char* path) {
  uint32_t size = MpSplineGetSerializedSize(curve);
  uint8_t* block = size ? static_cast<uint8_t*>(PR_MemAlloc(size)) : nullptr;
  if (!block) return -1;
  int result = -1;
  if (MpSplineSerialize(curve, block, size) == size) {
    FILE* file = fopen(path, "wb");
    if (file) {
      bool written = fwrite(block, 1, size, file) == size;
      // Buffered bytes may be written out only by fclose, so its result counts as well as that of
      // fwrite.
      if (fclose(file) == 0 && written) result = 0;
    }
  }
  PR_MemFree(block);
  return result;
}
