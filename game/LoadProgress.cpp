// The game's loading screen: a still picture drawn over the window while a
// mission level loads.
#include "LoadProgress.h"

#include "R0GrTextureDraw.h"
#include "R0GrViewport.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "RsResourceManager.h"
#include "UtString.h"

// Holds one picture handle, loaded on first request and drawn by the progress callback; 0 means no
// picture, and drawing then does nothing.
static R0TextureHandle s_picture = 0;

void LoadProgressPicture() {
  if (!s_picture) {
    // The picture is loaded with the global heap selected, and the caller's heap is selected again
    // afterwards so that later allocations go where the caller expects.
    R0HeapID caller = R0MemoryGetHeapID();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    UtString name("LoadProgress.bmp", R0_STRING_ANSI);
    s_picture = R0TextureLoad(R0_LOC_RESOURCE_ID, name.GetRecord(), 1, 0);
    R0MemorySetHeapID(caller);
  }
  RsResourceManager::SetShowProgress(1);
}

void DrawLoadProgress(R0GrViewport* viewport, uint16_t, float) {
  if (!s_picture) return;
  int top = 0, bottom = 599, left = 0, right = 799;
  if (viewport) R0GrViewportGetRect(viewport, &top, &bottom, &left, &right);
  R0GrDrawTextureRect(s_picture, left, right, top, bottom);
}

void ShowProgressOff() { RsResourceManager::SetShowProgress(0); }

R0TextureHandle LoadProgressGetPicture() { return s_picture; }

void LoadProgressReset() { s_picture = 0; }
