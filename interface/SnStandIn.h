// What the engine calls of the sound manager and the native edit boxes: the
// sound manager's start and stop, and the edit-box record calls of the main
// window procedure. These stand in until the interface, media and sound
// subsystem exists; the sound system's calls are the sound layer's own.
#pragma once
#include "R0Sound.h"

#include <cstdint>

class ObBase;

class SnSoundManager {
public:
  static int  Init(uint32_t channels);
  static void Shutdown();
  static int  Update();      // per frame
  static void ReleaseAll();  // level change
  static int  Reset();       // level activation
  // Forgets a world object as listener and as any channel's 3D source.
  static void DetachObject(ObBase* object);
};

struct R0EditBox;
typedef int (*R0EditCallback)(R0EditBox* editBox, int event, int parameter, void* userData);

int            R0EditSyncText(R0EditBox* editBox, int direction);
R0EditCallback R0EditGetCallback(R0EditBox* editBox);
void*          R0EditGetCallbackData(R0EditBox* editBox);
int            R0EditGetColors(R0EditBox* editBox, float text[4], float background[4]);

// A sound made from a sound resource; it keeps the resource's id, by which
// the resource manager gives the description back.
class SnSound {
public:
  SnSound(uint32_t resourceId, uint16_t defaultChannel, uint32_t parameterSetId, uint16_t priority, void* description);
  ~SnSound();
  uint32_t GetResourceID() const { return m_resourceId; }

private:
  uint32_t m_resourceId;
  void* m_description;
};
