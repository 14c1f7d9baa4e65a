// Writing draw-object resources. The head is fixed at 28 bytes; images and
// level entries follow in chain order, then the texture and material blocks.
#include "DrawObjectWriter.h"

#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }

void Append(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }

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
    Put32(b, r + 1032, m.key);
  }
  return b;
}

std::vector<uint8_t> DwWriteModel(const DwModel& model) {
  std::vector<uint8_t> b(28, 0);
  b[0] = 1, b[1] = 32;
  Put32(b, 20, uint32_t(model.levels.size()));
  Append(b, model.pro);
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
