// Material tracks and track sets: texture frames by time, key
// interpolation, playing on a draw object's slots (once per slot and frame
// for constant scrolls, by the change since the last values for keyed
// ones), set lengths, the flat forms against hand-written bytes, every
// prefix and single-byte corruption of a flattened set, and resource files.
#include "ClResourceBlobs.h"
#include "FlatBlockSupport.h"
#include "R0GrObject.h"
#include "R0AnimTrack.h"
#include "R0Hash.h"
#include "R0Loc.h"
#include "R0Material.h"
#include "R0String.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What the tracks do to the object's slots, recorded in order.
struct SlotCall {
  // Which callback made the entry. The applied check leaves no entry, so the call lists in the
  // tests hold just these three.
  enum Kind { OWN_TEXTURE, SCROLL, ROTATE } kind;
  int             slot;
  float           a, b;  // du, dv; or the angle
  // Filled for ROTATE alone; the other two callbacks write zeros here.
  float           centre[2];
  R0TextureHandle texture;
};

// Stands in for a draw object's slots. The callbacks ignore the object they are handed and work on
// this record instead, so a test reads the effect of an update from calls, in the order the tracks
// played.
struct SlotRecorder {
  std::vector<int32_t>  slotMaterials;  // material row of each slot
  // One mark per slot, set when a constant scroll first asks about the slot and cleared by
  // NewFrame. Empty until the first such question.
  std::vector<uint8_t>  slotApplied;
  std::vector<SlotCall> calls;
  bool Slot(int slot) const { return slot >= 0 && size_t(slot) < slotMaterials.size(); }
};
SlotRecorder s_slots;

// The entries are matched to the members of R0AnimSlotOps by position, so their order matters. The
// lambdas capture nothing, as they must to become plain function pointers, and therefore share
// their state through s_slots.
const R0AnimSlotOps kRecordingOps = {
  [](const R0GrObject*, int row) {
    // Turns a material row into the first slot showing it. With slotMaterials {1, 0}, row 0 gives
    // slot 1 and row 1 gives slot 0; a row shown nowhere, such as -1, gives -1.
    const auto at = std::find(s_slots.slotMaterials.begin(), s_slots.slotMaterials.end(), row);
    return at == s_slots.slotMaterials.end() ? -1 : int(at - s_slots.slotMaterials.begin());
  },
  [](R0GrObject*, R0TextureHandle texture, int slot) {
    if (!s_slots.Slot(slot)) return -1;
    s_slots.calls.push_back({SlotCall::OWN_TEXTURE, slot, 0, 0, {0, 0}, texture});
    return 0;
  },
  [](R0GrObject*, int slot) {
    if (!s_slots.Slot(slot)) return 0;
    // SetUp leaves the marks empty, so they are grown here before being indexed. New entries start
    // at 0 and marks already set stay as they are.
    s_slots.slotApplied.resize(s_slots.slotMaterials.size());
    // Asks and marks in one call: the first question in a frame gets 0, later ones get 1 until
    // NewFrame. This is what makes a second scroll track on the same slot sit out.
    if (s_slots.slotApplied[size_t(slot)]) return 1;
    s_slots.slotApplied[size_t(slot)] = 1;
    return 0;
  },
  [](R0GrObject*, float angle, const float centre[2], int, int slot) {
    if (!s_slots.Slot(slot)) return -1;
    // The angle goes into a, and the centre is copied by value, so the entry does not depend on
    // the caller's array after the call.
    s_slots.calls.push_back({SlotCall::ROTATE, slot, angle, 0, {centre[0], centre[1]}, 0});
    return 0;
  },
  [](R0GrObject*, float du, float dv, int, int slot) {
    if (!s_slots.Slot(slot)) return -1;
    s_slots.calls.push_back({SlotCall::SCROLL, slot, du, dv, {0, 0}, 0});
    return 0;
  },
};

// Hashes the characters without the terminator. It does not change case, so callers must pass
// upper case to match the keys that track sets make from their names.
uint32_t Key(const char* upper) { return R0HashCRC32(upper, int32_t(strlen(upper))); }

