// Writer of draw-object resources (blob type 1): a model (kind 32) over PRO
// images with its level-of-detail chain, or a sprite stub (kind 64), each
// with an optional texture block and material block behind it. Offsets are
// from the blob start, little-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DwLevel {
  float                threshold = 0;  // squared distance
  std::vector<uint8_t> pro;
};

struct DwMaterial {
  std::string name;
  uint32_t    key = 0;  // the name key the models' material lists use
  float       color[4] = {255, 255, 255, 255};  // 0 to 255
  uint32_t    type = 1;
};

struct DwBlocks {
  std::vector<uint8_t>    textureBlock;  // a whole type-7 blob, or empty
  std::vector<DwMaterial> materials;     // none: no material block
};

struct DwModel {
  std::vector<uint8_t> pro;  // level 0
  std::vector<DwLevel> levels;
  DwBlocks             blocks;
};

struct DwSprite {
  int32_t  texture = 0;
  uint32_t textureKey = 0;
  uint32_t params[2] = {0, 0};
  DwBlocks blocks;
};

std::vector<uint8_t> DwWriteModel(const DwModel& model);
std::vector<uint8_t> DwWriteSprite(const DwSprite& sprite);
// A material block (type 5) of the materials.
std::vector<uint8_t> DwWriteMaterialBlock(const std::vector<DwMaterial>& materials);
