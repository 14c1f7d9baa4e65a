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

// A cached entry (null for a state outside the caches, which always goes
// to the device) decides whether the device hears of the value.
template <typename Set>
static void SetThroughCache(uint32_t* cached, DWORD value, Set set) {
  if (cached && *cached == value) return;
  set();
  if (cached) *cached = value;
}

void PR_SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return;
  uint32_t* cached = unsigned(state) < PR_RENDER_STATES ? &hw->renderStates[state] : nullptr;
  SetThroughCache(cached, value, [&] { hw->device->SetRenderState(state, value); });
}

void PR_SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return;
  uint32_t* cached = stage < PR_STAGES && unsigned(state) < PR_STAGE_STATES ? &hw->stageStates[stage][state] : nullptr;
  SetThroughCache(cached, value, [&] { hw->device->SetTextureStageState(stage, state, value); });
}

void PR_SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) {
  PR_HardwareState* hw = PR_GetHardwareState();
  if (!hw->device) return;
  uint32_t* cached =
    sampler < PR_STAGES && unsigned(state) < PR_SAMPLER_STATES ? &hw->samplerStates[sampler][state] : nullptr;
  SetThroughCache(cached, value, [&] { hw->device->SetSamplerState(sampler, state, value); });
}
