// The caches of render, texture-stage and sampler states: a setter reaches
// the device only when the wanted value differs from the one it holds.
#include "PR_Hardware.h"

void PR_ResetStateCaches() {
  PR_HardwareState* hw = PR_GetHardwareState();
  for (uint32_t& v : hw->renderStates) v = PR_STATE_UNKNOWN;
  for (auto& stage : hw->stageStates)
    for (uint32_t& v : stage) v = PR_STATE_UNKNOWN;
  for (auto& sampler : hw->samplerStates)
    for (uint32_t& v : sampler) v = PR_STATE_UNKNOWN;
}

void PR_SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return;
  if (unsigned(state) >= PR_RENDER_STATES) {
    hw->device->SetRenderState(state, value);
    return;
  }
  uint32_t& cached = hw->renderStates[state];
  if (cached == value) return;
  hw->device->SetRenderState(state, value);
  cached = value;
}

void PR_SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return;
  if (stage >= PR_STAGES || unsigned(state) >= PR_STAGE_STATES) {
    hw->device->SetTextureStageState(stage, state, value);
    return;
  }
  uint32_t& cached = hw->stageStates[stage][state];
  if (cached == value) return;
  hw->device->SetTextureStageState(stage, state, value);
  cached = value;
}

void PR_SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return;
  if (sampler >= PR_STAGES || unsigned(state) >= PR_SAMPLER_STATES) {
    hw->device->SetSamplerState(sampler, state, value);
    return;
  }
  uint32_t& cached = hw->samplerStates[sampler][state];
  if (cached == value) return;
  hw->device->SetSamplerState(sampler, state, value);
  cached = value;
}
