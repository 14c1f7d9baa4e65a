// The graphics manager's life cycle, its level states, lights, emitters and
// settings.
#include "GrGraphicsManager.h"

#include "GrGraphicsManagerState.h"
#include "ObCamera.h"
#include "R0Debug.h"
#include "R0Emitter.h"
#include "R0GrDebugDraw.h"
#include "R0GrSystem.h"
#include "R0Memory.h"
#include "R0ShadowMap.h"

#include <cstring>
#include <new>

// Holds the renderer's global state and moves it from level to level. Init makes the default
// viewport, PrepareLevel builds a pending state in the caller's heap, ActivateLevel turns it into
// the current one or makes one on the spot, and Unload takes the current state down again. Lights,
// emitters and shadow setters find their state through GrGraphicsManagerGetState, so code working
// in a loading level's heap reaches that level and other code reaches the running one. While there
// is no state, shadow settings land in the defaults, which seed the next state made without a
// current one.
GrGraphicsManagerGlobals g_GrManager;

// The same capacity sizes the channels and the interface lists, so one channel index fits both.
// The shadow settings are copied: later changes to the source do not reach this state.
GrGraphicsManagerState::GrGraphicsManagerState(uint8_t contextId, uint32_t capacity, const GrShadowSettings& settings)
    : context(contextId), channels(capacity), interfaceLists(capacity), shadow(settings) {}

// The shadow map is made on first demand, at the size set by then. A failed creation leaves the
// flag false, so the next call tries again.
bool GrGraphicsManagerState::EnsureShadowMap() {
  if (!shadowMapReady) shadowMapReady = R0ShadowMapCreate(int(shadow.mapSize)) == 0;
  return shadowMapReady;
}

GrGraphicsManagerState* GrGraphicsManagerGetCurrentState() { return g_GrManager.current; }

GrGraphicsManagerState* GrGraphicsManagerGetState() {
  GrGraphicsManagerState* next = g_GrManager.next;
  // The pending state is chosen just for a caller whose heap is the one that state was made in.
  // While level B loads in its own heap, its code gets B's state and code in level A's heap still
  // gets A's.
  if (next && next->context == R0MemoryGetHeapID()) return next;
  return g_GrManager.current;
}

// Life cycle ----------------------------------------------------------------------------

int GrGraphicsManagerInit(const int* singleChannel) {
  // A null pointer leaves the mode as it was.
  if (singleChannel) g_GrManager.singleChannel = *singleChannel != 0;
  R0GrInitialize();
  // A repeated Init keeps the viewport it already has.
  if (!g_GrManager.defaultViewport) g_GrManager.defaultViewport = R0GrViewportCreate();
  if (!g_GrManager.defaultViewport) return -4;
  R0GrViewportSetAnchor(g_GrManager.defaultViewport, 1);
  R0GrSetViewport(g_GrManager.defaultViewport);
  return 0;
}

// A state made in the caller's heap, its shadow settings from the current
// state or else the defaults; null without memory. More channels than a
// channel mask has bits cannot be told apart, so the capacity is cut.
static GrGraphicsManagerState* makeState(uint32_t capacity) {
  if (capacity > GR_MAX_CHANNELS) {
    R0DebugPrintf("WARNING - GrGraphicsManager: %u render channels asked for, %u kept\n", unsigned(capacity),
                  unsigned(GR_MAX_CHANNELS));
    capacity = GR_MAX_CHANNELS;
  }
  const GrShadowSettings& settings = g_GrManager.current ? g_GrManager.current->shadow : g_GrManager.defaults;
  // The heap id is recorded because the state may be freed later by a caller in another heap.
  auto* state = new (std::nothrow) GrGraphicsManagerState(uint8_t(R0MemoryGetHeapID()), capacity, settings);
  // The constructor cannot report that its arrays got no memory, so the capacities are compared
  // instead: if 8 channels were asked for and either array holds fewer, the half-made state is
  // deleted and the caller sees null.
  if (state && (state->channels.GetCapacity() != capacity || state->interfaceLists.GetCapacity() != capacity)) {
    delete state;
    state = nullptr;
  }
  return state;
}

// Frees a state in the heap it was made in.
static void dropState(GrGraphicsManagerState* state) {
  if (!state) return;
  const R0HeapID caller = R0MemoryGetHeapID();
  // The delete has to run with the state's own heap selected; the caller's heap is put back
  // afterwards.
  R0MemorySetHeapID(R0HeapID(state->context));
  delete state;
  R0MemorySetHeapID(caller);
}

