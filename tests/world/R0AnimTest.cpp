// Animation controllers: the key lookup of a step, rate and length, the
// flag setters, copies and key ownership, sets, and the flat blocks against
// hand-written bytes with every prefix and single-byte corruption.
#include "ClResourceBlobs.h"
#include "FlatBlockSupport.h"
#include "R0GrCharacter.h"
#include "R0Anim.h"
#include "R0Hash.h"
#include "RsBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Exercises animation controllers by building them through the API and by writing the same content
// as raw words, so that serialising and relocating can each be checked against bytes the library
// did not produce. TwoKeys() and WriteTwoKeys() describe one controller in both forms and must be
// changed together; SetBlock() wraps it in a set. The stepping tests share one static flip-book
// object, which has to be reset before a test looks at what a controller did to it. Controllers
// held by AnimPtr are freed through this deleter.
struct AnimDeleter {
  void operator()(R0Anim* anim) const { R0AnimFree(anim); }
};
using AnimPtr = std::unique_ptr<R0Anim, AnimDeleter>;

char kData0[] = "abcde";  // 5 bytes of key data
char kData1[] = "12345678";

// The key count is set before the keys, since a key index outside the count is refused. Length and
// rate are written directly, so neither is derived from the range and the flat form can hold plain
// values.
AnimPtr TwoKeys() {
  AnimPtr anim(R0AnimCreate(R0ANIM_FRAME));
  anim->index = 1;
  anim->key = 0xABCD;
  R0AnimSetRange(anim.get(), 0, 10);
  anim->length = 9;
  anim->rate = 1.0f;
  R0AnimSetKeyCount(anim.get(), 2);
  R0AnimSetKey(anim.get(), 0, 2, 7, kData0, 5);
  R0AnimSetKey(anim.get(), 1, 5, 0, kData1, 8);
  return anim;
}

// The flat form of TwoKeys(), straight from the layout: record, key table
// at 72, the first key at 80 with its 5 bytes padded to 8, the second key
// 8 + 16 bytes later at 104, its data at 120.
void WriteTwoKeys(Block& b, uint32_t base) {
  b.Word(base + 0, R0ANIM_FRAME);
  b.Word(base + 4, 1);
  b.Word(base + 8, 0xABCD);
  b.Float(base + 24, 10.0f);
  b.Word(base + 32, uint32_t(-1));
  b.Word(base + 48, R0ANIM_OWNED);
  b.Word(base + 52, 9);
  b.Float(base + 56, 1.0f);
  b.Word(base + 64, 2);
  // Offsets count from the controller's own start, not the block's, so base is not added. The same
  // 72 is right both alone and at 16 inside a set.
  b.Word(base + 68, 72);
  b.Word(base + 72, 80);
  b.Word(base + 76, 104);
  // A key is a 16-byte head of time, selector, data offset and data size, so the data of the key
  // at 80 starts at 96.
  b.Word(base + 80, 2), b.Word(base + 84, 7), b.Word(base + 88, 96), b.Word(base + 92, 5);
  b.Bytes(base + 96, kData0, 5);
  b.Word(base + 104, 5), b.Word(base + 108, 0), b.Word(base + 112, 120), b.Word(base + 116, 8);
  b.Bytes(base + 120, kData1, 8);
}

Block TwoKeysBlock() {
  Block b(128);
  WriteTwoKeys(b, 0);
  return b;
}

// A set of two: TwoKeys() and a bare controller.
Block SetBlock() {
  // The set's head is 16 bytes: the count, the table's offset 8 and two entries. The controllers
  // follow at 16 and at 16 + 128 = 144, and the bare one takes 72 bytes.
  Block b(16 + 128 + 72);
  b.Word(0, 2), b.Word(4, 8), b.Word(8, 16), b.Word(12, 144);
  WriteTwoKeys(b, 16);
  b.Word(144, R0ANIM_PLAIN);
  b.Word(148, 1);
  b.Word(144 + 32, uint32_t(-1));
  b.Word(144 + 48, R0ANIM_OWNED);
  return b;
}

