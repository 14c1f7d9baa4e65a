// What the animation controllers call of the texture and UV tracks and their
// sets: lengths, types, rates and looping of a set's tracks, playing them,
// and preparing a stored track in place. These stand in until the tracks
// exist: a set has no tracks, and a stored track is only checked for room.
#pragma once
#include <cstdint>

struct R0Anim;
struct R0AnimTrackSet;

enum : int32_t { R0TRACK_TEXTURE = 5, R0TRACK_UV_SCROLL = 6, R0TRACK_KEYED_UV = 7, R0TRACK_SET = 8 };

uint32_t R0AnimGetTrackSetLength(const R0AnimTrackSet* set);
int32_t R0AnimGetTrackCount(const R0AnimTrackSet* set);
int32_t R0AnimGetTrackType(const R0AnimTrackSet* set, int32_t track);
uint32_t R0AnimGetTrackLength(const R0AnimTrackSet* set, int32_t track);
int R0AnimSetTrackLength(R0AnimTrackSet* set, int32_t track, uint32_t length);
float R0AnimGetTrackRate(const R0AnimTrackSet* set, int32_t track);  // milliseconds
int R0AnimSetTrackRate(R0AnimTrackSet* set, int32_t track, float ms);
bool R0AnimIsTrackSetTrackLooping(const R0AnimTrackSet* set, int32_t track);

int R0AnimUpdateTrack(R0Anim* controller, int32_t track, int32_t step, int32_t frame);
int R0AnimUpdateTrackSet(R0Anim* controller, int32_t step, int32_t frame);

// A stored track of the type (or a set) of `held` bytes prepared in place:
// 0, or -3010 when it does not hold together (then nothing is changed).
int R0AnimRelocateTrack(int32_t type, void* track, uint32_t held);
