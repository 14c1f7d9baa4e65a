// ObBase: the root of every world object. The object is its own property
// dictionary; it carries its identity, the priority that places it in an
// event queue, the state flags the other world-object classes share, a
// parent with a queue of children, init and delete callbacks, a step list
// run once a frame, three script hooks, and the deletion protocol that lets
// an object be deleted while the queue holding it is being walked.
#pragma once
#include "UtDict.h"
#include "UtPriorityQueue.h"

#include <cstdint>

class ObBase;
class EvEventQueue;
struct RsObjectHandle;
struct RsTableEntry;

// Init and delete callbacks: (object, update argument).
typedef void (*ObCallback)(ObBase* object, uint32_t argument);
// A step of a step list: (object, update argument) → one of the OB_STEP_ codes.
typedef int (*ObStepFunction)(ObBase* object, uint32_t argument);
// A class's create or destroy hook.
typedef void (*ObClassHook)(ObBase* object);

// State flags; the bits the base owns (the other classes own the rest).
enum : uint32_t {
  OB_FLAG_INITIALISED = 0x1,
  OB_FLAG_ACTIVE = UT_QUEUE_LINKED,
  OB_FLAG_NEVER_ACTIVE = 0x4,
  OB_FLAG_IN_SECTOR = 0x200,
  OB_FLAG_UPDATING = 0x20000000,
  OB_FLAG_DELETED = 0x40000000,
  OB_FLAG_DELETING = UT_QUEUE_DELETING,
};

enum : uint16_t {
  OB_BASE = 0, OB_POSITION, OB_DRAW, OB_ANIM, OB_CAMERA, OB_LIGHT,
  OB_WORLD, OB_SPHERE, OB_EMITTER, OB_SPLINE, OB_GROUP, OB_CLASS_COUNT,
};

// What a step returns.
enum : int {
  OB_STEP_NEXT_NOW = 1101,     // the next step at once
  OB_STEP_RESTART = 1102,      // the first step at the next frame
  OB_STEP_NEXT_FRAME = 1103,   // the next step at the next frame (any other code too)
  OB_STEP_REPEAT = 1104,       // this step again at the next frame
  OB_STEP_END = 1199,          // the object asks to end: its update gives -2001
  OB_RESULT_QUIT = -2001,
};

enum : uint32_t { OB_PRIORITY_COUNT = 64 };

class ObBase : public UtDict {
public:
  // record: the object record (class id, word, counts, type key, ...);
  // creation: the class's creation parameters (from the record or from
  // instance data), of which the base reads the first 24 bytes. Either may
  // be null for an object made in code: priority 0 and no scripts.
  ObBase(uint32_t typeId, const void* record, const void* creation, RsObjectHandle* parts, RsTableEntry** held);
  virtual ~ObBase();

  virtual int Delete();
  virtual int SetInitCallback(ObCallback callback);
  virtual int SetDeleteCallback(ObCallback callback);
  virtual int SetCallbackList(const ObStepFunction* list);
  virtual int ResetCallbackList();
  virtual int TakeCallbackList(const ObStepFunction** out);
  virtual int SetInitScript(int32_t id);
  virtual int SetDeleteScript(int32_t id);
  virtual int SetUpdateScript(int32_t id);
  virtual int32_t  GetID();
  virtual uint32_t GetIDKey();
  virtual uint32_t GetType();
  virtual uint32_t GetTypeKey();
  virtual uint16_t GetClass();
  virtual uint32_t GetFlags();
  virtual uint32_t GetKindFlags();
  virtual int16_t  GetResourceWord2();
  virtual bool IsActive();
  virtual bool WasUpdatedThisFrame();
  virtual uint16_t GetEffectivePriority();
  virtual uint16_t GetPriority();
  virtual int SetPriority(uint32_t value);
  virtual uint32_t GetAttributes();
  virtual bool HasAttributes(uint32_t mask);
  virtual uint32_t GetUserData();
  virtual int SetUserData(uint32_t value);
  virtual ObBase* GetParent();
  virtual int SetParent(ObBase* newParent);
  virtual int AddChild(ObBase* child);
  virtual int RemoveChild(ObBase* child);
  virtual bool IsDescendantOf(ObBase* object);
  virtual bool IsAncestorOf(ObBase* object);
  virtual bool IsRelatedTo(ObBase* object);
  virtual bool IsInSector();
  virtual int Initialize(uint32_t argument);
  virtual int Update(uint32_t argument);
  virtual void AddKindFlags(uint32_t bits);
  virtual void OrKindFlags(uint32_t bits);
  virtual void ClearKindFlags(uint32_t bits);
  virtual int RunCallbacks(uint32_t argument);
  virtual int ProcessCallbackList(uint32_t argument);  // on the object's own list and cursor
  virtual int RunUpdateScript(uint32_t argument);

  // The process-wide hooks of this class; null at start. 0.
  static int SetCreateHook(ObClassHook hook);
  static int SetDestroyHook(ObClassHook hook);

  uint16_t priority;
  ObBase* queuePrev;
  ObBase* queueNext;
  int32_t objectId;  // -1 until registered
  uint32_t idKey;    // -1 until registered
  uint32_t typeId;
  uint32_t flags;
  uint32_t kindMask;
  uint32_t attributes;
  ObCallback initCallback;
  ObCallback deleteCallback;
  const ObStepFunction* steps;
  uint32_t stepCursor;
  uint32_t updateStamp;  // engine milliseconds of the frame of the last update
  ObBase* parent;
  EvEventQueue* childQueue;  // owned; made by the first AddChild
  const uint8_t* record;
  RsObjectHandle* parts;  // the record's resource handles, or null
  RsTableEntry** held;    // the on-demand entries the object holds, null-terminated, or null
  int32_t initScript;
  int32_t updateScript;
  int32_t deleteScript;
  uint32_t userData;
};
