// A sound manager that plays nothing, and edit boxes that carry no text,
// callback or colours of their own.
#include "SnStandIn.h"

// Stands in until the sound layer exists.
int SnSoundManager::Init(uint32_t) { return 0; }

// Stands in until the sound layer exists.
void SnSoundManager::Shutdown() {}

// Stands in until the native edit boxes exist.
int R0EditSyncText(R0EditBox*, int) { return 0; }

// Stands in until the native edit boxes exist.
R0EditCallback R0EditGetCallback(R0EditBox*) { return nullptr; }

// Stands in until the native edit boxes exist.
void* R0EditGetCallbackData(R0EditBox*) { return nullptr; }

// Stands in until the native edit boxes exist: black text on white.
int R0EditGetColors(R0EditBox*, float text[4], float background[4]) {
  for (int i = 0; i < 4; ++i) {
    text[i] = i == 3 ? 1.0f : 0.0f;
    background[i] = 1.0f;
  }
  return 0;
}

// Stands in until the sound layer exists: no listener, no channels.
int SnSoundManager::Update() { return 0; }

// Stands in until the sound layer exists: no channels to release.
void SnSoundManager::ReleaseAll() {}

// Stands in until the sound layer exists: no channels to set up.
int SnSoundManager::Reset() { return 0; }

// Stands in until the sound layer exists: no listener, no sources.
void SnSoundManager::DetachObject(ObBase*) {}

// Stands in until the sound layer exists: the sound keeps what it was made from and plays nothing.
SnSound::SnSound(uint32_t resourceId, uint16_t, uint32_t, uint16_t, void* description)
    : m_resourceId(resourceId), m_description(description) {}

// Stands in until the sound layer exists.
SnSound::~SnSound() {}
