// The render pass: every channel of the level drawn with its camera, its
// shadows, interfaces, texts and on-top objects, and presented.
#include "GrGraphicsManager.h"

#include "EvEventManager.h"
#include "GrGraphicsManagerState.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "ObWorld.h"
#include "R0GrDebugDraw.h"
#include "R0GrFrame.h"
#include "R0Particle.h"
#include "R0ShadowMap.h"
#include "RsResourceManager.h"
#include "UiInterface.h"

// The module of cameras without one of their own: every hook does nothing.
class GrCameraModule : public ObCameraModule {};
static GrCameraModule s_defaultModule;

namespace {

// One channel's pass; result holds the last result and a failure ends it.
struct GrChannelPass {
  GrGraphicsManagerState* state;
  GrRenderChannel* channel;
  GrInterfaceList* interfaces;
  ObCamera* camera;
  ObCameraModule* module;
  int result = 0;
  bool failed = false;

  bool Draw(ObDraw* object) {
    const int r = object->Render(camera);
    result = r;
    return !(failed = r < 0);
  }
  // From 'from' on (the list's first with null) to the end, or up to the
  // first object above the split priority, which comes back.
  ObDraw* DrawList(GrDrawList& list, ObDraw* from, bool sort, const uint16_t* split) {
    for (ObDraw* object = from ? from : list.Next(nullptr, sort); object; object = list.Next(object, sort)) {
      if (split && object->GetPriority() > *split) return object;
      if (!Draw(object)) return nullptr;
    }
    return nullptr;
  }
  bool Shadows();
  void UpdateInterfaces();
  void DrawInterfaces();
  void Run(ObWorld* world);
};

// The caster pass, when the channel has casters and receivers: true when a
// caster was visited, so the receivers take the shadow.
bool GrChannelPass::Shadows() {
  GrShadowSettings& s = state->shadow;
  if (!s.on || channel->casters.IsEmpty() || channel->receivers.IsEmpty()) return false;
  const float cutoff = R0ShadowMapGetCutoff();
  if (!state->EnsureShadowMap()) return false;
  R0ShadowMapSetDepthOffset(s.depthOffset);
  R0ShadowMapSetColor(s.colour);
  R0ShadowMapSetCameraDistance(s.cameraDistance);
  R0ShadowMapSetAreaSize(s.areaHalfSize);
  R0ShadowMapBeginCasters();
  bool visited = false;
  for (uint32_t n = 0; n < state->lights.GetCount() && !failed; ++n) {
    ObPosition* light = state->lights.GetData()[n];
    MpMatrix43* world = light ? light->GetWorldMatrixPtr() : nullptr;
    if (!world || !(light->GetFlags() & OB_FLAG_CAST_SHADOW)) continue;
    R0ShadowMapSetLight(reinterpret_cast<const R0GrMatrix43*>(world));
    for (ObDraw* caster = channel->casters.Next(nullptr, false); caster; caster = channel->casters.Next(caster, false)) {
      visited = true;
      if (cutoff != R0_SHADOW_NO_CUTOFF && caster->GetPositionVector(OB_SPACE_WORLD).y < cutoff) continue;
      if (!Draw(caster)) break;
    }
  }
  if (failed) return false;  // the caster pass is ended by the failure's clean-up
  R0ShadowMapEndCasters();
  return visited;
}

// Front to back; each interface's cursor code is the next one's.
void GrChannelPass::UpdateInterfaces() {
  state->interfacePass = 0;
  int code = GR_CURSOR_FIRST;
  for (UiInterface* ui = interfaces->first; ui; ui = state->nextInterface) {
    state->nextInterface = ui->Next();
    result = ui->Update(camera);
    if (!ui->IsDeletePending())
      code = ui->ProcessCursorEvent(code, channel->cursorX, channel->cursorY, channel->cursorButtons);
    if (ui->IsDeletePending()) ui->RemoveAndDelete();
  }
}

// Back to front, around the module's hooks.
void GrChannelPass::DrawInterfaces() {
  state->interfacePass = 1;
  for (UiInterface* ui = interfaces->last; ui; ui = state->nextInterface) {
    state->nextInterface = ui->Previous();
    ui->SetProcessing(true);
    module->PreInterface(camera, ui);
    ui->SetProcessing(false);
    if (ui->IsDeletePending()) {
      ui->RemoveAndDelete();
      continue;
    }
    ui->Draw(camera);
    module->PostInterface(camera, ui);
  }
  state->nextInterface = nullptr;
}

void GrChannelPass::Run(ObWorld* world) {
  camera->UpdateFrustum();
  R0GrSetViewport(camera->viewport);
  if (camera->viewport) R0GrViewportSetReferencePoint(camera->viewport, &camera->focusPoint);
  if (world) result = world->UpdateVisibleSectors(camera);
  const bool castersDrawn = Shadows();
  if (failed) return;
  R0GrBeginRender();
  R0GrClear(3, camera->clearColor);
  module->Begin(camera);
  UpdateInterfaces();
  GrGraphicsManagerDrawGrid();
  DrawList(channel->opaque, nullptr, false, nullptr);
  if (failed) return;
  ObDraw* rest = DrawList(channel->sorted, nullptr, true, &channel->splitPriority);
  if (failed) return;
  if (castersDrawn) {
    R0ShadowMapBeginReceivers();
    for (ObDraw* r = channel->receivers.Next(nullptr, false); r; r = channel->receivers.Next(r, false)) {
      if ((result = r->RenderShadowMap(camera)) < 0) return void(failed = true);
    }
    R0ShadowMapEndReceivers();
  }
  R0EmitterUpdateAll();
  if (rest) DrawList(channel->sorted, rest, true, nullptr);
  if (failed) return;
  R0GrFlushLines();
  module->PostScene(camera);
  DrawInterfaces();
  module->PostInterfaces(camera);
  for (auto it = channel->texts.begin(); !(it == channel->texts.end()); it++) GrGraphicsManagerDrawTextEntry(*it);
  if (!channel->onTop.IsEmpty()) {
    R0GrClear(2, nullptr);
    DrawList(channel->onTop, nullptr, false, nullptr);
    if (failed) return;
  }
  if (camera->postRenderCallback) camera->postRenderCallback(camera);
  module->End(camera);
  R0GrEndScene();
  R0GrPresent();
  channel->texts.Clear();
}

// A failed draw leaves no pass open and nothing queued: a caster or
// receiver pass is ended (its targets put back), the scene is ended
// without presenting, and this channel and those after it are emptied.
void abandonPass(GrGraphicsManagerState* state, uint32_t from) {
  const int pass = R0ShadowMapGetPass();
  if (pass == R0_SHADOW_PASS_CASTERS) R0ShadowMapEndCasters();
  if (pass == R0_SHADOW_PASS_RECEIVERS) R0ShadowMapEndReceivers();
  R0GrEndScene();
  for (uint32_t i = from; i < state->channels.GetCount(); ++i) {
    GrRenderChannel* channel = state->channels.At(i);
    channel->EmptyDrawLists();
    channel->texts.Clear();
  }
}

int singleChannelPass(GrGraphicsManagerState* state, ObWorld* world) {
  if (state->channels.GetCount() == 0) return 0;
  GrRenderChannel* channel = state->channels.At(0);
  GrChannelPass pass{state, channel, nullptr, channel->camera, nullptr};
  if (pass.camera) {
    if (world) pass.result = world->UpdateVisibleSectors(pass.camera);
    ObDraw* rest = pass.DrawList(channel->sorted, nullptr, false, &channel->splitPriority);
    if (!pass.failed) R0EmitterUpdateAll();
    if (!pass.failed && rest) pass.DrawList(channel->sorted, rest, true, nullptr);
    if (!pass.failed) R0GrFlushLines();
    if (!pass.failed) pass.DrawList(channel->onTop, nullptr, false, nullptr);
    if (pass.failed) {
      abandonPass(state, 0);
      return pass.result;
    }
    if (pass.camera->postRenderCallback) pass.camera->postRenderCallback(pass.camera);
    R0GrEndScene();
    R0GrPresent();
  }
  channel->EmptyDrawLists();
  return pass.result;
}

}  // namespace

