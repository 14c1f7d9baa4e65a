// Writers of character files: archives (".CHR"/".CHM"), ANM and ANB motion
// files, weight files and "matrices.dat".
//
// Archive names are scrambled by the generator in R0CHR_NameScrambler.h,
// which the reader shares: state = state x 1664525 + 1013904223 (mod 2^32),
// restarted from the header's seed for every entry; each step's top byte is
// added to one name byte. Archives made by other programs use other
// generators and cannot be read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CwEntry {
  std::string          name;
  std::vector<uint8_t> data;
};

// version 4 writes the long rows (126 bytes), any other the short (19).
std::vector<uint8_t> CwWriteArchive(const std::vector<CwEntry>& entries, uint8_t version = 4,
                                    uint32_t seed = 0x5EED1234, const std::string& text = "sumquest");

struct CwRotationKey {
  int32_t  time = 0;
  uint16_t flags = 0;  // ANM only
  float    q[4] = {0, 0, 0, 1};
};
struct CwVectorKey {
  int32_t  time = 0;
  uint16_t flags = 0;  // ANM only
  float    v[3] = {0, 0, 0};
};
struct CwTrack {
  std::vector<CwRotationKey> rotations;
  std::vector<CwVectorKey>   positions, scales;
  uint32_t                   linearFlags = 0;  // ANB only
};
struct CwMotion {
  std::string          name;
  int32_t              lastKeyTime = 0;
  std::vector<CwTrack> tracks;
};

// "walk": 30 frames, three tracks, the second with 4 rotation, 2 position
// and 1 scale keys and linear flags 0x5, for quick fixtures.
CwMotion CwWalkMotion();

std::vector<uint8_t> CwWriteANM(const std::vector<CwMotion>& motions);
std::vector<uint8_t> CwWriteANB(const std::vector<CwMotion>& motions);

struct CwInfluence {
  uint32_t bone = 0;
  float    x = 0, y = 0, z = 0, weight = 1;
};
// Per segment, per vertex, its influences.
typedef std::vector<std::vector<std::vector<CwInfluence>>> CwWeights;
std::vector<uint8_t> CwWriteWeights(const CwWeights& weights);
// Each matrix 16 floats row by row; a negative stored count is allowed.
std::vector<uint8_t> CwWriteMatrices(const std::vector<std::vector<float>>& matrices, bool negativeCount = false);
