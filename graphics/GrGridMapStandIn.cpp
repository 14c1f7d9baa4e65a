// Stands in until the draw objects, the material table and the debug drawing
// exist: one colour table that tests fill, lines only.
#include "GrGridMapStandIn.h"

#include "R0GrDebugDraw.h"

#include <cstring>

static constexpr int kRows = 64;
static float g_colours[kRows][4];
static bool g_used[kRows];

int GrGridMapStandInSetColor(int row, const float rgba[4]) {
  if (row < 0 || row >= kRows) return -14;
  memcpy(g_colours[row], rgba, sizeof g_colours[row]);
  g_used[row] = true;
  return 0;
}

void GrGridMapStandInReset() {
  memset(g_colours, 0, sizeof g_colours);
  memset(g_used, 0, sizeof g_used);
  const float white[4] = {1, 1, 1, 1};
  R0GrSetDrawColor(white);
}

int R0MaterialGetColor(int row, float rgba[4]) {
  bool known = row >= 0 && row < kRows && g_used[row];
  for (int i = 0; i < 4; i++) rgba[i] = known ? g_colours[row][i] : 0.0f;
  return known ? 0 : -14;
}

int R0GrObjectGetMaterialColor(R0GrObject*, int material, float rgba[4]) {
  int result = R0MaterialGetColor(material, rgba);
  for (int i = 0; i < 4; i++) rgba[i] /= 255.0f;
  return result == 0 ? 0 : 1;
}
