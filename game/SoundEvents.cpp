// The game's sounds: single plays, a level's sounds at its objects and the
// named game events.
#include "SoundEvents.h"

#include "GameMath.h"
#include "ObPosition.h"
#include "R0Debug.h"
#include "RsResourceManager.h"
#include "SnSoundManager.h"
#include "UtTable.h"

namespace {

// Note the second laser pair's order: on before off.
const char* const NAMES[SOUND_EVENT_COUNT] = {
    "SEQLASER_OFF",      "SEQLASER_ON",      "FORCELASER_ON",     "FORCELASER_OFF",   "JUMPPAD_ACTIVATE",
    "ZORBIT_SHOOT",      "ZORBIT_DEAD",      "ZORBIT_JUMP",       "ZORBIT_HITFIELD",  "ZORBIT_HITWALL",
    "ZORBIT_HITBULLET",  "ZORBIT_HITROBOT",  "ROBOT_HIT",         "ROBOT_MOVE",       "BLOCK_BREAK",
    "BLASTDOOR_OPEN",    "BLASTDOOR_UNLOCK", "CHASETRIGGER_ON",   "CHASEROBOT_ALERT", "CHASEORB_WRONG",
    "CHASEORB_CORRECT",  "CREATEDOOR_UNLOCK", "CREATEDOOR_OPEN",  "CREATEANSWER_WRONG", "CREATEORB_GRAB",
    "PULSEORB_GRAB",
};

// The count is kept beside the slots so that playing needs no scan. It is valid only after CountOf
// has run on the finished slots, so whoever writes slots must renew it.
struct SoundEvent {
  uint32_t slots[SOUND_EVENT_SLOTS];
  uint32_t count;
};

SoundEvent s_events[SOUND_EVENT_COUNT];

const uint32_t OWN_SETTINGS = 0xFFFFFFFE;  // the sound's own parameter set
const uint16_t TOP_PRIORITY = 0xFFFF;

// The index found is the event's number, so NAMES must stay in the order of SoundEventID. Gives -1
// for a name that is not in the list.
int EventOfName(UtString& name) {
  for (uint32_t event = 0; event < SOUND_EVENT_COUNT; ++event)
    if (name.CompareCString(NAMES[event], R0_STRING_ANSI, 0) == 0) return int(event);
  return -1;
}

// Slots 5, 0, 7 give a count of 1: the 7 stays stored but is not drawn.
uint32_t CountOf(const SoundEvent& event) {
  uint32_t count = 0;
  while (count < SOUND_EVENT_SLOTS && event.slots[count]) ++count;
  return count;
}

void ReadRow(const UtTable& table, uint32_t row, SoundEvent* event) {
  for (uint32_t slot = 0; slot < SOUND_EVENT_SLOTS; ++slot) {
    unsigned long sound = 0;
    // A failed read is set back to 0, which empties the slot instead of keeping the old table's
    // sound.
    if (table.GetU32Cell(row, slot + 1, sound) < 0) sound = 0;
    event->slots[slot] = uint32_t(sound);
  }
  event->count = CountOf(*event);
}

}  // namespace

const char* SoundEventName(uint32_t event) { return event < SOUND_EVENT_COUNT ? NAMES[event] : nullptr; }

SnChannelID GamePlaySound(SnSoundID sound, ObPosition* object) {
  SnChannelID channel = SN_CHANNEL_ANY;
  int result = SnSoundManager::PlaySound(sound, &channel, OWN_SETTINGS, TOP_PRIORITY, true, object);
  R0DebugPrintf("Last sound = %x\n", sound);
  // On failure the channel variable is ignored and the "any" value returned, so callers have one
  // value to test for.
  return result < 0 ? SN_CHANNEL_ANY : channel;
}

void GamePlayLevelSounds(uint32_t tableId) {
  if (!tableId) return;
  UtTable table;
  RsResourceManager::LoadTable(tableId, &table);
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    // Both start at 0 in each row, so an unreadable cell does not inherit the value of the row
    // before.
    unsigned long sound = 0, objectId = 0;
    table.GetU32Cell(row, 0, sound);
    table.GetU32Cell(row, 1, objectId);
    // An object without a position casts to null, and its sound then plays at no object.
    ObPosition* object = dynamic_cast<ObPosition*>(RsResourceManager::GetObject(uint32_t(objectId)));
    GamePlaySound(SnSoundID(sound), object);
  }
}

void GameLoadSoundEvents(uint32_t tableId) {
  if (!tableId) return;
  UtTable table;
  RsResourceManager::LoadTable(tableId, &table);
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    UtString name;
    if (table.GetStringCell(row, 0, name) < 0) continue;
    int event = EventOfName(name);
    // When two rows name the same event, the later one wins, since ReadRow writes all ten slots.
    if (event >= 0) ReadRow(table, row, &s_events[event]);
  }
}

SnChannelID GamePlaySoundEvent(uint32_t event, ObPosition* object) {
  if (event >= SOUND_EVENT_COUNT) return 0;
  const SoundEvent& sounds = s_events[event];
  uint32_t n = sounds.count;
  // A draw is made only for two or more sounds. With none, slot 0 is a placeholder that the next
  // line returns before using.
  uint32_t slot = n <= 1 ? 0 : uint32_t(RandomInt(int(n)));
  if (n == 0) return 0;
  return GamePlaySound(sounds.slots[slot], object);
}

// The pointer leads into the live table, so a later load or reset changes what the caller sees.
const uint32_t* SoundEventSlots(uint32_t event) { return event < SOUND_EVENT_COUNT ? s_events[event].slots : nullptr; }

uint32_t SoundEventCount(uint32_t event) { return event < SOUND_EVENT_COUNT ? s_events[event].count : 0; }

void SoundEventsReset() {
  for (SoundEvent& event : s_events) event = {};
}