// Material rows 0 "WATER" and 1 "LAVA"; the object shows LAVA in slot 0 and
// WATER in slot 1.
class R0AnimTrackTest : public ::testing::Test {
protected:
  // The global material table points straight at this member, so it is valid just as long as the
  // fixture.
  R0Material rows[2] = {};
  R0GrObject object{};
  R0Anim controller{};
  void SetUp() override {
    rows[0].nameKey = Key("WATER"), rows[1].nameKey = Key("LAVA");
    g_R0MaterialTable = rows;
    g_R0MaterialCount = 2;
    s_slots = SlotRecorder{};
    // Slot order is the reverse of row order here, so a row number used as a slot number shows up
    // as a wrong slot in the recorded calls.
    s_slots.slotMaterials = {1, 0};
    R0AnimSetSlotOps(&kRecordingOps);
    controller.kind = R0ANIM_TRACK_SET;
    controller.owner = &object;
  }
  void TearDown() override {
    // The operations and the table are global. Clearing them keeps a later test from reaching rows
    // that died with this fixture.
    R0AnimSetSlotOps(nullptr);
    g_R0MaterialTable = nullptr;
    g_R0MaterialCount = 0;
  }
  // Keeps the number of marks and zeroes them. Recorded calls stay, so tests clear those
  // separately.
  void NewFrame() { s_slots.slotApplied.assign(s_slots.slotApplied.size(), 0); }
};

// The cast is unchecked: T has to be the record that belongs to the type number.
template <class T>
T* Create(int32_t type) {
  return static_cast<T*>(R0AnimTrackCreate(type));
}

// Textures 11, 12 and 13 start at times 0, 10 and 20 in a track 30 long. The caller frees the
// track itself or hands it to a set and then frees just the set.
R0AnimTextureTrack* ThreeFrames() {
  R0AnimTextureTrack* t = Create<R0AnimTextureTrack>(R0TRACK_TEXTURE);
  R0AnimSetTextureFrameCount(t, 3);
  for (int i = 0; i < 3; ++i) R0AnimSetTextureFrame(t, i, R0TextureHandle(11 + i), uint32_t(10 * i));
  R0AnimSetTextureLength(t, 30);
  R0AnimSetTextureRate(t, 1000);
  return t;
}

// Offsets run from (0, 0) to (1, 0) and turns from 0 to 2 between times 0 and 10, so mode 0 at
// time 5 gives an offset of 0.5 and an angle of 1. The lone third key at 40 is the latest key and
// so decides the track's length.
R0AnimKeyedUVTrack* Keyed(uint8_t mode) {
  R0AnimKeyedUVTrack* t = Create<R0AnimKeyedUVTrack>(R0TRACK_KEYED_UV);
  R0AnimSetKeyedUVCounts(t, 2, 2, 1);
  R0AnimSetKeyedUVOffsetKey(t, 0, 0, 0, 0);
  R0AnimSetKeyedUVOffsetKey(t, 1, 10, 1, 0);
  R0AnimSetKeyedUVTurnKey(t, 0, 0, 0);
  R0AnimSetKeyedUVTurnKey(t, 1, 10, 2);
  R0AnimSetKeyedUVThirdKey(t, 0, 40, 7, 7);
  R0AnimSetKeyedUVRate(t, 1000);
  R0AnimSetKeyedUVCentre(t, 0.5f, 0.5f);
  R0AnimSetKeyedUVMode(t, mode);
  return t;
}

// The zeros are the speeds the tests do not use. With a turn of 0 the track only moves: playing
// Scroll(4, 0, 5) by itself records one call.
R0AnimUVScrollTrack* Scroll(float du, float turn, uint32_t length) {
  R0AnimUVScrollTrack* t = Create<R0AnimUVScrollTrack>(R0TRACK_UV_SCROLL);
  R0AnimSetUVScroll(t, du, 0, 0, 0, turn, 0.5f, 0.25f, length);
  return t;
}

