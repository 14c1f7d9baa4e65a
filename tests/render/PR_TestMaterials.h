// A material table for the 3D library's drawing tests: rows that the test
// owns, published as the shared table and withdrawn again.
#pragma once
#include "R0Material.h"

#include <cstring>
#include <vector>

class PR_TestMaterials {
public:
  explicit PR_TestMaterials(int rows) : rows_(size_t(rows)) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      R0Material& m = rows_[i];
      memset(&m, 0, sizeof m);
      m.color[0] = m.color[1] = m.color[2] = m.color[3] = 255.0f;
      m.overlayIndex = -1;
      m.nameKey = uint32_t(0x1000 + i);
    }
    g_R0MaterialTable = rows_.data();
    g_R0MaterialCount = rows;
  }
  ~PR_TestMaterials() {
    g_R0MaterialTable = nullptr;
    g_R0MaterialCount = 0;
  }
  R0Material& operator[](int row) { return rows_[size_t(row)]; }
  void SetColor(int row, float r, float g, float b) {
    rows_[size_t(row)].color[0] = r, rows_[size_t(row)].color[1] = g, rows_[size_t(row)].color[2] = b;
  }

private:
  std::vector<R0Material> rows_;
};