TEST(R0AnimTest, KeyLookupStopsAtTheWindowOrTheFollowingKey) {
  AnimPtr anim(R0AnimCreate(R0ANIM_PLAIN));
  anim->length = 20;
  R0AnimSetKeyCount(anim.get(), 2);
  R0AnimSetKey(anim.get(), 0, 2, 0, nullptr, 0);
  R0AnimSetKey(anim.get(), 1, 5, 0, nullptr, 0);
  // Going forward, a key at the start counts and one at the end of the window does not: from 0 a
  // step of 2 misses the key at 2, while from 2 a step of 3 finds it. The window is cut at 0 and
  // at the length, so 15 + 10 gives 20. Going backward, the following key is the earlier one: from
  // 10 by -10 finds 5, then 2.
  struct Case {
    int32_t position, step, key, next;
  } cases[] = {
      {0, 10, 2, 5},   {0, 2, -1, 2},  {2, 3, 2, 5},   {0, 0, -1, 0},  {15, 10, -1, 20}, {5, 100, 5, 20},
      {10, -10, 5, 2}, {4, -1, -1, 3}, {2, -8, 2, 0},  {5, -1, 5, 4},  {1, -5, -1, 0},
  };
  for (const Case& c : cases) {
    int32_t next = -99;
    R0AnimKey* key = R0AnimGetKeyAtTime(anim.get(), c.position, c.step, &next);
    EXPECT_EQ(key ? int32_t(key->time) : -1, c.key) << c.position << " step " << c.step;
    EXPECT_EQ(next, c.next) << c.position << " step " << c.step;
  }
}

TEST(R0AnimTest, RateInThousandthsSetsTheLengthAndZeroGivesNoFrames) {
  AnimPtr anim(R0AnimCreate(R0ANIM_FRAME));
  R0AnimSetRange(anim.get(), 0, 101);
  R0AnimSetRate(anim.get(), 40);
  // The range of 101 counts as 100, and 100 x 1000 / 40 = 2500.
  EXPECT_EQ(R0AnimGetLength(anim.get()), 2500);
  EXPECT_NEAR(R0AnimGetRate(anim.get()), 40.0f, 1e-3f);
  R0AnimSetRate(anim.get(), 0);
  EXPECT_EQ(R0AnimGetLength(anim.get()), 0);
  R0AnimSetRange(anim.get(), 0, 0);  // a range of -1 over a tiny rate
  R0AnimSetRate(anim.get(), 1e-30f);
  // -1 x 1000 / 1e-30 is far below what 32 bits hold, and the length must still come out as one
  // fixed value.
  EXPECT_EQ(R0AnimGetLength(anim.get()), INT32_MIN);
}

TEST(R0AnimTest, BlendAndModeEachTouchOnlyTheirOwnBits) {
  AnimPtr anim(R0AnimCreate(R0ANIM_SKINNED));
  EXPECT_EQ(anim->position, -1);
  EXPECT_EQ(R0AnimGetFlags(anim.get()), 0u);
  R0AnimSetMode(anim.get(), 0x80);
  EXPECT_EQ(R0AnimGetFlags(anim.get()), 0x80u);
  EXPECT_FALSE(R0AnimIsBlending(anim.get()));
  R0AnimSetBlend(anim.get(), true);
  EXPECT_EQ(R0AnimGetFlags(anim.get()), 0x10080u);
  R0AnimSetMode(anim.get(), 0x03);
  EXPECT_EQ(R0AnimGetFlags(anim.get()), 0x10003u);
  // A bit that belongs to neither setter: 0x10003 becomes 0x10103, and clearing the blend bit
  // 0x10000 leaves 0x103.
  anim->flags |= 0x100;
  R0AnimSetBlend(anim.get(), false);
  EXPECT_EQ(R0AnimGetFlags(anim.get()), 0x103u);
}

TEST(R0AnimTest, NamesHashToKeysAndAnEmptyNameToZero) {
  AnimPtr anim(R0AnimCreate(R0ANIM_PLAIN));
  R0AnimSetName(anim.get(), "walk");
  EXPECT_EQ(R0AnimGetKey(anim.get()), R0HashCRC32("walk", 4));
  R0AnimSetName(anim.get(), "");
  EXPECT_EQ(R0AnimGetKey(anim.get()), 0u);
}

TEST(R0AnimTest, ACopySharesKeysAndNeverFreesThem) {
  AnimPtr source = TwoKeys();
  // A made-up address, there only to show that the copy drops its owner.
  source->owner = reinterpret_cast<R0GrObject*>(0x1234);
  R0Anim* copy = R0AnimCopy(source.get());
  EXPECT_EQ(copy->ownership, R0ANIM_COPY);
  EXPECT_EQ(copy->owner, nullptr);
  EXPECT_EQ(copy->keys, source->keys);
  // Everything laid out before the owner is copied byte for byte. Ownership differs between the
  // two, so it has to stay behind that point in the struct.
  EXPECT_EQ(memcmp(copy, source.get(), offsetof(R0Anim, owner)), 0);
  // Giving the copy keys of its own leaves the source's alone.
  R0AnimSetKeyCount(copy, 1);
  EXPECT_EQ(copy->ownership, R0ANIM_OWNED);
  EXPECT_NE(copy->keys, source->keys);
  R0AnimFree(copy);
  // Read after the copy is gone, to show that freeing it left the source's keys in place.
  EXPECT_EQ(source->keys[1]->time, 5u);
  EXPECT_EQ(R0AnimSetKey(source.get(), 2, 0, 0, nullptr, 0), -1);
  EXPECT_EQ(R0AnimSetDefaultKey(source.get(), 9, nullptr, 0), 0);
  EXPECT_EQ(R0AnimGetDefaultKey(source.get())->selector, 9u);
}

