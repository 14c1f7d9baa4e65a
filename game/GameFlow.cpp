// The game's flow: the level sequence of each track and the front end's
// level procedure.
#include "GameFlow.h"

#include "RsResourceManager.h"

// Stands in until the flow is built.
void FrontEndLevelProc(RsLevelInitInfo*) {}
