// Writer of draw-object resources (blob type 1): a model (kind 32) over PRO
// images with its level-of-detail chain, a character (kind 16) over
// character archives, a sprite stub (kind 64) or a flip-book (kind 112) over
// a frame list, each with an optional texture block and material block
// behind it. Animation sets are flat blocks as the controllers serialise
// them, placed at a 4-byte boundary. Offsets are from the blob start,
// little-endian.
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
  uint32_t    translucent = 0;  // blended over what lies behind, drawn depth-sorted
};

struct DwBlocks {
  std::vector<uint8_t>    textureBlock;  // a whole type-7 blob, or empty
  std::vector<DwMaterial> materials;     // none: no material block
};

struct DwModel {
  std::vector<uint8_t> pro;  // level 0
  std::vector<DwLevel> levels;
  DwBlocks             blocks;
  std::vector<uint8_t> animationSet;  // empty: none
};

struct DwCharacterLevel {
  float                threshold = 0;  // squared distance
  std::string          name;           // written into its 64-byte field, cut there
  std::vector<uint8_t> archive;
};

struct DwCharacter {
  std::string                   name;  // of the level-0 archive, with its extension
  std::vector<uint8_t>          archive;
  std::vector<uint8_t>          animationSet;
  std::vector<DwCharacterLevel> levels;
  DwBlocks                      blocks;
};

struct DwFlipBook {
  std::vector<uint8_t> frames;  // a whole frame-list blob (type 13)
  std::vector<uint8_t> animationSet;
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
std::vector<uint8_t> DwWriteCharacter(const DwCharacter& character);
std::vector<uint8_t> DwWriteFlipBook(const DwFlipBook& flipBook);
// A material block (type 5) of the materials.
std::vector<uint8_t> DwWriteMaterialBlock(const std::vector<DwMaterial>& materials);
