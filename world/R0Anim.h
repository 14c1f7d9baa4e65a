// Animation controllers: one animation of one draw object along a frame axis
// (its time range, length, rate, blend-in and timed keys), the sets a draw
// object keeps them in, and their flat relocatable forms. The same record
// with its keys is the generic timed key list of the sound layer's event
// tables and the spline code.
#pragma once
#include "R0AnimRecord.h"

#include <cstddef>
#include <cstdint>

struct R0AnimSet {
  uint32_t count;
  R0Anim** anims;
};
static_assert(sizeof(R0AnimSet) == 8);

R0Anim* R0AnimCreate(int32_t kind);
void R0AnimFree(R0Anim* anim);
R0Anim* R0AnimCopy(const R0Anim* anim);

void R0AnimSetBlend(R0Anim* anim, bool on);
bool R0AnimIsBlending(const R0Anim* anim);
void R0AnimSetMode(R0Anim* anim, uint8_t mode);
void R0AnimSetRange(R0Anim* anim, uint32_t start, uint32_t end);
void R0AnimSetName(R0Anim* anim, const char* name);
int32_t R0AnimGetKind(const R0Anim* anim);
uint32_t R0AnimGetKey(const R0Anim* anim);
int32_t R0AnimGetKeyCount(const R0Anim* anim);
uint32_t R0AnimGetFlags(const R0Anim* anim);
int32_t R0AnimGetLength(const R0Anim* anim);
void R0AnimSetLength(R0Anim* anim, int32_t length);
R0AnimKey* R0AnimGetDefaultKey(const R0Anim* anim);
int32_t R0AnimGetPosition(const R0Anim* anim);

// In thousandths of a time unit per frame. Setting recomputes the length as
// (end - start - 1) / rate, truncated; a rate of 0 gives length 0.
float R0AnimGetRate(const R0Anim* anim);
void R0AnimSetRate(R0Anim* anim, float thousandths);

// Frees the keys only when the controller owned them; it owns the new ones.
void R0AnimSetKeyCount(R0Anim* anim, int32_t count);
// 0, or -1 for an index outside the key count.
int R0AnimSetKey(R0Anim* anim, int32_t i, uint32_t time, uint32_t selector, void* reference, uint32_t size);
int R0AnimSetDefaultKey(R0Anim* anim, uint32_t selector, void* reference, uint32_t size);

// The next key a step of `step` frames from `position` reaches, or null;
// *next is where the step stops short (the following key) or ends.
R0AnimKey* R0AnimGetKeyAtTime(const R0Anim* anim, int32_t position, int32_t step, int32_t* next);

// Flat blocks. Serialising without a buffer returns the size; with one too
// small it writes nothing and returns 0. Relocation takes the bytes held,
// checks every offset, count and size against them and either relocates in
// place (0; the controllers then lie in the block) or leaves the block as
// it was (RS_BLOB_BAD).
uint32_t R0AnimSerialize(const R0Anim* anim, void* buffer, uint32_t bufferSize);
int R0AnimRelocate(R0Anim* flat, uint32_t held);

// Advances (step not 0) or poses (step 0) the owner by the controller:
// character motions, the frame index of flip-books, track sets. The new
// position, clamped to 0 to the length; 0 when posing or without an owner.
int32_t R0AnimUpdate(R0Anim* anim, int32_t position, int32_t step, uint32_t argument);
int32_t R0AnimStep(R0Anim* anim, int32_t position, int32_t step);
// Kind 8: applies one track of the set; a track with bit 15 set, or any
// other kind, updates the whole controller.
int32_t R0AnimAdvanceTrack(R0Anim* anim, int32_t track, int32_t position, int32_t step);

// Kind 8 and its set's length.
void R0AnimSetTrackSet(R0Anim* anim, R0AnimTrackSet* set);
// For kind 8 the set's track n; any other kind answers for itself as its
// one track: type 0, its length and rate (in thousandths), not looping.
int32_t R0AnimCountTracks(const R0Anim* anim);
int32_t R0AnimGetTrackKind(const R0Anim* anim, int32_t track);
int32_t R0AnimGetTrackFrames(const R0Anim* anim, int32_t track);
void R0AnimSetTrackFrames(R0Anim* anim, int32_t track, int32_t frames);
float R0AnimGetTrackSpeed(const R0Anim* anim, int32_t track);
void R0AnimSetTrackSpeed(R0Anim* anim, int32_t track, float speed);
bool R0AnimIsTrackLooping(const R0Anim* anim, int32_t track);

R0AnimSet* R0AnimSetCreate(uint32_t count);
int R0AnimSetGrow(R0AnimSet* set, uint32_t count);
void R0AnimSetFree(R0AnimSet* set);
R0AnimSet* R0AnimSetCopy(const R0AnimSet* set);
int32_t R0AnimSetFindByKey(const R0AnimSet* set, uint32_t key);
int32_t R0AnimSetFind(const R0AnimSet* set, const char* name);
uint32_t R0AnimSetSerialize(const R0AnimSet* set, void* buffer, uint32_t bufferSize);
int R0AnimSetRelocate(R0AnimSet* flat, uint32_t held);

// Zeroed 268-byte block for the cube and sphere draw objects.
void* R0AllocBlock268();
