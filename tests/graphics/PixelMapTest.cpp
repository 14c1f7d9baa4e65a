// Pixel maps: strides, access at the edges, copies by the alpha operation,
// the run-length form (cases of the encoder, a decoder that stays inside
// both buffers), stored blobs of type 14 from a hand-typed fixture, saved
// and loaded through files, and blobs that do not hold together refused.
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0PixelMap.h"
#include "R0SurfaceBlit.h"
#include "RsBlob.h"
#include "SqTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lets a map be released on every way out of a test, including a failed ASSERT.
struct MapDeleter {
  void operator()(R0PixelMap* map) const { R0PixelMapDestroy(map); }
};
using Map = std::unique_ptr<R0PixelMap, MapDeleter>;

// The rows are given as stored, with the padding byte of an odd width included. The copy stops at
// the shorter of the list and the map, so an empty list leaves the map's contents to the caller.
Map MapOf(uint32_t width, uint32_t height, const Bytes& rows) {
  Map map(R0PixelMapCreate(width, height, 8));
  memcpy(map->data, rows.data(), std::min<size_t>(rows.size(), map->stride * height));
  return map;
}

TEST(PixelMapTest, StridesAndAccessAtTheEdges) {
  // An odd width adds one byte to the row, whatever the pixel size: 3 pixels of 16 bits take 6 + 1
  // = 7 bytes.
  const struct { uint32_t width, bits, stride; } strides[] = {{8, 8, 8}, {1, 8, 2}, {9, 8, 10}, {3, 16, 7}, {0, 8, 0}};
  for (const auto& c : strides) EXPECT_EQ(R0PixelMapStride(c.width, c.bits), c.stride) << c.width;
  Map map(R0PixelMapCreate(3, 2, 4));
  EXPECT_EQ(R0PixelMapGetBits(map.get()), 8u);  // at least 8
  EXPECT_EQ(map->flags, 3u);
  // 0.5 * 255 is 127.5, stored as 127. The fill covers the padding too, which the check of byte 3
  // below relies on.
  R0PixelMapFill(map.get(), 0.5f);
  float value = 0;
  EXPECT_EQ(R0PixelMapGet(map.get(), 2, 1, &value), 0);
  EXPECT_FLOAT_EQ(value, 127 / 255.0f);
  EXPECT_EQ(R0PixelMapGet(map.get(), 3, 0, &value), 1);  // x = width
  EXPECT_EQ(R0PixelMapGet(map.get(), 0, -1, &value), 1);
  // Column 3 is still inside the stride of 4, so the limit has to be the width: a test against the
  // stride would let this write reach the padding.
  R0PixelMapSet(map.get(), 3, 0, 1);  // ignored, and the padding byte stays
  EXPECT_EQ(map->data[3], 127);
  R0PixelMapSet(map.get(), 1, 1, 1);
  EXPECT_EQ(map->data[map->stride + 1], 255);
}

TEST(PixelMapTest, CopiesFollowTheAlphaOperation) {
  // Both maps start from one value each, so the result tells the operation: 0x600 multiplies, 200
  // * 100 / 255 = 78.4, cut to 78. With 0x000 and 0x800 the destination keeps its 200.
  const struct { uint32_t flags; uint8_t expected; } cases[] = {
      {0x200, 100}, {0x300, 155}, {0x500, 255}, {0x600, 78}, {0x000, 200}, {0x800, 200},
  };
  for (const auto& c : cases) {
    Map source = MapOf(2, 1, {100, 100}), destination = MapOf(2, 1, {200, 200});
    R0SurfaceSetBlitFlags(c.flags);
    // From column 1 of a 2 x 1 source only one pixel is left of the 5 x 5 asked for, so the second
    // destination pixel must keep its 200.
    R0PixelMapBlit(source.get(), 1, 0, 5, 5, destination.get(), 0, 0);  // cut to the source
    EXPECT_EQ(destination->data[0], c.expected) << std::hex << c.flags;
    EXPECT_EQ(destination->data[1], 200) << std::hex << c.flags;
  }
  // The blit flags are shared state, not an argument of the copy, and would otherwise carry over
  // into later tests.
  R0SurfaceResetBlitState();
}

