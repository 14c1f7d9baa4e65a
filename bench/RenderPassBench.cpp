// A frame of 2,000 drawn objects of one box model queued into a camera's
// channel and drawn by the graphics manager's render pass, against the same
// frame made with the 3D library's bare calls: the same viewport, clear,
// and per object the segment's transform and draw, in the same run. Presents
// are left out of both (the device shows nothing). Each figure is the
// median of rounds. Build with optimisation (scripts/bench RenderPassBench).
#include "ArcSceneLevel.h"
#include "BenchDevice.h"
#include "BenchTiming.h"
#include "EvEventManager.h"
#include "GrGraphicsManager.h"
#include "ObCamera.h"
#include "ObDraw.h"
#include "PR_Camera.h"
#include "PR_Matrix.h"
#include "PR_SegmentBuffer.h"
#include "PR_Transform.h"
#include "R0GrFrame.h"
#include "R0GrObject.h"
#include "R0GrObjectInternal.h"
#include "R0GrSystem.h"
#include "R0Memory.h"
#include "R0System.h"
#include "R0SystemConfig.h"
#include "RsEngineManager.h"
#include "RsObjectRecords.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kObjects = 2000, kColumns = 50, kRuns = 1, kRounds = 5;  // a frame is long enough to time alone

HRESULT NoPresent(IDirect3DDevice9*, const RECT*, const RECT*) { return D3D_OK; }
HRESULT Ready(IDirect3DDevice9*) { return D3D_OK; }
void NoWait(DWORD) {}
const R0GrPresentFunctions kNoPresent = {NoPresent, Ready, NoWait, nullptr};

// Creation data as the level's instances carry it.
ArcBytes Creation(const ArcInstance& instance) {
  return ArcObjectData(instance.dataClass, instance.priority, instance.position, instance.scripts, instance.flagWord,
                       instance.classFields)
      .Render(false);
}

template <typename Body> double Median(Body body) { return BenchMedianMsPerRun(kRounds, kRuns, body); }

}  // namespace

int main() {
  R0SystemMemoryInit();
  R0SystemConfigReset();
  g_R0SystemConfig.flags &= ~uint32_t(R0_CONFIG_RES_SWITCH | R0_CONFIG_FULL_SCREEN);
  DEVMODEA desktop = {};
  desktop.dmSize = sizeof desktop;
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop);
  g_R0SystemState.desktopSettings = &desktop;
  HWND window = BenchWindow("RenderPassBench");
  PR_SetWindow(window, GetModuleHandleA(nullptr));
  PR_GetSettings()->windowed = 1;
  if (R0GrSystemInitializeDevice(0, nullptr, nullptr, 320, 240, 0) != 0 || GrGraphicsManagerInit(nullptr) != 0 ||
      GrGraphicsManagerActivateLevel(1, 0) != 0)
    return printf("RenderPassBench: no device\n"), 1;
  R0GrSetPresentFunctions(&kNoPresent);

  const ArcBytes cameraData = Creation(ArcSceneCamera(1, {0, 0, -80}, 1, {0, 0, 0.25f}));
  ObCamera* camera = new ObCamera(0x40100004, nullptr, cameraData.data(), nullptr, nullptr);
  RsLevelGetCallerSlot()->cameras.Add(camera);
  GrGraphicsManagerUpdateChannels();
  if (GrGraphicsManagerGetChannelCount() != 1) return printf("RenderPassBench: the camera has no channel\n"), 1;

  // One model for all: the blob is prepared by the first object made over it.
  ArcBytes blob = ArcBoxObject(0x5101, 0.5f, 0.5f, 0.5f, {255, 0, 0, 255}).Render(false);
  RsObjectRecord record = {};
  record.handleCount = 2;
  RsObjectHandle parts[2] = {};
  parts[1].data = blob.data();
  std::vector<ObDraw*> objects;
  std::vector<PR_Matrix> placements(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    const float x = float(i % kColumns) * 1.2f - 30, y = float(i / kColumns) * 1.2f - 24;
    const ArcBytes data = Creation(ArcSceneDrawn(0, uint32_t(i), {x, y, 0}));
    objects.push_back(new ObDraw(0x40100002, &record, data.data(), parts, nullptr));
    PR_MakeTranslationMatrix(&placements[size_t(i)], x, y, 0);
  }
  R0GrObject* shared = objects[0]->GetDrawObject();
  if (!shared || !shared->entity) return printf("RenderPassBench: the model did not load\n"), 1;

  const float clear[4] = {0, 0, 0.25f, 1};
  const double manager = Median([&] {
    EvEventManager::UpdateClock(0);  // a new frame: the channel takes objects again
    for (ObDraw* object : objects) GrGraphicsManagerAddDrawObject(object);
    GrGraphicsManagerRender();
  });
  PR_Matrix identity;
  PR_MakeIdentityMatrix(&identity);
  PR_Entity* entity = shared->entity;
  PR_Object* model = entity->model;
  const double bare = Median([&] {
    EvEventManager::UpdateClock(0);
    camera->UpdateFrustum();
    R0GrSetViewport(camera->viewport);
    R0GrBeginRender();
    R0GrClear(3, clear);
    for (const PR_Matrix& placement : placements) {
      entity->worldMatrix = placement;
      for (int s = 0; s < model->segmentCount; ++s) {
        PR_TransformSegment(entity, &model->segments[s], &placement, &identity, PR_GetViewMatrix());
        PR_RenderSegmentTnL(entity, &model->segments[s]);
      }
    }
    R0GrEndScene();
    R0GrPresent();
  });
  printf("RenderPassBench: %d drawn objects of one box, median of %d rounds of %d frames:\n", kObjects, kRounds, kRuns);
  printf("  queued and drawn by the render pass  %8.2f ms a frame\n", manager);
  printf("  the same draws, bare library calls   %8.2f ms a frame\n", bare);
  printf("  ratio %.2f\n", bare > 0 ? manager / bare : 0.0);

  for (ObDraw* object : objects) delete object;
  RsLevelGetCallerSlot()->cameras.Clear();
  delete camera;
  GrGraphicsManagerUnload();
  GrGraphicsManagerShutDown();
  R0GrSystemShutDown();
  DestroyWindow(window);
  return 0;
}