TEST(R0AnimTest, SetsFindGrowAndCopy) {
  R0AnimSet* set = R0AnimSetCreate(2);
  ASSERT_NE(set, nullptr);
  R0AnimSetName(set->anims[1], "run");
  EXPECT_EQ(set->anims[1]->kind, R0ANIM_PLAIN);
  EXPECT_EQ(set->anims[1]->index, 1);
  EXPECT_EQ(R0AnimSetFind(set, "run"), 1);
  EXPECT_EQ(R0AnimSetFind(set, ""), 0);  // key 0: the unnamed first one
  EXPECT_EQ(R0AnimSetFindByKey(set, 42), -1);
  // Growing keeps the existing controllers themselves, so pointers to them stay good. The added
  // ones are of the frame kind, unlike those a new set starts with.
  R0Anim* kept = set->anims[1];
  ASSERT_EQ(R0AnimSetGrow(set, 4), 0);
  EXPECT_EQ(set->count, 4u);
  EXPECT_EQ(set->anims[1], kept);
  EXPECT_EQ(set->anims[3]->kind, R0ANIM_FRAME);
  EXPECT_EQ(set->anims[3]->index, 3);
  EXPECT_EQ(set->anims[3]->ownership, R0ANIM_OWNED);
  // Asking for fewer than the set holds succeeds and changes nothing.
  EXPECT_EQ(R0AnimSetGrow(set, 1), 0);
  EXPECT_EQ(set->count, 4u);
  R0AnimSet* copy = R0AnimSetCopy(set);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->anims[1]->ownership, R0ANIM_COPY);
  EXPECT_EQ(R0AnimSetFind(copy, "run"), 1);
  R0AnimSetFree(copy);
  R0AnimSetFree(set);
}

TEST(R0AnimTest, SerialisingWritesTheLaidOutBytes) {
  AnimPtr anim = TwoKeys();
  Block expected = TwoKeysBlock();
  // Without a buffer the call only reports the size needed. A buffer one byte too short gives 0,
  // and an exact one gives the size again.
  ASSERT_EQ(R0AnimSerialize(anim.get(), nullptr, 0), expected.size());
  Block written(expected.size());
  EXPECT_EQ(R0AnimSerialize(anim.get(), written.data(), written.size() - 1), 0u);
  ASSERT_EQ(R0AnimSerialize(anim.get(), written.data(), written.size()), expected.size());
  EXPECT_EQ(written.words, expected.words);

  R0AnimSet* set = R0AnimSetCreate(2);
  // The set owns its controllers, so the old one is freed before its place is reused, and
  // release() hands the new one over. Its index stays 1 although it sits in place 0, as SetBlock()
  // writes it.
  R0AnimFree(set->anims[0]);
  set->anims[0] = TwoKeys().release();
  Block setExpected = SetBlock();
  Block setWritten(setExpected.size());
  ASSERT_EQ(R0AnimSetSerialize(set, setWritten.data(), setWritten.size()), setExpected.size());
  EXPECT_EQ(setWritten.words, setExpected.words);
  R0AnimSetFree(set);
}

