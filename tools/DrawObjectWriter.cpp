// Writing draw-object resources. The head is fixed (28 bytes for a model,
// 92 for a character, 20 for a flip-book); the level-0 image and the
// animation set follow, then level entries in chain order, then the texture
// and material blocks.
#include "DrawObjectWriter.h"

#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }

void Append(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }

// A set at a 4-byte boundary, its offset written at `field`.
void AppendSet(std::vector<uint8_t>& b, size_t field, const std::vector<uint8_t>& set) {
  if (set.empty()) return;
  b.resize((b.size() + 3) & ~size_t(3), 0);
  Put32(b, field, uint32_t(b.size()));
  Append(b, set);
}

void PutName(std::vector<uint8_t>& b, size_t at, const std::string& name) {
  memcpy(&b[at], name.c_str(), name.size() < 64 ? name.size() : 64);
}

// The blocks behind the body; their offsets go to 8 and 12, the size to 4.
void Finish(std::vector<uint8_t>& b, const DwBlocks& blocks) {
  if (!blocks.textureBlock.empty()) Put32(b, 8, uint32_t(b.size())), Append(b, blocks.textureBlock);
  if (!blocks.materials.empty()) Put32(b, 12, uint32_t(b.size())), Append(b, DwWriteMaterialBlock(blocks.materials));
  Put32(b, 4, uint32_t(b.size() - 8));
}

}  // namespace

std::vector<uint8_t> DwWriteMaterialBlock(const std::vector<DwMaterial>& materials) {
  enum { kHead = 12, kRow = 1068, kRecord = 28 };
  std::vector<uint8_t> b(kHead + kRow * materials.size(), 0);
  b[0] = 5;
  Put32(b, 4, uint32_t(b.size() - 8));
  Put32(b, 8, uint32_t(materials.size()));
  for (size_t i = 0; i < materials.size(); ++i) {
    const DwMaterial& m = materials[i];
    const size_t r = kHead + kRow * i + kRecord;
    memcpy(&b[r], m.name.c_str(), m.name.size() < 127 ? m.name.size() : 127);
    Put32(b, r + 128, m.type);
    memcpy(&b[r + 212], m.color, 16);
    b[r + 228] = 1;                 // one texture stage
    Put32(b, r + 492, 0xFFFFFFFFu);  // no overlay row looked up yet
    Put32(b, r + 576, m.translucent);
    Put32(b, r + 1032, m.key);
  }
  return b;
}

std::vector<uint8_t> DwWriteModel(const DwModel& model) {
  std::vector<uint8_t> b(28, 0);
  b[0] = 1, b[1] = 32;
  Put32(b, 20, uint32_t(model.levels.size()));
  Append(b, model.pro);
  AppendSet(b, 16, model.animationSet);
  size_t previous = 24;  // the first entry's offset field, then each entry's next field
  for (const DwLevel& level : model.levels) {
    Put32(b, previous, uint32_t(b.size()));
    previous = b.size();
    b.resize(b.size() + 8, 0);
    memcpy(&b[previous + 4], &level.threshold, 4);
    Append(b, level.pro);
  }
  Finish(b, model.blocks);
  return b;
}

std::vector<uint8_t> DwWriteSprite(const DwSprite& sprite) {
  std::vector<uint8_t> b(44, 0);
  b[0] = 1, b[1] = 64;
  Put32(b, 28, uint32_t(sprite.texture));
  Put32(b, 32, sprite.textureKey);
  Put32(b, 36, sprite.params[0]);
  Put32(b, 40, sprite.params[1]);
  Finish(b, sprite.blocks);
  return b;
}

std::vector<uint8_t> DwWriteCharacter(const DwCharacter& character) {
  std::vector<uint8_t> b(92, 0);
  b[0] = 1, b[1] = 16;
  PutName(b, 16, character.name);
  Put32(b, 84, uint32_t(character.levels.size()));
  Append(b, character.archive);
  AppendSet(b, 80, character.animationSet);
  size_t previous = 88;
  for (const DwCharacterLevel& level : character.levels) {
    Put32(b, previous, uint32_t(b.size()));
    previous = b.size();
    b.resize(b.size() + 72, 0);
    memcpy(&b[previous + 4], &level.threshold, 4);
    PutName(b, previous + 8, level.name);
    Append(b, level.archive);
  }
  Finish(b, character.blocks);
  return b;
}

std::vector<uint8_t> DwWriteFlipBook(const DwFlipBook& flipBook) {
  std::vector<uint8_t> b(20, 0);
  b[0] = 1, b[1] = 112;
  Append(b, flipBook.frames);
  AppendSet(b, 16, flipBook.animationSet);
  Finish(b, flipBook.blocks);
  return b;
}
