// Device reset: everything that holds the old back buffer lets go of it
// first, because Direct3D refuses a reset while a reference is held.
#include "R0D3DUtil.h"

#include "PR_Hardware.h"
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
