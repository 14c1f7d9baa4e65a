// Start and stop of the graphics services: materials, textures, lights,
// particles, draw objects and the debug drawing's vertex lists. A stop from
// a level's heap lets go of that level's part only, so that the services
// stay usable for the next level; a stop from the global heap ends them.
#include "R0GrObject.h"
#include "R0Particle.h"
#include "R0GrDebugDraw.h"
#include "R0GrLight.h"
#include "R0GrSystemInternal.h"
#include "R0GrText.h"
#include "R0GrViewport.h"
#include "R0MaterialTable.h"
#include "R0Memory.h"
#include "R0Texture.h"

static int s_servicesStarted = 0;

void R0GrSystemClearServicesStarted() { s_servicesStarted = 0; }
int  R0GrSystemServicesStarted() { return s_servicesStarted; }

void R0GrSystemInitializeServices() {
  R0TextureSetDefaultPixelFormat(8);
  if (s_servicesStarted) return;
  s_servicesStarted = 1;
  R0MaterialSystemInit(100);
  R0TextureSystemInit(100);
  R0GrLightsInit();
  R0ParticleSystemInit(4096, 64);
  R0GrObjectSystemInit();
  R0GrDebugListsCreate();
}

void R0GrSystemShutDownServices() {
  if (s_servicesStarted) {
    const bool global = R0MemoryGetHeapID() == R0_HEAP_GLOBAL;
    R0GrSetViewport(nullptr);
    R0GrObjectSystemShutDown();
    R0ParticleSystemShutDown();
    R0TextureSystemShutDown(false);
    R0MaterialSystemShutDown(false);
    if (global) {
      R0GrLightsShutDown();
      R0GrDebugListsFree();
      s_servicesStarted = 0;
    } else {
      R0GrLightsFreeContext();
      R0GrDebugListsEmpty();
    }
  }
  R0GrDeleteFillBrush();
}

int R0GrInitialize() {
  R0GrSystemInitializeServices();
  return 0;
}

int R0GrShutDown() {
  R0GrSystemShutDownServices();
  return 0;
}
