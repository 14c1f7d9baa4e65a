// Engine start-up and shutdown: the game's callbacks, the input devices
// and the managers, started in order and stopped in reverse; the global
// archive and the start level.
#include "R0Engine.h"

#include "EvEventManager.h"
#include "FlFile.h"
#include "GrGraphicsManager.h"
#include "MgMessageManager.h"
#include "ClCollisionManager.h"
#include "MpModuleList.h"
#include "R0Debug.h"
#include "R0EngineFrame.h"
#include "R0InputDevice.h"
#include "R0SystemConfig.h"
#include "R0SystemError.h"
#include "RsLevelLoad.h"
#include "ScScriptingManager.h"
#include "SnStandIn.h"

// Start-up runs the game's callback and the input devices, then the managers in a chain that stops
// at the first negative code, then loads the global archive and the start level. Shutdown gives
// the game's callback its turn while the managers are still up, and ends with the devices. The
// program entry calls shutdown even when start-up failed, so it can run with only some managers
// started.
static const uint32_t SOUND_CHANNELS = 32;

int R0EngineInit() {
  // Runs before the managers' Init calls, so an R0AppContext set by the callback is the one they
  // receive.
  if (AppInitProc) AppInitProc(&g_R0SystemState, &R0AppContext);
  for (uint32_t i = 0; i < g_R0DeviceListCount; ++i) R0DeviceInit(g_R0DeviceList[i], 0);

  R0DebugPrintf("Progress -- Starting the engine managers...\n");
  int result = RsResourceManager::Init(LevelRegistry, LevelRegistryCount, R0AppContext);
  // Only a negative code breaks the chain; a positive status is overwritten by the next manager's
  // result.
  if (result >= 0) result = FlFileManagerInit();
  const int singleChannel = 0;
  if (result >= 0) result = GrGraphicsManagerInit(&singleChannel);
  if (result >= 0) result = SnSoundManager::Init(SOUND_CHANNELS);
  if (result >= 0) result = EvEventManager::Init(g_R0DeviceList, g_R0DeviceListCount, R0AppContext);
  if (result >= 0) result = MgMessageManagerInit();
  if (result >= 0) result = ClCollisionManager::Clear(R0AppContext);
  if (result >= 0) result = ScScriptingManager::Init();
  if (result >= 0) result = MpModuleList::Init(R0AppContext);
  if (result < 0) {
    R0DebugPrintf("ERROR - R0EngineInit --> a manager failed to start (%d)!!\n", result);
    return result;
  }

  R0DebugPrintf("Progress -- Loading global resource files...\n");
  result = RsResourceManager::LoadGlobalResourceFile("BFResource.bfr");
  if (result < 0) {
    // Without this flag the negative code is dropped: LoadLevel's result replaces it below.
    if (g_R0SystemConfig.flags & R0_CONFIG_REQUIRE_RESOURCES) {
      R0SystemShowError(R0_ERROR_RESOURCE_IO);
      return result;
    }
    R0DebugPrintf("WARNING - R0EngineInit --> no global resource file, going on without it.\n");
  }

  R0DebugPrintf("Progress -- Loading the start level...\n");
  result = RsResourceManager::LoadLevel(RsResourceManager::GetStartLevel(), nullptr);
  // The negative code returned here makes the program skip the frame loop.
  if (result < 0) R0SystemShowError(R0_ERROR_RESOURCE_IO);
  return result;
}

void R0EngineShutDown() {
  R0DebugPrintf("ShutDown -- Quit requested...\n");
  if (AppShutdownProc) AppShutdownProc(&g_R0SystemState, &R0AppContext);
  RsLevelCloseNativeControls();
  R0DebugPrintf("ShutDown -- Physics modules...\n");
  MpModuleList::ShutDown();
  R0DebugPrintf("ShutDown -- Scripting manager...\n");
  ScScriptingManager::ShutDown();
  R0DebugPrintf("ShutDown -- Collision manager...\n");
  ClCollisionManager::ShutDown();
  R0DebugPrintf("ShutDown -- Message manager...\n");
  MgMessageManagerShutDown();
  R0DebugPrintf("ShutDown -- Event manager...\n");
  EvEventManager::ShutDown();
  // Closes an object dump still open and makes a later first frame restart the clock.
  R0EngineFrameReset();
  R0DebugPrintf("ShutDown -- Sound manager...\n");
  SnSoundManager::Shutdown();
  R0DebugPrintf("ShutDown -- Graphics manager...\n");
  GrGraphicsManagerShutDown();
  R0DebugPrintf("ShutDown -- Resource manager...\n");
  // The first manager started is the last one stopped.
  RsResourceManager::ShutDown();
  R0DebugPrintf("ShutDown -- Input devices...\n");
  // The event manager was given this same device list, so the devices go down after it.
  for (uint32_t i = 0; i < g_R0DeviceListCount; ++i) R0DeviceShutDown(g_R0DeviceList[i]);
  R0DebugPrintf("ShutDown -- Complete!\n");
}
