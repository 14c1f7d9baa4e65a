// Channel groups: a volume over their channels. The master group is the
// system's own; a channel's volume is its own times its group's times the
// master's.
#include "SkInternal.h"

// Calls work on every channel in the group; the master holds those of no
// other group.
template <typename Work> static void eachChannel(SkChannelGroup* group, Work work) {
  SkSystem* system = SkCurrentSystem();
  if (!system) return;
  for (int i = 0; i < system->channelCount; ++i)
    if (system->channels[i].used && system->channels[i].group == group) work(&system->channels[i]);
}

// The master's volume enters every channel's product, so changing it reaches all used channels;
// another group touches only its own.
static void applyAll(SkChannelGroup* group) {
  SkSystem* system = SkCurrentSystem();
  for (int i = 0; system && i < system->channelCount; ++i)
    if (system->channels[i].used && (group->master || system->channels[i].group == group))
      SkChannelApplyVolume(&system->channels[i]);
}

SkResult SkChannelGroupRelease(SkChannelGroup* group) {
  SkSystem* system = SkCurrentSystem();
  if (!group || !system || group->master) return SK_ERR_INVALID_PARAM;
  // Walking the links themselves lets the first group be unhooked like any other. A group not in
  // the list ends the walk at null and is refused before anything is freed.
  SkChannelGroup** link = &system->groups;
  while (*link && *link != group) link = &(*link)->next;
  if (!*link) return SK_ERR_INVALID_PARAM;
  *link = group->next;
  // Channels move to the master before the group is freed; otherwise their group pointers would
  // dangle and the next volume change would read freed memory.
  eachChannel(group, [&](SkChannelSlot* slot) {
    slot->group = &system->master;
    SkChannelApplyVolume(slot);
  });
  SkFree(group);
  return SK_OK;
}

SkResult SkChannelGroupSetVolume(SkChannelGroup* group, float volume) {
  if (!group) return SK_ERR_INVALID_PARAM;
  group->volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  applyAll(group);
  return SK_OK;
}

SkResult SkChannelGroupGetVolume(SkChannelGroup* group, float* volume) {
  if (!group || !volume) return SK_ERR_INVALID_PARAM;
  *volume = group->volume;
  return SK_OK;
}

SkResult SkChannelGroupOverrideVolume(SkChannelGroup* group, float volume) {
  if (!group) return SK_ERR_INVALID_PARAM;
  float clamped = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  eachChannel(group, [&](SkChannelSlot* slot) {
    // Overwrites each channel's own volume and leaves the group's alone: 0.8 here with the group
    // at 0.5 and the master at 1 is heard at 0.4.
    slot->volume = clamped;
    SkChannelApplyVolume(slot);
  });
  return SK_OK;
}

SkResult SkChannelGroupGetNumChannels(SkChannelGroup* group, int* count) {
  if (!group || !count) return SK_ERR_INVALID_PARAM;
  *count = 0;
  eachChannel(group, [&](SkChannelSlot*) { ++*count; });
  return SK_OK;
}

SkResult SkChannelGroupGetChannel(SkChannelGroup* group, int index, SkChannel* channel) {
  if (!group || !channel || index < 0) return SK_ERR_INVALID_PARAM;
  SkSystem* system = SkCurrentSystem();
  for (int i = 0; system && i < system->channelCount; ++i) {
    SkChannelSlot* slot = &system->channels[i];
    // index drops only on channels of this group: with members in slots 2 and 5, index 1 passes
    // slot 2 and returns slot 5.
    if (slot->used && slot->group == group && index-- == 0) {
      *channel = SkChannelHandle(slot);
      return SK_OK;
    }
  }
  return SK_ERR_INVALID_PARAM;
}
