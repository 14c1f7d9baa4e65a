// Motion files: ANM (keys as library keyframe rows, rotations accumulated
// along each track) and ANB (compact keys with linear flags). Every count is
// checked against the bytes the file still holds before anything is made
// for it; a file that fails is reported and gives no motion data.
#include "R0CHR_CharacterType.h"

#include "PR_Error.h"
#include "PR_Memory.h"
#include "PR_Quaternion.h"
#include "PR_Span.h"
#include "R0MemFile.h"

#include <cstring>

// Loads a motion file into one R0CHR_AnimData tree of motions, tracks and key rows, and frees that
// tree again. The entry points pick magic, name size and kind, ReadMotions walks the frame both
// formats share, and a track reader for each format fills three key arrays through KeyRows. Arrays
// are hung on the tree as soon as they are made, so a read that stops halfway can hand the partial
// tree to this function, which accepts null data and null arrays.
void R0CHR_FreeMotionData(R0CHR_AnimData* data) {
  if (!data) return;
  for (int m = 0; data->motions && m < data->motionCount; ++m) {
    R0CHR_AnimMotion& motion = data->motions[m];
    for (int t = 0; motion.tracks && t < motion.trackCount; ++t) {
      PR_MemFree(motion.tracks[t].rotationKeys);
      PR_MemFree(motion.tracks[t].positionKeys);
      PR_MemFree(motion.tracks[t].scaleKeys);
    }
    PR_MemFree(motion.tracks);
  }
  PR_MemFree(data->motions);
  PR_MemFree(data);
}

// A key count and room for its rows; false when the file cannot hold them.
template <typename Row> static bool KeyRows(PR_Span& in, uint32_t each, int32_t& count, void*& rows) {
  const uint32_t n = in.U32();
  // Checked while still unsigned: a negative count in the file shows up as a huge number and is
  // refused before the narrowing and the allocation.
  if (!in.Holds(n, each)) return false;
  count = int32_t(n);
  rows = PR_AllocArray<Row>(n);
  return n == 0 || rows;
}

static void ReadVectorANM(PR_Span& in, PR_VectorKeyframe& key) {
  key.time = in.S32();
  key.flags = in.U16();
  in.Take(key.carried, 20);
  in.Take(key.value, 12);
}

static bool ReadTrackANM(PR_Span& in, R0CHR_AnimTrack& track) {
  // 42 bytes a row: time 4, flags 2, carried 20, quaternion 16. Fields are taken one by one, so
  // the file's order counts, not the layout of PR_Keyframe.
  if (!KeyRows<PR_Keyframe>(in, 42, track.rotationCount, track.rotationKeys)) return false;
  PR_Keyframe* rot = static_cast<PR_Keyframe*>(track.rotationKeys);
  for (int k = 0; k < track.rotationCount; ++k) {
    rot[k].time = in.S32();
    rot[k].flags = in.U16();
    in.Take(rot[k].carried, 20);
    in.Take(&rot[k].relative, 16);
    if (k == 0) {
      rot[k].absolute = rot[k].relative;
    } else {
      // Row 2 combines row 1's absolute, itself built from rows 0 and 1, with its own relative
      // turn. Rows must therefore be filled in ascending order.
      PR_Quaternion previous = rot[k - 1].absolute, own = rot[k].relative;
      PR_QuaternionMultiply(&rot[k].absolute, &previous, &own);
    }
  }
  if (!KeyRows<PR_VectorKeyframe>(in, 38, track.positionCount, track.positionKeys)) return false;
  for (int k = 0; k < track.positionCount; ++k) ReadVectorANM(in, static_cast<PR_VectorKeyframe*>(track.positionKeys)[k]);
  if (!KeyRows<PR_VectorKeyframe>(in, 38, track.scaleCount, track.scaleKeys)) return false;
  for (int k = 0; k < track.scaleCount; ++k) ReadVectorANM(in, static_cast<PR_VectorKeyframe*>(track.scaleKeys)[k]);
  return !in.failed;
}

