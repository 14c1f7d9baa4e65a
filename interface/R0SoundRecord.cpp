// The recorder over the kit's recording calls. The kit fills a looping
// sound of two chunks; each frame the recorder works out how many samples
// came in since (the record position moved on, modulo the ring) and passes
// every whole chunk on, to the file and to the data callback, each from its
// own place in the ring. Counting what came in, rather than comparing ring
// offsets, keeps a chunk still pending at a wrap, and the limit, exact.
#include "R0SoundRecord.h"

#include "R0Debug.h"
#include "R0File.h"
#include "R0SoundInternal.h"
#include "R0Thread.h"

#include <cstring>

namespace {

struct R0RecordState {
  bool active;
  SkSound* sound;
  uint32_t bits;
  uint32_t rate;
  int64_t limit;  // samples, -1 none
  uint32_t chunk;  // samples per file chunk; the ring holds two
  R0File* file;
  SkChannel playThrough;
  float playThroughFrequency;
  uint32_t lastRecordPosition, lastPlayPosition;
  R0SoundRecordEndCallback endCallback;
  R0SoundRecordDataCallback dataCallback;
  uint32_t callbackChunk;
  // Samples that came in so far, where the ring stood when last looked at,
  // and how many of them the file and the data callback were given.
  uint64_t recorded;
  uint32_t ringPosition;
  uint64_t written, handedOut;
};

R0RecordState g_record{};

uint32_t ring() { return 2 * g_record.chunk; }
uint32_t bytesOf(uint64_t samples) { return uint32_t(samples * (g_record.bits / 8)); }

void put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

// The 44-byte header of a mono PCM file holding `samples`.
void writeHeader(uint64_t samples) {
  uint8_t header[44];
  uint32_t data = bytesOf(samples), block = g_record.bits / 8;
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, 36 + data);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);
  put16(header + 22, 1);
  put32(header + 24, g_record.rate);
  put32(header + 28, g_record.rate * block);
  put16(header + 32, block);
  put16(header + 34, g_record.bits);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, data);
  R0FileWrite(g_record.file, header, 1, sizeof header);
}

// What the recording may pass on: what came in, but never past the limit.
uint64_t available() {
  if (g_record.limit >= 0 && g_record.recorded > uint64_t(g_record.limit)) return uint64_t(g_record.limit);
  return g_record.recorded;
}

// Counts the input that came in since the last look.
void catchUp() {
  uint32_t position = 0;
  if (SkSystemGetRecordPosition(R0SoundKit(), &position) != SK_OK) return;
  g_record.recorded += (position + ring() - g_record.ringPosition) % ring();
  g_record.ringPosition = position;
}

// Lends `samples` samples of the ring from sample `from` (counted from the
// start of the recording) to f. Chunk sizes divide the ring, so no span
// handed out crosses its end.
template <class F> void lend(uint64_t from, uint32_t samples, F f) {
  void *first, *second;
  uint32_t firstLength, secondLength;
  if (SkSoundLock(g_record.sound, bytesOf(from % ring()), bytesOf(samples), &first, &second, &firstLength,
                  &secondLength) != SK_OK)
    return;
  f(first, firstLength);
  SkSoundUnlock(g_record.sound, first, second, firstLength, secondLength);
}

void writeSamples(uint32_t samples) {
  if (g_record.file)
    lend(g_record.written, samples, [](void* data, uint32_t bytes) { R0FileWrite(g_record.file, data, 1, bytes); });
  g_record.written += samples;
}

void handOut(uint32_t samples, bool final) {
  lend(g_record.handedOut, samples, [&](void* data, uint32_t bytes) {
    g_record.dataCallback(data, bytes, bytes / (g_record.bits / 8), final);
  });
  g_record.handedOut += samples;
}

// Every whole chunk that came in and was not passed on yet.
void passWholeChunks() {
  while (available() - g_record.written >= g_record.chunk) writeSamples(g_record.chunk);
  if (g_record.dataCallback)
    while (available() - g_record.handedOut >= g_record.callbackChunk) handOut(g_record.callbackChunk, false);
}

// Nudges the play-through's speed: slower when it comes closer than 15 ms
// to the input, faster when it falls more than 30 ms behind.
void correctDrift(uint32_t recordPosition) {
  uint32_t playPosition = 0;
  if (SkChannelGetPCMPosition(g_record.playThrough, &playPosition) != SK_OK) return;
  if (playPosition != g_record.lastPlayPosition && recordPosition != g_record.lastRecordPosition) {
    int64_t d = int64_t(playPosition) - int64_t(recordPosition), t = int64_t(g_record.rate) * 15 / 1000;
    float frequency = g_record.playThroughFrequency;
    if (d > -t) frequency -= 1000.0f;
    else if (d < -2 * t) frequency += 1000.0f;
    SkChannelSetFrequency(g_record.playThrough, frequency);
  }
  g_record.lastPlayPosition = playPosition;
  g_record.lastRecordPosition = recordPosition;
}

void freeState() {
  if (g_record.playThrough) SkChannelStop(g_record.playThrough);
  if (g_record.sound) SkSoundRelease(g_record.sound);
  if (g_record.file) R0FileClose(g_record.file);
  g_record = R0RecordState{};
}

