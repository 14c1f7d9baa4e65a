// Material animation tracks: a texture track flips a material slot's texture
// through its frames, a UV-scroll track scrolls and turns the slot's texture
// coordinates at constant speeds, a keyed UV track moves and turns them
// along interpolated keys. Track sets gather tracks for a kind-8 controller.
// Tracks and sets are also flat relocatable resource blobs (type 16).
//
// Records keep their stored 32-bit layouts. A track used in place (inside a
// blob, owned 0) keeps the last values it applied in itself, so objects
// sharing it share them; a caller needing its own takes an owned copy.
#pragma once
#include "R0AnimRecord.h"
#include "R0Texture.h"

#include <cstddef>
#include <cstdint>

struct R0String;

enum : int32_t { R0TRACK_TEXTURE = 5, R0TRACK_UV_SCROLL = 6, R0TRACK_KEYED_UV = 7, R0TRACK_SET = 8 };

constexpr uint32_t R0TRACK_LOOP = 0x10000;
constexpr uint32_t R0TRACK_MODE_MASK = 0xFF;
constexpr uint32_t R0TRACK_LENGTH_IGNORED = 0x0FFFFFFF;  // a set's length passes over such a track
enum : uint32_t { R0SCROLL_MOVE = 1, R0SCROLL_TURN = 2, R0SCROLL_SECOND_PAIR = 4 };

struct R0AnimTextureFrame {
  R0TextureHandle texture;  // 0 until resolved from the key
  uint32_t        key;      // of the texture's name
  uint32_t        time;
};
static_assert(sizeof(R0AnimTextureFrame) == 12);

struct R0AnimTextureTrack {
  int32_t             owned;
  uint32_t            flags;  // R0TRACK_LOOP
  int32_t             frameCount;
  R0AnimTextureFrame* frames;
  uint32_t            length;  // frames
  float               rate;    // milliseconds x 0.001
};
static_assert(sizeof(R0AnimTextureTrack) == 24);

struct R0AnimUVScrollTrack {
  int32_t  owned;
  uint32_t flags;  // R0SCROLL_*
  float    centre[2];
  float    speed[2];   // du, dv per frame of step
  float    second[2];  // kept, not played
  float    turnSpeed;  // radians per frame of step
  uint32_t length;
};
static_assert(sizeof(R0AnimUVScrollTrack) == 40);

struct R0AnimUVKey {
  uint32_t time;
  float    value[2];
};
struct R0AnimAngleKey {
  uint32_t time;
  float    angle;  // radians
};
static_assert(sizeof(R0AnimUVKey) == 12 && sizeof(R0AnimAngleKey) == 8);

struct R0AnimKeyedUVTrack {
  int32_t         owned;
  uint32_t        flags;  // mode byte, R0TRACK_LOOP
  float           rate;   // milliseconds x 0.001
  float           centre[2];
  uint32_t        length;  // computed from the keys
  int32_t         offsetCount;
  R0AnimUVKey*    offsets;
  float           lastOffset[2];
  int32_t         turnCount;
  R0AnimAngleKey* turns;
  float           lastAngle;
  int32_t         thirdCount;
  R0AnimUVKey*    third;  // kept and copied, not played
  uint8_t         unused[8];
};
static_assert(sizeof(R0AnimKeyedUVTrack) == 68);
static_assert(offsetof(R0AnimKeyedUVTrack, offsets) == 28 && offsetof(R0AnimKeyedUVTrack, turns) == 44 &&
              offsetof(R0AnimKeyedUVTrack, third) == 56);

struct R0AnimTrackRow {
  int32_t  type;
  void*    track;
  uint32_t materialKey;
  int16_t  materialIndex;  // -1 until resolved
  int16_t  unused;
};
static_assert(sizeof(R0AnimTrackRow) == 16);

struct R0AnimTrackSet {
  int32_t         owned;
  int32_t         count;
  uint32_t        length;  // of the longest track
  R0AnimTrackRow* rows;
};
static_assert(sizeof(R0AnimTrackSet) == 16);

