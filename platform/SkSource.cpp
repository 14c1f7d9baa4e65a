// Byte sources of the decoders: one byte range of a file, opened afresh for
// each channel that plays it, or a block of the caller's memory.
#include "SkInternal.h"

#include <cstring>

// Opens what the sound names; a range that does not lie inside its file is
// refused rather than read past.
SkResult SkSourceOpen(SkSource* source, const SkSound* sound) {
  *source = SkSource{INVALID_HANDLE_VALUE, nullptr, 0, 0, 0};
  if (sound->mode & (SK_OPENMEMORY | SK_OPENUSER)) {
    source->memory = sound->memory;
    source->size = sound->length;
    return SK_OK;
  }
  HANDLE file = (sound->mode & SK_UNICODE)
                    ? CreateFileW(static_cast<const wchar_t*>(sound->name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr)
                    : CreateFileA(static_cast<const char*>(sound->name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SK_ERR_FILE_NOT_FOUND;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > INT32_MAX || sound->offset > size.QuadPart) {
    CloseHandle(file);
    return SK_ERR_FILE_BAD;
  }
  uint32_t rest = uint32_t(size.QuadPart) - sound->offset;
  if (sound->length > rest) {
    CloseHandle(file);
    return SK_ERR_FILE_BAD;
  }
  source->file = file;
  source->base = sound->offset;
  source->size = sound->length ? sound->length : rest;
  SetFilePointer(file, LONG(source->base), nullptr, FILE_BEGIN);
  return SK_OK;
}

uint32_t SkSourceRead(SkSource* source, void* out, uint32_t bytes) {
  uint32_t left = source->size - source->at;
  if (bytes > left) bytes = left;
  if (source->memory) {
    std::memcpy(out, source->memory + source->at, bytes);
    source->at += bytes;
    return bytes;
  }
  DWORD got = 0;
  if (!ReadFile(source->file, out, bytes, &got, nullptr)) got = 0;
  source->at += got;
  return got;
}

bool SkSourceSeek(SkSource* source, uint32_t position) {
  if (position > source->size) return false;
  if (!source->memory &&
      SetFilePointer(source->file, LONG(source->base + position), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return false;
  source->at = position;
  return true;
}

void SkSourceClose(SkSource* source) {
  if (source->file != INVALID_HANDLE_VALUE) CloseHandle(source->file);
  source->file = INVALID_HANDLE_VALUE;
}