TEST_F(R0AnimTrackTest, TextureFramesFollowTheTimeAndKeysInterpolateByMode) {
  R0AnimTextureTrack* t = ThreeFrames();
  // A frame shows from its own start time on, so 10 already gives 12 and 15 still does. Times
  // before the first start give the first texture, and 31, past the length of 30, stays on the
  // last.
  const struct {
    int32_t frame;
    R0TextureHandle shown;
  } frames[] = {{15, 12}, {25, 13}, {-1, 11}, {0, 11}, {10, 12}, {31, 13}};
  for (const auto& c : frames) EXPECT_EQ(R0AnimGetTextureAtFrame(t, c.frame), c.shown) << c.frame;
  R0AnimTrackFree(R0TRACK_TEXTURE, t);

  const R0AnimUVKey keys[2] = {{0, {0, 0}}, {10, {1, 0}}};
  // Mode 0 is linear: 2.5 of 10 gives 0.25. Modes 1 and 2, and the unlisted 9, hold the earlier
  // key's value, in mode 1 even at time 10 exactly. Times outside the keys take the nearest end,
  // so -1 gives 0 and 12 gives 1.
  const struct {
    float t;
    uint8_t mode;
    float u;
  } cases[] = {{5, 0, 0.5f}, {5, 1, 0}, {5, 2, 0}, {5, 9, 0}, {-1, 0, 0}, {12, 0, 1}, {10, 1, 0}, {2.5f, 0, 0.25f}};
  for (const auto& c : cases) {
    // Starts at -1 so that an output left unwritten cannot pass for an expected 0.
    float uv[2] = {-1, -1};
    ASSERT_TRUE(R0AnimInterpolateUV(keys, 2, c.t, c.mode, uv));
    EXPECT_EQ(uv[0], c.u) << c.t << " mode " << int(c.mode);
  }
  // Stays unset on purpose: with no keys the call reports false and the values are not read.
  float none[2];
  EXPECT_FALSE(R0AnimInterpolateUV(keys, 0, 5, 0, none));
}

TEST_F(R0AnimTrackTest, TracksPlayOnTheSlotsOfTheirMaterial) {
  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  ASSERT_EQ(R0AnimTrackSetSetCount(set, 5), 0);
  R0AnimTrackSetSetTrack(set, 0, R0TRACK_KEYED_UV, Keyed(0), "water");
  R0AnimTrackSetSetTrack(set, 1, R0TRACK_UV_SCROLL, Scroll(0.25f, 0.5f, R0TRACK_LENGTH_IGNORED), "lava");
  R0AnimTrackSetSetTrack(set, 2, R0TRACK_UV_SCROLL, Scroll(4, 0, 5), "Lava");  // the same slot
  R0AnimTrackSetSetTrack(set, 3, R0TRACK_TEXTURE, ThreeFrames(), "lava");
  R0AnimTrackSetSetTrack(set, 4, R0TRACK_UV_SCROLL, Scroll(1, 0, 5), "stone");  // no such material
  // Names are resolved when the track is put in the set. A name without a material row keeps its
  // key but gets index -1, and so finds no slot when the set plays.
  EXPECT_EQ(set->rows[0].materialIndex, 0);
  EXPECT_EQ(set->rows[4].materialIndex, -1);
  EXPECT_EQ(set->rows[4].materialKey, Key("STONE"));
  controller.trackSet = set;

  // Step 2 at frame 5. Rows 0 and 1 make two calls each and row 3 one. Row 2 shares slot 0,
  // already marked by row 1, and row 4 has no slot, which leaves five.
  R0AnimUpdateTrackSet(&controller, 2, 5);
  ASSERT_EQ(s_slots.calls.size(), 5u);
  const SlotCall& scroll = s_slots.calls[0];
  EXPECT_EQ(scroll.kind, SlotCall::SCROLL);
  EXPECT_EQ(scroll.slot, 1);
  // Keyed tracks send differences: the offset at time 5 is 0.5 and the last one sent was 0.
  EXPECT_EQ(scroll.a, 0.5f);
  EXPECT_EQ(s_slots.calls[1].kind, SlotCall::ROTATE);
  EXPECT_EQ(s_slots.calls[1].a, 1.0f) << "from the last angle 0 to 1";
  EXPECT_EQ(s_slots.calls[1].centre[0], 0.5f);
  EXPECT_EQ(s_slots.calls[2].kind, SlotCall::ROTATE);
  EXPECT_EQ(s_slots.calls[2].a, 1.0f) << "step 2 x 0.5 radians";
  EXPECT_EQ(s_slots.calls[3].kind, SlotCall::SCROLL);
  EXPECT_EQ(s_slots.calls[3].a, 0.5f) << "step 2 x 0.25, the first scroll track only";
  EXPECT_EQ(s_slots.calls[4].kind, SlotCall::OWN_TEXTURE);
  EXPECT_EQ(s_slots.calls[4].texture, 11u);

  // The same frame again: the keyed track is where it should be, the slot
  // was scrolled this frame already.
  s_slots.calls.clear();
  R0AnimUpdateTrackSet(&controller, 2, 5);
  ASSERT_EQ(s_slots.calls.size(), 1u);
  // Setting a texture is not tied to the applied marks or to a change since last time, so it is
  // repeated on each update.
  EXPECT_EQ(s_slots.calls[0].kind, SlotCall::OWN_TEXTURE);
  NewFrame();
  s_slots.calls.clear();
  // Here 2 is the track and 1 the step, so the move is 4 x 1. NewFrame came first because slot 0
  // was still marked from the first update.
  R0AnimUpdateTrack(&controller, 2, 1, 5);
  ASSERT_EQ(s_slots.calls.size(), 1u) << "on its own the second scroll track plays";
  EXPECT_EQ(s_slots.calls[0].a, 4.0f);
  R0AnimTrackSetFree(set);
}

