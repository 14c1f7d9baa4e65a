// The kit's own input: DirectSound's capture of the default recording
// device into a looping buffer of one second, read from where the last
// read stopped up to the capture's read cursor.
#include "SkInternal.h"

struct SkCapture {
  IDirectSoundCapture8* device;
  IDirectSoundCaptureBuffer* buffer;
  uint32_t size;  // bytes in the buffer
  uint32_t at;    // next byte to read
};

static BOOL CALLBACK countOne(LPGUID guid, LPCSTR, LPCSTR, LPVOID count) {
  // The first entry, without a GUID, is the default device listed again.
  if (guid) ++*static_cast<int*>(count);
  return TRUE;
}

static int captureCountDrivers() {
  int count = 0;
  DirectSoundCaptureEnumerateA(countOne, &count);
  return count;
}

static void captureClose(void* opened) {
  auto* capture = static_cast<SkCapture*>(opened);
  if (!capture) return;
  if (capture->buffer) {
    capture->buffer->Stop();
    capture->buffer->Release();
  }
  if (capture->device) capture->device->Release();
  SkFree(capture);
}

static void* captureOpen(uint32_t rate, uint32_t bits) {
  auto* capture = static_cast<SkCapture*>(SkAllocZeroed(sizeof(SkCapture)));
  if (!capture) return nullptr;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = WORD(bits);
  format.nBlockAlign = WORD(bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  DSCBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwBufferBytes = format.nAvgBytesPerSec;
  desc.lpwfxFormat = &format;
  capture->size = desc.dwBufferBytes;
  if (FAILED(DirectSoundCaptureCreate8(nullptr, &capture->device, nullptr)) ||
      FAILED(capture->device->CreateCaptureBuffer(&desc, &capture->buffer, nullptr)) ||
      FAILED(capture->buffer->Start(DSCBSTART_LOOPING))) {
    captureClose(capture);
    return nullptr;
  }
  return capture;
}

static uint32_t captureRead(void* opened, void* out, uint32_t bytes) {
  auto* capture = static_cast<SkCapture*>(opened);
  DWORD cursor = 0, readCursor = 0;
  if (FAILED(capture->buffer->GetCurrentPosition(&cursor, &readCursor))) return 0;
  uint32_t ready = (readCursor + capture->size - capture->at) % capture->size;
  if (ready > bytes) ready = bytes;
  if (ready == 0) return 0;
  void *first, *second;
  DWORD firstLength, secondLength;
  if (FAILED(capture->buffer->Lock(capture->at, ready, &first, &firstLength, &second, &secondLength, 0))) return 0;
  CopyMemory(out, first, firstLength);
  if (second) CopyMemory(static_cast<uint8_t*>(out) + firstLength, second, secondLength);
  capture->buffer->Unlock(first, firstLength, second, secondLength);
  capture->at = (capture->at + ready) % capture->size;
  return ready;
}

const SkCapturePort* SkDirectSoundCapturePort() {
  static const SkCapturePort port = {captureCountDrivers, captureOpen, captureRead, captureClose};
  return &port;
}
