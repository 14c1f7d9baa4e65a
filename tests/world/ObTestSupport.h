// A fixture for tests of positioned objects over the real event queue: a
// scripted clock, an empty collision cache, and every object made during
// the test deleted afterwards. Creation parameters are written byte by
// byte at their stored offsets.
#pragma once
#include "EvEventManager.h"
#include "ClCollisionManager.h"
#include "MpTestSupport.h"
#include "ObPosition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// Creation parameters up to a camera's 156 bytes, of which every class reads
// the 76 of a positioned object first: by default no scripts, identity
// orientation (w at +36), unit scale (+52), no sector (+64).
struct ObCreation {
  uint8_t bytes[156] = {};
  ObCreation() {
    for (uint32_t at = 8; at <= 20; at += 4) U32(at, 0xFFFFFFFF);
    F32(36, 1).F32(52, 1).F32(56, 1).F32(60, 1).U32(64, 0xFFFFFFFF);
  }
  ObCreation& U16(uint32_t at, uint16_t v) { return Put(at, &v, 2); }
  ObCreation& U32(uint32_t at, uint32_t v) { return Put(at, &v, 4); }
  ObCreation& F32(uint32_t at, float v) { return Put(at, &v, 4); }
  ObCreation& Vector(uint32_t at, const MpVector3D& v) { return F32(at, v.x).F32(at + 4, v.y).F32(at + 8, v.z); }
  ObCreation& Put(uint32_t at, const void* v, uint32_t n) {
    memcpy(bytes + at, v, n);
    return *this;
  }
};

inline std::set<ObBase*> g_obAlive;
inline uint32_t g_obNow = 5000;

// A scripted clock, a level queue and an empty collision cache; at the end
// every object made meanwhile is deleted.
inline void ObTestBegin() {
  EvEventManager::ShutDown();
  EvEventManager::SetTimeSource([] { return g_obNow; });
  EvEventManager::UpdateClock(8);
  ObBase::SetCreateHook([](ObBase* object) { g_obAlive.insert(object); });
  ObBase::SetDestroyHook([](ObBase* object) { g_obAlive.erase(object); });
  ASSERT_EQ(EvEventManager::SetupLevel(), 0);
  ClCollisionManager::Clear(0);
}

inline void ObTestEnd() {
  EvEventManager::ShutDown();
  // Parents first: deleting one deletes its children.
  while (!g_obAlive.empty()) {
    ObBase* object = *g_obAlive.begin();
    while (object->parent) object = object->parent;
    object->Delete();
  }
  ObBase::SetCreateHook(nullptr);
  ObBase::SetDestroyHook(nullptr);
  EvEventManager::SetTimeSource(nullptr);
  ClCollisionManager::Clear(0);
}

template <typename T = ObPosition> T* ObMake(const ObCreation& creation = {}) {
  return new T(0x40100001, nullptr, creation.bytes, nullptr, nullptr);
}

inline ObPosition* ObMakeActive(const MpVector3D& position, uint16_t flagWord = 0) {
  ObPosition* object = ObMake(ObCreation().Vector(40, position).U16(0, flagWord));
  EXPECT_EQ(EvEventManager::ActivateObject(object), 1000);
  return object;
}

inline MpVector3D ObWorldPosition(ObPosition* object) {
  MpVector3D v = {99, 99, 99};
  EXPECT_EQ(object->GetPosition(&v, OB_SPACE_WORLD), 0);
  return v;
}

class ObTest : public ::testing::Test {
protected:
  void SetUp() override { ObTestBegin(); }
  void TearDown() override { ObTestEnd(); }

  template <typename T = ObPosition> static T* Make(const ObCreation& creation = {}) { return ObMake<T>(creation); }
  static ObPosition* MakeAt(const MpVector3D& position, uint16_t flagWord = 0) {
    return Make(ObCreation().Vector(40, position).U16(0, flagWord));
  }
  static ObPosition* MakeActive(const MpVector3D& position, uint16_t flagWord = 0) {
    return ObMakeActive(position, flagWord);
  }
  static int Frame() {
    g_obNow += 10;
    EvEventManager::UpdateClock(0);
    return EvEventManager::UpdateQueue(EvEventManager::GetActiveQueue(), 0);
  }
  static MpVector3D WorldPosition(ObPosition* object) { return ObWorldPosition(object); }
};