TEST_F(R0AnimTrackTest, SetQuestionsAnswerForEachTrack) {
  R0AnimTrackSet* pair = R0AnimTrackSetCreate();
  R0AnimTrackSetSetCount(pair, 2);
  R0AnimTrackSetSetTrack(pair, 0, R0TRACK_UV_SCROLL, Scroll(1, 0, R0TRACK_LENGTH_IGNORED), nullptr);
  R0AnimTrackSetSetTrack(pair, 1, R0TRACK_TEXTURE, ThreeFrames(), nullptr);
  EXPECT_EQ(R0AnimGetTrackSetLength(pair), 30u) << "the scroll track's length is passed over";
  R0AnimTrackSetFree(pair);

  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  R0AnimTrackSetSetCount(set, 3);
  // The set keeps this very pointer, so the rate changed through it below shows in the set's
  // answers. The set also frees it.
  R0AnimKeyedUVTrack* keyed = Keyed(1);
  R0AnimTrackSetSetTrack(set, 0, R0TRACK_KEYED_UV, keyed, nullptr);
  R0AnimTrackSetSetTrack(set, 1, R0TRACK_UV_SCROLL, Scroll(1, 0, 12), nullptr);
  R0AnimTrackSetSetTrack(set, 2, R0TRACK_TEXTURE, ThreeFrames(), nullptr);
  EXPECT_EQ(R0AnimGetTrackLength(set, 0), 40u) << "its last key, the third kind's at 40";
  R0AnimSetKeyedUVRate(keyed, 4000);
  // The length scales with the rate: 40 x 1000 / 4000 = 10.
  EXPECT_EQ(R0AnimGetTrackLength(set, 0), 10u);
  EXPECT_EQ(R0AnimGetTrackType(set, 1), R0TRACK_UV_SCROLL);
  EXPECT_EQ(R0AnimGetTrackRate(set, 2), 1000.0f);
  R0AnimSetTrackRate(set, 1, 50);  // scroll tracks have no rate
  EXPECT_EQ(R0AnimGetTrackRate(set, 1), 0.0f);
  // A scroll track's length is not changed this way either; it stays at the 12 it was made with.
  R0AnimSetTrackLength(set, 1, 99);
  EXPECT_EQ(R0AnimGetTrackLength(set, 1), 12u);
  R0AnimSetTextureLoop(static_cast<R0AnimTextureTrack*>(set->rows[2].track), true);
  EXPECT_TRUE(R0AnimIsTrackSetTrackLooping(set, 2));
  EXPECT_FALSE(R0AnimIsTrackSetTrackLooping(set, 0));
  // Row 3 is one past the last of three and answers 0 instead of reading beyond the table.
  EXPECT_EQ(R0AnimGetTrackType(set, 3), 0);

  R0AnimTrackSet* copy = R0AnimTrackSetCopy(set);
  ASSERT_NE(copy, nullptr);
  // The copy has tracks of its own, keys included, so both sets are freed and neither free touches
  // the other's memory.
  EXPECT_NE(copy->rows[0].track, set->rows[0].track);
  EXPECT_EQ(static_cast<R0AnimKeyedUVTrack*>(copy->rows[0].track)->third[0].value[0], 7.0f);
  R0AnimTrackSetFree(copy);
  R0AnimTrackSetFree(set);
}