// A code is a count and a value, or an escape 0: 0 0 ends a row, 0 1 ends the map, and 0 with a
// larger number starts a literal of that many bytes, padded to an even length. Three literal bytes
// thus take six: 0, 3, the bytes and a 0.
TEST(PixelMapTest, TheEncoderWritesRunsLiteralsAndEnds) {
  // Rows are coded over their whole stride, so padding bytes take part in runs. Small maps can
  // grow: the 1-pixel-wide one turns 4 bytes into 14, which is why the output is sized by the
  // bound and not by the map.
  const struct {
    const char* what;
    uint32_t width, height;
    Bytes rows;
    Bytes coded;
  } cases[] = {
      {"a row of one value", 8, 1, {7, 7, 7, 7, 7, 7, 7, 7}, {8, 7, 0, 0, 0, 1}},
      {"three differing bytes, padded", 5, 1, {1, 2, 3, 9, 9, 9}, {0, 3, 1, 2, 3, 0, 3, 9, 0, 0, 0, 1}},
      {"two differing bytes as single runs", 4, 1, {1, 2, 5, 5, 5}, {1, 1, 1, 2, 3, 5, 0, 0, 0, 1}},
      {"a 1-pixel-wide map: 6 bytes a row", 1, 2, {5, 0, 6, 0}, {1, 5, 1, 0, 0, 0, 1, 6, 1, 0, 0, 0, 0, 1}},
      {"a literal up to a run", 8, 1, {1, 2, 3, 4, 4, 4, 4, 4}, {0, 3, 1, 2, 3, 0, 5, 4, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    Map map = MapOf(c.width, c.height, c.rows);
    Bytes out(R0PixelMapRLEBound(map->stride, c.height));
    out.resize(R0PixelMapEncodeRLE(map->data, map->stride, c.height, out.data(), uint32_t(out.size())));
    EXPECT_EQ(out, c.coded) << c.what;
    // The filler shows up in the comparison if the decoder skips a byte.
    Bytes back(map->stride * c.height, 0xEE);
    EXPECT_EQ(R0PixelMapDecodeRLE(out.data(), uint32_t(out.size()), back.data(), map->stride, c.height), 0) << c.what;
    EXPECT_EQ(0, memcmp(back.data(), map->data, back.size())) << c.what;
  }

  // Runs stop at 254 and literals at 253; the worst case fits the bound.
  Bytes noisy(1000);
  // No neighbours are equal in the first row of 500, so it is longer than one literal can hold.
  // The flat rows of 300 likewise exceed a single run and need at least two, such as 254 and 46.
  for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = uint8_t(i % 7 == 0 ? 0 : i * 37);
  Bytes flat(600, 3);
  for (const Bytes* rows : {&noisy, &flat}) {
    const uint32_t stride = uint32_t(rows->size()) / 2;
    Bytes out(R0PixelMapRLEBound(stride, 2));
    out.resize(R0PixelMapEncodeRLE(rows->data(), stride, 2, out.data(), uint32_t(out.size())));
    // The encoder returns 0 when the output does not fit, so an empty result here would mean that
    // the bound is too small.
    ASSERT_FALSE(out.empty());
    Bytes back(rows->size());
    EXPECT_EQ(R0PixelMapDecodeRLE(out.data(), uint32_t(out.size()), back.data(), stride, 2), 0);
    EXPECT_EQ(back, *rows);
  }
  Bytes tiny(3);
  // Eight equal bytes need six bytes of code: the run, the row end and the map end.
  EXPECT_EQ(R0PixelMapEncodeRLE(flat.data(), 8, 1, tiny.data(), 3), 0u);  // does not fit
}

TEST(PixelMapTest, TheDecoderStaysInsideBothBuffers) {
  // The map is one row of 4 bytes. A bad code gives 1, and so does data that stops without 0 1,
  // even if what came before it fitted.
  const struct { const char* what; Bytes coded; int result; } cases[] = {
      {"a run past the map", {5, 1, 0, 1}, 1},
      {"a literal past the data", {0, 4, 1, 2}, 1},
      {"a literal past the map", {0, 6, 1, 2, 3, 4, 5, 6, 0, 1}, 1},
      {"rows past the map", {0, 0, 0, 0, 1, 1, 0, 1}, 1},
      {"no end code", {2, 9}, 1},
      {"the escape passed over", {0, 2, 2, 9, 0, 1}, 0},
  };
  for (const auto& c : cases) {
    Bytes out(4 + 4, 0xEE);  // a 4-byte map and a guard
    EXPECT_EQ(R0PixelMapDecodeRLE(c.coded.data(), uint32_t(c.coded.size()), out.data(), 4, 1), c.result) << c.what;
    // The guard is checked for the refused codes as well: they may leave part of the map written,
    // but nothing beyond it.
    EXPECT_EQ(Bytes(out.begin() + 4, out.end()), Bytes(4, 0xEE)) << c.what;
  }
}

// A 3 x 2 map of 8 bits, stored plain: byte 1 is 0, the size 24 + 8.
const Bytes kPlainBlob = {
    14, 0, 0, 0, 32, 0, 0, 0,                   // header
    3, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0,         // width, height, bits
    4, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0,        // stride, data at 32, flags
    1, 2, 3, 0, 4, 5, 6, 0,                     // two rows of stride 4
};

// Preparing turns the stored data offset into an address inside the blob and marks byte 2. The
// second call returns 1 and leaves the address alone, since adding the base twice would point
// outside the blob.
TEST(PixelMapTest, StoredBlobsPrepareOnceAndMatchTheirWriter) {
  Bytes blob = kPlainBlob;
  ASSERT_EQ(R0PixelMapBlockPrepare(blob.data(), uint32_t(blob.size())), 0);
  EXPECT_EQ(blob[2], 1);
  R0PixelMap* record = R0PixelMapFromResource(blob.data());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->data, blob.data() + 32);
  EXPECT_EQ(record->flags, 0u);
  EXPECT_EQ(R0PixelMapDestroy(record), 1);  // the blob's, left alone
  EXPECT_EQ(R0PixelMapBlockPrepare(blob.data(), uint32_t(blob.size())), 1);

  // With true the caller gets a record and rows of its own, freed by the Map, while the plain call
  // hands out the record inside the blob.
  Map copy(R0PixelMapFromResource(blob.data(), true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->flags, 3u);
  EXPECT_NE(copy->data, record->data);
  float value;
  R0PixelMapGet(copy.get(), 2, 1, &value);
  EXPECT_FLOAT_EQ(value, 6 / 255.0f);

  Bytes written(R0PixelMapGetBlobBound(copy.get(), false));
  written.resize(R0PixelMapWriteBlob(copy.get(), false, written.data(), uint32_t(written.size())));
  // The copy has flags 3 and an address in its record, yet the written blob holds flags 0 and
  // offset 32 again: nothing of this run is stored.
  EXPECT_EQ(written, kPlainBlob);

  // Compressed: byte 1 is 1 and the record owns the decoded rows.
  Bytes packed(R0PixelMapGetBlobBound(copy.get(), true));
  packed.resize(R0PixelMapWriteBlob(copy.get(), true, packed.data(), uint32_t(packed.size())));
  EXPECT_EQ(packed[1], 1);
  // The size word leaves out the 8-byte header. Comparing its lowest byte is enough because this
  // blob is short.
  EXPECT_EQ(packed[4], packed.size() - 8);
  ASSERT_EQ(R0PixelMapBlockPrepare(packed.data(), uint32_t(packed.size())), 0);
  record = R0PixelMapFromResource(packed.data());
  EXPECT_EQ(record->flags, 1u);
  EXPECT_EQ(0, memcmp(record->data, kPlainBlob.data() + 32, 8));
  // Only the decoded rows are a separate allocation. The record lies in the blob's own bytes, so
  // the rows are freed directly.
  R0MemoryFree(record->data);
}

TEST(PixelMapTest, BlobsThatDoNotHoldTogetherAreRefusedAsTheyWere) {
  Map map = MapOf(3, 2, {9, 9, 9, 0, 1, 2, 3, 0});
  for (bool compress : {false, true}) {
    Bytes stored(R0PixelMapGetBlobBound(map.get(), compress));
    stored.resize(R0PixelMapWriteBlob(map.get(), compress, stored.data(), uint32_t(stored.size())));
    for (size_t length = 0; length < stored.size(); ++length) {
      // The blob keeps all its bytes and only the stated length is short, so the refusal must come
      // from the length. A new copy each time keeps one attempt from affecting the next.
      Bytes blob = stored;
      EXPECT_EQ(R0PixelMapBlockPrepare(blob.data(), uint32_t(length)), RS_BLOB_BAD) << compress << " prefix " << length;
      EXPECT_EQ(blob, stored);
    }
    for (size_t at = 0; at < stored.size(); ++at) {
      // Zero, the largest value and one more than the stored byte, which wraps from 255 to 0,
      // reach both far-off and just-wrong sizes.
      for (uint8_t value : {uint8_t(0), uint8_t(0xFF), uint8_t(stored[at] + 1)}) {
        Bytes blob = stored;
        blob[at] = value;
        const Bytes before = blob;
        const int result = R0PixelMapBlockPrepare(blob.data(), uint32_t(blob.size()));
        if (result < 0) EXPECT_EQ(blob, before) << compress << " byte " << at;
        else if (result == 0 && blob[1]) R0MemoryFree(R0PixelMapFromResource(blob.data())->data);
      }
    }
  }
}

TEST(PixelMapTest, SavedMapsLoadBackAsPrivateCopies) {
  const std::string folder = SqTestFolder("pixelmaps");
  CreateDirectoryA(folder.c_str(), nullptr);
  Map map = MapOf(9, 3, {});
  // Groups of four equal bytes give the compressed file real runs, and some of them cross the end
  // of a 10-byte row.
  for (uint32_t i = 0; i < map->stride * 3; ++i) map->data[i] = uint8_t(i / 4);
  for (uint32_t compress : {0u, 1u}) {
    SqText path(folder + (compress ? "\\packed.pmp" : "\\plain.pmp"));
    ASSERT_EQ(R0PixelMapSave(map.get(), R0_LOC_NATIVEPATH_ID, path.get(), 0, compress), 0);
    Map loaded(R0PixelMapLoad(R0_LOC_NATIVEPATH_ID, path.get(), 2));
    ASSERT_NE(loaded, nullptr) << compress;
    EXPECT_EQ(loaded->flags, 3u);
    EXPECT_EQ(loaded->width, 9u);
    EXPECT_EQ(0, memcmp(loaded->data, map->data, map->stride * 3)) << compress;
  }
  // No file name gives an empty map, while a named file that is missing gives null, so callers
  // must tell the two apart.
  Map empty(R0PixelMapLoad(R0_LOC_NATIVEPATH_ID, nullptr, 1));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->width, 0u);
  SqText missing(folder + "\\missing.pmp");
  EXPECT_EQ(R0PixelMapLoad(R0_LOC_NATIVEPATH_ID, missing.get(), 2), nullptr);
  SqRemoveTree(folder);
}

}  // namespace
