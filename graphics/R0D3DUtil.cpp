// The engine's Direct3D utilities: the device reset (everything that holds
// the old back buffer lets go of it first, because Direct3D refuses a reset
// while a reference is held), the flushing of the 3D library's vertex lists
// and the JPEG data source. The drawing itself is the library's; this layer
// adds the engine's primitive statistics.
#include "R0D3DUtil.h"

#include "PR_Hardware.h"
#include "PR_Image.h"
#include "PR_VertexList.h"
#include "R0GrSystem.h"

HRESULT R0D3DResetDevice() {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return D3DERR_DEVICELOST;
  if (hw->backBuffer) {
    hw->backBuffer->Release();
    hw->backBuffer = nullptr;
  }
  PR_AdapterRecord& row = hw->adapters[hw->currentAdapter];
  if (FAILED(hw->device->Reset(&row.present))) return D3DERR_DEVICELOST;
  hw->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &hw->backBuffer);
  R0GrSystemSetDefaultRenderStates();
  return D3D_OK;
}

void R0D3DFlushLines(PR_VertexList* list) { PR_DrawVertexListLines(list); }

void R0D3DFlushIndexedTriangles(PR_VertexList* list, const uint16_t* indices) {
  const uint32_t before = PR_GetTrianglesDrawn();
  PR_DrawVertexListIndexed(list, indices);
  g_R0GrPrimitiveCounts[0] += PR_GetTrianglesDrawn() - before;
}

void R0JpegInitFileSource(jpeg_decompress_struct* decompressor, R0MemFile* file) {
  PR_JpegInitFileSource(decompressor, file);
}