// A set of one scroll track on "LAVA", straight from the layout: head {16,
// 8, 0, 0, size 72}, set {owned 0, 1 track, length 5, table at 16}, row
// {type 6, track at 32, key, index -1}, the 40-byte track.
Block HandSet() {
  // Block head 8, set 16, one row 16 and the track 40 make 80 bytes. The size stored in the head
  // leaves out the head itself, hence 72.
  Block b(8 + 16 + 16 + 40);
  b.Word(0, RS_BLOB_ANIM | 8 << 8), b.Word(4, 72);
  // Stored offsets count from the end of the head, so the table at 16 lies at byte 24 of the block
  // and the track at 32 lies at byte 40.
  b.Word(8, 0), b.Word(12, 1), b.Word(16, 5), b.Word(20, 16);
  b.Word(24, 6), b.Word(28, 32), b.Word(32, Key("LAVA")), b.Word(36, 0xFFFF);
  const uint32_t track = 40;
  b.Word(track + 4, R0SCROLL_MOVE | R0SCROLL_TURN);
  b.Float(track + 8, 0.5f), b.Float(track + 12, 0.25f);
  // These are the move along u and the turn. The words between them are the unused speeds and stay
  // 0, as Scroll passes them.
  b.Float(track + 16, 2), b.Float(track + 32, 0.5f);
  b.Word(track + 36, 5);
  return b;
}

TEST_F(R0AnimTrackTest, AFlatSetIsTheLayoutsBytesAndPlaysInPlace) {
  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  R0AnimTrackSetSetCount(set, 1);
  R0AnimTrackSetSetTrack(set, 0, R0TRACK_UV_SCROLL, Scroll(2, 0.5f, 5), "lava");
  Block written(R0AnimGetTrackSetFlatSize(set));
  ASSERT_EQ(R0AnimFlattenTrackSet(set, written.data(), written.size()), HandSet().size());
  EXPECT_EQ(written.words, HandSet().words);
  // One byte too few is refused with 0; otherwise the return value is the number of bytes written.
  EXPECT_EQ(R0AnimFlattenTrackSet(set, written.data(), written.size() - 1), 0u);
  R0AnimTrackSetFree(set);

  Block b = HandSet();
  ASSERT_EQ(R0AnimPrepare(b.data(), b.size()), 0);
  // 0 means prepared now, 1 means it was prepared before, so offsets are not turned into addresses
  // twice.
  EXPECT_EQ(R0AnimPrepare(b.data(), b.size()), 1);
  // With a last argument of 0 the set stays inside b, so b must outlive it. The stored index of -1
  // has become LAVA's row 1 by the time the load returns.
  R0AnimTrackSet* flat = R0AnimLoadTrackSet(b.data(), b.size(), 0);
  ASSERT_EQ(flat, reinterpret_cast<R0AnimTrackSet*>(b.data() + 8));
  EXPECT_EQ(flat->rows[0].track, b.data() + 40);
  EXPECT_EQ(flat->rows[0].materialIndex, 1);
  controller.trackSet = flat;
  R0AnimUpdateTrackSet(&controller, 1, 0);
  ASSERT_EQ(s_slots.calls.size(), 2u);
  EXPECT_EQ(s_slots.calls[1].a, 2.0f);
  EXPECT_EQ(s_slots.calls[1].slot, 0);

  // With 1 the same prepared block gives a separate owned copy, whose track lies outside the block
  // and which needs its own free.
  R0AnimTrackSet* owned = R0AnimLoadTrackSet(b.data(), b.size(), 1);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned->owned, 1);
  EXPECT_NE(owned->rows[0].track, flat->rows[0].track);
  R0AnimTrackSetFree(owned);
  R0AnimTrackSetFree(flat);  // in the blob: nothing is freed
}

