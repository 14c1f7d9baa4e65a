// The game's flow: the level sequence of each track and the front end's
// level procedure.
#include "GameFlow.h"

#include "EvEventManager.h"
#include "GameGlobals.h"
#include "ObCreate.h"
#include "RsResourceManager.h"

// Stands in until the flow is built: the object queued without the flow's steps.
ObBase* CreateFlowObject() {
  ObBase* flow = ObCreateObjectType40100000();
  if (flow) EvEventManager::ActivateObject(flow);
  g_GameGlobals.FlowObject = flow;
  return flow;
}

// Stands in until the flow is built.
void FrontEndLevelProc(RsLevelInitInfo*) {}