TEST(R0AnimTest, RelocationTurnsOffsetsIntoPointersInTheBlock) {
  Block b = TwoKeysBlock();
  R0Anim* anim = reinterpret_cast<R0Anim*>(b.data());
  ASSERT_EQ(R0AnimRelocate(anim, b.size()), 0);
  EXPECT_EQ(anim->ownership, R0ANIM_IN_BLOCK);
  // The offsets are replaced in place by pointers. Table entries are 4 bytes apart, so this layout
  // relies on 32-bit pointers.
  ASSERT_EQ(anim->keys, reinterpret_cast<R0AnimKey**>(b.data() + 72));
  EXPECT_EQ(anim->keys[1], reinterpret_cast<R0AnimKey*>(b.data() + 104));
  EXPECT_EQ(memcmp(anim->keys[0]->reference, "abcde", 5), 0);
  EXPECT_EQ(memcmp(anim->keys[1]->reference, "12345678", 8), 0);
  R0AnimFree(anim);  // frees nothing of a block

  Block s = SetBlock();
  R0AnimSet* set = reinterpret_cast<R0AnimSet*>(s.data());
  ASSERT_EQ(R0AnimSetRelocate(set, s.size()), 0);
  EXPECT_EQ(set->anims[1], reinterpret_cast<R0Anim*>(s.data() + 144));
  EXPECT_EQ(set->anims[0]->ownership, R0ANIM_IN_BLOCK);
  EXPECT_EQ(set->anims[0]->keys[1]->time, 5u);
  EXPECT_EQ(R0AnimSetFindByKey(set, 0xABCD), 0);
  R0AnimSetFree(set);  // nothing of it was allocated
}

TEST(R0AnimTest, CorruptControllersAreRefusedOrStayInsideTheBlock) {
  // The first function relocates with only the bytes held, and the second tells whether the
  // pointers of a block that was accepted stay within it.
  Corrupt(
      TwoKeysBlock(), [](Block& b, uint32_t held) { return R0AnimRelocate(reinterpret_cast<R0Anim*>(b.data()), held); },
      [](const Block& b) { return AnimInside(b, reinterpret_cast<const R0Anim*>(b.words.data())); });
  Corrupt(
      SetBlock(), [](Block& b, uint32_t held) { return R0AnimSetRelocate(reinterpret_cast<R0AnimSet*>(b.data()), held); },
      [](const Block& b) {
        const R0AnimSet* set = reinterpret_cast<const R0AnimSet*>(b.words.data());
        // The table is checked before the loop reads its entries, because a corrupt count or
        // offset could put the table itself outside the block.
        if (!Inside(b, set->anims, set->count * 4u)) return false;
        for (uint32_t i = 0; i < set->count; i++) {
          if (!AnimInside(b, set->anims[i])) return false;
        }
        return true;
      });
}

// A flip-book of more frames than any case shows, without a character.
R0GrSpriteFrame s_frames[1000];
R0GrObject s_flipBookObject;

// Marks what the controller sets on its object as not set yet.
void ResetFlipBook() {
  s_flipBookObject.frames = s_frames;
  s_flipBookObject.frameCount = 1000;
  // Values that no case expects, so an untouched object can be told from one set to frame 0 or
  // animation 0.
  s_flipBookObject.currentFrame = UINT32_MAX;
  s_flipBookObject.currentAnimation = s_flipBookObject.secondAnimation = -1;
}

// A flip-book controller of 10 frames, one time unit a frame from `start`.
AnimPtr FlipBook(int32_t length, uint32_t start = 0, float rate = 1) {
  AnimPtr anim(R0AnimCreate(R0ANIM_FRAME));
  anim->index = 3;
  anim->owner = &s_flipBookObject;
  R0AnimSetRange(anim.get(), start, start + 100);
  // Set directly, so that the length stays the caller's and is not worked out from the range.
  anim->rate = rate;
  anim->length = length;
  return anim;
}

TEST(R0AnimTest, StepsClampToTheFramesAndPosesShowTheTimeOfAPosition) {
  // The result stops at the length but the frame at one less: 8 + 5 gives 10 and frame 9. With
  // rate 2 and start 100, stepping 2 by 1 shows 3 x 2 + 100 = 106. A step of 0 returns 0 yet still
  // shows the position's frame.
  struct Case {
    int32_t length, position, step;
    uint32_t start;
    float rate;
    int32_t result, frame;
  } cases[] = {
      {10, 8, 5, 0, 1, 10, 9},   // past the end: the last frame
      {10, 8, -20, 0, 1, 0, 0},  // past the start
      {10, 3, 4, 0, 1, 7, 7},
      {10, 3, -1, 0, 1, 2, 2},
      {0, 0, 3, 0, 1, 0, 0},      // no frames at all
      {10, 4, 0, 0, 1, 0, 4},     // posing shows the position's own frame
      {10, 2, 1, 100, 2, 3, 106}, // frame x rate + start
      {10, 4, 0, 100, 2.5f, 0, 110},
  };
  for (const Case& c : cases) {
    ResetFlipBook();
    AnimPtr anim = FlipBook(c.length, c.start, c.rate);
    EXPECT_EQ(R0AnimStep(anim.get(), c.position, c.step), c.result) << c.position << " + " << c.step;
    EXPECT_EQ(s_flipBookObject.currentFrame, uint32_t(c.frame)) << c.position << " + " << c.step;
    EXPECT_EQ(s_flipBookObject.currentAnimation, 3);
    // The controller keeps the position it was given, not the one reached, and its time belongs to
    // that position too: 100 + 2 x 2 = 104 while the frame shown is 106.
    EXPECT_EQ(R0AnimGetPosition(anim.get()), c.position);
    EXPECT_EQ(anim->step, c.step);
    EXPECT_FLOAT_EQ(anim->time, float(c.start) + c.rate * float(c.position));
  }

  // Without an owner nothing moves; a character motion without an instance drives nothing.
  ResetFlipBook();
  AnimPtr loose = FlipBook(10);
  loose->owner = nullptr;
  EXPECT_EQ(R0AnimStep(loose.get(), 2, 3), 0);
  EXPECT_EQ(R0AnimGetPosition(loose.get()), -1);
  AnimPtr morph = FlipBook(10);
  morph->kind = R0ANIM_MORPH;
  // The position still advances, 2 + 3 = 5, although the object is left untouched.
  EXPECT_EQ(R0AnimStep(morph.get(), 2, 3), 5);
  EXPECT_EQ(s_flipBookObject.currentFrame, UINT32_MAX);
  EXPECT_EQ(s_flipBookObject.secondAnimation, -1);
}

