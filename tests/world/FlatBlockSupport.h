// Flat blocks for the world tests: words written at byte offsets, checks
// that pointers stay inside a block, and the walk over every prefix and
// single-byte corruption of a block.
#pragma once
#include "R0Anim.h"
#include "RsBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Words of a block, written at byte offsets.
struct Block {
  std::vector<uint32_t> words;
  explicit Block(uint32_t bytes) : words(bytes / 4) {}
  void Word(uint32_t at, uint32_t value) { words[at / 4] = value; }
  void Float(uint32_t at, float value) { memcpy(&words[at / 4], &value, 4); }
  void Bytes(uint32_t at, const char* text, uint32_t n) { memcpy(reinterpret_cast<uint8_t*>(words.data()) + at, text, n); }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()); }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words.data()); }
  uint32_t size() const { return uint32_t(words.size() * 4); }
};

inline bool Inside(const Block& b, const void* p, uint32_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(b.words.data());
  return at >= base && at + size <= base + b.size();
}

// Everything a relocated controller points at lies inside the block.
inline bool AnimInside(const Block& b, const R0Anim* anim) {
  if (!Inside(b, anim, sizeof(R0Anim)) || anim->ownership != R0ANIM_IN_BLOCK) return false;
  if (anim->keyCount && !Inside(b, anim->keys, anim->keyCount * 4u)) return false;
  for (int32_t i = -1; i < anim->keyCount; i++) {
    const R0AnimKey* key = i < 0 ? anim->defaultKey : anim->keys[i];
    if (!key) {
      if (i >= 0) return false;
      continue;
    }
    if (!Inside(b, key, 16) || (key->reference && !Inside(b, key->reference, key->size))) return false;
  }
  return true;
}

// Relocates a copy of `good` changed by `change`; a refusal must leave every
// byte, an acceptance must point only inside the block.
template <class Relocate, class Check>
void Corrupt(const Block& good, Relocate relocate, Check check) {
  for (uint32_t length = 0; length < good.size(); length++) {
    Block b = good;
    EXPECT_EQ(relocate(b, length), RS_BLOB_BAD) << "prefix " << length;
    EXPECT_EQ(b.words, good.words) << "prefix " << length;
  }
  for (uint32_t at = 0; at < good.size(); at++) {
    for (uint8_t value : {uint8_t(0), uint8_t(0xFF), uint8_t(good.data()[at] ^ 1), uint8_t(good.data()[at] ^ 0x80)}) {
      Block b = good;
      b.data()[at] = value;
      Block before = b;
      if (relocate(b, b.size()) == 0) {
        EXPECT_TRUE(check(b)) << "byte " << at << " = " << int(value);
      } else {
        EXPECT_EQ(b.words, before.words) << "byte " << at << " = " << int(value);
      }
    }
  }
}

