// Meshes for the tree and grid-map tests: a height field on a regular grid
// with its two triangles per cell in the order a grid map walks them, so
// that a tree, a grid and a plain loop hold the same triangles; and the
// blob bytes of a built tree or map.
#pragma once
#include "ClAabbTree.h"
#include "ClGridMap.h"
#include "R0MaterialTable.h"
#include "RsBlob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

struct TerrainMesh {
  int nx, nz;
  float size;
  MpVector3D origin;
  std::vector<MpVector3D> points;
  std::vector<ClGridMapVertex> vertices;
  std::vector<ClGridMapFace> faces;
  std::vector<ClAabbTreeInputTriangle> triangles;

  // Corner heights from the generator; a random diagonal per cell when
  // mixed, else every cell across P1-P2.
  TerrainMesh(int nx_, int nz_, float size_, MpVector3D origin_, std::mt19937* random, float roughness,
              bool mixed = true)
      : nx(nx_), nz(nz_), size(size_), origin(origin_) {
    std::uniform_real_distribution<float> height(-roughness, roughness);
    for (int row = 0; row <= nz; row++) {
      for (int col = 0; col <= nx; col++) {
        MpVector3D p = {origin.x + col * size, random ? height(*random) : 0.0f, origin.z + row * size};
        points.push_back(p);
        ClGridMapVertex v = {};
        v.position = p;
        vertices.push_back(v);
      }
    }
    for (int row = 0; row < nz; row++) {
      for (int col = 0; col < nx; col++) {
        int p0 = col + row * (nx + 1), p1 = p0 + 1, p2 = p0 + nx + 1, p3 = p2 + 1;
        bool across03 = mixed && random && ((*random)() & 1);
        int t[2][3] = {{p0, p2, p1}, {p1, p2, p3}};
        if (across03) t[0][0] = p0, t[0][1] = p3, t[0][2] = p1, t[1][0] = p0, t[1][1] = p2, t[1][2] = p3;
        for (int k = 0; k < 2; k++) {
          uint16_t material = uint16_t((col + row * nx) * 2 % 62 + k);
          faces.push_back({{t[k][0], t[k][1], t[k][2]}, material});
          triangles.push_back({{t[k][0], t[k][1], t[k][2]}, material});
        }
      }
    }
  }

  ClAabbTree* Tree(uint32_t maxPerLeaf = 4, uint32_t maxDepth = 5, int type = CL_TREE_OCTREE) const {
    return ClAabbTreeBuild(points.data(), uint32_t(points.size()), triangles.data(), uint32_t(triangles.size()),
                           maxPerLeaf, maxDepth, nullptr, 0, type);
  }

  ClGridMap* Grid() const {
    return ClGridMapBuildFromMesh(vertices.data(), int32_t(vertices.size()), faces.data(), int32_t(faces.size()),
                                  nullptr);
  }
};

// While it lives, material rows 0 to 63 are coloured (m, 255 - m, 3m), so
// the grid's word of material m is MaterialWord(m). A table the device set
// up gets its rows' colours back afterwards; a table made here goes again.
class MaterialColours {
public:
  MaterialColours() : madeTable(R0MaterialGetCount() < 64) {
    if (madeTable) R0MaterialSystemInit(64);
    for (int m = 0; m < 64; m++) {
      R0Material* row = R0MaterialGetRow(m);
      memcpy(saved[m], row->color, sizeof saved[m]);
      R0MaterialSetRGB(row, float(m), float(255 - m), float(3 * m));
    }
  }
  ~MaterialColours() {
    if (madeTable) {
      R0MaterialSystemInit(0);
      return;
    }
    for (int m = 0; m < 64 && m < R0MaterialGetCount(); m++) memcpy(R0MaterialGetRow(m)->color, saved[m], sizeof saved[m]);
  }
  MaterialColours(const MaterialColours&) = delete;
  MaterialColours& operator=(const MaterialColours&) = delete;

private:
  bool madeTable;
  float saved[64][4] = {};
};

inline uint32_t MaterialWord(uint32_t m) { return m << 24 | (255 - m) << 16 | (3 * m) << 8; }

inline std::vector<uint8_t> TreeBlob(const ClAabbTree* tree, uint32_t sections = CL_TREE_SECTION_ALL) {
  std::vector<uint8_t> bytes(ClAabbTreeGetFlatSize(tree, sections));
  ClAabbTreeWrite(tree, bytes.data(), uint32_t(bytes.size()), sections);
  return bytes;
}

inline std::vector<uint8_t> GridBlob(const ClGridMap* map) {
  std::vector<uint8_t> bytes(ClGridMapGetFlatSize(map));
  ClGridMapWrite(map, bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

// Every prefix of the block is refused and left as it was; every change of
// one byte (but the prepared flag) is refused, leaving the bytes as they
// were, or prepares into something every query runs on (use).
template <class Prepare, class Use>
void ExpectRefusedOrSafe(const std::vector<uint8_t>& whole, Prepare prepare, Use use) {
  for (size_t length = 0; length < whole.size(); length++) {
    std::vector<uint8_t> copy = whole;
    ASSERT_EQ(prepare(copy.data(), uint32_t(length)), RS_BLOB_BAD) << length;
    ASSERT_EQ(copy, whole) << length;
  }
  int refused = 0, prepared = 0;
  for (size_t at = 0; at < whole.size(); at++) {
    if (at == 2) continue;
    for (uint8_t change : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      std::vector<uint8_t> copy = whole;
      copy[at] ^= change;
      const std::vector<uint8_t> corrupt = copy;
      int result = prepare(copy.data(), uint32_t(copy.size()));
      if (result == RS_BLOB_BAD) {
        ASSERT_EQ(copy, corrupt) << at;
        refused++;
        continue;
      }
      ASSERT_EQ(result, 0) << at;
      prepared++;
      use(copy.data());
    }
  }
  EXPECT_GT(refused, 30);
  EXPECT_GT(prepared, 30);
}
