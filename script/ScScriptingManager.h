// The scripting manager: the global script, one script context per level
// (its own script and the extension scripts' nodes), and the calls of
// script functions that world objects and other engine parts make.
#pragma once
#include "Amx.h"
#include <cstdint>

class ObBase;

// The user-data tag under which an instance keeps the handle of the object
// its script runs for: "this", low byte first.
enum : long { SC_THIS_TAG = 0x73696874 };

enum {
  SC_ERR_NEXT_LEVEL_EXISTS = -5000,
  SC_ERR_LOAD = -5001,
  SC_ERR_RUN = -5006,
  SC_ERR_NO_MEMORY = -4,
  SC_ERR_NO_FUNCTION = -1,
  SC_ERR_REQUIRED = -2,
};

// A script reference that spline points and animation events carry.
struct ScObjectScriptRef {
  int32_t selector;  // -1 for none
  int32_t required;  // non-zero: a missing selector is an error
};

class ScScriptingManager {
public:
  static int  Init();
  static void ShutDown();
  static void ResetLevel();
  static int  SetupLevel();  // level activation
  static int  SetupNextLevel();
  static void ClearNextLevel();
  // Runs public function selector & 0xFFFF of the script the selector
  // chooses, with the object under `this`; the argument is not passed.
  static int CallFunction(ObBase* object, int32_t selector, uint32_t argument);
  static int RunObjectScript(ObBase* object, const ScObjectScriptRef* ref);
  // Heap 0 loads the global script; any other heap the caller's level
  // context's own script. The image is copied, never used in place.
  static int LoadGlobalScript(const void* image, uint32_t size);
  // An extension script: kind 1 and 2 answer global-side node selectors,
  // the others level-side ones.
  static int LoadLevelScript(int kind, const void* image, uint32_t size);
  // Loads, or reuses, a compiled script file and runs its main: 0 or -5006.
  // The name is a plain relative one under the location.
  static int RunScriptFile(uint32_t location, const char* name);
};