// Waits until the first input arrived, at most one chunk's time.
bool waitForInput() {
  uint32_t position = 0, waited = 0, patience = uint32_t(uint64_t(g_record.chunk) * 1000 / g_record.rate);
  for (;;) {
    SkSystemGetRecordPosition(R0SoundKit(), &position);
    if (position != 0 || waited >= patience) return position != 0;
    R0ThreadSleep(1);
    ++waited;
  }
}

bool startPlayThrough() {
  SkSoundSetMode(g_record.sound, SK_LOOP_NORMAL);
  if (!waitForInput() || SkSystemPlaySound(R0SoundKit(), SK_CHANNEL_FREE, g_record.sound, false,
                                           &g_record.playThrough) != SK_OK) {
    g_record.playThrough = 0;
    freeState();
    R0DebugPrintf("ERROR: R0SoundRecordToFileStart() failed to play duplex sound\n");
    return false;
  }
  SkChannelGetFrequency(g_record.playThrough, &g_record.playThroughFrequency);
  return true;
}

// Every start: a fresh state, the ring, the file and the kit's recording.
bool start(uint32_t location, const R0String* path, float limitSeconds, uint32_t rate, uint32_t bits,
           R0SoundRecordEndCallback end, R0SoundRecordDataCallback data, uint32_t callbackChunk,
           float bufferSeconds) {
  R0SoundRecordStop();
  SkSystem* kit = R0SoundKit();
  uint32_t chunk = uint32_t(float(rate) * (bufferSeconds > 0.0f ? bufferSeconds : 2.0f));
  // A callback chunk that does not divide the ring would straddle its wrap.
  if (!kit || rate == 0 || chunk == 0 || (data && (callbackChunk == 0 || 2 * chunk % callbackChunk))) return false;
  g_record.bits = bits == 16 ? 16 : 8;
  g_record.rate = rate;
  g_record.limit = limitSeconds < 0.0f ? -1 : int64_t(limitSeconds * float(rate));
  g_record.chunk = chunk;

  SkCreateInfo info{};
  info.size = sizeof info;
  info.length = bytesOf(ring());
  info.channels = 1;
  info.rate = int32_t(rate);
  info.format = g_record.bits == 16 ? SK_FORMAT_PCM16 : SK_FORMAT_PCM8;
  if (SkSystemCreateSound(kit, nullptr, SK_OPENUSER | SK_2D | SK_SOFTWARE, &info, &g_record.sound) != SK_OK) {
    g_record = R0RecordState{};
    return false;
  }
  if (path) {
    g_record.file = R0FileOpen(location, path, R0_FILE_CREATE);
    if (!g_record.file) {
      freeState();
      return false;
    }
    writeHeader(g_record.limit < 0 ? 0 : uint64_t(g_record.limit));
  }
  g_record.endCallback = end;
  g_record.dataCallback = data;
  g_record.callbackChunk = callbackChunk;
  if (SkSystemRecordStart(kit, g_record.sound, true) != SK_OK) {
    freeState();
    return false;
  }
  g_record.active = true;
  return true;
}

}  // namespace

bool R0SoundRecordToFileStart(uint32_t location, const R0String* path, float limitSeconds, uint32_t rate,
                              uint32_t bits, bool playThrough, R0SoundRecordEndCallback end,
                              R0SoundRecordDataCallback data, uint32_t callbackChunk, float bufferSeconds) {
  if (!start(location, path, limitSeconds, rate, bits, end, data, callbackChunk, bufferSeconds)) return false;
  return !playThrough || startPlayThrough();
}

bool R0SoundRecordStart(float limitSeconds, uint32_t rate, uint32_t bits, R0SoundRecordDataCallback data,
                        uint32_t callbackChunk) {
  if (!start(0, nullptr, limitSeconds, rate, bits, nullptr, data, callbackChunk, 2.0f)) return false;
  SkSoundSetMode(g_record.sound, SK_LOOP_NORMAL);
  return true;
}

int R0SoundRecordUpdate() {
  if (!g_record.active) return 0;
  catchUp();
  if (g_record.playThrough) correctDrift(g_record.ringPosition);
  passWholeChunks();
  if (g_record.limit >= 0 && g_record.recorded >= uint64_t(g_record.limit)) R0SoundRecordStop();
  return 0;
}

bool R0SoundRecordStop() {
  if (!g_record.active) return true;
  catchUp();
  bool limitReached = g_record.limit >= 0 && g_record.recorded >= uint64_t(g_record.limit);
  if (g_record.playThrough) SkChannelStop(g_record.playThrough);
  g_record.playThrough = 0;
  SkSystemRecordStop(R0SoundKit());

  passWholeChunks();
  if (g_record.dataCallback) {
    uint32_t tail = uint32_t(available() - g_record.handedOut);
    if (tail) handOut(tail, limitReached);
    else if (limitReached) g_record.dataCallback(nullptr, 0, 0, true);
  }
  if (g_record.file) {
    writeSamples(uint32_t(available() - g_record.written));
    R0FileSeek(g_record.file, 0, 0);
    writeHeader(g_record.written);
  }
  R0SoundRecordEndCallback end = g_record.endCallback;
  freeState();
  if (end) end(limitReached);
  return true;
}

bool R0SoundHasRecordDevice() {
  int count = 0;
  return R0SoundKit() && SkSystemGetRecordNumDrivers(R0SoundKit(), &count) == SK_OK && count > 0;
}

bool R0SoundIsRecording() { return g_record.active; }