TEST(R0AnimTest, ControllersOfOtherKindsAnswerTrackQuestionsAsTheirOneTrack) {
  AnimPtr anim = FlipBook(10);
  EXPECT_EQ(R0AnimCountTracks(anim.get()), 1);
  EXPECT_EQ(R0AnimGetTrackKind(anim.get(), 0), 0);
  EXPECT_EQ(R0AnimGetTrackFrames(anim.get(), 0), 10);
  EXPECT_FALSE(R0AnimIsTrackLooping(anim.get(), 0));
  R0AnimSetRange(anim.get(), 0, 101);
  R0AnimSetTrackSpeed(anim.get(), 0, 40);
  EXPECT_FLOAT_EQ(R0AnimGetTrackSpeed(anim.get(), 0), 40);
  EXPECT_EQ(R0AnimGetTrackFrames(anim.get(), 0), 2500);
  R0AnimSetTrackFrames(anim.get(), 0, 12);
  EXPECT_EQ(R0AnimGetLength(anim.get()), 12);
  // A single track of another kind moves the whole controller.
  ResetFlipBook();
  // 11 + 5 = 16 is cut to the length of 12. The frame comes from the last position, 11, at 40
  // thousandths each: 0.44, so frame 0.
  EXPECT_EQ(R0AnimAdvanceTrack(anim.get(), 0, 11, 5), 12);
  EXPECT_EQ(s_flipBookObject.currentFrame, uint32_t(11 * 40 / 1000));
}

TEST(R0AnimTest, StoredTracksArePreparedOnceByTheKindInTheirHead) {
  // Here body is what the block really holds after its 8-byte head, and size is what the head
  // claims.
  struct Case {
    uint8_t type, kind;
    uint32_t body, size;
    int result;
  } cases[] = {
      {RS_BLOB_ANIM, 6, 40, 40, 0},       // a UV-scroll track
      {RS_BLOB_ANIM, 5, 24, 24, 0},       // a texture track
      {RS_BLOB_ANIM, 7, 40, 40, RS_BLOB_BAD},  // a keyed track needs 68
      {RS_BLOB_ANIM, 6, 40, 48, RS_BLOB_BAD},  // the head claims more than is held
      {RS_BLOB_ANIM, 4, 40, 40, RS_BLOB_BAD},  // no track kind
      {RS_BLOB_ANIM, 9, 40, 40, RS_BLOB_BAD},
      {RS_BLOB_SPLINE, 6, 40, 40, RS_BLOB_BAD},
  };
  for (const Case& c : cases) {
    Block b(8 + c.body);
    // The type goes into the first byte and the kind into the second. The third starts at 0 and
    // becomes 1 once the track is prepared.
    b.Word(0, c.type | c.kind << 8);
    b.Word(4, c.size);
    Block before = b;
    EXPECT_EQ(R0AnimPrepare(b.data(), b.size()), c.result) << int(c.kind) << " " << c.body;
    EXPECT_EQ(b.data()[2], c.result == 0 ? 1 : 0);
    if (c.result == 0) {
      // A second call sees the mark and answers 1 instead of preparing again, while a refused
      // block must keep every byte as it was.
      EXPECT_EQ(R0AnimPrepare(b.data(), b.size()), 1);
    } else {
      EXPECT_EQ(b.words, before.words);
    }
  }
}

}  // namespace