// Call this with the loading level's heap selected, since GrGraphicsManagerGetState later matches
// on it. One state can be pending at a time: a second call is refused with -7002 and leaves the
// first alone. A state prepared while a level runs starts with that level's shadow settings.
int GrGraphicsManagerPrepareLevel(uint32_t capacity) {
  if (g_GrManager.next) return GR_RESULT_REFUSED;
  g_GrManager.next = makeState(capacity);
  return g_GrManager.next ? 0 : -4;
}

void GrGraphicsManagerClearLoading() { g_GrManager.next = nullptr; }

static void makeDefaultViewportActive() {
  if (!g_GrManager.defaultViewport) return;
  R0GrViewportSetAnchor(g_GrManager.defaultViewport, 1);
  R0GrSetViewport(g_GrManager.defaultViewport);
}

// A prepared state is used as it is and the capacity argument then counts for nothing. Without
// one, a state is made in the caller's heap, and if that fails the answer is -4 with the manager
// still inactive. The sort mask replaces whatever GrGraphicsManagerSetDepthSortPriority had set
// before.
int GrGraphicsManagerActivateLevel(uint32_t capacity, uint64_t sortMask) {
  if (g_GrManager.active) return 0;
  g_GrManager.channelIndexCounter = 0;
  GrGraphicsManagerState* state = g_GrManager.next;
  g_GrManager.next = nullptr;
  if (!state) state = makeState(capacity);
  if (!state) return -4;
  g_GrManager.current = state;
  makeDefaultViewportActive();
  g_GrManager.channelIndexCounter = 0;
  g_GrManager.depthSortMask = sortMask;
  g_GrManager.active = true;
  return 0;
}

// The cameras' viewports go with the level's device state; a camera keeps
// no pointer to its destroyed viewport nor a channel of a state that is
// gone. The state is freed in its own heap.
void GrGraphicsManagerUnload() {
  // Only an active level is unloaded; a state still pending for the next level stays in place.
  if (!g_GrManager.active) return;
  GrGraphicsManagerState* state = g_GrManager.current;
  for (uint32_t i = 0; i < state->channels.GetCount(); ++i) {
    ObCamera* camera = state->channels.At(i)->camera;
    if (!camera) continue;
    // The viewports are destroyed while the graphics services still run, before R0GrShutDown
    // below.
    if (camera->viewport) R0GrViewportDestroy(camera->viewport);
    camera->viewport = nullptr;
    camera->channelIndex = -1;
    camera->channelMask = 0;
  }
  // Emitters still listed are deleted with the level. One taken out earlier through
  // GrGraphicsManagerRemoveEmitter is not, and stays its remover's to delete.
  for (uint32_t i = 0; i < state->emitters.GetCount(); ++i) R0EmitterDelete(state->emitters.GetData()[i]);
  state->emitters.Clear();
  if (state->shadowMapReady) R0ShadowMapDestroy();
  state->shadowMapReady = 0;
  R0GrShutDown();
  // The services' stop leaves no viewport active: the default one is, after.
  makeDefaultViewportActive();
  // The globals let go of the state before it is freed, so nothing that runs during the delete can
  // reach it through them.
  g_GrManager.current = nullptr;
  g_GrManager.active = false;
  dropState(state);
}

// The level goes first, because Unload makes the default viewport active again and so still needs
// it. The pointer is cleared so that a later Init makes a new viewport.
void GrGraphicsManagerShutDown() {
  GrGraphicsManagerUnload();
  const R0HeapID caller = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0GrViewportDestroy(g_GrManager.defaultViewport);
  g_GrManager.defaultViewport = nullptr;
  R0MemorySetHeapID(caller);
}

R0GrViewport* GrGraphicsManagerGetDefaultViewport() { return g_GrManager.defaultViewport; }
bool GrGraphicsManagerIsSingleChannel() { return g_GrManager.singleChannel; }
bool GrGraphicsManagerIsActive() { return g_GrManager.active; }

// Lights and emitters -------------------------------------------------------------------

template <typename T, uint32_t N> static int findIn(UtArray<T, N, 1>& list, T value) {
  // Linear search for the first equal pointer; -1 when there is none.
  for (uint32_t i = 0; i < list.GetCount(); ++i)
    if (list.GetData()[i] == value) return int(i);
  return -1;
}

// Without a state the answer is -6, the same code as for a full list.
int GrGraphicsManagerAddLight(ObPosition* light) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? state->lights.Add(light) : -6;
}

int GrGraphicsManagerRemoveLight(ObPosition* light) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  const int at = state ? findIn(state->lights, light) : -1;
  // A missing state and an unknown light both answer -5.
  return at < 0 ? -5 : state->lights.RemoveAt(uint32_t(at));
}

int GrGraphicsManagerAddEmitter(R0Emitter* emitter) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? state->emitters.Add(emitter) : -6;
}

