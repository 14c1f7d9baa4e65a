// The display-mode table: its limit of 255 rows, the selection sort by
// area and the bits of each format.
#include "PR_Hardware.h"

#include <gtest/gtest.h>

namespace {

class ModeTableTest : public ::testing::Test {
protected:
  void SetUp() override { PR_GetHardwareState()->modes[0].index = -1; }
  void TearDown() override { PR_GetHardwareState()->modes[0].index = -1; }
  static const PR_ModeRecord* Modes() { return PR_GetHardwareState()->modes; }
};

TEST_F(ModeTableTest, HoldsTheFirst255Rows) {
  for (int i = 0; i < 300; ++i) PR_AddMode(i, 640 + i, 480, 32, D3DFMT_X8R8G8B8);
  int rows = 0;
  while (Modes()[rows].index != -1) ++rows;
  EXPECT_EQ(rows, 255);
  EXPECT_EQ(Modes()[254].index, 254);
  EXPECT_EQ(Modes()[255].index, -1);
}

TEST_F(ModeTableTest, SortsBySmallestAreaWithTheSelectionSortsOrder) {
  // Two rows of equal area (the 640 x 480 ones) keep the order the swaps
  // give them, not the order they were added in.
  PR_AddMode(0, 640, 480, 32, D3DFMT_X8R8G8B8);
  PR_AddMode(1, 800, 600, 32, D3DFMT_X8R8G8B8);
  PR_AddMode(2, 640, 480, 16, D3DFMT_R5G6B5);
  PR_AddMode(3, 700, 400, 16, D3DFMT_R5G6B5);
  PR_SortModes();
  const int expected[] = {3, 2, 0, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Modes()[i].index, expected[i]) << "row " << i;
  EXPECT_EQ(Modes()[4].index, -1);
}

TEST(FormatBitsTest, EachFormatHasItsBits) {
  const struct {
    int format;
    int bits;
  } cases[] = {
    {D3DFMT_R8G8B8, 24},   {D3DFMT_A8R8G8B8, 32}, {D3DFMT_X8R8G8B8, 32}, {62, 32}, {64, 32},
    {D3DFMT_R5G6B5, 16},   {D3DFMT_A4R4G4B4, 16}, {D3DFMT_X4R4G4B4, 16}, {D3DFMT_A8P8, 16},
    {D3DFMT_L6V5U5, 16},   {D3DFMT_R3G3B2, 8},    {D3DFMT_P8, 8},        {D3DFMT_A4L4, 8},
    {D3DFMT_A2R10G10B10, 0}, {D3DFMT_D16, 0},     {D3DFMT_UNKNOWN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PR_GetFormatBits(D3DFORMAT(c.format)), c.bits) << c.format;
}

}  // namespace
