// SnSound: a playable sound as the sound manager attaches it to a channel,
// either made from a level's sound resource (its description plays) or, as
// SnFileSound, streamed from a file.
#pragma once
#include "UtString.h"

#include <cstdint>

typedef uint16_t SnChannelID;
typedef uint32_t SnSoundID;

inline constexpr SnChannelID SN_CHANNEL_ANY = 0xFFFF;      // any channel; every channel in commands
inline constexpr SnChannelID SN_CHANNEL_DEFAULT = 0xFFFE;  // the sound's own default channel
inline constexpr SnSoundID SN_SOUND_FILE = 0xFFFFFFFFu;    // the id of a sound streamed from a file

struct R0SoundDesc;

class SnSound {
public:
  SnSound(SnSoundID id, SnChannelID defaultChannel, uint32_t parameterSetId, uint16_t priority, void* description);
  virtual ~SnSound();
  SnSoundID GetResourceID() const { return id; }

  SnSoundID id;
  R0SoundDesc* description;  // null for a file sound
  SnChannelID defaultChannel;  // the channel it was last attached to
  uint32_t parameterSetId;     // -1 none
  uint16_t priority;           // higher wins
  int32_t playStart = 0, playEnd = -1;  // milliseconds; -1 plays to the end
  int32_t loopStart = 0, loopEnd = -1;
};

class SnFileSound : public SnSound {
public:
  SnFileSound(SnSoundID id, SnChannelID defaultChannel, uint32_t parameterSetId, uint16_t priority, uint32_t location,
              const UtString& fileName);
  ~SnFileSound() override;

  uint32_t location;
  UtString fileName;
};