int GrGraphicsManagerRemoveEmitter(R0Emitter* emitter) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  const int at = state ? findIn(state->emitters, emitter) : -1;
  // Unlike a light, an emitter that is not listed is no error: the answer is 0 either way.
  if (at >= 0) state->emitters.RemoveAt(uint32_t(at));
  return 0;
}

int GrGraphicsManagerFindEmitter(R0Emitter* emitter) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? findIn(state->emitters, emitter) : -1;
}

// Settings ------------------------------------------------------------------------------

// The shadow settings a setter writes: the state's, or the defaults of the
// next level while none exists. Null when single-channel mode refuses.
static GrShadowSettings* shadowSettings(int* result) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  *result = 0;
  // The defaults can be written even in single-channel mode; the refusal below applies once a
  // state exists.
  if (!state) return &g_GrManager.defaults;
  if (g_GrManager.singleChannel) {
    *result = GR_RESULT_REFUSED;
    return nullptr;
  }
  return &state->shadow;
}

int GrGraphicsManagerSetShadows(uint8_t on) {
  // Left unset on purpose: shadowSettings writes it on every path, as it does for the setters
  // below.
  int result;
  if (GrShadowSettings* s = shadowSettings(&result)) s->on = on;
  return result;
}

int GrGraphicsManagerSetShadowMapSize(uint32_t texels) {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  // An existing map keeps the size it was created with, so a new size is refused rather than
  // stored without effect. Single-channel mode is left to shadowSettings, which refuses with the
  // same code.
  if (state && state->shadowMapReady && !g_GrManager.singleChannel) return GR_RESULT_REFUSED;
  int result;
  if (GrShadowSettings* s = shadowSettings(&result)) s->mapSize = texels;
  return result;
}

int GrGraphicsManagerSetShadowColor(const float rgba[4]) {
  int result;
  if (GrShadowSettings* s = shadowSettings(&result)) memcpy(s->colour, rgba, sizeof s->colour);
  return result;
}

int GrGraphicsManagerSetShadowDepthOffset(float offset) {
  int result;
  if (GrShadowSettings* s = shadowSettings(&result)) s->depthOffset = offset;
  return result;
}

int GrGraphicsManagerSetShadowCameraDistance(float distance) {
  int result;
  if (GrShadowSettings* s = shadowSettings(&result)) s->cameraDistance = distance;
  return result;
}

int GrGraphicsManagerSetShadowAreaSize(float half) {
  int result;
  if (GrShadowSettings* s = shadowSettings(&result)) s->areaHalfSize = half;
  return result;
}

// The viewport record has no colour of its own (every channel clears to its
// camera's): the level's colour is kept for the active viewport's owner.
int GrGraphicsManagerSetBackgroundColor(const float rgba[4]) {
  // With no viewport active the colour is dropped, yet the call still answers 0.
  if (R0GrGetViewport()) memcpy(g_GrManager.background, rgba, sizeof g_GrManager.background);
  return 0;
}

int GrGraphicsManagerShowGrid(uint8_t on) {
  g_GrManager.gridShown = on != 0;
  return 0;
}

int GrGraphicsManagerSetGridColor(const float rgba[4]) {
  memcpy(g_GrManager.gridColour, rgba, sizeof g_GrManager.gridColour);
  return 0;
}

int GrGraphicsManagerSetGridSize(int32_t xHalf, int32_t ignored, int32_t zHalf) {
  g_GrManager.gridSize[0] = xHalf;
  g_GrManager.gridSize[1] = ignored;
  g_GrManager.gridSize[2] = zHalf;
  return 0;
}

void GrGraphicsManagerDrawGrid() {
  if (!g_GrManager.gridShown) return;
  R0GrSetDrawColor(g_GrManager.gridColour);
  R0GrDrawGrid(g_GrManager.gridSize[0], g_GrManager.gridSize[1], g_GrManager.gridSize[2]);
}

uint32_t GrGraphicsManagerGetFrameCount() {
  GrGraphicsManagerState* state = GrGraphicsManagerGetState();
  return state ? state->frameCount : 0;
}

int GrGraphicsManagerSetDepthSortPriority(uint16_t priority, uint8_t on) {
  if (priority >= 64) return 0;
  // The one has to be 64 bits wide before the shift to reach priorities above 31. Priority 5 gives
  // 0x20, which is or-ed in to switch sorting on and masked out to switch it off. Objects with a
  // priority above 63 fall in bucket 63, so bit 63 governs them too.
  const uint64_t bit = uint64_t(1) << priority;
  g_GrManager.depthSortMask = on ? g_GrManager.depthSortMask | bit : g_GrManager.depthSortMask & ~bit;
  return 0;
}

uint64_t GrGraphicsManagerGetDepthSortMask() { return g_GrManager.depthSortMask; }
