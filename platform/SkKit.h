// SkKit: the project's own small sound kit over DirectSound 8. A system of
// channels plays sounds decoded from PCM WAV, Ogg Vorbis and FLAC, read from
// a file (or one byte range of it) or from a block of memory; channels sit
// in channel groups, 3D channels are placed around one listener. Decoding,
// refilling and every notice happen inside SkSystemUpdate on the caller's
// thread; the kit keeps no thread of its own and allocates with malloc only.
// Without a sound device the kit plays into a silent output whose clock
// still runs. Every call answers an SkResult: 0 is success.
#pragma once
#include <cstdint>

typedef int SkResult;
enum : SkResult {
  SK_OK = 0,
  SK_ERR_INVALID_PARAM = 1,   // a null or out-of-range argument
  SK_ERR_INVALID_HANDLE = 2,  // a channel that ended, was stopped or never was
  SK_ERR_MEMORY = 3,
  SK_ERR_FILE_NOT_FOUND = 4,
  SK_ERR_FILE_BAD = 5,        // a byte range that lies outside its file, a read that failed
  SK_ERR_FORMAT = 6,          // no decoder knows the data, or it is damaged
  SK_ERR_NO_CHANNEL = 7,      // every channel is busy
  SK_ERR_INITIALIZED = 8,     // the system was started already
  SK_ERR_UNINITIALIZED = 9,   // the system was not started
  SK_ERR_OUTPUT = 10,         // the output could not be made at all
};

// Mode bits of a new sound.
enum : uint32_t {
  SK_LOOP_OFF = 0x1,
  SK_LOOP_NORMAL = 0x2,
  SK_2D = 0x8,                // not placed around the listener (the default)
  SK_3D = 0x10,               // placed around the listener; played mono
  SK_SOFTWARE = 0x40,         // mixed in software (the only mixing there is)
  SK_CREATESTREAM = 0x80,     // plays on one channel at a time (every sound decodes as it plays)
  SK_OPENUSER = 0x400,        // SkSystemCreateSound: an empty PCM sound of the kit's own memory
  SK_OPENMEMORY = 0x800,      // the name is a pointer to the data, which must outlive the sound
  SK_UNICODE = 0x1000000,     // the name is a UTF-16 path
  SK_LOWMEM = 0x8000000,      // keep no names or tags (none are kept)
};

enum : int { SK_CHANNEL_FREE = -1 };  // SkSystemPlaySound: any free channel

// Notices a channel callback receives.
enum SkCallbackType : int { SK_CALLBACK_END = 0, SK_CALLBACK_SYNCPOINT = 2 };

struct SkSystem;
struct SkSound;
struct SkChannelGroup;
struct SkSyncPoint;
// A channel handle; it goes stale when its channel ends or stops, and a
// stale handle never reaches the channel's next sound. 0 is no channel.
typedef uint32_t SkChannel;

// What a callback answers is ignored; index is the sync point's (sync notices).
typedef SkResult (*SkChannelCallback)(SkChannel channel, SkCallbackType type, int index);

// Sample formats of a user-created sound.
enum : int32_t { SK_FORMAT_PCM8 = 1, SK_FORMAT_PCM16 = 2 };

// Extra facts for SkSystemCreateStream: the data's length in bytes (the
// memory block's size, or the byte range's length, 0 for the rest of the
// file) and where in the file the data begins. A user-created sound takes
// its length, channels, rate and format from here. size must be 92.
struct SkCreateInfo {
  int32_t size;
  uint32_t length;
  uint32_t fileOffset;
  int32_t channels;
  int32_t rate;
  int32_t format;  // SK_FORMAT_PCM8 or SK_FORMAT_PCM16
  uint32_t reserved[17];
};
static_assert(sizeof(SkCreateInfo) == 92);

struct SkVector {
  float x, y, z;
};

// Bytes the kit holds now and the most it ever held.
SkResult SkMemoryGetStats(int* current, int* peak);

SkResult SkSystemCreate(SkSystem** system);
SkResult SkSystemInit(SkSystem* system, int maxChannels, uint32_t flags, void* extra);
SkResult SkSystemClose(SkSystem* system);    // stops every channel, closes the output
SkResult SkSystemRelease(SkSystem* system);  // closes, frees the groups and the system
SkResult SkSystemUpdate(SkSystem* system);   // refills, moves positions, delivers notices
SkResult SkSystemIsSilent(SkSystem* system, bool* silent);  // true: no sound device
// The distance factor is the number of world units in a metre.
SkResult SkSystemSet3DSettings(SkSystem* system, float dopplerScale, float distanceFactor, float rolloffScale);
SkResult SkSystemGet3DSettings(SkSystem* system, float* dopplerScale, float* distanceFactor, float* rolloffScale);
SkResult SkSystemSet3DListenerAttributes(SkSystem* system, int listener, const SkVector* position,
                                         const SkVector* velocity, const SkVector* forward, const SkVector* up);
SkResult SkSystemCreateStream(SkSystem* system, const void* nameOrData, uint32_t mode, SkCreateInfo* info,
                              SkSound** sound);
SkResult SkSystemCreateChannelGroup(SkSystem* system, const char* name, SkChannelGroup** group);
SkResult SkSystemGetMasterChannelGroup(SkSystem* system, SkChannelGroup** group);
SkResult SkSystemPlaySound(SkSystem* system, int channelIndex, SkSound* sound, bool paused, SkChannel* channel);

