// R0Sound: the engine's thin layer over the sound kit. It starts and stops
// the kit, pauses and resumes everything while the program is in the
// background, makes kit streams from sound descriptions and files, plays
// them with a channel's parameters and ranges, reports the end of playback
// and named sync points back to its owner inside R0SoundSystemUpdate, keeps
// named channel groups, and moves the 3D listener.
#pragma once
#include <cstdint>

#include "R0SoundDesc.h"
#include "R0String.h"
#include "SkKit.h"
#include "SnSoundParams.h"

#include "MpVector3D.h"
struct R0Sound;

typedef void (*R0SoundSyncCallback)(const char* name, int nameLength, R0Sound* sound);
typedef void (*R0SoundEndCallback)(R0Sound* sound);

// A layer sound, allocated in the caller's heap.
struct R0Sound {
  SkSound* kitSound;
  SkChannel kitChannel;      // 0 until first played; kept afterwards
  uint16_t flags;            // SN_PARAM_3D, SN_PARAM_HARDWARE
  bool mute;
  int32_t lastSyncPosition;  // milliseconds up to which the event table was scanned; 0 at each play
  int32_t frequency;         // applied at play time; -1 when none
  void* eventTable;
  R0SoundSyncCallback syncCallback;
  R0SoundEndCallback endCallback;
  // The play end was reported: the silenced channel's own end, later, is
  // the same playback ending and is not reported again.
  bool playEndReported;
};

// A sound's play range and loop range in milliseconds; -1 ends mean its end.
struct R0SoundRanges {
  int32_t playStart, playEnd;
  int32_t loopStart, loopEnd;
};

// The sync point whose notice silences the channel and ends its playback.
inline constexpr const char* R0_SOUND_END_PLAY_OFFSET = "***EndPlayOffset***";

// System
int  R0SoundSystemInit();  // 0, or -1 when started already or when the kit cannot start
int  R0SoundSystemUninit();
int  R0SoundSystemUpdate();  // the kit's notices arrive in here
void R0SoundSystemPause();
void R0SoundSystemResume();
void R0SoundGetMemoryStats(int* current, int* peak);
void R0SoundSetListener(const MpVector3D* position, const MpVector3D* velocity, const MpVector3D* forward,
                        const MpVector3D* up);
void R0SoundSetRolloff(float scale);
bool R0SoundReservedStub();

// Creation and release
R0Sound* R0SoundCreate(SkSound* kitSound, uint16_t flags, R0SoundSyncCallback sync, R0SoundEndCallback end);
R0Sound* R0SoundCreateFromDesc(const R0SoundDesc* desc, uint16_t flags, R0SoundSyncCallback sync,
                               R0SoundEndCallback end);
R0Sound* R0SoundCreateStreamFromDesc(uint16_t flags, const R0SoundDesc* desc, R0SoundSyncCallback sync,
                                     R0SoundEndCallback end);
R0Sound* R0SoundCreateFromFile(uint32_t location, const R0String* fileName, uint16_t flags, R0SoundSyncCallback sync,
                               R0SoundEndCallback end);
R0Sound* R0SoundCreateStreamFromFile(uint16_t flags, uint32_t location, const R0String* fileName,
                                     R0SoundSyncCallback sync, R0SoundEndCallback end);
void     R0SoundRelease(R0Sound* sound);

// Playing
bool    R0SoundPlay(R0Sound* sound, const SnSoundParams* params, const MpVector3D* position,
                    const R0SoundRanges* ranges, const char* groupName);
void    R0SoundApplyParams(const MpVector3D* position, const SnSoundParams* params, R0Sound* sound,
                           const R0SoundRanges* ranges);
void    R0SoundStop(R0Sound* sound);
void    R0SoundPause(R0Sound* sound);
void    R0SoundResume(R0Sound* sound);
void    R0SoundSetVolume(R0Sound* sound, float volume);
void    R0SoundSetLoopCount(R0Sound* sound, int count);
void    R0SoundSetMute(R0Sound* sound, bool on);
int     R0SoundGetFrequency(R0Sound* sound);
void    R0SoundSetFrequency(R0Sound* sound, int hertz);
bool    R0SoundIsPlaying(R0Sound* sound);
int32_t R0SoundGetPosition(R0Sound* sound);
int32_t R0SoundGetLength(R0Sound* sound);
bool    R0SoundSet3DPosition(R0Sound* sound, const MpVector3D* position, const MpVector3D* velocity);
void    R0SoundSetLoopPoints(R0Sound* sound, int32_t start, int32_t end);

// Channel groups; a null name is the master group.
SkChannelGroup* R0SoundGetGroup(const char* name);
void            R0SoundSetGroup(R0Sound* sound, const char* name);
float           R0SoundGetGroupVolume(const char* name);
bool            R0SoundSetGroupVolume(const char* name, float volume);
bool            R0SoundOverrideGroupVolume(const char* name, float volume);

// What the sound manager reads and keeps per sound.
int32_t R0SoundGetLastSyncPosition(const R0Sound* sound);
void    R0SoundSetLastSyncPosition(R0Sound* sound, int32_t milliseconds);
void*   R0SoundGetEventTable(const R0Sound* sound);