int GrGraphicsManagerRender() {
  GrGraphicsManagerState* state = g_GrManager.current;
  if (!g_GrManager.active || !state) return 0;
  ObBase* level = RsResourceManager::GetWorldObject();
  ObWorld* world = level && level->GetClass() == OB_WORLD ? static_cast<ObWorld*>(level) : nullptr;
  R0EmitterSetTime(EvEventManager::GetMillisecondsDiff());
  int result = 0;
  bool failed = false;
  if (g_GrManager.singleChannel) {
    result = singleChannelPass(state, world);
    failed = result < 0;
  } else {
    // The count is read again for every channel: the pass's callers may free channels.
    for (uint32_t i = 0; i < state->channels.GetCount(); ++i) {
      GrRenderChannel* channel = state->channels.At(i);
      state->currentChannel = channel;
      state->currentInterfaceList = state->interfaceLists.At(i);
      if (channel->camera) {
        ObCameraModule* module = channel->camera->cameraModule;
        GrChannelPass pass{state, channel, state->currentInterfaceList, channel->camera, module ? module : &s_defaultModule};
        pass.Run(world);
        result = pass.result;
        if (pass.failed) {
          abandonPass(state, i);
          failed = true;
          break;
        }
      }
      channel->frameStamp = EvEventManager::GetMilliseconds();
      channel->EmptyDrawLists();
    }
  }
  state->currentChannel = nullptr;
  state->currentInterfaceList = nullptr;
  state->nextInterface = nullptr;
  if (!failed) ++state->frameCount;
  return result;
}
