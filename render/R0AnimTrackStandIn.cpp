// Stands in until the texture and UV tracks exist: sets hold no tracks and
// stored tracks are checked only for the room of their records.
#include "R0AnimTrackStandIn.h"

uint32_t R0AnimGetTrackSetLength(const R0AnimTrackSet*) { return 0; }
int32_t R0AnimGetTrackCount(const R0AnimTrackSet*) { return 0; }
int32_t R0AnimGetTrackType(const R0AnimTrackSet*, int32_t) { return 0; }
uint32_t R0AnimGetTrackLength(const R0AnimTrackSet*, int32_t) { return 0; }
int R0AnimSetTrackLength(R0AnimTrackSet*, int32_t, uint32_t) { return 0; }
float R0AnimGetTrackRate(const R0AnimTrackSet*, int32_t) { return 0; }
int R0AnimSetTrackRate(R0AnimTrackSet*, int32_t, float) { return 0; }
bool R0AnimIsTrackSetTrackLooping(const R0AnimTrackSet*, int32_t) { return false; }
int R0AnimUpdateTrack(R0Anim*, int32_t, int32_t, int32_t) { return 0; }
int R0AnimUpdateTrackSet(R0Anim*, int32_t, int32_t) { return 0; }

int R0AnimRelocateTrack(int32_t type, void*, uint32_t held) {
  uint32_t record = type == R0TRACK_TEXTURE ? 24 : type == R0TRACK_UV_SCROLL ? 40 : type == R0TRACK_KEYED_UV ? 68 : 16;
  return held >= record ? 0 : -3010;
}
