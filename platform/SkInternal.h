// The kit's records, shared by its files and seen by no caller: byte
// sources, decoders, the output and its voices, sounds, channels, groups and
// the one system.
#pragma once
#include "SkKit.h"

#include <windows.h>
#include <mmsystem.h>  // the wave format DirectSound takes
#include <dsound.h>

#include <cstdint>

// Memory of the kit, counted for SkMemoryGetStats; malloc underneath, never
// the program's operator new, so that no caller's heap is touched.
void* SkAlloc(uint32_t size);
void* SkAllocZeroed(uint32_t size);
void  SkFree(void* block);

// One byte range of a file or a block of memory, read from its start.
struct SkSource {
  HANDLE file;
  const uint8_t* memory;
  uint32_t base;  // where the range begins in the file
  uint32_t size;  // bytes in the range
  uint32_t at;    // read position inside the range
};
SkResult SkSourceOpen(SkSource* source, const SkSound* sound);
uint32_t SkSourceRead(SkSource* source, void* out, uint32_t bytes);
bool     SkSourceSeek(SkSource* source, uint32_t position);
void     SkSourceClose(SkSource* source);

// A decoder hands out 16-bit frames of its source's channels.
struct SkDecoder;
struct SkDecoderOps {
  uint32_t (*read)(SkDecoder* decoder, int16_t* out, uint32_t frames);  // fewer at the end or on damage
  bool (*seek)(SkDecoder* decoder, uint32_t frame);
  void (*close)(SkDecoder* decoder);
};
struct SkDecoder {
  const SkDecoderOps* ops;
  SkSource source;
  uint32_t rate;
  uint32_t channels;  // 1 or 2
  uint32_t frames;    // length
  void* state;        // the format's own
};
// Each tries the source from its start: SK_ERR_FORMAT when it is not theirs.
SkResult SkWavOpen(SkDecoder* decoder);
SkResult SkOggOpen(SkDecoder* decoder);
SkResult SkFlacOpen(SkDecoder* decoder);
SkResult SkPcmOpen(SkDecoder* decoder, const SkSound* sound);  // a user-created sound's raw samples
SkResult SkDecoderOpen(const SkSound* sound, SkDecoder** decoder);
void     SkDecoderClose(SkDecoder* decoder);

// The device: DirectSound with its listener, or nothing at all (silent).
struct SkOutput {
  IDirectSound8* device;
  IDirectSoundBuffer* primary;
  IDirectSound3DListener* listener;
};
SkResult SkOutputOpen(SkOutput* output);
void     SkOutputClose(SkOutput* output);

// One channel's way out: a looping DirectSound buffer refilled ahead of its
// play cursor, or a clock alone. played counts frames consumed since the
// last reset, whichever it is.
struct SkVoice {
  IDirectSoundBuffer* buffer;
  IDirectSound3DBuffer* buffer3d;
  uint32_t frames;  // ring length
  uint32_t channels;
  float frequency;
  bool running;
  uint32_t lastCursor;
  LARGE_INTEGER lastTick;
  double played;
};
void     SkVoiceOpen(SkOutput* output, SkVoice* voice, uint32_t rate, uint32_t channels, bool is3d);
void     SkVoiceClose(SkVoice* voice);
void     SkVoiceWrite(SkVoice* voice, uint64_t at, const int16_t* samples, uint32_t frames);
uint64_t SkVoicePlayed(SkVoice* voice);
void     SkVoiceRun(SkVoice* voice, bool run);
void     SkVoiceReset(SkVoice* voice);  // stopped, cursor and count back to 0
void     SkVoiceSetVolume(SkVoice* voice, float volume);
void     SkVoiceSetFrequency(SkVoice* voice, float hertz);
void     SkVoiceSet3D(SkVoice* voice, const SkVector* position, const SkVector* velocity);
void     SkVoiceSet3DDistances(SkVoice* voice, float minDistance, float maxDistance);

struct SkSyncPoint {
  uint32_t frame;
  uint32_t milliseconds;
  char name[256];
};

struct SkSound {
  uint32_t mode;
  void* name;              // a copy of the file name (UTF-16 with SK_UNICODE)
  const uint8_t* memory;   // SK_OPENMEMORY
  uint32_t offset, length;
  uint32_t rate, channels, frames;
  uint32_t loopStart, loopEnd;  // frames, end exclusive
  float minDistance, maxDistance;
  SkSyncPoint** points;
  int pointCount, pointRoom;
  uint8_t* user;          // SK_OPENUSER: the kit's own samples (memory points here)
  uint32_t bytesPerSample;
};

// A stretch of the ring: count frames from voice frame at are source frames
// from frame on. Loops make several.
struct SkSegment {
  uint64_t at;
  uint32_t frame;
  uint32_t count;
};
enum : int { SK_SEGMENTS = 64 };

struct SkChannelSlot {
  bool used;
  uint32_t generation;
  SkSound* sound;
  SkDecoder* decoder;
  SkVoice voice;
  SkChannelGroup* group;
  bool paused, muted;
  float volume, frequency;
  uint32_t loopMode;
  int loopCount;
  void* userData;
  SkChannelCallback callbacks[3];
  uint32_t readFrame;   // next source frame to decode
  bool ended;           // the source is written out; endAt marks where
  uint64_t endAt;
  uint64_t written;     // voice frames written since the last reset
  uint64_t checked;     // voice frames whose notices were delivered
  uint64_t silence;     // silent frames written after the end
  SkSegment segments[SK_SEGMENTS];
  int segmentFirst, segmentCount;
};

struct SkChannelGroup {
  float volume;
  bool master;
  char* name;
  SkChannelGroup* next;
};

struct SkSystem {
  bool started;
  bool silent;
  SkOutput output;
  SkChannelSlot* channels;
  int channelCount;
  SkChannelGroup master;
  SkChannelGroup* groups;
  float doppler, distanceFactor, rolloff;
  // Recording
  SkSound* recordSound;
  bool recordLoop;
  uint32_t recordAt;  // bytes into the sound
  void* capture;
};

// Copies the input that came since the last call into the recording sound.
void SkRecordPull(SkSystem* system);
void SkRecordEnd(SkSystem* system);

SkSystem*      SkCurrentSystem();
SkChannelSlot* SkChannelFind(SkChannel channel);  // null when stale
SkChannel      SkChannelHandle(const SkChannelSlot* slot);
void           SkChannelApplyVolume(SkChannelSlot* slot);
void           SkChannelFree(SkChannelSlot* slot);
void           SkChannelUpdate(SkChannelSlot* slot);
uint32_t       SkFramesFromMs(uint32_t milliseconds, uint32_t rate);
uint32_t       SkMsFromFrames(uint64_t frames, uint32_t rate);
