// Making layer sounds: kit streams from a sound description (its embedded
// data, or a byte range of its named file in the resource location) or
// from a file in a location, and the record over them.
#include "R0Debug.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0Sound.h"
#include "R0SoundInternal.h"
#include "R0StringTable.h"

#include <windows.h>

enum : uint32_t {
  R0_SOUND_STREAM_FROM = 34464,  // embedded data of this many bytes or more is streamed
  R0_SOUND_UNRESOLVED = 22,      // the code a file that cannot be had is reported with
};

R0Sound* R0SoundCreate(SkSound* kitSound, uint16_t flags, R0SoundSyncCallback sync, R0SoundEndCallback end) {
  auto* sound = static_cast<R0Sound*>(R0MemoryAlloc(sizeof(R0Sound)));
  if (!sound) return nullptr;
  *sound = R0Sound{kitSound, 0, flags, false, 0, -1, nullptr, sync, end, false};
  return sound;
}

static uint32_t modeFor(uint16_t flags) {
  uint32_t mode = SK_LOWMEM;
  if (flags & SN_PARAM_3D) {
    mode |= SK_3D;
    if (!(flags & SN_PARAM_HARDWARE)) mode |= SK_SOFTWARE;
  }
  return mode;
}

static void reportFailure(int code) {
  R0DebugPrintf("FMOD_System_CreateStream() FAILED with error %d -- Possibly needs larger sound memory pool!\n", code);
}

// The stream, or null with the failure reported; a record when it is made.
static R0Sound* makeStream(const void* nameOrData, uint32_t mode, SkCreateInfo* info, uint16_t flags,
                           R0SoundSyncCallback sync, R0SoundEndCallback end) {
  SkSound* kitSound = nullptr;
  SkResult result = SkSystemCreateStream(R0SoundKit(), nameOrData, mode, info, &kitSound);
  if (result != SK_OK) {
    reportFailure(result);
    return nullptr;
  }
  R0Sound* sound = R0SoundCreate(kitSound, flags, sync, end);
  if (!sound) SkSoundRelease(kitSound);
  return sound;
}

// The full path of a file that exists in the location, and whether it is
// UTF-16.
static bool resolve(uint32_t location, const R0String* name, R0LocPath* full, const void** text, bool* wide) {
  if (!name || !R0LocGetFullPath(location, name, true, &full->s)) return false;
  uint32_t encoding = R0_STRING_ANSI;
  *text = R0StringGetTextPtr(&full->s, &encoding);
  *wide = encoding == R0_STRING_UTF16;
  return *text != nullptr;
}

// Whether bytes [offset, offset + length) lie inside the file.
static bool rangeInFile(const void* path, bool wide, int32_t offset, uint32_t length) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  BOOL found = wide ? GetFileAttributesExW(static_cast<const wchar_t*>(path), GetFileExInfoStandard, &data)
                    : GetFileAttributesExA(static_cast<const char*>(path), GetFileExInfoStandard, &data);
  if (!found || offset < 0) return false;
  uint64_t size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return uint64_t(offset) + length <= size;
}

R0Sound* R0SoundCreateStreamFromDesc(uint16_t flags, const R0SoundDesc* desc, R0SoundSyncCallback sync,
                                     R0SoundEndCallback end) {
  if (!desc) return nullptr;
  uint32_t mode = modeFor(flags);
  SkCreateInfo info{};
  info.size = sizeof info;
  info.length = desc->dataLength;
  if (desc->fileOffset == -1) {
    mode |= SK_OPENMEMORY;
    if (desc->dataLength >= R0_SOUND_STREAM_FROM) mode |= SK_CREATESTREAM;
    return makeStream(desc->data, mode, &info, flags, sync, end);
  }
  // A data range past the end of its file fails as an unresolved file does.
  R0LocPath full;
  const void* path;
  bool wide;
  if (!resolve(R0_LOC_RESOURCE_ID, R0StringTableGetString(desc->nameId), &full, &path, &wide) ||
      !rangeInFile(path, wide, desc->fileOffset, desc->dataLength)) {
    reportFailure(R0_SOUND_UNRESOLVED);
    return nullptr;
  }
  if (wide) mode |= SK_UNICODE;
  info.fileOffset = uint32_t(desc->fileOffset);
  return makeStream(path, mode | SK_CREATESTREAM, &info, flags, sync, end);
}

// The record takes the description's event table, so that the sound
// manager can run the events it passes at each sync point.
R0Sound* R0SoundCreateFromDesc(const R0SoundDesc* desc, uint16_t flags, R0SoundSyncCallback sync,
                               R0SoundEndCallback end) {
  R0Sound* sound = R0SoundCreateStreamFromDesc(flags, desc, sync, end);
  if (sound && desc->eventTableSize) sound->eventTable = desc->eventTable;
  return sound;
}

R0Sound* R0SoundCreateStreamFromFile(uint16_t flags, uint32_t location, const R0String* fileName,
                                     R0SoundSyncCallback sync, R0SoundEndCallback end) {
  R0LocPath full;
  const void* path;
  bool wide;
  if (!resolve(location, fileName, &full, &path, &wide)) return nullptr;
  uint32_t mode = modeFor(flags) | SK_CREATESTREAM | (wide ? uint32_t(SK_UNICODE) : 0u);
  return makeStream(path, mode, nullptr, flags, sync, end);
}

R0Sound* R0SoundCreateFromFile(uint32_t location, const R0String* fileName, uint16_t flags, R0SoundSyncCallback sync,
                               R0SoundEndCallback end) {
  return R0SoundCreateStreamFromFile(flags, location, fileName, sync, end);
}

void R0SoundRelease(R0Sound* sound) {
  if (!sound) return;
  R0SoundStop(sound);
  SkSoundRelease(sound->kitSound);
  int heap = R0MemoryFindHeap(sound);
  if (heap >= 0) R0MemoryFreeToHeap(sound, R0HeapID(heap));
}
