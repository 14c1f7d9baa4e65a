// The game's sounds: one sound resource played once on any free channel,
// the sounds a level plays at its objects when a mission starts, and the
// 26 named game events, each with up to ten sounds of which one is played
// at random.
//
// The sound-event table is a table resource with one row per event: column
// 0 holds the event's name (a string, matched with case), columns 1 to 10
// its sound ids (unsigned 32-bit; 0, a missing cell or one of another type
// is an empty slot). A row replaces its event's ten slots; events the table
// does not name keep theirs, since the table is kept across levels; rows of
// other names are skipped. Its id is a level value beside the level's sound
// table (LevelValues::SoundEventTableId).
#pragma once
#include <cstdint>

#include "SnSound.h"

class ObPosition;

enum SoundEventID : uint32_t {
  SEQLASER_OFF, SEQLASER_ON, FORCELASER_ON, FORCELASER_OFF, JUMPPAD_ACTIVATE, ZORBIT_SHOOT, ZORBIT_DEAD,
  ZORBIT_JUMP, ZORBIT_HITFIELD, ZORBIT_HITWALL, ZORBIT_HITBULLET, ZORBIT_HITROBOT, ROBOT_HIT, ROBOT_MOVE,
  BLOCK_BREAK, BLASTDOOR_OPEN, BLASTDOOR_UNLOCK, CHASETRIGGER_ON, CHASEROBOT_ALERT, CHASEORB_WRONG,
  CHASEORB_CORRECT, CREATEDOOR_UNLOCK, CREATEDOOR_OPEN, CREATEANSWER_WRONG, CREATEORB_GRAB, PULSEORB_GRAB,
  SOUND_EVENT_COUNT,
};
constexpr uint32_t SOUND_EVENT_SLOTS = 10;

// The event's name as the table spells it; null past the last event.
const char* SoundEventName(uint32_t event);

// Plays the sound once on any channel at the object (or nowhere): the
// channel used, 0xFFFF when nothing played.
SnChannelID GamePlaySound(SnSoundID sound, ObPosition* object);
// Every row of the table: the sound of column 0 at the positioned object
// of column 1 (or nowhere). Nothing for id 0.
void GamePlayLevelSounds(uint32_t tableId);
// Fills the events the table names. Nothing for id 0.
void GameLoadSoundEvents(uint32_t tableId);
// One of the event's sounds at random, like GamePlaySound; 0 without
// playing when the event has none.
SnChannelID GamePlaySoundEvent(uint32_t event, ObPosition* object);

// The event's slots and its count of sounds: the filled slots from the
// first up to the first empty one.
const uint32_t* SoundEventSlots(uint32_t event);
uint32_t        SoundEventCount(uint32_t event);
// Every event back to no sounds.
void SoundEventsReset();