// Single tracks of any of the three types. Create gives an owned, zeroed
// track (null for another type or without memory); free frees only owned
// ones; copy is deep and owned.
void*    R0AnimTrackCreate(int32_t type);
void     R0AnimTrackFree(int32_t type, void* track);
void*    R0AnimTrackCopy(int32_t type, const void* track);
uint32_t R0AnimTrackGetLength(int32_t type, const void* track);
// The flat track alone: its size without a buffer, 0 when the buffer is smaller.
uint32_t R0AnimTrackFlatten(int32_t type, const void* track, void* buffer, uint32_t bufferSize);
// A flat track (or, for R0TRACK_SET, a flat set record) of `held` bytes
// prepared in place: 0, or -3010 when it does not hold together (then not
// a byte has changed).
int R0AnimRelocateTrack(int32_t type, void* track, uint32_t held);

// A type-16 blob (one track, or a set) prepared in place, once: 0, 1 when
// it was prepared already, -3010 when it does not hold together.
int R0AnimTrackPrepare(void* blob, uint32_t length);
// Whole single-track blobs: head {16, type, prepared, 0, size} and the
// flat track. Writing gives the blob's size (0 when the buffer is smaller);
// loading prepares once and gives the track in place or an owned copy
// (null when the blob does not hold a track); *type its type.
uint32_t R0AnimTrackWriteBlob(int32_t type, const void* track, void* buffer, uint32_t bufferSize);
void*    R0AnimTrackLoad(void* blob, uint32_t length, int copy, int32_t* type);
// Resource files; loading succeeds only for kind 2 and gives an owned copy.
void* R0AnimTrackLoadFile(uint32_t location, const R0String* path, uint32_t kind, int32_t* type);
int   R0AnimTrackSave(int32_t type, const void* track, uint32_t location, const R0String* path);

// Texture tracks. Frame counts free the frames and make n zeroed ones (0,
// or -1 without memory); a frame takes its key from the texture table.
int   R0AnimSetTextureFrameCount(R0AnimTextureTrack* track, int32_t n);
int   R0AnimSetTextureFrame(R0AnimTextureTrack* track, int32_t i, R0TextureHandle texture, uint32_t time);
void  R0AnimSetTextureLength(R0AnimTextureTrack* track, uint32_t length);
void  R0AnimSetTextureRate(R0AnimTextureTrack* track, float milliseconds);
void  R0AnimSetTextureLoop(R0AnimTextureTrack* track, bool on);
bool  R0AnimGetTextureLoop(const R0AnimTextureTrack* track);
// The texture shown at frame t; a frame not yet resolved is resolved and kept.
R0TextureHandle R0AnimGetTextureAtFrame(R0AnimTextureTrack* track, int32_t t);

// UV-scroll tracks: the flags follow from the values.
void R0AnimSetUVScroll(R0AnimUVScrollTrack* track, float du, float dv, float secondU, float secondV, float turnSpeed,
                       float centreU, float centreV, uint32_t length);

// Keyed UV tracks. Key counts free all three arrays and make zeroed ones.
int     R0AnimSetKeyedUVCounts(R0AnimKeyedUVTrack* track, int32_t offsets, int32_t turns, int32_t third);
void    R0AnimSetKeyedUVRate(R0AnimKeyedUVTrack* track, float milliseconds);
void    R0AnimSetKeyedUVCentre(R0AnimKeyedUVTrack* track, float u, float v);
int     R0AnimSetKeyedUVOffsetKey(R0AnimKeyedUVTrack* track, int32_t i, uint32_t time, float u, float v);
int     R0AnimSetKeyedUVTurnKey(R0AnimKeyedUVTrack* track, int32_t i, uint32_t time, float angle);
int     R0AnimSetKeyedUVThirdKey(R0AnimKeyedUVTrack* track, int32_t i, uint32_t time, float a, float b);
void    R0AnimSetKeyedUVMode(R0AnimKeyedUVTrack* track, uint8_t mode);
uint8_t R0AnimGetKeyedUVMode(const R0AnimKeyedUVTrack* track);
void    R0AnimSetKeyedUVLoop(R0AnimKeyedUVTrack* track, bool on);
bool    R0AnimGetKeyedUVLoop(const R0AnimKeyedUVTrack* track);
// Keys at frame t (already scaled by the rate): false without keys.
bool R0AnimInterpolateUV(const R0AnimUVKey* keys, int32_t count, float t, uint8_t mode, float out[2]);
bool R0AnimInterpolateAngle(const R0AnimAngleKey* keys, int32_t count, float t, uint8_t mode, float* out);

