// The game's flow: the level sequence of each track and the front end's
// level procedure.
#pragma once
#include <cstdint>

struct RsLevelInitInfo;

void FrontEndLevelProc(RsLevelInitInfo* info);
