// The resource manager's level side as start-up meets it: the game's level
// registry with its object bindings, the global archive, the start level.
// Only the spine is here so far; archives, slots and activation join it.
#pragma once
#include <cstdint>

#include "RsFormRegistry.h"

class ObBase;
class UtDict;
typedef int  (*ObInitCallback)(ObBase* object);
typedef void (*ObDeleteCallback)(ObBase* object);
typedef int  (*ObStepFunction)(ObBase* object, uint32_t argument);

// One row of a binding table: what the game attaches to a world object.
struct ObjectBinding {
  uint32_t key;  // object type id (first table) or instance id (second table)
  ObInitCallback init;
  ObDeleteCallback del;
  uint32_t userData;
  const ObStepFunction* steps;  // zero-terminated, or null
};

struct RsLevelInitInfo {
  uint16_t levelId;
  uint16_t phase;  // 0 activated on the main thread, 1 loaded in the background
  int32_t status;
  uint16_t GetLevelID() const { return levelId; }
  bool IsBackground() const { return phase != 0; }
  int32_t GetStatus() const { return status; }
};

typedef void (*RsLevelProc)(RsLevelInitInfo* info);

// One row of the game's level registry.
struct RsLevelRecord {
  uint32_t levelId;  // 16 bits used
  RsLevelProc procedure;
  ObjectBinding* bindings;
  uint32_t bindingCount;
  ObjectBinding* secondBindings;
  uint32_t secondCount;
  RsFormRegRow* extraForms;  // read for level 0 only
  uint32_t extraFormCount;
};

typedef void (*RsLoadCallback)(int status, uint16_t levelId);

enum : uint16_t { RS_NO_LEVEL = 0xFFFF };

class RsResourceManager {
public:
  // Keeps the registry, sorted by level id with each table sorted by key.
  static int  Init(RsLevelRecord* records, uint32_t count, uint32_t appContext);
  static void ShutDown();
  // Loads the global archive from the resource location and runs level 0's procedure.
  static int LoadGlobalResourceFile(const char* path);
  // Loads a level's files into the loading slot and asks for its activation
  // at the end of the frame; 0 or a negative code.
  static int      LoadLevel(uint16_t levelId, RsLoadCallback callback);
  static int      PollLevelLoad();  // 0: no loader thread is ever started
  static int      FindLevelRecord(uint16_t levelId, RsLevelRecord** out);
  static uint16_t GetStartLevel();
  static uint16_t GetLoadingLevel();

  // The level change at the end of a frame, and the level steps it ends with.
  static int  ReinitializeManagers(uint16_t levelId);
  static void UnloadActiveLevel();
  static int  ActivateLevel(uint16_t levelId);
  // World objects as the event manager and the object base meet them.
  static int CreateObjectInstance(uint32_t resourceId, ObBase** out);
  static int DeleteObject(ObBase* object);
  static int LoadDictionary(int32_t dictionaryId, UtDict* dictionary);
};
