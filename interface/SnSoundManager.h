// SnSoundManager: the pool of sound channels through which every sound of
// the game plays. It attaches resource and file sounds to channels chosen
// and stolen by priority, plays, pauses and stops them, keeps 3D sounds on
// the world objects they follow and the listener on its object, and
// reports channel events to each channel's callback. One global state.
#pragma once
#include "R0SoundRecord.h"
#include "SnChannelList.h"

class ObBase;

// One play as the play record keeps it: the sound, its channel and the
// channel's volume when it started.
struct SnPlayRecordEntry {
  SnSoundID sound;
  SnChannelID channel;
  float volume;
};
enum : uint32_t { SN_PLAY_RECORD_CAPACITY = 1024 };

// Result codes.
enum : int {
  SN_ERR_NO_GROUP = -8991,
  SN_ERR_FILE_PARAMETER_SET = -8992,
  SN_ERR_PLAY = -8993,
  SN_ERR_NO_SOUND = -8994,
  SN_ERR_NO_CHANNEL = -8995,
  SN_ERR_BUSY = -8997,
  SN_ERR_NONE_FREE = -8998,
  SN_ERR_ATTACH = -8999,
};

// Channel commands.
enum : int {
  SN_CMD_STOP = 1,
  SN_CMD_PAUSE = 2,
  SN_CMD_RESUME = 3,
  SN_CMD_RELEASE = 4,
  SN_CMD_MUTE = 5,
  SN_CMD_UNMUTE = 6,
};

class SnSoundManager {
public:
  // Life cycle
  static int  Init(uint32_t channels);
  static void Shutdown();
  static int  Update();      // per frame
  static void ReleaseAll();  // level change
  static int  Reset();       // level activation
  // Forgets a world object as listener and as any channel's 3D source.
  static void DetachObject(ObBase* object);

  // Listener and 3D settings
  static void        SetListenerObject(ObPosition* object);
  static ObPosition* GetListenerObject();
  static void        SetListenerVelocityEnabled(bool on);
  static void        SetRolloff(float scale);
  static float       GetGroupVolume(const char* name);
  static int         SetGroupVolume(const char* name, float volume);
  static int         OverrideGroupVolume(const char* name, float volume);
  static void        SetReservedValue(uint16_t value);
  static uint16_t    GetReservedValue();
  static void        SetReservedChannels(SnChannelID* first, SnChannelID* last);
  static void        GetReservedChannels(SnChannelID* first, SnChannelID* last);

  // Attaching and playing; channel is in/out.
  static int AttachSound(SnSound* sound, SnChannelID* channel, const SnSoundSettings* settings, uint16_t priority,
                         bool autoRelease, ObPosition* object);
  static int AttachSoundByID(SnSoundID id, SnChannelID* channel, uint32_t parameterSetId, uint16_t priority,
                             bool autoRelease, ObPosition* object);
  static int AttachSoundByIDWithParams(SnSoundID id, SnChannelID* channel, const SnSoundSettings* settings,
                                       uint16_t priority, bool autoRelease, ObPosition* object);
  static int AttachSoundFile(uint32_t location, const UtString* name, SnChannelID* channel,
                             const SnSoundSettings* settings, uint16_t priority, bool autoRelease, ObPosition* object);
  static int AttachFileBySettings(uint32_t location, const UtString* name, SnChannelID* channel,
                                  uint32_t parameterSetId, uint16_t priority, bool autoRelease, ObPosition* object);
  static int AttachFile(uint32_t location, const UtString* name, SnChannelID* channel,
                        const SnSoundSettings* settings, uint16_t priority, bool autoRelease, ObPosition* object);
  static int PlaySound(SnSoundID id, SnChannelID* channel, uint32_t parameterSetId, uint16_t priority,
                       bool autoRelease, ObPosition* object);
  static int PlaySoundWithParams(SnSoundID id, SnChannelID* channel, const SnSoundSettings* settings,
                                 uint16_t priority, bool autoRelease, ObPosition* object);
  static int PlayFileBySettings(uint32_t location, const UtString* name, SnChannelID* channel,
                                uint32_t parameterSetId, uint16_t priority, bool autoRelease, ObPosition* object);
  static int PlayFile(uint32_t location, const UtString* name, SnChannelID* channel, const SnSoundSettings* settings,
                      uint16_t priority, bool autoRelease, ObPosition* object);
  // The channel played on, or 0xFFFF on any failure.
  static SnChannelID PlaySoundDefault(SnSoundID id, ObPosition* object);
  static int         PlayChannel(SnChannelID channel);