TEST_F(R0AnimTrackTest, SingleTrackBlobsAreTheirHeadAndTheFlatTrack) {
  // A keyed track: record, 2 offset keys at 68, 2 turn keys at 92, 1 third key at 108.
  R0AnimKeyedUVTrack* keyed = Keyed(0);
  // Called without a buffer, it returns the size needed: head 8, record 68, two offset keys of 12,
  // two turn keys of 8 and one third key of 12.
  Block b(R0AnimTrackWriteBlob(R0TRACK_KEYED_UV, keyed, nullptr, 0));
  ASSERT_EQ(b.size(), 8u + 68 + 24 + 16 + 12);
  ASSERT_EQ(R0AnimTrackWriteBlob(R0TRACK_KEYED_UV, keyed, b.data(), b.size()), b.size());
  EXPECT_EQ(b.words[0], uint32_t(RS_BLOB_ANIM | 7 << 8));
  EXPECT_EQ(b.words[1], 68u + 24 + 16 + 12);
  // The 2 skips the two words of the head, so word 7 is byte 28 of the track record. The value
  // counts from the start of that record.
  EXPECT_EQ(b.words[2 + 7], 68u);  // offsets
  EXPECT_EQ(b.words[2 + 11], 92u);  // turns
  EXPECT_EQ(b.words[2 + 14], 108u);  // third
  int32_t type = 0;
  R0AnimKeyedUVTrack* loaded = static_cast<R0AnimKeyedUVTrack*>(R0AnimTrackLoad(b.data(), b.size(), 0, &type));
  ASSERT_EQ(loaded, reinterpret_cast<R0AnimKeyedUVTrack*>(b.data() + 8));
  EXPECT_EQ(type, R0TRACK_KEYED_UV);
  EXPECT_EQ(loaded->owned, 0);
  EXPECT_EQ(loaded->turns[1].angle, 2.0f);
  EXPECT_EQ(R0AnimLoadTrackSet(b.data(), b.size(), 0), nullptr) << "not a set";
  R0AnimTrackFree(R0TRACK_KEYED_UV, keyed);

  // Through a resource file: only kind 2 loads, as an owned copy.
  const std::string folder = SqTestFolder("tracks");
  CreateDirectoryA(folder.c_str(), nullptr);
  R0String* path = R0StringCreateFromCString((folder + "\\scroll.res").c_str(), 0);
  R0AnimUVScrollTrack* scroll = Scroll(3, 0, 9);
  ASSERT_EQ(R0AnimTrackSave(R0TRACK_UV_SCROLL, scroll, R0_LOC_NATIVEPATH_ID, path), 0);
  EXPECT_EQ(R0AnimTrackLoadFile(R0_LOC_NATIVEPATH_ID, path, 1, &type), nullptr);
  R0AnimUVScrollTrack* back = static_cast<R0AnimUVScrollTrack*>(R0AnimTrackLoadFile(R0_LOC_NATIVEPATH_ID, path, 2, &type));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(type, R0TRACK_UV_SCROLL);
  EXPECT_EQ(back->owned, 1);
  EXPECT_EQ(back->speed[0], 3.0f);
  EXPECT_EQ(back->length, 9u);
  R0AnimTrackFree(R0TRACK_UV_SCROLL, back);
  R0AnimTrackFree(R0TRACK_UV_SCROLL, scroll);
  R0StringFree(path);
  SqRemoveTree(folder);
}

// Everything a prepared set points at lies inside the block, and it plays.
bool SetInsideAndPlays(const Block& b, R0Anim* controller) {
  const R0AnimTrackSet* set = reinterpret_cast<const R0AnimTrackSet*>(b.data() + 8);
  // The row table is checked before the loop reads from it, at 16 bytes a row.
  if (set->owned != 0 || !Inside(b, set->rows, uint32_t(set->count) * 16u)) return false;
  for (int32_t i = 0; i < set->count; ++i) {
    const R0AnimTrackRow& row = set->rows[i];
    // Each type has its own record size: 24 for texture, 40 for scroll and 68 for keyed tracks. A
    // row without a track passes.
    if (row.track && !Inside(b, row.track, row.type == R0TRACK_TEXTURE ? 24 : row.type == R0TRACK_UV_SCROLL ? 40 : 68))
      return false;
  }
  controller->trackSet = const_cast<R0AnimTrackSet*>(set);
  // Times before the first key, on it, between keys and past the longest length, so playing
  // reaches both ends of the key arrays.
  for (int32_t frame : {-1, 0, 7, 1000}) R0AnimUpdateTrackSet(controller, 1, frame);
  return true;
}

TEST_F(R0AnimTrackTest, EveryTruncationAndByteChangeOfAFlatSetIsRefusedAsItWasOrPlays) {
  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  R0AnimTrackSetSetCount(set, 3);
  R0AnimTrackSetSetTrack(set, 0, R0TRACK_TEXTURE, ThreeFrames(), "water");
  R0AnimTrackSetSetTrack(set, 1, R0TRACK_KEYED_UV, Keyed(0), "lava");
  R0AnimTrackSetSetTrack(set, 2, R0TRACK_UV_SCROLL, Scroll(1, 1, 4), "lava");
  Block good(R0AnimGetTrackSetFlatSize(set));
  R0AnimFlattenTrackSet(set, good.data(), good.size());
  R0AnimTrackSetFree(set);
  // The set has one track of each type, so damage can land in each record layout and in the key
  // arrays. The second function captures this for the fixture's controller, whose owner the update
  // needs.
  Corrupt(
      good, [](Block& b, uint32_t length) { return R0AnimPrepare(b.data(), length); },
      [this](const Block& b) { return SetInsideAndPlays(b, &controller); });
}

}  // namespace
