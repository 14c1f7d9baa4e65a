// The game's flow: the level sequence of each track and the front end's
// level procedure.
#pragma once
#include <cstdint>

struct RsLevelInitInfo;

class ObBase;

// The flow object of the running level: created, given the flow's steps
// and queued, and kept in the game's global record; null on failure.
ObBase* CreateFlowObject();

void FrontEndLevelProc(RsLevelInitInfo* info);
