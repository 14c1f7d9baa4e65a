// The PRO reader's calls into the shader lists, the buffer records and the
// segment conversion.
#include "PR_ReadPRONeighbours.h"

#include "R0Material.h"

// Stands in until the shader lists exist: no shader is known or kept.
void PR_ProAddShader(const PR_ProShader&) {}

void PR_ProBindMaterialShaders(int row) {
  if (!g_R0MaterialTable || row < 0 || row >= g_R0MaterialCount) return;
  // Stands in until the shader lists exist: no name is found.
  g_R0MaterialTable[row].vertexShader = nullptr;
  g_R0MaterialTable[row].pixelShader = nullptr;
}

// Stands in until the buffer records exist: the checked chunk builds nothing.
bool PR_ProBuildBuffers(PR_ProLoad&, uint16_t, bool, const PR_ProGroup*, uint32_t) { return true; }

// Stands in until the segment conversion exists.
void PR_ProConvertModel(PR_Object*) {}
