// Physics modules and their lists. A module takes part in every frame
// twice: before the world objects are updated and after the collision
// pass. The engine keeps two lists: the current one, which the frame loop
// runs, and a pending one that a level loaded in the background fills from
// its own thread and that becomes current when that level is activated.
#pragma once
#include "R0Memory.h"
#include "UtArray.h"

class MpPhysicsModule {
public:
  virtual ~MpPhysicsModule() = default;
  virtual int FirstPass() = 0;
  virtual int SecondPass() = 0;
};

enum : uint32_t { MP_MODULE_LIST_SIZE = 32 };

class MpModuleList : public UtArray<MpPhysicsModule*, MP_MODULE_LIST_SIZE, 1> {
public:
  // The address of an entry below the count, else null; an index of 32 or
  // more is taken as 31. A read never grows the list.
  MpPhysicsModule** At(uint32_t index);
  // 0 with the index of the first equal entry; -5 (index = count) when absent.
  int Find(MpPhysicsModule* module, uint32_t* index);
  // 0, or -6 when 32 are held.
  int Add(MpPhysicsModule* module);
  // 0 when listed already.
  int AddUnique(MpPhysicsModule* module);
  // -6 when the index is not below the count; the entries behind move down.
  int RemoveAt(uint32_t index);
  // -5 when absent.
  int Remove(MpPhysicsModule* module);

  // The engine's two lists. Records are forgotten, never freed: each lives
  // in the heap of the context that made it.
  static int  Init(uint32_t context);  // engine start: no lists
  static void ShutDown();
  static void ClearCurrent();  // level reset
  static void ClearPending();  // background loading has finished
  // On the loading thread: -8000 when a pending list exists, -4 without memory.
  static int  CreatePending();
  // At level activation: the pending list, else a new empty one, becomes current.
  static int  ActivatePending();
  static MpModuleList* GetCurrent();
  static MpModuleList* GetPending();
};

// A module list and the heap id of the context that made it.
struct MpModuleListRecord {
  R0HeapID heap;
  MpModuleList list;
};

// The list of the calling context: the pending list when the caller is the
// thread loading it, else the current one. -3 when that list does not exist.
int MpModuleListAddModule(MpPhysicsModule* module);
int MpModuleListRemoveModule(MpPhysicsModule* module);
// The frame loop's two passes over the current list; 0, also without one.
int MpModuleListRunFirstPass();
int MpModuleListRunSecondPass();