// SK_OPENUSER only: a silent sound of info's length, which SkSoundLock
// writes and reads and recording fills.
SkResult SkSystemCreateSound(SkSystem* system, const void* name, uint32_t mode, SkCreateInfo* info, SkSound** sound);

// Recording from the default input into a user-created sound of the same
// rate and format, mono. New input is copied into the sound by each update
// (and by every read of the record position); a looping recording wraps
// at the sound's end, any other stops there. One recording at a time.
SkResult SkSystemRecordStart(SkSystem* system, SkSound* sound, bool loop);
SkResult SkSystemRecordStop(SkSystem* system);
SkResult SkSystemGetRecordPosition(SkSystem* system, uint32_t* samples);  // where the next sample goes
SkResult SkSystemGetRecordNumDrivers(SkSystem* system, int* count);

// Where the input comes from. The kit's own reads DirectSound's capture;
// tests give their own.
struct SkCapturePort {
  int (*countDrivers)();
  void* (*open)(uint32_t rate, uint32_t bits);  // mono PCM; null when no input can be had
  uint32_t (*read)(void* capture, void* out, uint32_t bytes);  // input that came since, at most bytes
  void (*close)(void* capture);
};
void SkSetCapturePort(const SkCapturePort* port);  // null: the kit's own
const SkCapturePort* SkDirectSoundCapturePort();

SkResult SkSoundRelease(SkSound* sound);  // stops the channels that play it
SkResult SkSoundSetMode(SkSound* sound, uint32_t mode);  // SK_LOOP_OFF or SK_LOOP_NORMAL, for later plays
// A user-created sound's bytes [offset, offset + length): the part up to
// its end, and the part wrapped round to its start (null and 0 when none).
SkResult SkSoundLock(SkSound* sound, uint32_t offset, uint32_t length, void** first, void** second,
                     uint32_t* firstLength, uint32_t* secondLength);
SkResult SkSoundUnlock(SkSound* sound, void* first, void* second, uint32_t firstLength, uint32_t secondLength);
SkResult SkSoundGetMode(SkSound* sound, uint32_t* mode);
SkResult SkSoundGetLength(SkSound* sound, uint32_t* milliseconds);
SkResult SkSoundSetLoopPoints(SkSound* sound, uint32_t startMs, uint32_t endMs);  // [start, end)
SkResult SkSoundSet3DMinMaxDistance(SkSound* sound, float minDistance, float maxDistance);
SkResult SkSoundAddSyncPoint(SkSound* sound, uint32_t milliseconds, const char* name, SkSyncPoint** point);
SkResult SkSoundGetSyncPoint(SkSound* sound, int index, SkSyncPoint** point);
SkResult SkSoundGetSyncPointInfo(SkSound* sound, SkSyncPoint* point, char* name, int nameSize, uint32_t* milliseconds);
SkResult SkSoundDeleteSyncPoint(SkSound* sound, SkSyncPoint* point);  // the later points move down an index

SkResult SkChannelStop(SkChannel channel);  // no end notice
SkResult SkChannelSetPaused(SkChannel channel, bool paused);
SkResult SkChannelGetPaused(SkChannel channel, bool* paused);
SkResult SkChannelIsPlaying(SkChannel channel, bool* playing);
SkResult SkChannelSetVolume(SkChannel channel, float volume);  // 0 to 1
SkResult SkChannelGetVolume(SkChannel channel, float* volume);
SkResult SkChannelSetFrequency(SkChannel channel, float hertz);
SkResult SkChannelGetFrequency(SkChannel channel, float* hertz);
SkResult SkChannelSetMute(SkChannel channel, bool mute);
SkResult SkChannelSetMode(SkChannel channel, uint32_t mode);     // SK_LOOP_OFF or SK_LOOP_NORMAL
SkResult SkChannelSetLoopCount(SkChannel channel, int count);    // -1 forever
SkResult SkChannelSetPosition(SkChannel channel, uint32_t milliseconds);
SkResult SkChannelGetPosition(SkChannel channel, uint32_t* milliseconds);
SkResult SkChannelGetPCMPosition(SkChannel channel, uint32_t* samples);
SkResult SkChannelSetChannelGroup(SkChannel channel, SkChannelGroup* group);
SkResult SkChannelSet3DAttributes(SkChannel channel, const SkVector* position, const SkVector* velocity);
SkResult SkChannelSetUserData(SkChannel channel, void* data);
SkResult SkChannelGetUserData(SkChannel channel, void** data);
SkResult SkChannelSetCallback(SkChannel channel, SkCallbackType type, SkChannelCallback callback);

SkResult SkChannelGroupRelease(SkChannelGroup* group);  // its channels go to the master group
SkResult SkChannelGroupSetVolume(SkChannelGroup* group, float volume);
SkResult SkChannelGroupGetVolume(SkChannelGroup* group, float* volume);
SkResult SkChannelGroupOverrideVolume(SkChannelGroup* group, float volume);  // sets each channel's own
SkResult SkChannelGroupGetNumChannels(SkChannelGroup* group, int* count);
SkResult SkChannelGroupGetChannel(SkChannelGroup* group, int index, SkChannel* channel);