static bool ReadTrackANB(PR_Span& in, R0CHR_AnimTrack& track) {
  if (!KeyRows<R0CHR_RotationKey>(in, 20, track.rotationCount, track.rotationKeys)) return false;
  // Copied as one block, so R0CHR_RotationKey must match the file's 20 bytes field for field, and
  // R0CHR_VectorKey below its 16.
  in.Take(track.rotationKeys, uint32_t(track.rotationCount) * 20);
  if (!KeyRows<R0CHR_VectorKey>(in, 16, track.positionCount, track.positionKeys)) return false;
  in.Take(track.positionKeys, uint32_t(track.positionCount) * 16);
  if (!KeyRows<R0CHR_VectorKey>(in, 16, track.scaleCount, track.scaleKeys)) return false;
  in.Take(track.scaleKeys, uint32_t(track.scaleCount) * 16);
  track.linearFlags = in.U32();
  return !in.failed;
}

// The shared frame of both formats: magic, motion count, then per motion a
// name of nameSize bytes, the track count, the last key time and the tracks.
static R0CHR_AnimData* ReadMotions(const char* fileName, const char* magic, uint32_t nameSize, int kind,
                                   const char* openFailure) {
  R0MemFile* file = fileName ? R0MemFileOpen(fileName) : nullptr;
  if (!file) {
    PR_Error(PR_ERROR_FILE, openFailure, fileName ? fileName : "");
    return nullptr;
  }
  PR_Span in = PR_MakeSpan(file->data, uint32_t(file->size));
  char head[3];
  in.Take(head, 3);
  const uint32_t count = in.U32();
  R0CHR_AnimData* data = nullptr;
  // A motion takes at least its name and 8 bytes more, 33 for ANM and 72 for ANB, which bounds
  // count before the array is sized from it.
  bool ok = !in.failed && !memcmp(head, magic, 3) && in.Holds(count, nameSize + 8);
  if (ok) ok = (data = PR_AllocArray<R0CHR_AnimData>(1)) != nullptr;
  if (ok) ok = count == 0 || (data->motions = PR_AllocArray<R0CHR_AnimMotion>(count)) != nullptr;
  // Set only once the array exists, as R0CHR_FreeMotionData walks up to this count.
  if (ok) data->motionCount = int32_t(count), data->kind = kind;
  for (uint32_t m = 0; ok && m < count; ++m) {
    R0CHR_AnimMotion& motion = data->motions[m];
    char name[64] = {};
    in.Take(name, nameSize);
    memcpy(motion.name, name, R0CHR_NAME - 1);
    const uint32_t tracks = in.U32();
    motion.lastKeyTime = in.S32();
    // Even a track without keys stores its three key counts, 12 bytes.
    ok = in.Holds(tracks, 12) && (tracks == 0 || (motion.tracks = PR_AllocArray<R0CHR_AnimTrack>(tracks)));
    if (ok) motion.trackCount = int32_t(tracks);
    for (uint32_t t = 0; ok && t < tracks; ++t)
      ok = kind == R0CHR_KIND_ANM ? ReadTrackANM(in, motion.tracks[t]) : ReadTrackANB(in, motion.tracks[t]);
  }
  R0MemFileClose(file);
  if (ok) return data;
  // data is null here when the header was refused. In a partial tree, the pointers not yet filled
  // must be null for this call.
  R0CHR_FreeMotionData(data);
  PR_Error(PR_ERROR_FILE, "Incorrect Motion data file", fileName);
  return nullptr;
}

R0CHR_AnimData* R0CHR_ReadMotionANM(const char* fileName) {
  return ReadMotions(fileName, "ANM", 25, R0CHR_KIND_ANM, "File failed to open");
}

R0CHR_AnimData* R0CHR_ReadMotionANB(const char* fileName) {
  return ReadMotions(fileName, "ANB", 64, R0CHR_KIND_ANB, "File open failed");
}

// Any other kind gives null without an error report.
R0CHR_AnimData* R0CHR_ReadMotionFile(const char* fileName, int kind) {
  if (kind == R0CHR_KIND_ANM) return R0CHR_ReadMotionANM(fileName);
  if (kind == R0CHR_KIND_ANB) return R0CHR_ReadMotionANB(fileName);
  return nullptr;
}
