// The collision manager: once a frame it tests the registered positioned
// objects (ClCollCache) against each other and against the world object's
// shape, and reports contacts three ways: result flags and the last
// collision on the moving object, the object's module (which may hand back
// a corrected placement) and contact records in a ClContactInfo. It also
// answers ray queries against one object's shape.
//
// ClContactInfo: the contact records of one test, for the contact-report
// flags of an object and for the script natives.
#pragma once
#include "ClCollisionPair.h"

#include <cstdint>

class ObPosition;

enum : int {
  CL_RESULT_MISS = 6001,
  CL_RESULT_SEGMENT_HIT = 6002,
  CL_RESULT_WORLD_HIT = 6003,
  CL_RESULT_OBJECT_HIT = 6004,
};

class ClContactInfo {
public:
  ClContactInfo();                        // no records
  explicit ClContactInfo(uint32_t count);  // owns room for count records (at most 255); none without memory
  virtual ~ClContactInfo();
  ClContactInfo(const ClContactInfo&) = delete;
  ClContactInfo& operator=(const ClContactInfo&) = delete;

  // Empties the info for a test of object against other, with the request
  // flags of the first of them that is not null.
  void Begin(ObPosition* object, ObPosition* other);
  int SetResultFlags(uint32_t flags);
  ObPosition* GetObject() const { return m_object; }
  ObPosition* GetOtherObject() const { return m_other; }
  int GetPart() const { return set.part; }
  int GetOtherPart() const { return set.otherPart; }
  int GetContactCount() const { return set.count; }
  // Indices are checked against the count: null, or -6 for the copies (0
  // for the depth and the surface).
  ClContact* GetContactPoint(int i) const;
  MpVector3D* GetNormal(int i) const;
  int CopyContactPoint(MpVector3D* out, int i) const;
  int CopyNormal(MpVector3D* out, int i) const;
  float GetContactDepth(int i) const;
  int32_t GetContactSurface(int i) const;

  ObPosition* m_object = nullptr;
  ObPosition* m_other = nullptr;
  ClContactSet set;
  uint8_t owns = 0;
  ClContact* allocation = nullptr;
};

class ClCollisionManager {
public:
  static int Init();                      // level activation
  static int Clear(uint32_t context = 0);  // engine start-up and every activation
  static void ShutDown();
  static void ResetLevel();                // level change: forgets the level's objects
  static int Update(uint32_t emptyAfter);  // the frame's pass

  // Bit 0 sweeps the tests; bit 16 runs them inside each object's update.
  static int SetWorldTestMode(uint32_t mode);
  static uint32_t GetWorldTestMode();
  static int SetObjectTestMode(uint32_t mode);
  static uint32_t GetObjectTestMode();

  static bool CanCollide(ObPosition* object);
  static int TestObjectAgainstWorld(ObPosition* object);
  static int TestAgainstWorld(ObPosition* object);
  static int SweepAgainstWorld(const MpMatrix43* start, ObPosition* object);
  static int TestObjectAgainstObjects(ObPosition* object);
  static int RunPass();
  static int RunStaticPass();
  static int RunSweptPass();
  static int ResetCacheIndices();

  // A segment in world space against the object's shape: 6002 hit, 6001
  // miss, -3 without an object or a shape. The info may be null.
  static int GetRayContactInfo(const MpVector3D* start, const MpVector3D* end, ObPosition* object,
                               ClContactInfo* info, uint32_t extraFlags);
  static int TestAgainstWorldObject(ObPosition* object, ClContactInfo* info);  // 6003 or 6001
  static int TestObjectPair(ObPosition* object, ObPosition* other, ClContactInfo* info);  // 6004 or 6001

  static int SetPartTestCallback(ClPartTestCallback callback);
  static ClPartTestCallback GetPartTestCallback();
  // The default callback: the module of the set's object hears of the contact.
  static int NotifyModule(ClContactSet* set);
};