  // Channel commands; 0xFFFF is every channel with a sound attached.
  static int ChannelCommand(int command, SnChannelID channel);
  static int StopChannel(SnChannelID channel);
  static int PauseChannel(SnChannelID channel);
  static int ResumeChannel(SnChannelID channel);
  static int ReleaseChannel(SnChannelID channel);
  static int SetMute(SnChannelID channel, bool on);
  static int Set3DPosition(SnChannelID channel, const MpVector3D* position);
  static int Set3DObject(SnChannelID channel, ObPosition* object);

  // Per-channel accessors; a missing channel gives the documented value.
  static float             GetChannelVolume(SnChannelID channel);
  static int               SetChannelVolume(SnChannelID channel, float volume);
  static int               SetChannelGroup(SnChannelID channel, const char* name);
  static int               GetChannelLoopCount(SnChannelID channel);
  static int               SetChannelLoopCount(SnChannelID channel, int count);
  static bool              GetChannelUserFlag(SnChannelID channel);
  static int               SetChannelUserFlag(SnChannelID channel, bool on);
  static SnChannelCallback GetChannelCallback(SnChannelID channel);
  static int               SetChannelCallback(SnChannelID channel, SnChannelCallback callback);
  static uint32_t          GetChannelUserData(SnChannelID channel);
  static int               SetChannelUserData(SnChannelID channel, uint32_t userData);
  static void              GetPlayRange(SnChannelID channel, int32_t* start, int32_t* end);
  static int               SetPlayRange(SnChannelID channel, int32_t start, int32_t end);
  static void              GetLoopRange(SnChannelID channel, int32_t* start, int32_t* end);
  static int               SetLoopRange(SnChannelID channel, int32_t start, int32_t end);
  static int               GetChannelFrequency(SnChannelID channel);
  static int               SetChannelFrequency(SnChannelID channel, int hertz);
  static bool              IsChannel3D(SnChannelID channel);
  static void              GetChannel3DDistances(SnChannelID channel, float* minimum, float* maximum);
  static SnSoundID         GetSoundID(SnChannelID channel);
  static uint16_t          GetChannelPriority(SnChannelID channel);
  static int32_t           GetChannelPosition(SnChannelID channel);
  static bool              IsChannelPlaying(SnChannelID channel);
  static int32_t           GetChannelLength(SnChannelID channel);

  // Recording and the system mixer, passed on unchanged.
  static bool     RecordToFileStart(uint32_t location, const R0String* path, float limitSeconds, uint32_t rate,
                                    uint32_t bits, bool playThrough, R0SoundRecordEndCallback end,
                                    R0SoundRecordDataCallback data, uint32_t callbackChunk, float bufferSeconds);
  static bool     RecordStart(float limitSeconds, uint32_t rate, uint32_t bits, R0SoundRecordDataCallback data,
                              uint32_t callbackChunk);
  static bool     RecordStop();
  static bool     HasRecordDevice();
  static uint32_t GetMicVolume();
  static bool     SetMicVolume(uint32_t level);
  static uint32_t GetSpeakerVolume();
  static bool     SetWaveVolume(uint32_t level);

  // Notices from the sound layer, delivered inside its update.
  static void SyncPointCallback(const char* name, int nameLength, R0Sound* sound);
  static void EndCallback(R0Sound* sound);
  static bool IsGlobalMute();

  // The play record, for tests: on empties it and starts keeping every play
  // that starts (the first SN_PLAY_RECORD_CAPACITY of them; the count goes
  // on), off stops it. Kept apart from the heaps, so level changes keep it.
  static void                     SetPlayRecord(bool on);
  static uint32_t                 GetPlayCount();
  static const SnPlayRecordEntry* GetPlay(uint32_t index);  // null past the kept plays
};
