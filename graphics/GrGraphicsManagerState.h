// What the graphics manager keeps for one level, and the manager's own
// globals that its channel list, draw lists and render pass share.
#pragma once
#include <cstdint>

#include "GrChannelList.h"
#include "UtArray.h"
#include "UtDynamicArray.h"

class ObCamera;
class ObPosition;
struct R0Emitter;
struct R0GrViewport;

constexpr uint32_t GR_MAX_LIGHTS = 8;
constexpr uint32_t GR_MAX_EMITTERS = 256;
constexpr uint32_t GR_MAX_CHANNELS = 32;  // the bits of a channel mask

struct GrShadowSettings {
  uint8_t on = 0;
  uint32_t mapSize = 1024;
  float depthOffset = 1.0f;
  float colour[4] = {0, 0, 0, 1};
  float cameraDistance = 20.0f;
  float areaHalfSize = 50.0f;
};

struct GrGraphicsManagerState {
  uint8_t context;  // the heap id of the thread that made it
  UtArray<ObPosition*, GR_MAX_LIGHTS, 1> lights;
  UtArray<R0Emitter*, GR_MAX_EMITTERS, 1> emitters;
  GrChannelList channels;
  UtDynamicArray<GrInterfaceList, 0, 0> interfaceLists;
  // Set only while the render pass runs.
  GrRenderChannel* currentChannel = nullptr;
  GrInterfaceList* currentInterfaceList = nullptr;
  UiInterface* nextInterface = nullptr;  // the cursor of the interface loops
  uint8_t interfacePass = 0;             // 0 updating front to back, 1 drawing back to front
  GrShadowSettings shadow;
  uint8_t shadowMapReady = 0;
  uint32_t frameCount = 0;

  GrGraphicsManagerState(uint8_t contextId, uint32_t capacity, const GrShadowSettings& settings);
  // Makes the shadow map at the state's size on first need; false when it
  // cannot be made (tried again next time).
  bool EnsureShadowMap();
};

// The manager's globals, for its own files.
struct GrGraphicsManagerGlobals {
  GrGraphicsManagerState* current = nullptr;
  GrGraphicsManagerState* next = nullptr;  // a level being loaded in another context
  bool singleChannel = false;
  bool active = false;
  R0GrViewport* defaultViewport = nullptr;
  uint32_t channelIndexCounter = 0;
  uint64_t depthSortMask = 0;
  GrShadowSettings defaults;
  bool gridShown = false;
  float gridColour[4] = {0, 1, 0, 1};
  int32_t gridSize[3] = {100, 0, 100};
  float background[4] = {0, 0, 0, 1};  // the level's background colour
};
extern GrGraphicsManagerGlobals g_GrManager;

// The next-level state when the caller's heap is its context, else the
// current one (null while no level is active).
GrGraphicsManagerState* GrGraphicsManagerGetState();
GrGraphicsManagerState* GrGraphicsManagerGetCurrentState();
// Draws the developer grid when it is shown.
void GrGraphicsManagerDrawGrid();
// Draws one queued camera text with its colours and transparency.
void GrGraphicsManagerDrawTextEntry(GrTextRenderEntry& entry);