// Track sets. The set owns the tracks handed to it when it is owned.
R0AnimTrackSet* R0AnimTrackSetCreate();
void            R0AnimTrackSetFree(R0AnimTrackSet* set);
R0AnimTrackSet* R0AnimTrackSetCopy(const R0AnimTrackSet* set);
int             R0AnimTrackSetSetCount(R0AnimTrackSet* set, int32_t count);
int             R0AnimTrackSetSetTrack(R0AnimTrackSet* set, int32_t i, int32_t type, void* track, const char* material);
// The whole blob of a set (head and set): its size, and the writer (0 when
// the buffer is smaller). The relocation takes the set record behind the head.
uint32_t        R0AnimGetTrackSetFlatSize(const R0AnimTrackSet* set);
uint32_t        R0AnimFlattenTrackSet(const R0AnimTrackSet* set, void* buffer, uint32_t bufferSize);
int             R0AnimRelocateTrackSet(R0AnimTrackSet* flat, uint32_t held);
R0AnimTrackSet* R0AnimLoadTrackSet(void* blob, uint32_t length, int copy);
R0AnimTrackSet* R0AnimLoadTrackSetFile(uint32_t location, const R0String* path, uint32_t kind);
int             R0AnimSaveTrackSet(const R0AnimTrackSet* set, uint32_t location, const R0String* path);

uint32_t R0AnimGetTrackSetLength(const R0AnimTrackSet* set);
int32_t  R0AnimGetTrackCount(const R0AnimTrackSet* set);
int32_t  R0AnimGetTrackType(const R0AnimTrackSet* set, int32_t track);
uint32_t R0AnimGetTrackLength(const R0AnimTrackSet* set, int32_t track);
// Texture and keyed tracks only; the others are left as they are.
int   R0AnimSetTrackLength(R0AnimTrackSet* set, int32_t track, uint32_t length);
float R0AnimGetTrackRate(const R0AnimTrackSet* set, int32_t track);  // milliseconds
int   R0AnimSetTrackRate(R0AnimTrackSet* set, int32_t track, float milliseconds);
bool  R0AnimIsTrackSetTrackLooping(const R0AnimTrackSet* set, int32_t track);

// Playing on the controller's draw object (kind 8): one track, or all in order.
int R0AnimUpdateTrack(R0Anim* controller, int32_t track, int32_t step, int32_t frame);
int R0AnimUpdateTrackSet(R0Anim* controller, int32_t step, int32_t frame);
// What playing does to the draw object's slots: the slot showing a material
// row, its own texture, the once-a-frame mark and the coordinate moves. Null
// puts the draw objects' own calls back (tests watch the calls through it).
struct R0AnimSlotOps {
  int (*findSlot)(const R0GrObject* object, int row);
  int (*setOwnTexture)(R0GrObject* object, R0TextureHandle texture, int slot);
  int (*testAndSetApplied)(R0GrObject* object, int slot);
  int (*rotateUV)(R0GrObject* object, float angle, const float centre[2], int segment, int slot);
  int (*scrollUV)(R0GrObject* object, float du, float dv, int segment, int slot);
};
void R0AnimSetSlotOps(const R0AnimSlotOps* ops);
