// The two kinds of playable sound.
#include "SnSound.h"

// Fills in the fields of the two kinds of sound; a file sound passes a null description, so
// SnChannel::Attach recognises it by its id and opens it from the location and file name instead.
SnSound::SnSound(SnSoundID id_, SnChannelID defaultChannel_, uint32_t parameterSetId_, uint16_t priority_,
                 void* description_)
    : id(id_), description(static_cast<R0SoundDesc*>(description_)), defaultChannel(defaultChannel_),
      parameterSetId(parameterSetId_), priority(priority_) {}

SnSound::~SnSound() {}

SnFileSound::SnFileSound(SnSoundID id_, SnChannelID defaultChannel_, uint32_t parameterSetId_, uint16_t priority_,
                         uint32_t location_, const UtString& fileName_)
    : SnSound(id_, defaultChannel_, parameterSetId_, priority_, nullptr), location(location_), fileName(fileName_) {}

SnFileSound::~SnFileSound() {}
