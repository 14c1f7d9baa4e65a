// The graphics manager's start and shutdown.
#include "GrGraphicsManager.h"

#include "GrStandIn.h"
#include "R0GrSystem.h"
#include "R0Memory.h"

static R0GrViewport* s_defaultViewport = nullptr;
static bool s_singleChannel = false;

int GrGraphicsManagerInit(const int* singleChannel) {
  if (singleChannel) s_singleChannel = *singleChannel != 0;
  R0GrInitialize();
  if (!s_defaultViewport) s_defaultViewport = R0GrViewportCreate();
  if (!s_defaultViewport) return -4;
  R0GrViewportSetAnchor(s_defaultViewport, 1);
  R0GrSetViewport(s_defaultViewport);
  return 0;
}

// The default viewport lives in the global heap whatever the caller's heap.
void GrGraphicsManagerShutDown() {
  GrGraphicsManagerUnload();
  const R0HeapID caller = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0GrViewportDestroy(s_defaultViewport);
  s_defaultViewport = nullptr;
  R0MemorySetHeapID(caller);
}

R0GrViewport* GrGraphicsManagerGetDefaultViewport() { return s_defaultViewport; }
bool GrGraphicsManagerIsSingleChannel() { return s_singleChannel; }
