// The scripting manager's header under the name its callers include.
#pragma once
#include "ScScriptingManager.h"
